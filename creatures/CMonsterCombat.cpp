// The fighting side of a monster: its blow, its defence, the bite, hit-point loss with flight and
// death, and what a death does to the other creatures.

#include "creatures/CMonster.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CreatureText.h"
#include "creatures/TAttackInfo.h"
#include "game/base/CGrammar.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>
#include <iostream>

namespace {

// A large creature's block starts at m_Pos and extends towards larger x and y: one at (10, 20)
// takes x 10 to 13 and y 20 to 22.
constexpr uint16_t LargeWidth = 4;
constexpr uint16_t LargeHeight = 3;
// Serves both as the item type and as the index into the item table, so Die checks it against the
// table's size before reading the durability.
constexpr uint16_t AshesItem = 41;
constexpr uint16_t SilverWeapon = 50; // the one item type that hurts monster type 3
constexpr uint16_t VampireMonster = 3;
constexpr uint8_t CorpseSecondPicture = FLG_CORPSE_PIC_B;
constexpr unsigned Permanent = TStateInfo::Permanent;

CLoc* CurrentLoc()
{
    CGameContext* game = GameContext();
    return game ? game->m_pCurLoc : nullptr;
}

CHero* Hero()
{
    CGameContext* game = GameContext();
    return game ? game->m_pHero : nullptr;
}

// The table's own text: valid until the table changes or another id is missing.
const std::wstring& Text(const wchar_t* id)
{
    return CreatureStrings().GetStringRef(id);
}

void Log(const std::wstring& text, ELogMsgType type)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(text.c_str(), type, false);
}

// Families whose blood does not flow (and, but for 6, who never flee).
bool Bloodless(uint16_t family)
{
    return family == 2 || family == 5 || family == 6;
}

bool Inside(const CLoc& loc, uint32_t x, uint32_t y)
{
    return x < loc.m_Width && y < loc.m_Height;
}

} // namespace

// The attacking state is added only when AddEnemy reports success. SufferStates then puts the
// creature back into attack mode on each turn for as long as the state lasts.
void CMonster::BeginAttack(unsigned int id)
{
    if (AddEnemy(id))
        AddState(ST_ATTACKING, false, Permanent, 0);
}

// Strikes the last entry of m_Enemies, which is the current target. The distance is not checked
// here: StrikeOrPursue calls this only when m_TargetDist is 1.
void CMonster::Attack()
{
    CLoc* loc = CurrentLoc();
    if (!loc)
        return;
    // Enemies the location does not know (gone, dead, a group, another location's) are dropped.
    while (!m_Enemies.empty()) {
        const uint32_t id = m_Enemies.back();
        if (id == HERO_ID)
            break;
        const CMonster* creature = CreatureOf(loc, id);
        if (creature && creature->m_HP != 0)
            break;
        m_Enemies.pop_back();
    }
    // The loop may have emptied the list, and back() on an empty container is undefined.
    if (m_Enemies.empty())
        return;
    const uint32_t target = m_Enemies.back();

    TAttackInfo attack;
    attack.m_AttackType = AT_MELEE;
    attack.m_pAttacker = this;
    attack.m_HitChance = m_ToHit;
    // The inner max keeps the range from being reversed: with a minimum of 8 and a maximum of 5
    // the roll runs from 8 to 8.
    attack.m_Damage = static_cast<uint16_t>(qv::CRnd::Rand(m_DmgMin, std::max(m_DmgMin, m_DmgMax)));
    // Defend multiplies the strength by 0.1, so 10 leaves the damage of a monster's blow unscaled.
    attack.m_Strength = 10;
    if (m_States.IsState(ST_RAGE))
        qv::fmultiply(&attack.m_Damage, 1.5f);

    // The state is only attached to the attack here. Defend applies it later, and only if the blow
    // hits, does damage and leaves the victim alive.
    const auto poison = [&attack](uint32_t a, uint32_t b, int lo, int hi) {
        if (qv::CRnd::Chance(a, b)) {
            attack.m_State = ST_POISONED;
            attack.m_StateTurns = static_cast<uint16_t>(qv::CRnd::Rand(lo, hi));
        }
    };
    const auto paralysis = [&attack]() {
        if (qv::CRnd::Chance(1, 4)) {
            attack.m_State = ST_PARALYSED;
            attack.m_StateTurns = static_cast<uint16_t>(qv::CRnd::Rand(3, 5));
        }
    };
    if (m_MonType == 24) {
        poison(1, 3, 10, 30);
    } else if (m_MonType == 67) {
        paralysis();
    } else if (m_MonType == 66) {
        // An attack carries a single state, so when both rolls succeed the paralysis replaces the
        // poison together with its number of turns.
        poison(1, 2, 20, 50);
        paralysis();
    }

    // The loop above stopped at a living creature of this location, so CreatureOf cannot return
    // null here.
    if (target != HERO_ID) {
        CreatureOf(loc, target)->Defend(attack);
        return;
    }
    CHero* hero = Hero();
    if (!hero)
        return;
    // Rolled before the hero defends, so the change does not depend on whether this blow hits. A
    // hero who already has the state is skipped and gets no second message.
    if (m_MonType == 3 && !hero->m_States.IsState(ST_VAMPIRE) && qv::CRnd::Chance(1, 15)) {
        hero->AddState(ST_VAMPIRE, false, 0xFFFF, 0);
        hero->m_HeroFlags = static_cast<uint16_t>(hero->m_HeroFlags | 1u);
        if (CGameContext* game = GameContext())
            game->ImportantMsg(std::wstring(Text(L"STR_GAME_MSG_YOU_ARE_VAMPIRE")), false);
    }
    hero->Defend(attack);
}

