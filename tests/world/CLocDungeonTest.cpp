/*
 * Tests how CLoc carves a random dungeon into a location (GenerateDungeon) and turns a grid of
 * rock and floor into walls and doors (MakeNormalMap). Scripted, recording and failing generators
 * replace the random source, so a test can fix the draws, replay them or break off midway. Level
 * tests mostly go through Generate, which retries with one running generator, and check the maps
 * with IsFloor, FloodFloor and the rooms rebuilt by RoomsFromDraws. Wall tests pass a small
 * TextGrid to the builder and compare object numbers and doors. The last test compares whole level
 * dumps with golden texts.
 */
#include "common/LevelDump.h"
#include "common/TestGameContext.h"

#include "QVLib/CException.h"
#include "QVLib/CRandomGenerator.h"
#include "QVLib/CRect.h"
#include "world/CLoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// First object number of each wall set, indexed by wallStyle: 20 for false, 153 for true. Walls
// are base + 0 to base + 9, a north-south door is base + 10 and an east-west door base + 11, so
// the first set has doors 30 and 31.
constexpr uint16_t kBase[2] = {20, 153};

// Raw results from a script, then a constant; counts every draw.
class CScriptedRand : public qv::CRandomGeneratorBase {
public:
    // With the defaults each draw is 0, which gives the low end of a range and lets a door or trap
    // chance succeed.
    explicit CScriptedRand(std::vector<int32_t> script = {}, int32_t rest = 0) : m_Script(std::move(script)), m_Rest(rest) {}
    int32_t GetInt() override
    {
        // The count doubles as the read position and keeps rising after the script has run out, so
        // tests can compare it with an exact total.
        const size_t n = m_Draws++;
        return n < m_Script.size() ? m_Script[n] : m_Rest;
    }
    void Reset(int32_t) override {}
    int32_t GetState() override { return 0; }
    using CRandomGeneratorBase::GetInt;

    size_t m_Draws = 0;

private:
    std::vector<int32_t> m_Script;
    int32_t m_Rest;
};

// A twister that keeps the raw results of the current attempt.
class CRecordingRand : public qv::CMersenneTwister {
public:
    // The qualified call reaches the twister's own GetInt; an unqualified one would call this
    // override again without end. The value is stored raw, before it is fitted to a range, because
    // RoomsFromDraws applies RangeOf itself.
    int32_t GetInt() override
    {
        const int32_t r = CMersenneTwister::GetInt();
        m_Draws.push_back(r);
        return r;
    }
    using CRandomGeneratorBase::GetInt;

    std::vector<int32_t> m_Draws;
};

// Throws the error a failed map access raises, after some draws.
class CFailingRand : public qv::CRandomGeneratorBase {
public:
    int32_t GetInt() override
    {
        // The throw comes at draw 31. As the earlier draws are 0, four of them place a 3 x 3 room
        // at (1, 1) and 24 go to six refused tries of the same room, so the error strikes in the
        // middle of the next try.
        if (++m_Draws > 30)
            throw qv::CException(L"Invalid array subscript, CMap class", __LINE__, L"Test", L"GetInt", true);
        return 0;
    }
    void Reset(int32_t) override {}
    int32_t GetState() override { return 0; }
    using CRandomGeneratorBase::GetInt;

    int m_Draws = 0;
};

std::unique_ptr<qv::CRandomGeneratorBase> MakeGenerator(bool twister, int32_t seed)
{
    std::unique_ptr<qv::CRandomGeneratorBase> generator;
    if (twister)
        generator = std::make_unique<qv::CMersenneTwister>();
    else
        generator = std::make_unique<qv::CStdRand>();
    generator->Reset(seed);
    return generator;
}

// As the game's callers do: a created location, attempts with one generator until one succeeds.
int Generate(CLoc& loc, uint16_t width, uint16_t height, bool wallStyle, qv::CRandomGeneratorBase& generator,
             qv::CPoint* entrance, CRecordingRand* recorder = nullptr)
{
    // The location is created once, before the loop, so a failed attempt must leave it unchanged;
    // GivingUpLeavesTheLocationAsItWas checks that. The generator is not reset either: attempt 2
    // goes on with the draws after those of attempt 1 and can turn out differently.
    loc.CreateLoc(L"Deep", width, height, 4, LF_GENERATED | LF_LOADED);
    for (int attempt = 1; attempt <= 50; ++attempt) {
        // Only the draws of the successful attempt remain, beginning with its room tries. The
        // recorder has to be the same object as generator, otherwise it stays empty.
        if (recorder)
            recorder->m_Draws.clear();
        bool ok = false;
        loc.GenerateDungeon(wallStyle, ok, &generator, entrance);
        if (ok)
            return attempt;
    }
    ADD_FAILURE() << "no dungeon after 50 attempts";
    return 0;
}

