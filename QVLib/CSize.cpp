/*
 * Computes extents component by component. Sums, differences and products go through unsigned
 * values and wrap modulo 2^32, since signed overflow would be undefined.
 */
#include "QVLib/CSize.h"

namespace qv {

namespace {
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
} // namespace

CSize CSize::operator*(int32_t k) const
{
    // The low 32 bits are the same for signed and unsigned factors, so negative values work too.
    // 65536x2 times 65536 gives 0x131072, because 2^32 wraps to 0.
    return {Wrap(static_cast<uint32_t>(width) * static_cast<uint32_t>(k)),
            Wrap(static_cast<uint32_t>(height) * static_cast<uint32_t>(k))};
}

CSize CSize::operator+(const CSize& o) const
{
    return {Wrap(static_cast<uint32_t>(width) + static_cast<uint32_t>(o.width)),
            Wrap(static_cast<uint32_t>(height) + static_cast<uint32_t>(o.height))};
}

CSize CSize::operator-(const CSize& o) const
{
    return {Wrap(static_cast<uint32_t>(width) - static_cast<uint32_t>(o.width)),
            Wrap(static_cast<uint32_t>(height) - static_cast<uint32_t>(o.height))};
}

std::wostream& operator<<(std::wostream& os, const CSize& s)
{
    return os << s.width << L'x' << s.height;
}

} // namespace qv
