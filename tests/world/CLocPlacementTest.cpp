/*
 * Checks how CLoc puts creatures and the hero on a map: single creatures, followers and large
 * blocks, the hero's arrival, summoning, generators and encounters. The fixtures join a world
 * context, a hero, an area record and one location, so code that reaches for the game state finds
 * them. Cases repaint the map with OpenMap, WallsBut or PaintMap, seed CRnd, call the location,
 * then read the creature list, the monster map and the relations between creatures. Where an
 * outcome depends on chance, a test either repeats the same draws beforehand and reseeds, or runs
 * through many seeds.
 */
#include "common/MapPainter.h"
#include "common/WorldTestSupport.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "items/CItemList.h"
#include "world/CLoc.h"
#include "world/TWorldLocInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

using wtest::CWorldContext;

constexpr uint16_t Rat = 0;
constexpr uint16_t Person = 1;
constexpr uint16_t Beast = 2; // large: a 4 x 3 block
constexpr uint32_t Hour = 3600;

// A slot in the list may be null or hold a creature with 0 hit points, so counting slots alone
// would count too many.
bool Alive(const CMonster* m)
{
    return m && m->m_HP != 0;
}

size_t LivingCount(const CLoc& loc)
{
    return static_cast<size_t>(std::count_if(loc.m_Monsters.begin(), loc.m_Monsters.end(), Alive));
}

// A 40 x 30 open location in a generated area of level 10, the hero on (1, 1) outside it.
class CLocPlacementTest : public testing::Test {
protected:
    void SetUp() override
    {
        qv::CRnd::SetGenerator(qv::CRnd::STD);
        qv::CRnd::Reset(0x9791FF);
        m_Game.m_Info.monsters[Person].family = 255;
        m_Game.m_pHero = &m_Hero;
        m_Game.m_State = GS_PLAYING;
        m_Area.m_RandomKind = 1;
        m_Area.m_Level = 10;
        wtest::OpenMap(m_Loc, 40, 30);
        m_Loc.m_pWorldLoc = &m_Area;
        m_Hero.m_PosX = 1;
        m_Hero.m_PosY = 1;
    }
    void TearDown() override
    {
        // The location is emptied while the hero and the context still exist. The context is
        // declared first and so outlives the other members, which is why its pointers to them are
        // cleared here.
        m_Loc.DestroyLoc();
        m_Game.m_pHero = nullptr;
        m_Game.m_pCurLoc = nullptr;
        qv::CRnd::Release();
    }

    CMonster* Put(uint16_t type, uint16_t x, uint16_t y)
    {
        return m_Loc.AddMonster(type, x, y, AI_IDLE, nullptr);
    }

    CWorldContext m_Game;
    CHero m_Hero;
    TWorldLocInfo m_Area;
    CLoc m_Loc;
};

// Only a dead creature's slot is taken again; an inactive living one keeps its slot.
TEST_F(CLocPlacementTest, NewCreaturesTakeDeadSlotsOnly)
{
    // The expected value is the slot of the creature added last. Three rats fill slots 0 to 2
    // except in the first row, so without a dead one the newcomer gets slot 3, even when slot 0 is
    // inactive.
    struct Row {
        const char* what;
        int dead;     // index of the creature with 0 hit points, -1 none
        int inactive; // index of a living creature taken off the map, -1 none
        uint16_t expected;
    } rows[] = {
        {"empty list", -1, -1, 0},
        {"three living", -1, -1, 3},
        {"third dead", 2, -1, 2},
        {"second inactive, third dead", 2, 1, 2},
        {"first inactive", -1, 0, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        wtest::OpenMap(m_Loc, 40, 30);
        m_Hero.m_Friends.clear();
        if (r.expected != 0 || r.dead >= 0)
            for (uint16_t i = 0; i < 3; ++i)
                Put(Rat, static_cast<uint16_t>(5 + i), 5);
        if (r.inactive >= 0)
            m_Loc.m_Monsters[r.inactive]->m_Present = 0;
        // An id follows from the slot, so a newcomer in a dead creature's slot gets the same id.
        // The id is read before the removal and entered as the hero's friend and as the first
        // creature's enemy, to see both relations dropped.
        uint32_t deadId = 0;
        if (r.dead >= 0) {
            CMonster* dead = m_Loc.m_Monsters[r.dead];
            deadId = dead->m_ID;
            m_Hero.AddFriend(deadId);
            m_Loc.m_Monsters[0]->AddEnemy(deadId);
            m_Loc.RemoveMonster(static_cast<uint16_t>(dead->m_Pos.x), static_cast<uint16_t>(dead->m_Pos.y));
        }
        CMonster* added = m_Loc.AddMonster(Rat, 20, 20, AI_ATTACK, nullptr);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->m_LocalIndex, r.expected);
        EXPECT_EQ(added->m_ID, m_Loc.GetMonsterID(r.expected));
        EXPECT_EQ(m_Loc.m_Monsters[r.expected], added);
        EXPECT_EQ(m_Loc.m_MonsterMap.At(20, 20), r.expected);
        EXPECT_EQ(added->m_Present, 1);
        EXPECT_EQ(added->m_Activity, AI_ATTACK);
        EXPECT_TRUE(added->IsEnemyOf(HERO_ID));
        if (r.inactive >= 0) {
            EXPECT_NE(m_Loc.m_Monsters[r.inactive], added);
        }
        if (r.dead >= 0) {
            // The id now names the newcomer; the dead creature's relations are gone.
            EXPECT_FALSE(m_Hero.IsFriendOf(deadId));
            EXPECT_FALSE(m_Loc.m_Monsters[0]->IsEnemyOf(deadId));
        }
    }
    CMonster* idle = m_Loc.AddMonster(Rat, 21, 20, AI_ROAM, nullptr);
    EXPECT_EQ(idle->m_Activity, AI_ROAM);
    EXPECT_TRUE(idle->m_Enemies.empty());
}

