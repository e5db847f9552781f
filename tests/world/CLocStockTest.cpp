#include "common/LevelDump.h"
#include "common/MapPainter.h"
#include "common/WorldTestSupport.h"

#include "QVLib/CRnd.h"
#include "creatures/CMonster.h"
#include "items/CItem.h"
#include "world/CLoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using wtest::CWorldContext;

constexpr uint16_t StrengthTypes = 30; // strength position i holds monster type i

// A level of 40 x 30 open cells, thirty small monster types ranked by their number, and the item
// table of the world tests with every type kept out of random choice unless a test lets it in.
class CLocStockTest : public testing::Test {
protected:
    void SetUp() override
    {
        qv::CRnd::SetGenerator(qv::CRnd::STD);
        m_Game.m_Info.monsters.resize(StrengthTypes);
        for (TMonsterInfo& m : m_Game.m_Info.monsters) {
            m.hp = 10;
            m.flags = 0;
        }
        for (uint16_t t = 0; t < StrengthTypes; ++t)
            m_Game.m_MonStrength.push_back({t, float(t)});
        for (TItemInfo& info : m_Game.m_Info.items)
            info.occurrence = 0;
        wtest::OpenMap(m_Loc, 40, 30);
    }
    void TearDown() override
    {
        m_Loc.DestroyLoc();
        qv::CRnd::Release();
    }

    TItemInfo& Type(uint16_t t, uint8_t category, uint8_t occurrence)
    {
        TItemInfo& info = m_Game.m_Info.items[t];
        info.category = category;
        info.occurrence = occurrence;
        return info;
    }

    // Every item on the level, after GenerateItems on a fresh open map for each seed.
    std::vector<CItem> ItemsOver(float depth, int seeds)
    {
        std::vector<CItem> all;
        for (int seed = 1; seed <= seeds; ++seed) {
            wtest::OpenMap(m_Loc, 40, 30);
            qv::CRnd::Reset(seed);
            m_Loc.GenerateItems(depth);
            for (uint16_t y = 0; y < 30; ++y)
                for (uint16_t x = 0; x < 40; ++x)
                    for (const CItem& item : m_Loc.m_ItemMap.At(x, y))
                        all.push_back(item);
        }
        return all;
    }

    CWorldContext m_Game;
    CLoc m_Loc;
};

// The positions of the strength list that monsters come from, by depth (last position 29).
TEST_F(CLocStockTest, MonstersComeFromAWindowOfTheStrengthList)
{
    struct Row {
        float depth;
        uint16_t first, last;
    } rows[] = {
        {1.0f, 28, 29},       // the deepest level: the strongest two
        {1.0f / 6, 2, 6},     // p 16.7: step back 2, spread 4 from trunc(4.83 - 2)
        {0.05f, 0, 2},        // p 5: step back 1, spread 2, start 0.45 truncated
        {0.3f, 6, 10},        // p 30: step back 2, spread 4
        {0.6f, 16, 18},       // p 60: step back 1, spread 2
        {0.8f, 23, 24},       // p 80: no step back, spread 1
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        std::set<uint16_t> types;
        for (int seed = 1; seed <= 10; ++seed) {
            wtest::OpenMap(m_Loc, 40, 30);
            qv::CRnd::Reset(seed);
            m_Loc.GenerateMonsters(r.depth);
            ASSERT_EQ(m_Loc.m_Monsters.size(), 20u);
            for (const CMonster* m : m_Loc.m_Monsters) {
                types.insert(m->m_MonType);
                EXPECT_EQ(m->m_Activity, AI_ATTACK);
                EXPECT_TRUE(m->IsEnemyOf(HERO_ID));
                EXPECT_EQ(m_Loc.m_MonsterMap.At(uint16_t(m->m_Pos.x), uint16_t(m->m_Pos.y)), m->m_LocalIndex);
            }
        }
        EXPECT_EQ(*types.begin(), r.first);
        EXPECT_EQ(*types.rbegin(), r.last);
    }
}

// Persons (family 255) stay in the strength list but never come from stocking: the window is taken
// over the list without them, and a list of persons alone stocks nothing.
TEST_F(CLocStockTest, PersonsNeverComeFromStocking)
{
    for (uint16_t t : {3, 4, 5})
        m_Game.m_Info.monsters[t].family = 255;
    struct Row {
        float depth;
        std::set<uint16_t> types;
    } rows[] = {
        {1.0f / 6, {2, 6, 7, 8, 9}}, // 27 types left, last position 26: positions 2..6
        {1.0f, {28, 29}},            // the strongest two of those left
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        std::set<uint16_t> types;
        for (int seed = 1; seed <= 20; ++seed) {
            wtest::OpenMap(m_Loc, 40, 30);
            qv::CRnd::Reset(seed);
            m_Loc.GenerateMonsters(r.depth);
            ASSERT_EQ(m_Loc.m_Monsters.size(), 20u);
            for (const CMonster* m : m_Loc.m_Monsters)
                types.insert(m->m_MonType);
        }
        EXPECT_EQ(types, r.types);
    }
    EXPECT_EQ(m_Game.m_MonStrength.size(), size_t(StrengthTypes)) << "the strength list stays whole";

    for (TMonsterInfo& m : m_Game.m_Info.monsters)
        m.family = 255;
    wtest::OpenMap(m_Loc, 40, 30);
    m_Loc.GenerateMonsters(0.5f);
    EXPECT_TRUE(m_Loc.m_Monsters.empty());
}

