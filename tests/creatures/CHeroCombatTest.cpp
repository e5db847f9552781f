/*
 * Plays attacks on and by the hero in a recording context and reads back hit points, energy,
 * training, log lines and death statistics. Chance is controlled by SeedWhere, which makes the
 * draws the hero code is about to make, in the same order, until the wanted outcome turns up, and
 * then rewinds the generator. The draw lambdas therefore mirror the order of draws inside Defend
 * and Attack, and a draw added or moved there upsets them. Creature attacks enter through Defend
 * and plain losses through LoseHP; death leaves both as a CHeroDeath exception.
 */
#include <gtest/gtest.h>

#include "common/HeroTestSupport.h"
#include "creatures/CHeroDeath.h"
#include "world/TWorldLocInfo.h"

#include <functional>

// Passes a call on to CHero::WeaponDamage. It stands outside the unnamed namespace below, so that
// its name has external linkage and other source files can refer to the same type.
struct CHeroTestAccess {
    static int32_t WeaponDamage(const CItem& weapon) { return CHero::WeaponDamage(weapon); }
};

namespace {

using hero_test::CHeroContext;

// The first seed from 1 on whose draws satisfy the test; the generator is then reset to it.
int32_t SeedWhere(const std::function<bool()>& draws)
{
    // Tries at most 99999 seeds. If none fits, the test is marked as failed and 0 comes back, with
    // the generator left wherever the last try ended.
    for (int32_t seed = 1; seed < 100000; ++seed) {
        qv::CRnd::Reset(seed);
        if (draws()) {
            // The trial draws have moved the generator on, so it is rewound for the code under
            // test to meet the same sequence from its start.
            qv::CRnd::Reset(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed found";
    return 0;
}

// Item types of the creature context.
constexpr uint16_t Sword = 1, Shield = 2, Helm = 3, Armour = 4, Dagger = 5;

// One piece of the type with its table values; ac 0 takes the type's armour.
CItem Item(uint16_t type, uint8_t ac = 0, uint8_t flags = 0)
{
    return CItem(type, 1, 0, 0, 0, 0, ac, flags, MAT_NONE);
}

// The attack only points at the wolf, so the creature has to outlive it. Attack type or damage can
// be changed afterwards on the returned copy.
TAttackInfo Bite(CMonster& wolf, uint16_t damage, uint16_t hitChance = 100)
{
    TAttackInfo attack;
    attack.m_AttackType = AT_MELEE;
    attack.m_pAttacker = &wolf;
    attack.m_HitChance = hitChance;
    attack.m_Damage = damage;
    attack.m_Strength = 10;
    return attack;
}

TEST(CHeroCombatTest, DodgingByDexterity)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    CMonster& wolf = game.AddCreature(0, 2, 2, true);
    // The rows come in pairs around the last roll that hits: with dexterity 5 and a hit chance of
    // 75, 62 hits and 63 misses. At dexterity 30 even a roll of 1 misses with a hit chance of 100.
    // The limit of 67 for dexterity 10 is what later tests build on.
    const struct {
        uint32_t dex;
        uint16_t hitChance;
        int32_t roll;
        bool hits;
    } rows[] = {{5, 75, 62, true},  {5, 75, 63, false}, {1, 85, 82, true}, {1, 85, 83, false},
                {10, 100, 67, true}, {10, 100, 68, false}, {30, 100, 1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dex * 1000 + row.roll);
        hero.SetAttr(ATTR_DEX, row.dex);
        game.m_Log.clear();
        SeedWhere([&] { return qv::CRnd::Rand(1, 100) == row.roll; });
        // Damage 0 lets all rows run on the same hero without wearing down the hit points.
        hero.Defend(Bite(wolf, 0, row.hitChance));
        ASSERT_FALSE(game.m_Log.empty());
        EXPECT_EQ(game.m_Log[0].second, LMT_WARNING);
        if (row.hits) {
            // rfind from position 0 tests for a prefix, as the end of the line depends on where
            // the blow lands and what stops it.
            EXPECT_EQ(game.m_Log[0].first.rfind(L"Wolf attacks you", 0), 0u) << game.m_Log[0].first;
        } else {
            EXPECT_EQ(game.m_Log[0].first, L"Wolf misses you");
        }
    }
}

TEST(CHeroCombatTest, FrozenHeroTakesOnlyTheDamageThatLandsAtOnce)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    CMonster& wolf = game.AddCreature(0, 2, 2, true);
    hero.m_States.Add(ST_FROZEN, 10, false, 0);
    for (EAttackType type : {AT_MELEE, AT_RANGED, AT_MAGIC}) {
        SCOPED_TRACE(type);
        TAttackInfo attack = Bite(wolf, 9);
        attack.m_AttackType = type;
        // A roll of 1 would hit, so the unchanged hit points come from the frozen state and not
        // from a miss.
        SeedWhere([] { return qv::CRnd::Rand(1, 100) == 1; });
        hero.Defend(attack);
        EXPECT_EQ(hero.m_HP, hero.m_MaxHP);
    }
    EXPECT_EQ(game.Logged(L"STR_GAME_MSG_HIT_FROZEN_THING"), 3u);

    // These attacks name no attacker and hurt in spite of the frozen state. From 20 hit points a
    // damage of 7 leaves 13, and 13 more brings exactly 0, which already is death.
    const struct {
        EAttackType type;
        EStatsDeathReason reason;
    } rows[] = {{AT_EXPLOSION, DR_EXPLOSION}, {AT_COLD, DR_FROZEN}, {AT_POISON_GAS, DR_POISON}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        hero.m_HP = 20;
        TAttackInfo attack;
        attack.m_AttackType = row.type;
        attack.m_Damage = 7;
        game.m_Log.clear();
        hero.Defend(attack);
        EXPECT_EQ(hero.m_HP, 13);
        EXPECT_TRUE(game.m_Log.empty());
        attack.m_Damage = 13;
        EXPECT_THROW(hero.Defend(attack), CHeroDeath);
        EXPECT_EQ(game.m_StatDetails.reason, row.reason);
    }
}

TEST(CHeroCombatTest, ArmourHelmShieldingAndResistanceOnAHit)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    CMonster& wolf = game.AddCreature(0, 2, 2, true);
    hero.SetAttr(ATTR_VIT, 20); // every damaging hit starts bleeding
    hero.UseAttr(ATTR_VIT, 0);
    const std::wstring hit = L"Wolf attacks you";
    // Armour is subtracted: 6 against 5 leaves 1. Cursed armour of 1 takes nothing off, blessed
    // armour of 1 takes off 1. A bare head doubles the damage and ignores body armour, so 6
    // becomes 12. Shielding halves and rounds up before that doubling: 5 becomes 3, then 6. Under
    // a helm the shielded head loses 4, the same as without shielding. Half resistance turns 7
    // into 4.
    const struct {
        const char* name;
        bool head;
        uint16_t damage;
        CItem helm, armour;
        bool shielded;
        uint8_t meleeRes;
        uint16_t loss;
        std::wstring message;
    } rows[] = {
        {"bare body", false, 6, CItem(), CItem(), false, 0, 6, hit + L"."},
        {"armour", false, 6, CItem(), Item(Armour, 5), false, 0, 1, hit + L"."},
        {"armour stops it", false, 5, CItem(), Item(Armour, 5), false, 0, 0, hit + L"STR_GAME_MSG_ARMOR_BLOCK"},
        {"cursed armour", false, 6, CItem(), Item(Armour, 1, FLG_CURSED), false, 0, 6, hit + L"."},
        {"blessed armour", false, 6, CItem(), Item(Armour, 1, FLG_BLESSED), false, 0, 5, hit + L"."},
        {"bare head", true, 6, CItem(), Item(Armour, 5), false, 0, 12, hit + L" STR_GAME_MSG_HITS_HEAD."},
        {"helm", true, 6, Item(Helm, 2), CItem(), false, 0, 4, hit + L" STR_GAME_MSG_HITS_HEAD."},
        {"helm stops it", true, 6, Item(Helm, 6), CItem(), false, 0, 0, hit + L"STR_GAME_MSG_HELM_BLOCK"},
        {"shielded body", false, 6, CItem(), CItem(), true, 0, 3, hit + L"."},
        {"shielded head with helm", true, 6, Item(Helm, 2), CItem(), true, 0, 4, hit + L" STR_GAME_MSG_HITS_HEAD."},
        {"shielded bare head", true, 5, CItem(), CItem(), true, 0, 6, hit + L" STR_GAME_MSG_HITS_HEAD."},
        {"half resistance", false, 7, CItem(), CItem(), false, 50, 4, hit + L"."},
        {"full resistance", false, 7, CItem(), CItem(), false, 100, 0, hit + L"STR_GAME_MSG_NO_DMG"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hero.m_HP = hero.m_MaxHP;
        // Bleeding from the row before must be gone, or it could neither begin again with its own
        // log line nor be absent after a blow without loss.
        hero.m_States.Empty();
        if (row.shielded)
            hero.m_States.Add(ST_SHIELDED, 10, false, 0);
        hero.m_Equip[CHero::SlotHead] = row.helm;
        hero.m_Equip[CHero::SlotBody] = row.armour;
        hero.m_MeleeRes = row.meleeRes;
        game.m_Log.clear();
        // DEX 10: a roll up to 67 hits; the head is hit when Chance(1, 33) succeeds.
        SeedWhere([&] { return qv::CRnd::Rand(1, 100) <= 67 && qv::CRnd::Chance(1, 33) == row.head; });
        hero.Defend(Bite(wolf, row.damage));
        EXPECT_EQ(hero.m_MaxHP - hero.m_HP, row.loss);
        ASSERT_FALSE(game.m_Log.empty());
        EXPECT_EQ(game.m_Log[0], std::make_pair(row.message, LMT_WARNING));
        // The bleeding's begin text is the only other line.
        EXPECT_EQ(game.m_Log.size(), row.loss > 0 ? 2u : 1u);
        EXPECT_EQ(hero.m_States.IsState(ST_BLEEDING), row.loss > 0);
        if (row.head && row.helm.m_Count) {
            // The helm loses one point of durability on a head hit, even in the row where it stops
            // the blow completely.
            EXPECT_EQ(hero.m_Equip[CHero::SlotHead].m_Durability, row.helm.m_Durability - 1);
        }
    }

    // The hit's own state follows the bleeding.
    hero.m_States.Empty();
    hero.m_Equip[CHero::SlotBody] = CItem();
    hero.m_Equip[CHero::SlotHead] = CItem();
    hero.m_PoisonRes = 0;
    hero.m_MeleeRes = 0;
    // Damage 2 gets through, so this one blow starts the bleeding as well as the poisoning, and
    // the list of states shows which came first.
    TAttackInfo poisoned = Bite(wolf, 2);
    poisoned.m_State = ST_POISONED;
    poisoned.m_StateTurns = 12;
    SeedWhere([] { return qv::CRnd::Rand(1, 100) <= 67; });
    hero.Defend(poisoned);
    TStateInfo* entry = nullptr;
    ASSERT_NE(hero.m_States.Find(ST_POISONED, &entry), NOSTATE);
    EXPECT_EQ(entry->Turns, 12);
    EXPECT_EQ(hero.m_States.GetStateType(0), ST_BLEEDING);
}

TEST(CHeroCombatTest, ShieldBlocks)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    CMonster& wolf = game.AddCreature(0, 2, 2, true);
    game.m_Info.items[Shield].ac = 100;
    hero.m_Skills[SKILL_SHIELD].m_Level = 100;
    // Block chance trunc(1 x 100 x 1.3^(10/30)) = 109: every hit is blocked.
    hero.m_Equip[CHero::SlotLeftHand] = Item(Shield);
    const uint32_t energy = hero.m_Energy;
    int blows = 0;
    for (int32_t seed = 1; blows < 5; ++seed) {
        SCOPED_TRACE(seed);
        qv::CRnd::Reset(seed);
        // At dexterity 10 a roll above 67 misses and would never reach the shield, so such seeds
        // are passed over and not counted as blows.
        if (qv::CRnd::Rand(1, 100) > 67)
            continue;
        qv::CRnd::Reset(seed);
        hero.Defend(Bite(wolf, 50));
        EXPECT_EQ(hero.m_HP, hero.m_MaxHP);
        ++blows;
    }
    EXPECT_EQ(game.Logged(L"STR_GAME_MSG_SHIELD_BLOCK"), 5u);
    // Each block costs 2 energy, and the five blocks must also have given at least one point of
    // training each.
    EXPECT_EQ(hero.m_Energy, energy - 5 * 2);
    EXPECT_GE(hero.m_Skills[SKILL_SHIELD].m_XP, 5u);

    // Cursed: round(109 x 0.5) = 55. Draws: hit roll, shield training, block roll.
    hero.m_Equip[CHero::SlotLeftHand].m_Flags = FLG_CURSED;
    for (int32_t block : {55, 56}) {
        SCOPED_TRACE(block);
        game.m_Log.clear();
        hero.m_HP = hero.m_MaxHP;
        SeedWhere([&] {
            const bool hits = qv::CRnd::Rand(1, 100) <= 67;
            // The result does not matter, but the draw has to be made: without it the next one
            // would stand for the shield training and not for the block roll.
            qv::CRnd::Rand(1, 3);
            return hits && qv::CRnd::Rand(1, 100) == block;
        });
        hero.Defend(Bite(wolf, 3));
        EXPECT_EQ(game.Logged(L"STR_GAME_MSG_SHIELD_BLOCK"), block == 55 ? 1u : 0u);
        EXPECT_EQ(hero.m_HP < hero.m_MaxHP, block == 56);
    }
}

TEST(CHeroCombatTest, DeathByACreature)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    CMonster& wolf = game.AddCreature(0, 2, 2, true);
    hero.m_HeroKind = 1;
    hero.m_HP = 3;
    // A hit on the body is wanted. Its damage of 10 is well above the 3 hit points left.
    SeedWhere([] { return qv::CRnd::Rand(1, 100) <= 67 && !qv::CRnd::Chance(1, 33); });
    EXPECT_THROW(hero.Defend(Bite(wolf, 10)), CHeroDeath);
    // Hit points stop at 0 and do not fall to -7.
    EXPECT_EQ(hero.m_HP, 0);
    const TStatDetails& stats = game.m_StatDetails;
    EXPECT_EQ(stats.name, L"Ayla");
    EXPECT_TRUE(stats.female);
    EXPECT_EQ(stats.number, 25);
    EXPECT_EQ(stats.value, 0u);
    EXPECT_EQ(stats.reason, DR_CREATURE);
    EXPECT_EQ(stats.killer.name, L"wolf");
    ASSERT_GE(game.m_Log.size(), 2u);
    EXPECT_EQ(game.m_Log.back(), std::make_pair(std::wstring(L"STR_GAME_MSG_DEATH"), LMT_DANGER));
    EXPECT_EQ(game.m_Important, std::vector<qvstring>{L"STR_GAME_MSG_DEATH2"});
    EXPECT_EQ(game.m_Deaths, 1);
    EXPECT_EQ(game.m_State, GS_MAINMENU);
    ASSERT_FALSE(game.m_Frames.empty());
    EXPECT_TRUE(game.m_Frames.back());