TEST_F(CLocPlacementTest, ADeadNpcsSlotLeavesTheNpcList)
{
    wtest::Write("Data/Scripts/npc.k", "");
    CNpc* npc = m_Loc.AddNPC(CNpc(L"Brisca", L"npc.k", Person, 5, 5, AI_IDLE));
    ASSERT_EQ(m_Game.m_NPCs.size(), 1u);
    EXPECT_EQ(npc->m_NpcIndex, 0);
    m_Loc.RemoveNPC(5, 5);
    CMonster* added = Put(Rat, 6, 6);
    EXPECT_EQ(added->m_LocalIndex, 0);
    // The entry is still there and null, not erased, so later entries would keep the position that
    // m_NpcIndex records.
    EXPECT_EQ(m_Game.m_NPCs[0], nullptr);
}

// A follower takes the first open, free neighbour in direction order 1 to 8.
TEST_F(CLocPlacementTest, FollowerTakesTheFirstOpenFreeNeighbour)
{
    // Cell (2, 1) is open in each map and yet never chosen, because only its eight neighbours
    // count. In the second map both (1, 0) and (1, 1) are free, and the north-west one wins as
    // direction 1.
    struct Row {
        const char* what;
        std::vector<std::string> map; // the follower arrives next to the centre (2, 1)
        int x, y;                     // -1: no room
    } rows[] = {
        {"only west open", {"#####", "#..##", "#####"}, 1, 1},
        {"north-west before west", {"#.###", "#..##", "#####"}, 1, 0},
        {"closed door is not open", {"#####", "#d.##", "#####"}, -1, -1},
        {"open door is open", {"###o#", "##.##", "#####"}, 3, 0},
        {"no room", {"#####", "##.##", "#####"}, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        wtest::PaintMap(m_Loc, r.map);
        CMonster follower;
        follower.Create(Rat, 30, 30);
        follower.m_ID = 0x50007;
        // The creature is handed over ready-made, so the type is given as 0xFFFF. On success the
        // same pointer comes back; on failure the result is null and the follower keeps its old
        // position.
        CMonster* placed = m_Loc.AddMonster(0xFFFF, 2, 1, AI_IDLE, &follower);
        if (r.x < 0) {
            EXPECT_EQ(placed, nullptr);
            EXPECT_EQ(follower.m_Pos, qv::CPoint(30, 30));
            EXPECT_TRUE(m_Loc.m_Monsters.empty());
            continue;
        }
        ASSERT_EQ(placed, &follower);
        EXPECT_EQ(follower.m_Pos, qv::CPoint(r.x, r.y));
        EXPECT_EQ(follower.m_LocalIndex, 0);
        EXPECT_EQ(follower.m_ID, m_Loc.GetMonsterID(0));
        EXPECT_EQ(m_Loc.m_MonsterMap.At(static_cast<uint16_t>(r.x), static_cast<uint16_t>(r.y)), 0);
        m_Loc.m_Monsters.clear(); // the follower lives on the stack
    }
    // A neighbour that another creature holds is not free.
    wtest::PaintMap(m_Loc, {"#####", "#..##", "#####"});
    Put(Rat, 1, 1);
    CMonster follower;
    follower.Create(Rat, 30, 30);
    EXPECT_EQ(m_Loc.AddMonster(0xFFFF, 2, 1, AI_IDLE, &follower), nullptr);
}

TEST_F(CLocPlacementTest, LargeCreatureTakesItsBlock)
{
    CMonster* beast = Put(Beast, 10, 5);
    ASSERT_NE(beast, nullptr);
    // The position is the block's top left cell: from (10, 5) it covers x 10 to 13 and y 5 to 7.
    // The loop also reads the ring around it, which must stay empty.
    for (uint16_t y = 4; y <= 8; ++y)
        for (uint16_t x = 9; x <= 14; ++x) {
            const bool inBlock = x >= 10 && x <= 13 && y >= 5 && y <= 7;
            EXPECT_EQ(m_Loc.m_MonsterMap.At(x, y), inBlock ? beast->m_LocalIndex : NO_MONSTER) << x << "," << y;
        }
    // A block past the edge is refused before the creature joins the list.
    EXPECT_THROW(Put(Beast, 37, 5), qv::CException);
    // From y 28 three rows would end at 30, one past the last row 29; in the same way four columns
    // from x 37 end at 40.
    EXPECT_THROW(Put(Beast, 10, 28), qv::CException);
    EXPECT_EQ(m_Loc.m_Monsters.size(), 1u);
}

TEST_F(CLocPlacementTest, HeroArrivesNearTheTopLeftCorner)
{
    // A few walls and creatures in the area the hero is drawn into.
    for (uint16_t x = 1; x <= 18; x += 2)
        m_Loc.m_ObjectMap.At(x, 3) = 0;
    Put(Rat, 4, 4);
    for (int seed = 1; seed <= 50; ++seed) {
        qv::CRnd::Reset(seed);
        m_Hero.m_ViewX = 7;
        m_Hero.m_ViewY = 9;
        ASSERT_TRUE(m_Loc.SetUpRndHeroPos());
        const uint16_t x = m_Hero.m_PosX, y = m_Hero.m_PosY;
        // The area is x 1 to 18 and y 1 to 13, both ends included; the view set to (7, 9) above
        // must go back to (0, 0).
        EXPECT_TRUE(x >= 1 && x <= 18 && y >= 1 && y <= 13) << x << "," << y;
        EXPECT_FALSE(y == 3 && x % 2 == 1);
        EXPECT_FALSE(x == 4 && y == 4);
        EXPECT_EQ(m_Hero.m_ViewX, 0);
        EXPECT_EQ(m_Hero.m_ViewY, 0);
    }
    EXPECT_EQ(m_Loc.m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY), NO_MONSTER); // the caller marks it

    // The one cell left open is found.
    wtest::WallsBut(m_Loc, {{18, 13}});
    // (18, 13) is the far corner of that area, so this also proves that the upper limits belong to
    // it.
    EXPECT_TRUE(m_Loc.SetUpRndHeroPos());
    EXPECT_EQ(m_Hero.m_PosX, 18);
    EXPECT_EQ(m_Hero.m_PosY, 13);

    // No cell: false, and the hero stays where he was.
    wtest::WallsBut(m_Loc, {{0, 0}, {19, 14}, {5, 20}});
    // Each open cell is outside the area: (0, 0) and (19, 14) by one in both directions, (5, 20)
    // by its row only. The position and view set here are distinct values that a failed call must
    // not touch.
    m_Hero.m_PosX = 33;
    m_Hero.m_PosY = 22;
    m_Hero.m_ViewX = 20;
    m_Hero.m_ViewY = 15;
    EXPECT_FALSE(m_Loc.SetUpRndHeroPos());
    EXPECT_EQ(m_Hero.m_PosX, 33);
    EXPECT_EQ(m_Hero.m_PosY, 22);
    EXPECT_EQ(m_Hero.m_ViewX, 20);
    EXPECT_EQ(m_Hero.m_ViewY, 15);

    // A map smaller than the area: only cells on the map count.
    wtest::OpenMap(m_Loc, 2, 2);
    // On a 2 x 2 map only (1, 1) is both on the map and inside the area, so closing and opening
    // that cell decides the result.
    m_Loc.m_ObjectMap.At(1, 1) = 0;
    EXPECT_FALSE(m_Loc.SetUpRndHeroPos());
    m_Loc.m_ObjectMap.At(1, 1) = NO_OBJECT;
    EXPECT_TRUE(m_Loc.SetUpRndHeroPos());
    EXPECT_EQ(m_Hero.m_PosX, 1);
}

