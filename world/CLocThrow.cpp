// Items through the air: the hero's throw or shot at a picked cell, and the flight itself that a
// kicked item shares.

#include "world/CLoc.h"

#include "QVLib/CRnd.h"
#include "QVLib/Geometry.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/TAttackInfo.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/IAnimationView.h"
#include "world/LocCells.h"
#include "world/MapView.h"

#include <deque>
#include <vector>

namespace {

constexpr uint32_t FlightStepMs = 45;

constexpr uint8_t CategLauncher = 4;
constexpr uint8_t CategThrown = 5;
constexpr uint8_t CategPotion = 16;
constexpr uint8_t CategAmmo = 22;
constexpr uint8_t AmmoClassA = 0x20;
constexpr uint8_t AmmoClassB = 0x40;
constexpr uint16_t SkillLauncher = 4;
constexpr uint16_t SkillThrown = 5;
constexpr uint16_t LauncherRange = 99;
constexpr uint16_t ThrowStrength = 10;

constexpr uint16_t TypeFirePotion = 91;
constexpr uint16_t TypeGasPotion = 92;
constexpr uint16_t TypeBomb = 198;
constexpr uint16_t BlastPictures = 3;
constexpr uint16_t FirePicture = 1;
constexpr uint16_t GasPicture = 32;

constexpr uint8_t NpcFamily = 255;
constexpr float BlessedFactor = 1.4f;

void Log(const std::wstring& text, ELogMsgType type)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(text.c_str(), type, false);
}

std::wstring Formatted(const wchar_t* id, const std::wstring& name)
{
    return CheckedStrf(CreatureStrings().GetString(id), L"%s", name);
}

const TItemInfo* TypeOf(const CItem& item)
{
    const CGameContext* game = GameContext();
    return game && !item.IsCorpse() && item.m_Type < game->m_Info.items.size() ? &game->m_Info.items[item.m_Type]
                                                                                : nullptr;
}

int32_t DamageRoll(const CItem& item)
{
    const TItemInfo* info = TypeOf(item);
    return info ? qv::CRnd::Rand(info->dmg1, info->dmg2) : 0;
}

uint8_t TypeFlags(const CItem& item)
{
    const TItemInfo* info = TypeOf(item);
    return info ? info->flags : 0;
}

// Ammunition of one class only fits a launcher of that class; a piece of both classes fits a
// launcher of one class, a launcher of both classes takes only pieces of one.
bool FitsLauncher(uint8_t launcher, uint8_t ammo)
{
    const bool a = (launcher & AmmoClassA) && (ammo & AmmoClassA);
    const bool b = (launcher & AmmoClassB) && (ammo & AmmoClassB);
    return a != b;
}

// The picture of the item as the map shows it, on the sheet it comes from; false when it has none.
bool ItemPicture(IAnimationView& view, const CItem& item, CBitmap*& sheet, uint16_t& picture)
{
    const CGameContext* game = GameContext();
    if (!game || item.m_Count == 0)
        return false;
    if (!item.IsCorpse()) {
        if (item.m_Type >= game->m_Info.items.size() || game->m_Info.items[item.m_Type].invpicindex == 0)
            return false;
        sheet = view.Sheet(IAnimationView::SHEET_ITEMS);
        picture = static_cast<uint16_t>(game->m_Info.items[item.m_Type].invpicindex - 1);
        return true;
    }
    const unsigned type = item.m_Type - CItem::CorpseBase;
    if (type >= game->m_Info.monsters.size())
        return false;
    const TMonsterInfo& info = game->m_Info.monsters[type];
    sheet = view.Sheet(info.family == NpcFamily ? IAnimationView::SHEET_NPC : IAnimationView::SHEET_MONSTERS);
    picture = static_cast<uint16_t>(info.picindex + ((item.m_Flags & FLG_CORPSE_PIC_B) ? 2 : 3));
    return true;
}

// Where a flight ended: the cell the piece lands on, the cell behind it (the obstacle that stopped
// the flight, otherwise the cell flown over last) and whether something stopped it before the end
// of its line.
struct TFlightEnd {
    qv::CPoint cell;
    qv::CPoint behind;
    bool endedEarly = false;
};