    // Without a killer the last killer stays; a game that is exiting stays in that state.
    game.m_State = GS_EXITING;
    hero.m_HeroKind = 0;
    hero.m_HP = 1;
    // Losing the very last point is death too. LoseHP gets no attacker here, so the statistics
    // must take the new reason but keep the wolf from the earlier death.
    EXPECT_THROW(hero.LoseHP(1, DR_HUNGER, nullptr), CHeroDeath);
    EXPECT_EQ(game.m_State, GS_EXITING);
    EXPECT_EQ(game.m_Deaths, 2);
    EXPECT_FALSE(game.m_StatDetails.female);
    EXPECT_EQ(game.m_StatDetails.killer.name, L"wolf");
    EXPECT_EQ(game.m_StatDetails.reason, DR_HUNGER);
}

TEST(CHeroCombatTest, LosingHitPointsAndThePlaceOfDeath)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    const uint32_t vit = hero.m_AttrTraining[ATTR_VIT];
    // A loss of 0 still produces one frame but trains no vitality, whereas the loss of 3 below
    // does.
    hero.LoseHP(0, DR_CREATURE, nullptr);
    EXPECT_EQ(game.m_Frames, std::vector<bool>{true});
    EXPECT_EQ(hero.m_AttrTraining[ATTR_VIT], vit);
    hero.LoseHP(3, DR_CREATURE, nullptr);
    EXPECT_EQ(hero.m_HP, hero.m_MaxHP - 3);
    EXPECT_EQ(hero.m_AttrTraining[ATTR_VIT], vit + 1250);

    std::map<std::wstring, std::wstring> names = {
        {L"worldpart0_b", L"the Fens"}, {L"north_b", L"the North"}, {L"odren", L"Odrenholm"}};
    game.m_Strings.SetLocNames(names);
    TWorldLocInfo cell;
    cell.m_UID = L"odren";
    // Flag 0x2 is looked at first and gives the underground text with the region, then 0x8 gives
    // the city and 0x4 the village, both with the cell's own name. So 0xA is underground and 0xC a
    // city. The region is looked up as the world part plus "_b"; an empty or blank part, or no
    // world cell at all, falls back on worldpart0_b.
    const struct {
        bool inWorld;
        int32_t flags;
        const wchar_t* part;
        const wchar_t* place;
    } rows[] = {{false, 0, L"", L"the Fens"},
                {true, 0, L"", L"the Fens"},
                {true, 0, L" \t", L"the Fens"},
                {true, 0, L"north", L"the North"},
                {true, 0x2, L"north", L"STR_STATS_DEATHLOC_UNDERGROUND, the North"},
                {true, 0xA, L"", L"STR_STATS_DEATHLOC_UNDERGROUND, the Fens"},
                {true, 0x8, L"north", L"STR_STATS_DEATHLOC_CITY Odrenholm"},
                {true, 0xC, L"", L"STR_STATS_DEATHLOC_CITY Odrenholm"},
                {true, 0x4, L"", L"STR_STATS_DEATHLOC_VILLAGE Odrenholm"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.place);
        cell.m_Flags = row.flags;
        cell.m_WorldPart = row.part;
        game.m_Loc.m_pWorldLoc = row.inWorld ? &cell : nullptr;
        // Each row ends in death with 0 hit points, so the hero needs some again before the next
        // loss.
        hero.m_HP = 5;
        EXPECT_THROW(hero.LoseHP(9, DR_POISON, nullptr), CHeroDeath);
        EXPECT_EQ(game.m_StatDetails.place, row.place);
    }
    // The cell is declared after the context and so is destroyed before it; the context must not
    // be left holding its address.
    game.m_Loc.m_pWorldLoc = nullptr;
}