TEST_F(CLocPlacementTest, ResizingPlacesTheHeroAnew)
{
    // Makes this the hero's location; his old cell (35, 25) is outside the new 30 x 20 size, so he
    // has to be moved.
    m_Game.m_pCurLoc = &m_Loc;
    m_Hero.m_PosX = 35;
    m_Hero.m_PosY = 25;
    m_Loc.m_MonsterMap.At(35, 25) = HERO_MARKER;
    m_Loc.Resize(30, 20);
    EXPECT_TRUE(m_Hero.m_PosX >= 1 && m_Hero.m_PosX <= 18 && m_Hero.m_PosY >= 1 && m_Hero.m_PosY <= 13);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY), HERO_MARKER);
    int markers = 0;
    for (uint16_t y = 0; y < 20; ++y)
        for (uint16_t x = 0; x < 30; ++x)
            markers += m_Loc.m_MonsterMap.At(x, y) == HERO_MARKER;
    EXPECT_EQ(markers, 1);

    // No random cell near the corner: the first open, free cell of the map.
    wtest::WallsBut(m_Loc, {{25, 17}, {22, 18}});
    m_Loc.Resize(30, 20);
    // Both open cells lie outside the arrival area. The fallback goes row by row, so (25, 17)
    // comes before (22, 18) despite its larger x.
    EXPECT_EQ(m_Hero.m_PosX, 25);
    EXPECT_EQ(m_Hero.m_PosY, 17);
}

