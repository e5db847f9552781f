/*
 * Does rectangle arithmetic on a corner and an extent. Tests and clipping compute the far edges in
 * 64 bits so that they cannot overflow, while constructors and moves wrap in 32 bits. Inside
 * treats the far edges as outside, but Intersects counts touching edges, so two rectangles may
 * intersect and still clip to nothing. Inflate shrinks and Deflate grows, so callers must go by
 * the effect and not the name.
 */
#include "QVLib/CRect.h"

namespace qv {

namespace {
// The sum in 32 bits, wrapping instead of overflowing.
int32_t WrapAdd(int32_t a, int64_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<uint64_t>(b)));
}
} // namespace

// Inclusive ends need the extra 1: left 2 and right 5 cover 5 + (1 - 2) = 4 cells. The offset is
// 64-bit so that negating the lowest int32_t does not overflow.
CRect::CRect(const int32_t* v, bool inclusive)
    : x(v[0])
    , y(v[1])
    , width(inclusive ? WrapAdd(v[2], 1 - static_cast<int64_t>(v[0])) : v[2])
    , height(inclusive ? WrapAdd(v[3], 1 - static_cast<int64_t>(v[1])) : v[3])
{
}

CRect::CRect(const CPoint& p1, const CPoint& p2)
    : x(p1.x)
    , y(p1.y)
    , width(WrapAdd(p2.x, -static_cast<int64_t>(p1.x)))
    , height(WrapAdd(p2.y, -static_cast<int64_t>(p1.y)))
{
}

bool CRect::Inside(int32_t px, int32_t py) const
{
    // x = 10 with width 5 covers 10 .. 14. A zero or negative extent contains no point.
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t bottom = static_cast<int64_t>(y) + height;
    return x <= px && px < right && y <= py && py < bottom;
}

bool CRect::Intersects(const CRect& o) const
{
    return o.y <= static_cast<int64_t>(y) + height && y <= static_cast<int64_t>(o.y) + o.height &&
           o.x <= static_cast<int64_t>(x) + width && x <= static_cast<int64_t>(o.x) + o.width;
}

void CRect::Inflate(int32_t n)
{
    const int64_t w = static_cast<int64_t>(width) - 2 * static_cast<int64_t>(n);
    const int64_t h = static_cast<int64_t>(height) - 2 * static_cast<int64_t>(n);
    // One axis that is too small empties both: 10x4 with n = 3 would leave 4x-2, so both extents
    // become 0. A 10x10 rectangle at (0,0) becomes 4x4 at (3,3).
    if (w >= 0 && h >= 0) {
        x += n;
        y += n;
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
    } else {
        width = 0;
        height = 0;
    }
}

void CRect::Deflate(int32_t n)
{
    x = WrapAdd(x, -static_cast<int64_t>(n));
    y = WrapAdd(y, -static_cast<int64_t>(n));
    width = WrapAdd(width, 2 * static_cast<int64_t>(n));
    height = WrapAdd(height, 2 * static_cast<int64_t>(n));
}

void CRect::Offset(int32_t dx, int32_t dy)
{
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

void CRect::ClipAgainst(const CRect& o)
{
    // Edges in 64 bits: rectangles read from files may reach the ends of the 32-bit range.
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t bottom = static_cast<int64_t>(y) + height;
    const int64_t otherRight = static_cast<int64_t>(o.x) + o.width;
    const int64_t otherBottom = static_cast<int64_t>(o.y) + o.height;
    // Clipping (0,0,10x10) against (4,2,3x20) first cuts w to 7 at the right edge; moving the left
    // edge to 4 leaves 3, and the result is (4,2,3x8).
    int64_t w = width, h = height;
    if (otherRight < right)
        w = otherRight - x;
    if (otherBottom < bottom)
        h = otherBottom - y;
    if (x < o.x) {
        // The extent is adjusted while x still holds the old edge, so that the right edge stays
        // where it is.
        w = x + w - o.x;
        x = o.x;
    }
    if (y < o.y) {
        h = y + h - o.y;
        y = o.y;
    }
    // Rectangles that lie apart give a negative extent here, which is stored as 0.
    width = w < 0 ? 0 : static_cast<int32_t>(w);
    height = h < 0 ? 0 : static_cast<int32_t>(h);
}

std::wostream& operator<<(std::wostream& os, const CRect& r)
{
    return os << L'(' << r.x << L',' << r.y << L',' << r.width << L'x' << r.height << L')';
}

} // namespace qv
