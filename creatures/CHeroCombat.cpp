// The hero's melee blow, the hero's defence against every kind of attack, the loss of hit points
// and the hero's death.

#include "creatures/CHero.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHeroDeath.h"
#include "creatures/CMonster.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

constexpr uint32_t OutOfPracticeAfter = 604799; // idle acting turns; more and the skill is out of practice
constexpr uint16_t MeleeHitChance = 85;
constexpr uint8_t LastWeaponCategory = 8;
constexpr uint8_t CategoryThrown = 4;
constexpr uint8_t CategoryBow = 5;
constexpr uint16_t HeavyWeapon = 30;

constexpr int32_t FlagUnderground = 0x2;
constexpr int32_t FlagVillage = 0x4;
constexpr int32_t FlagCity = 0x8;

// Works on its own copy, because fmultiply changes its argument in place; the caller's value
// changes only when the result is assigned back.
uint16_t Scaled(uint16_t value, float factor)
{
    qv::fmultiply(&value, factor);
    return value;
}

// Energy of a blow with the item, or of blocking with it: 2 below weight 30, else weight / 10.
uint32_t WieldCost(const CItem& item)
{
    // The division drops the remainder: weight 29 costs 2, while 30 and 39 both cost 3.
    return item.m_Weight < HeavyWeapon ? 2u : item.m_Weight / 10u;
}

// A skill idle for too long fails every time. Otherwise only levels 0 and 1 are at risk, one time
// in ten.
bool Unpractised(const TSkillRecord& skill)
{
    if (skill.m_Idle > OutOfPracticeAfter)
        return true;
    return skill.m_Level <= 1 && qv::CRnd::Chance(1, 10);
}

// Stops at 0, since the unsigned result would wrap: damage 5 against armour 8 gives 0, not 65533.
uint16_t Subtract(uint16_t damage, uint8_t armour)
{
    return damage > armour ? static_cast<uint16_t>(damage - armour) : 0;
}

// Cursed armour lets 1.2 times the damage through, blessed 0.9 times.
uint16_t ByBlessing(uint16_t damage, uint8_t flags)
{
    // The flags are tested separately, so an item carrying both gets both factors, about 1.08 in
    // all.
    if (flags & FLG_CURSED)
        damage = Scaled(damage, 1.2f);
    if (flags & FLG_BLESSED)
        damage = Scaled(damage, 0.9f);
    return damage;
}

std::wstring Text(const wchar_t* id)
{
    return CreatureStrings().GetString(id);
}

// The display name of the world part: "<key>_b", "worldpart0_b" for the first part.
std::wstring WorldPartName(const std::wstring& key)
{
    // all_of holds for an empty range too, so an empty key counts as blank. DeathPlace relies on
    // this when it has no cell to ask.
    const bool blank = std::all_of(key.begin(), key.end(), [](wchar_t c) { return std::iswspace(c) != 0; });
    return CreatureStrings().GetLocName((blank ? std::wstring(L"worldpart0") : key) + L"_b");
}

} // namespace

int32_t CHero::WeaponDamage(const CItem& weapon)
{
    // Materials and curses scale only the upper bound, which may then fall below the lower one.
    return qv::CRnd::Rand(weapon.m_Dmg1, std::max(weapon.m_Dmg1, weapon.m_Dmg2));
}

