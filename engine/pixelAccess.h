#pragma once

// Unaligned loads and stores of 16- and 32-bit pixels in native byte order, shared by the
// colour converters, the software image and the blitter.

#include "engine/engTypes.h"

#include <cstring>

// Loops over whole images are built twice, for AVX2 and for any x86-64, and the loader
// picks the one the processor runs; both give the same pixels.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define ENG_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef ENG_PIXEL_LOOP
#define ENG_PIXEL_LOOP
#endif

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
