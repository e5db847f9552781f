#pragma once

// Unaligned loads and stores of 16- and 32-bit pixels in native byte order, shared by the
// colour converters, the software image and the blitter.

#include "engine/engTypes.h"

#include <cstring>

namespace eng {
namespace pixel {

inline u32 load16(const u8* p)
{
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

inline u32 load32(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store16(u8* p, u32 v)
{
    const u16 w = static_cast<u16>(v);
    std::memcpy(p, &w, 2);
}

inline void store32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

} // namespace pixel
} // namespace eng