// Floor of the finished level: no object, or a door.
bool IsFloor(CLoc& loc, int x, int y)
{
    // There is no range check here; callers pass cells inside the location, and FloodFloor tests
    // the bounds first.
    const uint16_t cx = static_cast<uint16_t>(x);
    const uint16_t cy = static_cast<uint16_t>(y);
    const TSpecialObject& special = loc.m_SpecialMap.At(cx, cy);
    return loc.m_ObjectMap.At(cx, cy) == NO_OBJECT || (special.m_Present && special.m_Type == SOT_DOOR);
}

// The cells of the 8-connected floor area around start.
std::vector<std::vector<bool>> FloodFloor(CLoc& loc, qv::CPoint start)
{
    // Indexed [y][x]. The start cell is marked without a look at the map, so the caller must pass
    // a cell known to be floor.
    std::vector<std::vector<bool>> seen(loc.m_Height, std::vector<bool>(loc.m_Width, false));
    std::vector<qv::CPoint> open{start};
    seen[start.y][start.x] = true;
    while (!open.empty()) {
        const qv::CPoint p = open.back();
        open.pop_back();
        for (uint8_t d = 1; d <= 8; ++d) {
            const qv::CPoint n = p.GetNeighbor(d);
            if (n.x < 0 || n.y < 0 || n.x >= loc.m_Width || n.y >= loc.m_Height || seen[n.y][n.x] ||
                !IsFloor(loc, n.x, n.y))
                continue;
            // Marked when pushed, not when popped, so a cell enters the list once and the loop
            // ends.
            seen[n.y][n.x] = true;
            open.push_back(n);
        }
    }
    return seen;
}

// The rooms an attempt placed, worked out from its first draws: each try is width, height, x, y;
// a try is taken when the room grown by one cell meets no earlier room.
std::vector<qv::CRect> RoomsFromDraws(const std::vector<int32_t>& draws, int width, int height)
{
    using Base = qv::CRandomGeneratorBase;
    std::vector<qv::CRect> rooms;
    size_t next = 0;
    int carved = 0;
    const auto draw = [&]() { return next < draws.size() ? draws[next++] : 0; };
    for (;;) {
        bool placed = false;
        for (int attempt = 0; attempt < 50 && !placed; ++attempt) {
            qv::CRect room;
            // The four draws must stay separate statements in this order, since the ranges of x
            // and y depend on the size just drawn. In a level 20 wide, a width of 8 leaves x from
            // 1 to 10, so the room ends at column 17 at most.
            room.width = Base::RangeOf(draw(), 3, 8);
            room.height = Base::RangeOf(draw(), 3, 8);
            room.x = Base::RangeOf(draw(), 1, width - 2 - room.width);
            room.y = Base::RangeOf(draw(), 1, height - 2 - room.height);
            // Growing the room forces rock between rooms. Beside a room on columns 1 to 3, a new
            // one at x = 4 grows to start at 3, which is less than 1 + 3, so the columns meet; at
            // x = 5 the grown edge is 4 and they do not.
            const qv::CRect grown(room.x - 1, room.y - 1, room.width + 2, room.height + 2);
            placed = true;
            for (const qv::CRect& other : rooms)
                if (grown.x < other.x + other.width && other.x < grown.x + grown.width &&
                    grown.y < other.y + other.height && other.y < grown.y + grown.height)
                    placed = false;
            if (placed) {
                rooms.push_back(room);
                carved += room.width * room.height;
            }
        }
        // Placement ends after 50 refused tries for one room, with 60 % of the area carved (180 of
        // 300 cells at 20 x 15) or with 18 rooms. The first try meets an empty list and is taken,
        // so there is at least one room.
        if (!placed || static_cast<float>(carved) >= 0.6f * width * height || rooms.size() >= 18)
            return rooms;
    }
}

// Rows of '#' rock and '.' floor as a grid for MakeNormalMap.
struct TextGrid {
    // The first line sets the width, so text needs at least one line and the others must be as
    // long.
    explicit TextGrid(const std::vector<std::string>& text)
        : width(static_cast<uint16_t>(text[0].size())), height(static_cast<uint16_t>(text.size()))
    {
        for (const std::string& line : text) {
            cells.emplace_back();
            for (char c : line)
                cells.back().push_back(c == '.' ? 0 : 0xFF);
        }
        // The pointers are collected once cells is complete and point into this object's own
        // storage. A copied grid would still point at the original's cells, so pass grids by
        // reference.
        for (auto& row : cells)
            rows.push_back(row.data());
    }
    uint16_t width;
    uint16_t height;
    // MakeNormalMap writes into these cells: a cell that becomes a door is set to 1.
    std::vector<std::vector<unsigned char>> cells;
    std::vector<unsigned char*> rows;
};

