/*
 * Checks the state and rules of a single item: how its constructors fill and scale the fields, how
 * it wears, ages, is blessed, matches script queries, and is stored. The fixture's context stands
 * in as the game context that supplies tables, texts and a message log, so tests which take it
 * away must put it back. Tests of random construction seed the shared generator, repeat the draws
 * themselves to learn the expected result, then seed again and let the item draw. Storage tests go
 * through one shared stream that is started, filled, read and ended in that order.
 */
#include "items/CItem.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "script/TQuestItem.h"

#include <gtest/gtest.h>

#include "common/ItemTestTables.h"

#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

using ktest::CItemTestContext;

class CItemTest : public ::testing::Test {
protected:
    // The generator is shared static state, so it is released after each test, whether or not that
    // test selected one.
    void TearDown() override { qv::CRnd::Release(); }
    // The first roll of Rand(a, b) after seeding with seed.
    static int FirstRoll(int seed, int a, int b)
    {
        // Seeding again makes the result depend on the seed alone. Callers must reset once more
        // afterwards, as this call has used up the first draw.
        qv::CRnd::Reset(seed);
        return qv::CRnd::Rand(a, b);
    }
    CItemTestContext context;
};

// A zero argument means "take the table value", and the material factors are applied afterwards to
// table and explicit values alike. An iron shield given durability 40 ends at 60, with its default
// weight going from 50 to 100 and its armour from 3 to 5. Results too large for a field stop at
// 65535 or 255 instead of wrapping round.
TEST_F(CItemTest, ExplicitConstructorTakesTableDefaultsAndScalesByMaterial)
{
    struct Row {
        const char* what;
        CItem item;
        uint16_t durability, weight;
        uint8_t dmg1, dmg2, ac, material;
    };
    // The last rows fix what happens outside the tables. An unknown material becomes 0 and scales
    // nothing. Corpses drop the damage and armour passed in, and one of an unknown monster weighs
    // 0. An item type past the table keeps its explicit values as they are.
    const Row rows[] = {
        {"all defaults", CItem(1, 1, 0, 0, 0, 0, 0, 0, 0), 20, 30, 2, 5, 0, 0},
        {"explicit values kept", CItem(1, 1, 7, 9, 1, 4, 1, 0, 0), 7, 9, 1, 4, 1, 0},
        {"iron: dmg1 not scaled", CItem(1, 1, 0, 0, 0, 0, 0, 0, 2), 30, 60, 2, 8, 0, 2},
        {"iron scales explicit values too", CItem(2, 1, 40, 0, 0, 0, 0, 0, 2), 60, 100, 0, 0, 5, 2},
        {"lead saturates u16 and u8", CItem(4, 1, 0, 0, 0, 0, 0, 0, 3), 10, 65535, 0, 0, 255, 3},
        {"material outside the table", CItem(1, 1, 0, 0, 0, 0, 0, 0, 200), 20, 30, 2, 5, 0, 0},
        {"corpse: monster weight, no damage", CItem(50000, 1, 0, 0, 9, 9, 9, 0, 0), 40, 40, 0, 0, 0, 0},
        {"corpse of an unknown monster", CItem(50099, 1, 3, 0, 9, 9, 9, 0, 0), 3, 0, 0, 0, 0, 0},
        {"type beyond the table", CItem(999, 1, 3, 4, 5, 6, 7, 0, 0), 3, 4, 5, 6, 7, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.durability, r.item.m_Durability);
        EXPECT_EQ(r.weight, r.item.m_Weight);
        EXPECT_EQ(r.dmg1, r.item.m_Dmg1);
        EXPECT_EQ(r.dmg2, r.item.m_Dmg2);
        EXPECT_EQ(r.ac, r.item.m_AC);
        EXPECT_EQ(r.material, r.item.m_Material);
        EXPECT_EQ(0u, r.item.m_Extra);
    }
    EXPECT_EQ(0x05, CItem(1, 1, 0, 0, 0, 0, 0, 0x05, 0).m_Flags);
}