TEST_F(CLocPlacementTest, SummonedCreaturesFillTheView)
{
    // The view is 20 x 15 cells: from (10, 5) it reaches x 29 and y 19. The centre lies inside it
    // but must stay empty.
    m_Hero.m_ViewX = 10;
    m_Hero.m_ViewY = 5;
    const qv::CPoint centre(12, 7);
    for (int seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        wtest::OpenMap(m_Loc, 40, 30);
        qv::CRnd::Reset(seed);
        unsigned count = 5;
        m_Loc.FillMonsters(centre, Rat, count, 1200);
        // The count goes in by reference and comes back as the number still to be placed.
        EXPECT_EQ(count, 0u);
        ASSERT_EQ(m_Loc.m_Monsters.size(), 5u);
        for (const CMonster* m : m_Loc.m_Monsters) {
            EXPECT_TRUE(m->m_Pos.x >= 10 && m->m_Pos.x <= 29 && m->m_Pos.y >= 5 && m->m_Pos.y <= 19);
            EXPECT_NE(m->m_Pos, centre);
            EXPECT_TRUE(m->IsEnemyOf(HERO_ID));
        }
    }
    // Every cell of the view taken: nothing placed, and the search still ends.
    for (uint16_t y = 5; y < 20; ++y)
        for (uint16_t x = 10; x < 30; ++x)
            m_Loc.m_ObjectMap.At(x, y) = 0;
    const size_t before = m_Loc.m_Monsters.size();
    unsigned count = 5;
    m_Loc.FillMonsters(centre, Rat, count, 1200);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(m_Loc.m_Monsters.size(), before);
}

