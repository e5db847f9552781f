/*
 * Builds a small world, has CLoc generate tower floors and dungeon site levels into it, and checks
 * the portals that join them. Each portal carries a target text and a packed target cell, and the
 * tests follow these links in both directions. The fixtures share one game context and an outdoor
 * location whose portal at (7, 9) is the way in. Tower floors have to be made upward from floor 0,
 * because each one reads the staircase of the floor below. The random generator is seeded just
 * before a level whose layout is checked, so that a failure can be repeated.
 */
#include "common/TowerTestSupport.h"

#include "QVLib/CException.h"
#include "creatures/CMonster.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using ttest::CTowerContext;
using ttest::Param;
using ttest::Portals;

constexpr uint16_t kFloors = 6;

// A world whose first row is a random tower "tower0".."tower5", beside an outdoor location
// (owned by the test) whose portal at (7, 9) leads into the tower.
class CLocTowerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Row 0 holds the floors in columns 0 to 5. Row 1 holds the outdoor cell at (0, 1) and
        // whatever cells a single test adds.
        m_Game.m_World.Resize(8, 2);
        for (uint16_t f = 0; f < kFloors; ++f) {
            TWorldLocInfo& cell = m_Game.Cell(f, 0);
            cell.m_UID = L"tower" + std::to_wstring(f);
            cell.m_RandomKind = 1;
            cell.m_Terrain = 4;
        }
        m_Game.Cell(0, 1).m_FileName = L"Outside.map";
        m_Outside.CreateLoc(L"Outside", 20, 15, 0, LF_LOADED);
        // The target cell starts as 0 and is filled in when floor 0 is made and the arrival cell
        // is known.
        m_Outside.AddPortal(104, 7, 9, L"tower0", 0);
    }

    // Valid only after MakeFloor(f), since the pointer is followed without a check.
    CLoc& Floor(uint16_t f) { return *m_Game.Cell(f, 0).m_pLoc; }

    // Floor f made as entering it makes it: a new location in its world cell, the hero coming
    // from the outdoor portal (floor 0) or up the staircase of the floor below.
    qv::CPoint MakeFloor(uint16_t f)
    {
        TWorldLocInfo& cell = m_Game.Cell(f, 0);
        // A test may make the same floor again under another seed, so the earlier location is
        // freed first. On the first call the pointer is null and the delete does nothing.
        delete cell.m_pLoc;
        cell.m_pLoc = new CLoc;
        // The location needs its world cell before generation starts, as every caller in these
        // tests sets it up.
        cell.m_pLoc->m_pWorldLoc = &cell;
        TPrevLocInfo prev;
        if (f == 0) {
            prev.m_Target = L"Outside.map";
            prev.m_pLoc = &m_Outside;
            prev.m_X = 7;
            prev.m_Y = 9;
        } else {
            prev.m_Target = L"tower" + std::to_wstring(f - 1);
            prev.m_pLoc = &Floor(static_cast<uint16_t>(f - 1));
            const std::vector<ttest::TPortal> up = Portals(*prev.m_pLoc, 36);
            // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
            // value. The test therefore carries on after a failure, and the check below keeps
            // up[0] from being read out of an empty list.
            EXPECT_EQ(up.size(), 1u);
            if (!up.empty()) {
                prev.m_X = static_cast<uint16_t>(up[0].cell.x);
                prev.m_Y = static_cast<uint16_t>(up[0].cell.y);
            }
        }
        // Filled in by CreateLocForTower with the cell the hero arrives on.
        unsigned short x = 0, y = 0;
        cell.m_pLoc->CreateLocForTower(f, kFloors, prev, x, y, cell.m_UID);
        return qv::CPoint(x, y);
    }

    // Every portal of the level can be reached from the arrival cell.
    static void ExpectJoined(CLoc& loc, const qv::CPoint& arrival)
    {
        // 35 is a staircase down, 36 a staircase up and 104 the door to the outside. A level
        // without one of them gives an empty list, so the ground and top floors need no special
        // case.
        for (uint16_t value : {uint16_t(35), uint16_t(36), uint16_t(104)})
            for (const ttest::TPortal& p : Portals(loc, value))
                EXPECT_TRUE(ttest::Reaches(loc, arrival, p.cell))
                    << "portal " << value << " at (" << p.cell.x << "," << p.cell.y << ") from (" << arrival.x << ","
                    << arrival.y << ")";
    }

    CTowerContext m_Game;
    CLoc m_Outside;
};

