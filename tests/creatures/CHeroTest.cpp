/*
 * Pins down the numbers of a hero: levels from training, pool limits, scaled values, needed
 * experience, resistance, load, gold and equipment, and the byte layout of the stored form. Much
 * of it is table-driven, with rows placed on both sides of a limit. A CHero can be used straight
 * after construction for pure calculations; tests of a full character run DefaultAttr and then
 * Reset first. A CCreatureContext is created before calls that log or look up item types.
 */
#include <gtest/gtest.h>

#include "common/CreatureTestSupport.h"
#include "creatures/CHero.h"

#include <memory>
#include <vector>

namespace {

using namespace creature_test;

// The hero is large; tests keep it on the heap.
std::unique_ptr<CHero> MakeHero()
{
    // DefaultAttr must run before Reset: Reset takes values such as the throw accuracy from the
    // attributes it finds.
    auto hero = std::make_unique<CHero>();
    hero->DefaultAttr();
    hero->Reset(0);
    return hero;
}

TEST(CHeroTest, ConstructedHero)
{
    CHero hero;
    EXPECT_EQ(hero.m_ID, 0xFFFFu);
    EXPECT_EQ(hero.Class(), CLASS_OTHER);
    EXPECT_EQ(hero.GetStatName(CASE_B, true), L"#unknown#");
    EXPECT_EQ(hero.m_States.GetOwner(), static_cast<IStateOwner*>(&hero));
    EXPECT_EQ(hero.m_Reserved32, 0u);
    EXPECT_EQ(hero.m_Inv[29].m_Count, 0u);
    EXPECT_TRUE(hero.m_Sack.empty());
}

TEST(CHeroTest, AttributeLevelsFromTraining)
{
    // The rows fit half the cube root of training / 30, with the root rounded up and the half
    // truncated, kept within 1..30. 810 / 30 = 27 has the root 3, so level 1; 811 pushes the root
    // just past 3, up to 4, so level 2. Level n thus starts one point above 30 x (2n - 1)^3, which
    // is 30 x 59^3 + 1 for level 30.
    const struct {
        uint32_t training, level;
    } rows[] = {{0, 1}, {810, 1}, {811, 2}, {240, 1}, {1920, 2}, {30u * 57 * 57 * 57, 28},
                {30u * 59 * 59 * 59, 29}, {30u * 59 * 59 * 59 + 1, 30}, {0xFFFFFFFF, 30}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.training);
        EXPECT_EQ(CHero::AttrLevel(row.training), row.level);
    }

    CHero hero;
    // SetAttr clamps the level to 1..30 and stores 240 x level^3: 4 gives 240 x 64 = 15360. That
    // lies inside the level's band, not at its start, so losing or gaining a few points does not
    // change the level.
    const struct {
        uint32_t level, training;
    } set[] = {{4, 15360}, {5, 30000}, {10, 240000}, {0, 240}, {31, 6480000}, {30, 6480000}};
    for (const auto& row : set) {
        SCOPED_TRACE(row.level);
        hero.SetAttr(ATTR_APP, row.level);
        EXPECT_EQ(hero.m_AttrTraining[ATTR_APP], row.training);
        EXPECT_EQ(hero.GetAttr(ATTR_APP), std::min(std::max(row.level, 1u), 30u));
    }
}

TEST(CHeroTest, PoolMaximaByLevel)
{
    // Index 0 is a filler so that the index is the level. Up to level 10 the limit is 3 x level +
    // 5, so 35 at level 10; after that the steps grow.
    const uint16_t expected[31] = {0,   8,   11,  14,  17,  20,  23,  26,  29,  32,  35,  39,  45,  53,  63, 75,
                                   89,  105, 123, 143, 165, 188, 215, 243, 273, 305, 339, 375, 413, 453, 495};
    for (uint32_t level = 1; level <= 30; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(CHero::PoolMaximum(level), expected[level]);
    }
}

