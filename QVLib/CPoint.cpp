/*
 * Does arithmetic on integer points component by component, and finds distances and the neighbours
 * of a cell. Sums, differences and products go through the three Wrap helpers; the products with
 * an int reuse the point product, so they wrap in the same way.
 */
#include "QVLib/CPoint.h"

#include <cmath>

namespace qv {

namespace {

// Signed overflow is undefined in C++, while unsigned arithmetic is modulo 2^32, hence the detour:
// 2147483647 + 1 gives -2147483648.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// Indexed by direction code, clockwise from north-west, with 0 as no step. Opposite directions
// differ by 4: 2 is (0, -1) and 6 is (0, 1).
const CPoint kOffsets[9] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

} // namespace

CPoint CPoint::operator+(const CPoint& o) const { return {WrapAdd(x, o.x), WrapAdd(y, o.y)}; }
CPoint CPoint::operator-(const CPoint& o) const { return {WrapSub(x, o.x), WrapSub(y, o.y)}; }
CPoint CPoint::operator-() const { return {WrapSub(0, x), WrapSub(0, y)}; }
CPoint CPoint::operator*(const CPoint& o) const { return {WrapMul(x, o.x), WrapMul(y, o.y)}; }
CPoint CPoint::operator/(const CPoint& o) const { return {x / o.x, y / o.y}; }

uint32_t CPoint::Dist(const CPoint& o) const
{
    // Widened before subtracting, so distant points cannot overflow. From (0, 0) to (2, 3) the
    // root of 13 is about 3.6, which gives 3.
    const double dx = static_cast<double>(x) - o.x;
    const double dy = static_cast<double>(y) - o.y;
    return static_cast<uint32_t>(std::sqrt(dx * dx + dy * dy));
}

int32_t CPoint::Length() const
{
    const double dx = x, dy = y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

CPoint CPoint::GetNH(uint8_t direction)
{
    return direction <= 8 ? kOffsets[direction] : kOffsets[0];
}

CPoint CPoint::GetNeighbor(uint8_t direction) const { return *this + GetNH(direction); }

CPoint operator*(const CPoint& p, int32_t k) { return p * CPoint(k, k); }
CPoint operator*(int32_t k, const CPoint& p) { return p * CPoint(k, k); }
CPoint operator/(const CPoint& p, int32_t k) { return {p.x / k, p.y / k}; }
CPoint operator/(int32_t k, const CPoint& p) { return p / k; }

CPoint operator*(const CPoint& p, float f)
{
    // A float product would round large coordinates: 16777217 times 1.0f would become 16777216.
    // The result must fit in 32 bits, as this cast does not wrap.
    const long double k = f;
    return {static_cast<int32_t>(p.x * k), static_cast<int32_t>(p.y * k)};
}
CPoint operator*(float f, const CPoint& p) { return p * f; }

CPoint operator/(const CPoint& p, float f)
{
    const long double k = f;
    return {static_cast<int32_t>(p.x / k), static_cast<int32_t>(p.y / k)};
}
CPoint operator/(float f, const CPoint& p) { return p / f; }

std::wostream& operator<<(std::wostream& os, const CPoint& p)
{
    return os << L'(' << p.x << L',' << p.y << L')';
}

} // namespace qv