TEST(CHeroCombatTest, FistBlows)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    game.AddCreature(0, 2, 2, true);
    // A reference into the hero's own skill table, so assigning to it sets the hero's level,
    // training and idle time.
    TSkillRecord& fist = hero.m_Skills[SKILL_FIST];
    // An idle time of 604799 still counts as practised and 604800 does not. At level 1 an extra
    // chance of one in ten can spoil the blow even when the skill was used just now.
    const struct {
        const char* name;
        uint8_t level;
        uint32_t idle;
        bool unsureFails; // the Chance(1, 10) of a fist at level 1
        bool fatal;
    } rows[] = {{"practised", 2, 604799, false, false},
                {"out of practice", 2, 604800, false, true},
                {"unsure and lucky", 1, 0, false, false},
                {"unsure and clumsy", 1, 0, true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fist = {row.level, 0, row.idle};
        hero.m_HP = hero.m_MaxHP;
        const uint32_t energy = hero.m_Energy;
        const uint32_t str = hero.m_AttrTraining[ATTR_STR];
        game.m_Log.clear();
        // Attack draws from 1 to 4 before the chance of the unsure fist. Above level 1 that chance
        // plays no part, so the first seed will do.
        SeedWhere([&] {
            qv::CRnd::Rand(1, 4);
            return row.level > 1 || qv::CRnd::Chance(1, 10) == row.unsureFails;
        });
        hero.Attack(0, AT_MELEE, false);
        if (row.fatal) {
            EXPECT_EQ(game.Logged(L"STR_GAME_MSG_BOX_FATAL"), 1u);
            // A spoiled blow costs 1 energy and 2 hit points and trains nothing, while a blow that
            // lands costs 2 energy and trains both the skill and strength.
            EXPECT_EQ(hero.m_Energy, energy - 1);
            EXPECT_EQ(hero.m_HP, hero.m_MaxHP - 2);
            EXPECT_EQ(fist.m_XP, 0u);
        } else {
            // The blow reaches the monster, whose defence logs its one line.
            EXPECT_EQ(game.m_Log.size(), 1u);
            EXPECT_EQ(game.Defences(), 1u);
            EXPECT_EQ(hero.m_Energy, energy - 2);
            EXPECT_EQ(hero.m_HP, hero.m_MaxHP);
            EXPECT_EQ(fist.m_XP, 1u);
            EXPECT_EQ(hero.m_AttrTraining[ATTR_STR], str + 120);
        }
    }

    // A blow dealt with a sword in hand when unarmed is asked for is a fist blow.
    hero.m_Equip[CHero::SlotRightHand] = Item(Sword);
    fist = {5, 0, 0};
    hero.Attack(0, AT_MELEE, true);
    EXPECT_EQ(fist.m_XP, 1u);
    EXPECT_EQ(hero.m_Skills[Sword].m_XP, 0u);

    // No blow: another attack type, an index naming no creature.
    const uint32_t energy = hero.m_Energy;
    hero.Attack(0, AT_RANGED, true);
    // The only creature has index 0, so 1 is the first index past the end.
    hero.Attack(1, AT_MELEE, true);
    hero.Attack(0xFFFE, AT_MELEE, true);
    EXPECT_EQ(hero.m_Energy, energy);
    EXPECT_EQ(fist.m_XP, 1u);
}