TEST(CHeroTest, UseAttrTrainsAndRecomputesTheMaximum)
{
    CCreatureContext context;
    CHero hero;
    hero.SetAttr(ATTR_VIT, 21);
    // UseAttr with 0 points trains nothing but still recomputes the pool limit that belongs to the
    // attribute: vitality sets health, strength energy and intelligence focus.
    EXPECT_EQ(hero.UseAttr(ATTR_VIT, 0), 21u);
    EXPECT_EQ(hero.m_MaxHP, 188);
    hero.m_HP = 5;
    hero.SetAttr(ATTR_STR, 3);
    hero.UseAttr(ATTR_STR, 0);
    EXPECT_EQ(hero.m_MaxEnergy, 900u * 3 + 1000);
    hero.SetAttr(ATTR_INT, 12);
    hero.UseAttr(ATTR_INT, 0);
    EXPECT_EQ(hero.m_MaxFocus, 45);
    EXPECT_EQ(hero.m_HP, 5);
    EXPECT_TRUE(context.m_Log.empty());

    // Crossing a level is logged; appearance has no maximum.
    hero.m_AttrTraining[ATTR_APP] = 810;
    const uint16_t maxHP = hero.m_MaxHP;
    EXPECT_EQ(hero.UseAttr(ATTR_APP, 1), 2u);
    ASSERT_EQ(context.m_Log.size(), 1u);
    EXPECT_EQ(context.m_Log[0].first, L"STR_GAME_ATR_APP up");
    EXPECT_EQ(context.m_Log[0].second, LMT_INFO);
    EXPECT_EQ(hero.m_MaxHP, maxHP);
    hero.UseAttr(ATTR_APP, 1);
    EXPECT_EQ(context.m_Log.size(), 1u);

    hero.m_AttrTraining[ATTR_REP] = 0xFFFFFFF0u;
    EXPECT_EQ(hero.UseAttr(ATTR_REP, 0x100), 30u);
    EXPECT_EQ(hero.m_AttrTraining[ATTR_REP], 0xFFFFFFFFu);
}

TEST(CHeroTest, ScaledValues)
{
    CHero hero;
    // The range may run downwards: 10 to 0 ends at 0. Level 0 gives lo. Level 100 does not always
    // reach hi, since 0 to 100 gives 99 while 10 to 100 gives 100, so callers cannot count on the
    // exact top value.
    const struct {
        uint8_t level;
        uint32_t lo, hi, value;
    } levels[] = {{0, 10, 0, 10},   {100, 10, 0, 0},  {0, 0, 100, 0},  {1, 0, 100, 0},    {50, 0, 100, 49},
                  {100, 0, 100, 99}, {100, 10, 100, 100}, {1, 7, 7, 7}, {100, 1000, 10, 10}};
    for (const auto& row : levels) {
        SCOPED_TRACE(testing::Message() << int(row.level) << " " << row.lo << ".." << row.hi);
        hero.m_Skills[14].m_Level = row.level;
        hero.m_Spells[3].m_Level = row.level;
        EXPECT_EQ(hero.LevelDepValue(14, row.lo, row.hi), row.value);
        EXPECT_EQ(hero.LevelDepValue(50003, row.lo, row.hi), row.value);
    }
    EXPECT_EQ(hero.LevelDepValue(200, 5, 50), 5u);

    // Unlike on the skill scale, levels 1 and 30 hit the ends exactly; between them the share is
    // (level - 1) / 29, so 15 gives 14 of 29.
    const struct {
        uint32_t level, lo, hi, value;
    } attrs[] = {{30, 0, 100, 100}, {1, 0, 100, 0}, {1, 100, 0, 100}, {30, 100, 0, 0}, {15, 0, 29, 14}};
    for (const auto& row : attrs) {
        SCOPED_TRACE(row.level);
        hero.SetAttr(ATTR_DEX, row.level);
        EXPECT_EQ(hero.AttrDepValue(ATTR_DEX, row.lo, row.hi), row.value);
    }
}

