/*
 * Checks how `CLoc::Preload` turns the world cell behind `m_pWorldLoc` into a location: by
 * refusing it, reading a map file, running a generator or only marking it loaded. The fixture ties
 * `m_Loc` to `m_Cell`, so a test edits the cell first and then preloads, directly or through
 * `ErrorOf` when the message matters. Random numbers and the time seed are fixed before each test
 * and released after it.
 */
#include "common/ScriptTestUtil.h"
#include "common/WorldTestSupport.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "script/CScriptBase.h"
#include "world/CLoc.h"
#include "world/TWorldLocInfo.h"
#include "world/TimeSeed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using wtest::CWorldContext;

class CLocPreloadTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("Data/Scripts/Locations");
        qv::CRnd::SetGenerator(qv::CRnd::STD);
        qv::CRnd::Reset(77);
        FixTimeSeed(true, 4242);
        m_Cell.m_Name = L"Moor";
        m_Cell.m_Width = 40;
        m_Cell.m_Height = 30;
        m_Cell.m_X = 3;
        m_Cell.m_Y = 2;
        m_Loc.m_pWorldLoc = &m_Cell;
    }
    void TearDown() override
    {
        FixTimeSeed(false, 0);
        qv::CRnd::Release();
    }

    void Random(uint16_t terrain, const wchar_t* uid)
    {
        m_Cell.m_RandomKind = 1;
        m_Cell.m_Terrain = terrain;
        m_Cell.m_UID = uid;
    }

    // The message of the qv::CException the call throws, or "" when it throws none.
    std::wstring ErrorOf(bool allowRandom)
    {
        // Only `qv::CException` is caught; any other exception leaves the helper and fails the
        // test.
        try {
            m_Loc.Preload(allowRandom);
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetFunction(), L"Preload");
            return e.GetShortMessage();
        }
        return L"";
    }

    // Members are destroyed in reverse order, so `m_Loc` goes before the cell it points to and
    // before the game context.
    CWorldContext m_Game;
    TWorldLocInfo m_Cell;
    CLoc m_Loc;
};

TEST_F(CLocPreloadTest, RefusedCellsLeaveTheLocationAsItWas)
{
    struct Row {
        const char* what;
        uint8_t random;
        uint16_t terrain;
        const wchar_t* uid;
        const wchar_t* file;
        bool allow;
        const wchar_t* message;
    };
    // The tower row has the same kind and terrain as the "crypt" cell that
    // `DungeonCellIsCarvedFromTheTimeSeed` carves; its uid sets it apart.
    const Row rows[] = {
        {"blank file name", 0, 0, L"moor", L"   ", true, L"File name not specified for non-random location at (3, 2)."},
        {"random not allowed", 1, 0, L"moor", L"", false, L"Preloading random location 'Moor' was not allowed."},
        {"tower", 1, 4, L"Tower3", L"", true, L"Cannot preload a tower random location."},
        {"file outside the folder", 0, 0, L"moor", L"../../../Xodr", true,
         L"The location file name '../../../Xodr' is not a bare file name."},
    };
    // All rows share this location and script, so a refusal that replaced the script or set
    // `LF_LOADED` would show here and also disturb the rows after it.
    m_Loc.m_pScript = new CScriptBase(L"");
    CScriptBase* script = m_Loc.m_pScript;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_Cell.m_RandomKind = row.random;
        m_Cell.m_Terrain = row.terrain;
        m_Cell.m_UID = row.uid;
        m_Cell.m_FileName = row.file;
        EXPECT_EQ(ErrorOf(row.allow), row.message);
        EXPECT_EQ(m_Loc.m_Flags & LF_LOADED, 0);
        EXPECT_EQ(m_Loc.m_Width, 0);
        EXPECT_EQ(m_Loc.m_pScript, script);
    }
}

TEST_F(CLocPreloadTest, LoadedLocationIsLeftAlone)
{
    Random(0, L"moor");
    m_Loc.CreateLoc(L"Kept", 20, 15, 2, LF_LOADED);
    m_Loc.m_pScript = new CScriptBase(L"");
    CScriptBase* script = m_Loc.m_pScript;
    // A random cell with `allowRandom` false normally throws, so the empty message shows that the
    // loaded flag is checked first.
    EXPECT_EQ(ErrorOf(false), L"");
    EXPECT_EQ(m_Loc.m_Name, L"Kept");
    EXPECT_EQ(m_Loc.m_pScript, script);
}

