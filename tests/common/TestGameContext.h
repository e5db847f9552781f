#pragma once

// A game context for tests of the world, creatures and items: records the log messages, message
// boxes and cursor switches, keeps a settable clock, and installs itself for its lifetime.

#include "world/CGameContext.h"

#include <string>
#include <utility>
#include <vector>

class CTestGameContext : public CGameContext {
public:
    CTestGameContext() { m_pPrevious = GameContext(); SetGameContext(this); }
    ~CTestGameContext() override { SetGameContext(m_pPrevious); }
    CTestGameContext(const CTestGameContext&) = delete;
    CTestGameContext& operator=(const CTestGameContext&) = delete;

    void LogMsg(const wchar_t* text, ELogMsgType type, bool) override
    {
        m_Log.emplace_back(text ? text : L"", type);
        if (type != LMT_INFO)
            m_bBusy = false;
    }
    void ImportantMsg(const qvstring& text, bool) override { m_Important.push_back(text); }
    uint64_t GetGameTimeInSeconds() const override { return m_Time; }
    void SetCursorState(int state) override { m_CursorStates.push_back(state); }

    std::vector<std::pair<std::wstring, ELogMsgType>> m_Log;
    std::vector<qvstring> m_Important;
    uint64_t m_Time = 0;
    // Every cursor state asked for, in order.
    std::vector<int> m_CursorStates;

private:
    CGameContext* m_pPrevious = nullptr;
};
