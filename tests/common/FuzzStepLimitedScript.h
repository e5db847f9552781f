#pragma once

// A script run the fuzz targets can afford: the input commands answer nothing and return at once,
// and a run that goes past 20,000 commands stops with FuzzStepLimit, which the target catches.
// TScript is the interpreter under test (CScriptBase or the game's CScript), built on an empty name.

#include "script/TCommand.h"

struct FuzzStepLimit {};

template <class TScript>
class CFuzzStepLimited : public TScript {
public:
    CFuzzStepLimited() : TScript(L"") {}
    bool ExecuteUnit() override
    {
        if (++m_Steps > 20000)
            throw FuzzStepLimit();
        const int type = this->m_Results.m_Commands[this->m_CmdIndex].m_Type;
        if (type == CMD_INPUT || type == CMD_IIN)
            return true;
        return TScript::ExecuteUnit();
    }

private:
    long m_Steps = 0;
};