void BuildWalls(CLoc& loc, TextGrid& grid, qv::CRandomGeneratorBase& generator, bool wallStyle = false)
{
    // The flag and the size both matter: a location with LF_GENERATED is kept and has to match the
    // grid, while one without it is created anew by MakeNormalMap.
    loc.CreateLoc(L"Walls", grid.width, grid.height, 4, LF_GENERATED | LF_LOADED);
    loc.MakeNormalMap(grid.rows.data(), grid.width, grid.height, wallStyle, &generator);
}

class CLocDungeonTest : public testing::Test {
protected:
    // Googletest builds a new fixture for each test, so m_CursorStates starts empty; a test that
    // generates several times has to clear it in between.
    CTestGameContext m_Game;
};

TEST_F(CLocDungeonTest, SameSeedKindAndSizeGiveTheSameLevel)
{
    struct Row {
        bool twister;
        int32_t seed;
        uint16_t width, height;
        bool wallStyle;
    } rows[] = {
        {true, 77, 20, 15, false},
        {false, 77, 20, 15, true},
        {true, 9, 40, 30, false},
        {false, 123456, 80, 60, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.twister ? "twister" : "C rand") << " seed " << row.seed << " "
                                        << row.width << "x" << row.height);
        std::string dumps[2];
        qv::CPoint entrances[2];
        // Each run has its own location and generator, so nothing left over from the first run can
        // make the dumps equal.
        for (int i = 0; i < 2; ++i) {
            CLoc loc;
            auto generator = MakeGenerator(row.twister, row.seed);
            Generate(loc, row.width, row.height, row.wallStyle, *generator, &entrances[i]);
            dumps[i] = ktest::DumpLevel(loc);
        }
        EXPECT_EQ(dumps[0], dumps[1]);
        EXPECT_EQ(entrances[0], entrances[1]);
        CLoc other;
        // A generator that ignored its seed would pass the comparisons above; this one catches it.
        auto generator = MakeGenerator(row.twister, row.seed + 1);
        Generate(other, row.width, row.height, row.wallStyle, *generator, nullptr);
        EXPECT_NE(dumps[0], ktest::DumpLevel(other)) << "another seed gives another level";
    }
}