TEST_F(CLocTowerTest, SixFloorsLinkedBackAndForth)
{
    std::vector<qv::CPoint> arrivals;
    for (uint16_t f = 0; f < kFloors; ++f) {
        SCOPED_TRACE("floor " + std::to_string(f));
        // Each floor gets its own seed, so its layout does not shift when a lower floor draws more
        // or fewer random numbers.
        CTowerContext::Seed(100 + f);
        const qv::CPoint arrival = MakeFloor(f);
        arrivals.push_back(arrival);
        CLoc& loc = Floor(f);
        EXPECT_EQ(loc.m_Width, 20);
        EXPECT_EQ(loc.m_Height, 15);
        EXPECT_EQ(loc.m_Flags & (LF_GENERATED | LF_LOADED), LF_GENERATED | LF_LOADED);
        const std::vector<ttest::TPortal> door = Portals(loc, 104);
        const std::vector<ttest::TPortal> down = Portals(loc, 35);
        const std::vector<ttest::TPortal> up = Portals(loc, 36);
        if (f == 0) {
            EXPECT_EQ(loc.m_Name, L"Old Tower");
            ASSERT_EQ(door.size(), 1u);
            EXPECT_TRUE(down.empty());
            EXPECT_EQ(door[0].cell, arrival);
            // The door lies in the bottom row of the 15 rows, and the x limits below keep it out
            // of the two corners of the 20 columns.
            EXPECT_EQ(arrival.y, 14);
            EXPECT_GE(arrival.x, 1);
            EXPECT_LE(arrival.x, 18);
            EXPECT_EQ(door[0].text, L"Outside.map");
            EXPECT_EQ(door[0].param, Param(qv::CPoint(7, 9)));
            // The link is completed on both sides: the door stores the outdoor cell (7, 9), and
            // the outdoor portal now stores the arrival cell.
            EXPECT_EQ(m_Outside.m_SpecialMap.At(7, 9).m_Param, Param(arrival));
        } else {
            EXPECT_EQ(loc.m_FileName, L"tower" + std::to_wstring(f));
            EXPECT_TRUE(door.empty());
            ASSERT_EQ(down.size(), 1u);
            EXPECT_EQ(down[0].cell, arrival);
            EXPECT_EQ(down[0].text, L"tower" + std::to_wstring(f - 1));
            // Read again after this floor was made, because only then does the staircase below
            // receive its target cell.
            const std::vector<ttest::TPortal> below = Portals(Floor(static_cast<uint16_t>(f - 1)), 36);
            ASSERT_EQ(below.size(), 1u);
            EXPECT_EQ(down[0].param, Param(below[0].cell));
            EXPECT_EQ(below[0].param, Param(arrival)) << "the staircase below leads onto the arrival";
        }
        if (f + 1 < kFloors) {
            ASSERT_EQ(up.size(), 1u);
            EXPECT_EQ(up[0].text, L"tower" + std::to_wstring(f + 1));
            EXPECT_EQ(up[0].param, 0u) << "completed when the next floor is made";
            EXPECT_NE(up[0].cell, arrival);
        } else {
            EXPECT_TRUE(up.empty());
        }
        ExpectJoined(loc, arrival);

        // Stocked by depth (f + 1) / 6: the monsters come from the strength list around that
        // fraction of its length (the top floor only from its last entry).
        const std::vector<TMonStrengthInfo>& strengths = m_Game.m_MonStrength;
        // With a list of 61 entries, floor 2 has its centre at 3 / 6 * 60 = 30 and accepts entries
        // 25 to 35. The top floor has its centre at 60, so only 55 to 60 remain. The check is thus
        // a window of five entries to each side, wider than one exact entry.
        const double centre = (f + 1) / double(kFloors) * double(strengths.size() - 1);
        size_t monsters = 0;
        for (CMonster* m : loc.m_Monsters) {
            // The monster list may hold empty slots.
            if (!m)
                continue;
            ++monsters;
            bool near = false;
            // A type may stand in the list more than once, so one entry near the centre is enough.
            for (size_t i = 0; i < strengths.size(); ++i)
                near = near || (strengths[i].type == m->m_MonType && std::fabs(double(i) - centre) <= 5);
            EXPECT_TRUE(near) << "monster type " << m->m_MonType;
        }
        // Without this count a floor with no monsters would pass the loop above.
        EXPECT_GT(monsters, 0u);
    }
}

