// The hero's step on the current location: walking, swimming, fighting or trading places with the
// creature in the way, doors and webs, the attack and water questions, and leaving the location
// over its edge.

#include "creatures/CHero.h"

#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "creatures/CDirection.h"
#include "creatures/CMonster.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint16_t ObjectWeb = 95;
constexpr uint16_t ObjectBlood = 96; // 96..98
constexpr uint16_t ObjectExit = 104; // a special object showing it is used on stepping onto it
constexpr uint8_t ObjectDeepWater = 0x08;
constexpr uint32_t WebTraining = 240;
constexpr uint32_t LoadTraining = 80;
constexpr uint16_t CellColumns = 20; // a world cell holds 20 x 15 cells of a location
constexpr uint16_t CellRows = 15;
constexpr int RevealRadius = 3;

bool IsDeepWater(uint16_t object)
{
    const CGameContext* game = GameContext();
    return object < NO_OBJECT && game && object < game->m_Info.objects.size() &&
           (game->m_Info.objects[object].flags & ObjectDeepWater) != 0;
}

bool ShowsExit(CLoc& loc, uint16_t x, uint16_t y)
{
    const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
    return special.m_Present && special.m_Value == ObjectExit;
}

uint16_t X(const qv::CPoint& p)
{
    return static_cast<uint16_t>(p.x);
}

uint16_t Y(const qv::CPoint& p)
{
    return static_cast<uint16_t>(p.y);
}

} // namespace

void CHero::Move(EHeading heading, bool stay, bool toPendingTarget)
{
    CGameContext* game = GameContext();
    if (!game || !game->m_pCurLoc)
        return;
    CLoc& loc = *game->m_pCurLoc;
    const qv::CPoint from(m_PosX, m_PosY);
    if (stay) {
        Arrive(loc, from, false);
        return;
    }
    if (toPendingTarget) {
        const uint32_t packed = static_cast<uint32_t>(loc.m_PendingTarget);
        m_PosX = static_cast<uint16_t>(packed & 0xFFFF);
        m_PosY = static_cast<uint16_t>(packed >> 16);
        Arrive(loc, from, false);
        return;
    }

    const qv::CPoint target = from.GetNeighbor(static_cast<uint8_t>(heading + 1));
    const uint16_t heroObject = loc.m_ObjectMap.At(m_PosX, m_PosY);
    game->SetCursorState(0);
    if (m_States.IsState(ST_FROZEN) || m_States.IsState(ST_PARALYSED)) {
        game->EndTurn();
        return;
    }
    if (!loccells::Inside(loc, target)) {
        LeaveOverEdge(loc, target);
        return;
    }
    const bool editor = game->m_State == GS_EDITOR;
    if (heroObject == ObjectWeb && !editor && !TearWeb()) {
        game->EndTurn();
        return;
    }

    const uint16_t tx = X(target), ty = Y(target);
    bool swapped = false;
    if (!editor && loc.m_MonsterMap.At(tx, ty) != NO_MONSTER && loc.GetMonster(tx, ty)) {
        if (!MeetCreature(loc, target, swapped))
            return;
    } else if (loccells::IsOpen(loc, tx, ty) || m_EditorMode) {
        m_PosX = tx;
        m_PosY = ty;
        const TSpecialObject& special = loc.m_SpecialMap.At(tx, ty);
        if (special.m_Present && special.m_Type == SOT_TRIGGER)
            loc.ExecuteSpecialObject(tx, ty, true);
    } else {
        bool question = false;
        BlockedStep(loc, target, question);
        if (question)
            return;
    }
    Arrive(loc, from, swapped);
}

bool CHero::TearWeb()
{
    UseAttr(ATTR_STR, WebTraining);
    const int32_t chance = static_cast<int32_t>(std::min<uint32_t>(5 * GetAttr(ATTR_STR), 100));
    if (!qv::CRnd::Chance(chance, 100)) {
        Say(L"STR_GAME_MSG_WEB", LMT_INFO);
        return false;
    }
    GameContext()->m_pCurLoc->m_ObjectMap.At(m_PosX, m_PosY) = NO_OBJECT;
    Say(L"STR_GAME_MSG_WEB_DESTROY", LMT_INFO);
    return true;
}