// Rooms, reachability, walls, doors and the entrance over many seeds.
TEST_F(CLocDungeonTest, LevelsOfManySeedsKeepTheirRules)
{
    constexpr int W = 20;
    constexpr int H = 15;
    size_t fewestRooms = 99, mostRooms = 0;
    for (int32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Parity picks the wall style and the remainder by 3 the entrance, which covers the four
        // combinations: seeds 1 and 2 have an entrance with style false and true, seeds 3 and 6
        // have none.
        const bool wallStyle = seed % 2 == 0;
        const bool withEntrance = seed % 3 != 0;
        const uint16_t base = kBase[wallStyle ? 1 : 0];
        CRecordingRand generator;
        generator.Reset(seed);
        CLoc loc;
        qv::CPoint entrance(-1, -1);
        Generate(loc, W, H, wallStyle, generator, withEntrance ? &entrance : nullptr, &generator);

        // The rooms come from the draws, not from the level's maps, so the checks below are
        // independent of them. RoomsFromDraws has to mirror the placement in GenerateDungeon draw
        // for draw; a change there must be repeated here.
        const std::vector<qv::CRect> rooms = RoomsFromDraws(generator.m_Draws, W, H);
        ASSERT_GE(rooms.size(), 1u);
        ASSERT_LE(rooms.size(), 18u);
        fewestRooms = std::min(fewestRooms, rooms.size());
        mostRooms = std::max(mostRooms, rooms.size());
        for (size_t i = 0; i < rooms.size(); ++i) {
            const qv::CRect& r = rooms[i];
            EXPECT_TRUE(r.x >= 1 && r.y >= 1 && r.x + r.width <= W - 2 && r.y + r.height <= H - 2) << "room " << i;
            for (size_t j = 0; j < i; ++j) {
                const qv::CRect& o = rooms[j];
                // The comparison is strict, so at least one cell of gap is required: a room on
                // columns 1 to 3 has x + width = 4, and a neighbour at x = 4 counts as touching.
                const bool apart = r.x > o.x + o.width || o.x > r.x + r.width || r.y > o.y + o.height ||
                                   o.y > r.y + r.height;
                EXPECT_TRUE(apart) << "rooms " << j << " and " << i << " touch";
            }
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    ASSERT_TRUE(IsFloor(loc, x, y)) << "room " << i << " cell " << x << "," << y;
        }

        // Every floor cell reaches every other one, closed doors counted as open.
        const auto reached = FloodFloor(loc, qv::CPoint(rooms[0].x, rooms[0].y));
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool floor = IsFloor(loc, x, y);
                if (!floor)
                    continue;
                EXPECT_TRUE(reached[y][x]) << "cut off floor at " << x << "," << y;
                // The way to the entrance runs down to row H - 2 (13), past the limit of H - 3
                // (12) that holds elsewhere, so the entrance's column is left out.
                if (!withEntrance || x != entrance.x) {
                    EXPECT_TRUE(x >= 1 && y >= 1 && x <= W - 3 && y <= H - 3) << "floor at " << x << "," << y;
                }
            }

        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(loc.m_TerrainMap.At(x, y), wallStyle ? 5 : 4);
        for (int y = 1; y <= H - 2; ++y)
            for (int x = 1; x <= W - 2; ++x) {
                const uint16_t object = loc.m_ObjectMap.At(x, y);
                const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
                if (special.m_Present) {
                    ASSERT_EQ(special.m_Type, SOT_DOOR);
                    EXPECT_EQ(object, NO_OBJECT);
                    EXPECT_TRUE(special.m_Value == base + 10 || special.m_Value == base + 11);
                    // The key field must be NO_OBJECT, the closed bit set and the locked bit
                    // clear. DOOR_TRAPPED is outside the mask because a door may or may not have a
                    // trap.
                    EXPECT_EQ(special.m_Param & (DOOR_KEY_MASK | DOOR_CLOSED | DOOR_LOCKED), NO_OBJECT | DOOR_CLOSED);
                    // Along its passage the next cell is no door of the same kind.
                    const bool northSouth = special.m_Value == base + 10;
                    // Looking south or east is enough, as a pair is met from its northern or
                    // western cell. The index reaches the frame at most, so it stays inside the
                    // map.
                    const TSpecialObject& next = loc.m_SpecialMap.At(northSouth ? x : x + 1, northSouth ? y + 1 : y);
                    EXPECT_FALSE(next.m_Present && next.m_Value == special.m_Value) << "two doors at " << x << "," << y;
                } else if (object != NO_OBJECT) {
                    EXPECT_TRUE(object >= base && object <= base + 9) << x << "," << y;
                }
            }
        // The right and bottom frame have a fixed shape whatever lies beside them. This includes
        // the entrance's column: the entrance names a frame cell that is still wall, and the floor
        // ends in the row above it.
        for (int y = 1; y <= H - 2; ++y)
            EXPECT_EQ(loc.m_ObjectMap.At(W - 1, y), base + 6);
        for (int x = 1; x <= W - 2; ++x)
            EXPECT_EQ(loc.m_ObjectMap.At(x, H - 1), base + 1);

        if (withEntrance) {
            EXPECT_EQ(entrance.y, H - 1);
            ASSERT_TRUE(entrance.x >= 1 && entrance.x <= W - 2);
            EXPECT_TRUE(IsFloor(loc, entrance.x, H - 2));
            EXPECT_TRUE(reached[H - 2][entrance.x]) << "the entrance leads nowhere";
        }
    }
    EXPECT_LT(fewestRooms, mostRooms);
}

TEST_F(CLocDungeonTest, OneRoomCompletesInPassSixteenWithoutCorridors)
{
    // Every draw 0: a 3 x 3 room at (1, 1), 50 failed tries of the same room, then 16 passes
    // of three draws (room A, the room itself as B, the empty corridor).
    CScriptedRand generator;
    CLoc loc;
    loc.CreateLoc(L"Deep", 20, 15, 4, LF_GENERATED | LF_LOADED);
    bool ok = false;
    loc.GenerateDungeon(false, ok, &generator, nullptr);
    ASSERT_TRUE(ok);
    // 4 + 200 + 48 = 252 draws. The exact total also shows that the door step drew nothing, as a
    // bare room has no door candidate.
    EXPECT_EQ(generator.m_Draws, 4u + 50u * 4u + 16u * 3u);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(IsFloor(loc, x, y), x >= 1 && x <= 3 && y >= 1 && y <= 3) << x << "," << y;
    EXPECT_EQ(m_Game.m_CursorStates, (std::vector<int>{3, 1}));
}