// The flight from (fromX, fromY) towards (toX, toY), the piece drawn on every cell the hero's view
// shows. It stops after range cells, at the map's edge, before an obstacle and on a creature. A
// flight aimed at its own origin does not leave it: the piece lands there.
TFlightEnd Fly(CLoc& loc, const CItem& item, unsigned short range, unsigned short fromX, unsigned short fromY,
               unsigned short toX, unsigned short toY)
{
    CGameContext* game = GameContext();
    const CHero* hero = game ? game->m_pHero : nullptr;
    IAnimationView* view = game ? game->GetAnimationView() : nullptr;

    std::deque<qv::CPoint> line;
    qv::Bresenham(line, fromX, fromY, toX, toY);
    if (!line.empty())
        line.pop_front();
    qv::CPoint cur(fromX, fromY), prev(fromX, fromY);
    qv::CPoint behind(fromX, fromY);
    bool endedEarly = false;
    uint32_t counter = 0;
    while (!line.empty()) {
        cur = line.front();
        line.pop_front();
        bool stop = false;
        if (!loccells::Inside(loc, cur)) {
            // The line leaves the map: the flight ends on the last cell inside.
            cur = prev;
            endedEarly = true;
            stop = true;
        } else if (loccells::IsOpen(loc, static_cast<uint16_t>(cur.x), static_cast<uint16_t>(cur.y))) {
            behind = prev;
            stop = counter > range;
        } else {
            // Blocked: the piece falls back onto the cell before the obstacle.
            behind = cur;
            cur = prev;
            endedEarly = true;
            stop = true;
        }
        if (loccells::Inside(loc, cur) &&
            loc.m_MonsterMap.At(static_cast<uint16_t>(cur.x), static_cast<uint16_t>(cur.y)) != NO_MONSTER)
            stop = true;
        const bool last = line.empty() || stop;
        if (last && !line.empty())
            endedEarly = true;
        uint16_t vx = 0, vy = 0;
        if (view && hero && mapview::Shows(hero->m_ViewX, hero->m_ViewY, cur, vx, vy)) {
            CBitmap* sheet = nullptr;
            uint16_t picture = 0;
            view->BeginOverlay();
            if (ItemPicture(*view, item, sheet, picture))
                view->DrawPicture(sheet, picture, mapview::ScreenX(vx), mapview::ScreenY(vy));
            view->EndOverlay();
            view->Pause(FlightStepMs);
            view->DrawViewCell(vx, vy);
        }
        if (last)
            break;
        prev = cur;
        ++counter;
    }
    return {cur, behind, endedEarly};
}

// A fire potion or a bomb explodes on the cell, a gas potion spreads its gas; false for any other
// piece. The attack, when given, carries the blast.
bool Burst(CLoc& loc, const CItem& piece, const qv::CPoint& cur, TAttackInfo* attack)
{
    TAttackInfo none;
    TAttackInfo& blast = attack ? *attack : none;
    if (piece.m_Type == TypeFirePotion || piece.m_Type == TypeBomb) {
        blast.m_AttackType = AT_EXPLOSION;
        std::vector<char> area(9, 0);
        loc.CalcExplosionArea(cur, area, true);
        loc.ExplodeEffect(cur, area, FirePicture, BlastPictures, nullptr);
        uint16_t ring = 0, centre = 0;
        EStateType state = static_cast<EStateType>(0);
        if (piece.m_Type == TypeBomb) {
            ring = static_cast<uint16_t>(qv::CRnd::Rand(10, 25));
            centre = static_cast<uint16_t>(qv::CRnd::Rand(20, 25));
        } else {
            ring = static_cast<uint16_t>(qv::CRnd::Rand(1, 10));
            centre = static_cast<uint16_t>(qv::CRnd::Rand(10, 25));
            state = ST_BURNING;
        }
        loc.HurtEffect(cur, area, CLoc::BlastPhysical, blast, centre, ring, state);
        return true;
    }
    if (piece.m_Type == TypeGasPotion) {
        blast.m_AttackType = AT_POISON_GAS;
        std::vector<char> area(9, 0);
        loc.CalcExplosionArea(cur, area, true);
        loc.ExplodeEffect(cur, area, GasPicture, BlastPictures, nullptr);
        loc.HurtEffect(cur, area, CLoc::BlastPhysical, blast, 0, 0, ST_POISONED);
        return true;
    }
    return false;
}

// The piece lands on (cx, cy): a creature there defends against the attack, a flight stopped early
// on an empty cell is told, a potion breaks and any other piece wears and stays on the cell.
void Land(CLoc& loc, CItem& piece, const CItem& item, TAttackInfo* attack, uint16_t cx, uint16_t cy, bool endedEarly)
{
    const uint16_t occupant = loc.m_MonsterMap.At(cx, cy);
    if (occupant != NO_MONSTER && occupant != HERO_MARKER) {
        if (attack)
            if (CMonster* creature = loc.GetMonster(cx, cy))
                creature->Defend(*attack);
    } else if (endedEarly) {
        Log(Formatted(L"STR_GAME_MSG_RANGEDOBSTACLE", item.GetStatName(CASE_M, true, false, false)), LMT_INFO);
    }
    if (!piece.IsCorpse() && piece.m_Type < CItem::CorpseBase && piece.GetCateg() == CategPotion) {
        // A potion breaks, whatever its durability.
        piece.AlterDurability(piece.m_Durability, AT_MELEE, CItemRef::IRP_NONE, nullptr, true);
    } else {
        const uint16_t wear = qv::CRnd::Chance(1, 3) ? 0 : 1;
        piece.AlterDurability(wear, AT_MELEE, CItemRef::IRP_NONE, nullptr, true);
        // Wear that destroys the piece leaves no count; a type that never wears keeps its piece.
        if (piece.m_Count != 0)
            loc.AddItem(cx, cy, piece);
    }
}

} // namespace

