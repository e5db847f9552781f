/*
 * Checks CLoc::FindWay on small maps drawn as text, where the shortest route can be counted by
 * hand, and on random grids, where a plain breadth-first search gives the answer. A Maze turns the
 * text into a location and passes its start and target to FindWay; the path comes back as a stack
 * whose top is the first step. Searches run on the location's own way template, which is cached
 * per mask, or on a caller's byte grid. The random generator is seeded before each test because
 * equally short routes are drawn at random.
 */
#include "common/WorldTestSupport.h"

#include "QVLib/CRnd.h"
#include "world/CLoc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <set>
#include <stack>
#include <string>
#include <vector>

namespace {

using wtest::CWorldContext;

// '#' a wall, 'S' the start, 'T' the target, 'M' a creature, 'D' a closed door
// (a special object of a blocking type), '.' open ground.
struct Maze {
    CLoc loc;
    qv::CPoint start, target;

    // All rows must be as long as the first, since its length sets the map width. Walls and
    // creatures are marked by writing index 0 straight into the maps; no creature is added to the
    // list, so the tests rest on the map entries alone.
    explicit Maze(const std::vector<std::string>& rows)
    {
        loc.CreateLoc(L"", static_cast<uint16_t>(rows[0].size()), static_cast<uint16_t>(rows.size()), 0, 0);
        for (uint16_t y = 0; y < rows.size(); ++y)
            for (uint16_t x = 0; x < rows[y].size(); ++x) {
                const char c = rows[y][x];
                if (c == '#')
                    loc.m_ObjectMap.At(x, y) = 0;
                if (c == 'M')
                    loc.m_MonsterMap.At(x, y) = 0;
                if (c == 'D')
                    loc.AddSpecialObject(x, y, SOT_DOOR, 30, L"", DOOR_CLOSED);
                if (c == 'S')
                    start = qv::CPoint(x, y);
                if (c == 'T')
                    target = qv::CPoint(x, y);
            }
    }

    bool Find(std::stack<qv::CPoint>& path, bool reachOnly = false, bool endsFree = false, uint32_t mask = 0)
    {
        return loc.FindWay(start, target, MM_TEMPLATE, mask, nullptr, path, reachOnly, endsFree);
    }
};

// Takes the stack by value, so popping it leaves the caller's path whole. The result runs from the
// start towards the target.
std::vector<qv::CPoint> Steps(std::stack<qv::CPoint> path)
{
    std::vector<qv::CPoint> steps;
    for (; !path.empty(); path.pop())
        steps.push_back(path.top());
    return steps;
}

bool Adjacent(const qv::CPoint& a, const qv::CPoint& b)
{
    return !(a == b) && std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

class CLocPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
        qv::CRnd::Reset(1234);
    }
    void TearDown() override { qv::CRnd::Release(); }

    CWorldContext m_Game;
};

