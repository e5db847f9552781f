/*
 * Checks CWorld from the outside: its file format, the refusal of damaged files, the ownership of
 * locations, resizing, lookups, and the name and level files read along with a world. Each test
 * first makes a CWorldContext, which the file and table work relies on, and then mostly saves a
 * world under Data/, loads it into a second object and compares the two. Damaged files are made by
 * editing the bytes of a good one, so the byte offsets computed in the tests follow the layout
 * that Save writes. Loads that must fail also check that the target still is the default world of
 * 4 x 4 cells or keeps its name.
 */
#include "common/WorldTestSupport.h"

#include "QVLib/CRnd.h"
#include "QVLib/Files.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using wtest::Bytes;
using wtest::CWorldContext;

// A world whose cells use every stored field.
void FillWorld(CWorld& world)
{
    // Width and height differ from each other and from the default 4 x 4, so swapped or untouched
    // sizes show after loading.
    world.Resize(3, 2);
    world.m_Name = L"Odrenholm";
    world.m_Info1 = L"one";
    world.m_Info4 = L"four";
    // Indexes 0 and 4 are the two ends of the five stored bytes.
    world.m_Bytes[0] = 7;
    world.m_Bytes[4] = 9;
    world.m_Languages = L"pl en";
    TWorldLocInfo& cell = world.m_Cells.At(1, 0);
    cell.m_Name = L"Town";
    cell.m_FileName = L"town.map";
    cell.m_UID = L"town";
    cell.m_Width = 40;
    cell.m_Terrain = 6;
    cell.m_RandomKind = 1;
    cell.m_Spare1 = 3;
    cell.m_SiteMark = 1;
    cell.m_Spare2 = 0x1234;
    cell.m_SiteLevels = 4;
    // The negative y makes sure the sign survives the file.
    cell.m_SiteEntrance = qv::CPoint(10, -7);
    cell.m_Flags = WLF_DEFAULT | WLF_CITY;
    cell.m_Spare3 = L"spare";
    cell.m_SiteOuterFile = L"barrow.map";
    cell.m_WorldPart = L"worldpart0";
}

// Compares the fields that a save and load must keep. The sizes are asserted first because the
// loop reads both grids with the bounds of the first. Location pointers and stored markers are
// left out, since a load does not bring them back as they were.
void ExpectSameCells(const CWorld& a, const CWorld& b)
{
    ASSERT_EQ(a.m_Width, b.m_Width);
    ASSERT_EQ(a.m_Height, b.m_Height);
    for (uint16_t y = 0; y < a.m_Height; ++y)
        for (uint16_t x = 0; x < a.m_Width; ++x) {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            const TWorldLocInfo& p = a.m_Cells.At(x, y);
            const TWorldLocInfo& q = b.m_Cells.At(x, y);
            EXPECT_EQ(p.m_Name, q.m_Name);
            EXPECT_EQ(p.m_FileName, q.m_FileName);
            EXPECT_EQ(p.m_UID, q.m_UID);
            EXPECT_EQ(p.m_Width, q.m_Width);
            EXPECT_EQ(p.m_Height, q.m_Height);
            EXPECT_EQ(p.m_X, q.m_X);
            EXPECT_EQ(p.m_Y, q.m_Y);
            EXPECT_EQ(p.m_Terrain, q.m_Terrain);
            EXPECT_EQ(p.m_RandomKind, q.m_RandomKind);
            EXPECT_EQ(p.m_Spare1, q.m_Spare1);
            EXPECT_EQ(p.m_SiteMark, q.m_SiteMark);
            EXPECT_EQ(p.m_Spare2, q.m_Spare2);
            EXPECT_EQ(p.m_SiteLevels, q.m_SiteLevels);
            EXPECT_EQ(p.m_SiteEntrance, q.m_SiteEntrance);
            EXPECT_EQ(p.m_Flags, q.m_Flags);
            EXPECT_EQ(p.m_Level, q.m_Level);
            EXPECT_EQ(p.m_Spare3, q.m_Spare3);
            EXPECT_EQ(p.m_SiteOuterFile, q.m_SiteOuterFile);
            EXPECT_EQ(p.m_WorldPart, q.m_WorldPart);
        }
}

