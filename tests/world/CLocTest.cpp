/*
 * Exercises a level's grids and what lies on them: creation and resizing, exploring, item stacks
 * on the floor, gem conversion, item search and the placing of special objects. Each test builds
 * the world context before any level, so the context outlives the levels that work with it. The
 * table-driven tests that change a level make a new one for each row, which keeps the rows
 * independent. Results are read back straight from the public grids or through the item accessors.
 */
#include "common/WorldTestSupport.h"

#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "items/CItem.h"
#include "items/CItemRef.h"
#include "script/TQuestItem.h"
#include "world/CLoc.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using wtest::CWorldContext;

// Durability matters to the tests because stacks of one type with different durability do not
// merge, which lets a test put two stacks of the same type on one cell.
CItem Stack(uint16_t type, uint32_t count, uint16_t durability = 0)
{
    CItem item;
    item.m_Type = type;
    item.m_Count = count;
    item.m_Durability = durability;
    return item;
}

// Counts only cells that hold 255. A cell holding 1, the value Resize gives to added cells, is not
// counted.
int CountExplored(CLoc& loc)
{
    int n = 0;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x)
            n += loc.m_ExploredMap.At(x, y) == 255 ? 1 : 0;
    return n;
}

TEST(CLocTest, NewAndCreatedLocations)
{
    CWorldContext game;
    CLoc loc;
    EXPECT_EQ(loc.m_PendingTarget, -1);
    // Before CreateLoc the grids are 1 x 1, so reading cell (0, 0) works even on a level that was
    // never created.
    EXPECT_EQ(loc.m_TerrainMap.m_Width, 1);
    EXPECT_EQ(loc.m_ItemMap.m_Height, 1);
    EXPECT_TRUE(loc.m_ItemMap.At(0, 0).empty());

    loc.CreateLoc(L"Field", 20, 15, 3, 0);
    EXPECT_EQ(loc.m_Name, L"Field");
    EXPECT_EQ(loc.m_BaseTerrain, 3);
    for (uint16_t y = 0; y < 15; ++y)
        for (uint16_t x = 0; x < 20; ++x) {
            // The base terrain 3 is only remembered at this point; the cells hold 0xFFFE until
            // something fills them.
            EXPECT_EQ(loc.m_TerrainMap.At(x, y), 0xFFFE);
            EXPECT_EQ(loc.m_ObjectMap.At(x, y), NO_OBJECT);
            EXPECT_EQ(loc.m_MonsterMap.At(x, y), NO_MONSTER);
            EXPECT_EQ(loc.m_ExploredMap.At(x, y), 0);
            EXPECT_FALSE(loc.m_SpecialMap.At(x, y).m_Present);
        }
    EXPECT_THROW(loc.m_TerrainMap.At(20, 0), qv::CException);
    EXPECT_EQ(loc.m_LastExitTime, 0u);
    EXPECT_TRUE(loc.m_Monsters.empty());

    loc.m_Effects.emplace_back(LET_LIGHT, 0x80FF0000u);
    loc.m_Flags = LF_GENERATED | LF_OUTSIDE;
    // DestroyLoc drops LF_GENERATED but keeps LF_OUTSIDE, and it leaves the effects alone. The
    // next CreateLoc is what empties the effect list.
    loc.DestroyLoc();
    EXPECT_EQ(loc.m_Width, 0);
    EXPECT_EQ(loc.m_Flags, LF_OUTSIDE);
    EXPECT_EQ(loc.m_Effects.size(), 1u);
    loc.CreateLoc(L"Again", 20, 15, 0, 0);
    EXPECT_TRUE(loc.m_Effects.empty());
    EXPECT_THROW(loc.CreateLoc(L"Zero", 0, 15, 0, 0), qv::CException);
}