TEST(CHeroTest, NeededExperience)
{
    CHero hero;
    // Skills 0 and 11 follow trunc(1.08^level x level + 10), while skill 12 uses 1.25 instead: at
    // level 10 that is 31 against 103. For skill 12, level 79 is the last whose amount fits 32
    // bits, and level 100 is cut to the limit. A spell needs 10 x level.
    const struct {
        uint16_t id;
        uint8_t level;
        uint32_t xp;
    } rows[] = {{0, 0, 10},     {0, 10, 31},          {11, 100, 219986},      {12, 10, 103},
                {12, 79, 3576993246u}, {12, 100, 0xFFFFFFFFu}, {50000, 7, 70}, {50099, 100, 1000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        if (row.id >= 50000)
            hero.m_Spells[row.id - 50000].m_Level = row.level;
        else
            hero.m_Skills[row.id].m_Level = row.level;
        EXPECT_EQ(hero.NeededXP(row.id), row.xp);
    }
}

TEST(CHeroTest, PoisonResistanceTraining)
{
    // Each 30 points give one step of resistance, but only when the sum exceeds 30: 20 + 10 stays
    // at 30, while 29 + 2 = 31 gives a step and leaves 1. Resistance stops at 95, and points past
    // it are still used up, so 65535 leaves 65535 - 2184 x 30 = 15.
    const struct {
        uint8_t res, training;
        uint16_t points;
        uint8_t resAfter, trainingAfter;
    } rows[] = {{94, 0, 35, 95, 5}, {10, 20, 10, 10, 30}, {10, 29, 2, 11, 1}, {0, 0, 65535, 95, 15}, {50, 5, 0, 50, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.points);
        CHero hero;
        hero.m_PoisonRes = row.res;
        hero.m_PoisonTraining = row.training;
        hero.IncResistance(RES_POISON, row.points);
        EXPECT_EQ(hero.m_PoisonRes, row.resAfter);
        EXPECT_EQ(hero.m_PoisonTraining, row.trainingAfter);
        hero.IncResistance(RES_FIRE, 100);
        EXPECT_EQ(hero.m_PoisonRes, row.resAfter);
        EXPECT_EQ(hero.m_FireRes, 0);
    }
}

TEST(CHeroTest, ForgetSkillsFoldsTheIdleTurnsIntoKnownEntries)
{
    CHero hero;
    hero.m_Skills[2].m_Level = 1;
    hero.m_Skills[2].m_Idle = 4;
    hero.m_Spells[9].m_Level = 3;
    hero.m_PendingIdle = 6;
    // Idle turns gather in one counter and are added to the known entries later, here 4 + 6 = 10.
    // The counter must go to 0 in the same step, or the turns would be counted again.
    hero.ForgetSkills();
    EXPECT_EQ(hero.m_Skills[2].m_Idle, 10u);
    EXPECT_EQ(hero.m_Spells[9].m_Idle, 6u);
    EXPECT_EQ(hero.m_Skills[3].m_Idle, 0u);
    EXPECT_EQ(hero.m_PendingIdle, 0u);
}

TEST(CHeroTest, NewHeroFromDefaultAttrAndReset)
{
    CCreatureContext context;
    auto hero = std::make_unique<CHero>();
    hero->m_Name = L"Ala";
    hero->AddEnemy(3);
    hero->m_Skills[40].m_Level = 9;
    hero->m_Inv[3] = CItem(1, 1, 0, 0, 0, 0, 0, 0, 0);
    hero->m_Sack.resize(2);
    hero->m_States.Add(ST_HUNGRY, 0xFFFF, false, 0);
    hero->m_PendingSpell = 4;
    hero->m_Resting = true;
    hero->m_EditorMode = true;
    hero->DefaultAttr();
    hero->Reset(3);

    EXPECT_TRUE(context.m_Log.empty());
    EXPECT_EQ(hero->m_Skills[11].m_Level, 1);
    EXPECT_EQ(hero->m_Skills[12].m_Level, 0);
    EXPECT_EQ(hero->m_Skills[40].m_Level, 0);
    EXPECT_EQ(hero->GetAttr(ATTR_STR), 10u);
    EXPECT_EQ(hero->GetAttr(ATTR_INT), 4u);
    EXPECT_EQ(hero->GetAttr(ATTR_REP), 5u);
    EXPECT_EQ(hero->m_AttrTraining[ATTR_DEX], 240001u);
    EXPECT_EQ(hero->m_HeroKind, 3);
    // The pools start full: PoolMaximum(10) = 35 for health, PoolMaximum(4) = 17 for focus and 900
    // x 10 + 1000 = 10000 for energy.
    EXPECT_EQ(hero->m_MaxHP, 35);
    EXPECT_EQ(hero->m_HP, 35);
    EXPECT_EQ(hero->m_MaxFocus, 17);
    EXPECT_EQ(hero->m_Focus, 17);
    EXPECT_EQ(hero->m_MaxEnergy, 10000u);
    EXPECT_EQ(hero->m_Energy, 10000u);
    EXPECT_EQ(hero->m_Food, 10000u);
    EXPECT_EQ(hero->m_FoodCapacity, 10000u);
    EXPECT_EQ(hero->m_Age, 25);
    EXPECT_EQ(hero->m_Reserved16, 3);
    EXPECT_EQ(hero->m_ThrowAccuracy, 33);
    EXPECT_EQ(hero->m_States.GetStateCount(), 0);
    EXPECT_EQ(hero->m_QuickSpells[3], 0xFFFE);
    EXPECT_EQ(hero->m_MinDamage, 1);
    EXPECT_EQ(hero->m_MaxDamage, 4);
    EXPECT_EQ(hero->m_Inv[3].m_Count, 0u);
    EXPECT_TRUE(hero->m_Sack.empty());
    EXPECT_EQ(hero->m_PrevLocX, 0xFFFF);
    EXPECT_EQ(hero->m_PrevLocY, 0xFFFF);
    EXPECT_EQ(hero->m_PendingSpell, 0xFFFE);
    EXPECT_FALSE(hero->m_Resting);
    EXPECT_FALSE(hero->m_EditorMode);
    EXPECT_EQ(hero->m_Name, L"Ala");
    EXPECT_TRUE(hero->IsEnemyOf(3));
    EXPECT_LE(hero->m_FireRes, 5);
    EXPECT_LE(hero->m_PoisonRes, 4);

    // In the location editor the editor flag stays.
    context.m_State = GS_EDITOR;
    hero->m_EditorMode = true;
    hero->Reset(0);
    EXPECT_TRUE(hero->m_EditorMode);
    hero->SetAttr(ATTR_DEX, 30);
    hero->Reset(0);
    EXPECT_EQ(hero->m_ThrowAccuracy, 100);
}

TEST(CHeroTest, EquipmentLookup)
{
    CCreatureContext context;
    // Item types: 1 sword (1), 2 shield (9), 3 helm (10), 4 armour (11), 5 dagger (4), 6 bow (5),
    // 7 torch (22), 8 axe (3).
    const struct {
        // In columns w1, w4, w9 and w22 Where answers 5 for a match in the right hand, 6 for one
        // in the left and 0 for none. Kind 1 also matches the dagger, the bow and the axe.
        // GetReport sums armour, 2 for the helm and 5 for the armour, but only from the proper
        // slot; a shield blocks 3 in either hand. Without a weapon the damage is the bare hands' 1
        // to 4.
        uint16_t right, left, head, body;
        uint16_t w1, w4, w5, w9, w22;
        uint16_t min, max, armour, block;
    } rows[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 0},
        {1, 0, 3, 4, 5, 0, 5, 0, 0, 3, 9, 7, 0},
        {2, 1, 0, 0, 6, 0, 6, 5, 0, 3, 9, 0, 3},  // shield right, sword left
        {5, 2, 0, 4, 5, 5, 5, 6, 0, 1, 3, 5, 3},  // dagger damage replaces the bare hands
        {7, 6, 0, 0, 6, 0, 5, 0, 5, 2, 7, 0, 0},  // bow in the left hand, a torch in the right
        {0, 2, 0, 0, 0, 0, 0, 6, 0, 1, 4, 0, 3},
        {2, 0, 4, 3, 0, 0, 0, 5, 0, 1, 4, 0, 3},  // helm and armour in each other's slots count for nothing
        {8, 7, 0, 0, 5, 0, 5, 0, 6, 4, 12, 0, 0},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE(i);
        auto hero = MakeHero();
        const auto put = [&](uint16_t slot, uint16_t type) {
            if (type)
                hero->m_Equip[slot] = CItem(type, 1, 0, 0, 0, 0, 0, 0, 0);
        };
        put(CHero::SlotRightHand, rows[i].right);
        put(CHero::SlotLeftHand, rows[i].left);
        put(CHero::SlotHead, rows[i].head);
        put(CHero::SlotBody, rows[i].body);
        EXPECT_EQ(hero->Where(1), rows[i].w1);
        EXPECT_EQ(hero->Where(4), rows[i].w4);
        EXPECT_EQ(hero->Where(5), rows[i].w5);
        EXPECT_EQ(hero->Where(9), rows[i].w9);
        EXPECT_EQ(hero->Where(22), rows[i].w22);
        EXPECT_EQ(hero->Where(10), rows[i].head == 3 ? 1 : 0);
        EXPECT_EQ(hero->Where(11), rows[i].body == 4 ? 4 : 0);
        EXPECT_EQ(hero->Where(2), 0);
        uint16_t min = 0, max = 0, armour = 0, block = 0;
        hero->GetReport(min, max, armour, block);
        EXPECT_EQ(min, rows[i].min);
        EXPECT_EQ(max, rows[i].max);
        EXPECT_EQ(armour, rows[i].armour);
        EXPECT_EQ(block, rows[i].block);
    }
}

