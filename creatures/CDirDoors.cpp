/*
 * Runs the hero's commands on nearby doors: closing, locking, searching for a trap, disarming and
 * trapping. Closing and locking know a door by the flag of its picture, searching and trapping by
 * the type SOT_DOOR, and both groups read its state from the bits of m_Param. A search that finds
 * a trap stores the cell in the location's pending target and hands over to CDirDisarmYN.
 * Searching, disarming and trapping close their command before the work, because that may pass
 * game time, kill the hero or change the location.
 */
#include "creatures/CDirDoors.h"

#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CState.h"
#include "creatures/CMonster.h"
#include "creatures/DirectionSupport.h"
#include "game/base/EWindowID.h"
#include "items/CItem.h"
#include "items/TInvActionFlags.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

// The commands on doors: opening and closing, locking, searching for traps, disarming and setting one.

using namespace direction;

namespace {

constexpr uint8_t ObjectDoorFlag = 0x40;
constexpr uint16_t ExplosiveTrapKit = 204;
constexpr uint16_t GasTrapKit = 205;

// A present special object on the cell whose picture is flagged as a door.
const TSpecialObject* PictureDoor(CLoc& loc, const qv::CPoint& cell)
{
    const TSpecialObject& special = loc.m_SpecialMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
    const CGameContext* game = GameContext();
    if (!special.m_Present || !game || special.m_Value >= game->m_Info.objects.size() ||
        (game->m_Info.objects[special.m_Value].flags & ObjectDoorFlag) == 0)
        return nullptr;
    return &special;
}

// Starts the disarm question about the door on (x, y) as the location's pending command.
void AskDisarm(CLoc& loc, uint16_t x, uint16_t y)
{
    // The cell is packed with x in the low 16 bits and y in the high ones, so (2, 1) becomes
    // 65538. It is stored before the question starts, which takes its cell from there.
    loc.m_PendingTarget = static_cast<int32_t>(uint32_t(x) | uint32_t(y) << 16);
    loc.PointDirection(PD_DISARM_YN, nullptr);
}

} // namespace

bool CDirDoor::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject* door = PictureDoor(*m_pLoc, cell);
    return door && (door->m_Param & DOOR_CLOSED) == 0;
}

void CDirDoor::PerformAction()
{
    CDirectionPDT8::PerformAction();
    if (m_TargetCount != 0)
        m_pLoc->CloseDoor(m_TargetX, m_TargetY);
    Close();
}

std::wstring CDirDoor::GetZeroTargetMsg() const
{
    return Text(L"STR_GAME_MSG_NO_DOOR");
}

std::wstring CDirDoor::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_DOOR_POINT_DIRECTION");
}

bool CDirDoorLock::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject* door = PictureDoor(*m_pLoc, cell);
    return door && (door->m_Param & DOOR_CLOSED) != 0 && (door->m_Param & DOOR_LOCKED) == 0 &&
           (door->m_Param & DOOR_KEY_MASK) <= 0xFFFD;
}

void CDirDoorLock::PerformAction()
{
    CDirectionPDT8::PerformAction();
    if (m_TargetCount != 0)
        m_pLoc->LockDoor(m_TargetX, m_TargetY);
    Close();
}

std::wstring CDirDoorLock::GetZeroTargetMsg() const
{
    return Text(L"STR_GAME_MSG_NO_DOOR_TO_LOCK");
}

std::wstring CDirDoorLock::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_DOOR_POINT_DIRECTION");
}

bool CDirSearch::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject& special =
        m_pLoc->m_SpecialMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
    return special.m_Present && special.m_Type == SOT_DOOR && (special.m_Param & DOOR_CLOSED) != 0;
}

void CDirSearch::PerformAction()
{
    // The search closes before its work: the time it passes may end the game or the location.
    const auto [loc, hero, x, y, game] = CloseBeforeWork();
    if (!game)
        return;
    // Both bits must be set: a trapped door that has not been examined goes through the normal
    // search and gives nothing away here.
    const uint32_t found = DOOR_TRAPPED | DOOR_EXAMINED;
    if ((loc.m_SpecialMap.At(x, y).m_Param & found) == found) {
        AskDisarm(loc, x, y);
        return;
    }
    const uint16_t work = static_cast<uint16_t>(hero->LevelDepValue(SKILL_TRAPS, 600, 5));
    const uint64_t before = game->GetGameTimeInSeconds();
    game->Sleep(work);
    const uint64_t after = game->GetGameTimeInSeconds();
    // The clock going back is tested first because the unsigned difference would wrap to a huge
    // number. With work 300, a clock moving from 1000 to 1200 seconds counts as interrupted, and
    // so does leaving the location.
    if (after < before || after - before < work || game->m_pCurLoc != &loc) {
        Tell(L"STR_GAME_MSG_INTERRUPTED");
        return;
    }
    if (!qv::CRnd::Chance(hero->GetLevel(SKILL_TRAPS), 100)) {
        Tell(L"STR_SEARCH_FAIL");
        hero->UseSkill(SKILL_TRAPS, 1);
        return;
    }
    // The cell is looked up again after the sleep, so no reference into the map is held while game
    // time passes.
    TSpecialObject& door = loc.m_SpecialMap.At(x, y);
    door.m_Param |= DOOR_EXAMINED;
    const bool trapped = (door.m_Param & DOOR_TRAPPED) != 0;
    Tell(trapped ? L"STR_DETECT_TRAP_SUCCESS" : L"STR_SEARCH_SUCCESS_NO_TRAP");
    hero->UseSkill(SKILL_TRAPS, 5);
    if (trapped)
        AskDisarm(loc, x, y);
}

