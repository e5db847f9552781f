/*
 * Exercises CWorld::CreateDungeonSite from three sides: the first site in a full world, several
 * sites sharing one world, and calls that must fail. The fixture links one loaded location to cell
 * (0, 0), and that location is where most entrances are dug. A successful call is judged by
 * ExpectSite, which follows the links from world cell to level and compares the two staircases
 * with each other. The world lives in m_Game and carries over from call to call within a test, so
 * the order of the calls decides the expected rows, cells and site numbers.
 */
#include "common/TowerTestSupport.h"

#include "QVLib/CException.h"
#include "QVLib/CSize.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ttest::CTowerContext;
using ttest::Param;
using ttest::Portals;

// The world of 4 x 4 reset cells (none of them free) whose cell (0, 0) holds the loaded
// location "Outer.map".
class CWorldSitesTest : public testing::Test {
protected:
    void SetUp() override
    {
        TWorldLocInfo& cell = m_Game.Cell(0, 0);
        cell.m_FileName = L"Outer.map";
        // The fixture has no delete for this location: a CWorld deletes the locations its cells
        // point to.
        m_Outer = new CLoc;
        cell.m_pLoc = m_Outer;
        m_Outer->m_pWorldLoc = &cell;
        m_Outer->CreateLoc(L"Outer", 20, 15, 0, LF_LOADED);
    }

    CWorld& World() { return m_Game.m_World; }

    // The site's level and the checks every site passes: its staircase up leads to the entrance,
    // the outer staircase down at the entrance leads onto it.
    CLoc* ExpectSite(const qv::CPoint& topLeft, const std::wstring& uid, const qv::CPoint& entrance)
    {
        TWorldLocInfo& cell = m_Game.Cell(static_cast<uint16_t>(topLeft.x), static_cast<uint16_t>(topLeft.y));
        EXPECT_EQ(cell.m_UID, uid);
        EXPECT_EQ(cell.m_FileName, uid);
        CLoc* level = cell.m_pLoc;
        // The EXPECT checks above do not stop the test, so a missing level has to end the helper
        // here, before it is dereferenced.
        if (!level) {
            ADD_FAILURE() << "no level";
            return nullptr;
        }
        EXPECT_EQ(level->m_pWorldLoc, &cell);
        EXPECT_EQ(level->m_FileName, uid) << "the name a save game reads it back under";
        // Masking with the two flags lets a level carry further flags without failing.
        EXPECT_EQ(level->m_Flags & (LF_LOADED | LF_DUNGEONSITE), LF_LOADED | LF_DUNGEONSITE);
        // 36 is the value of a staircase up, 18 further down that of a staircase down. A level has
        // exactly one way back, whatever its size.
        const std::vector<ttest::TPortal> up = Portals(*level, 36);
        EXPECT_EQ(up.size(), 1u);
        const TSpecialObject& stairs =
            m_Outer->m_SpecialMap.At(static_cast<uint16_t>(entrance.x), static_cast<uint16_t>(entrance.y));
        EXPECT_EQ(stairs.m_Present, 1);
        EXPECT_EQ(stairs.m_Type, SOT_PORTAL);
        EXPECT_EQ(stairs.m_Value, 18);
        EXPECT_EQ(stairs.GetText(), uid);
        // A wrong count was only reported, so the list may be empty here. The two staircases must
        // name each other: the one up carries the entrance as its parameter, the outer one carries
        // the cell of the one up.
        if (!up.empty()) {
            EXPECT_EQ(up[0].param, Param(entrance));
            EXPECT_EQ(stairs.m_Param, Param(up[0].cell));
        }
        EXPECT_NE(m_Outer->m_Flags & LF_DUNGEONSITE, 0);
        return level;
    }

    CTowerContext m_Game;
    CLoc* m_Outer = nullptr;
};