TEST(CHeroCombatTest, WeaponBlows)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    game.AddCreature(0, 6, 3, true);
    CItem& held = hero.m_Equip[CHero::SlotRightHand];
    TSkillRecord& swords = hero.m_Skills[Sword];
    const struct {
        const char* name;
        uint8_t flags;
        bool missRoll;     // Rand(1, 100) above 85
        bool curseStrikes; // the Chance(1, 10) of a cursed weapon
        bool fatal;
    } rows[] = {{"plain blow", 0, false, false, false},
                {"fatal miss", 0, true, false, true},
                {"cursed blow", FLG_CURSED, false, false, false},
                {"cursed miss", FLG_CURSED, false, true, true},
                {"blessed blow", FLG_BLESSED, false, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        held = Item(Sword);
        held.m_Flags = row.flags;
        swords = {2, 0, 0};
        const uint32_t energy = hero.m_Energy;
        game.m_Log.clear();
        // The first two draws only have to be used up. The miss roll comes third, and the curse is
        // drawn only for a cursed weapon whose roll did not miss already; drawing it in other
        // cases would not match what Attack does.
        SeedWhere([&] {
            qv::CRnd::Rand(1, 4);
            qv::CRnd::Rand(2, 5);
            const bool miss = qv::CRnd::Rand(1, 100) > 85;
            if (miss || !(row.flags & FLG_CURSED))
                return miss == row.missRoll;
            return !row.missRoll && qv::CRnd::Chance(1, 10) == row.curseStrikes;
        });
        hero.Attack(0, AT_MELEE, false);
        if (row.fatal) {
            EXPECT_EQ(game.Logged(L"STR_GAME_MSG_MELEE_FATAL_MISS"), 1u);
            // A fatal miss costs 4 energy, twice the price of a normal blow with this sword, and
            // gives no training.
            EXPECT_EQ(hero.m_Energy, energy - 4);
            EXPECT_EQ(swords.m_XP, 0u);
        } else {
            EXPECT_EQ(game.m_Log.size(), 1u);
            EXPECT_EQ(game.Defences(), 1u);
            EXPECT_EQ(hero.m_Energy, energy - 2); // weight 5
            EXPECT_EQ(swords.m_XP, 1u);
        }
    }

    // A heavy weapon costs a tenth of its weight.
    held = Item(Sword);
    held.m_Weight = 70;
    const uint32_t energy = hero.m_Energy;
    SeedWhere([] {
        qv::CRnd::Rand(1, 4);
        qv::CRnd::Rand(2, 5);
        return qv::CRnd::Rand(1, 100) <= 85;
    });
    hero.Attack(0, AT_MELEE, false);
    EXPECT_EQ(hero.m_Energy, energy - 7);
}

