#pragma once

// The creature crowds of the benchmarks: a game context without the game (the configuration's
// defaults, a string table of its own, quiet about missing texts, a hero, the Mersenne Twister as
// the random source, counted log messages, a clock the benchmark sets), creatures placed on a
// location, and one game second of the turn cycle over them. The context is the process's game
// context while it lives; a benchmark fills its tables and seeds the random source itself.

#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "world/CLoc.h"
#include "world/CNoGameContext.h"

#include <chrono>
#include <cstdint>

namespace bench {

using Clock = std::chrono::steady_clock;

class CCrowdContext : public CNoGameContext {
public:
    CCrowdContext() : m_Config(L"")
    {
        m_Config.Reset();
        m_pConfig = &m_Config;
        m_Strings.SetQuiet(true); // the state texts are not needed here
        m_pStrings = &m_Strings;
        CStringResource::SetGame(&m_Strings);
        m_pHero = &m_Hero;
        SetGameContext(this);
        qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
    }
    ~CCrowdContext() override
    {
        SetGameContext(nullptr);
        CStringResource::SetGame(nullptr);
        qv::CRnd::Release();
    }
    void LogMsg(const wchar_t*, ELogMsgType, bool) override { ++m_Messages; }
    void ImportantMsg(const qvstring&, bool) override {}
    uint64_t GetGameTimeInSeconds() const override { return m_Time; }

    // count monster types named "beast": 30,000 hit points, speed 500 (they act every second),
    // weight 30, blows of dmg1 to dmg2.
    void SetBeasts(size_t count, uint16_t dmg1, uint16_t dmg2)
    {
        m_Info.monsters.resize(count);
        for (TMonsterInfo& m : m_Info.monsters) {
            m.name = m.nameb = m.named = m.namem = m.namemd = L"beast";
            m.hp = 30000;
            m.dmg1 = dmg1;
            m.dmg2 = dmg2;
            m.dexterity = 92;
            m.weight = 30;
        }
    }

    CKestruneConfig m_Config;
    CStringResource m_Strings;
    CHero m_Hero;
    uint64_t m_Time = 0;
    uint64_t m_Messages = 0;
};

// Makes m (new; the location owns it afterwards) a creature of the type at (x, y) of loc, the next
// of its list, with the activity.
inline CMonster* Place(CLoc& loc, CMonster* m, uint16_t type, int x, int y, uint32_t activity)
{
    m->Create(type, uint16_t(x), uint16_t(y));
    m->m_LocalIndex = uint16_t(loc.m_Monsters.size());
    m->m_ID = loc.GetMonsterID(m->m_LocalIndex);
    m->m_Activity = activity;
    loc.m_Monsters.push_back(m);
    loc.m_MonsterMap.At(uint16_t(x), uint16_t(y)) = m->m_LocalIndex;
    return m;
}

// The shell's turn cycle over the creatures of the location, for one game second.
inline void OneSecond(CGameContext& game, CLoc& loc)
{
    for (size_t i = 0; i < loc.m_Monsters.size(); ++i) {
        CMonster* m = loc.m_Monsters[i];
        if (m && m->m_HP != 0 && (m->m_Present & 1)) {
            game.m_pCurrentCreature = m;
            m->NextTurn();
        }
    }
    game.m_pCurrentCreature = nullptr;
}

inline double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace bench
