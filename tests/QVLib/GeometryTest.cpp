/*
 * Pins down how integer points, sizes and rectangles behave, together with the line and clip
 * functions that use them. The larger cases walk a table of inputs and expected results and name
 * the row in a scoped trace; the rest compare directly. Values near INT32_MIN and INT32_MAX fix
 * the 32-bit wrapping, others fix the rounding and whether an edge belongs to its range. Traces
 * are built by Text from the types' own wide stream operators, failure values by the PrintTo
 * overloads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <sstream>
#include <vector>

#include "QVLib/Geometry.h"

namespace qv {
// Readable failure output.
static void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of the types they print.
static void PrintTo(const CRect& r, std::ostream* os) { *os << "(" << r.x << "," << r.y << "," << r.width << "x" << r.height << ")"; }
static void PrintTo(const CSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }
} // namespace qv

namespace {

using qv::CPoint;
using qv::CRect;
using qv::CSize;

// Goes through a wide stream because the operators tested in StreamOutput write wide characters.
template <typename T> std::wstring Text(const T& v)
{
    std::wostringstream os;
    os << v;
    return os.str();
}

// Code 1 is the (-1,-1) neighbour and the codes run round the cell up to 8 at (-1,0). Codes 0, 9
// and 255 leave the point where it is.
TEST(CPointTest, NeighboursOfEveryDirectionCode)
{
    struct Row { uint8_t code; CPoint expected; };
    const Row rows[] = {
        {0, {5, 5}}, {1, {4, 4}}, {2, {5, 4}}, {3, {6, 4}}, {4, {6, 5}},
        {5, {6, 6}}, {6, {5, 6}}, {7, {4, 6}}, {8, {4, 5}}, {9, {5, 5}}, {255, {5, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.code));
        EXPECT_EQ(CPoint(5, 5).GetNeighbor(r.code), r.expected);
        // GetNH yields the bare offset: code 3 turns (5,5) into (6,4), so its offset is (1,-1).
        EXPECT_EQ(CPoint::GetNH(r.code), r.expected - CPoint(5, 5));
    }
}

TEST(CPointTest, Arithmetic)
{
    const CPoint a(3, -4), b(2, 5);
    EXPECT_EQ(a + b, CPoint(5, 1));
    EXPECT_EQ(a - b, CPoint(1, -9));
    EXPECT_EQ(-a, CPoint(-3, 4));
    EXPECT_EQ(a * b, CPoint(6, -20));
    // Integer division truncates toward zero, so -9 / 2 is -4 and not -5.
    EXPECT_EQ(CPoint(7, -9) / CPoint(2, 2), CPoint(3, -4));
    EXPECT_EQ(a * 3, CPoint(9, -12));
    EXPECT_EQ(3 * a, CPoint(9, -12));
    EXPECT_EQ(CPoint(14, 21) / 7, CPoint(2, 3));
    // A scalar on the left still acts as the divisor: 14 / 7 and 21 / 7, the same result as the
    // line before.
    EXPECT_EQ(7 / CPoint(14, 21), CPoint(2, 3));
    // Float results also lose their fraction toward zero: 4.5 becomes 4 and -4.5 becomes -4.
    EXPECT_EQ(CPoint(3, -3) * 1.5f, CPoint(4, -4));
    EXPECT_EQ(0.5f * CPoint(3, -3), CPoint(1, -1));
    EXPECT_EQ(CPoint(7, -7) / 2.0f, CPoint(3, -3));
    EXPECT_EQ(2.0f / CPoint(7, -7), CPoint(3, -3));
    CPoint c(1, 1);
    c += CPoint(2, 3);
    c *= CPoint(2, 2);
    c -= CPoint(1, 1);
    c /= CPoint(2, 3);
    // Step by step: (1,1) + (2,3) = (3,4), times 2 = (6,8), minus 1 = (5,7), divided by (2,3) =
    // (2,2).
    EXPECT_EQ(c, CPoint(2, 2));
    EXPECT_NE(a, b);
    const int32_t xy[2] = {8, 9};
    EXPECT_EQ(CPoint(xy), CPoint(8, 9));
    CPoint d;
    d.Set(xy);
    EXPECT_EQ(d, CPoint(8, 9));
    // Products defined as wrapping in 32 bits stay clean under the sanitizer.
    EXPECT_EQ(CPoint(0x40000000, 1) * 4, CPoint(0, 4));
    EXPECT_EQ(CPoint(INT32_MAX, 0) + CPoint(1, 0), CPoint(INT32_MIN, 0));
}

// Lengths come back as whole numbers: the root of 2 gives 1 and the root of 5 gives 2. Dist is
// compared as unsigned, Length as signed.
TEST(CPointTest, DistanceAndLength)
{
    EXPECT_EQ(CPoint(0, 0).Dist(CPoint(1, 1)), 1u);
    EXPECT_EQ(CPoint(0, 0).Dist(CPoint(2, 1)), 2u);
    EXPECT_EQ(CPoint(0, 0).Dist(CPoint(3, 4)), 5u);
    EXPECT_EQ(CPoint(3, 4).Dist(CPoint(0, 0)), 5u);
    EXPECT_EQ(CPoint(-3, 4).Length(), 5);
    EXPECT_EQ(CPoint(1, 1).Length(), 1);
}

TEST(CSizeTest, Operations)
{
    const CSize s(800, 600);
    EXPECT_EQ(s * 2, CSize(1600, 1200));
    EXPECT_EQ(s / 3, CSize(266, 200));
    EXPECT_EQ(s + CSize(1, 2), CSize(801, 602));
    EXPECT_EQ(s - CSize(1, 2), CSize(799, 598));
    EXPECT_NE(s, CSize(800, 601));
    const int32_t wh[2] = {4, 5};
    EXPECT_EQ(CSize(wh), CSize(4, 5));
}

TEST(GeometryTest, StreamOutput)
{
    EXPECT_EQ(Text(CPoint(3, -4)), L"(3,-4)");
    EXPECT_EQ(Text(CSize(800, 600)), L"800x600");
    EXPECT_EQ(Text(CRect(1, 2, 30, 40)), L"(1,2,30x40)");
}

TEST(CRectTest, Construction)
{
    const int32_t v[4] = {2, 3, 4, 5};
    // With true the array holds two corners that both belong to the rectangle, so the width is 4 -
    // 2 + 1 = 3. With false the last two values are the extents themselves.
    EXPECT_EQ(CRect(v, true), CRect(2, 3, 3, 3));
    EXPECT_EQ(CRect(v, false), CRect(2, 3, 4, 5));
    // Two points span a half-open range, without the extra 1: 4 - 2 = 2.
    EXPECT_EQ(CRect(CPoint(2, 3), CPoint(4, 5)), CRect(2, 3, 2, 2));
    EXPECT_EQ(CRect(CPoint(2, 3), CSize(7, 8)), CRect(2, 3, 7, 8));
    CRect r;
    r.SetPos(CPoint(1, 2));
    r.SetSize(CSize(3, 4));
    EXPECT_EQ(r, CRect(1, 2, 3, 4));
    r.Offset(CPoint(-1, 1));
    EXPECT_EQ(r, CRect(0, 3, 3, 4));

    // Extents past the 32-bit range wrap instead of overflowing.
    const int32_t far[4] = {INT32_MIN, 0, INT32_MAX, 0};
    // The inclusive width is 2^32, which wraps to 0; the height is 0 - 0 + 1 = 1.
    EXPECT_EQ(CRect(far, true), CRect(INT32_MIN, 0, 0, 1));
    // Without the extra 1 the width is 2^32 - 1, which reads as -1 in 32 bits.
    EXPECT_EQ(CRect(CPoint(INT32_MIN, 0), CPoint(INT32_MAX, 1)), CRect(INT32_MIN, 0, -1, 1));
    r.Offset(INT32_MAX, 0);
    EXPECT_EQ(r, CRect(INT32_MAX, 3, 3, 4));
    r.Offset(1, 0);
    EXPECT_EQ(r, CRect(INT32_MIN, 3, 3, 4));
}

TEST(CRectTest, InsideIsHalfOpen)
{
    const CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Inside(0, 0));
    EXPECT_TRUE(r.Inside(CPoint(9, 9)));
    EXPECT_FALSE(r.Inside(10, 5));
    EXPECT_FALSE(r.Inside(5, 10));
    EXPECT_FALSE(r.Inside(-1, 0));
}

// Here x + width still counts as part of the range, unlike in Inside: a rectangle starting at 10
// touches, one starting at 11 does not. The last one ends at -6 + 5 = -1, short of 0.
TEST(CRectTest, IntersectsUsesClosedRanges)
{
    const CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Intersects(CRect(10, 10, 1, 1)));
    EXPECT_TRUE(r.Intersects(CRect(10, 0, 5, 5)));
    EXPECT_TRUE(r.Intersects(CRect(2, 2, 1, 1)));
    EXPECT_FALSE(r.Intersects(CRect(11, 0, 5, 5)));
    EXPECT_FALSE(r.Intersects(CRect(0, -6, 5, 5)));
}

// One zero extent is enough to be empty. A negative extent is not empty but is invalid, so the two
// checks are not opposites.
TEST(CRectTest, EmptyAndValid)
{
    EXPECT_TRUE(CRect(0, 0, 0, 4).IsEmpty());
    EXPECT_FALSE(CRect(0, 0, -3, 4).IsEmpty());
    EXPECT_FALSE(CRect(0, 0, -3, 4).IsValid());
    EXPECT_TRUE(CRect(0, 0, 1, 1).IsValid());
}

// Inflate moves each edge inwards by n, Deflate outwards, and a negative n swaps them. A height of
// exactly 0 keeps its position (6 - 2 * 3), but once it would turn negative (6 - 2 * 4) the whole
// rectangle becomes zero.
TEST(CRectTest, InflateShrinksAndDeflateGrows)
{
    struct Row { CRect start; int32_t n; bool inflate; CRect expected; };
    const Row rows[] = {
        {{0, 0, 10, 6}, 2, true, {2, 2, 6, 2}},
        {{0, 0, 10, 6}, 3, true, {3, 3, 4, 0}},
        {{0, 0, 10, 6}, 4, true, {0, 0, 0, 0}},
        {{5, 5, 3, 3}, 1, false, {4, 4, 5, 5}},
        {{5, 5, 3, 3}, -1, true, {4, 4, 5, 5}},
        {{5, 5, 3, 3}, -1, false, {6, 6, 1, 1}},
        {{INT32_MIN, 0, INT32_MAX, 1}, 1, false, {INT32_MAX, -1, INT32_MIN + 1, 3}}, // wraps in 32 bits
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Text(r.start) + (r.inflate ? L" inflate " : L" deflate ") + std::to_wstring(r.n));
        CRect rect = r.start;
        if (r.inflate)
            rect.Inflate(r.n);
        else
            rect.Deflate(r.n);
        EXPECT_EQ(rect, r.expected);
    }
}

// The result is the overlap: {8,-2,5,5} spans x 8 to 13 and y -2 to 3, leaving 2x3 at (8,0). With
// no overlap the extents are 0 and the position is the larger of the two left and top edges.
TEST(CRectTest, ClipAgainst)
{
    struct Row { CRect start; CRect expected; };
    const CRect clip(0, 0, 10, 10);
    const Row rows[] = {
        {{-5, -5, 20, 20}, {0, 0, 10, 10}},
        {{20, 20, 5, 5}, {20, 20, 0, 0}},
        {{2, 3, 4, 5}, {2, 3, 4, 5}},
        {{8, -2, 5, 5}, {8, 0, 2, 3}},
        {{-8, -8, 5, 5}, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Text(r.start));
        CRect rect = r.start;
        rect.ClipAgainst(clip);
        EXPECT_EQ(rect, r.expected);
    }

    // Edges past the 32-bit range are compared as they are, without overflow.
    CRect far(INT32_MAX - 5, 0, 10, 10);
    // The right edge lies at INT32_MAX + 5 and is cut to INT32_MAX, leaving a width of 5. Wrapped
    // to 32 bits it would look negative and the overlap would vanish.
    far.ClipAgainst(CRect(0, 0, INT32_MAX, 10));
    EXPECT_EQ(far, CRect(INT32_MAX - 5, 0, 5, 10));
    CRect wide(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // INT32_MIN + INT32_MAX is -1, so this rectangle ends just before the clip area starts.
    wide.ClipAgainst(CRect(0, 0, INT32_MAX, INT32_MAX));
    EXPECT_EQ(wide, CRect(0, 0, 0, 0));
}

// Both end points are part of the line. A tie between two cells keeps the earlier one: from (0,0)
// to (2,1) the middle step is at height 0.5 and stays on 0.
TEST(GeometryTest, BresenhamCells)
{
    struct Row { int32_t x0, y0, x1, y1; std::vector<CPoint> cells; };
    const Row rows[] = {
        {3, 3, 3, 3, {{3, 3}}},
        {0, 0, -3, 0, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},
        {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},
        {0, 0, -4, -1, {{0, 0}, {-1, 0}, {-2, 0}, {-3, -1}, {-4, -1}}},
        {1, 1, 1, -2, {{1, 1}, {1, 0}, {1, -1}, {1, -2}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Text(CPoint(r.x0, r.y0)) + L"-" + Text(CPoint(r.x1, r.y1)));
        // The cell put in beforehand shows that Bresenham appends and does not clear the
        // container.
        std::deque<CPoint> cells = {CPoint(99, 99)};
        qv::Bresenham(cells, r.x0, r.y0, r.x1, r.y1);
        // Has to be an ASSERT, since the loop below indexes cells by the expected count.
        ASSERT_EQ(cells.size(), r.cells.size() + 1);
        EXPECT_EQ(cells.front(), CPoint(99, 99));
        for (size_t i = 0; i < r.cells.size(); ++i)
            EXPECT_EQ(cells[i + 1], r.cells[i]) << "cell " << i;
    }
}

// Each side has its own bit, and they combine at a corner: below both lower limits gives 1 | 4,
// above both upper limits gives 2 | 8.
TEST(GeometryTest, OutCodes)
{
    EXPECT_EQ(qv::ComputeOutCode(5, 5, 0, 9, 0, 9), 0);
    EXPECT_EQ(qv::ComputeOutCode(-1, -1, 0, 9, 0, 9), 1 | 4);
    EXPECT_EQ(qv::ComputeOutCode(10, 10, 0, 9, 0, 9), 2 | 8);
}

// A 10x10 rectangle clips to cells 0 to 9. The line from (-2,0) follows y = x + 2, so it enters at
// (0,2) and leaves at (7,9). A line that misses sets both ends to (0,0), as y = x + 10 does by
// reaching x = 0 at y = 10.
TEST(GeometryTest, CohenSutherlandClip)
{
    struct Row { CPoint p1, p2, e1, e2; };
    const Row rows[] = {
        {{-5, 5}, {15, 5}, {0, 5}, {9, 5}},
        {{-5, -5}, {-1, -1}, {0, 0}, {0, 0}},
        {{2, 3}, {4, 5}, {2, 3}, {4, 5}},
        {{5, -5}, {5, 20}, {5, 0}, {5, 9}},
        {{-10, 0}, {10, 20}, {0, 0}, {0, 0}}, // passes just outside the corner
        {{-2, 0}, {12, 14}, {0, 2}, {7, 9}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Text(r.p1) + L"-" + Text(r.p2));
        // The clip rewrites its end points in place, so it works on copies of the row.
        CPoint p1 = r.p1, p2 = r.p2;
        qv::CohenSutherlandLineClip(p1, p2, CRect(0, 0, 10, 10));
        EXPECT_EQ(p1, r.e1);
        EXPECT_EQ(p2, r.e2);
    }
}

} // namespace