// Returns the type of the file exception a load throws, and FET_OTHER when the load went through.
// The flag true makes Load take the name as a path, so callers pass "Data/..." in full. Exceptions
// that are no CFileException pass on to the test.
qv::EFileExceptionType LoadError(CWorld& world, const std::string& name)
{
    try {
        world.Load(qv::StrToUnicode(name), true);
    } catch (const qv::CFileException& e) {
        return e.GetType();
    }
    return qv::FET_OTHER;
}

TEST(CWorldTest, DefaultAndFilledWorldsRoundTrip)
{
    CWorldContext game;
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "default");
        CWorld world;
        if (filled)
            FillWorld(world);
        // Save takes a path, while Load with false looks the bare name up under Data/, hence the
        // two spellings of one file.
        world.Save(L"Data/a.world", false);
        CWorld back;
        try { back.Load(L"a.world", false); } catch (qv::CException& e) { ADD_FAILURE() << qv::UnicodeToStr(e.GetMesage()); }
        EXPECT_EQ(back.m_Name, world.m_Name);
        EXPECT_EQ(back.m_Info1, world.m_Info1);
        EXPECT_EQ(back.m_Info4, world.m_Info4);
        EXPECT_EQ(back.m_Languages, world.m_Languages);
        EXPECT_EQ(back.m_Bytes[0], world.m_Bytes[0]);
        EXPECT_EQ(back.m_Bytes[4], world.m_Bytes[4]);
        ExpectSameCells(world, back);
        // Saving the loaded copy again and comparing bytes also catches stored fields that the
        // comparisons above do not list.
        back.Save(L"Data/b.world", false);
        EXPECT_EQ(wtest::Read("Data/a.world"), wtest::Read("Data/b.world"));
    }
    // The last pass of the loop left the filled world of 3 x 2 cells in the file, so its last cell
    // is (2, 1). FillWorld gave that cell no UID, so it has the default one made of its
    // coordinates.
    CWorld plain;
    plain.Load(L"a.world", false);
    EXPECT_EQ(plain.m_Cells.At(3 - 1, 1).m_UID, L"2,1");
}

TEST(CWorldTest, DefaultWorldFileLayout)
{
    CWorldContext game;
    CWorld world;
    world.Save(L"Data/a.world", false);
    const Bytes b = wtest::Read("Data/a.world");
    ASSERT_GE(b.size(), 8u);
    // The explicit length is needed because the header contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(b.substr(0, 8), Bytes("WORLD\x02\x00\x00", 8));
    // Five empty strings, "en pl", the block of 4 x 4 and five zero bytes.
    const size_t block = 8 + 5 * 4 + 4 + 5 * 2;
    // The offset is 8 + 20 + 4 + 10 = 42: an empty string takes 4 bytes, and the five characters
    // of "en pl" take 2 bytes each after their own 4. Width and height follow as two-byte numbers,
    // low byte first. With 67 bytes for each cell the file comes to 42 + 9 + 16 * 67 = 1123 bytes.
    EXPECT_EQ(b.substr(block, 9), Bytes("\x04\x00\x04\x00\x00\x00\x00\x00\x00", 9));
    // Sixteen cells, each of UID "x,y" (3 characters) and every other string empty.
    EXPECT_EQ(b.size(), block + 9 + 16 * (4 + 4 + 4 + 6 + 31 + 2 + 4 + 4 + 4 + 4));
}

TEST(CWorldTest, StoredLevelsAndMarkersAreNotTaken)
{
    CWorldContext game;
    CWorld world;
    // A visited location makes Save write a marker for its cell. Loading keeps that only as
    // m_StoredMarker and creates no location from it.
    CLoc* loc = new CLoc;
    loc->m_Flags = LF_VISITED;
    world.m_Cells.At(1, 1).m_pLoc = loc;
    world.m_Cells.At(0, 0).m_Level = 50;
    world.Save(L"Data/a.world", false);
    CWorld back;
    back.Load(L"a.world", false);
    for (uint16_t y = 0; y < 4; ++y)
        for (uint16_t x = 0; x < 4; ++x) {
            // The stored 50 is ignored and the cell comes back with the default level 10.
            EXPECT_EQ(back.m_Cells.At(x, y).m_Level, 10);
            EXPECT_EQ(back.m_Cells.At(x, y).m_pLoc, nullptr);
        }
    EXPECT_EQ(back.m_Cells.At(1, 1).m_StoredMarker, WORLD_LOC_MARKER);
    EXPECT_EQ(back.m_Cells.At(0, 1).m_StoredMarker, 0u);
}