TEST_F(CLocTowerTest, NextFloorUidFromThePrefixBeforeTheFirstDigit)
{
    struct Row {
        const wchar_t* uid;
        const wchar_t* next;
        bool exists;
    };
    // The next uid is the text before the first digit followed by the next floor's number, here 0
    // + 1. "Keep0x7" is cut to "Keep" and gives "Keep1", "9gate" has nothing before its digit and
    // gives "1", and "spire" has no digit and is kept whole. No cell is called "lonely1", so that
    // row has to throw.
    const Row rows[] = {{L"spire", L"spire1", true}, {L"9gate", L"1", true}, {L"Keep0x7", L"Keep1", true},
                        {L"lonely", L"lonely1", false}};
    m_Game.Cell(3, 1).m_UID = L"spire1";
    m_Game.Cell(4, 1).m_UID = L"1";
    m_Game.Cell(5, 1).m_UID = L"Keep1";
    for (uint16_t x = 3; x <= 5; ++x)
        m_Game.Cell(x, 1).m_RandomKind = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.uid));
        TWorldLocInfo own;
        own.m_UID = row.uid;
        CLoc loc;
        loc.m_pWorldLoc = &own;
        TPrevLocInfo prev;
        unsigned short x = 0, y = 0;
        try {
            loc.CreateLocForTower(0, kFloors, prev, x, y, row.uid);
            // Reached only when nothing was thrown, so it fails a row that should have raised the
            // exception. The catch block checks the opposite case.
            ASSERT_TRUE(row.exists);
            const std::vector<ttest::TPortal> up = Portals(loc, 36);
            ASSERT_EQ(up.size(), 1u);
            EXPECT_EQ(up[0].text, row.next);
        } catch (const qv::CException& e) {
            EXPECT_FALSE(row.exists);
            EXPECT_EQ(e.GetShortMessage(), std::wstring(L"Location not found: ") + row.next);
            EXPECT_EQ(e.GetFile(), L"Genesis");
            EXPECT_EQ(e.GetFunction(), L"CreateLocForTower");
        }
    }
}

TEST_F(CLocTowerTest, FixedFloorAboveIsLoadedAndLinked)
{
    // The floor above: a location file whose first staircase down in reading order is (10, 2).
    {
        // The block ends the life of this location after saving, so the test can meet the floor
        // again only by reading the file.
        CLoc fixed;
        fixed.CreateLoc(L"Belfry", 20, 15, 4, 0);
        // Added first and further left, yet not the one to be linked: reading order goes row by
        // row, so (10, 2) in row 2 comes before (3, 4) in row 4.
        fixed.AddPortal(35, 3, 4, L"fixed0", 0);
        fixed.AddPortal(18, 10, 2, L"fixed0", 0);
        fixed.SaveToFile(L"Data/Locations/Belfry.map", true);
    }
    TWorldLocInfo& above = m_Game.Cell(1, 1);
    // Unlike the tower cells, this one gets no random kind, so its floor comes from a file or from
    // a location already attached.
    above.m_UID = L"fixed1";
    TWorldLocInfo& own = m_Game.Cell(2, 1);
    own.m_UID = L"fixed0";
    own.m_RandomKind = 1;
    struct Row {
        const wchar_t* file;
        bool attachBare;
        const wchar_t* error;
    };
    // The rows cover a file that does not exist, an attached floor without a staircase down, and a
    // floor that loads. Belfry has to stay last, because its loaded location remains in the cell
    // and the Missing row expects that cell to be empty.
    const Row rows[] = {
        {L"Missing.map", false, L"An attempt to enter location that hasn't been loaded: Missing.map"},
        {L"Bare.map", true, L"Staircase down not found in location Bare.map"},
        {L"Belfry.map", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.file));
        above.m_FileName = row.file;
        if (row.attachBare) {
            above.m_pLoc = new CLoc;
            above.m_pLoc->m_pWorldLoc = &above;
            above.m_pLoc->CreateLoc(L"Bare", 20, 15, 4, LF_LOADED);
        }
        CLoc* loc = new CLoc;
        own.m_pLoc = loc;
        loc->m_pWorldLoc = &own;
        TPrevLocInfo prev;
        unsigned short x = 0, y = 0;
        try {
            loc->CreateLocForTower(0, kFloors, prev, x, y, L"fixed0");
            ASSERT_EQ(row.error, nullptr);
            ASSERT_NE(above.m_pLoc, nullptr);
            const std::vector<ttest::TPortal> up = Portals(*loc, 36);
            ASSERT_EQ(up.size(), 1u);
            EXPECT_EQ(up[0].text, L"fixed1");
            EXPECT_EQ(up[0].param, Param(qv::CPoint(10, 2)));
            // Both staircases point at each other, while the second one at (3, 4) keeps its 0.
            EXPECT_EQ(above.m_pLoc->m_SpecialMap.At(10, 2).m_Param, Param(up[0].cell));
            EXPECT_EQ(above.m_pLoc->m_SpecialMap.At(3, 4).m_Param, 0u);
        } catch (const qv::CException& e) {
            ASSERT_NE(row.error, nullptr) << qv::UnicodeToStr(e.GetShortMessage());
            EXPECT_EQ(e.GetShortMessage(), row.error);
            if (!row.attachBare) {
                EXPECT_EQ(above.m_pLoc, nullptr) << "a floor that did not load is not kept";
            }
        }
        // Taken out of the world cell before it is deleted, so that the cell does not keep a
        // pointer to freed memory.
        own.m_pLoc = nullptr;
        delete loc;
        // This row attached the location itself, so it frees it too and leaves the cell empty for
        // the next row.
        if (row.attachBare) {
            delete above.m_pLoc;
            above.m_pLoc = nullptr;
        }
    }
}