bool CHero::MeetCreature(CLoc& loc, const qv::CPoint& target, bool& swapped)
{
    CMonster& creature = *loc.GetMonster(X(target), Y(target));
    if (creature.IsFriendOf(HERO_ID) && creature.CanMove(HERO_MARKER)) {
        const qv::CPoint hero(m_PosX, m_PosY);
        std::vector<qv::CPoint> cells;
        loc.ShuffleNearCells(cells, creature.m_Pos);
        for (const qv::CPoint& p : cells) {
            if (!loccells::Inside(loc, p))
                continue;
            if (p == hero) {
                loc.SwapMonsters(p, creature.m_Pos);
                swapped = true;
                break;
            }
            if (loccells::IsFree(loc, X(p), Y(p)) && loccells::IsOpen(loc, X(p), Y(p))) {
                // A delirious friend may stagger elsewhere or stay: the hero takes the cell only
                // when it is left.
                creature.Move(p, 0xFFFFFFFFu, NO_MONSTER);
                if (creature.m_Pos != target) {
                    m_PosX = X(target);
                    m_PosY = Y(target);
                }
                break;
            }
        }
        return true;
    }
    if (creature.IsEnemyOf(HERO_ID)) {
        Attack(creature.m_LocalIndex, AT_MELEE, false);
        return m_HP != 0;
    }
    loc.PointDirection(PD_ATTACK_YN, nullptr);
    loc.m_PendingTarget = static_cast<int32_t>(uint32_t(X(target)) | uint32_t(Y(target)) << 16);
    return true;
}

void CHero::BlockedStep(CLoc& loc, const qv::CPoint& target, bool& question)
{
    const uint16_t tx = X(target), ty = Y(target);
    const TSpecialObject& special = loc.m_SpecialMap.At(tx, ty);
    if (special.m_Present && special.m_Type == SOT_DOOR) {
        if ((special.m_Param & DOOR_CLOSED) == 0) {
            m_PosX = tx;
            m_PosY = ty;
        } else {
            loc.ExecuteSpecialObject(tx, ty, true);
        }
        return;
    }
    const uint16_t object = loc.m_ObjectMap.At(tx, ty);
    if (object == NO_OBJECT || !IsDeepWater(object))
        return;
    if (IsDeepWater(loc.m_ObjectMap.At(m_PosX, m_PosY))) {
        Swim(loc, target);
        return;
    }
    if (loccells::IsFree(loc, tx, ty)) {
        loc.m_PendingTarget = static_cast<int32_t>(uint32_t(tx) | uint32_t(ty) << 16);
        loc.PointDirection(PD_WATER_YN, nullptr);
        question = true;
    }
}

bool CHero::Swim(CLoc& loc, const qv::CPoint& target)
{
    if (!loccells::IsFree(loc, X(target), Y(target)))
        return true;
    if (!qv::CRnd::Chance(GetLevel(SKILL_SWIMMING), 100) && qv::CRnd::Chance(4, 5)) {
        Say(L"STR_GAME_MSG_HERO_DROWN", LMT_DANGER);
        LoseHP(static_cast<uint16_t>(qv::CRnd::Rand(1, 4)), DR_DROWN, nullptr);
        if (m_HP == 0)
            return false;
    }
    m_PosX = X(target);
    m_PosY = Y(target);
    LoseEnergy(50);
    if (m_HP == 0)
        return false;
    DigestFood(5);
    if (m_HP == 0)
        return false;
    UseSkill(SKILL_SWIMMING, 2);
    return true;
}