TEST_F(CItemTest, WithoutAGameContextOnlyTypeAndCountAreSet)
{
    // The item is built while no context is set, and the context is put back at once for the rest
    // of the fixture.
    SetGameContext(nullptr);
    const CItem item(1, 3, 0, 0, 0, 0, 0, 0x05, 2);
    SetGameContext(&context);
    EXPECT_EQ(1, item.m_Type);
    EXPECT_EQ(3u, item.m_Count);
    // Comparing with a blank item of the same type shows that the flags and material passed in
    // were dropped too. The count is checked on its own because equality ignores it.
    CItem expected;
    expected.m_Type = 1;
    EXPECT_EQ(expected, item);
}

// The bless roll is one draw from 1 to 10: 1 gives 0x02, 2 gives 0x04, anything else neither. When
// it is made, its result replaces the flags passed in, so the 0x08 is lost even on a neutral roll.
// Gold skips the roll and keeps its 0x08.
TEST_F(CItemTest, TypedConstructorRollsBlessStateAndMaterial)
{
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    bool seen[3] = {};
    for (int seed = 1; seed < 200; ++seed) {
        const int roll = FirstRoll(seed, 1, 10);
        qv::CRnd::Reset(seed);
        const CItem item(1, 1, true, 0x08, 77, MAT_NONE);
        const uint8_t expected = roll == 1 ? 0x02 : roll == 2 ? 0x04 : 0;
        ASSERT_EQ(expected, item.m_Flags) << seed;
        seen[roll == 1 ? 0 : roll == 2 ? 1 : 2] = true;
        EXPECT_EQ(77u, item.m_Extra);
        EXPECT_EQ(20, item.m_Durability);
        qv::CRnd::Reset(seed);
        EXPECT_EQ(0x08, CItem(CItem::Gold, 5, true, 0x08, 0, MAT_NONE).m_Flags) << "gold is never blessed";
    }
    // Guards the test itself: the seeds must have produced all three outcomes, or the loop would
    // have proved less than it seems to.
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(0xFFFFFFFFu, CItem(1, 1, true, 0, 0, MAT_NONE).GetColor().color) << "rolled state starts unknown";

    // A random material: the second draw, after the bless roll.
    for (int seed = 1; seed < 40; ++seed) {
        // Repeats the constructor's draws in the same order, bless roll first and material second.
        // Swapping them, or adding a draw to the constructor, would change the expected row.
        qv::CRnd::Reset(seed);
        qv::CRnd::Rand(1, 10);
        const int row = qv::CRnd::Rand(2, 9);
        qv::CRnd::Reset(seed);
        const CItem item(1, 1, true, 0, 0, MAT_RANDOM);
        ASSERT_EQ(row, item.m_Material) << seed;
        // Row 2 is iron, which turns the sword's 20 into 30. Applying the factor twice would give
        // more than 30, and the other rows leave 20 as it is.
        EXPECT_EQ(row == 2 ? 30 : 20, item.m_Durability) << "material factors applied once";
    }
}

TEST_F(CItemTest, DrawnMaterialStaysInsideAShortTable)
{
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    struct Row {
        size_t rows;
        int highest;
    };
    // The draw runs from 2 to 9 and is held down to the last row, so with 5 rows a draw of 7
    // becomes 4. With 2 rows or none, no row from 2 upwards exists and the result is 0, not 1.
    for (const Row r : {Row{5, 4}, Row{3, 2}, Row{2, 0}, Row{0, 0}}) {
        SCOPED_TRACE(r.rows);
        // The sizes only go down from the context's 10 rows, so resize cuts rows off and the
        // filler row is not used.
        context.m_Info.materials.resize(r.rows, ktest::MakeMatInfo(L"m", 1.0f, 1.0f, 1.0f));
        for (int seed = 1; seed < 30; ++seed) {
            const int drawn = FirstRoll(seed, 2, 9);
            qv::CRnd::Reset(seed);
            // With the bless roll switched off, the material is the first draw, which is why
            // FirstRoll can predict it.
            const CItem item(1, 1, false, 0, 0, MAT_RANDOM);
            EXPECT_EQ(drawn <= r.highest ? drawn : r.highest, item.m_Material) << seed;
            // The maximum with 1 lets material 0 pass when the table is empty.
            EXPECT_LT(item.m_Material, std::max<size_t>(r.rows, 1));
        }
    }
}

