/*
 * Generates locations with CGenesis::Start and checks the cells it wrote. Each test builds a game
 * context first, seeds qv::CRnd, fills a TWorldLocInfo through Cell and hands it over with an
 * empty CLoc, whose maps, items and flags are then read. The seed is reset before each generation,
 * because the random draws decide the layout. The tests go from the terrains and objects a type
 * may use, over a type outside the table and the shape of the forest's multi-cell objects, to
 * whole levels compared with stored dumps.
 */
#include "common/LevelDump.h"
#include "common/TestGameContext.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "items/CItem.h"
#include "world/CGenesis.h"
#include "world/CLoc.h"
#include "world/TWorldLocInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// 27 terrains like the shipped table, and items enough for the forest's drops.
class CGenesisContext : public CTestGameContext {
public:
    // Types 0 to 26 have a terrain entry, which makes 27 the first invalid one for the test below.
    CGenesisContext()
    {
        m_Info.terrains.resize(27);
        m_Info.items.resize(200);
    }
};

class CGenesisTest : public testing::Test {
protected:
    // The C library generator, as the game draws from it.
    void SetUp() override { qv::CRnd::SetGenerator(qv::CRnd::STD); }
    void TearDown() override { qv::CRnd::Release(); }

    static TWorldLocInfo Cell(uint16_t terrain, uint16_t width = 20, uint16_t height = 15)
    {
        TWorldLocInfo cell;
        cell.m_Name = L"Harrowfield";
        cell.m_Width = width;
        cell.m_Height = height;
        cell.m_Terrain = terrain;
        return cell;
    }
};