TEST(CHeroTest, LosingADamagingStateTrainsVitality)
{
    CCreatureContext context;
    // The larger award goes to a hero low on health: 29 of 100 is under 30 percent, 30 is not. The
    // limit is truncated, so a maximum of 11 gives 3, and 3 health is not below it. A maximum of
    // 10 earns 2400 even at full health, and losing the frozen state earns nothing.
    const struct {
        uint16_t type, maxHP, hp;
        uint32_t points;
    } rows[] = {{ST_BURNING, 100, 29, 2400}, {ST_POISONED, 100, 30, 120}, {ST_BLEEDING, 10, 10, 2400},
                {ST_FROZEN, 100, 1, 0},      {ST_BLEEDING, 11, 3, 120}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        CHero hero;
        hero.m_MaxHP = row.maxHP;
        hero.m_HP = row.hp;
        hero.m_AttrTraining[ATTR_VIT] = 1000;
        IStateOwner& owner = hero;
        owner.OnLoseState(TStateInfo{row.type, 0, 0});
        owner.OnReceiveState(TStateInfo{row.type, 0, 0});
        EXPECT_EQ(hero.m_AttrTraining[ATTR_VIT], 1000 + row.points);
    }
}

TEST(CHeroTest, StoredFormRoundTrip)
{
    CCreatureContext context;
    auto hero = MakeHero();
    hero->m_PosX = 0x0102;
    hero->m_PoisonRes = 7;
    hero->m_AttrTraining[ATTR_REP] = 0x0A0B0C0D;
    hero->m_Reserved32 = 0x11223344;
    hero->m_MeleeRes = 9;
    hero->m_PrevLocY = 0x0506;
    hero->m_QuickSpells[0] = 12;
    hero->m_Spells[1].m_Level = 5;
    hero->m_Spells[1].m_XP = 0x01020304;
    hero->m_Skills[99].m_Idle = 0x0708090A;
    hero->m_PendingIdle = 77;
    hero->m_Inv[0] = CItem(1, 3, 9, 0, 0, 0, 0, 0, 0);
    hero->m_Equip[16] = CItem(2, 1, 0, 0, 0, 0, 0, 0, 0);
    hero->m_Name = L"Ala";
    hero->m_States.Add(ST_VAMPIRE, 0xFFFF, false, 0);
    hero->m_Sack.push_back(CItem(9, 500, 0, 0, 0, 0, 0, 0, 0));
    hero->AddFriend(0x0001FFFF);
    hero->m_PendingSpell = 3;
    const Bytes b = Store(*hero);

    // After the fixed 3036 bytes come the variable parts, each led by a 4-byte count: the name
    // with 3 characters of 2 bytes, one state of 8 bytes, one sack item of 19, then the relation
    // lists in the last 16.
    ASSERT_EQ(b.size(), 3036u + (4 + 6) + (4 + 8) + (4 + 19) + (4 + 4 + 4 + 4));
    EXPECT_EQ(GetU16(b, 0), 0x0102);
    EXPECT_EQ(GetU16(b, 4), 35);
    EXPECT_EQ(b[28], 7);
    EXPECT_EQ(GetU16(b, 36), 3);
    EXPECT_EQ(GetU32(b, 38), 240001u);
    EXPECT_EQ(GetU32(b, 58), 0x0A0B0C0Du);
    EXPECT_EQ(GetU16(b, 62), 25);
    EXPECT_EQ(GetU32(b, 64), 0x11223344u);
    EXPECT_EQ(b[71], 9);
    EXPECT_EQ(GetU16(b, 72), 33);
    EXPECT_EQ(GetU16(b, 86), 0x0506);
    EXPECT_EQ(GetU16(b, 88), 12);
    EXPECT_EQ(GetU16(b, 94), 0xFFFE);
    // Spells start at 104 and skills at 1004, 100 entries each of 9 bytes: level, 4 bytes of
    // experience, 4 of idle turns.
    EXPECT_EQ(b[104 + 9], 5);
    EXPECT_EQ(GetU32(b, 104 + 9 + 1), 0x01020304u);
    EXPECT_EQ(b[1004], 1);
    EXPECT_EQ(GetU32(b, 1004 + 9 * 99 + 5), 0x0708090Au);
    EXPECT_EQ(GetU32(b, 1904), 77u);
    EXPECT_EQ(GetU32(b, 1908), 0u);
    // Inventory and equipment slots take 24 bytes each, with the item's type 4 bytes in; 1908 + 30
    // x 24 = 2628 is where the equipment starts.
    EXPECT_EQ(GetU16(b, 1908 + 4), 1);
    EXPECT_EQ(GetU32(b, 1908 + 6), 3u);
    EXPECT_EQ(GetU16(b, 2628 + 16 * 24 + 4), 2);
    EXPECT_EQ(GetU32(b, 3036), 3u);
    EXPECT_EQ(GetU32(b, 3046), 1u); // one state
    EXPECT_EQ(GetU32(b, 3058), 1u); // one sack item
    EXPECT_EQ(GetU16(b, 3062), 9);

    auto back = std::make_unique<CHero>();
    back->m_Sack.resize(4);
    back->m_PendingSpell = 8;
    back->m_Resting = true;
    // Restore returns true on failure. The pending spell and the resting flag are not part of the
    // stored form, so loading has to clear what the target held before.
    EXPECT_FALSE(Restore(*back, b));
    EXPECT_EQ(Store(*back), b);
    EXPECT_EQ(back->m_States.GetOwner(), static_cast<IStateOwner*>(back.get()));
    EXPECT_EQ(back->m_PendingSpell, 0xFFFE);
    EXPECT_FALSE(back->m_Resting);
    EXPECT_EQ(back->m_Sack.size(), 1u);

    // An empty sack is one zero count between the states and the relation lists.
    hero->m_Sack.clear();
    const Bytes noSack = Store(*hero);
    EXPECT_EQ(noSack.size(), b.size() - 19);
    EXPECT_EQ(GetU32(noSack, 3058), 0u);
    EXPECT_EQ(GetU32(noSack, 3062), 1u);
}