// Runs in a fixed order: the victim turns on its attacker, the attacker's companions join in,
// magic-like damage is passed straight on, and other blows go through the hit roll, the damage
// formula, the message, the loss and finally the states that the blow leaves behind.
void CMonster::Defend(TAttackInfo const& attack)
{
    CGroupMember* attacker = attack.m_pAttacker;
    CLoc* loc = CurrentLoc();
    // A fleeing victim keeps fleeing: the attacker does not become its enemy and no companions are
    // called in. The damage below still applies.
    if (attacker && m_Activity != AI_FLEE) {
        AddEnemy(attacker->m_ID);
        m_Activity = AI_ATTACK;
        // The attacker's companions join the fight.
        for (const uint32_t f : attacker->m_Friends) {
            if (f == HERO_ID || CGroup::IsGroupID(f))
                continue;
            CMonster* ally = CreatureOf(loc, f);
            // The victim itself may be among the attacker's friends, and without the test against
            // this it would be told to attack itself.
            if (!ally || ally == this || !(ally->m_Present & 1) || ally->m_HP == 0)
                continue;
            std::wcout << qv::green << f << L" decides to attack " << m_ID << L" (" << GetStatName(CASE_NA, false)
                       << L" at " << m_Pos.x << L"." << m_Pos.y << L")" << qv::eendl;
            ally->BeginAttack(m_ID);
        }
    }

    // The range test relies on the order of the attack type values. Damage of these types skips
    // the hit roll, resistance, shield and blow message, and the attack's own state is not applied
    // on this path.
    if (attack.m_AttackType >= AT_MAGIC && attack.m_AttackType <= AT_POISON_GAS) {
        LoseHP(attack.m_Damage, attacker, nullptr);
        return;
    }

    const std::wstring victim = GetStatName(CASE_B, false);
    // The first test matters when there is no hero: a null attacker would otherwise equal the null
    // hero and count as the hero's blow.
    const bool byHero = attacker && attacker == Hero();
    const auto weaponName = [&attack](EGrammarCase grammarCase) {
        return attack.m_pWeapon ? attack.m_pWeapon->GetStatName(grammarCase, true, false, false) : std::wstring();
    };
    // A roll above the hit chance is a miss, so a chance of 100 cannot miss and a chance of 0
    // cannot hit.
    if (qv::CRnd::Rand(1, 100) > attack.m_HitChance) {
        // A melee miss is reported only for the hero, while a ranged miss is reported whoever
        // shot.
        if (attack.m_AttackType == AT_MELEE) {
            if (byHero)
                Log(CheckedStrf(Text(L"STR_GAME_MSG_MELEE_MISS"), L"%s", victim), LMT_INFO);
        } else if (attack.m_AttackType == AT_RANGED) {
            Log(CheckedStrf(Text(L"STR_GAME_MSG_RANGEDMISS"), L"%s %s", weaponName(CASE_NA), victim), LMT_INFO);
        } else {
            std::wcout << qv::red << L"Unknown attack type!" << qv::eendl;
        }
        return;
    }

    // Strength 10, resistance 25 and damage 20 give 1.0 * (0.75 * 20 + 1) + 0.5 = 16.5, cut to 16.
    // The added 1 means that even resistance 100 lets 1 point through at that strength, and the
    // 0.5 turns the cut into rounding.
    const long double scaled =
        static_cast<long double>(0.1) * attack.m_Strength *
            ((1.0L - static_cast<long double>(m_ResNormal) / 100.0f) * attack.m_Damage + 1) +
        0.5L;
    // Converting a floating value beyond the range of uint32_t is undefined, so larger results are
    // capped first.
    uint32_t damage = scaled > 4294967295.0L ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    // Without the silver weapon the damage becomes 0, and with it 16 becomes 32. The shield is
    // applied afterwards and would halve that back to 16.
    if (m_MonType == VampireMonster)
        damage = attack.m_pWeapon && attack.m_pWeapon->m_Type == SilverWeapon ? 2 * damage : 0;
    if (m_States.IsState(ST_SHIELDED))
        damage = qv::fmultiply(damage, 0.5f);

    // The blow's message is built in one string: who strikes whom, then how it went. Its texts are
    // kept from blow to blow while the table stays as it is.
    static CTableFormat rangedHit(L"STR_GAME_MSG_RANGEDHIT");
    static CTableFormat heroHits(L"STR_GAME_MSG_ATTACK");
    static CTableFormat monsterHits(L"STR_GAME_MSG_MON_ATTACKS");
    static CTableText noDamage(L"STR_GAME_MSG_ATTACK_NO_DMG");
    static CTableFormat wounds[] = {
        CTableFormat(L"STR_GAME_MSG_ATTACK_LITTLE_DMG"),
        CTableFormat(L"STR_GAME_MSG_ATTACK_MOD_DMG"),
        CTableFormat(L"STR_GAME_MSG_ATTACK_SER_DMG"),
        CTableFormat(L"STR_GAME_MSG_ATTACK_CRIT_DMG"),
    };
    CStringResource& table = CreatureStrings();
    std::wstring message;
    message.reserve(128);
    if (attack.m_AttackType == AT_RANGED) {
        rangedHit.Append(message, table, L"%s %s", weaponName(CASE_M), victim);
        message += L", ";
    } else if (byHero) {
        heroHits.Append(message, table, L"%s", victim);
        message += L" ";
    } else if (attacker) {
        monsterHits.Append(message, table, L"%s %s", attacker->GetStatName(CASE_M, true), victim);
        message += L" ";
    } else {
        message = L" ";
    }

    // Without type information the pronoun stays empty, and the type's hit points and family count
    // as 0 below.
    const TMonsterInfo* info = GetTypeInfo();
    const CGameContext* game = GameContext();
    std::wstring pronoun;
    if (info && game && game->m_pConfig)
        pronoun = CGrammar::GetMonsterPronoun(Class() == CLASS_NPC, info->flags, *game->m_pConfig);

    // A blow without damage ends here, so it cannot poison or paralyse either.
    if (damage == 0) {
        message += noDamage.Get(table);
        message += pronoun;
        message += L".";
        Log(message, LMT_INFO);
        return;
    }
    const uint32_t typeHP = info ? info->hp : 0;
    // Both values are unsigned, so a plain subtraction would wrap when the damage exceeds the hit
    // points: 5 minus 8 must give 0.
    const uint32_t left = m_HP > damage ? m_HP - damage : 0;
    // The wording follows the share of the type's hit points that will be left, not the size of
    // the blow: 30 left of 40 is 0.75 and picks the second text. A type with 0 hit points gives 0
    // and so the last text.
    const long double ratio = typeHP ? static_cast<long double>(static_cast<float>(left)) / typeHP : 0.0L;
    CTableFormat& wound = ratio >= 0.9f   ? wounds[0]
                          : ratio >= 0.6f ? wounds[1]
                          : ratio >= 0.3f ? wounds[2]
                                          : wounds[3];
    wound.Append(message, table, L"%s", pronoun);
    Log(message, LMT_INFO);

    // Comes after the blow's message, so that the escape or death message that LoseHP may log
    // follows it.
    LoseHP(damage, attacker, nullptr);
    if (m_HP == 0)
        return;
    const uint16_t family = info ? info->family : 0;
    if (!Bloodless(family) && damage > typeHP / 2 && m_HP > damage && qv::CRnd::Chance(1, 5))
        AddState(ST_BLEEDING, true, static_cast<unsigned short>(qv::CRnd::Rand(5, 25)), 0);
    // Poison does not take hold in the bloodless families, but other states, such as paralysis,
    // do.
    if (attack.m_State != 0 && !(attack.m_State == ST_POISONED && Bloodless(family)))
        AddState(static_cast<EStateType>(attack.m_State), true, attack.m_StateTurns, 0);
}

