// The turn cycle: EndTurn moves the clock on second by second and gives the hero and the creatures
// of the current location their seconds; Sleep runs several turns with the wait window up.

#include "game/CGame.h"

#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIElement.h"
#include "game/CLog.h"
#include "game/base/CTime.h"
#include "world/CLoc.h"

namespace {

constexpr uint64_t TimeTextPeriod = 5; // seconds
constexpr uint64_t LogTrimPeriod = 10; // seconds
constexpr uint16_t RestockHour = 6;

// The creature in turn is set only while its turn runs, also when the turn throws.
class CCreatureInTurn {
public:
    CCreatureInTurn(CMonster*& member, CMonster* creature) : m_Member(member) { m_Member = creature; }
    ~CCreatureInTurn() { m_Member = nullptr; }
    CCreatureInTurn(const CCreatureInTurn&) = delete;
    CCreatureInTurn& operator=(const CCreatureInTurn&) = delete;

private:
    CMonster*& m_Member;
};

} // namespace

void CGame::EndTurn()
{
    bool heroMayAct = true;
    do {
        CTime::Pass(1);
        TTimeStruct now;
        CTime::GetGameTime(&now);
        if (m_State == GS_PLAYING && m_pHero) {
            heroMayAct = m_pHero->NextTurn();
            if (m_pHero->m_HP == 0)
                return;
        }
        // Turns add and remove creatures: the list and its length are read again each time.
        for (size_t i = 0; m_State == GS_PLAYING && m_pCurLoc && i < m_pCurLoc->m_Monsters.size(); ++i) {
            CMonster* creature = m_pCurLoc->m_Monsters[i];
            if (!creature || creature->m_HP == 0 || !(creature->m_Present & 1))
                continue;
            CCreatureInTurn inTurn(m_pCurrentCreature, creature);
            creature->NextTurn();
            if (m_pHero && m_pHero->m_HP == 0)
                return;
            // Merchants are restocked at 06:00:00, each right after its own turn, while it is
            // still in the list.
            if (now.m_Hour == RestockHour && now.m_Minute == 0 && now.m_Second == 0 && m_pCurLoc &&
                i < m_pCurLoc->m_Monsters.size() && m_pCurLoc->m_Monsters[i] == creature && creature->m_HP != 0 &&
                creature->Class() == CLASS_NPC) {
                CNpc* npc = static_cast<CNpc*>(creature);
                if (npc->m_TradeInfo.m_DailyRestock)
                    npc->Supply(now.m_Day);
            }
        }
        if (CTime::GetGameTimeInSeconds() % TimeTextPeriod == 0)
            RefreshTime();
    } while (!heroMayAct);
    if (CTime::GetGameTimeInSeconds() % LogTrimPeriod == 0 && m_pLog)
        m_pLog->Optimize();
}

namespace {

// Puts the wait window, the cursor and the busy flag back when a sleep ends, however it ends.
class CSleepScope {
public:
    CSleepScope(CGame& game, bool& busy, eng::gui::IGUIElement* waitWnd, bool several)
        : m_Game(game), m_Busy(busy), m_pWaitWnd(waitWnd), m_bSeveral(several)
    {
        if (m_bSeveral) {
            if (m_pWaitWnd)
                m_pWaitWnd->setVisible(true);
            m_Game.ChangeCursor(CS_BUSY, nullptr, 0);
        }
        m_Busy = true;
    }
    ~CSleepScope()
    {
        m_Busy = false;
        if (m_bSeveral) {
            if (m_pWaitWnd)
                m_pWaitWnd->setVisible(false);
            m_Game.ChangeCursor(CS_ARROW, nullptr, 0);
        }
    }
    CSleepScope(const CSleepScope&) = delete;
    CSleepScope& operator=(const CSleepScope&) = delete;

private:
    CGame& m_Game;
    bool& m_Busy;
    eng::gui::IGUIElement* m_pWaitWnd;
    bool m_bSeveral;
};

} // namespace

bool CGame::Sleep(uint32_t turns)
{
    if (turns == 0)
        return true;
    CSleepScope scope(*this, m_bBusy, m_pWaitWnd, turns > 1);
    for (uint32_t done = 0; done < turns; ++done) {
        EndTurn();
        DrawAll(false);
        if (!m_bBusy || (m_pHero && m_pHero->m_HP == 0))
            return false;
    }
    return true;
}

void CGame::Yield()
{
    // No input is pumped here: the special object that asked for the frame is still running.
    if (m_pDevice && !m_bDeviceStopped)
        DrawAll(true);
}

void CGame::KillEmAll()
{
    if (!m_pCurLoc)
        return;
    bool killed = true;
    while (killed) {
        killed = false;
        for (CMonster* creature : m_pCurLoc->m_Monsters) {
            if (!creature || creature->m_HP == 0 || !(creature->m_Present & 1) || !creature->IsEnemyOf(0xFFFF))
                continue;
            creature->LoseHP(creature->m_HP, nullptr, nullptr);
            killed = true;
            break;
        }
    }
}