TEST_F(CLocPathTest, ShortestPathsThroughMazes)
{
    // The counts leave out both ends and use diagonal moves. Around the wall, the route (0, 0),
    // (1, 1), (1, 2), (2, 3), (3, 3), (4, 2) has four cells in between. In the snake, diagonals
    // past wall corners, such as (0, 4) to (1, 5), bring the count down to 18.
    struct Row {
        const char* name;
        std::vector<std::string> rows;
        size_t steps; // cells between start and target
    } rows[] = {
        {"corridor", {"S....T"}, 4},
        {"around a wall", {"S.#..", "..#..", "..#.T", "....."}, 4},
        {"snake",
         {"S#.....", ".#.###.", ".#.#.#.", ".#.#T#.", ".#.#.#.", "...#...", "#####.#"},
         18},
        {"door and creature block", {"S.D..", ".#M#.", "....T"}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Maze maze(row.rows);
        std::stack<qv::CPoint> path;
        ASSERT_TRUE(maze.Find(path));
        const std::vector<qv::CPoint> steps = Steps(path);
        ASSERT_EQ(steps.size(), row.steps);
        // Walks the path from the start: each step must touch the one before and be open in the
        // template, and the last must touch the target, which the path itself leaves out.
        qv::CPoint at = maze.start;
        for (const qv::CPoint& step : steps) {
            EXPECT_TRUE(Adjacent(at, step)) << step.x << "," << step.y;
            EXPECT_EQ(maze.loc.m_WayTemplate.At(uint16_t(step.x), uint16_t(step.y)), 0);
            at = step;
        }
        EXPECT_TRUE(Adjacent(at, maze.target));
    }
}

TEST_F(CLocPathTest, EndsAndUnreachableTargets)
{
    std::stack<qv::CPoint> path;
    // A leftover entry, so that the empty check below proves FindWay clears the stack even when
    // there is nothing to walk.
    path.push(qv::CPoint(9, 9));
    Maze same({"S.."});
    same.target = same.start;
    EXPECT_TRUE(same.Find(path));
    EXPECT_TRUE(path.empty());
    // With start and target equal, the answer comes before a template is built.
    EXPECT_EQ(same.loc.m_WayTemplateValid, 0);

    Maze next({"ST."});
    ASSERT_TRUE(next.Find(path));
    EXPECT_EQ(Steps(path), std::vector<qv::CPoint>{next.start});

    Maze wall({"S.#", "..T"});
    // Puts a wall under the target. The search still reaches it, because only the last argument
    // asks for both ends to be free.
    wall.loc.m_ObjectMap.At(2, 1) = 0;
    EXPECT_TRUE(wall.Find(path, true, false));
    EXPECT_FALSE(wall.Find(path, true, true));

    Maze enclosed({"###..", "#S#.T", "###.."});
    EXPECT_FALSE(enclosed.Find(path));
    EXPECT_TRUE(path.empty());

    Maze bad({"S.T"});
    EXPECT_THROW(bad.loc.FindWay(bad.start, bad.target, static_cast<EMapMode>(2), 0, nullptr, path, false, false),
                 qv::CException);
}

TEST_F(CLocPathTest, TwoCellsAwayAndTwoRoutes)
{
    Maze open({".....", "..S.T", "....."});
    // Three cells touch both ends: (3, 0), (3, 1) and (3, 2). Forty searches from one seed must
    // draw each of them at least once.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 40; ++i) {
        std::stack<qv::CPoint> path;
        ASSERT_TRUE(open.Find(path));
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path.top().x, 3);
        seen.insert({path.top().x, path.top().y});
    }
    EXPECT_EQ(seen.size(), 3u);

    Maze pillar({".....", ".S#T.", "....."});
    std::set<int> middles;
    for (int i = 0; i < 40; ++i) {
        std::stack<qv::CPoint> path;
        ASSERT_TRUE(pillar.Find(path));
        middles.insert(Steps(path)[0].y);
    }
    EXPECT_EQ(middles.size(), 2u);
}

TEST_F(CLocPathTest, TemplateCacheAndMasks)
{
    Maze maze({"S.M.T"});
    std::stack<qv::CPoint> path;
    // The creature on (2, 0) fills the one-row corridor. Another mask makes a new template, which
    // is why the same search then succeeds.
    EXPECT_FALSE(maze.Find(path, true));
    EXPECT_TRUE(maze.Find(path, true, false, WAY_IGNORE_CREATURES));
    EXPECT_EQ(maze.loc.m_WayTemplateMask, WAY_IGNORE_CREATURES);

    // The creature steps aside after the template for mask 0 was built: its old
    // cell blocks until the template is made again.
    EXPECT_FALSE(maze.Find(path, true));
    maze.loc.m_MonsterMap.At(2, 0) = NO_MONSTER;
    maze.loc.m_MonsterMap.At(3, 0) = 0;
    // The corridor is blocked whether the template is old or new, so this result alone proves
    // nothing; the template cells read next show that the old one was kept.
    EXPECT_FALSE(maze.Find(path, true));
    EXPECT_EQ(maze.loc.m_WayTemplate.At(2, 0), 1);
    EXPECT_EQ(maze.loc.m_WayTemplate.At(3, 0), 0);
    maze.loc.GenerateWayTemplate();
    EXPECT_EQ(maze.loc.m_WayTemplate.At(3, 0), 1);

    // A caller's grid replaces the template for one search.
    unsigned char row[5] = {0, 0, 0, 0, 0};
    unsigned char* grid[1] = {row};
    EXPECT_TRUE(maze.loc.FindWay(maze.start, maze.target, MM_GRID, 0, grid, path, false, true));
    EXPECT_EQ(path.size(), 3u);
    row[2] = 1;
    EXPECT_FALSE(maze.loc.FindWay(maze.start, maze.target, MM_GRID, 0, grid, path, true, true));
}