TEST_F(CLocDungeonTest, GivingUpLeavesTheLocationAsItWas)
{
    // Room 0 at (1, 1) of 8 x 3, room 1 at (1, 6) of 3 x 3; the one corridor runs down column 8,
    // past room 1, and every later pass joins room 0 to itself.
    std::vector<int32_t> script = {5, 0, 0, 0, 0, 0, 0, 5};
    // These zeros ask for a 3 x 3 room at (1, 1), which overlaps room 0, so placement ends with
    // two rooms. Before them, the 5s gave room 0 the width 3 + 5 = 8 and room 1 the row 1 + 5 = 6.
    script.insert(script.end(), 50 * 4, 0);
    script.push_back(0); // pass 1: room 0
    // Room 0 covers columns 1 to 8 and room 1 columns 1 to 3, so a corridor in column 8 misses
    // room 1 and the two stay unconnected.
    script.push_back(7); // its corridor's column: 1 + 7
    CScriptedRand generator(script);
    CLoc loc;
    loc.CreateLoc(L"Deep", 20, 15, 4, LF_GENERATED | LF_LOADED);
    // One object on the map makes an untouched location differ from a cleared one, so wiping it on
    // failure would show in the dump.
    loc.m_ObjectMap.At(5, 5) = 7;
    const std::string before = ktest::DumpLevel(loc);
    bool ok = true;
    qv::CPoint entrance(-1, -1);
    loc.GenerateDungeon(false, ok, &generator, &entrance);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ktest::DumpLevel(loc), before);
    EXPECT_EQ(entrance, qv::CPoint(-1, -1));
    EXPECT_EQ(m_Game.m_CursorStates, (std::vector<int>{3, 1}));
}

