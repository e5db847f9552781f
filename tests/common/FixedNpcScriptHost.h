#pragma once

// An NPC script host for tests below the scripting layer: NPC scripts stay bare interpreter
// scripts, and every trade-profile run answers the profile the test put in (or a script error).
// Installed for the object's lifetime.

#include "creatures/CNpc.h"
#include "creatures/INpcScriptHost.h"
#include "items/TTradeInfo.h"
#include "script/CScriptBase.h"
#include "script/CScriptException.h"

#include <memory>

namespace ktest {

class CFixedNpcScriptHost : public INpcScriptHost {
public:
    CFixedNpcScriptHost() { CNpc::SetScriptHost(this); }
    ~CFixedNpcScriptHost() override { CNpc::SetScriptHost(nullptr); }
    CFixedNpcScriptHost(const CFixedNpcScriptHost&) = delete;
    CFixedNpcScriptHost& operator=(const CFixedNpcScriptHost&) = delete;

    std::unique_ptr<CScriptBase> NewScript() const override { return std::make_unique<CScriptBase>(L""); }
    void RunTradeProfile(CScriptBase&, TTradeInfo& out) const override
    {
        ++m_Runs;
        if (m_Fail)
            throw CScriptException(SE_RUNTIME, L"profile", L"test", L"RunTradeProfile", 1, nullptr);
        out = m_Profile;
    }

    TTradeInfo m_Profile;
    mutable int m_Runs = 0;
    bool m_Fail = false;
};

} // namespace ktest