// Kind-2 generator with counts 3 and 3 on (10, 10); neighbours 1 to 3 open, the rest walls.
TEST_F(CLocPlacementTest, CreatureGeneratorFiresOnceAndVanishes)
{
    int fired = 0, idle = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        wtest::OpenMap(m_Loc, 40, 30);
        wtest::WallsBut(m_Loc, {{9, 9}, {10, 9}, {11, 9}, {10, 10}});
        m_Loc.AddGenerator(10, 10, GT_CREATURES, Rat, 3, 3);
        qv::CRnd::Reset(seed);
        // Predicts the result: the first draw in RunGenerators is the same 1 in 3 chance, so after
        // reseeding it falls the same way. A draw added before it would break the prediction.
        const bool fires = qv::CRnd::Chance(1, 3);
        qv::CRnd::Reset(seed);
        m_Loc.RunGenerators();
        if (!fires) {
            ++idle;
            EXPECT_TRUE(m_Loc.m_Monsters.empty());
            EXPECT_TRUE(m_Loc.m_SpecialMap.At(10, 10).m_Present);
            continue;
        }
        ++fired;
        ASSERT_EQ(m_Loc.m_Monsters.size(), 3u);
        EXPECT_EQ(m_Loc.m_Monsters[0]->m_Pos, qv::CPoint(9, 9));
        EXPECT_EQ(m_Loc.m_Monsters[1]->m_Pos, qv::CPoint(10, 9));
        EXPECT_EQ(m_Loc.m_Monsters[2]->m_Pos, qv::CPoint(11, 9));
        EXPECT_EQ(m_Loc.m_Monsters[2]->m_Activity, AI_ATTACK);
        EXPECT_FALSE(m_Loc.m_SpecialMap.At(10, 10).m_Present);
    }
    EXPECT_GT(fired, 0);
    EXPECT_GT(idle, 0);

    // Not on a visited location; a range whose maximum lies below its minimum gives the minimum.
    struct Row {
        const char* what;
        uint16_t flags, minimum, maximum;
        size_t expected;
    } rows[] = {{"visited", LF_VISITED, 2, 2, 0}, {"maximum below minimum", 0, 4, 1, 4}, {"zero", 0, 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        wtest::OpenMap(m_Loc, 40, 30);
        m_Loc.m_Flags = r.flags;
        m_Loc.AddGenerator(10, 10, GT_CREATURES, Rat, r.minimum, r.maximum);
        // With a firing seed, an empty list on the visited location comes from its flag and not
        // from chance.
        int seed = 1;
        for (;; ++seed) { // a seed whose first chance fires
            qv::CRnd::Reset(seed);
            if (qv::CRnd::Chance(1, 3))
                break;
        }
        qv::CRnd::Reset(seed);
        m_Loc.RunGenerators();
        EXPECT_EQ(LivingCount(m_Loc), r.expected);
        // A generator that fires is used up even when its count is zero; the one on the visited
        // location stays.
        EXPECT_EQ(m_Loc.m_SpecialMap.At(10, 10).m_Present, r.flags & LF_VISITED ? 1 : 0);
    }
}

// A firecamp on (10, 10) wanting 2 creatures: neighbour 1 open but held by a creature, 2 and 3
// open and free, the rest walls. Its loot goes on 1, 2 and 3 in order, as far as it reaches.
TEST_F(CLocPlacementTest, FirecampLeavesLootOnTheFirstRing)
{
    m_Game.m_Info.items[19].category = 19; // a food type for the loot
    int withLoot = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        wtest::OpenMap(m_Loc, 40, 30);
        wtest::WallsBut(m_Loc, {{9, 9}, {10, 9}, {11, 9}, {10, 10}});
        // This rat takes slot 0 and the first ring cell, so the camp's two creatures get slots 1
        // and 2 on the next cells.
        Put(Rat, 9, 9);
        m_Loc.AddGenerator(10, 10, GT_FIRECAMP, Rat, 2, 2);
        qv::CRnd::Reset(seed);
        if (!qv::CRnd::Chance(1, 3))
            continue;
        // Repeats the draw for the number of creatures, 2 to 2. Its result is known, but it moves
        // the generator on, so the list built next uses the same draws as the one in
        // RunGenerators.
        qv::CRnd::Rand(2, 2);
        CItemList loot;
        loot.CreateMonsterFirecampList();
        qv::CRnd::Reset(seed);
        m_Loc.RunGenerators();
        ASSERT_EQ(m_Loc.m_Monsters.size(), 3u);
        EXPECT_EQ(m_Loc.m_Monsters[1]->m_Pos, qv::CPoint(10, 9));
        EXPECT_EQ(m_Loc.m_Monsters[2]->m_Pos, qv::CPoint(11, 9));
        const qv::CPoint ring[] = {{9, 9}, {10, 9}, {11, 9}};
        // Item i belongs on ring cell i, also on the first one where the rat stands. With fewer
        // than three items the remaining cells must be empty; items past the third are not
        // checked.
        for (size_t i = 0; i < 3; ++i) {
            const std::vector<CItem>& cell = m_Loc.m_ItemMap.At(uint16_t(ring[i].x), uint16_t(ring[i].y));
            if (i < loot.m_Items.size()) {
                ASSERT_EQ(cell.size(), 1u);
                EXPECT_EQ(cell[0], loot.m_Items[i]);
                EXPECT_EQ(cell[0].m_Count, loot.m_Items[i].m_Count);
            } else {
                EXPECT_TRUE(cell.empty());
            }
        }
        EXPECT_TRUE(m_Loc.m_SpecialMap.At(10, 10).m_Present); // a firecamp stays
        withLoot += loot.m_Items.size() >= 3;
    }
    EXPECT_GT(withLoot, 0);
}

