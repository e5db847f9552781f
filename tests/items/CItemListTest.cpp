#include "items/CItemList.h"

#include "QVLib/CRnd.h"
#include "items/CItem.h"

#include <gtest/gtest.h>

#include "common/ItemTestTables.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using ktest::CItemTestContext;

// The item tables of the item tests with every type kept out of random choice (occurrence 0),
// so that each test lets in only the types it names.
class CItemRandomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::CRnd::SetGenerator(qv::CRnd::STD);
        for (TItemInfo& info : m_Game.m_Info.items) {
            info.occurrence = 0;
            info.value = 100;
        }
    }
    void TearDown() override { qv::CRnd::Release(); }

    TItemInfo& Type(uint16_t t, uint8_t category, uint8_t occurrence)
    {
        TItemInfo& info = m_Game.m_Info.items[t];
        info.category = category;
        info.occurrence = occurrence;
        return info;
    }

    // The number of draws a call made: how far the C library sequence moved.
    template <typename F> static int DrawsOf(int seed, F&& call)
    {
        qv::CRnd::Reset(seed);
        call();
        const int next = qv::CRnd::Rand(0, 0x7FFFFFFE);
        qv::CRnd::Reset(seed);
        for (int n = 0; n < 5000; ++n)
            if (qv::CRnd::Rand(0, 0x7FFFFFFE) == next)
                return n;
        return -1;
    }

    CItemTestContext m_Game;
};

TEST_F(CItemRandomTest, CategoryDrawGivesTheFirstFittingTypeOfTheTable)
{
    Type(20, 30, 4);
    Type(21, 30, 4);
    Type(22, 30, 4);
    Type(23, 31, 2); // below the range
    Type(24, 31, 6); // above it
    Type(25, 32, 5);
    struct Row {
        const char* what;
        std::vector<uint8_t> categories;
        uint16_t expected;
        int draws; // -1: not counted
    } rows[] = {
        {"three of occurrence 4", {30}, 20, 1},
        {"a category without a fit draws again", {31, 32}, 25, -1},
        {"no fit anywhere: gold after 1000 rounds", {31, 33}, CItem::Gold, 1000},
        {"empty list: gold, no draw", {}, CItem::Gold, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (int seed = 1; seed <= 20; ++seed) {
            qv::CRnd::Reset(seed);
            EXPECT_EQ(CItem::GetRndItemFromCategory(r.categories, 3, 5), r.expected);
        }
        if (r.draws >= 0) {
            EXPECT_EQ(DrawsOf(7, [&] { CItem::GetRndItemFromCategory(r.categories, 3, 5); }), r.draws);
        }
    }
    qv::CRnd::Reset(3);
    EXPECT_EQ(CItem::GetRndItemFromCategory(uint8_t(30), 4, 4), 20);
    EXPECT_EQ(CItem::GetRndItemFromCategory(uint8_t(31), 6, 9), 24);
}

TEST_F(CItemRandomTest, ValueDrawSearchesOutwardForAnOrdinaryType)
{
    const size_t count = m_Game.m_Info.items.size();
    struct Row {
        const char* what;
        std::vector<uint16_t> fitting; // of category 40, value 10
        uint32_t maxValue;
        uint16_t expected; // 0xFFFF: any of fitting
    } rows[] = {
        {"only the last", {static_cast<uint16_t>(count - 1)}, 50, static_cast<uint16_t>(count - 1)},
        {"only the second", {1}, 50, 1},
        {"too dear", {5, 80}, 9, 0},
        {"several", {3, 70, 140}, 50, 0xFFFF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CItemTestContext game;
        for (TItemInfo& info : game.m_Info.items)
            info.occurrence = 0;
        // Decoys of the category: never at random, or unique.
        game.m_Info.items[40].category = 40;
        game.m_Info.items[40].value = 1;
        game.m_Info.items[90].category = 40;
        game.m_Info.items[90].value = 1;
        game.m_Info.items[90].occurrence = 3;
        game.m_Info.items[90].flags = 1;
        for (uint16_t t : r.fitting) {
            game.m_Info.items[t].category = 40;
            game.m_Info.items[t].occurrence = 3;
            game.m_Info.items[t].value = 10;
        }
        for (int seed = 1; seed <= 60; ++seed) {
            qv::CRnd::Reset(seed);
            const uint16_t got = CItem::GetRndItem({40}, r.maxValue, seed % 2 == 0);
            if (r.expected == 0xFFFF)
                EXPECT_NE(std::find(r.fitting.begin(), r.fitting.end(), got), r.fitting.end()) << got;
            else
                EXPECT_EQ(got, r.expected);
        }
    }
}

// With the draws replayed: the search meets s, s + 1, s - 1, s + 2, ... so that of two fitting
// types at equal distance the upper one wins.
TEST_F(CItemRandomTest, ValueDrawTakesTheNearestTypeUpperFirst)
{
    const int32_t n = static_cast<int32_t>(m_Game.m_Info.items.size());
    for (uint16_t t = 0; t < n; t += 2)
        Type(t, 41, 3).value = 10;
    std::set<int> parity;
    for (int seed = 1; seed <= 40; ++seed) {
        qv::CRnd::Reset(seed);
        qv::CRnd::Rand(1, 22);
        const bool upper = qv::CRnd::Chance(1, 6);
        if (!upper)
            qv::CRnd::Rand(12, 22);
        qv::CRnd::Rand(0, 0);
        const int32_t start = qv::CRnd::Rand(0, n - 1);
        qv::CRnd::Reset(seed);
        const uint16_t got = CItem::GetRndItem({41}, 10, true);
        EXPECT_EQ(got, start % 2 == 0 ? start : (start + 1 < n ? start + 1 : start - 1)) << seed;
        parity.insert(start % 2);
    }
    EXPECT_EQ(parity.size(), 2u);
    // Without a list the category is one of 1..22, where nothing fits.
    int none = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        qv::CRnd::Reset(seed);
        none += CItem::GetRndItem({}, 1000, false) == 0;
    }
    EXPECT_EQ(none, 40);
}

TEST_F(CItemRandomTest, JunkList)
{
    CItemList list;
    list.CreateJunkList();
    const uint16_t expected[] = {4, 6, 9, 10, 41, 46, 73, 84, 85, 132, 137, 138, 139, 153};
    ASSERT_EQ(list.m_Items.size(), 14u);
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(list.m_Items[i].m_Type, expected[i]);
        EXPECT_EQ(list.m_Items[i].m_Count, 1u);
        EXPECT_EQ(list.m_Items[i].m_Flags, 0);
        EXPECT_EQ(list.m_Items[i].m_Material, 0);
    }
    list.CreateJunkList();
    EXPECT_EQ(list.m_Items.size(), 28u); // builders append
}