TEST(CWorldTest, HeaderChecks)
{
    CWorldContext game;
    CWorld world;
    world.Save(L"Data/a.world", false);
    const Bytes good = wtest::Read("Data/a.world");
    // The three bytes after "WORLD" are the version. With 2.0 the last byte has no say, and a
    // first byte of 0x80 is accepted although 3 is not.
    struct Row {
        const char* name;
        Bytes head;
        bool accepted;
    } rows[] = {
        {"3.0.0", Bytes("WORLD\x03\x00\x00", 8), false}, {"2.1.0", Bytes("WORLD\x02\x01\x00", 8), false},
        {"2.0.7", Bytes("WORLD\x02\x00\x07", 8), true},  {"0.0.0", Bytes("WORLD\x00\x00\x00", 8), true},
        {"128.0.0", Bytes("WORLD\x80\x00\x00", 8), true}, {"magic", Bytes("WORLd\x02\x00\x00", 8), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Everything behind the header stays intact, so the eight new bytes alone decide the
        // outcome.
        wtest::Write("Data/v.world", row.head + good.substr(8));
        CWorld target;
        target.m_Name = L"before";
        const qv::EFileExceptionType error = LoadError(target, "Data/v.world");
        EXPECT_EQ(error == qv::FET_OTHER, row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(error, qv::FET_INVALID_CONTENT);
            // A header that is refused must be noticed before the target's own fields are
            // overwritten.
            EXPECT_EQ(target.m_Name, L"before");
        }
    }
    CWorld missing;
    EXPECT_EQ(LoadError(missing, "Data/none.world"), qv::FET_NOT_FOUND);
}

TEST(CWorldTest, DamagedStreamsAreRefusedAndChangeNothing)
{
    CWorldContext game;
    CWorld world;
    FillWorld(world);
    world.Save(L"Data/a.world", false);
    const Bytes good = wtest::Read("Data/a.world");
    std::vector<std::pair<std::string, Bytes>> rows;
    // The cuts fall just behind the header, further on among the leading strings, in the middle
    // and one byte before the end. Even a single missing byte must be refused.
    for (size_t cut : {size_t(9), size_t(40), good.size() / 2, good.size() - 1})
        rows.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
    // A size of 65535 x 65535 cells with the same bytes behind it.
    Bytes huge = good;
    // Offset of the width: 8 header bytes, six strings with 4 bytes of length each, and 2 bytes
    // for each of their 9 + 3 + 4 + 5 characters, which gives 8 + 24 + 42 = 74.
    const size_t block = 8 + 6 * 4 + 2 * (9 + 3 + 4 + 5);
    // Bytes 0 and 1 are the width, 2 and 3 the height. The claimed size is over four billion
    // cells, while the file holds six.
    huge[block] = huge[block + 1] = huge[block + 2] = huge[block + 3] = '\xFF';
    rows.emplace_back("huge size", huge);
    Bytes zero = good;
    zero[block] = zero[block + 1] = 0;
    rows.emplace_back("zero width", zero);
    // A cell's location file read from outside "Data/Locations/".
    for (const wchar_t* name : {L"../../../Xodr", L"sub/town.map", L"..\\town.map", L".."}) {
        CWorld bad;
        FillWorld(bad);
        bad.m_Cells.At(1, 0).m_FileName = name;
        // Save writes such a name without complaint. The refusal expected below is the work of
        // Load.
        bad.Save(L"Data/bad.world", false);
        rows.emplace_back("cell file " + qv::UnicodeToStr(name), wtest::Read("Data/bad.world"));
    }
    // Each damaged file meets a fresh default world. The good file holds 3 x 2 cells, so a load
    // that took over even the size before failing would show as a width other than 4.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        wtest::Write("Data/d.world", row.second);
        CWorld target;
        EXPECT_EQ(LoadError(target, "Data/d.world"), qv::FET_INVALID_CONTENT);
        EXPECT_EQ(target.m_Width, 4);
        EXPECT_EQ(target.m_Cells.At(3, 3).m_UID, L"3,3");
    }
}

