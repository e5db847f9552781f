#pragma once

// A game context for tests of the world, creatures and items: records the log messages and message
// boxes, keeps a settable clock, and installs itself for its lifetime.

#include "world/CGameContext.h"

#include <map>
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
    void AddHeroKill(uint16_t monsterType) override { ++m_Kills[monsterType]; }

    std::vector<std::pair<std::wstring, ELogMsgType>> m_Log;
    std::vector<qvstring> m_Important;
    uint64_t m_Time = 0;
    std::map<uint16_t, unsigned> m_Kills; // the hero's kills by monster type

private:
    CGameContext* m_pPrevious = nullptr;
};
