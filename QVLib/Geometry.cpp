/*
 * Clips a segment to a rectangle and lists the cells of a straight line. The clipper works in
 * floats: ComputeOutCode tells on which sides an end lies outside, and the ends are moved to one
 * edge after another until the codes settle the case. The line walk uses whole numbers, with
 * BresenhamSteps following the longer axis.
 */
#include "QVLib/Geometry.h"

#include <cstdlib>

namespace qv {

uint8_t ComputeOutCode(float x, float y, float xmin, float xmax, float ymin, float ymax)
{
    uint8_t code = 0;
    if (x < xmin)
        code |= OUT_LEFT;
    else if (x > xmax)
        code |= OUT_RIGHT;
    if (y < ymin)
        code |= OUT_TOP;
    else if (y > ymax)
        code |= OUT_BOTTOM;
    return code;
}

void CohenSutherlandLineClip(CPoint& p1, CPoint& p2, const CRect& rect)
{
    const float xmin = static_cast<float>(rect.x);
    // The last cell belongs to the rectangle: x 10 and width 5 give xmax 14.
    const float xmax = static_cast<float>(rect.x) + rect.width - 1;
    const float ymin = static_cast<float>(rect.y);
    const float ymax = static_cast<float>(rect.y) + rect.height - 1;
    float x1 = static_cast<float>(p1.x), y1 = static_cast<float>(p1.y);
    float x2 = static_cast<float>(p2.x), y2 = static_cast<float>(p2.y);
    uint8_t code1 = ComputeOutCode(x1, y1, xmin, xmax, ymin, ymax);
    uint8_t code2 = ComputeOutCode(x2, y2, xmin, xmax, ymin, ymax);
    for (;;) {
        if ((code1 | code2) == 0) {
            p1.Set(static_cast<int32_t>(x1 + 0.5f), static_cast<int32_t>(y1 + 0.5f));
            p2.Set(static_cast<int32_t>(x2 + 0.5f), static_cast<int32_t>(y2 + 0.5f));
            return;
        }
        if (code1 & code2) {
            p1.Set(0, 0);
            p2.Set(0, 0);
            return;
        }
        const uint8_t out = code1 ? code1 : code2;
        float x, y;
        // The other end lacks this bit, or the test above would have returned, so the divisor is
        // not 0. From (0, 0) to (10, 20) with ymax 9, x becomes 10 * 9 / 20 = 4.5.
        if (out & OUT_BOTTOM) {
            y = ymax;
            x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1);
        } else if (out & OUT_TOP) {
            y = ymin;
            x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1);
        } else if (out & OUT_RIGHT) {
            x = xmax;
            y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
        } else {
            x = xmin;
            y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
        }
        if (out == code1) {
            x1 = x;
            y1 = y;
            code1 = ComputeOutCode(x1, y1, xmin, xmax, ymin, ymax);
        } else {
            x2 = x;
            y2 = y;
            code2 = ComputeOutCode(x2, y2, xmin, xmax, ymin, ymax);
        }
    }
}

namespace {
// Steps the major coordinate a times, the minor one whenever the error passes
// 2a, appending each cell; an exact tie does not step the minor coordinate yet.
void BresenhamSteps(std::deque<CPoint>& cells, int32_t& major, int32_t& minor, const CPoint& at, int32_t majorStep,
                    int32_t minorStep, int64_t a, int64_t b)
{
    // Starting at a, half of the 2a threshold, rounds to the nearest cell: (0, 0) to (4, 2) gives
    // (1, 0), (2, 1), (3, 1), (4, 2).
    int64_t error = a;
    for (int64_t i = 0; i < a; ++i) {
        major += majorStep;
        error += 2 * b;
        if (error > 2 * a) {
            minor += minorStep;
            error -= 2 * a;
        }
        cells.push_back(at);
    }
}
} // namespace

void Bresenham(std::deque<CPoint>& cells, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    cells.emplace_back(x0, y0);
    // 64 bits, because the difference of two int32_t values can overflow 32.
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    const int32_t sx = dx < 0 ? -1 : 1;
    const int32_t sy = dy < 0 ? -1 : 1;
    const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    // The major and minor references point at the fields of this point, so each step moves the
    // cell that is appended.
    CPoint at(x0, y0);
    if (2 * ax > 2 * ay)
        BresenhamSteps(cells, at.x, at.y, at, sx, sy, ax, ay);
    else
        BresenhamSteps(cells, at.y, at.x, at, sy, sx, ay, ax);
}

} // namespace qv
