/*
 * Picks a living, present creature beside the hero for a conversation or a trade of places. Both
 * commands rely on CDirectionPDT8, which tries cells with IsTarget and calls PerformAction once a
 * direction is settled. They differ in when they close: talking closes before its window opens,
 * swapping only after the exchange.
 */
#include "creatures/CDirTalk.h"

#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "creatures/DirectionSupport.h"
#include "game/base/EWindowID.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

// The commands on friendly creatures: talking to one and swapping places with one.

using namespace direction;

// The id is written before any test, so the neighbour scan receives it even for a refused cell and
// can compare it with the next one.
bool CDirTalk::IsTarget(const qv::CPoint& cell, unsigned short& creature)
{
    creature = m_pLoc->m_MonsterMap.At(cell.x, cell.y);
    if (creature == NO_MONSTER || creature == HERO_MARKER || creature >= m_pLoc->m_Monsters.size())
        return false;
    const CMonster* other = m_pLoc->m_Monsters[creature];
    if (!other || other->m_HP == 0 || (other->m_Present & 1) == 0 || other->IsEnemyOf(HERO_ID))
        return false;
    // For an NPC the loaded script alone decides, without asking for friendship; any other
    // creature must be a friend.
    if (other->Class() == CLASS_NPC)
        return static_cast<const CNpc*>(other)->GetScript().IsLoaded();
    return other->IsFriendOf(HERO_ID);
}

void CDirTalk::PerformAction()
{
    CDirectionPDT8::PerformAction();
    if (m_TargetCount == 0) {
        Close();
        return;
    }
    const CMonster* other = m_pLoc->GetMonster(m_TargetX, m_TargetY);
    // The id is copied out now because Close destroys the command together with its target cell.
    const uint32_t id = other ? other->m_ID : 0;
    const bool talk = other != nullptr;
    Close();
    // This object is gone now.
    if (talk)
        if (CGameContext* game = GameContext())
            game->ShowGameWindow(WND_DIALOG, static_cast<int>(id), nullptr);
}

std::wstring CDirTalk::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_NO_MONSTER_TALK");
}

std::wstring CDirTalk::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_TALK_POINT_DIRECTION");
}

bool CDirSwap::IsTarget(const qv::CPoint& cell, unsigned short& creature)
{
    creature = m_pLoc->m_MonsterMap.At(cell.x, cell.y);
    if (creature == NO_MONSTER || creature == HERO_MARKER || creature >= m_pLoc->m_Monsters.size())
        return false;
    const CMonster* other = m_pLoc->m_Monsters[creature];
    // Friendship and hostility are separate tests, so a friend that is also an enemy is refused.
    return other && other->IsFriendOf(HERO_ID) && other->m_HP != 0 && (other->m_Present & 1) != 0 &&
           !other->IsEnemyOf(HERO_ID);
}

void CDirSwap::PerformAction()
{
    CDirectionPDT8::PerformAction();
    // The exchange reads the location, the hero and the target cell from members, so it must come
    // before Close.
    if (m_TargetCount != 0 && m_pHero)
        if (const CMonster* other = m_pLoc->GetMonster(m_TargetX, m_TargetY))
            m_pLoc->SwapMonsters(HeroCell(m_pHero), other->m_Pos);
    Close();
}

std::wstring CDirSwap::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_NO_MONSTER_SWAP");
}

std::wstring CDirSwap::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_SWAP_POINT_DIRECTION");
}