TEST_F(CLocDungeonTest, SmallLocationsAreRefusedUntouched)
{
    struct Row {
        uint16_t width, height;
    } rows[] = {{10, 15}, {20, 10}, {10, 10}, {1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        m_Game.m_CursorStates.clear();
        CLoc loc;
        loc.CreateLoc(L"Small", row.width, row.height, 4, LF_GENERATED | LF_LOADED);
        const std::string before = ktest::DumpLevel(loc);
        CScriptedRand generator;
        bool ok = true;
        try {
            loc.GenerateDungeon(false, ok, &generator, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetFile(), L"Loc");
            EXPECT_EQ(e.GetFunction(), L"GenerateDungeon");
            EXPECT_NE(e.GetShortMessage().find(L"11 x 11"), qvstring::npos) << qv::UnicodeToStr(e.GetShortMessage());
        }
        // The flag is false and the cursor was switched and restored, yet nothing was drawn: the
        // size is refused after the flag and cursor are set but before the first draw.
        EXPECT_FALSE(ok);
        EXPECT_EQ(generator.m_Draws, 0u);
        EXPECT_EQ(ktest::DumpLevel(loc), before);
        EXPECT_EQ(m_Game.m_CursorStates, (std::vector<int>{3, 1}));
    }
    // The smallest size that holds the largest rooms.
    CLoc loc;
    // At 11, a room of 8 has x from 1 to 11 - 2 - 8 = 1, exactly one place. At 10 the range would
    // run from 1 to 0 and be empty.
    auto generator = MakeGenerator(true, 5);
    EXPECT_GT(Generate(loc, 11, 11, false, *generator, nullptr), 0);
}

TEST_F(CLocDungeonTest, CursorComesBackWhenAnErrorPassesThrough)
{
    CFailingRand generator;
    CLoc loc;
    loc.CreateLoc(L"Deep", 20, 15, 4, LF_GENERATED | LF_LOADED);
    bool ok = false;
    EXPECT_THROW(loc.GenerateDungeon(false, ok, &generator, nullptr), qv::CException);
    // The same pair as after a normal run: the 1 must be set on the way out of an exception too,
    // or the cursor would stay at 3.
    EXPECT_EQ(m_Game.m_CursorStates, (std::vector<int>{3, 1}));
}

TEST_F(CLocDungeonTest, WallOffsetsFollowTheNeighbours)
{
    // The centre of a 5 x 5 grid is rock; its east, south, south-east, north and west cells are
    // floor where the row says '.', all other cells rock.
    struct Row {
        const char* neighbours; // E S SE N W
        uint16_t offset;
    } rows[] = {
        {"#####", 6}, {"##.##", 2}, {"#.###", 1}, {"#.##.", 5}, {".####", 0},
        {".##.#", 3}, {"..###", 4}, {"..##.", 8}, {"..#.#", 7}, {"..#..", 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.neighbours);
        std::vector<std::string> text(5, "#####");
        const auto set = [&](int x, int y, char c) { text[y][x] = c; };
        set(3, 2, row.neighbours[0]);
        set(2, 3, row.neighbours[1]);
        set(3, 3, row.neighbours[2]);
        set(2, 1, row.neighbours[3]);
        set(1, 2, row.neighbours[4]);
        TextGrid grid(text);
        CScriptedRand generator({}, 4); // no door becomes one
        CLoc loc;
        BuildWalls(loc, grid, generator, true);
        // Style true counts from 153: with floor to the south and west the centre becomes 153 + 5
        // = 158.
        EXPECT_EQ(loc.m_ObjectMap.At(2, 2), kBase[1] + row.offset);
    }
}

TEST_F(CLocDungeonTest, FrameOffsets)
{
    struct Row {
        const char* name;
        std::vector<std::string> text;
        // The top row is shaped by the cells below it. In the mixed grid, column 1 has rock below
        // but floor to the south-east (2), column 2 has floor below (1) and column 3 has rock in
        // both places (6).
        std::vector<uint16_t> top;  // columns 1 to width - 2
        // The left column looks east in the same way: in the mixed grid, row 1 has floor to the
        // south-east only (2), row 2 floor beside it (0) and row 3 neither (6).
        std::vector<uint16_t> left; // rows 1 to height - 2
        // The left corners depend on their inner diagonal cell: floor at (1, 1) gives 2 at the
        // top, floor at (1, 3) gives 5 at the bottom, and rock gives 6.
        uint16_t topLeft, bottomLeft;
    } rows[] = {
        {"open room", {"#####", "#...#", "#...#", "#...#", "#####"}, {1, 1, 1}, {0, 0, 0}, 2, 5},
        {"solid", {"#####", "#####", "#####", "#####", "#####"}, {6, 6, 6}, {6, 6, 6}, 6, 6},
        {"mixed", {"#####", "##.##", "#.###", "#####", "#####"}, {2, 1, 6}, {2, 0, 6}, 6, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextGrid grid(row.text);
        CScriptedRand generator;
        CLoc loc;
        BuildWalls(loc, grid, generator);
        EXPECT_EQ(generator.m_Draws, 0u) << "no door candidates, no draws";
        for (uint16_t x = 1; x <= 3; ++x) {
            EXPECT_EQ(loc.m_ObjectMap.At(x, 0), 20 + row.top[x - 1]) << "top " << x;
            EXPECT_EQ(loc.m_ObjectMap.At(x, 4), 21) << "bottom " << x;
        }
        for (uint16_t y = 1; y <= 3; ++y) {
            EXPECT_EQ(loc.m_ObjectMap.At(0, y), 20 + row.left[y - 1]) << "left " << y;
            EXPECT_EQ(loc.m_ObjectMap.At(4, y), 26) << "right " << y;
        }
        EXPECT_EQ(loc.m_ObjectMap.At(0, 0), 20 + row.topLeft);
        EXPECT_EQ(loc.m_ObjectMap.At(0, 4), 20 + row.bottomLeft);
        EXPECT_EQ(loc.m_ObjectMap.At(4, 0), 23);
        EXPECT_EQ(loc.m_ObjectMap.At(4, 4), 24);
    }
}

TEST_F(CLocDungeonTest, DoorsInPassages)
{
    struct Door {
        uint16_t x, y, value;
    };
    struct Row {
        const char* name;
        std::vector<std::string> text;
        // Listed in reading order, since found is collected row by row and compared in order; an
        // empty list demands that there is no door at all.
        std::vector<Door> doors;
    } rows[] = {
        // Rooms above and below a one-cell passage, which runs along their east column: its
        // western diagonals are floor.
        {"north-south, west diagonals floor", {"#####", "#..##", "##.##", "#..##", "#####"}, {{2, 2, 30}}},
        // Along their west column both western diagonals are rock: no door.
        {"north-south, west diagonals rock", {"#####", "#..##", "#.###", "#..##", "#####"}, {}},
        {"east-west, north diagonals floor", {"#####", "#.#.#", "#...#", "#####", "#####"}, {{2, 2, 31}}},
        {"east-west, north diagonals rock", {"#####", "#...#", "#.#.#", "#####", "#####"}, {}},
        // A passage of two cells: the first door makes the second cell rock.
        {"two north-south passage cells", {"#####", "#..##", "##.##", "##.##", "#..##", "#####"}, {{2, 2, 30}}},
        {"two east-west passage cells", {"######", "#.##.#", "#....#", "######", "######"}, {{2, 2, 31}}},
    };
    // In the two-cell passages one floor diagonal is enough: the north-south cell (2, 2) has floor
    // at (1, 1) and rock at (1, 3) and still becomes a door.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextGrid grid(row.text);
        // Every candidate becomes a door, every door trapped (Chance draws 0) with type 0.
        CScriptedRand generator;
        CLoc loc;
        BuildWalls(loc, grid, generator);
        std::vector<std::string> found;
        for (uint16_t y = 0; y < grid.height; ++y)
            for (uint16_t x = 0; x < grid.width; ++x) {
                const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
                if (!special.m_Present)
                    continue;
                found.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(special.m_Value));
                EXPECT_EQ(special.m_Param, NO_OBJECT | DOOR_CLOSED | DOOR_TRAPPED);
                EXPECT_EQ(special.m_Bytes, (std::vector<uint8_t>{0, 0, 0, 0, 1}));
                EXPECT_EQ(loc.m_ObjectMap.At(x, y), NO_OBJECT);
                // The mark goes into the caller's rows, so a grid that got doors is no longer the
                // original input; each row of the table builds its own.
                EXPECT_EQ(grid.cells[y][x], 1) << "door cells are marked in the grid";
            }
        std::vector<std::string> expected;
        for (const Door& d : row.doors)
            expected.push_back(std::to_string(d.x) + "," + std::to_string(d.y) + ":" + std::to_string(d.value));
        EXPECT_EQ(found, expected);
    }
}

