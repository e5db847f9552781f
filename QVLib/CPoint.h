#pragma once

// Integer point: map positions, cell offsets and path steps. y grows downwards
// (north is y - 1). Sums, differences and products wrap in 32 bits; divisions
// truncate toward zero and need a non-zero divisor.

#include <cstdint>
#include <ostream>

namespace qv {

class CPoint {
public:
    int32_t x = 0;
    int32_t y = 0;

    CPoint() = default;
    CPoint(int32_t px, int32_t py) : x(px), y(py) {}
    explicit CPoint(const int32_t* xy) : x(xy[0]), y(xy[1]) {}

    void Set(int32_t px, int32_t py) { x = px; y = py; }
    void Set(const int32_t* xy) { x = xy[0]; y = xy[1]; }

    CPoint operator+(const CPoint& o) const;
    CPoint operator-(const CPoint& o) const;
    CPoint operator-() const;
    CPoint operator*(const CPoint& o) const;
    CPoint operator/(const CPoint& o) const;
    CPoint& operator+=(const CPoint& o) { return *this = *this + o; }
    CPoint& operator-=(const CPoint& o) { return *this = *this - o; }
    CPoint& operator*=(const CPoint& o) { return *this = *this * o; }
    CPoint& operator/=(const CPoint& o) { return *this = *this / o; }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }

    // Distance to the other point, truncated toward zero.
    uint32_t Dist(const CPoint& o) const;
    // Distance from the origin, truncated toward zero.
    int32_t Length() const;

    // Offset of a direction code: 1 north-west, 2 north, ... 8 west; any other code (0, 0).
    static CPoint GetNH(uint8_t direction);
    // This point moved one step in the direction; any other code gives the point itself.
    CPoint GetNeighbor(uint8_t direction) const;
};

CPoint operator*(const CPoint& p, int32_t k);
CPoint operator*(int32_t k, const CPoint& p);
// The int is the divisor in both forms.
CPoint operator/(const CPoint& p, int32_t k);
CPoint operator/(int32_t k, const CPoint& p);
CPoint operator*(const CPoint& p, float f);
CPoint operator*(float f, const CPoint& p);
// The float is the divisor in both forms.
CPoint operator/(const CPoint& p, float f);
CPoint operator/(float f, const CPoint& p);

// Writes (x,y), e.g. (3,-4).
std::wostream& operator<<(std::wostream& os, const CPoint& p);

} // namespace qv