TEST(CWorldTest, FailedSaveKeepsTheOldFile)
{
    CWorldContext game;
    CWorld world;
    world.Save(L"Data/a.world", false);
    const Bytes before = wtest::Read("Data/a.world");
    // A directory where the file should go: the new file cannot take its place.
    std::filesystem::create_directories("Data/dir.world/inside");
    EXPECT_THROW(world.Save(L"Data/dir.world", false), qv::CFileException);
    EXPECT_TRUE(std::filesystem::is_directory("Data/dir.world/inside"));
    EXPECT_THROW(world.Save(L"Data/missing/a.world", false), qv::CFileException);
    EXPECT_EQ(wtest::Read("Data/a.world"), before);
    // Neither failed save may leave a helper file behind, that is, one whose name goes on after
    // ".world" with another dot.
    for (const auto& entry : std::filesystem::directory_iterator("Data"))
        EXPECT_EQ(entry.path().filename().string().find(".world."), std::string::npos) << entry.path();
}

TEST(CWorldTest, LocationsAreDeletedOnce)
{
    CWorldContext game;
    // Taken before the world exists, so that the world, its cells and its locations must all be
    // gone again for the counts to match.
    const uint32_t before = qv::ISerializable::GetObjectCount();
    {
        CWorld world;
        // One location stands in four cells. Deleting it once for each cell would free it four
        // times.
        CLoc* big = new CLoc;
        // Recorded sizes that disagree with the area do not matter.
        for (uint16_t y = 0; y < 2; ++y)
            for (uint16_t x = 0; x < 2; ++x) {
                world.m_Cells.At(x, y).m_pLoc = big;
                world.m_Cells.At(x, y).m_Width = 20;
            }
        world.m_Cells.At(3, 3).m_pLoc = new CLoc;
    }
    EXPECT_EQ(qv::ISerializable::GetObjectCount(), before);
}

TEST(CWorldTest, QuickOneWithoutAFileGeneratesAMeadow)
{
    CWorldContext game;
    // A fixed generator and seed make the generated meadow the same in each run. The generator is
    // shared through static calls, so the test releases it at the end.
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    qv::CRnd::Reset(31);
    CWorld world;
    world.QuickOne(L"");
    EXPECT_EQ(world.m_Name, L"TestWorld");
    ASSERT_EQ(world.m_Width, 2);
    ASSERT_EQ(world.m_Height, 2);
    CLoc* loc = world.m_Cells.At(0, 0).m_pLoc;
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(loc->m_pWorldLoc, &world.m_Cells.At(0, 0));
    EXPECT_EQ(loc->m_Width, 40);
    EXPECT_EQ(loc->m_Height, 30);
    EXPECT_EQ(loc->m_Flags, LF_GENERATED | LF_LOADED | LF_OUTSIDE);
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 2; ++x) {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            const TWorldLocInfo& cell = world.m_Cells.At(x, y);
            // A location of 40 x 30 covers the whole 2 x 2 world, so the four cells share one
            // pointer, while the location itself links back to the first cell only.
            EXPECT_EQ(cell.m_pLoc, loc);
            EXPECT_EQ(cell.m_FileName, L"New Location.map");
            EXPECT_EQ(cell.m_UID, L"");
            EXPECT_EQ(cell.m_Terrain, 0);
            EXPECT_EQ(cell.m_RandomKind, 0);
            EXPECT_EQ(cell.m_Flags, WLF_DEFAULT);
            EXPECT_EQ(cell.m_Level, 10);
        }
    for (uint16_t y = 0; y < 30; ++y)
        for (uint16_t x = 0; x < 40; ++x)
            ASSERT_LE(loc->m_TerrainMap.At(x, y), 2) << x << "," << y;

    // Without a terrain table nothing can be generated: the world stays as it was.
    game.m_Info.terrains.clear();
    // The table was emptied only now because the first world needed it. The failure has to come
    // before the new world is resized to 2 x 2 or given a location.
    CWorld other;
    EXPECT_THROW(other.QuickOne(L""), qv::CException);
    EXPECT_EQ(other.m_Width, 4);
    EXPECT_EQ(other.m_Cells.At(0, 0).m_pLoc, nullptr);
    EXPECT_EQ(other.m_Cells.At(3, 3).m_UID, L"3,3");
    qv::CRnd::Release();
}