std::wstring CDirSearch::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_SEARCH_NOTHING");
}

std::wstring CDirSearch::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_SEARCH_POINT_DIRECTION");
}

void CDirDisarmYN::PerformAction()
{
    CDirectionYN::PerformAction();
    CLoc& loc = *m_pLoc;
    const bool yes = m_bYes;
    uint16_t x, y;
    KeptCell(loc, x, y);
    // The question goes before the work, which passes game time and may set the trap off.
    Close();
    if (yes)
        loc.DisarmTrap(x, y);
}

std::wstring CDirDisarmYN::GetQuestionMsg() const
{
    return Text(L"STR_OTHER_DISARM_ENSURE");
}

bool CDirSetTrap::IsTarget(const qv::CPoint& cell, unsigned short&)
{
    const TSpecialObject& special =
        m_pLoc->m_SpecialMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y));
    // An open door qualifies too, as the closed bit is not tested. Setting a trap marks the door
    // examined, so it is not offered again while that bit stays.
    return special.m_Present && special.m_Type == SOT_DOOR && (special.m_Param & DOOR_EXAMINED) == 0;
}

void CDirSetTrap::PerformAction()
{
    // Closed before anything else happens: the window, the blast and the end of the turn all run
    // without this command.
    const auto [loc, hero, x, y, game] = CloseBeforeWork();
    if (!game)
        return;
    // IsTarget passes only unexamined doors, so this is a trap not marked as found, and working on
    // the door sets it off. If the hero dies, the command stops without ending the turn.
    if ((loc.m_SpecialMap.At(x, y).m_Param & DOOR_TRAPPED) != 0) {
        loc.TriggerTrap(x, y, true);
        if (hero->m_HP == 0)
            return;
        hero->UseSkill(SKILL_TRAPS, 2);
        game->EndTurn();
        return;
    }
    // An earlier selection must not pass for the choice made in this window.
    game->ClearInvSelection();
    game->ShowGameWindow(WND_INVENTORY, INV_CHOOSE, nullptr);
    if (game->m_State == GS_EXITING)
        return;
    const CItemRef pick = game->GetInvSelection();
    const CItem* kit = pick.m_Place != CItemRef::IRP_NONE ? hero->ResolveRef(pick) : nullptr;
    // Choosing nothing, or an item that is not one of the two kits, still costs the turn. The null
    // test comes first because the later ones read the item.
    if (!kit || kit->m_Count == 0 || (kit->m_Type != ExplosiveTrapKit && kit->m_Type != GasTrapKit) ||
        game->m_pCurLoc != &loc) {
        game->EndTurn();
        return;
    }
    const uint32_t kind = kit->m_Type == ExplosiveTrapKit ? TT_EXPLODE : TT_GAS;
    uint32_t chance = hero->LevelDepValue(SKILL_TRAPS, 50, 100);
    // The blessing is applied before the curse: a chance of 70 becomes 100 when blessed, 35 when
    // cursed, and 50 when both flags are set.
    if ((kit->m_Flags & FLG_BLESSED) != 0)
        chance = 100;
    const bool cursed = (kit->m_Flags & FLG_CURSED) != 0;
    if (cursed)
        chance /= 2;
    const bool success = qv::CRnd::Chance(chance, 100);
    // A cursed kit arms the door even when the attempt fails, so that TriggerTrap below has a trap
    // to set off.
    if (success || cursed) {
        TSpecialObject& door = loc.m_SpecialMap.At(x, y);
        door.m_Param |= DOOR_TRAPPED | DOOR_EXAMINED;
        door.m_Bytes.clear();
        door.m_Position = 0;
        // The kind is stored as four bytes, lowest first, followed by a byte of 1: a kind of 2
        // would give 2, 0, 0, 0, 1.
        for (int shift = 0; shift < 32; shift += 8)
            door.m_Bytes.push_back(static_cast<unsigned char>(kind >> shift));
        door.m_Bytes.push_back(1);
    }
    // The kit is used up in all three outcomes. Its type and flags were read beforehand, so kit is
    // not touched once the selection is destroyed.
    if (success) {
        Tell(L"STR_TRAP_SET_SUCCESS");
        hero->UseSkill(SKILL_TRAPS, 3);
        game->DestroyInvSelection();
    } else if (cursed) {
        Tell(L"STR_TRAP_SET_FAIL");
        // The kit is used up before its blast, which may wear away the stack it lies in.
        game->DestroyInvSelection();
        loc.TriggerTrap(x, y, true);
        if (hero->m_HP == 0)
            return;
        hero->UseSkill(SKILL_TRAPS, 2);
    } else {
        Tell(L"STR_TRAP_SET_FAIL");
        hero->UseSkill(SKILL_TRAPS, 1);
        game->DestroyInvSelection();
    }
    game->EndTurn();
}

std::wstring CDirSetTrap::GetZeroTargetMsg() const
{
    return Text(L"STR_OTHER_SET_TRAP_NOTHING");
}

std::wstring CDirSetTrap::GetManyTargetMsg() const
{
    return Text(L"STR_OTHER_SET_TRAP_POINT_DIRECTION");
}