TEST_F(CLocPlacementTest, CreatureSomewhereNeedsRoom)
{
    // Two open cells, one held by a creature.
    wtest::WallsBut(m_Loc, {{3, 3}, {30, 20}});
    Put(Rat, 3, 3);
    CMonster* m = m_Loc.AddMonsterSomewhere(Rat, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_Pos, qv::CPoint(30, 20));
    EXPECT_EQ(m_Loc.m_MonsterMap.At(3, 3), 0);
    EXPECT_EQ(m_Loc.AddMonsterSomewhere(Rat, true), nullptr);

    // A large one needs its whole block open, free and on the map.
    wtest::OpenMap(m_Loc, 40, 30);
    // Everything is wall now, then two spaces are opened: x 36 to 39, y 10 to 12 fits exactly one
    // block, while the other is three cells wide where four are needed.
    wtest::WallsBut(m_Loc, {});
    for (uint16_t y = 10; y < 13; ++y)
        for (uint16_t x = 36; x < 40; ++x)
            m_Loc.m_ObjectMap.At(x, y) = NO_OBJECT; // a 4 x 3 block at the right edge
    for (uint16_t x = 37; x < 40; ++x)
        m_Loc.m_ObjectMap.At(x, 27) = NO_OBJECT; // too narrow, and cut by the bottom edge
    CMonster* beast = m_Loc.AddMonsterSomewhere(Beast, true);
    ASSERT_NE(beast, nullptr);
    EXPECT_EQ(beast->m_Pos, qv::CPoint(36, 10));
    EXPECT_TRUE(beast->IsEnemyOf(HERO_ID));
    EXPECT_EQ(m_Loc.AddMonsterSomewhere(Beast, true), nullptr);

    // A person joins as an NPC without a script; hostile or not, activity 1.
    wtest::OpenMap(m_Loc, 40, 30);
    // The hero stands on one of the two cells left open, so the person is expected on (5, 6).
    m_Hero.m_PosX = 0;
    m_Hero.m_PosY = 0;
    wtest::WallsBut(m_Loc, {{0, 0}, {5, 6}});
    CMonster* person = m_Loc.AddMonsterSomewhere(Person, false);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->Class(), 2);
    EXPECT_EQ(person->m_Pos, qv::CPoint(5, 6));
    EXPECT_EQ(static_cast<CNpc*>(person)->m_Name, L"townsman");
    EXPECT_TRUE(static_cast<CNpc*>(person)->m_ScriptFile.empty());
    EXPECT_EQ(person->m_Activity, AI_ATTACK);
    EXPECT_FALSE(person->IsEnemyOf(HERO_ID));
    ASSERT_EQ(m_Game.m_NPCs.size(), 1u);
    EXPECT_EQ(m_Game.m_NPCs[0], person);
}

TEST(CGameContextTest, TimeSinceTheLastVisit)
{
    CWorldContext game;
    CLoc loc;
    EXPECT_EQ(game.GetLastVisitTimeDiff(), 0u);
    game.m_pCurLoc = &loc;
    // An exit time later than now gives 0 and not a wrapped unsigned difference. Long gaps stop at
    // 3732480000 seconds, 120 years of 360 days: 200 such years are 6220800000, more than 32 bits
    // hold. The last row lands exactly on the limit after taking off 7.
    struct Row {
        uint64_t now, left;
        uint32_t expected;
    } rows[] = {
        {1000, 400, 600},
        {400, 1000, 0},
        {200ull * 360 * 86400, 0, 3732480000u},
        {3732480000ull + 7, 7, 3732480000u},
    };
    for (const Row& r : rows) {
        game.m_Time = r.now;
        loc.m_LastExitTime = r.left;
        EXPECT_EQ(game.GetLastVisitTimeDiff(), r.expected) << r.now << " " << r.left;
    }
    game.m_pCurLoc = nullptr;
}