TEST_F(CLocDungeonTest, DoorDrawsComeInOrder)
{
    // Two north-south candidates and one east-west one: three door chances in reading order,
    // then per door (east-west first, each list from its end) the trap chance and, for a
    // trapped door, its type.
    const std::vector<std::string> text = {
        "###########", //
        "#...#...###", //
        "###.###.###", // north-south at (3, 2) and (7, 2)
        "#...#...###", //
        "#..#..#####", //
        "#..#..#####", //
        "#.....#####", // east-west at (3, 6)
        "###########",
    };
    TextGrid grid(text);
    // Chances 0, 0, 0 (all doors); east-west door: trapped (0), type 2; door (7, 2): not
    // trapped (12); door (3, 2): trapped (1), type 3.
    CScriptedRand generator({0, 0, 0, 0, 2, 12, 1, 3}, 4);
    CLoc loc;
    BuildWalls(loc, grid, generator);
    // Three chances, two draws for (3, 6), one for (7, 2) and two for (3, 2). The untrapped door
    // draws no type; if it did, the values after 12 would shift and (3, 2) would come out
    // differently.
    EXPECT_EQ(generator.m_Draws, 8u);
    const auto door = [&](uint16_t x, uint16_t y) { return loc.m_SpecialMap.At(x, y); };
    EXPECT_EQ(door(3, 6).m_Value, 31);
    EXPECT_EQ(door(3, 6).m_Param, NO_OBJECT | DOOR_CLOSED | DOOR_TRAPPED);
    EXPECT_EQ(door(3, 6).m_Bytes, (std::vector<uint8_t>{2, 0, 0, 0, 1}));
    EXPECT_EQ(door(7, 2).m_Value, 30);
    EXPECT_EQ(door(7, 2).m_Param, NO_OBJECT | DOOR_CLOSED);
    EXPECT_TRUE(door(7, 2).m_Bytes.empty());
    EXPECT_EQ(door(3, 2).m_Param, NO_OBJECT | DOOR_CLOSED | DOOR_TRAPPED);
    EXPECT_EQ(door(3, 2).m_Bytes, (std::vector<uint8_t>{3, 0, 0, 0, 1}));
}

TEST_F(CLocDungeonTest, WallBuilderRecreatesALocationNotGenerated)
{
    // An open room has no door candidates, so the builder leaves the grid unmarked and it can
    // serve the second location as well.
    TextGrid grid({"#####", "#...#", "#...#", "#####"});
    CScriptedRand generator;
    CLoc loc;
    loc.CreateLoc(L"Keep", 30, 20, 3, LF_LOADED | LF_VISITED);
    loc.m_ObjectMap.At(2, 2) = 7;
    loc.AddRoadSign(1, 1, 5, L"sign");
    // The 30 x 20 location need not match the 5 x 4 grid, because without LF_GENERATED it is
    // created anew in the grid's size. Its name survives; base terrain, flags, objects and the
    // road sign do not.
    loc.MakeNormalMap(grid.rows.data(), grid.width, grid.height, false, &generator);
    EXPECT_EQ(loc.m_Name, L"Keep");
    EXPECT_EQ(loc.m_Width, 5);
    EXPECT_EQ(loc.m_Height, 4);
    EXPECT_EQ(loc.m_BaseTerrain, 26);
    EXPECT_EQ(loc.m_Flags, LF_GENERATED | LF_LOADED);
    EXPECT_EQ(loc.m_ObjectMap.At(2, 2), NO_OBJECT);
    EXPECT_FALSE(loc.m_SpecialMap.At(1, 1).m_Present);
    EXPECT_EQ(loc.m_TerrainMap.At(4, 3), 4);

    // A generated location keeps its base terrain and flags; its passability template is old.
    CLoc generated;
    // The size has to equal the grid's here, as a generated location is not resized but refused
    // when it does not fit.
    generated.CreateLoc(L"Tower", 5, 4, 4, LF_GENERATED | LF_LOADED | LF_DUNGEONSITE);
    generated.GenerateWayTemplate();
    generated.MakeNormalMap(grid.rows.data(), grid.width, grid.height, true, &generator);
    EXPECT_EQ(generated.m_WayTemplateValid, 0);
    EXPECT_EQ(generated.m_BaseTerrain, 4);
    EXPECT_EQ(generated.m_Flags, LF_GENERATED | LF_LOADED | LF_DUNGEONSITE);
    EXPECT_EQ(generated.m_TerrainMap.At(2, 2), 5);
}

