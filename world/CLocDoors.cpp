// Doors and traps: closing and locking a door, a trap going off (on a door or lying on the floor)
// and the hero's attempt to disarm a door trap.

#include "world/CLoc.h"

#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CState.h"
#include "creatures/CreatureText.h"
#include "creatures/TAttackInfo.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "script/TQuestItem.h"
#include "world/CGameContext.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t FloorTrapItem = 199;
constexpr uint16_t PairedOpenDoor = 104;
constexpr uint16_t PairedClosedDoor = 103;
constexpr uint16_t HighestKey = 0xFFFD;
constexpr size_t TrapDataSize = 5;

void Tell(const wchar_t* id, ELogMsgType type = LMT_INFO)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(CreatureStrings().GetString(id).c_str(), type, false);
}

CHero* Hero()
{
    CGameContext* game = GameContext();
    return game ? game->m_pHero : nullptr;
}

// A door whose trap is set: trapped bit, the five data bytes and the armed byte.
bool ArmedDoorTrap(const TSpecialObject& special)
{
    return special.m_Present && special.m_Type == SOT_DOOR && (special.m_Param & DOOR_TRAPPED) != 0 &&
           special.m_Bytes.size() >= TrapDataSize && special.m_Bytes[4] != 0;
}

// Puts the type together with the lowest byte first: 3, 0, 0, 0 gives 3, the gas row of
// TrapEffects. It does not look at the size itself, so ArmedDoorTrap must have passed.
uint32_t DoorTrapType(const TSpecialObject& special)
{
    const std::vector<unsigned char>& b = special.m_Bytes;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// With the bytes gone ArmedDoorTrap fails, so the trap cannot go off a second time whatever the
// trapped bit says.
void ClearTrapData(TSpecialObject& special)
{
    special.m_Bytes.clear();
    special.m_Position = 0;
}

// The index of the first floor trap lying on the cell, or -1.
int FloorTrapIndex(CLoc& loc, uint16_t x, uint16_t y)
{
    const std::vector<CItem>& items = loc.m_ItemMap.At(x, y);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].m_Type == FloorTrapItem && items[i].m_Count != 0)
            return static_cast<int>(i);
    return -1;
}

struct TTrapEffect {
    const wchar_t* text;
    uint32_t attackType;
    uint16_t firstPicture, pictureCount; // no pictures when the count is 0
    int32_t damageLo, damageHi;          // no damage when both are 0
    EStateType state;
};

// The trap type is the row number, so the order of the rows matters. The freezing row has neither
// pictures nor damage and works through its state alone.
const TTrapEffect TrapEffects[] = {
    {L"STR_TRAP_TEXT_EXPLODE", AT_EXPLOSION, 1, 3, 5, 20, static_cast<EStateType>(0)},
    {L"STR_TRAP_TEXT_FLAME", AT_EXPLOSION, 1, 3, 1, 5, ST_BURNING},
    {L"STR_TRAP_TEXT_FREEZE", AT_COLD, 0, 0, 0, 0, ST_FROZEN},
    {L"STR_TRAP_TEXT_GAS", AT_POISON_GAS, 32, 3, 0, 0, ST_POISONED},
};

// The blast of a trap of the type over the cell and its neighbours.
void TrapBlast(CLoc& loc, uint16_t x, uint16_t y, uint32_t type)
{
    // Four data bytes can hold a number beyond the table; such a type makes no blast and no
    // message.
    if (type >= sizeof TrapEffects / sizeof TrapEffects[0])
        return;
    const TTrapEffect& effect = TrapEffects[type];
    Tell(effect.text, LMT_WARNING);
    const qv::CPoint centre(x, y);
    std::vector<char> area(9, 0);
    // The centre is not tested, so a trap's own cell cannot stop its blast.
    loc.CalcExplosionArea(centre, area, false);
    if (effect.pictureCount != 0)
        loc.ExplodeEffect(centre, area, effect.firstPicture, effect.pictureCount, nullptr);
    uint16_t ring = 0, middle = 0;
    // Two rolls are made for the whole blast: one for the centre and one shared by all the
    // neighbours. The flame trap makes both with Rand(1, 5).
    if (effect.damageHi != 0) {
        ring = static_cast<uint16_t>(qv::CRnd::Rand(effect.damageLo, effect.damageHi));
        middle = static_cast<uint16_t>(qv::CRnd::Rand(effect.damageLo, effect.damageHi));
    }
    TAttackInfo attack;
    attack.m_AttackType = static_cast<EAttackType>(effect.attackType);
    loc.HurtEffect(centre, area, CLoc::BlastPhysical, attack, middle, ring, effect.state);
}

} // namespace

void CLoc::CloseDoor(uint16_t x, uint16_t y)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    if (special.m_Present) {
        if (special.m_Value == PairedOpenDoor) {
            special.m_Value = PairedClosedDoor;
        } else {
            // A paired door above changes only its value, 104 to 103. Any other door goes down by
            // 2, and its parameter keeps the key bits alone plus the closed flag.
            special.m_Value = static_cast<uint16_t>(special.m_Value - 2);
            special.m_Param = (special.m_Param & DOOR_KEY_MASK) | DOOR_CLOSED;
        }
    }
    m_WayTemplate.At(x, y) = 1;
    Tell(L"STR_GAME_MSG_CLOSE_DOOR");
}