TEST(CLocTest, ResizeKeepsCellsWhereTheyWere)
{
    CWorldContext game;
    CLoc loc;
    loc.CreateLoc(L"Field", 20, 15, 2, 0);
    // The far corner of the old map shows whether cells move by coordinates: in a row-by-row
    // layout it is cell 14 * 20 + 19 = 299 before the resize and 14 * 30 + 19 = 439 after it.
    loc.m_TerrainMap.At(19, 14) = 7;
    loc.m_ObjectMap.At(19, 14) = 1;
    loc.m_ExploredMap.At(19, 14) = 0;
    loc.AddItem(19, 14, Stack(5, 3));
    loc.AddRoadSign(3, 4, 1, L"STR_SIGN_A");
    loc.Resize(30, 20);
    EXPECT_EQ(loc.m_Width, 30);
    EXPECT_EQ(loc.m_WayGrid.m_Height, 20);
    EXPECT_EQ(loc.m_TerrainMap.At(19, 14), 7);
    EXPECT_EQ(loc.m_ObjectMap.At(19, 14), 1);
    EXPECT_EQ(loc.m_ExploredMap.At(19, 14), 0);
    EXPECT_EQ(loc.GetItemCount(19, 14), 1);
    EXPECT_EQ(loc.m_SpecialMap.At(3, 4).GetText(), L"STR_SIGN_A");
    // Added cells take the base terrain given to CreateLoc, here 2, and not the 0xFFFE of a new
    // level.
    EXPECT_EQ(loc.m_TerrainMap.At(29, 19), 2);
    EXPECT_EQ(loc.m_ObjectMap.At(25, 3), NO_OBJECT);
    // Added cells start at 1 while the copied corner above kept its 0, so the two checks tell
    // filling from copying.
    EXPECT_EQ(loc.m_ExploredMap.At(20, 0), 1);
    EXPECT_EQ(loc.m_MonsterMap.At(29, 19), NO_MONSTER);

    // Both marks lie outside 20 x 15, the sign in the first column to be cut. Shrinking and
    // growing again must not bring them back, while the item in the kept corner stays through both
    // steps.
    loc.AddItem(25, 18, Stack(5, 1));
    loc.AddRoadSign(20, 3, 1, L"STR_SIGN_B");
    loc.Resize(20, 15);
    EXPECT_THROW(loc.IsAnyItem(25, 18), qv::CException);
    loc.Resize(30, 20);
    EXPECT_FALSE(loc.IsAnyItem(25, 18));
    EXPECT_FALSE(loc.m_SpecialMap.At(20, 3).m_Present);
    EXPECT_EQ(loc.GetItemCount(19, 14), 1);
}

// A large monster across the cut leaves the map whole: none of its cells stays marked on the part
// that is kept, while a creature on that part keeps its cell.
TEST(CLocTest, ResizeTakesOffTheWholeOfALargeCreatureItCuts)
{
    CWorldContext game;
    CLoc loc;
    loc.CreateLoc(L"Field", 30, 20, 0, 0);
    CMonster* kept = loc.AddMonster(0, 3, 3, AI_ATTACK, nullptr);
    // This creature covers 4 x 3 cells, so a cut at width 20 leaves columns 18 and 19 of it on the
    // map and takes 20 and 21 away.
    CMonster* large = loc.AddMonster(2, 18, 5, AI_ATTACK, nullptr);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(loc.m_MonsterMap.At(21, 7), large->m_LocalIndex) << "the block covers 18..21 x 5..7";
    loc.Resize(20, 15);
    // The creature is read after the resize, so it must still exist as an object then; hit points
    // of 0 mark it as gone.
    EXPECT_EQ(large->m_HP, 0);
    for (uint16_t y = 5; y < 8; ++y)
        for (uint16_t x = 18; x < 20; ++x)
            EXPECT_EQ(loc.m_MonsterMap.At(x, y), NO_MONSTER) << x << "," << y;
    EXPECT_NE(kept->m_HP, 0);
    EXPECT_EQ(loc.m_MonsterMap.At(3, 3), kept->m_LocalIndex);
}

TEST(CLocTest, Reveal)
{
    CWorldContext game;
    struct Row {
        const char* name;
        uint16_t flags;
        int x, y, r;
        int explored;
    } rows[] = {
        {"inside", 0, 5, 5, 2, 13},
        {"outside doubles the radius", LF_OUTSIDE, 5, 5, 2, 113 - 2},
        {"corner", 0, 0, 0, 3, 11},
        {"centre off the map", 0, -2, 3, 2, 1},
    };
    // A cell is revealed when dx * dx + dy * dy is at most the squared radius. Radius 2 gives rows
    // of 1, 3, 5, 3 and 1 cells, 13 in all. The outside row expects a disc of radius 6, which has
    // 113 cells, less (-1, 5) and (5, -1) beyond the edges. In the corner a quarter disc of radius
    // 3 has 4 + 3 + 3 + 1 = 11 cells, and from (-2, 3) only (0, 3) is within reach.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLoc loc;
        loc.CreateLoc(L"", 20, 15, 0, row.flags);
        loc.Reveal(row.x, row.y, row.r);
        EXPECT_EQ(CountExplored(loc), row.explored);
    }
    CLoc loc;
    loc.CreateLoc(L"", 20, 15, 0, 0);
    // Without arguments the whole map is revealed, 20 * 15 = 300 cells.
    loc.Reveal();
    EXPECT_EQ(CountExplored(loc), 300);
}

