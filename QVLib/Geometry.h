#pragma once

// Line algorithms on the integer geometry types and the library's float
// constants: the cells of a straight line (lines of fire and sight) and the
// Cohen-Sutherland clipping of a segment against a rectangle.

#include <cstdint>
#include <deque>

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "QVLib/CSize.h"

namespace qv {

constexpr float QV_PI = 3.1415927f;
constexpr float QV_2PI = 6.2831855f;

// Out-code bits of a point against a rectangle.
enum EOutCode : uint8_t { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_TOP = 4, OUT_BOTTOM = 8 };

uint8_t ComputeOutCode(float x, float y, float xmin, float xmax, float ymin, float ymax);

// Clips p1-p2 in place to the cells of the rectangle; a segment that misses it
// leaves both points (0, 0).
void CohenSutherlandLineClip(CPoint& p1, CPoint& p2, const CRect& rect);

// Appends the max(|dx|, |dy|) + 1 cells from (x0, y0) to (x1, y1), start first.
void Bresenham(std::deque<CPoint>& cells, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

} // namespace qv