TEST_F(CItemTest, EqualityClearRemoveAndColour)
{
    CItem a(1, 1, 0, 0, 0, 0, 0, 0, 0);
    CItem b = a;
    b.m_Count = 40;
    EXPECT_TRUE(a == b) << "the count is not compared";
    b.m_Extra = 1;
    EXPECT_TRUE(a != b);

    EXPECT_FALSE(CItem().IsValid());
    // Remove empties the item it is called on and returns the old content, so a copy must be taken
    // first to compare with.
    const CItem before = a;
    const CItem taken = a.Remove();
    EXPECT_EQ(before, taken);
    EXPECT_EQ(1u, taken.m_Count);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(CItem(), a);
    EXPECT_EQ(0, a.m_Type);

    struct Row {
        uint8_t flags;
        uint32_t colour;
    };
    // Bit 0x01 makes the bless state visible. Without it the colour stays at 0xFFFFFFFF, even with
    // 0x02 and 0x04 set. With it, 0x04 wins over 0x02, so 0x07 has the same colour as 0x05.
    const Row rows[] = {{0x00, 0xFFFFFFFF}, {0x06, 0xFFFFFFFF}, {0x01, 0xFFFFFF00},
                        {0x03, 0xFF00FF00}, {0x05, 0xFFFF0000}, {0x07, 0xFFFF0000}};
    for (const Row& r : rows) {
        CItem item(1, 1, 0, 0, 0, 0, 0, r.flags, 0);
        EXPECT_EQ(r.colour, item.GetColor().color) << int(r.flags);
    }
}

TEST_F(CItemTest, CategoryFullDurabilityAndDamage)
{
    EXPECT_EQ(1, CItem(1, 1, 0, 0, 0, 0, 0, 0, 0).GetCateg());
    EXPECT_EQ(19, CItem(50001, 1, 0, 0, 0, 0, 0, 0, 0).GetCateg());
    EXPECT_EQ(0, CItem(999, 1, 0, 0, 0, 0, 0, 0, 0).GetCateg());
    // Full durability comes from the tables and the material, not from the 3 points this item was
    // made with.
    EXPECT_EQ(20, CItem(1, 1, 3, 0, 0, 0, 0, 0, 0).GetMaxDurability());
    EXPECT_EQ(30, CItem(1, 1, 3, 0, 0, 0, 0, 0, 2).GetMaxDurability());
    EXPECT_EQ(60, CItem(50001, 1, 3, 0, 0, 0, 0, 0, 0).GetMaxDurability());
    EXPECT_EQ(0, CItem(999, 1, 3, 0, 0, 0, 0, 0, 0).GetMaxDurability());

    struct Row {
        uint16_t type, durability;
        bool damaged;
    };
    // A sword has a full durability of 20 and counts as damaged at 9 but not at 10. The stone at
    // 0, the corpse at 1 and the unknown type at 0 do not count as damaged.
    const Row rows[] = {{1, 9, true},  {1, 10, false}, {7, 1, true},  {7, 0, true},     {7, 2, false},
                        {5, 1, true},  {5, 2, false},  {0, 0, false}, {50000, 1, false}, {999, 0, false}};
    for (const Row& r : rows) {
        CItem item(r.type, 1, 0, 0, 0, 0, 0, 0, 0);
        item.m_Durability = r.durability;
        EXPECT_EQ(r.damaged, item.IsDamaged()) << r.type << " at " << r.durability;
    }
}