// Encounters: one record per difficulty 0..12, each a single rat; the text names the difficulty.
class CLocEncounterTest : public CLocPlacementTest {
protected:
    void SetUp() override
    {
        CLocPlacementTest::SetUp();
        m_Game.m_pCurLoc = &m_Loc;
    }

    // Fills the record's three groups; missing ones become empty and extra ones are dropped. The
    // text keeps only the whole part of the difficulty, so 3.75 reads d3.
    static TEncounterInfo Encounter(float difficulty, int attitude, std::vector<TEncounterGroup> groups)
    {
        TEncounterInfo e;
        for (size_t g = 0; g < 3; ++g)
            e.Groups[g] = g < groups.size() ? groups[g] : TEncounterGroup{};
        e.DifficultyLevel = difficulty;
        e.MonAttitude = attitude;
        e.EncounterText = L"d" + std::to_wstring(static_cast<int>(difficulty));
        e.InternalText = e.EncounterText;
        return e;
    }

    // Runs the encounter on a fresh open map after seeding; true when it showed its text.
    bool Run(int seed)
    {
        // Flags and exit time are set by the tests before the call. They are saved and put back
        // around OpenMap, so they are the ones RunEncounters sees.
        const uint16_t flags = m_Loc.m_Flags;
        const uint64_t left = m_Loc.m_LastExitTime;
        wtest::OpenMap(m_Loc, 40, 30);
        m_Loc.m_Flags = flags;
        m_Loc.m_LastExitTime = left;
        m_Game.m_Important.clear();
        qv::CRnd::Reset(seed);
        m_Loc.RunEncounters();
        return !m_Game.m_Important.empty();
    }
};