// Passes the attack on only for spells whose neutrality is 0. A spell number outside the table has
// no effect.
void CMonster::DefendMagic(TAttackInfo const& attack, unsigned short spell)
{
    const CGameContext* game = GameContext();
    if (game && spell < game->m_Info.spells.size() && game->m_Info.spells[spell].neutrality == 0)
        Defend(attack);
}

// The bite makes an enemy of the biter even when it misses and, unlike Defend, also turns a
// fleeing creature back to attack. The caller learns through bitten whether it landed.
void CMonster::Bitten(unsigned int biter, unsigned short chance, bool& bitten)
{
    bitten = true;
    AddEnemy(biter);
    m_Activity = AI_ATTACK;
    if (qv::CRnd::Rand(1, 100) > chance) {
        Log(Text(L"STR_GAME_MSG_BITE_MISS"), LMT_WARNING);
        bitten = false;
        return;
    }
    // The loss goes past Defend, so neither resistance nor a shield reduces it. Only the hero is
    // passed on as attacker, since Die uses the attacker solely to count the hero's kills.
    LoseHP(static_cast<unsigned>(qv::CRnd::Rand(1, 3)), biter == HERO_ID ? Hero() : nullptr, nullptr);
}

// Blows, bites and harmful states all take their hit points through here, which keeps the death
// and flight rules in one place. A null loc stands for the current location.
void CMonster::LoseHP(unsigned int amount, CGroupMember* attacker, CLoc* loc)
{
    // A dead creature has nothing more to lose: no second corpse, no second kill.
    if (m_HP == 0)
        return;
    CLoc* current = CurrentLoc();
    if (!loc)
        loc = current;
    // Signed 64-bit arithmetic lets the result go below zero instead of wrapping: 5 hit points
    // minus 7 is -2, which means death.
    if (static_cast<int64_t>(m_HP) - static_cast<int64_t>(amount) < 1) {
        Die(attacker, loc);
        return;
    }
    m_HP = static_cast<uint16_t>(m_HP - amount);
    const TMonsterInfo* info = GetTypeInfo();
    // A creature already in flight stops here, so its escape is not announced again with every
    // further loss.
    if (!info || m_Activity == AI_FLEE || info->family == 5 || info->family == 2)
        return;
    // The limit is cut to a whole number: a type with 50 hit points flees at 16 or fewer. For a
    // type with 3 the limit is 0, so such a creature never flees from wounds.
    if (m_HP <= static_cast<uint32_t>(0.33f * static_cast<float>(info->hp))) {
        // Only the message depends on the creature being in the current location; the flight
        // starts either way.
        if (loc && loc == current)
            Log(CheckedStrf(Text(L"STR_GAME_MSG_MON_ESCAPES"), L"%s", GetStatName(CASE_M, true)), LMT_INFO);
        m_Activity = AI_FLEE;
    }
}