TEST(CWorldTest, ResizeKeepsCellsAndRelinksLocations)
{
    CWorldContext game;
    CWorld world;
    CLoc* kept = new CLoc;
    world.m_Cells.At(1, 1).m_pLoc = kept;
    kept->m_pWorldLoc = &world.m_Cells.At(1, 1);
    world.m_Cells.At(1, 1).m_UID = L"kept";
    // Growing moves the cells to a grid of another shape, so the location's link has to be set
    // again to the address where cell (1, 1) now lies.
    world.Resize(6, 5);
    EXPECT_EQ(world.m_Width, 6);
    EXPECT_EQ(world.m_Cells.m_Height, 5);
    EXPECT_EQ(world.m_Cells.At(1, 1).m_UID, L"kept");
    EXPECT_EQ(world.m_Cells.At(1, 1).m_pLoc, kept);
    EXPECT_EQ(kept->m_pWorldLoc, &world.m_Cells.At(1, 1));
    // New cells, here the far corner, the right edge and the bottom edge, get UIDs made of their
    // own coordinates, as in a fresh world.
    EXPECT_EQ(world.m_Cells.At(5, 4).m_UID, L"5,4");
    EXPECT_EQ(world.m_Cells.At(4, 0).m_UID, L"4,0");
    EXPECT_EQ(world.m_Cells.At(0, 4).m_UID, L"0,4");
    EXPECT_EQ(world.m_Cells.At(3, 3).m_UID, L"3,3");

    // Cells are counted objects too. The count is taken before the extra location is made: 30
    // cells shrink to 4, which removes 26, and the result fits only if that location was deleted
    // as well.
    const uint32_t objects = qv::ISerializable::GetObjectCount();
    world.m_Cells.At(5, 4).m_pLoc = new CLoc;
    world.Resize(2, 2);
    // The location at (5, 4) is gone with the 26 cells.
    EXPECT_EQ(qv::ISerializable::GetObjectCount(), objects - 26);
    EXPECT_EQ(kept->m_pWorldLoc, &world.m_Cells.At(1, 1));
}

TEST(CWorldTest, FindingCellsAndAreas)
{
    CWorldContext game;
    CWorld world;
    world.Resize(6, 4);
    // One area of 3 x 2 cells from (2, 1) to (4, 2). The differing case of its UIDs tests that
    // cells are matched without regard to case.
    for (uint16_t y = 1; y <= 2; ++y)
        for (uint16_t x = 2; x <= 4; ++x) {
            world.m_Cells.At(x, y).m_UID = x == 3 ? L"TOWN" : L"town";
            world.m_Cells.At(x, y).m_FileName = L"Town.map";
        }
    world.m_Cells.At(0, 3).m_Name = L"Site";
    const TWorldLocInfo& corner = world.m_Cells.At(4, 2);
    // The base is the upper left cell of the area sharing the UID: (4, 2) leads back to (2, 1). A
    // cell with a UID of its own is its own base.
    EXPECT_EQ(corner.GetBaseX(&world), 2);
    EXPECT_EQ(corner.GetBaseY(&world), 1);
    EXPECT_EQ(world.m_Cells.At(0, 2).GetBaseX(&world), 0);
    EXPECT_TRUE(corner.EqualUIDs(&world.m_Cells.At(3, 1)));
    // CmpUIDs answers true here for two different UIDs, "0,0" and "town", so it must not be read
    // as a test for equality.
    EXPECT_TRUE(world.m_Cells.At(0, 0).CmpUIDs(&corner));

    // When several cells match, the first in row order is reported, so the town gives (2, 1). The
    // kind 5, cast in by number, still finds "town", which is only a UID in this world. The last
    // row asks for a file name among the UIDs and must find nothing.
    struct Row {
        const wchar_t* text;
        EFindLocType kind;
        bool found;
        int x, y;
    } rows[] = {
        {L"town.MAP", FLT_FILENAME, true, 2, 1}, {L"Town", FLT_UID, true, 2, 1},
        {L"town", static_cast<EFindLocType>(5), true, 2, 1}, {L"site", FLT_NAME, true, 0, 3},
        {L"Town.map", FLT_UID, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind);
        // A position that no lookup returns, which shows afterwards that a failed search left the
        // output alone.
        qv::CPoint at(-1, -1);
        TWorldLocInfo copy;
        EXPECT_EQ(world.FindLoc(row.text, at, row.kind), row.found);
        EXPECT_EQ(world.FindLoc(row.text, copy, row.kind), row.found);
        if (row.found) {
            EXPECT_EQ(at, qv::CPoint(row.x, row.y));
            EXPECT_EQ(copy.m_X, row.x);
        } else {
            EXPECT_EQ(at, qv::CPoint(-1, -1));
        }
    }
    // The three entries already in the vector must survive: EnumLocations appends, giving 3 + 6 *
    // 4 = 27, in row order.
    std::vector<TWorldLocInfo*> cells(3, nullptr);
    world.EnumLocations(cells);
    ASSERT_EQ(cells.size(), 3u + 24u);
    EXPECT_EQ(cells[3], &world.m_Cells.At(0, 0));
    EXPECT_EQ(cells.back(), &world.m_Cells.At(5, 3));
}

