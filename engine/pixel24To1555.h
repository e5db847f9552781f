#pragma once

// The SSSE3 loop that packs rows of 24-bit pixels into A1R5G5B5, shared by the blitter (red, green,
// blue bytes) and the colour converter (blue, green, red bytes). Callers check that the processor has
// SSSE3 and finish the pixels it leaves with their own scalar loop.

#include "engine/engTypes.h"

#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>

namespace eng {
namespace pixel {

// Eight pixels a step: their 24 bytes in two overlapping loads (pixels 0-4 and 3-7), each channel
// gathered into the low bytes of eight 16-bit lanes, then shifted into place. RedByte is where red
// stands in a pixel, 0 or 2; blue stands at the other end and green in the middle. Returns the pixels
// done, a multiple of eight.
template <int RedByte>
__attribute__((target("ssse3"))) size_t to1555Ssse3(const u8* s, u8* d, size_t pixels)
{
    static_assert(RedByte == 0 || RedByte == 2, "red is the first or the last byte of a pixel");
    constexpr char z = -128; // a shuffle index that gives 0
    constexpr char R = RedByte, G = 1, B = 2 - RedByte;
    // Channel c of pixels 0-4 from the first load, of pixels 5-7 from the second (8 bytes on).
    const __m128i redA = _mm_setr_epi8(R, z, R + 3, z, R + 6, z, R + 9, z, R + 12, z, z, z, z, z, z, z);
    const __m128i redB = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, R + 7, z, R + 10, z, R + 13, z);
    const __m128i greenA = _mm_setr_epi8(G, z, G + 3, z, G + 6, z, G + 9, z, G + 12, z, z, z, z, z, z, z);
    const __m128i greenB = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, G + 7, z, G + 10, z, G + 13, z);
    const __m128i blueA = _mm_setr_epi8(B, z, B + 3, z, B + 6, z, B + 9, z, B + 12, z, z, z, z, z, z, z);
    const __m128i blueB = _mm_setr_epi8(z, z, z, z, z, z, z, z, z, z, B + 7, z, B + 10, z, B + 13, z);
    const __m128i top5 = _mm_set1_epi16(0xF8), alpha = _mm_set1_epi16(static_cast<short>(0x8000));
    size_t x = 0;
    for (; x + 8 <= pixels; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 3));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 3 + 8));
        const __m128i r = _mm_or_si128(_mm_shuffle_epi8(a, redA), _mm_shuffle_epi8(b, redB));
        const __m128i g = _mm_or_si128(_mm_shuffle_epi8(a, greenA), _mm_shuffle_epi8(b, greenB));
        const __m128i bl = _mm_or_si128(_mm_shuffle_epi8(a, blueA), _mm_shuffle_epi8(b, blueB));
        const __m128i out = _mm_or_si128(
            _mm_or_si128(alpha, _mm_slli_epi16(_mm_and_si128(r, top5), 7)),
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(g, top5), 2), _mm_srli_epi16(bl, 3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 2), out);
    }
    return x;
}

} // namespace pixel
} // namespace eng
#endif