// Frees the creature's cells, leaves its remains and tells the other living creatures. The
// creature is not removed from m_Monsters here; its 0 hit points mark it as dead.
void CMonster::Die(CGroupMember* attacker, CLoc* loc)
{
    // Must come first: the notification loop at the end passes over creatures with 0 hit points
    // and so leaves out this one.
    m_HP = 0;
    CGameContext* game = GameContext();
    const TMonsterInfo* info = GetTypeInfo();
    // Deaths from bleeding, fire or poison arrive with a null attacker, so they do not count as
    // the hero's kills.
    if (attacker && game && attacker == game->m_pHero)
        game->AddHeroKill(m_MonType);
    if (loc && game && loc == game->m_pCurLoc)
        Log(CheckedStrf(Text(L"STR_GAME_MSG_MON_DEATH"), L"%s", qv::up_first(info ? info->name : std::wstring())),
            LMT_WARNING);
    // Without a location there are no cells to free, no place for remains and nobody to tell.
    if (!loc)
        return;

    // Only the cells that hold this creature are freed: never the hero's or a neighbour's.
    const bool large = IsLarge();
    const uint16_t width = large ? LargeWidth : 1, height = large ? LargeHeight : 1;
    // Negative positions have to be ruled out before the casts: -1 becomes 0xFFFFFFFF, and adding
    // a dx of 1 wraps to 0, which Inside would accept.
    const bool onMap = m_Pos.x >= 0 && m_Pos.y >= 0;
    for (uint16_t dy = 0; onMap && dy < height; ++dy)
        for (uint16_t dx = 0; dx < width; ++dx) {
            const uint32_t x = uint32_t(m_Pos.x) + dx, y = uint32_t(m_Pos.y) + dy;
            if (Inside(*loc, x, y) && loc->m_MonsterMap.At(uint16_t(x), uint16_t(y)) == m_LocalIndex)
                loc->m_MonsterMap.At(uint16_t(x), uint16_t(y)) = NO_MONSTER;
        }

    CItem remains;
    remains.m_Count = 1;
    const uint16_t weight = info ? info->weight : 0;
    // A burning creature leaves ashes of a third of its weight, but at least 1: 80 gives 26, and 2
    // gives 1 instead of 0.
    if (m_States.IsState(ST_BURNING)) {
        remains.m_Type = AshesItem;
        remains.m_Durability = game && AshesItem < game->m_Info.items.size() ? game->m_Info.items[AshesItem].durab : 0;
        remains.m_Weight = static_cast<uint16_t>(std::max(1, weight / 3));
    } else {
        // Corpse types follow CorpseBase in the order of the monster types. The durability of a
        // fresh corpse starts out equal to its weight.
        remains.m_Type = static_cast<uint16_t>(CItem::CorpseBase + m_MonType);
        remains.m_Durability = weight;
        remains.m_Weight = weight;
    }
    if (qv::CRnd::Chance(1, 2))
        remains.m_Flags |= CorpseSecondPicture;
    // A large creature leaves no corpse: each cell of its block that lies inside the location gets
    // ashes, whether or not it was burning.
    if (large) {
        CItem ashes;
        ashes.m_Type = AshesItem;
        ashes.m_Count = 1;
        for (uint16_t dy = 0; onMap && dy < LargeHeight; ++dy)
            for (uint16_t dx = 0; dx < LargeWidth; ++dx) {
                const uint32_t x = uint32_t(m_Pos.x) + dx, y = uint32_t(m_Pos.y) + dy;
                if (Inside(*loc, x, y))
                    loc->AddItem(uint16_t(x), uint16_t(y), ashes);
            }
    } else if (onMap && Inside(*loc, uint32_t(m_Pos.x), uint32_t(m_Pos.y))) {
        loc->AddItem(uint16_t(m_Pos.x), uint16_t(m_Pos.y), remains);
    }

    for (size_t i = 0; i < loc->m_Monsters.size(); ++i) {
        CMonster* other = loc->m_Monsters[i];
        if (other && (other->m_Present & 1) && other->m_HP != 0)
            other->NotifyMonsterDied(m_ID);
    }
}