TEST(CHeroTest, TruncatedOrOversizedInputIsRefused)
{
    CCreatureContext context;
    auto hero = MakeHero();
    hero->m_Name = L"Ala";
    hero->m_Sack.push_back(CItem(9, 500, 0, 0, 0, 0, 0, 0, 0));
    const Bytes full = Store(*hero);
    // The cuts fall before any data, one byte short of the fixed block, right after it, inside the
    // name, inside the sack item and one byte before the end.
    for (size_t cut : {size_t(0), size_t(3035), size_t(3036), size_t(3045), size_t(3060), full.size() - 1}) {
        SCOPED_TRACE(cut);
        auto back = std::make_unique<CHero>();
        EXPECT_TRUE(Restore(*back, Bytes(full.begin(), full.begin() + cut)));
        EXPECT_EQ(back->m_MaxHP, cut < 3036 ? 0 : 35);
        EXPECT_LE(back->m_Sack.size(), 1u);
    }
    Bytes huge = full;
    // With no states stored, the sack count follows the 10 bytes of the name and the 4 of the
    // state count. It now claims 16777216 items that the input does not hold.
    PutU32(huge, 3036 + 10 + 4, 0x01000000u);
    auto back = std::make_unique<CHero>();
    EXPECT_TRUE(Restore(*back, huge));
    EXPECT_EQ(back->m_States.GetStateCount(), 0);
}