TEST(CWorldTest, WorldPartNames)
{
    // Each part has a plain name and a second form ending in "_b". A missing second form is filled
    // from the first, while one of blanks only counts as incomplete. The list is read from 0
    // upwards and ends at the first number missing, so "worldpart2" without "worldpart1" is never
    // reached.
    struct Row {
        const char* name;
        const char* parts;
        bool fails;
        std::vector<std::pair<std::wstring, std::wstring>> expected;
        std::vector<std::wstring> absent;
    } rows[] = {
        {"second form copied", "worldpart0 = \"Fens\"\nworldpart1 = \"Hills\"\n", false,
         {{L"worldpart0", L"Fens"}, {L"worldpart0_b", L"Fens"}, {L"worldpart1_b", L"Hills"}}, {}},
        {"gap ends the list", "worldpart0 = \"Fens\"\nworldpart2 = \"Far\"\n", false, {{L"worldpart0", L"Fens"}},
         {L"worldpart2"}},
        {"blank second form", "worldpart0 = \"Fens\"\nworldpart0_b = \"  \"\n", true, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The names are kept in the context's string table, so each row needs a new context to
        // start without those of the row before.
        CWorldContext game;
        CWorldContext::WriteLocNames(std::string("[locnames]\n0,0 = \"Start\"\n[worldparts]\n") + row.parts);
        CWorld world;
        world.Save(L"Data/a.world", false);
        CWorld back;
        if (row.fails) {
            try {
                back.Load(L"a.world", false);
                ADD_FAILURE() << "loaded";
            } catch (const qv::CException& e) {
                EXPECT_EQ(e.GetShortMessage(), L"World part name incomplete: missing worldpart0_b");
            }
            continue;
        }
        back.Load(L"a.world", false);
        EXPECT_EQ(game.m_Strings.GetLocName(L"0,0"), L"Start");
        EXPECT_EQ(game.m_Strings.GetLocName(L"1,0"), L"");
        for (const auto& entry : row.expected)
            EXPECT_EQ(game.m_Strings.GetLocName(entry.first), entry.second);
        for (const auto& key : row.absent)
            EXPECT_EQ(game.m_Strings.GetLocName(key), L"");
    }
}

TEST(CWorldTest, LevelFile)
{
    // A line gives x, y and level, or two corners and a level. Later lines overwrite earlier ones,
    // and cells not named keep level 10. 65537 is 0x10001, whose low 16 bits are 1. A rectangle
    // reaching outside the world, or with its corners reversed, is dropped whole, so "0,0,4,1,9"
    // does not even set (0, 0).
    struct Row {
        const char* name;
        const char* text;
        std::vector<std::pair<qv::CPoint, int>> levels;
    } rows[] = {
        {"single cell", "2,3,7\n", {{{2, 3}, 7}, {{3, 2}, 10}}},
        {"rectangle, later wins", "0,0,3,1,12\n1,1,5\n", {{{3, 1}, 12}, {{0, 0}, 12}, {{1, 1}, 5}, {{0, 2}, 10}}},
        {"blanks and carriage returns", " 2 , 3 ,7 \r\n\n   \n", {{{2, 3}, 7}}},
        {"low 16 bits", "1,1,65537\n", {{{1, 1}, 1}}},
        {"wrong counts skipped", "1\n1,2\n0,0,1,1\n1,1,9\n", {{{1, 1}, 9}, {{0, 0}, 10}, {{1, 0}, 10}}},
        {"outside skipped", "4,0,9\n0,0,4,1,9\n2,2,1,1,9\n", {{{0, 0}, 10}, {{3, 0}, 10}, {{1, 1}, 10}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CWorldContext game;
        // Has to be in place before Load, which applies the levels. The saved world carries none
        // that count.
        wtest::Write("Data/locs.dat", row.text);
        CWorld world;
        world.Save(L"Data/a.world", false);
        CWorld back;
        back.Load(L"a.world", false);
        for (const auto& level : row.levels)
            EXPECT_EQ(back.m_Cells.At(uint16_t(level.first.x), uint16_t(level.first.y)).m_Level, level.second)
                << level.first.x << "," << level.first.y;
    }
}

} // namespace