// Both ends belong to the set: Range(43, 45) gives 43, 44 and 45. last must stay below 65535,
// since id would wrap to 0 and the loop would not end.
std::set<uint16_t> Range(uint16_t first, uint16_t last)
{
    std::set<uint16_t> ids;
    for (uint16_t id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

std::set<uint16_t> Join(std::initializer_list<std::set<uint16_t>> parts)
{
    std::set<uint16_t> ids;
    for (const auto& part : parts)
        ids.insert(part.begin(), part.end());
    return ids;
}

TEST_F(CGenesisTest, EachFamilyWritesItsTerrainsAndObjects)
{
    CGenesisContext game;
    // How many cells carry an object: none, at least one, or each of the 40 x 30 = 1200.
    enum ECover { NONE, SOME, ALL };
    struct Row {
        uint16_t type;
        uint16_t firstTerrain; // the three variants from here
        uint16_t variants;
        std::set<uint16_t> objects;
        ECover cover;
        bool items;
    };
    // The objects are those a type may place, not those it must: a cell with another id fails, a
    // missing id does not. Types 3, 4 and 26 expect terrain 0 alone and no objects, though the
    // location keeps their own number as its base terrain.
    const Row rows[] = {
        {0, 0, 3, Join({Range(43, 45), Range(50, 52), Range(121, 124), Range(70, 75), {178, 190}}), SOME, false},
        {6, 6, 3, Join({Range(170, 177), Range(179, 187), {178, 188, 189, 190, 191, 192}}), SOME, true},
        {12, 12, 3, Range(50, 52), SOME, false},
        {15, 15, 3, {}, NONE, false},
        {18, 18, 3, Join({Range(0, 2), Range(37, 42)}), SOME, false},
        {21, 21, 3, Range(53, 55), ALL, false},
        {3, 0, 1, {}, NONE, false},
        {4, 0, 1, {}, NONE, false},
        {26, 0, 1, {}, NONE, false},
    };
    for (const Row& row : rows) {
        for (int32_t seed : {1, 77, 4096}) {
            SCOPED_TRACE(testing::Message() << "type " << row.type << " seed " << seed);
            qv::CRnd::Reset(seed);
            TWorldLocInfo cell = Cell(row.type, 40, 30);
            CLoc loc;
            CGenesis::Start(&loc, &cell);
            EXPECT_EQ(loc.m_Name, L"Harrowfield");
            EXPECT_EQ(loc.m_Width, 40);
            EXPECT_EQ(loc.m_Height, 30);
            EXPECT_EQ(loc.m_BaseTerrain, row.type);
            EXPECT_EQ(loc.m_Flags, LF_GENERATED | LF_LOADED | LF_OUTSIDE);
            std::set<uint16_t> terrains;
            size_t objects = 0, items = 0;
            for (uint16_t y = 0; y < loc.m_Height; ++y)
                for (uint16_t x = 0; x < loc.m_Width; ++x) {
                    const uint16_t t = loc.m_TerrainMap.At(x, y);
                    ASSERT_GE(t, row.firstTerrain) << x << "," << y;
                    ASSERT_LT(t, row.firstTerrain + row.variants) << x << "," << y;
                    terrains.insert(t);
                    const uint16_t o = loc.m_ObjectMap.At(x, y);
                    if (o != NO_OBJECT) {
                        ++objects;
                        ASSERT_EQ(row.objects.count(o), 1u) << "object " << o << " at " << x << "," << y;
                    }
                    items += loc.GetItemCount(x, y);
                }
            // With the range check above this means that each variant turned up: for type 6 the
            // ids 6, 7 and 8.
            EXPECT_EQ(terrains.size(), row.variants);
            if (row.cover == NONE)
                EXPECT_EQ(objects, 0u);
            else if (row.cover == ALL)
                EXPECT_EQ(objects, 1200u);
            else
                EXPECT_GT(objects, 0u);
            EXPECT_EQ(items > 0, row.items);
            EXPECT_TRUE(loc.m_Monsters.empty());
        }
    }
}

TEST_F(CGenesisTest, InvalidTerrainTypeLeavesTheLocationCreatedButEmpty)
{
    CGenesisContext game;
    qv::CRnd::Reset(5);
    TWorldLocInfo cell = Cell(27);
    CLoc loc;
    try {
        CGenesis::Start(&loc, &cell);
        FAIL() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Invalid terrain type.");
        EXPECT_EQ(e.GetFunction(), L"Create");
    }
    // Size, flags and fill were set before the throw, so the location can still be read; only
    // LF_OUTSIDE is missing from the flags of a finished one.
    EXPECT_EQ(loc.m_Width, 20);
    EXPECT_EQ(loc.m_Height, 15);
    EXPECT_EQ(loc.m_Flags, LF_GENERATED | LF_LOADED);
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            ASSERT_EQ(loc.m_TerrainMap.At(x, y), 0xFFFE);
            ASSERT_EQ(loc.m_ObjectMap.At(x, y), NO_OBJECT);
        }
    // The delete matters if Create returns after all: the object is then freed and the missing
    // exception still reported.
    EXPECT_THROW(delete CGenesis::Create(static_cast<ETerrainType>(0xFFFFu)), qv::CException);
}

// The forest's blocks are placed whole or not at all and never overwritten, so every block
// cell finds the rest of its block around it, except for the part the map edge cuts off. The
// decorations take only free cells, and items lie only on cells without an object.
TEST_F(CGenesisTest, ForestBlocksStayWholeInsideAndAreCutAtTheEdges)
{
    CGenesisContext game;
    struct TBlock {
        uint16_t first, width, height;
    };
    // Ids run through a block row by row, so 170 to 175 are 2 wide and 3 high, 176 and 177 stand
    // one above the other, and 179 to 187 are 3 x 3.
    const TBlock blocks[] = {{170, 2, 3}, {176, 1, 2}, {179, 3, 3}};
    // Collected over all 30 seeds and required at the end; otherwise the check of whole blocks
    // could pass without a block ever meeting an edge.
    bool cutRight = false, cutBottom = false, cutLeft = false, cutTop = false, lone177 = false;
    for (int32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        qv::CRnd::Reset(seed);
        TWorldLocInfo cell = Cell(6);
        CLoc loc;
        CGenesis::Start(&loc, &cell);
        const int w = loc.m_Width, h = loc.m_Height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint16_t o = loc.m_ObjectMap.At(x, y);
                const size_t itemStacks = loc.GetItemCount(x, y);
                if (itemStacks) {
                    ASSERT_EQ(o, NO_OBJECT) << x << "," << y;
                    ASSERT_EQ(itemStacks, 1u);
                    const CItem* item = loc.GetItem(x, y, 0);
                    EXPECT_GE(item->m_Type, 137);
                    EXPECT_LE(item->m_Type, 139);
                    EXPECT_EQ(item->m_Count, 1u);
                }
                // The pair 188 and 189 is held to a stricter rule than the blocks: neither half
                // may be missing, even at the map edge.
                if (o == 188) {
                    ASSERT_TRUE(x + 1 < w && loc.m_ObjectMap.At(x + 1, y) == 189) << x << "," << y;
                }
                if (o == 189) {
                    ASSERT_TRUE(x > 0 && loc.m_ObjectMap.At(x - 1, y) == 188) << x << "," << y;
                }
                for (const TBlock& b : blocks) {
                    if (o < b.first || o >= b.first + b.width * b.height)
                        continue;
                    // Works back from one cell to its block's corner. For 184 at (5, 4) the offset
                    // in the block is 5, thus column 2 and row 1, and the corner is (3, 3). Both
                    // are int because a block cut at the left or top has a negative corner.
                    const int left = x - (o - b.first) % b.width, top = y - (o - b.first) / b.width;
                    for (int r = 0; r < b.height; ++r)
                        for (int c = 0; c < b.width; ++c)
                            if (left + c >= 0 && top + r >= 0 && left + c < w && top + r < h) {
                                ASSERT_EQ(loc.m_ObjectMap.At(left + c, top + r), b.first + r * b.width + c)
                                    << "block of " << o << " at " << x << "," << y;
                            }
                    cutRight |= left + b.width > w;
                    cutBottom |= top + b.height > h;
                    cutLeft |= left < 0;
                    cutTop |= top < 0;
                    // 177 in the top row is the lower half of a block whose 176 fell off the map.
                    lone177 |= o == 177 && y == 0;
                }
            }
    }
    EXPECT_TRUE(cutRight);
    EXPECT_TRUE(cutBottom);
    EXPECT_TRUE(cutLeft);
    EXPECT_TRUE(cutTop);
    EXPECT_TRUE(lone177);
}

// The seed catalogue: every outdoor family on a 20 x 15 location with the shipped tables.
TEST_F(CGenesisTest, SeedCatalogue)
{
    ktest::CContentContext game;
    const struct {
        const char* family;
        uint16_t type;
    } families[] = {
        {"meadow", 0}, {"forest", 6}, {"wasteland", 12}, {"burned", 15}, {"desert", 18}, {"sea", 21}, {"default", 3},
    };
    for (int32_t seed : {1, 1234, 99991}) {
        for (const auto& f : families) {
            // Gives names such as genesis-forest-1234, one stored dump for each of the 7 families
            // and 3 seeds. A change in the order or number of random draws can change the dumps.
            const std::string name = std::string("genesis-") + f.family + "-" + std::to_string(seed);
            SCOPED_TRACE(name);
            qv::CRnd::Reset(seed);
            TWorldLocInfo cell = Cell(f.type);
            CLoc loc;
            CGenesis::Start(&loc, &cell);
            ktest::ExpectGolden(name, ktest::DumpLevel(loc));
        }
    }
}

} // namespace