void CHero::Arrive(CLoc& loc, const qv::CPoint& from, bool swapped)
{
    CGameContext* game = GameContext();
    if (m_HP == 0)
        return;
    if (m_PosX == from.x && m_PosY == from.y) {
        if (!loc.m_pDirection)
            game->EndTurn();
        return;
    }
    const uint16_t ox = X(from), oy = Y(from);
    if (ShowsExit(loc, m_PosX, m_PosY)) {
        if (!swapped)
            loc.m_MonsterMap.At(ox, oy) = NO_MONSTER;
        loc.ExecuteSpecialObject(m_PosX, m_PosY, true);
        return;
    }
    if (m_States.IsState(ST_BLEEDING) && qv::CRnd::Rand(1, 4) >= 2 &&
        loc.m_ObjectMap.At(m_PosX, m_PosY) == NO_OBJECT)
        loc.m_ObjectMap.At(m_PosX, m_PosY) = static_cast<uint16_t>(ObjectBlood + qv::CRnd::Rand(0, 2));

    // Strength trained by the load: (load / limit) x 80, kept to 8 bits (saturating).
    const uint32_t load = CurLoad();
    const long double training = static_cast<long double>(load) / MaxLoad() * LoadTraining;
    UseAttr(ATTR_STR, static_cast<uint32_t>(std::min<long double>(std::trunc(training), 255.0L)));
    LoseEnergy(load / 20 + 2);
    if (m_HP == 0)
        return;

    if (loc.m_pWorldLoc && game->m_pWorld) {
        m_WorldX = static_cast<uint16_t>(loc.m_pWorldLoc->GetBaseX(game->m_pWorld) + m_PosX / CellColumns);
        m_WorldY = static_cast<uint16_t>(loc.m_pWorldLoc->GetBaseY(game->m_pWorld) + m_PosY / CellRows);
    }
    if (game->m_State == GS_EDITOR) {
        if (loc.m_MonsterMap.At(ox, oy) == HERO_MARKER)
            loc.m_MonsterMap.At(ox, oy) = NO_MONSTER;
    } else if (!swapped) {
        loc.m_MonsterMap.At(ox, oy) = NO_MONSTER;
        loc.m_MonsterMap.At(m_PosX, m_PosY) = HERO_MARKER;
    }
    // A door trap or a trap lying on the floor of the new cell goes off; it may kill the hero.
    loc.TriggerTrap(m_PosX, m_PosY, false);
    if (m_HP == 0)
        return;
    game->CenterView();
    loc.Reveal(m_PosX, m_PosY, RevealRadius);
    game->EndTurn();
}

bool CHero::EdgeStep(const CLoc& loc, const qv::CPoint& target, TEdgeStep& step) const
{
    const int32_t w = loc.m_Width, h = loc.m_Height;
    const int32_t ox = m_PosX, oy = m_PosY;
    const CGameContext* game = GameContext();
    CWorld* world = game ? game->m_pWorld : nullptr;
    // The world cell is taken from the location the hero stands in: the one kept in the hero
    // may be behind (a trigger or an exit that moved him, a level rebuilt around him), and a
    // step from it could lead into this very location.
    if (world && loc.m_pWorldLoc) {
        step.m_WorldX = static_cast<uint16_t>(loc.m_pWorldLoc->GetBaseX(world) + m_PosX / CellColumns);
        step.m_WorldY = static_cast<uint16_t>(loc.m_pWorldLoc->GetBaseY(world) + m_PosY / CellRows);
    } else {
        step.m_WorldX = m_WorldX;
        step.m_WorldY = m_WorldY;
    }
    step.m_DX = step.m_DY = 0;
    if (ox == 0 && target.y < h) {
        --step.m_WorldX;
        step.m_DX = 0xFFFF;
    } else if (oy == 0 && target.x < w) {
        --step.m_WorldY;
        step.m_DY = 0xFFFF;
    } else if (ox >= w - 1 && target.y < h) {
        ++step.m_WorldX;
        step.m_DX = 1;
    } else if (oy >= h - 1 && target.x < w) {
        ++step.m_WorldY;
        step.m_DY = 1;
    } else {
        // A diagonal step off a corner that matches no side (south-east off the bottom-right
        // corner) leads nowhere.
        return false;
    }
    return world && step.m_WorldX < world->m_Width && step.m_WorldY < world->m_Height;
}

void CHero::LeaveOverEdge(CLoc& loc, const qv::CPoint& target)
{
    if (ShowsExit(loc, m_PosX, m_PosY)) {
        loc.ExecuteSpecialObject(m_PosX, m_PosY, true);
        return;
    }
    TEdgeStep step;
    if (!EdgeStep(loc, target, step))
        return;
    CGameContext* game = GameContext();
    const TWorldLocInfo& cell = game->m_pWorld->m_Cells.At(step.m_WorldX, step.m_WorldY);
    // Towers and dungeon sites are entered through their doors and staircases only.
    if (cell.m_SiteMark != 0 || qv::begins_with(cell.m_UID, L"tower")) {
        Say(L"STR_GAME_MSG_BUMP", LMT_INFO);
        return;
    }
    // The neighbouring location is entered, or refuses the hero when its arrival cell is blocked
    // (the bump message); either way the turn ends.
    game->m_pWorld->ReadyLoc(L"", step.m_WorldX, step.m_WorldY, step.m_DX, step.m_DY, 3);
    game->EndTurn();
}
