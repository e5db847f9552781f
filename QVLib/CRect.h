#pragma once

// Integer rectangle: left-top corner (x, y) and extent (width, height). It covers
// the cells x .. x + width - 1 and y .. y + height - 1. Negative extents are kept
// as they are by every operation except Inflate and ClipAgainst.

#include <cstdint>
#include <ostream>

#include "QVLib/CPoint.h"
#include "QVLib/CSize.h"

namespace qv {

class CRect {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    CRect() = default;
    CRect(int32_t px, int32_t py, int32_t w, int32_t h) : x(px), y(py), width(w), height(h) {}
    // inclusive: the ints are left, top, right, bottom (both ends covered);
    // otherwise x, y, width, height.
    CRect(const int32_t* v, bool inclusive);
    // p2 is the first cell outside: width = p2.x - p1.x, height = p2.y - p1.y.
    CRect(const CPoint& p1, const CPoint& p2);
    CRect(const CPoint& pos, const CSize& size) : x(pos.x), y(pos.y), width(size.width), height(size.height) {}

    bool operator==(const CRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    void Set(int32_t px, int32_t py, int32_t w, int32_t h) { x = px; y = py; width = w; height = h; }
    void SetX(int32_t v) { x = v; }
    void SetY(int32_t v) { y = v; }
    void SetWidth(int32_t v) { width = v; }
    void SetHeight(int32_t v) { height = v; }
    void SetSize(int32_t w, int32_t h) { width = w; height = h; }
    void SetSize(const CSize& s) { width = s.width; height = s.height; }
    void SetPos(int32_t px, int32_t py) { x = px; y = py; }
    void SetPos(const CPoint& p) { x = p.x; y = p.y; }

    // Half-open: the right and bottom edges are outside.
    bool Inside(int32_t px, int32_t py) const;
    bool Inside(const CPoint& p) const { return Inside(p.x, p.y); }
    // Closed ranges on both axes: rectangles touching at an edge or corner intersect.
    bool Intersects(const CRect& o) const;
    bool IsEmpty() const { return width == 0 || height == 0; }
    bool IsValid() const { return width > 0 && height > 0; }

    // Shrinks by n on every side; when that would leave a negative extent the
    // extent becomes 0 and the position stays.
    void Inflate(int32_t n);
    // Grows by n on every side, unchecked.
    void Deflate(int32_t n);
    void Offset(int32_t dx, int32_t dy);
    void Offset(const CPoint& d) { Offset(d.x, d.y); }
    // Cuts this rectangle to the other one; no overlap leaves a zero extent.
    void ClipAgainst(const CRect& o);
};

// Writes (x,y,widthxheight), e.g. (1,2,30x40).
std::wostream& operator<<(std::wostream& os, const CRect& r);

} // namespace qv