// Doors and portals never get a monster, but open ones may get items; walls and closed doors
// get neither.
TEST_F(CLocStockTest, CellsForMonstersAndItems)
{
    for (uint16_t t = 20; t < 30; ++t)
        Type(t, 18, 3);
    const auto paint = [this] {
        wtest::OpenMap(m_Loc, 40, 30);
        for (uint16_t y = 0; y < 30; ++y)
            for (uint16_t x = 0; x < 40; ++x)
                wtest::PaintCell(m_Loc, x, y, "op#d"[(x + y) % 4]);
        for (uint16_t x = 0; x < 40; ++x)
            m_Loc.RemoveSpecialObject(x, 29); // the only plain floor: the bottom row
        for (uint16_t x = 0; x < 40; ++x)
            m_Loc.m_ObjectMap.At(x, 29) = NO_OBJECT;
    };
    int onDoors = 0, onPortals = 0;
    for (int seed = 1; seed <= 10; ++seed) {
        paint();
        qv::CRnd::Reset(seed);
        m_Loc.GenerateMonsters(0.5f);
        ASSERT_EQ(m_Loc.m_Monsters.size(), 20u);
        for (const CMonster* m : m_Loc.m_Monsters)
            EXPECT_EQ(m->m_Pos.y, 29);
        m_Loc.GenerateItems(1.0f);
        for (uint16_t y = 0; y < 29; ++y)
            for (uint16_t x = 0; x < 40; ++x) {
                const char c = "op#d"[(x + y) % 4];
                const size_t n = m_Loc.m_ItemMap.At(x, y).size();
                if (c == '#' || c == 'd') {
                    EXPECT_EQ(n, 0u) << x << "," << y;
                }
                onDoors += c == 'o' ? int(n) : 0;
                onPortals += c == 'p' ? int(n) : 0;
            }
    }
    EXPECT_GT(onDoors, 0);
    EXPECT_GT(onPortals, 0);
}

// Fewer free cells than monsters: the search ends, one monster per cell.
TEST_F(CLocStockTest, FullLevelTakesFewerMonsters)
{
    const std::vector<std::pair<uint16_t, uint16_t>> open = {{1, 1}, {5, 9}, {39, 29}, {20, 15}, {0, 28}};
    wtest::WallsBut(m_Loc, open);
    qv::CRnd::Reset(5);
    m_Loc.GenerateMonsters(1.0f);
    ASSERT_EQ(m_Loc.m_Monsters.size(), open.size());
    for (const auto& c : open)
        EXPECT_NE(m_Loc.m_MonsterMap.At(c.first, c.second), NO_MONSTER);

    wtest::WallsBut(m_Loc, {});
    m_Loc.GenerateMonsters(1.0f);
    EXPECT_EQ(m_Loc.m_Monsters.size(), open.size());
    m_Game.m_MonStrength.clear();
    wtest::OpenMap(m_Loc, 40, 30);
    m_Loc.GenerateMonsters(1.0f);
    EXPECT_TRUE(m_Loc.m_Monsters.empty());
}

// One open cell; its first two draws decide: an item with Chance(1, 100), and u over the class
// weights of depth 1.0 (class 1 up to 10). Class 1 has no type, so u of 10 or less gives nothing.
TEST_F(CLocStockTest, EmptyClassLeavesTheCellEmpty)
{
    Type(20, 18, 2);
    Type(21, 18, 3);
    Type(22, 18, 4);
    Type(23, 18, 5);
    int empty = 0, filled = 0;
    for (int seed = 1; seed <= 30000 && (empty < 5 || filled < 5); ++seed) {
        qv::CRnd::Reset(seed);
        if (!qv::CRnd::Chance(1, 100))
            continue;
        const int32_t u = qv::CRnd::Rand(1, 100);
        wtest::OpenMap(m_Loc, 20, 15);
        wtest::WallsBut(m_Loc, {{5, 5}});
        qv::CRnd::Reset(seed);
        m_Loc.GenerateItems(1.0f);
        const std::vector<CItem>& cell = m_Loc.m_ItemMap.At(5, 5);
        EXPECT_EQ(cell.size(), u > 10 ? 1u : 0u) << "seed " << seed << " u " << u;
        (u > 10 ? filled : empty) += 1;
    }
    EXPECT_GE(empty, 5);
    EXPECT_GE(filled, 5);
}