void CLoc::LockDoor(uint16_t x, uint16_t y)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    if (!special.m_Present || (special.m_Param & DOOR_CLOSED) == 0 || (special.m_Param & DOOR_LOCKED) != 0)
        return;
    const uint16_t key = static_cast<uint16_t>(special.m_Param & DOOR_KEY_MASK);
    // With key value 0xFFFE or 0xFFFF the door cannot be locked, and the call ends without a
    // message.
    if (key > HighestKey)
        return;
    CHero* hero = Hero();
    TQuestItem query(key);
    query.m_Count = 1;
    if (hero && hero->HasItem(query)) {
        // The parameter is built anew from the key and two flags; other bits do not carry over.
        special.m_Param = key | DOOR_CLOSED | DOOR_LOCKED;
        Tell(L"STR_GAME_MSG_DOOR_LOCK");
        return;
    }
    const CGameContext* game = GameContext();
    const std::wstring name =
        game && key < game->m_Info.items.size() ? game->m_Info.items[key].name : std::wstring();
    if (CGameContext* log = GameContext())
        log->LogMsg(CheckedStrf(CreatureStrings().GetString(L"STR_GAME_MSG_NO_KEY"), L"%s", name).c_str(), LMT_INFO,
                    false);
}

// Sets off the trap of a cell and then uses it up. If a special object is present, only a door
// trap is considered and a floor trap under it is not looked at; a floor trap is always of the
// exploding type.
void CLoc::TriggerTrap(uint16_t x, uint16_t y, bool byHero)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    const bool onDoor = special.m_Present != 0;
    uint32_t type = TT_EXPLODE;
    if (onDoor) {
        if (!ArmedDoorTrap(special))
            return;
        type = DoorTrapType(special);
    } else if (FloorTrapIndex(*this, x, y) < 0) {
        return;
    }
    // Read before the blast and the clearing below, which can wipe the flag. Setting off a door
    // trap already examined teaches the hero nothing.
    const bool known = onDoor && (special.m_Param & DOOR_EXAMINED) != 0;
    Tell(L"STR_TRAP_TRIGGER");
    TrapBlast(*this, x, y, type);

    CHero* hero = Hero();
    if (byHero && hero && hero->GetLevel(SKILL_TRAPS) > 0 && !known)
        hero->UseSkill(SKILL_TRAPS, 2);

    if (onDoor) {
        ClearTrapData(special);
        if (type != TT_EXPLODE) {
            special.m_Param &= ~uint32_t(DOOR_TRAPPED | DOOR_EXAMINED);
        } else {
            // An exploding trap takes the door with it, so the reference to the special object
            // must not be used after this.
            RemoveSpecialObject(x, y);
            Tell(L"STR_GAME_MSG_DOOR_DESTROYED");
        }
        return;
    }
    // The blast may already have broken the trap; otherwise the first one left is used up. A trap
    // of a type that never wears goes as a whole piece.
    const int index = FloorTrapIndex(*this, x, y);
    if (index >= 0) {
        CItem& trap = m_ItemMap.At(x, y)[static_cast<size_t>(index)];
        trap.AlterDurability(trap.m_Durability, 1, CItemRef::IRP_FLOOR, nullptr, false);
        if (trap.m_Count != 0)
            RemoveItem(x, y, static_cast<uint16_t>(index), 1);
    }
    RemoveAllItems(x, y, true);
}

void CLoc::DisarmTrap(uint16_t x, uint16_t y)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    if (!ArmedDoorTrap(special))
        return;
    CGameContext* game = GameContext();
    CHero* hero = Hero();
    if (!game || !hero)
        return;
    // In seconds of game time, since it is checked against the clock below: 7200 is two hours and
    // 300 is five minutes.
    const uint16_t work = static_cast<uint16_t>(hero->LevelDepValue(SKILL_TRAPS, 7200, 300));
    const uint64_t before = game->GetGameTimeInSeconds();
    game->Sleep(work);
    const uint64_t after = game->GetGameTimeInSeconds();
    // Sleep can end early. If 3600 seconds were due and 1200 have passed, the attempt is broken
    // off with the trap still armed. The first test keeps the unsigned subtraction from wrapping.
    if (after < before || after - before < work) {
        Tell(L"STR_GAME_MSG_INTERRUPTED");
        return;
    }
    const uint32_t chance = hero->LevelDepValue(SKILL_TRAPS, 30, 100);
    if (qv::CRnd::Chance(chance, 100)) {
        ClearTrapData(special);
        special.m_Param = (special.m_Param & ~uint32_t(DOOR_TRAPPED)) | DOOR_EXAMINED;
        Tell(L"STR_DISARM_SUCCESS");
        hero->UseSkill(SKILL_TRAPS, 5);
        return;
    }
    // A failed attempt sets the trap off, and the skill use after it comes on top of what
    // TriggerTrap may have given.
    TriggerTrap(x, y, true);
    hero->UseSkill(SKILL_TRAPS, 2);
}