// Adds what a site needs to the tower world: an outer location that hangs in its world cell, where
// it can be found by file name, and a cell for the site. This outer location is separate from
// m_Outside, though both have their portal at (7, 9).
class CLocSiteTest : public CLocTowerTest {
protected:
    void SetUp() override
    {
        // Has to run first, as it sizes the world and gives cell (0, 1) the file name by which the
        // outer location is found.
        CLocTowerTest::SetUp();
        TWorldLocInfo& outer = m_Game.Cell(0, 1);
        outer.m_pLoc = new CLoc;
        outer.m_pLoc->m_pWorldLoc = &outer;
        outer.m_pLoc->CreateLoc(L"Outside", 20, 15, 0, LF_LOADED);
        outer.m_pLoc->AddPortal(18, 7, 9, L"DungeonSite1", 0);
        m_Game.Cell(6, 1).m_UID = L"DungeonSite1";
    }

    // Level level of a site of levels levels, 40 x 30, hanging in world cell (6, 1).
    std::unique_ptr<CLoc> MakeLevel(uint16_t level, uint16_t levels, bool fromBelow, qv::CPoint& arrival,
                                    const std::wstring& outer = L"Outside.map")
    {
        // The world cell is not pointed back at the new level, so the caller alone owns it and it
        // is freed with the pointer.
        auto loc = std::make_unique<CLoc>();
        loc->m_pWorldLoc = &m_Game.Cell(6, 1);
        // The arrival cell is an output. With fromBelow it is the staircase down, so such a call
        // needs a level that has another one beneath it.
        loc->GenerateLocForSite(40, 30, level, levels, arrival, fromBelow, outer, qv::CPoint(7, 9),
                                L"Deep 1");
        return loc;
    }
};

TEST_F(CLocSiteTest, LevelsWithTheirStaircases)
{
    struct Row {
        uint16_t level;
        uint16_t levels;
        bool fromBelow;
    };
    // Covers the first level, a middle level entered from each side, the last level, and a site of
    // one level that is first and last at once.
    const Row rows[] = {{0, 3, false}, {1, 3, true}, {1, 3, false}, {2, 3, false}, {0, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level) + " of " + std::to_string(row.levels) +
                     (row.fromBelow ? " from below" : ""));
        CTowerContext::Seed(7 + row.level);
        // Starts outside the level, so an arrival that was never set cannot match a staircase by
        // chance.
        qv::CPoint arrival(-1, -1);
        const std::unique_ptr<CLoc> loc = MakeLevel(row.level, row.levels, row.fromBelow, arrival);
        EXPECT_EQ(loc->m_Name, L"Deep 1");
        EXPECT_EQ(loc->m_Width, 40);
        EXPECT_EQ(loc->m_Height, 30);
        const std::vector<ttest::TPortal> down = Portals(*loc, 35);
        const std::vector<ttest::TPortal> up = Portals(*loc, 36);
        ASSERT_EQ(up.size(), 1u);
        // Site levels are numbered downward. Level 1 of 3 still has level 2 beneath it and needs a
        // staircase down, while level 2 has none.
        if (row.level + 1 < row.levels) {
            ASSERT_EQ(down.size(), 1u);
            EXPECT_EQ(down[0].text, L"");
            EXPECT_EQ(down[0].param, 0u);
            EXPECT_NE(down[0].cell, up[0].cell);
        } else {
            EXPECT_TRUE(down.empty());
        }
        EXPECT_EQ(arrival, row.fromBelow ? down.at(0).cell : up[0].cell);
        if (row.level == 0) {
            EXPECT_EQ(up[0].text, L"Outside.map");
            EXPECT_EQ(up[0].param, Param(qv::CPoint(7, 9)));
            // The level was given only the file name and the cell (7, 9), so this also shows that
            // the outer location was found through the world.
            EXPECT_EQ(m_Game.Cell(0, 1).m_pLoc->m_SpecialMap.At(7, 9).m_Param, Param(up[0].cell));
        } else {
            EXPECT_EQ(up[0].text, L"");
            EXPECT_EQ(up[0].param, 0xFFFFu);
        }
        EXPECT_FALSE(loc->m_Monsters.empty());
    }
}