TEST_F(CWorldSitesTest, FirstSiteGrowsTheWorldByOneRow)
{
    // The lower-case name still finds the cell of "Outer.map", and the site keeps the name as the
    // caller spelled it.
    World().CreateDungeonSite(qv::CSize(20, 15), 3, L"outer.map", qv::CPoint(5, 5));
    ASSERT_EQ(World().m_Width, 4);
    ASSERT_EQ(World().m_Height, 5);
    ExpectSite(qv::CPoint(0, 4), L"DungeonSite1", qv::CPoint(5, 5));
    const TWorldLocInfo& site = m_Game.Cell(0, 4);
    EXPECT_EQ(site.m_Name, L"Deep 1");
    EXPECT_EQ(site.m_pLoc->m_Name, L"Deep 1");
    EXPECT_EQ(site.m_Terrain, 4);
    EXPECT_EQ(site.m_RandomKind, 1);
    EXPECT_EQ(site.m_SiteMark, 1);
    EXPECT_EQ(site.m_SiteLevels, 3);
    EXPECT_EQ(site.m_SiteEntrance, qv::CPoint(5, 5));
    EXPECT_EQ(site.m_SiteOuterFile, L"outer.map");
    EXPECT_EQ(site.m_Flags, WLF_UNDERGROUND);
    EXPECT_EQ(site.m_Level, 10);
    EXPECT_EQ(site.m_X, 0);
    EXPECT_EQ(site.m_Y, 4);
    EXPECT_EQ(site.m_Width, 20);
    EXPECT_EQ(site.m_Height, 15);
    // The site needs only cell (0, 4) of the new row. The other three become filler, known by
    // terrain 0xFFFF and an empty UID, which later small sites can take.
    for (uint16_t x = 1; x < 4; ++x) {
        SCOPED_TRACE("filler " + std::to_string(x));
        const TWorldLocInfo& filler = m_Game.Cell(x, 4);
        EXPECT_EQ(filler.m_FileName, L"DungeonSite");
        EXPECT_EQ(filler.m_UID, L"");
        EXPECT_EQ(filler.m_Terrain, 0xFFFF);
        EXPECT_EQ(filler.m_pLoc, nullptr);
        EXPECT_EQ(filler.m_Name, L"Deep 1");
        EXPECT_EQ(filler.m_Flags, WLF_UNDERGROUND);
    }
    // Growing the world must not cut the outer location loose: its link has to name the cell at
    // the place where that cell now lies.
    EXPECT_EQ(m_Game.Cell(0, 0).m_pLoc, m_Outer);
    EXPECT_EQ(m_Outer->m_pWorldLoc, &m_Game.Cell(0, 0));
    EXPECT_EQ(m_Game.Cell(3, 3).m_UID, L"3,3");
}

TEST_F(CWorldSitesTest, SitesGetTheirOwnNamesAndAreas)
{
    World().CreateDungeonSite(qv::CSize(20, 15), 2, L"Outer.map", qv::CPoint(1, 1));
    // Row 4 holds one line of free filler: a site two cells high grows the world again.
    World().CreateDungeonSite(qv::CSize(40, 30), 2, L"Outer.map", qv::CPoint(2, 2));
    // 4 rows, plus 1 for the first site, plus 2 for the 40 x 30 one, which covers 2 x 2 cells of
    // 20 x 15.
    ASSERT_EQ(World().m_Height, 7);
    CLoc* large = ExpectSite(qv::CPoint(0, 5), L"DungeonSite2", qv::CPoint(2, 2));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->m_Width, 40);
    EXPECT_EQ(large->m_Height, 30);
    // The four cells share one level and one UID, and each records the area's upper left corner
    // (0, 5) instead of its own position.
    for (uint16_t y = 5; y < 7; ++y)
        for (uint16_t x = 0; x < 2; ++x) {
            const TWorldLocInfo& cell = m_Game.Cell(x, y);
            EXPECT_EQ(cell.m_pLoc, large);
            EXPECT_EQ(cell.m_UID, L"DungeonSite2");
            EXPECT_EQ(cell.m_X, 0);
            EXPECT_EQ(cell.m_Y, 5);
        }
    EXPECT_EQ(m_Game.Cell(2, 5).m_Terrain, 0xFFFF);
    EXPECT_EQ(m_Game.Cell(2, 6).m_UID, L"2,6") << "only the first new row is filler";
    // The first site is still where it was and still reached from its own entrance.
    ExpectSite(qv::CPoint(0, 4), L"DungeonSite1", qv::CPoint(1, 1));

    // A small site takes the first free filler cell.
    World().CreateDungeonSite(qv::CSize(20, 15), 1, L"Outer.map", qv::CPoint(3, 3));
    EXPECT_EQ(World().m_Height, 7);
    ExpectSite(qv::CPoint(1, 4), L"DungeonSite3", qv::CPoint(3, 3));
    EXPECT_EQ(m_Game.Cell(1, 4).m_Name, L"Deep 3");

    // A world read back from a save counts on from its largest site.
    m_Game.Cell(3, 3).m_FileName = L"dungeonsite17";
    World().CreateDungeonSite(qv::CSize(20, 15), 1, L"Outer.map", qv::CPoint(4, 4));
    ExpectSite(qv::CPoint(2, 4), L"DungeonSite18", qv::CPoint(4, 4));
    EXPECT_EQ(m_Game.Cell(2, 4).m_Name, L"Deep 18");
}