void CLoc::ThrowItem(unsigned short x, unsigned short y)
{
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    if (!hero)
        return;
    const uint16_t launcher = hero->Where(CategLauncher);
    int32_t bonus = 0;
    uint16_t slot = 0;
    if (launcher) {
        bonus = DamageRoll(hero->m_Equip[launcher]);
        slot = hero->Where(CategAmmo);
    } else {
        slot = hero->Where(CategThrown);
    }

    CItem piece;
    if (slot) {
        CItem& held = hero->m_Equip[slot];
        piece = held;
        if (piece.m_Flags & FLG_CURSED) {
            Log(Formatted(L"STR_GAME_MSG_ITEM_CURSED", piece.GetStatName(CASE_M, false, true, false)), LMT_INFO);
            return;
        }
        piece.m_Count = 1;
        --held.m_Count;
        // The last piece out of the hand takes a unique item's bonuses with it.
        if (held.m_Count == 0 && held.IsUnique())
            hero->ProcessUniqueBonuses(held, false);
        if (launcher)
            hero->UseSkill(SkillLauncher, 0);
        else if (piece.GetCateg() == CategThrown)
            hero->UseSkill(SkillThrown, 0);
    } else if (launcher) {
        const uint8_t launcherFlags = TypeFlags(hero->m_Equip[launcher]);
        CItem* ammo = nullptr;
        for (CItem& item : hero->m_Inv)
            if (item.m_Count != 0 && item.GetCateg() == CategAmmo && FitsLauncher(launcherFlags, TypeFlags(item))) {
                ammo = &item;
                break;
            }
        if (!ammo) {
            Log(CreatureStrings().GetString(L"STR_GAME_MSG_NOAMMO"), LMT_WARNING);
            return;
        }
        piece = *ammo;
        piece.m_Count = 1;
        --ammo->m_Count;
        hero->UseSkill(SkillLauncher, 0);
    } else {
        // The equipment may have changed since the command's prompt: nothing is thrown.
        Log(CreatureStrings().GetString(L"STR_GAME_MSG_NOWEAPON"), LMT_INFO);
        return;
    }

    TAttackInfo attack;
    attack.m_AttackType = AT_RANGED;
    attack.m_pAttacker = hero;
    attack.m_pWeapon = &piece;
    attack.m_HitChance = hero->m_ThrowAccuracy;
    int64_t damage = static_cast<int64_t>(DamageRoll(piece)) + bonus;
    attack.m_Damage = static_cast<uint16_t>(damage < 0 ? 0 : damage > 0xFFFF ? 0xFFFF : damage);
    // The monster's defence scales damage by strength / 10, so a strength of 0 would make every hit
    // harmless: the throw carries the neutral 10 of a monster's blow and lands as rolled plus one.
    attack.m_Strength = ThrowStrength;
    if (piece.m_Flags & FLG_POISONED) {
        attack.m_State = ST_POISONED;
        attack.m_StateTurns = static_cast<uint16_t>(qv::CRnd::Rand(10, 30));
        if (piece.GetCateg() != CategAmmo)
            piece.m_Flags = static_cast<uint8_t>(piece.m_Flags & ~FLG_POISONED);
    }
    uint32_t strength = hero->GetAttr(ATTR_STR);
    const uint16_t range =
        launcher ? LauncherRange : static_cast<uint16_t>(strength < 1 ? 1 : strength > 0xFFFF ? 0xFFFF : strength);
    if (piece.m_Flags & FLG_BLESSED)
        qv::fmultiply(&attack.m_Damage, BlessedFactor);

    Log(Formatted(L"STR_OTHER_THROW", piece.GetStatName(CASE_B, false, true, true)), LMT_INFO);
    ThrowItem(piece, &attack, range, hero->m_PosX, hero->m_PosY, x, y);
    if (hero->m_HP != 0)
        game->EndTurn();
}

void CLoc::ThrowItem(const CItem& item, TAttackInfo* attack, unsigned short range, unsigned short fromX,
                     unsigned short fromY, unsigned short toX, unsigned short toY)
{
    const TFlightEnd end = Fly(*this, item, range, fromX, fromY, toX, toY);
    const qv::CPoint& cur = end.cell;
    if (!loccells::Inside(*this, cur))
        return;
    const uint16_t cx = static_cast<uint16_t>(cur.x), cy = static_cast<uint16_t>(cur.y);
    CItem piece = item;
    if (Burst(*this, piece, cur, attack))
        return;
    Land(*this, piece, item, attack, cx, cy, end.endedEarly);
    // A heavy piece landing against a trapped door sets it off.
    const qv::CPoint& behind = end.behind;
    if (piece.m_Weight > 3 && loccells::Inside(*this, behind)) {
        const uint16_t bx = static_cast<uint16_t>(behind.x), by = static_cast<uint16_t>(behind.y);
        const TSpecialObject& special = m_SpecialMap.At(bx, by);
        if (special.m_Present && special.m_Type == SOT_DOOR && (special.m_Param & DOOR_TRAPPED) != 0)
            TriggerTrap(bx, by, false);
    }
}