TEST_F(CLocPathTest, SearchesOnOtherLocationsAndGridsLeaveNoTrace)
{
    // The searches of all locations share their work storage; each must see only its own map.
    Maze big({"S.......", "######.#", "T......."});
    Maze small({"S#T", "..."});
    unsigned char free[3][8] = {};
    unsigned char* grid[3] = {free[0], free[1], free[2]};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::stack<qv::CPoint> path;
        ASSERT_TRUE(big.Find(path));
        // Five cells along the top, the gap at (6, 1) and five back along the bottom make 11. On
        // the empty grid the same ends are two rows apart, with one cell between.
        EXPECT_EQ(path.size(), 11u);
        ASSERT_TRUE(small.Find(path));
        EXPECT_EQ(path.size(), 1u);
        ASSERT_TRUE(big.loc.FindWay(big.start, big.target, MM_GRID, 0, grid, path, false, false));
        EXPECT_EQ(path.size(), 1u);
    }
}

} // namespace

namespace {

// The wave as the plain form gives it: a queue of cells with one separator per wave, every
// neighbour checked on its own. Leaves the wave numbers in grid.
bool PlainWave(std::vector<std::vector<uint16_t>>& grid, qv::CPoint from, qv::CPoint to, bool endsMustBeFree)
{
    const int height = static_cast<int>(grid.size());
    const int width = static_cast<int>(grid[0].size());
    if (from == to)
        return true;
    if (endsMustBeFree && (grid[from.y][from.x] != 0 || grid[to.y][to.x] != 0))
        return false;
    const qv::CPoint separator(-1, -1);
    std::deque<qv::CPoint> queue{from, separator};
    grid[from.y][from.x] = 2;
    uint16_t wave = 3;
    for (;;) {
        const qv::CPoint current = queue.front();
        queue.pop_front();
        // A separator at the front ends a wave. If nothing follows it, no new cell was found and
        // the target is out of reach.
        if (current == separator) {
            if (queue.empty())
                return false;
            ++wave;
            queue.push_back(separator);
            continue;
        }
        for (uint8_t d = 1; d <= 8; ++d) {
            const qv::CPoint next = current.GetNeighbor(d);
            if (next.x < 0 || next.y < 0 || next.x >= width || next.y >= height)
                continue;
            // The target is tested before the wall check, so a blocked target can still be
            // reached, and it gets no wave number.
            if (next == to)
                return true;
            if (grid[next.y][next.x] != 0)
                continue;
            grid[next.y][next.x] = wave;
            queue.push_back(next);
        }
    }
}

// Random byte grids of many sizes: the search over a caller's grid answers as the plain wave
// does and leaves the same wave numbers behind.
TEST_F(CLocPathTest, GridSearchMatchesThePlainWave)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 400; ++round) {
        const uint16_t width = static_cast<uint16_t>(1 + rng() % 30);
        const uint16_t height = static_cast<uint16_t>(1 + rng() % 20);
        const unsigned rockPercent = 10 + rng() % 50;
        std::vector<std::vector<unsigned char>> cells(height, std::vector<unsigned char>(width));
        std::vector<unsigned char*> rows;
        std::vector<std::vector<uint16_t>> expected(height, std::vector<uint16_t>(width));
        for (uint16_t y = 0; y < height; ++y) {
            for (uint16_t x = 0; x < width; ++x) {
                cells[y][x] = rng() % 100 < rockPercent ? 0xFF : 0;
                expected[y][x] = cells[y][x];
            }
            rows.push_back(cells[y].data());
        }
        const qv::CPoint from(static_cast<int>(rng() % width), static_cast<int>(rng() % height));
        const qv::CPoint to(static_cast<int>(rng() % width), static_cast<int>(rng() % height));
        const bool endsFree = rng() % 2 == 0;
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << width << "x" << height);
        CLoc loc;
        loc.CreateLoc(L"", width, height, 0, 0);
        // PlainWave leaves its grid untouched when it returns early, for equal or blocked ends.
        // Filling m_WayGrid with the same bytes beforehand lets the cell comparison below hold in
        // those rounds too.
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x)
                loc.m_WayGrid.At(x, y) = cells[y][x];
        std::stack<qv::CPoint> path;
        const bool reached = loc.FindWay(from, to, MM_GRID, 0, rows.data(), path, true, endsFree);
        ASSERT_EQ(reached, PlainWave(expected, from, to, endsFree));
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x)
                ASSERT_EQ(loc.m_WayGrid.At(x, y), expected[y][x]) << x << "," << y;
    }
}

} // namespace