TEST(CLocTest, DebugImage)
{
    CWorldContext game;
    CLoc loc;
    loc.CreateLoc(L"", 3, 2, 0, 0);
    // Without a grid each cell is drawn as a dot.
    EXPECT_EQ(loc.GetDebugImage(nullptr), L"\n  ABC\nA ...\nB ...\n");
    unsigned char row0[3] = {1, 0, 0};
    unsigned char row1[3] = {0, 0, 9};
    // The grid is an array of row pointers, indexed by y first. Any non-zero byte tried here, 1 as
    // well as 9, is drawn as '#'.
    unsigned char* grid[2] = {row0, row1};
    EXPECT_EQ(loc.GetDebugImage(grid), L"\n  ABC\nA #..\nB ..#\n");
}

TEST(CLocTest, DroppingMergesAndSaturates)
{
    CWorldContext game;
    CLoc loc;
    loc.CreateLoc(L"", 20, 15, 0, 0);
    // A stack of no pieces is refused with false and leaves no entry on the cell.
    EXPECT_FALSE(loc.AddItem(1, 1, Stack(5, 0)));
    EXPECT_FALSE(loc.IsAnyItem(1, 1));
    loc.AddItem(1, 1, Stack(5, 7));
    EXPECT_TRUE(loc.AddItem(1, 1, Stack(5, 5)));
    // The durability differs from that of the first stack, so this piece opens a second one
    // instead of making the first 13.
    loc.AddItem(1, 1, Stack(5, 1, 3));
    ASSERT_EQ(loc.GetItemCount(1, 1), 2);
    EXPECT_EQ(loc.GetItem(1, 1, 0)->m_Count, 12u);
    EXPECT_EQ(loc.GetItem(1, 1, 1)->m_Durability, 3);
    // A bad stack index and a cell off the map raise different exceptions.
    EXPECT_THROW(loc.GetItem(1, 1, 2), std::out_of_range);
    EXPECT_THROW(loc.AddItem(20, 1, Stack(5, 1)), qv::CException);

    loc.AddItem(2, 2, Stack(6, 0x20));
    // 0x20 + 0xFFFFFFF0 would wrap to 0x10, and nearly the whole pile would vanish; the count
    // stops at the maximum instead.
    loc.AddItem(2, 2, Stack(6, 0xFFFFFFF0u));
    EXPECT_EQ(loc.GetItem(2, 2, 0)->m_Count, 0xFFFFFFFFu);
}

TEST(CLocTest, RemovingStacks)
{
    CWorldContext game;
    struct Row {
        uint16_t n;
        uint32_t count;
        std::vector<uint32_t> left; // counts of the stacks left, in order
    } rows[] = {
        {1, 3, {1, 2, 9}}, {1, 5, {1, 9}}, {1, 6, {1, 9}}, {1, 0xFFFFFFFFu, {1, 9}},
        {1, 0, {1, 5, 9}}, {3, 1, {1, 5, 9}}, {0xFFFF, 0xFFFFFFFFu, {1, 5, 9}},
    };
    // The cell starts with stacks of 1, 5 and 9. Taking 3 from index 1 leaves 2 there; taking 5 or
    // more removes the entry, and the surplus is not taken from its neighbours. A count of 0 or an
    // index past the end changes nothing and does not throw.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "n " << row.n << " count " << row.count);
        CLoc loc;
        loc.CreateLoc(L"", 20, 15, 0, 0);
        loc.AddItem(4, 4, Stack(1, 1));
        loc.AddItem(4, 4, Stack(2, 5));
        loc.AddItem(4, 4, Stack(3, 9));
        loc.RemoveItem(4, 4, row.n, row.count);
        std::vector<uint32_t> left;
        for (uint16_t i = 0; i < loc.GetItemCount(4, 4); ++i)
            left.push_back(loc.GetItem(4, 4, i)->m_Count);
        EXPECT_EQ(left, row.left);
    }

    CLoc loc;
    loc.CreateLoc(L"", 20, 15, 0, 0);
    loc.AddItem(4, 4, Stack(20, 1, 0));  // a broken sword
    loc.AddItem(4, 4, Stack(20, 1, 40)); // a whole sword
    loc.AddItem(4, 4, Stack(9, 30, 0));  // gold never wears out
    // With true only worn-out pieces go. Durability 0 alone does not decide it, since the gold has
    // 0 as well and stays. The remaining stacks keep their order.
    loc.RemoveAllItems(4, 4, true);
    ASSERT_EQ(loc.GetItemCount(4, 4), 2);
    EXPECT_EQ(loc.GetItem(4, 4, 0)->m_Durability, 40);
    EXPECT_EQ(loc.GetItem(4, 4, 1)->m_Type, 9);
    loc.RemoveAllItems(4, 4, false);
    EXPECT_FALSE(loc.IsAnyItem(4, 4));
}