TEST(CHeroCombatTest, WeaponsThatDoNotStrike)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    game.AddCreature(0, 6, 3, true);
    CItem& held = hero.m_Equip[CHero::SlotRightHand];

    // A throwing weapon refuses the blow, costs nothing and still loses its poison.
    held = Item(Dagger);
    held.m_Flags = FLG_POISONED;
    uint32_t energy = hero.m_Energy;
    hero.Attack(0, AT_MELEE, false);
    EXPECT_EQ(game.Logged(L"STR_GAME_MSG_NOMELEE"), 1u);
    EXPECT_EQ(hero.m_Energy, energy);
    EXPECT_EQ(held.m_Flags & FLG_POISONED, 0);
    EXPECT_EQ(held.m_Count, 1u);

    // An unpractised hand drops the weapon on the target's cell.
    held = Item(Sword);
    held.m_Flags = FLG_CURSED;
    // Level 5 does not help: the idle time of 604800 alone makes the hand unpractised, at the same
    // limit as for the fist. The curse does not keep the weapon in the hand either.
    hero.m_Skills[Sword] = {5, 0, 604800};
    energy = hero.m_Energy;
    hero.Attack(0, AT_MELEE, false);
    EXPECT_EQ(held.m_Count, 0u);
    EXPECT_EQ(hero.Where(1), 0);
    ASSERT_EQ(game.m_Loc.GetItemCount(6, 3), 1);
    EXPECT_EQ(game.m_Loc.GetItem(6, 3, 0)->m_Type, Sword);
    // The sword falls where the creature stands, at (6, 3), and not at the hero's feet.
    EXPECT_EQ(game.m_Loc.GetItemCount(hero.m_PosX, hero.m_PosY), 0);
    EXPECT_EQ(hero.m_Energy, energy - 1);
    EXPECT_EQ(game.Logged(L"STR_GAME_MSG_WEAPON_FALL sword"), 1u);
}