TEST_F(CLocDungeonTest, WallBuilderRefusesGridsThatDoNotFit)
{
    TextGrid grid({"#####", "#...#", "#####"});
    CScriptedRand generator;
    CLoc loc;
    loc.CreateLoc(L"Tower", 20, 15, 4, LF_GENERATED | LF_LOADED);
    const std::string before = ktest::DumpLevel(loc);
    EXPECT_THROW(loc.MakeNormalMap(grid.rows.data(), grid.width, grid.height, false, &generator), qv::CException);
    // The size matches the location this time, so the null row pointer alone must cause the error;
    // the next call does the same for a width of 0.
    EXPECT_THROW(loc.MakeNormalMap(nullptr, 20, 15, false, &generator), qv::CException);
    EXPECT_THROW(loc.MakeNormalMap(grid.rows.data(), 0, 15, false, &generator), qv::CException);
    EXPECT_EQ(ktest::DumpLevel(loc), before);

    // Grids of one or two cells across keep their frame reads inside the grid.
    for (const std::vector<std::string>& text : std::vector<std::vector<std::string>>{{"."}, {".."}, {".", "."}, {"##", ".#"}}) {
        // BuildWalls gives the location the grid's size, so these grids pass the size check and
        // reach the frame code. In a 1 x 1 grid the east, south and south-east neighbours of (0,
        // 0) are already outside.
        TextGrid tiny(text);
        CLoc small;
        EXPECT_NO_THROW(BuildWalls(small, tiny, generator));
    }
}

// Levels of the seed catalogue with the shipped tables; any change to the carving, the draws or
// the wall builder shows here.
TEST(CLocDungeonCatalogue, ShippedLevels)
{
    // This is a plain TEST with its own context; the fixture would add a CTestGameContext beside
    // it.
    ktest::CContentContext game;
    struct Row {
        // Passed to ExpectGolden as the name of the golden text, so it must be unique and cannot
        // be renamed on its own.
        const char* name;
        bool twister;
        int32_t seed;
        bool wallStyle;
        bool entrance;
        uint16_t width, height;
    } rows[] = {
        {"dungeon-rock-mt-2024", true, 2024, false, false, 20, 15},
        {"dungeon-rock-mt-2024-entrance", true, 2024, false, true, 20, 15},
        {"dungeon-rock-crand-31", false, 31, false, false, 20, 15},
        {"dungeon-rock-crand-31-entrance", false, 31, false, true, 20, 15},
        {"dungeon-hewn-mt-555", true, 555, true, false, 20, 15},
        {"dungeon-hewn-mt-555-entrance", true, 555, true, true, 20, 15},
        {"dungeon-hewn-crand-8080", false, 8080, true, false, 20, 15},
        {"dungeon-hewn-crand-8080-entrance", false, 8080, true, true, 20, 15},
        {"dungeon-rock-mt-4040-40x30-entrance", true, 4040, false, true, 40, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLoc loc;
        auto generator = MakeGenerator(row.twister, row.seed);
        qv::CPoint entrance(-1, -1);
        const int attempts = Generate(loc, row.width, row.height, row.wallStyle, *generator,
                                      row.entrance ? &entrance : nullptr);
        std::string text = ktest::DumpLevel(loc);
        // The attempt count belongs to the golden text, so a change in how often generation fails
        // shows up by itself.
        text += "attempts " + std::to_string(attempts) + "\n";
        if (row.entrance)
            text += "entrance " + std::to_string(entrance.x) + "," + std::to_string(entrance.y) + "\n";
        ktest::ExpectGolden(row.name, text);
    }
}

} // namespace