TEST(CLocTest, GemTransformation)
{
    CWorldContext game;
    struct Row {
        const char* name;
        bool site;
        std::vector<std::pair<uint16_t, uint32_t>> drops;
        std::vector<std::pair<uint16_t, uint32_t>> left;
    } rows[] = {
        {"three make one", true, {{99, 1}, {99, 2}}, {{100, 1}}},
        {"ten carry up two grades", true, {{99, 10}}, {{101, 1}, {99, 1}}},
        {"top grade stays", true, {{103, 3}}, {{103, 3}}},
        {"no site, no change", false, {{99, 3}}, {{99, 3}}},
    };
    // Three gems of one grade become one of the next type number. Ten of type 99 give three of
    // type 100 with one left over, and those three give one of type 101. Type 103 has no higher
    // grade here and is left as it is.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLoc loc;
        loc.CreateLoc(L"", 20, 15, 0, 0);
        // The site has to be placed before the drops, because AddItem itself converts the gems and
        // no other call follows. The other case places a sign, so a special object of the wrong
        // type is covered, too.
        loc.AddSpecialObject(6, 6, row.site ? SOT_GEMSITE : SOT_SIGN, 1, L"", 0);
        for (const auto& drop : row.drops)
            loc.AddItem(6, 6, Stack(drop.first, drop.second));
        std::vector<std::pair<uint16_t, uint32_t>> left;
        for (uint16_t i = 0; i < loc.GetItemCount(6, 6); ++i)
            left.emplace_back(loc.GetItem(6, 6, i)->m_Type, loc.GetItem(6, 6, i)->m_Count);
        EXPECT_EQ(left, row.left);
    }
}

TEST(CLocTest, FindingItems)
{
    CWorldContext game;
    CLoc loc;
    loc.CreateLoc(L"", 20, 15, 0, 0);
    loc.AddItem(3, 3, Stack(7, 2));
    loc.AddItem(3, 3, Stack(8, 4));
    loc.AddItem(3, 3, Stack(7, 3, 5));
    // AddItem refuses an empty stack, so this one is put into the cell directly. The search must
    // skip it.
    loc.m_ItemMap.At(3, 3).push_back(Stack(7, 0, 6));
    TQuestItem query(7);
    // The list starts with one entry and the total with 99 to show that FindItem appends to the
    // list but sets the total anew, to 2 + 3 = 5.
    std::vector<CItemRef> refs(1);
    uint32_t total = 99;
    loc.FindItem(3, 3, query, refs, total);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(refs[1].m_Index, 0u);
    EXPECT_EQ(refs[2].m_Index, 2u);
    EXPECT_EQ(refs[2].m_Place, CItemRef::IRP_FLOOR);
    // The reference points at the stack on the floor, not at a copy of it.
    EXPECT_EQ(refs[2].m_pItem, loc.GetItem(3, 3, 2));
    EXPECT_EQ(refs[2].m_X, 3);

    // The total stops at the largest count instead of wrapping, so the hero standing on the
    // stacks has the item.
    loc.AddItem(4, 4, Stack(7, 0x80000000u));
    // The two counts add up to exactly 2^32, which would wrap to 0 and make even a query for one
    // piece fail.
    loc.AddItem(4, 4, Stack(7, 0x80000000u, 5));
    refs.clear();
    loc.FindItem(4, 4, query, refs, total);
    EXPECT_EQ(refs.size(), 2u);
    EXPECT_EQ(total, 0xFFFFFFFFu);
    CHero hero;
    hero.m_PosX = 4;
    hero.m_PosY = 4;
    game.m_pHero = &hero;
    game.m_pCurLoc = &loc;
    query.m_Count = 1;
    EXPECT_TRUE(hero.HasItem(query));
    // The hero and the level are destroyed before the world context, so it must not keep pointers
    // to them.
    game.m_pHero = nullptr;
    game.m_pCurLoc = nullptr;
}