// The target is an index into the current place's m_Monsters. A blow must first get past the
// hero's own failures, being out of practice or a fatal miss, and only then is the filled attack
// handed to the victim's Defend. A rejected target costs neither energy nor training.
void CHero::Attack(uint16_t target, EAttackType type, bool unarmed)
{
    if (target > 0xFFFD || type != AT_MELEE)
        return;
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    if (!loc || target >= loc->m_Monsters.size() || !loc->m_Monsters[target])
        return;
    CMonster& victim = *loc->m_Monsters[target];

    TAttackInfo attack;
    attack.m_AttackType = AT_MELEE;
    attack.m_pAttacker = this;
    attack.m_Strength = static_cast<uint16_t>(GetAttr(ATTR_STR));
    uint16_t damage = static_cast<uint16_t>(qv::CRnd::Rand(m_MinDamage, m_MaxDamage));
    // Rage raises only the hero's own share: a roll of 10 becomes 15, and a weapon roll of 6 is
    // added later unscaled, giving 21.
    if (m_States.IsState(ST_RAGE))
        damage = Scaled(damage, 1.5f);

    const uint16_t slot = Where(1);
    // Slot 0 means that Where found no weapon. The unarmed argument forces the fists even when
    // there is one.
    if (slot == 0 || unarmed) {
        attack.m_HitChance = MeleeHitChance;
        attack.m_Damage = damage;
        if (Unpractised(m_Skills[SKILL_FIST])) {
            Say(L"STR_GAME_MSG_BOX_FATAL", LMT_INFO);
            LoseEnergy(1);
            // Hit points are read again after LoseEnergy, because LoseHP on a hero already at 0
            // would run the whole death sequence. This call can itself end in CHeroDeath.
            if (m_HP > 0)
                LoseHP(2, DR_FATALMISS, nullptr);
            return;
        }
        UseSkill(SKILL_FIST, 1);
        UseAttr(ATTR_STR, 120);
        LoseEnergy(2);
        if (m_HP > 0)
            victim.Defend(attack);
        return;
    }

    CItem& weapon = m_Equip[slot];
    attack.m_pWeapon = &weapon;
    // The sum is formed in 32 bits and capped at 65535 before narrowing, so a large total can't
    // wrap to a small blow.
    damage = static_cast<uint16_t>(std::min<int32_t>(WeaponDamage(weapon) + damage, 0xFFFF));
    if (weapon.m_Flags & FLG_POISONED) {
        attack.m_State = ST_POISONED;
        attack.m_StateTurns = static_cast<uint16_t>(qv::CRnd::Rand(10, 30));
        weapon.m_Flags = static_cast<uint8_t>(weapon.m_Flags & ~FLG_POISONED);
    }
    const uint8_t category = weapon.GetCateg();
    // The category is also the index into m_Skills below, so it has to be checked before the first
    // lookup.
    if (category > LastWeaponCategory)
        throw qv::CException(qv::strf(L"Unknown weapon type: %u", static_cast<unsigned>(category)), 236,
                             L"Hero.cpp", L"Attack", false);
    if (category == CategoryThrown || category == CategoryBow) {
        Say(L"STR_GAME_MSG_NOMELEE", LMT_INFO);
        return;
    }
    if (Unpractised(m_Skills[category])) {
        loc->AddItem(static_cast<uint16_t>(victim.m_Pos.x), static_cast<uint16_t>(victim.m_Pos.y), weapon);
        Say(CheckedStrf(Text(L"STR_GAME_MSG_WEAPON_FALL"), L"%s", weapon.GetStatName(CASE_NA, false, true, false)),
            LMT_INFO);
        if (weapon.IsUnique())
            ProcessUniqueBonuses(weapon, false);
        // Clearing comes last, because the drop, the message and the unique bonuses all read the
        // item in this slot.
        weapon.Clear();
        LoseEnergy(1);
        return;
    }
    attack.m_HitChance = MeleeHitChance;
    // A roll of 86 to 100 misses. A cursed weapon then spoils one in ten of the remaining blows,
    // leaving 76.5 percent. The victim's Defend still receives the 85 as its own hit chance.
    if (qv::CRnd::Rand(1, 100) > MeleeHitChance || ((weapon.m_Flags & FLG_CURSED) && qv::CRnd::Chance(1, 10))) {
        Say(L"STR_GAME_MSG_MELEE_FATAL_MISS", LMT_INFO);
        LoseEnergy(4);
        return;
    }
    // These factors cover the hero's share as well as the weapon's: a total of 20 becomes 12 when
    // cursed, or 28 when blessed.
    if (weapon.m_Flags & FLG_CURSED)
        damage = Scaled(damage, 0.6f);
    if (weapon.m_Flags & FLG_BLESSED)
        damage = Scaled(damage, 1.4f);
    attack.m_Damage = damage;
    UseSkill(category, 1);
    UseAttr(ATTR_STR, 240);
    LoseEnergy(WieldCost(weapon));
    if (m_HP > 0) {
        if (qv::CRnd::Chance(1, 15))
            weapon.AlterDurability(1, AT_MELEE, CItemRef::IRP_EQUIPMENT, nullptr, true);
        victim.Defend(attack);
    }
}