TEST_F(CWorldSitesTest, FailedCallChangesNothing)
{
    {
        CLoc small;
        small.CreateLoc(L"Small", 20, 15, 0, 0);
        small.SaveToFile(L"Data/Locations/Small.map", true);
    }
    // Two cells that name files without a loaded location: "Missing.map" has no file on disk,
    // "Small.map" was saved just above.
    m_Game.Cell(2, 0).m_FileName = L"Missing.map";
    m_Game.Cell(3, 0).m_FileName = L"Small.map";
    // A portal where a staircase could go, with values of its own, so that a changed special
    // object shows in the checks after each failure.
    m_Outer->AddPortal(36, 5, 5, L"up", 3);
    struct Row {
        const char* what;
        qv::CSize size;
        const wchar_t* outer;
        qv::CPoint entrance;
        const wchar_t* message; // null: the loader's error
    };
    // 30 cells are one and a half world cells wide. (25, 3) is past a width of 20, and (5, 15) is
    // one row past the last row, 14.
    const Row rows[] = {
        {"bad size", qv::CSize(30, 15), L"Outer.map", qv::CPoint(1, 1),
         L"A dungeon site of 30 x 15 cells and 2 levels cannot be made."},
        {"unknown outer file", qv::CSize(20, 15), L"Nowhere.map", qv::CPoint(1, 1), L"Location not found: Nowhere.map"},
        {"outer file missing", qv::CSize(20, 15), L"Missing.map", qv::CPoint(1, 1), nullptr},
        {"entrance outside", qv::CSize(20, 15), L"Outer.map", qv::CPoint(25, 3),
         L"The entrance (25, 3) lies outside location 'Outer.map' of 20 x 15 cells."},
        {"entrance outside a file just read", qv::CSize(40, 30), L"Small.map", qv::CPoint(5, 15),
         L"The entrance (5, 15) lies outside location 'Small.map' of 20 x 15 cells."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            World().CreateDungeonSite(row.size, 2, row.outer, row.entrance);
            ADD_FAILURE() << "no exception";
        } catch (const qv::CException& e) {
            if (row.message) {
                EXPECT_EQ(e.GetShortMessage(), row.message);
            }
        }
        EXPECT_EQ(World().m_Width, 4);
        EXPECT_EQ(World().m_Height, 4);
        for (uint16_t y = 0; y < 4; ++y)
            for (uint16_t x = 0; x < 4; ++x) {
                // Cell (3, 0) must be empty as well, even after the last row, where "Small.map"
                // was read before its entrance was refused.
                EXPECT_EQ(m_Game.Cell(x, y).m_pLoc, x == 0 && y == 0 ? m_Outer : nullptr);
                EXPECT_EQ(m_Game.Cell(x, y).m_Terrain, 0);
            }
        EXPECT_EQ(m_Outer->m_SpecialMap.At(5, 5).m_Value, 36);
        EXPECT_EQ(m_Outer->m_SpecialMap.At(5, 5).m_Param, 3u);
        EXPECT_EQ(m_Outer->m_Flags, LF_LOADED);
    }
    // The next call works and counts from 1.
    World().CreateDungeonSite(qv::CSize(20, 15), 2, L"Small.map", qv::CPoint(5, 5));
    // Number 1 shows that the failed calls used up no site numbers. This time the location read
    // for cell (3, 0) stays there.
    EXPECT_EQ(m_Game.Cell(0, 4).m_UID, L"DungeonSite1");
    EXPECT_NE(m_Game.Cell(3, 0).m_pLoc, nullptr);
}

} // namespace