// The place, the kind of item and the attack value together choose the message. An apple on the
// floor is "rotten" with attack 0 but "destroyed" with attack 4, and a sword in the sack is
// "destroyed" even without an attack. Worn equipment has its own messages by kind, logged as
// danger, except for the ring, which gives none.
TEST_F(CItemTest, WearAndDestructionMessages)
{
    struct Row {
        uint16_t type;
        uint32_t count;
        CItemRef::EItemRefPlace place;
        uint32_t attack;
        const wchar_t* lang;
        const wchar_t* message; // empty: no message
        ELogMsgType kind;
    };
    // The equipment messages keep a literal "%s" because that text is logged without putting in
    // the item's name. In the Polish rows, 3 and 22 arrows take the plural message and 5 takes the
    // other one, independently of the form of the name itself.
    const Row rows[] = {
        {1, 1, CItemRef::IRP_EQUIPMENT, 1, L"en", L"STR_GAME_MSG_WEAPON_DESTROYED:%s", LMT_DANGER},
        {7, 1, CItemRef::IRP_EQUIPMENT, 1, L"en", L"STR_GAME_MSG_WEAPON_DESTROYED:%s", LMT_DANGER},
        {2, 1, CItemRef::IRP_EQUIPMENT, 1, L"en", L"STR_GAME_MSG_SHIELD_DESTROYED:%s", LMT_DANGER},
        {3, 1, CItemRef::IRP_EQUIPMENT, 1, L"en", L"STR_GAME_MSG_HELM_DESTROYED:%s", LMT_DANGER},
        {4, 1, CItemRef::IRP_EQUIPMENT, 1, L"en", L"STR_GAME_MSG_ARMOR_DESTROYED:%s", LMT_DANGER},
        {5, 1, CItemRef::IRP_EQUIPMENT, 1, L"en", L"", LMT_INFO},
        {6, 1, CItemRef::IRP_INVENTORY, 0, L"en", L"STR_GAME_MSG_INV_ITEM_ROTTEN:Apple", LMT_INFO},
        {1, 1, CItemRef::IRP_SACK, 0, L"en", L"STR_GAME_MSG_INV_ITEM_DESTROYED:Sword", LMT_INFO},
        {6, 1, CItemRef::IRP_FLOOR, 0, L"en", L"STR_GAME_MSG_ITEM_ROTTEN:Apple", LMT_INFO},
        {6, 2, CItemRef::IRP_FLOOR, 0, L"en", L"STR_GAME_MSG_ITEM_ROTTEN_PLURAL:2 apples", LMT_INFO},
        {6, 1, CItemRef::IRP_FLOOR, 4, L"en", L"STR_GAME_MSG_ITEM_DESTROYED:Apple", LMT_INFO},
        {50000, 1, CItemRef::IRP_NONE, 0, L"en", L"STR_GAME_MSG_ITEM_ROTTEN:Corpse of wolf-d", LMT_INFO},
        {7, 3, CItemRef::IRP_FLOOR, 1, L"en", L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL:3 arrows", LMT_INFO},
        {7, 3, CItemRef::IRP_FLOOR, 1, L"pl", L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL:3 arrows", LMT_INFO},
        {7, 5, CItemRef::IRP_FLOOR, 1, L"pl", L"STR_GAME_MSG_ITEM_DESTROYED:5 arrows-md", LMT_INFO},
        {7, 22, CItemRef::IRP_FLOOR, 1, L"pl", L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL:22 arrows-md", LMT_INFO},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " x" + std::to_string(r.count) + " at " + std::to_string(r.place));
        context.SetLang(r.lang);
        context.m_Log.clear();
        CItem item(r.type, r.count, 0, 0, 0, 0, 0, 0, 0);
        const uint16_t full = item.m_Durability;
        // Takes all points but one, to show that wear short of destruction neither invalidates the
        // item nor logs anything. The next call removes the last point, and durability ends at
        // exactly 0.
        item.AlterDurability(static_cast<uint16_t>(full - 1), r.attack, r.place, nullptr, false);
        EXPECT_EQ(1, item.m_Durability);
        EXPECT_TRUE(item.IsValid());
        EXPECT_TRUE(context.m_Log.empty());
        item.AlterDurability(1, r.attack, r.place, nullptr, false);
        EXPECT_EQ(0, item.m_Durability) << "points equal to the durability destroy";
        EXPECT_FALSE(item.IsValid());
        if (*r.message) {
            ASSERT_EQ(1u, context.m_Log.size());
            EXPECT_EQ(r.message, context.m_Log[0].first);
            EXPECT_EQ(r.kind, context.m_Log[0].second);
        } else {
            EXPECT_TRUE(context.m_Log.empty());
        }
    }

    CItem stone(0, 1, 0, 0, 0, 0, 0, 0, 0);
    // A blank wear of 100 points on a durability of 0 would destroy the stone if the table's 0
    // were not treated as "does not wear".
    stone.m_Durability = 0;
    stone.AlterDurability(100, 0, CItemRef::IRP_FLOOR, nullptr, false);
    EXPECT_TRUE(stone.IsValid()) << "durab 0 never wears";
    CItem corpse(50000, 1, 2, 0, 0, 0, 0, 0, 0);
    corpse.AlterDurability(1, 1, CItemRef::IRP_FLOOR, nullptr, false);
    EXPECT_EQ(1, corpse.m_Durability) << "a corpse always wears";
}

TEST_F(CItemTest, DestroyedMessageWithAnUnfitTextUsesTheBuiltInOne)
{
    std::wostringstream out;
    std::wstreambuf* old = std::wcout.rdbuf(out.rdbuf());
    context.m_Texts = CStringResource();
    // The message has one argument, the item's name. Two placeholders, or a %n, do not fit it, so
    // both texts must be passed over.
    context.m_Texts.AddString(L"%s%s falls apart.", L"STR_GAME_MSG_ITEM_DESTROYED");
    context.m_Texts.AddString(L"%n in your pack has rotted.", L"STR_GAME_MSG_INV_ITEM_ROTTEN");
    const struct {
        uint16_t type;
        CItemRef::EItemRefPlace place;
        const wchar_t* message;
    } rows[] = {
        {1, CItemRef::IRP_FLOOR, L"Sword falls apart."},
        {6, CItemRef::IRP_INVENTORY, L"Apple in your pack has rotted."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        context.m_Log.clear();
        CItem item(row.type, 1, 0, 0, 0, 0, 0, 0, 0);
        // Passing the full durability destroys the item in one call. The attack value is 1 here,
        // yet the apple in the inventory still gets the "rotted" message, unlike the apple on the
        // floor in the test above.
        item.AlterDurability(item.m_Durability, 1, row.place, nullptr, false);
        ASSERT_EQ(1u, context.m_Log.size());
        EXPECT_EQ(row.message, context.m_Log[0].first);
    }
    std::wcout.rdbuf(old);
}

// Bless and curse cancel out before they add up. Applying 0x02 to a cursed 0x05 leaves the neutral
// 0x01, and only an item without the curse gains 0x02. Applying 0x04 works the same way in
// reverse. For the arguments 0x09 and 0x00 the flags end up equal to the argument.
TEST_F(CItemTest, BlessStateIdentifyAndFunctors)
{
    struct Row {
        uint8_t flags, f, result;
    };
    const Row rows[] = {
        {0x05, 0x02, 0x01}, {0x00, 0x02, 0x02}, {0x03, 0x02, 0x03}, {0x03, 0x04, 0x01},
        {0x00, 0x04, 0x04}, {0x04, 0x04, 0x04}, {0x3F, 0x09, 0x09}, {0x07, 0x00, 0x00},
    };
    for (const Row& r : rows) {
        CItem item(1, 1, 0, 0, 0, 0, 0, r.flags, 0);
        item.AlterBlessState(r.f);
        EXPECT_EQ(r.result, item.m_Flags) << int(r.flags) << " with " << int(r.f);
    }
    CItem item(1, 1, 0, 0, 0, 0, 0, 0x24, 0);
    // Identify adds only 0x01 and 0x08 whatever is passed in: 0x24 with 0xFF gives 0x2D, not 0xFF.
    item.Identify(0xFF);
    EXPECT_EQ(0x2D, item.m_Flags);

    const Identify identify;
    const Uncurse uncurse;
    // Calling through the base reference checks that the operator is virtual, as code that takes
    // any functor needs.
    const CItem::Functor& asBase = uncurse;
    CItem cursed(1, 1, 0, 0, 0, 0, 0, 0x04, 0), plain(1, 1, 0, 0, 0, 0, 0, 0x20, 0), blank;
    asBase(cursed);
    // Uncurse must leave an item without a curse alone. AlterBlessState with 0x02 would have
    // blessed it.
    uncurse(plain);
    identify(blank);
    EXPECT_EQ(0x00, cursed.m_Flags);
    EXPECT_EQ(0x20, plain.m_Flags);
    EXPECT_EQ(0x09, blank.m_Flags);
}

// Food and corpses lose one point per 1800 seconds multiplied by the slowdown, where 0 counts as
// 1. The remainder waits in m_Extra. An apple starts at 5, so 3700 seconds make two periods and
// leave durability 3 and a counter of 100.
TEST_F(CItemTest, AgeingOfFoodAndCorpses)
{
    CItem sword(1, 1, 0, 0, 0, 0, 0, 0, 0);
    sword.TimeEffects(100000, 0, CItemRef::IRP_INVENTORY, nullptr, false);
    EXPECT_EQ(20, sword.m_Durability);
    EXPECT_EQ(0u, sword.m_Extra);

    struct Row {
        int elapsed, slowdown;
        uint16_t durability;
        uint32_t extra;
    };
    // With slowdown 3 a period lasts 5400 seconds, so 10799 contains one period and leaves 5399,
    // one second short of the next.
    const Row rows[] = {
        {3700, 0, 3, 100}, {1799, 1, 5, 1799}, {1800, 1, 4, 0}, {5400, 3, 4, 0}, {10799, 3, 4, 5399},
    };
    for (const Row& r : rows) {
        CItem apple(6, 1, 0, 0, 0, 0, 0, 0, 0);
        apple.TimeEffects(r.elapsed, r.slowdown, CItemRef::IRP_FLOOR, nullptr, false);
        EXPECT_EQ(r.durability, apple.m_Durability) << r.elapsed << "/" << r.slowdown;
        EXPECT_EQ(r.extra, apple.m_Extra) << r.elapsed << "/" << r.slowdown;
    }

    // 1800 s steps add up in the counter.
    CItem apple(6, 1, 0, 0, 0, 0, 0, 0, 0);
    // Single seconds must give the same result as one long call, which works only if the remainder
    // is kept between calls.
    for (int i = 0; i < 1800; ++i)
        apple.TimeEffects(1, 1, CItemRef::IRP_INVENTORY, nullptr, false);
    EXPECT_EQ(4, apple.m_Durability);
    EXPECT_EQ(0u, apple.m_Extra);

    // 65536 periods (about four years away) destroy the corpse instead of wearing it by 0.
    CItem corpse(50000, 1, 0, 0, 0, 0, 0, 0, 0);
    context.m_Log.clear();
    // The product is 117964800, which still fits an int. A count of 65536 periods cut to 16 bits
    // would be 0. The 5 seconds left over stay in the counter even though the corpse is gone.
    corpse.TimeEffects(65536 * 1800 + 5, 0, CItemRef::IRP_FLOOR, nullptr, false);
    EXPECT_FALSE(corpse.IsValid());
    EXPECT_EQ(5u, corpse.m_Extra);
    ASSERT_EQ(1u, context.m_Log.size());
    EXPECT_EQ(L"STR_GAME_MSG_ITEM_ROTTEN:Corpse of wolf-d", context.m_Log[0].first);
}

// A reference is valid when it has an item pointer, a place other than IRP_NONE and an index other
// than NoIndex. It does not look at the item itself: the blank one used here is invalid on its
// own, yet references to it are valid.
TEST_F(CItemTest, ItemReference)
{
    CItem item;
    const CItemRef none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(CItemRef::NoIndex, none.m_Index);
    CItemRef ref(&item, CItemRef::IRP_SACK, 3);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(0, ref.m_X);
    EXPECT_FALSE(CItemRef(&item, CItemRef::IRP_NONE, 3).IsValid());
    EXPECT_FALSE(CItemRef(nullptr, CItemRef::IRP_SACK, 3).IsValid());
    EXPECT_FALSE(CItemRef(&item, CItemRef::IRP_SACK, CItemRef::NoIndex).IsValid());
    ref.Set(&item, CItemRef::IRP_FLOOR, 0, 7, 9);
    EXPECT_TRUE(ref.IsValid());
    EXPECT_EQ(9, ref.m_Y);
    ref.Clear();
    EXPECT_FALSE(ref.IsValid());
    EXPECT_EQ(nullptr, ref.m_pItem);
}

TEST_F(CItemTest, MatchesScriptQueries)
{
    CItem sword(1, 1, 19, 0, 0, 0, 0, 0, 0);
    CItem wolf(50000, 1, 0, 0, 0, 0, 0, 0, 0);
    TQuestItem byType(1);
    EXPECT_TRUE(sword.Matches(byType));
    EXPECT_FALSE(wolf.Matches(byType));
    struct Row {
        int condition;
        uint16_t durability;
        bool match;
    };
    // The condition sets a lower limit on durability. For a sword with 20 points, 3 asks for 20, 2
    // for 15 and 1 for 10. The values 0 and 7 set no limit, so even a durability of 0 matches.
    const Row rows[] = {{3, 19, false}, {3, 20, true}, {2, 15, true}, {2, 14, false},
                        {1, 10, true},  {1, 9, false}, {0, 0, true},  {7, 0, true}};
    for (const Row& r : rows) {
        byType.m_Condition = r.condition;
        sword.m_Durability = r.durability;
        EXPECT_EQ(r.match, sword.Matches(byType)) << r.condition << " at " << r.durability;
    }

    // A corpse query carries type 0, which is also the stone's type. The "##" at the start of the
    // alias is what separates the two, so it has to be looked at before the type.
    TQuestItem corpse(0);
    corpse.m_Alias = L"##wolf";
    corpse.m_ItemName = L"WOLF";
    EXPECT_TRUE(wolf.Matches(corpse));
    EXPECT_FALSE(CItem(0, 1, 0, 0, 0, 0, 0, 0, 0).Matches(corpse)) << "an item is never a corpse";
    EXPECT_FALSE(CItem(50001, 1, 0, 0, 0, 0, 0, 0, 0).Matches(corpse));
    corpse.m_Alias = L"#wolf";
    EXPECT_FALSE(wolf.Matches(corpse)) << "one # is an ordinary query of type 0";

    // The scripts' table decides when the script language differs.
    context.m_ScriptInfo.monsters = context.m_Info.monsters;
    // Only the first monster is renamed, and only in the scripts' copy, so the same query must
    // match while the flag is on and fail once it is off.
    context.m_ScriptInfo.monsters[0].name = L"wilk";
    context.m_bScriptLangDiffers = true;
    corpse.m_Alias = L"##wilk";
    corpse.m_ItemName = L"Wilk";
    EXPECT_TRUE(wolf.Matches(corpse));
    context.m_bScriptLangDiffers = false;
    EXPECT_FALSE(wolf.Matches(corpse));
}

// The stored record of every field, written and read back.
TEST_F(CItemTest, StoredRecordRoundTrip)
{
    // The count and m_Extra have four different bytes each, so a wrong byte order or width would
    // show in the record.
    CItem item(1, 0x01020304u, 0, 0, 0, 0, 0, 0x2B, 2);
    item.m_Extra = 0xA1B2C3D4u;
    CItem corpse(50001, 2, 0, 0, 0, 0, 0, 0x10, 0);
    qv::ISerializable::Start();
    item.Serialize();
    corpse.Serialize();
    ASSERT_EQ(2 * CItem::StoredSize, qv::ISerializable::GetStreamSize());
    // A record is 19 bytes with the low byte first: type 2, count 4, durability 2, weight 2, then
    // one byte each for both damages, armour, flags and material, and m_Extra 4. Durability 30 and
    // weight 60 are the values after iron scaling.
    const unsigned char expected[19] = {0x01, 0x00, 0x04, 0x03, 0x02, 0x01, 30, 0,    60,   0,
                                        2,    8,    0,    0x2B, 2,    0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(0, std::memcmp(expected, qv::ISerializable::GetStream(), 19));
    // The bytes are copied out while the stream is still open, since End closes it.
    std::vector<unsigned char> bytes(qv::ISerializable::GetStream(),
                                     qv::ISerializable::GetStream() + qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();

    qv::ISerializable::Start();
    unsigned char* buffer = new unsigned char[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    qv::ISerializable::SetStream(buffer, static_cast<uint32_t>(bytes.size()));
    // Reading two items in a row also proves that the first one consumes exactly its own record.
    CItem a, b;
    a.Deserialize();
    b.Deserialize();
    EXPECT_FALSE(qv::ISerializable::HadShortRead());
    qv::ISerializable::End();
    // Equality shows that loading takes the stored numbers as they are and does not apply the iron
    // factors a second time.
    EXPECT_EQ(item, a);
    EXPECT_EQ(item.m_Count, a.m_Count);
    EXPECT_EQ(corpse, b);
    EXPECT_EQ(2u, b.m_Count);

    unsigned char image[CItem::ImageSize];
    // Filling with a value other than zero reveals whether WriteImage clears the padding around
    // the record. The record sits at offset 4 and ends before byte 23.
    std::memset(image, 0xEE, sizeof image);
    item.WriteImage(image);
    EXPECT_EQ(0, std::memcmp(expected, image + 4, 19));
    EXPECT_EQ(0, image[0] | image[3] | image[23]);
    CItem fromImage;
    // Noise in the padding must not affect what ReadImage takes from the image.
    image[0] = image[23] = 0x77;
    fromImage.ReadImage(image);
    EXPECT_EQ(item, fromImage);
}

// Opens the stream on a copy of the given bytes. The caller must call End after reading, before
// the stream is started again.
void Feed(const std::vector<unsigned char>& bytes)
{
    qv::ISerializable::Start();
    // At least one byte is allocated, so an empty input still gives a proper block, and the copy
    // is skipped because data() of an empty vector may be null.
    unsigned char* buffer = new unsigned char[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    qv::ISerializable::SetStream(buffer, static_cast<uint32_t>(bytes.size()));
}

// One byte is missing from the 19. The read does not throw and consumes nothing, so all 18 bytes
// are still left. The item, valid before, ends up invalid, unlike a refused record, which throws
// and leaves the item as it was.
TEST_F(CItemTest, TruncatedRecordIsAShortRead)
{
    std::vector<unsigned char> bytes(18, 0);
    bytes[0] = 1;
    Feed(bytes);
    CItem item(1, 4, 0, 0, 0, 0, 0, 0, 0);
    item.Deserialize();
    EXPECT_TRUE(qv::ISerializable::HadShortRead());
    EXPECT_EQ(18u, qv::ISerializable::GetBytesLeft());
    qv::ISerializable::End();
    EXPECT_FALSE(item.IsValid());
}

TEST_F(CItemTest, RecordsOutsideTheTablesAreRefused)
{
    struct Row {
        const char* what;
        uint16_t type;
        uint8_t material;
        bool valid;
    };
    // The context has 160 item types, 10 materials and 2 monsters, so the rows sit on both sides
    // of each limit. Type 49999 falls in the gap between the items and the corpses.
    const Row rows[] = {
        {"last item type", 159, 9, true},       {"item type past the table", 160, 0, false},
        {"below the corpses", 49999, 0, false}, {"last corpse", 50001, 0, true},
        {"corpse past the monsters", 50002, 0, false}, {"material past the table", 1, 10, false},
        {"largest type", 65535, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<unsigned char> bytes(19, 0);
        // Splits the type with the low byte first, so 50001 is written as 0x51 and 0xC3. Byte 14
        // is the material's place in the record.
        bytes[0] = static_cast<unsigned char>(r.type & 0xFF);
        bytes[1] = static_cast<unsigned char>(r.type >> 8);
        bytes[2] = 1;
        bytes[14] = r.material;
        Feed(bytes);
        CItem item(1, 7, 0, 0, 0, 0, 0, 0, 0);
        const CItem before = item;
        if (r.valid) {
            EXPECT_NO_THROW(item.Deserialize());
            EXPECT_EQ(r.type, item.m_Type);
        } else {
            EXPECT_THROW(item.Deserialize(), qv::CException);
            // A refused record must not leave a half-filled item, so the checks have to come
            // before any field is written. The count needs its own line because equality skips it.
            EXPECT_EQ(before, item) << "unchanged";
            EXPECT_EQ(7u, item.m_Count);
            unsigned char image[CItem::ImageSize] = {};
            std::memcpy(image + 4, bytes.data(), 19);
            EXPECT_THROW(item.ReadImage(image), qv::CException);
        }
        qv::ISerializable::End();
    }
    // Without a context there are no tables to check against, so even type 0 is refused. The
    // context is set again below before the fixture is taken down.
    SetGameContext(nullptr);
    Feed(std::vector<unsigned char>(19, 0));
    CItem item;
    EXPECT_THROW(item.Deserialize(), qv::CException) << "no tables without a game context";
    qv::ISerializable::End();
    SetGameContext(&context);
}

} // namespace