// A blow passes through dodge, shield, then helm or body armour, then melee resistance, and each
// stage may end it. Whatever is left reaches LoseHP, which throws when the hero dies, so that call
// has to stay last.
void CHero::Defend(const TAttackInfo& attack)
{
    switch (attack.m_AttackType) {
    // These three kinds skip every later stage: neither dodge, shield, armour nor melee resistance
    // lessens them.
    case AT_EXPLOSION: LoseHP(attack.m_Damage, DR_EXPLOSION, nullptr); return;
    case AT_COLD: LoseHP(attack.m_Damage, DR_FROZEN, nullptr); return;
    case AT_POISON_GAS: LoseHP(attack.m_Damage, DR_POISON, nullptr); return;
    default: break;
    }
    CGameContext* game = GameContext();
    const std::wstring attacker = attack.m_pAttacker ? attack.m_pAttacker->GetStatName(CASE_M, true) : std::wstring();
    const std::wstring you = Text(L"STR_GAME_MSG_YOU");
    const uint32_t dex = GetAttr(ATTR_DEX);

    const int32_t roll = qv::CRnd::Rand(1, 100);
    // Integer arithmetic: dexterity 10 gives a dodge of 33, so a hit chance of 85 shrinks to 56.95
    // and rolls from 57 up miss.
    const uint32_t dodge = 10 * dex / 3;
    const long double hitUpTo =
        static_cast<long double>(attack.m_HitChance) * (static_cast<long double>(100 - dodge) / 100.0L);
    if (static_cast<long double>(roll) > hitUpTo) {
        Say(CheckedStrf(Text(L"STR_GAME_MSG_MON_MISS"), L"%s %s", attacker, you), LMT_WARNING);
        return;
    }
    if (m_States.IsState(ST_FROZEN)) {
        Say(L"STR_GAME_MSG_HIT_FROZEN_THING", LMT_WARNING);
        return;
    }

    if (const uint16_t slot = Where(9)) {
        CItem& shield = m_Equip[slot];
        // The shield skill trains on each blow that gets this far, blocked or not, and before its
        // level is read for the block chance.
        UseSkill(SKILL_SHIELD, static_cast<uint32_t>(qv::CRnd::Rand(1, 3)));
        const TItemInfo* info =
            game && shield.m_Type < game->m_Info.items.size() ? &game->m_Info.items[shield.m_Type] : nullptr;
        const float power = std::pow(1.3f, static_cast<float>(dex) / 30.0f);
        // Level 50, ac 40 and dexterity 15 give 0.5 x 40 x 1.14, truncated to 22. A shield type
        // outside the table counts as ac 0 and can't block, as the roll starts at 1.
        const long double chance = static_cast<long double>(m_Skills[SKILL_SHIELD].m_Level) / 100.0L *
                                   (info ? info->ac : 0) * static_cast<long double>(power);
        uint16_t block = static_cast<uint16_t>(std::trunc(chance));
        if (shield.m_Flags & FLG_CURSED)
            block = std::min<uint16_t>(Scaled(block, 0.5f), 100);
        if (shield.m_Flags & FLG_BLESSED)
            block = std::min<uint16_t>(Scaled(block, 1.5f), 100);
        if (qv::CRnd::Rand(1, 100) <= block) {
            Say(L"STR_GAME_MSG_SHIELD_BLOCK", LMT_WARNING);
            if (qv::CRnd::Chance(1, 15))
                shield.AlterDurability(1, attack.m_AttackType, CItemRef::IRP_EQUIPMENT, nullptr, true);
            LoseEnergy(WieldCost(shield));
            return;
        }
    }

    std::wstring message = CheckedStrf(Text(L"STR_GAME_MSG_MON_ATTACKS"), L"%s %s", attacker, you);
    // Dexterity makes head hits rarer: one in 3 at dexterity 1, one in 33 at 10 and one in 100 at
    // 30.
    const uint32_t headOdds = 3 + (dex - 1) * 97 / 29;
    const bool head = qv::CRnd::Chance(1, headOdds);
    UseAttr(ATTR_DEX, 480);
    uint16_t damage = attack.m_Damage;
    if (m_States.IsState(ST_SHIELDED))
        damage = Scaled(damage, 0.5f);

    if (head) {
        CItem& helm = m_Equip[SlotHead];
        if (helm.m_Count > 0) {
            damage = Subtract(attack.m_Damage, helm.m_AC);
            helm.AlterDurability(1, attack.m_AttackType, CItemRef::IRP_EQUIPMENT, nullptr, true);
        } else {
            // A bare head takes double damage, capped in 32 bits: 40000 gives 65535 instead of
            // wrapping to 14464.
            damage = static_cast<uint16_t>(std::min<uint32_t>(2u * damage, 0xFFFF));
        }
        damage = ByBlessing(damage, helm.m_Flags);
        // A fully absorbed blow ends here, so it brings neither bleeding nor the attack's own
        // state.
        if (damage == 0) {
            Say(message + Text(L"STR_GAME_MSG_HELM_BLOCK"), LMT_WARNING);
            return;
        }
        message += L" " + Text(L"STR_GAME_MSG_HITS_HEAD");
    } else if (Where(11) == SlotBody) {
        CItem& armour = m_Equip[SlotBody];
        damage = Subtract(attack.m_Damage, armour.m_AC);
        if (qv::CRnd::Chance(1, 15))
            armour.AlterDurability(1, attack.m_AttackType, CItemRef::IRP_EQUIPMENT, nullptr, true);
        damage = ByBlessing(damage, armour.m_Flags);
        if (damage == 0) {
            Say(message + Text(L"STR_GAME_MSG_ARMOR_BLOCK"), LMT_WARNING);
            return;
        }
    }

    // Resistance 25 turns 20 damage into 15. From 100 up the factor is fixed at 0, which keeps the
    // subtraction from passing below zero.
    damage = Scaled(damage, m_MeleeRes >= 100 ? 0.0f : static_cast<float>(100 - m_MeleeRes) / 100.0f);
    if (damage == 0) {
        Say(message + Text(L"STR_GAME_MSG_NO_DMG"), LMT_WARNING);
        return;
    }
    Say(message + L".", LMT_WARNING);

    const long double vitality = std::floor(static_cast<long double>(GetAttr(ATTR_VIT)) / 10.0L * 50.0L);
    const uint32_t bleedOdds = static_cast<uint32_t>(std::min(std::max(100.0L - vitality, 0.0L), 95.0L));
    if (qv::CRnd::Chance(1, bleedOdds))
        AddState(ST_BLEEDING, true, 5, 25);
    if (attack.m_State != 0)
        AddState(static_cast<EStateType>(attack.m_State), true, attack.m_StateTurns, attack.m_StateTurns);

    // The cast gives null when there is no attacker or it isn't a monster, and the death is then
    // recorded without a killer.
    const CMonster* monster = dynamic_cast<const CMonster*>(attack.m_pAttacker);
    LoseHP(damage, DR_CREATURE, monster ? monster->GetTypeInfo() : nullptr);
}