// An item record with only the fields the load and gold sums read.
CItem Stack(uint16_t type, uint32_t count, uint16_t weight, uint16_t durability = 10)
{
    CItem item;
    item.m_Type = type;
    item.m_Count = count;
    item.m_Weight = weight;
    item.m_Durability = durability;
    return item;
}

TEST(CHeroTest, LoadAndGoldSums)
{
    CCreatureContext context;
    struct TPlaced {
        int place; // 1 inventory, 2 sack, 3 equipment
        unsigned index;
        CItem item;
    };
    struct Row {
        const char* name;
        std::vector<TPlaced> items;
        uint32_t load, gold;
    };
    // A place is empty when its count is 0, whatever the type, so type 0 with count 3 still weighs
    // 3 x 4 = 12. Gold is type 9 and sums by count: 100 + 25 + 40 = 165. 3000000000 x 2 does not
    // fit 32 bits, so products and sums must be cut to the limit instead of wrapping; 0x10000 x
    // 0xFFFF = 0xFFFF0000 still fits.
    const Row rows[] = {
        {"nothing carried", {}, 0, 0},
        {"every place weighs",
         {{3, 5, Stack(1, 1, 10)}, {1, 0, Stack(0, 3, 4)}, {1, 29, Stack(5, 2, 1)}, {2, 0, Stack(0, 2, 5)}},
         10 + 12 + 2 + 10, 0},
        {"empty slots and sack entries weigh nothing",
         {{3, 16, Stack(1, 0, 50)}, {1, 4, Stack(0, 0, 50)}, {2, 0, Stack(0, 0, 50)}, {2, 1, Stack(0, 1, 7)}}, 7, 0},
        {"gold in the inventory and the sack, whatever its condition",
         {{1, 0, Stack(9, 100, 0)}, {1, 7, Stack(9, 25, 0, 1)}, {2, 0, Stack(9, 40, 1)}}, 40, 165},
        {"worn gold weighs but is not counted", {{3, 0, Stack(9, 1000, 1)}, {1, 3, Stack(9, 5, 0)}}, 1000, 5},
        {"a corpse is never gold", {{1, 1, Stack(CItem::CorpseBase + 9, 3, 2)}, {2, 0, Stack(8, 3, 0)}}, 6, 0},
        {"sums past 32 bits stop at the limit", {{1, 0, Stack(0, 3000000000u, 2)}, {2, 0, Stack(9, 4000000000u, 0)},
                                                 {1, 1, Stack(9, 400000000u, 0)}},
         0xFFFFFFFFu, 0xFFFFFFFFu},
        {"a load within 32 bits from stacks heavier than 32 bits would hold",
         {{1, 0, Stack(0, 0x10000, 0xFFFF)}}, 0xFFFF0000u, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto hero = std::make_unique<CHero>();
        for (const TPlaced& p : row.items) {
            if (p.place == 1)
                hero->m_Inv[p.index] = p.item;
            else if (p.place == 3)
                hero->m_Equip[p.index] = p.item;
            else if (p.index >= hero->m_Sack.size())
                hero->m_Sack.push_back(p.item);
        }
        EXPECT_EQ(row.load, hero->CurLoad());
        EXPECT_EQ(row.gold, hero->GetTotalGoldAmount());
    }
}

TEST(CHeroTest, CarryingLimitByStrength)
{
    // The limit is 8.5 x level, truncated: 3 gives 25.5, so 25.
    const struct {
        uint32_t level, limit;
    } rows[] = {{1, 8}, {2, 17}, {3, 25}, {10, 85}, {11, 93}, {29, 246}, {30, 255}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        CHero hero;
        hero.SetAttr(ATTR_STR, row.level);
        EXPECT_EQ(row.limit, hero.MaxLoad());
    }
    // Untrained and overtrained strength stay within the levels 1 to 30.
    CHero hero;
    EXPECT_EQ(8u, hero.MaxLoad());
    hero.m_AttrTraining[ATTR_STR] = 0xFFFFFFFFu;
    EXPECT_EQ(255u, hero.MaxLoad());
    hero.m_AttrTraining[ATTR_DEX] = 0xFFFFFFFFu;
    hero.m_AttrTraining[ATTR_STR] = 240000;
    EXPECT_EQ(85u, hero.MaxLoad()) << "strength alone decides";
}

} // namespace