// Casts (146) and moulds (158) name a castable type (category 1 or 7, occurring); a cast has a
// material from 2 up, a mould none. Unique types never come.
TEST_F(CLocStockTest, CastsAndMoulds)
{
    Type(CItem::Cast, 18, 4);
    Type(CItem::Mould, 18, 5);
    Type(30, 1, 7); // castable, but of no class that is drawn
    Type(31, 7, 6);
    Type(32, 1, 0); // never occurs: not castable
    Type(40, 18, 4).flags = 1;
    struct Row {
        const char* what;
        size_t materials;
    } rows[] = {{"ten materials", 10}, {"two materials", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_Game.m_Info.materials.resize(r.materials);
        std::set<uint16_t> types, extras, materials;
        for (const CItem& item : ItemsOver(1.0f, 6)) {
            types.insert(item.m_Type);
            extras.insert(static_cast<uint16_t>(item.m_Extra));
            EXPECT_EQ(item.m_Count, 1u);
            if (item.m_Type == CItem::Cast)
                materials.insert(item.m_Material);
            else
                EXPECT_EQ(item.m_Material, 0);
        }
        EXPECT_EQ(types, (std::set<uint16_t>{CItem::Cast, CItem::Mould}));
        EXPECT_EQ(extras, (std::set<uint16_t>{30, 31}));
        if (r.materials == 10) {
            EXPECT_GE(*materials.begin(), 2);
            EXPECT_LE(*materials.rbegin(), 9);
            EXPECT_GT(materials.size(), 4u);
        } else {
            EXPECT_EQ(materials, (std::set<uint16_t>{0}));
        }
    }
    // No castable type: neither comes.
    Type(30, 1, 0);
    Type(31, 7, 0);
    EXPECT_TRUE(ItemsOver(1.0f, 3).empty());
}

TEST_F(CLocStockTest, CountsByTypeAndDepth)
{
    Type(CItem::Gold, 18, 5);
    Type(7, 5, 4);   // thrown: 1..6
    Type(153, 18, 4); // torches: 1..6
    Type(25, 22, 3); // lights: 5..10, or 10..100 one time in three
    struct Row {
        float depth;
        uint32_t mostGold;
    } rows[] = {{0.2f, 50}, {1.0f / 6, 41}, {1.0f, 250}, {0.001f, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        uint32_t most = 0;
        std::set<uint32_t> lights;
        for (const CItem& item : ItemsOver(r.depth, 8)) {
            uint32_t lo = 1, hi = 6;
            if (item.m_Type == CItem::Gold) {
                hi = r.mostGold;
                most = std::max(most, item.m_Count);
            } else if (item.m_Type == 25) {
                lo = 5;
                hi = 100;
                lights.insert(item.m_Count > 10 ? 1 : 0);
            }
            EXPECT_GE(item.m_Count, lo) << item.m_Type;
            EXPECT_LE(item.m_Count, hi) << item.m_Type;
        }
        EXPECT_GE(most, r.mostGold * 7 / 10);
        EXPECT_EQ(lights.size(), 2u);
    }
}

// One stocked level with the shipped tables, as text.
TEST(CLocStockGolden, StockedLevel)
{
    ktest::CContentContext game;
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    qv::CRnd::Reset(0x9791FF);
    CLoc loc;
    loc.CreateLoc(L"Stocked", 40, 30, 0, LF_GENERATED);
    constexpr uint16_t Wall = 3;
    for (uint16_t y = 0; y < 30; ++y)
        for (uint16_t x = 0; x < 40; ++x) {
            loc.m_TerrainMap.At(x, y) = 1;
            const bool border = x == 0 || y == 0 || x == 39 || y == 29;
            const bool inner = x == 20 && y != 15;
            if (border || inner)
                loc.m_ObjectMap.At(x, y) = Wall;
        }
    loc.AddGenerator(30, 20, GT_FIRECAMP, 4, 2, 4);
    loc.GenerateMonsters(1.0f / 6);
    loc.GenerateItems(1.0f / 6);
    for (int i = 0; i < 8 && loc.m_Monsters.size() == 20; ++i) // until the firecamp fires
        loc.RunGenerators();
    EXPECT_GT(loc.m_Monsters.size(), 20u);
    ktest::ExpectGolden("stocked-level", ktest::DumpLevel(loc));
    loc.DestroyLoc();
    qv::CRnd::Release();
}

} // namespace