TEST(CLocTest, PlacingSpecialObjects)
{
    CWorldContext game;
    CLoc loc;
    loc.CreateLoc(L"", 20, 15, 0, 0);
    // Placing a special object must clear the ordinary object on its cell.
    loc.m_ObjectMap.At(2, 2) = 5;
    loc.AddPortal(19, 2, 2, L"Town.map", (7u << 16) | 5u);
    const TSpecialObject& portal = loc.m_SpecialMap.At(2, 2);
    EXPECT_EQ(loc.m_ObjectMap.At(2, 2), NO_OBJECT);
    EXPECT_EQ(portal.m_Type, SOT_PORTAL);
    EXPECT_EQ(portal.GetText(), L"Town.map");
    EXPECT_EQ(portal.m_Param, 0x70005u);

    loc.AddDoor(3, 3, 30, 0xFFFE, true, true, true, TT_FREEZE);
    const TSpecialObject& door = loc.m_SpecialMap.At(3, 3);
    EXPECT_EQ(door.m_Param, DOOR_CLOSED | DOOR_LOCKED | DOOR_TRAPPED | 0xFFFEu);
    EXPECT_EQ(door.m_Bytes, (std::vector<unsigned char>{2, 0, 0, 0, 1}));
    // Placing a second door on the cell replaces the first in place, so the reference taken above
    // sees the new values. With all three switches false no trap bytes remain, although a trap
    // type is passed.
    loc.AddDoor(3, 3, 32, 7, false, false, false, TT_EXPLODE);
    EXPECT_EQ(door.m_Param, 7u);
    EXPECT_TRUE(door.m_Bytes.empty());

    loc.AddGenerator(4, 4, GT_FIRECAMP, 12, 2, 5);
    EXPECT_EQ(loc.m_SpecialMap.At(4, 4).m_Value, 99);
    // The last six bytes are the arguments 12, 2 and 5, each in two bytes with the low byte first.
    EXPECT_EQ(loc.m_SpecialMap.At(4, 4).m_Bytes, (std::vector<unsigned char>{1, 0, 0, 0, 12, 0, 2, 0, 5, 0}));
    loc.AddGenerator(4, 4, GT_CREATURES, 12, 2, 5);
    EXPECT_EQ(loc.m_SpecialMap.At(4, 4).m_Value, 0);

    loc.RemoveSpecialObject(2, 2);
    // Removal clears the present mark and the bytes but leaves the old type, so a reader must look
    // at m_Present before trusting m_Type.
    EXPECT_FALSE(portal.m_Present);
    EXPECT_TRUE(portal.m_Bytes.empty());
    EXPECT_EQ(portal.m_Type, SOT_PORTAL);

    EXPECT_THROW(loc.AddPortal(19, 20, 0, L"x", 0), qv::CException);
    EXPECT_THROW(loc.AddDoor(0, 15, 30, 0, true, false, false, TT_GAS), qv::CException);
    const TSpecialObject dummy = CLoc::GetDummySpecialObject();
    EXPECT_FALSE(dummy.m_Present);
    EXPECT_EQ(dummy.m_Type, 0);
}

TEST(CLocTest, PortalPairsAndObjectHeadings)
{
    CWorldContext game;
    struct Pair {
        uint16_t a, b;
        bool match;
    } pairs[] = {{35, 19, true}, {19, 35, true}, {18, 36, true}, {18, 35, false}, {19, 36, false}, {18, 18, false}};
    // Types 19 and 35 belong together, as do 18 and 36, in either order. A type never pairs with
    // itself in the case tried.
    for (const Pair& p : pairs)
        EXPECT_EQ(IsMatchingPortalTypes(p.a, p.b), p.match) << p.a << " " << p.b;

    CLoc loc;
    loc.CreateLoc(L"", 20, 15, 0, 0);
    loc.m_ObjectMap.At(5, 5) = 220;
    // Starts with a real heading, so the first HEAD_NONE must have been written by the call.
    EHeading heading = HEAD_E;
    // The object stands only on (5, 5). From that cell it is found just when the last argument is
    // true, from the diagonal neighbour (6, 6) even when it is false, and from the distant (0, 0)
    // not at all.
    loc.FindObjHeading(220, heading, 5, 5, false);
    EXPECT_EQ(heading, HEAD_NONE);
    loc.FindObjHeading(220, heading, 5, 5, true);
    EXPECT_NE(heading, HEAD_NONE);
    loc.FindObjHeading(220, heading, 6, 6, false);
    EXPECT_NE(heading, HEAD_NONE);
    loc.FindObjHeading(220, heading, 0, 0, true);
    EXPECT_EQ(heading, HEAD_NONE);
}

} // namespace