TEST_F(CLocEncounterTest, DifficultyFollowsTheAreaLevel)
{
    m_Game.m_Info.encounters.clear();
    for (int d = 0; d <= 12; ++d)
        m_Game.m_Info.encounters.push_back(Encounter(d + 0.75f, ATT_HOSTILE, {{Rat, 1, 1, L""}}));
    // The sets fit two bands: d0 to d3 in each row, and from level minus 4 up to the level. Level
    // 10 gives d6 to d10 and leaves out d4 and d5; level 6 gives d2 to d6, which joins the low
    // band.
    struct Row {
        uint16_t level;
        std::set<std::wstring> allowed;
    } rows[] = {
        {10, {L"d0", L"d1", L"d2", L"d3", L"d6", L"d7", L"d8", L"d9", L"d10"}},
        {6, {L"d0", L"d1", L"d2", L"d3", L"d4", L"d5", L"d6"}},
        {3, {L"d0", L"d1", L"d2", L"d3"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        m_Area.m_Level = r.level;
        std::set<std::wstring> seen;
        for (int seed = 1; seed <= 1500; ++seed)
            if (Run(seed))
                seen.insert(m_Game.m_Important[0]);
        EXPECT_EQ(seen, r.allowed);
    }
}

TEST_F(CLocEncounterTest, GroupsAndAttitudes)
{
    // Groups hold a type, a minimum and maximum count and a script. The limit of 8 covers a group
    // of 12 to 20 and the one after it together. Hostile creatures attack, the others roam, and a
    // neutral one is neither friend nor enemy.
    struct Row {
        const char* what;
        int attitude;
        std::vector<TEncounterGroup> groups;
        size_t placed;
        uint32_t activity;
        bool enemy, friendly;
    } rows[] = {
        {"hostile", ATT_HOSTILE, {{Rat, 2, 2, L""}}, 2, AI_ATTACK, true, false},
        {"friendly", ATT_FRIENDLY, {{Rat, 2, 2, L""}}, 2, AI_ROAM, false, true},
        {"neutral", ATT_NEUTRAL, {{Rat, 2, 2, L""}}, 2, AI_ROAM, false, false},
        {"at most 8", ATT_HOSTILE, {{Rat, 12, 20, L""}, {Rat, 0, 5, L""}}, 8, AI_ATTACK, true, false},
        {"three groups", ATT_HOSTILE, {{Rat, 1, 1, L""}, {Rat, 1, 1, L""}, {Rat, 1, 1, L""}}, 3, AI_ATTACK, true,
         false},
        {"person without a script", ATT_FRIENDLY, {{Person, 1, 1, L""}}, 1, AI_ROAM, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_Game.m_Info.encounters = {Encounter(1, r.attitude, r.groups)};
        int seed = 1;
        // Not every seed brings an encounter, so this tries seeds until a message appears; it
        // would not end if the record could never be chosen.
        while (!Run(seed))
            ++seed;
        EXPECT_EQ(m_Game.m_Important[0], L"d1");
        ASSERT_EQ(LivingCount(m_Loc), r.placed);
        for (const CMonster* m : m_Loc.m_Monsters) {
            EXPECT_EQ(m->m_Activity, r.activity);
            EXPECT_EQ(m->IsEnemyOf(HERO_ID), r.enemy);
            EXPECT_EQ(m->IsFriendOf(HERO_ID), r.friendly);
            EXPECT_EQ(m->Class(), r.groups[0].MonType == Person ? 2 : 1);
            EXPECT_TRUE(m->m_Pos.x >= 0 && m->m_Pos.x < 40 && m->m_Pos.y >= 0 && m->m_Pos.y < 30);
        }
    }
}

TEST_F(CLocEncounterTest, WallsMeanNoEncounterAndNoMessage)
{
    m_Game.m_Info.encounters = {Encounter(1, ATT_HOSTILE, {{Rat, 8, 8, L""}})};
    for (int seed = 1; seed <= 100; ++seed) {
        // Run is not used here because it opens the map again, which would undo the walls.
        wtest::OpenMap(m_Loc, 40, 30);
        wtest::WallsBut(m_Loc, {});
        m_Game.m_Important.clear();
        qv::CRnd::Reset(seed);
        m_Loc.RunEncounters();
        EXPECT_TRUE(m_Game.m_Important.empty());
        EXPECT_TRUE(m_Loc.m_Monsters.empty());
    }
}

// Chances over a hundred seeds: some encounters, or none at all.
TEST_F(CLocEncounterTest, WhenEncountersHappen)
{
    m_Game.m_Info.encounters = {Encounter(1, ATT_HOSTILE, {{Rat, 1, 1, L""}})};
    struct Row {
        const char* what;
        int32_t areaFlags;
        uint8_t randomKind;
        EGameState state;
        uint16_t locFlags;
        uint64_t sinceExit;
        bool some;
    } rows[] = {
        {"first entry", 0, 1, GS_PLAYING, 0, 0, true},
        {"back after 20 hours", 0, 1, GS_PLAYING, LF_VISITED, 20 * Hour, false},
        {"back after 40 hours", 0, 1, GS_PLAYING, LF_VISITED, 40 * Hour, true},
        {"read from a file", 0, 0, GS_PLAYING, 0, 0, false},
        {"underground", WLF_UNDERGROUND, 1, GS_PLAYING, 0, 0, false},
        {"village", WLF_VILLAGE, 1, GS_PLAYING, 0, 0, false},
        {"city", WLF_CITY, 1, GS_PLAYING, 0, 0, false},
        {"in the editor", 0, 1, GS_EDITOR, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m_Area.m_Flags = r.areaFlags;
        m_Area.m_RandomKind = r.randomKind;
        m_Game.m_State = r.state;
        m_Loc.m_Flags = r.locFlags;
        m_Loc.m_LastExitTime = 1000;
        // The clock is set relative to the exit time. The rows put the shortest absence that
        // counts somewhere between 20 and 40 hours, 72000 and 144000 seconds.
        m_Game.m_Time = 1000 + r.sinceExit;
        int count = 0;
        for (int seed = 1; seed <= 100; ++seed)
            count += Run(seed);
        if (r.some)
            EXPECT_GT(count, 0);
        else
            EXPECT_EQ(count, 0);
    }
}

// A person whose script is missing stays away with a console warning; the rest still come.
TEST_F(CLocEncounterTest, MissingNpcScriptLeavesThatCreatureOut)
{
    m_Game.m_Info.encounters = {Encounter(1, ATT_FRIENDLY, {{Person, 2, 2, L"nobody.k"}, {Rat, 1, 1, L""}})};
    int seed = 1;
    testing::internal::CaptureStdout();
    while (!Run(seed))
        ++seed;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("nobody.k"), std::string::npos) << out;
    ASSERT_EQ(LivingCount(m_Loc), 1u);
    // The two persons take no slot: the rat is the first entry in the list, and the message still
    // appears.
    EXPECT_EQ(m_Loc.m_Monsters[0]->m_MonType, Rat);
    EXPECT_TRUE(m_Game.m_NPCs.empty());
}

} // namespace