TEST_F(CLocSiteTest, OuterLocationMustBeInTheWorld)
{
    qv::CPoint arrival;
    try {
        // Level 0 is used because its staircase up is the one that leads to the outer location.
        MakeLevel(0, 2, false, arrival, L"Nowhere.map");
        FAIL() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Location not found: Nowhere.map");
        EXPECT_EQ(e.GetFile(), L"Genesis");
        EXPECT_EQ(e.GetFunction(), L"GenerateLocForSite");
    }
}

// Over many seeds, every staircase and door of every tower floor and site level can be reached
// from the cell the hero arrives on, and a level never loses a staircase to another.
TEST_F(CLocSiteTest, EveryWayOutIsReachableOverManySeeds)
{
    for (uint32_t seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (uint16_t f = 0; f < kFloors; ++f) {
            // Floors take the offsets 0 to 5 and the site levels below take 8 and 9, so no two
            // levels share a seed. For seed 2 these are 32 to 37, then 40 and 41.
            CTowerContext::Seed(seed * 16 + f);
            const qv::CPoint arrival = MakeFloor(f);
            // The one way back is the door on floor 0 and a staircase down on the other floors, so
            // the sum is 1 on each.
            EXPECT_EQ(Portals(Floor(f), 104).size() + Portals(Floor(f), 35).size(), 1u);
            EXPECT_EQ(Portals(Floor(f), 36).size(), f + 1u < kFloors ? 1u : 0u);
            ExpectJoined(Floor(f), arrival);
        }
        for (bool fromBelow : {false, true}) {
            CTowerContext::Seed(seed * 16 + 8 + fromBelow);
            qv::CPoint arrival;
            // Level 1 is entered from below and level 0 from above. Both have a level beneath them
            // in a site of 3, so one staircase each way is expected in either case.
            const std::unique_ptr<CLoc> loc = MakeLevel(fromBelow ? 1 : 0, 3, fromBelow, arrival);
            EXPECT_EQ(Portals(*loc, 35).size(), 1u);
            EXPECT_EQ(Portals(*loc, 36).size(), 1u);
            ExpectJoined(*loc, arrival);
        }
        // Stops at the first failing seed, so that one fault does not fill the log for the
        // remaining seeds.
        if (HasFailure())
            break;
    }
}

// The seed catalogue: every floor of a tower and two levels of a site for fixed seeds.
TEST_F(CLocSiteTest, SeedCatalogue)
{
    for (uint32_t seed : {11u, 2026u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        for (uint16_t f = 0; f < kFloors; ++f) {
            CTowerContext::Seed(seed + f);
            // A floor's dump also depends on the floor below through its staircase cell, so the
            // floors are made in order here as well.
            MakeFloor(f);
            ktest::ExpectGolden("tower-" + std::to_string(seed) + "-floor" + std::to_string(f),
                                ktest::DumpLevel(Floor(f)));
        }
        for (uint16_t level = 0; level < 2; ++level) {
            CTowerContext::Seed(seed + 10 + level);
            qv::CPoint arrival;
            // Level 0 is entered from above and level 1 from below, so the catalogue holds both
            // kinds of arrival.
            const std::unique_ptr<CLoc> loc = MakeLevel(level, 3, level == 1, arrival);
            ktest::ExpectGolden("site-" + std::to_string(seed) + "-level" + std::to_string(level),
                                ktest::DumpLevel(*loc));
        }
    }
}

} // namespace
