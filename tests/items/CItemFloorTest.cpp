#include "items/CItem.h"

#include "world/CLoc.h"

#include <gtest/gtest.h>

#include "common/ItemTestTables.h"

namespace {

// A floor stack destroyed through its reference leaves the cell only when asked to.
TEST(CItemFloorTest, DestroyedStackLeavesTheCellWhenAsked)
{
    ktest::CItemTestContext context;
    CLoc loc;
    loc.CreateLoc(L"test", 20, 15, 0, 0);
    context.m_pCurLoc = &loc;
    struct Row {
        bool remove;
        uint32_t index;
        uint16_t left;
    };
    for (const Row r : {Row{true, 0, 1}, Row{false, 0, 2}, Row{true, 0x10000u, 2}}) {
        SCOPED_TRACE(r.remove);
        loc.RemoveAllItems(3, 4, false);
        ASSERT_TRUE(loc.AddItem(3, 4, CItem(1, 2, 0, 0, 0, 0, 0, 0, 0)));
        ASSERT_TRUE(loc.AddItem(3, 4, CItem(7, 5, 0, 0, 0, 0, 0, 0, 0)));
        CItem* sword = loc.GetItem(3, 4, 0);
        CItemRef ref;
        ref.Set(sword, CItemRef::IRP_FLOOR, r.index, 3, 4);
        sword->AlterDurability(100, 1, CItemRef::IRP_FLOOR, &ref, r.remove);
        ASSERT_EQ(r.left, loc.GetItemCount(3, 4));
        EXPECT_EQ(r.left == 1 ? 7 : 1, loc.GetItem(3, 4, 0)->m_Type);
    }
    context.m_pCurLoc = nullptr;
}

// Food that rots away on the floor through its own reference leaves the cell, and the stack that
// moves up into its place keeps its own ageing counter.
TEST(CItemFloorTest, FoodRottingOffTheCellLeavesTheNextStackAlone)
{
    ktest::CItemTestContext context;
    CLoc loc;
    loc.CreateLoc(L"test", 20, 15, 0, 0);
    context.m_pCurLoc = &loc;
    CItem rotten(6, 1, 0, 0, 0, 0, 0, 0, 0);
    rotten.m_Durability = 1;
    CItem fresh(6, 1, 0, 0, 0, 0, 0, 0, 0);
    fresh.m_Extra = 7;
    ASSERT_TRUE(loc.AddItem(3, 4, rotten));
    ASSERT_TRUE(loc.AddItem(3, 4, fresh));
    ASSERT_EQ(2, loc.GetItemCount(3, 4));
    CItem* first = loc.GetItem(3, 4, 0);
    CItemRef ref;
    ref.Set(first, CItemRef::IRP_FLOOR, 0, 3, 4);
    first->TimeEffects(1800 + 5, 0, CItemRef::IRP_FLOOR, &ref, true);
    ASSERT_EQ(1, loc.GetItemCount(3, 4));
    EXPECT_EQ(5, loc.GetItem(3, 4, 0)->m_Durability);
    EXPECT_EQ(7u, loc.GetItem(3, 4, 0)->m_Extra);
    context.m_pCurLoc = nullptr;
}

} // namespace
