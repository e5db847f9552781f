#include "QVLib/CRect.h"

namespace qv {

CRect::CRect(const int32_t* v, bool inclusive)
    : x(v[0]), y(v[1]), width(inclusive ? v[2] - v[0] + 1 : v[2]), height(inclusive ? v[3] - v[1] + 1 : v[3])
{
}

bool CRect::Inside(int32_t px, int32_t py) const
{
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
    x -= n;
    y -= n;
    width += 2 * n;
    height += 2 * n;
}

void CRect::ClipAgainst(const CRect& o)
{
    if (o.x + o.width < x + width)
        width = o.x + o.width - x;
    if (o.y + o.height < y + height)
        height = o.y + o.height - y;
    if (x < o.x) {
        width = x + width - o.x;
        x = o.x;
    }
    if (y < o.y) {
        height = y + height - o.y;
        y = o.y;
    }
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
}

std::wostream& operator<<(std::wostream& os, const CRect& r)
{
    return os << L'(' << r.x << L',' << r.y << L',' << r.width << L'x' << r.height << L')';
}

} // namespace qv