// A dead enemy is struck off the list, and otherwise the dead one is removed as a friend. Only the
// loss of an enemy can end or redirect an attack order.
void CMonster::NotifyMonsterDied(unsigned int deadId)
{
    if (!RemoveEnemy(deadId)) {
        RemoveFriend(deadId);
        return;
    }
    if (!m_States.IsState(ST_ATTACKING))
        return;
    // The last friend counts as the leader. Without a leader, or with other enemies still listed,
    // the order is over and no new foe is looked for.
    if (m_Friends.empty() || m_Friends.back() == NO_MONSTER || !m_Enemies.empty()) {
        m_States.DeleteMatching(ST_ATTACKING);
        return;
    }
    // A companion ordered to attack turns to the nearest foe of its leader.
    const uint32_t leader = m_Friends.back();
    // The first match in the order of m_Monsters is taken, within a distance of 3 from this
    // creature, and the search ends there.
    if (CLoc* loc = CurrentLoc())
        for (CMonster* c : loc->m_Monsters) {
            if (!c || c == this || !(c->m_Present & 1) || c->m_HP == 0 || !c->IsEnemyOf(leader) ||
                c->m_Pos.Dist(m_Pos) > 3)
                continue;
            std::wcout << qv::green << deadId << L" dies, so " << m_ID << L" decides to attack " << c->m_ID << L" ("
                       << c->GetStatName(CASE_NA, false) << L" at " << c->m_Pos.x << L"." << c->m_Pos.y << L")"
                       << qv::eendl;
            BeginAttack(c->m_ID);
            break;
        }
    // If no new foe was found the state must go, or SufferStates would force attack mode each turn
    // with nobody to fight.
    if (m_Enemies.empty())
        m_States.DeleteMatching(ST_ATTACKING);
}
