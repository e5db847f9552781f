// The monster's turn: when it acts, its states at the start of the turn, its AI mode and its steps
// on the current location (straight, along a path, at random).

#include "creatures/CMonster.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CRnd.h"
#include "QVLib/Geometry.h"
#include "creatures/CHero.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>

namespace {

constexpr uint8_t LargeFlag = 0x02;
// This and NoFollowId are passed to Move for steps that follow no one, which keeps them out of its
// portal branch.
constexpr unsigned NoFollowDist = 0xFFFFFFFFu;
constexpr unsigned NoFollowId = 0xFFFE;
constexpr uint16_t SlimeMonster = 22;
constexpr uint16_t SlimeObject = 95;
// Move adds 0 to 2 to this, so the stains are objects 96 to 98.
constexpr uint16_t FirstBloodStain = 96;
constexpr uint32_t FarthestPursuit = 10;
constexpr uint32_t FarthestStraightPursuit = 6;
constexpr uint16_t LostTurns = 4;

CLoc* CurrentLoc()
{
    CGameContext* game = GameContext();
    return game ? game->m_pCurLoc : nullptr;
}

bool Inside(const CLoc& loc, const qv::CPoint& p)
{
    return p.x >= 0 && p.y >= 0 && p.x < loc.m_Width && p.y < loc.m_Height;
}

// Values from NO_OBJECT up mean an empty cell, which is passable. A number below that but beyond
// the object table blocks, and for known objects the lowest flag bit decides.
bool PassableObject(uint16_t object, const std::vector<TObjectInfo>& objects)
{
    if (object >= NO_OBJECT)
        return true;
    return object < objects.size() && (objects[object].flags & 1) != 0;
}

// The object and the special object of the cell let a creature through; the terrain plays no part.
bool Passable(CLoc& loc, const qv::CPoint& p)
{
    // Gives the reference below something to bind to when there is no game. Any real object then
    // blocks the way.
    static const std::vector<TObjectInfo> none;
    CGameContext* game = GameContext();
    const std::vector<TObjectInfo>& objects = game ? game->m_Info.objects : none;
    const uint16_t x = static_cast<uint16_t>(p.x), y = static_cast<uint16_t>(p.y);
    if (!PassableObject(loc.m_ObjectMap.At(x, y), objects))
        return false;
    const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
    return !special.m_Present || PassableObject(special.m_Value, objects);
}

// The coordinates are cast without a check, so callers must test Inside first. The reference lets
// them both read and replace the occupant.
uint16_t& Occupant(CLoc& loc, const qv::CPoint& p)
{
    return loc.m_MonsterMap.At(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// The low 16 bits of an id are the slot in m_Monsters: 0x00020005 looks in slot 5. The full id
// must match too, so a slot now holding another creature gives null. Hit points are not looked at,
// and callers that need a living creature test them themselves.
CMonster* CMonster::CreatureOf(CLoc* loc, uint32_t id)
{
    if (!loc || id == HERO_ID)
        return nullptr;
    const uint32_t index = id & 0xFFFFu;
    if (index >= loc->m_Monsters.size())
        return nullptr;
    CMonster* creature = loc->m_Monsters[index];
    return creature && creature->m_ID == id ? creature : nullptr;
}

// Finds the cell of the hero or of a creature in the current location. On false, cell keeps its
// old value. A dead creature that is still listed also yields its cell.
bool CMonster::RelationCell(uint32_t id, qv::CPoint& cell) const
{
    CGameContext* game = GameContext();
    if (!game)
        return false;
    if (id == HERO_ID) {
        if (!game->m_pHero)
            return false;
        cell.Set(game->m_pHero->m_PosX, game->m_pHero->m_PosY);
        return true;
    }
    const CMonster* creature = CreatureOf(game->m_pCurLoc, id);
    if (!creature)
        return false;
    cell = creature->m_Pos;
    return true;
}

bool CMonster::IsLarge() const
{
    const TMonsterInfo* info = GetTypeInfo();
    return info && (info->flags & LargeFlag) != 0;
}

// Returns true when the turn ran to its end, and false when it was not this creature's second or
// the turn was cut short. The modes are tested one after another rather than in a switch, so a
// mode changed by one step can still act later in the same turn.
bool CMonster::NextTurn()
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    if (!loc)
        return false;
    // Speeds above 500 act every second.
    const uint32_t speed = std::max<uint32_t>(1u, GetSpeed());
    // Speed 100 gives a period of 5, so the creature acts in seconds divisible by 5. The lower
    // bound of 1 on the speed prevents a division by zero, and the one on the period prevents a
    // modulo by zero.
    const uint32_t period = std::max<uint32_t>(1u, 500u / speed);
    if (game->GetGameTimeInSeconds() % period != 0)
        return false;

    // The count stops at its maximum, because a wrap to 0 would look like a freshly built path to
    // the lost mode below.
    if (m_TurnCount < 0xFFFF)
        ++m_TurnCount;
    // Set before the states are read, so an order state found by SufferStates can still replace
    // the panic.
    if (m_States.IsState(ST_BURNING))
        m_Activity = AI_PANIC;
    m_States.Timer(1);
    if (!SufferStates())
        return false;

    // Panic takes the whole turn while the creature burns. Otherwise RunInPanic picks a new mode
    // and the turn goes on with it.
    if (m_Activity == AI_PANIC && !RunInPanic(*loc))
        return false;
    // Tested only now, so paralysis does not spare the creature the losses from its other states.
    if (m_States.IsState(ST_PARALYSED))
        return false;
    // Only an NPC can remain idle. Other creatures switch to attack, which ends quietly below when
    // they have no enemies.
    if (m_Activity == AI_IDLE && Class() != CLASS_NPC)
        m_Activity = AI_ATTACK;

    if (m_Activity == AI_WANDER || m_Activity == AI_LOST) {
        Wander();
        if (m_Activity == AI_LOST) {
            // m_TurnCount starts again from 0 in RebuildWay, so a lost creature wanders until more
            // than 4 turns have passed since its last path search. It then attacks again within
            // the same turn.
            if (m_TurnCount <= LostTurns) {
                m_JustBled = 0;
                return true;
            }
            m_Activity = AI_ATTACK;
        }
    }
    if (m_Activity == AI_ROAM)
        Wander();
    if (m_Activity == AI_FLEE)
        NaiveFollow(false, true);
    if (m_Activity == AI_FOLLOW)
        Follow(false);
    if (m_Activity == AI_ATTACK) {
        DropGoneEnemies(loc);
        if (m_Enemies.empty())
            return true;
        StrikeOrPursue();
        if (game->m_pHero && game->m_pHero->m_HP == 0)
            return false;
    }
    m_JustBled = 0;
    return true;
}

// Applies orders and losses in list order. Returns false if the creature died or is frozen, which
// ends its turn.
bool CMonster::SufferStates()
{
    // Makes the attack order win wherever it stands in the list: a later one overwrites the mode,
    // and after it wait and follow are ignored.
    bool attackOrdered = false;
    for (uint16_t i = 0; i < m_States.GetStateCount(); ++i) {
        unsigned loss = 0;
        switch (m_States.GetStateType(i)) {
        case ST_ORDER_WAIT:
            if (!attackOrdered)
                m_Activity = AI_IDLE;
            break;
        case ST_ORDER_FOLLOW:
            if (!attackOrdered)
                m_Activity = AI_FOLLOW;
            break;
        case ST_ATTACKING:
            m_Activity = AI_ATTACK;
            attackOrdered = true;
            break;
        case ST_BLEEDING:
            // m_JustBled holds back the loss for this turn. NextTurn clears it at its end.
            if (!m_JustBled)
                loss = static_cast<unsigned>(qv::CRnd::Rand(1, 2));
            break;
        case ST_BURNING: loss = static_cast<unsigned>(qv::CRnd::Rand(1, 2)); break;
        case ST_POISONED: loss = static_cast<unsigned>(qv::CRnd::Rand(2, 3)); break;
        // Returns at once, so states listed before this one have already acted and those after it
        // are not reached.
        case ST_FROZEN: return false;
        default: break;
        }
        if (loss != 0) {
            // No attacker is named, so nobody is credited if this kills the creature.
            LoseHP(loss, nullptr, nullptr);
            if (m_HP == 0)
                return false;
        }
    }
    return true;
}

// Takes one random step. True means the panic is over and the turn may continue in the new mode.
bool CMonster::RunInPanic(CLoc& loc)
{
    const qv::CPoint next = m_Pos.GetNeighbor(static_cast<uint8_t>(qv::CRnd::Rand(1, 8)));
    if (Inside(loc, next))
        Move(next, NoFollowDist, NoFollowId);
    if (m_States.IsState(ST_BURNING))
        return false;
    m_Activity = m_Enemies.empty() ? AI_IDLE : AI_ATTACK;
    return true;
}

// Only the end of the list is cleaned, since that is where the current target stands. Entries
// further down are checked when they come up, and the hero is never dropped here.
void CMonster::DropGoneEnemies(CLoc* loc)
{
    // The last enemies that name no living creature here (gone, dead, a group, another
    // location's) would hold the monster still for good: they are dropped, as by the blow.
    while (!m_Enemies.empty() && m_Enemies.back() != HERO_ID) {
        const CMonster* enemy = CreatureOf(loc, m_Enemies.back());
        if (enemy && enemy->m_HP != 0)
            break;
        m_Enemies.pop_back();
    }
}

// Needs a non-empty m_Enemies. By distance: 1 strikes, 2 to 6 pursues with the path it already has
// or straight on, 7 to 10 searches a new path first, and anything farther makes the creature lost.
void CMonster::StrikeOrPursue()
{
    qv::CPoint target;
    if (CouldUseMagicAttack()) {
        // If the magic attack does not come off, the creature steps away from its enemy instead of
        // closing in.
        if (!AttackMagic())
            NaiveFollow(false, true);
    } else if (RelationCell(m_Enemies.back(), target)) {
        CalcDist();
        if (m_TargetDist == 1) {
            Attack();
        } else if (m_TargetDist <= FarthestStraightPursuit) {
            Follow(true);
        } else if (m_TargetDist <= FarthestPursuit) {
            RebuildWay();
            Follow(true);
        } else {
            m_Activity = AI_LOST;
        }
    }
}

// Tells whether at least one neighbouring cell is open. A cell held by the given id counts as open
// too.
bool CMonster::CanMove(unsigned short id)
{
    CLoc* loc = CurrentLoc();
    if (!loc || m_States.IsState(ST_FROZEN) || IsLarge())
        return false;
    for (uint8_t d = 1; d <= 8; ++d) {
        const qv::CPoint next = m_Pos.GetNeighbor(d);
        if (!Inside(*loc, next) || !Passable(*loc, next))
            continue;
        const uint16_t value = Occupant(*loc, next);
        if (value == NO_MONSTER || value == id)
            return true;
    }
    return false;
}

// Takes a single step and returns true only if the creature changed its cell. Large creatures
// never move through here.
bool CMonster::Move(qv::CPoint const& target, unsigned int followDist, unsigned int followId)
{
    CLoc* loc = CurrentLoc();
    if (!loc || IsLarge())
        return false;
    qv::CPoint to = target;
    // Delirium ignores the wanted cell. If the random one lies outside the map, the creature's own
    // cell becomes the goal.
    if (m_States.IsState(ST_DELIRIUM)) {
        to = m_Pos.GetNeighbor(static_cast<uint8_t>(qv::CRnd::Rand(1, 8)));
        if (!Inside(*loc, to))
            to = m_Pos;
    }
    if (std::abs(to.x - m_Pos.x) > 1 || std::abs(to.y - m_Pos.y) > 1 || !Inside(*loc, to))
        return false;

    if (Occupant(*loc, to) == NO_MONSTER && Passable(*loc, to)) {
        const qv::CPoint from = m_Pos;
        const bool onMap = Inside(*loc, from);
        // The old cell is cleared only if it really holds this creature, so another's entry is not
        // wiped out.
        if (onMap && Occupant(*loc, from) == m_LocalIndex)
            Occupant(*loc, from) = NO_MONSTER;
        Occupant(*loc, to) = m_LocalIndex;
        const auto object = [&]() -> uint16_t& {
            return loc->m_ObjectMap.At(static_cast<uint16_t>(from.x), static_cast<uint16_t>(from.y));
        };
        // Slime and blood appear only on a cell without an object, so a slime trail laid here is
        // not overwritten by a bloodstain. onMap must be tested before object(), which would
        // otherwise index outside the map.
        if (m_MonType == SlimeMonster && qv::CRnd::Chance(7, 10) && onMap && object() == NO_OBJECT)
            object() = SlimeObject;
        if (m_States.IsState(ST_BLEEDING) && qv::CRnd::Chance(3, 4) && onMap && object() == NO_OBJECT)
            object() = static_cast<uint16_t>(FirstBloodStain + qv::CRnd::Rand(0, 2));
        // The position and the occupancy are both up to date before the trap goes off, so whatever
        // it sets off finds the creature on its new cell.
        m_Pos = to;
        // A trap on the new cell goes off under the creature.
        if (Inside(*loc, to))
            loc->TriggerTrap(static_cast<uint16_t>(to.x), static_cast<uint16_t>(to.y), false);
        return true;
    }

    // A follower held up while the hero stands on stairs or a portal tries a random step.
    CGameContext* game = GameContext();
    const CHero* hero = game ? game->m_pHero : nullptr;
    // The random step passes the no-follow values, so the inner call does not come back to this
    // branch. The outer call still returns false, even if that step succeeds.
    if (followId == HERO_ID && followDist >= 2 && hero && hero->m_PosX < loc->m_Width &&
        hero->m_PosY < loc->m_Height) {
        const TSpecialObject& special = loc->m_SpecialMap.At(hero->m_PosX, hero->m_PosY);
        if (special.m_Present && special.m_Type == SOT_PORTAL) {
            std::wcout << qv::cyan << L"aligning to exit loc!" << qv::eendl;
            const qv::CPoint next = m_Pos.GetNeighbor(static_cast<uint8_t>(qv::CRnd::Rand(1, 8)));
            if (Inside(*loc, next) && next != m_Pos)
                Move(next, NoFollowDist, NoFollowId);
        }
    }
    return false;
}

void CMonster::Wander()
{
    CLoc* loc = CurrentLoc();
    if (!loc)
        return;
    const qv::CPoint next = m_Pos.GetNeighbor(static_cast<uint8_t>(qv::CRnd::Rand(1, 8)));
    if (Inside(*loc, next) && next != m_Pos)
        Move(next, NoFollowDist, NoFollowId);
}

// Steps towards the leader, towards the last enemy, or away from it when flee is set. Without
// friends it turns to the last enemy even if toEnemy is false. Only the leader's id is handed to
// Move, which needs it for its portal case.
void CMonster::NaiveFollow(bool toEnemy, bool flee)
{
    CLoc* loc = CurrentLoc();
    if (!loc)
        return;
    qv::CPoint goal, diff;
    unsigned followDist = NoFollowDist, followId = NoFollowId;
    if (!m_Friends.empty() && !toEnemy && !flee) {
        const uint32_t leader = m_Friends.back();
        if (!RelationCell(leader, goal))
            return;
        diff = goal - m_Pos;
        followDist = static_cast<unsigned>(diff.Length());
        followId = leader;
    } else {
        if (m_Enemies.empty() || !RelationCell(m_Enemies.back(), goal))
            return;
        diff = goal - m_Pos;
        if (flee)
            diff = -diff;
    }
    // Each axis moves by at most 1: from (5, 5) to a goal at (9, 3) the difference is (4, -2) and
    // the next cell (6, 4). In flight the signs turn round and it is (4, 6).
    const qv::CPoint next = m_Pos + qv::CPoint(Sign(diff.x), Sign(diff.y));
    if (Inside(*loc, next))
        Move(next, followDist, followId);
}

// Returns true when a step of the path was used up, even if the way was blocked, and false when
// there was no path or the creature is large.
bool CMonster::Follow(bool toEnemy)
{
    if (IsLarge())
        return false;
    if (m_Path.empty()) {
        NaiveFollow(toEnemy, false);
        return false;
    }
    const qv::CPoint next = m_Path.top();
    // The step is taken off before it is tried, so a blocked one is not repeated. The creature
    // becomes lost instead.
    m_Path.pop();
    if (Move(next, NoFollowDist, NoFollowId)) {
        m_BlockedSteps = 0;
    } else {
        m_Activity = AI_LOST;
        ++m_BlockedSteps;
    }
    return true;
}

// The old path is thrown away first, so if there is no target or no way is found the path stays
// empty and Follow falls back to a straight step.
void CMonster::RebuildWay()
{
    m_Path = std::stack<qv::CPoint>();
    CLoc* loc = CurrentLoc();
    qv::CPoint goal;
    if (loc && !m_Enemies.empty() && RelationCell(m_Enemies.back(), goal)) {
        m_TurnCount = 0;
        loc->FindWay(m_Pos, goal, MM_TEMPLATE, 0, nullptr, m_Path, false, false);
    }
    m_HasPath = m_Path.empty() ? 0 : 1;
}

// Without a location or a target cell m_TargetDist keeps its former value.
void CMonster::CalcDist()
{
    CLoc* loc = CurrentLoc();
    qv::CPoint goal;
    if (!loc || m_Enemies.empty() || !RelationCell(m_Enemies.back(), goal))
        return;
    qv::CPoint from = m_Pos;
    if (IsLarge() && Inside(*loc, m_Pos)) {
        // The measuring point walks along the line while it stays on the creature's own block.
        std::deque<qv::CPoint> line;
        qv::Bresenham(line, m_Pos.x, m_Pos.y, goal.x, goal.y);
        // For a large creature at (10, 20) and a goal at (15, 20) the line leaves the block after
        // (13, 20). The distance is measured from there, so the creature can strike from its edge
        // and not only from its corner.
        const uint16_t own = Occupant(*loc, m_Pos);
        for (const qv::CPoint& p : line) {
            if (!Inside(*loc, p) || Occupant(*loc, p) != own)
                break;
            from = p;
        }
    }
    m_TargetDist = goal.Dist(from);
}