TEST(CHeroCombatTest, WeaponDamageStaysWithinItsRange)
{
    CHeroContext game;
    // When the second value is below the first, the first one is the only result: 6 and 3 give 6,
    // and 255 and 1 give 255.
    const struct {
        uint8_t dmg1, dmg2;
        int32_t lo, hi;
    } rows[] = {{2, 5, 2, 5}, {6, 3, 6, 6}, {0, 0, 0, 0}, {255, 1, 255, 255}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dmg1 * 1000 + row.dmg2);
        CItem weapon = Item(Sword);
        weapon.m_Dmg1 = row.dmg1;
        weapon.m_Dmg2 = row.dmg2;
        bool lowSeen = false, highSeen = false;
        // 200 seeds are enough for both ends of the small ranges to turn up, which shows that the
        // limits are included and not just respected.
        for (int32_t seed = 1; seed <= 200; ++seed) {
            qv::CRnd::Reset(seed);
            const int32_t damage = CHeroTestAccess::WeaponDamage(weapon);
            EXPECT_GE(damage, row.lo);
            EXPECT_LE(damage, row.hi);
            lowSeen = lowSeen || damage == row.lo;
            highSeen = highSeen || damage == row.hi;
        }
        EXPECT_TRUE(lowSeen && highSeen);
    }
}

} // namespace