std::wstring CHero::DeathPlace() const
{
    const CGameContext* game = GameContext();
    const TWorldLocInfo* cell = game && game->m_pCurLoc ? game->m_pCurLoc->m_pWorldLoc : nullptr;
    // Worked out before the null check, so a death without a cell still gets a place name.
    const std::wstring part = WorldPartName(cell ? cell->m_WorldPart : std::wstring());
    if (!cell)
        return part;
    // The order decides when several flags are set: underground wins over city, and city over
    // village.
    if (cell->m_Flags & FlagUnderground)
        return Text(L"STR_STATS_DEATHLOC_UNDERGROUND") + L", " + part;
    if (cell->m_Flags & FlagCity)
        return Text(L"STR_STATS_DEATHLOC_CITY") + L" " + CreatureStrings().GetLocName(cell->m_UID);
    if (cell->m_Flags & FlagVillage)
        return Text(L"STR_STATS_DEATHLOC_VILLAGE") + L" " + CreatureStrings().GetLocName(cell->m_UID);
    return part;
}

// Returns only while the hero lives. At 0 hit points it records the death and throws CHeroDeath,
// so nothing after the call runs in the caller.
void CHero::LoseHP(uint16_t amount, EStatsDeathReason reason, const TMonsterInfo* killer)
{
    m_HP = amount >= m_HP ? 0 : static_cast<uint16_t>(m_HP - amount);
    CGameContext* game = GameContext();
    if (game)
        game->DrawAll(true);
    if (m_HP > 0) {
        // Only a real loss trains vitality; an amount of 0 just redraws.
        if (amount > 0)
            UseAttr(ATTR_VIT, 1250);
        return;
    }
    if (game) {
        // The details are filled in before OnHeroDeath is called, and the killer is written only
        // if one was given.
        TStatDetails& stats = game->m_StatDetails;
        stats.name = ShownName();
        stats.female = m_HeroKind < game->m_HeroInfo.size() && game->m_HeroInfo[m_HeroKind].gender != 0;
        stats.number = m_Age;
        stats.value = 0;
        stats.reason = reason;
        if (killer)
            stats.killer = *killer;
        stats.place = DeathPlace();
        Say(L"STR_GAME_MSG_DEATH", LMT_DANGER);
        game->ImportantMsg(Text(L"STR_GAME_MSG_DEATH2"), false);
        game->OnHeroDeath();
    }
    // Stands outside the game check, so death unwinds the caller even without a game context.
    throw CHeroDeath();
}