// Food (apple 6) or potions for two draws in three, else the weapon, ring, amulet and scroll
// categories (ring 5, arrow 7); gold first when present.
TEST_F(CItemRandomTest, FirecampLoot)
{
    Type(6, IT_FOOD, 4);
    Type(5, IT_RING, 3);
    Type(7, IT_WPN_THROWN, 5);
    Type(8, IT_RING, 2); // outside the occurrence range
    std::set<size_t> sizes;
    std::set<uint16_t> kinds;
    for (int seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        qv::CRnd::Reset(seed);
        CItemList list;
        list.CreateMonsterFirecampList();
        ASSERT_LE(list.m_Items.size(), 5u);
        sizes.insert(list.m_Items.size());
        for (size_t i = 0; i < list.m_Items.size(); ++i) {
            const CItem& item = list.m_Items[i];
            kinds.insert(item.m_Type);
            if (item.m_Type == CItem::Gold) {
                EXPECT_EQ(i, 0u);
                EXPECT_GE(item.m_Count, 3u);
                EXPECT_LE(item.m_Count, 30u);
            } else {
                EXPECT_TRUE(item.m_Type == 6 || item.m_Type == 5 || item.m_Type == 7) << item.m_Type;
                EXPECT_EQ(item.m_Count, 1u);
            }
        }
    }
    EXPECT_EQ(sizes, (std::set<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(kinds, (std::set<uint16_t>{CItem::Gold, 5, 6, 7}));
}

} // namespace