TEST_F(CLocPreloadTest, FileCellIsReadFromTheLocationsFolder)
{
    {
        CLoc town;
        town.CreateLoc(L"Town", 20, 15, 1, 0);
        // One marked cell is enough to recognise the saved map after loading.
        town.m_ObjectMap.At(4, 5) = 7;
        town.SaveToFile(L"Data/Locations/town.map", true);
    }
    m_Cell.m_FileName = L"town.map";
    m_Loc.Preload(false);
    EXPECT_NE(m_Loc.m_Flags & LF_LOADED, 0);
    EXPECT_EQ(m_Loc.m_ObjectMap.At(4, 5), 7);
    EXPECT_EQ(m_Loc.m_FileName, L"town.map");
}

TEST_F(CLocPreloadTest, RandomCellsByTheirTerrain)
{
    // An outdoor cell: the generator of its terrain.
    Random(0, L"moor");
    m_Loc.Preload(true);
    EXPECT_EQ(m_Loc.m_Flags & (LF_LOADED | LF_GENERATED | LF_OUTSIDE), LF_LOADED | LF_GENERATED | LF_OUTSIDE);
    EXPECT_EQ(m_Loc.m_Width, 40);

    // A dungeon-site cell is only marked: its levels are made on entering.
    CLoc site;
    // A second location is needed because `m_Loc` is loaded by now and would be left alone.
    site.m_pWorldLoc = &m_Cell;
    Random(4, L"");
    m_Cell.m_SiteMark = 1;
    site.Preload(true);
    EXPECT_EQ(site.m_Flags, LF_LOADED);
    EXPECT_EQ(site.m_Width, 0);
}

TEST_F(CLocPreloadTest, DungeonCellIsCarvedFromTheTimeSeed)
{
    Random(4, L"crypt");
    std::string first;
    // `CRnd` is not reset between the runs, so equal maps must come from the fixed time seed.
    for (int run = 0; run < 2; ++run) {
        CLoc loc;
        loc.m_pWorldLoc = &m_Cell;
        loc.Preload(true);
        EXPECT_EQ(loc.m_Flags, LF_GENERATED | LF_LOADED);
        // These must be ASSERTs: the loops below index the map with fixed bounds of 40 and 30.
        ASSERT_EQ(loc.m_Width, 40);
        ASSERT_EQ(loc.m_Height, 30);
        EXPECT_EQ(loc.m_BaseTerrain, 4);
        // One character per cell, row by row: the comparison covers where objects stand, not which
        // objects they are.
        std::string objects;
        for (uint16_t y = 0; y < 30; ++y)
            for (uint16_t x = 0; x < 40; ++x)
                objects += loc.m_ObjectMap.At(x, y) == NO_OBJECT ? '.' : '#';
        EXPECT_NE(objects.find('.'), std::string::npos);
        if (run == 0)
            first = objects;
        else
            EXPECT_EQ(objects, first) << "the same time seed gives the same dungeon";
    }
    // Smaller than one world cell: refused before anything is made.
    m_Cell.m_Width = 20;
    // The width of 20 just meets the minimum; the height of 10 is below 15 and causes the refusal.
    m_Cell.m_Height = 10;
    EXPECT_EQ(ErrorOf(true).rfind(L"A random dungeon needs at least 20 x 15 cells", 0), 0u);
    EXPECT_EQ(m_Loc.m_Width, 0);
}

TEST_F(CLocPreloadTest, LocationScriptIsReplaced)
{
    wtest::Write("Data/Scripts/Locations/moor.k", "var a = 1\nprint a\n");
    struct Row {
        const wchar_t* uid;
        bool script;
        bool warning;
    };
    // "../Locations/moor" would lead back to the existing moor.k, so its missing script shows that
    // the name is refused, not that the file was not found. "fen" has no file and stays silent.
    const Row rows[] = {{L"moor", true, false}, {L"fen", false, false}, {L"", false, false},
                        {L"../Locations/moor", false, true}, {L"a\\b", false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.uid));
        CLoc loc;
        loc.m_pWorldLoc = &m_Cell;
        // With a script already set, a null pointer afterwards means that Preload removed the old
        // one.
        loc.m_pScript = new CScriptBase(L"");
        Random(0, row.uid);
        // Capturing must start before Preload, since a bad script name is reported as output and
        // not thrown.
        ktest::CaptureOut out;
        loc.Preload(true);
        EXPECT_EQ(loc.m_pScript != nullptr, row.script);
        if (loc.m_pScript) {
            EXPECT_FALSE(loc.m_pScript->GetResults().m_Commands.empty());
        }
        EXPECT_EQ(out.Text().find(L"cannot name a location script") != std::wstring::npos, row.warning) << out.Text();
    }
}

} // namespace
