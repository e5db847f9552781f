/*
 * Converts pixels between colour formats, in two families. The image converters take a width and
 * height, skip linepad bytes after every source row, write target rows without gaps and can store
 * them bottom-up; RowCursor supplies their target rows. The row converters, named convert_XtoY,
 * take a bare pixel count and mostly pass a small function to eachPixel, while convert_viaFormat
 * picks one of them from a table by two format values. Narrowing a channel drops its low bits and
 * widening fills them with zeros, without rounding. The byte swap of 24-bit pixels has vector
 * versions, chosen when running on x86-64.
 */
#include "engine/CColorConverter.h"

#include "engine/SColor.h"
#include "engine/pixel24To1555.h"
#include "engine/pixelAccess.h"

#include <cstring>
#include <initializer_list>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace eng {
namespace video {

namespace {

using pixel::load16;
using pixel::load32;
using pixel::store16;
using pixel::store32;

inline u32 paletteTo1555(u32 p)
{
    // The palette entry holds red in bits 16-23, green in 8-15 and blue in 0-7. Its top byte is
    // ignored and the result is made opaque.
    return 0x8000u | ((p >> 9) & 0x7C00u) | ((p >> 6) & 0x03E0u) | ((p >> 3) & 0x001Fu);
}

// Walks the target rows of an image converter: forward, or from the end backward for flip.
class RowCursor {
public:
    // For flip the cursor starts just past the last row, because next() steps back before it
    // returns. With 3 rows of 8 bytes it hands out offsets 16, 8 and 0.
    RowCursor(u8* out, size_t rowBytes, s32 height, bool flip)
        : m_row(flip ? out + rowBytes * static_cast<size_t>(height) : out), m_rowBytes(rowBytes), m_flip(flip)
    {
    }

    // The target row to write next.
    u8* next()
    {
        // Backward moves first and then returns, forward returns first and then moves. The caller
        // must ask at most height times, or the row lies outside the target.
        if (m_flip) {
            m_row -= m_rowBytes;
            return m_row;
        }
        u8* row = m_row;
        m_row += m_rowBytes;
        return row;
    }

private:
    // Forward, the row to hand out next; backward, the row handed out last.
    u8* m_row;
    size_t m_rowBytes;
    bool m_flip;
};

inline u64 load64(const u8* p)
{
    // memcpy lets the word start at any address, which 3-byte pixels need, and keeps to the
    // aliasing rules; compilers turn it into a single load.
    u64 v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store64(u8* p, u64 v) { std::memcpy(p, &v, 8); }

// Mask of the listed bytes of a 64-bit word.
constexpr u64 bytesMask(std::initializer_list<int> bytes)
{
    // Byte 0 is the lowest eight bits: the list {0, 3} gives 0xFF0000FF.
    u64 m = 0;
    for (int b : bytes)
        m |= u64(0xFF) << (8 * b);
    return m;
}

#if defined(__x86_64__)
// Sixteen pixels (three 16-byte blocks) a step: mNV picks the bytes of output block N from
// input block V; the two pixels that straddle blocks take a byte from the neighbouring block.
// Every step reads its blocks before it writes them, so in may equal out.
#define ENG_SWAP_MASKS(V, set)                                                                                    \
    const V m00 = set(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, z);                                        \
    const V m01 = set(z, z, z, z, z, z, z, z, z, z, z, z, z, z, z, 1);                                              \
    const V m10 = set(z, 15, z, z, z, z, z, z, z, z, z, z, z, z, z, z);                                             \
    const V m11 = set(0, z, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, z, 15);                                         \
    const V m12 = set(z, z, z, z, z, z, z, z, z, z, z, z, z, z, 0, z);                                              \
    const V m21 = set(14, z, z, z, z, z, z, z, z, z, z, z, z, z, z, z);                                             \
    const V m22 = set(z, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13)

// Returns the pixels done.
__attribute__((target("ssse3"))) size_t swapRedBlue24Ssse3(const u8* in, u8* out, size_t pixels)
{
    constexpr char z = -128; // a shuffle index that gives 0
    // Pixel 5 shows the straddling: it lies at bytes 15, 16 and 17, so output byte 15 comes from
    // byte 1 of block b (m01), byte 16 stays byte 0 of b (m11), and byte 17 is fetched from byte
    // 15 of block a (m10).
    ENG_SWAP_MASKS(__m128i, _mm_setr_epi8);
    size_t x = 0;
    // Stops while fewer than 16 pixels remain; the caller finishes them from the returned count.
    for (; x + 16 <= pixels; x += 16) {
        const __m128i* s = reinterpret_cast<const __m128i*>(in + x * 3);
        __m128i* d = reinterpret_cast<__m128i*>(out + x * 3);
        const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1), c = _mm_loadu_si128(s + 2);
        // Each shuffle leaves zeros where another block supplies the byte, so OR merges the parts
        // without disturbing them.
        _mm_storeu_si128(d, _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01)));
        _mm_storeu_si128(d + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)),
                                             _mm_shuffle_epi8(c, m12)));
        _mm_storeu_si128(d + 2, _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22)));
    }
    return x;
}

// The same with two 16-pixel groups a step, one in each 128-bit lane.
__attribute__((target("avx2"))) size_t swapRedBlue24Avx2(const u8* in, u8* out, size_t pixels)
{
    constexpr char z = -128;
// The 256-bit shuffle works within each 128-bit lane, so both lanes need the same indices.
#define ENG_SET_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)
    ENG_SWAP_MASKS(__m256i, ENG_SET_LANES);
#undef ENG_SET_LANES
    size_t x = 0;
    for (; x + 32 <= pixels; x += 32) {
        const __m128i* s = reinterpret_cast<const __m128i*>(in + x * 3);
        __m128i* d = reinterpret_cast<__m128i*>(out + x * 3);
        // The first argument fills the upper lane. Thus a holds blocks 0 and 3, b holds 1 and 4,
        // and c holds 2 and 5, and each lane sees one complete 48-byte group just as the 128-bit
        // version does.
        const __m256i a = _mm256_loadu2_m128i(s + 3, s), b = _mm256_loadu2_m128i(s + 4, s + 1),
                      c = _mm256_loadu2_m128i(s + 5, s + 2);
        const __m256i o0 = _mm256_or_si256(_mm256_shuffle_epi8(a, m00), _mm256_shuffle_epi8(b, m01));
        const __m256i o1 = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(a, m10), _mm256_shuffle_epi8(b, m11)), _mm256_shuffle_epi8(c, m12));
        const __m256i o2 = _mm256_or_si256(_mm256_shuffle_epi8(b, m21), _mm256_shuffle_epi8(c, m22));
        // The stores split the lanes the same way, putting the upper lane 48 bytes further on.
        _mm256_storeu2_m128i(d + 3, d, o0);
        _mm256_storeu2_m128i(d + 4, d + 1, o1);
        _mm256_storeu2_m128i(d + 5, d + 2, o2);
    }
    return x;
}
#undef ENG_SWAP_MASKS
#endif

// Swaps the first and third byte of each 3-byte pixel, eight pixels (three 64-bit words) a
// step: within a pixel the two bytes move by 16 bits, across words by 48. in may equal out:
// every step reads its words before it writes them.
void swapRedBlue24(const u8* in, u8* out, size_t pixels)
{
    size_t x = 0;
#if defined(__x86_64__)
    // The two vector functions are compiled for instructions the processor may lack, so they may
    // be called only after these checks.
    static const bool haveAvx2 = __builtin_cpu_supports("avx2");
    static const bool haveSsse3 = __builtin_cpu_supports("ssse3");
    // The stages hand over what they can't fill: for 60 pixels with both features, AVX2 does 32,
    // SSSE3 16, the word loop 8 and the byte loop the last 4.
    if (haveAvx2)
        x = swapRedBlue24Avx2(in, out, pixels);
    if (haveSsse3)
        x += swapRedBlue24Ssse3(in + x * 3, out + x * 3, pixels - x);
#endif
    for (; x + 8 <= pixels; x += 8) {
        const u8* s = in + x * 3;
        u8* d = out + x * 3;
        const u64 w0 = load64(s), w1 = load64(s + 8), w2 = load64(s + 16);
        // Green bytes 1, 4 and 7 stay in place. Byte 0 takes byte 2 and byte 2 takes byte 0,
        // likewise 3 and 5; byte 6 needs the third byte of pixel 2, which is the lowest byte of w1
        // and moves up by 48 bits.
        const u64 o0 = (w0 & bytesMask({1, 4, 7})) | ((w0 >> 16) & bytesMask({0, 3}))
                     | ((w0 << 16) & bytesMask({2, 5})) | ((w1 << 48) & bytesMask({6}));
        const u64 o1 = ((w0 >> 48) & bytesMask({0})) | (w1 & bytesMask({2, 5})) | ((w1 >> 16) & bytesMask({1, 4}))
                     | ((w1 << 16) & bytesMask({3, 6})) | ((w2 << 48) & bytesMask({7}));
        const u64 o2 = (w2 & bytesMask({0, 3, 6})) | ((w1 >> 48) & bytesMask({1}))
                     | ((w2 >> 16) & bytesMask({2, 5})) | ((w2 << 16) & bytesMask({4, 7}));
        store64(d, o0);
        store64(d + 8, o1);
        store64(d + 16, o2);
    }
    for (; x < pixels; ++x) {
        // All three bytes are read before the first write, so this loop also works in place.
        const u8 b = in[x * 3], g = in[x * 3 + 1], r = in[x * 3 + 2];
        out[x * 3] = r;
        out[x * 3 + 1] = g;
        out[x * 3 + 2] = b;
    }
}

// Copies height rows of rowBytes each, skipping linepad bytes after every source row.
inline void copyRows(const u8* in, u8* out, size_t rowBytes, s32 height, s32 linepad, bool flip)
{
    // Only the target order changes with flip; the source is read forward in both cases.
    RowCursor rows(out, rowBytes, height, flip);
    for (s32 y = 0; y < height; ++y) {
        std::memcpy(rows.next(), in, rowBytes);
        in += rowBytes + linepad;
    }
}

// Runs fn(source pixel, target pixel) over count pixels of In and Out bytes each.
template <size_t In, size_t Out, class Fn>
inline void eachPixel(const void* source, s32 count, void* target, Fn fn)
{
    // A count of zero or less does nothing. The pointers aren't checked, and each moves by its own
    // pixel size.
    const u8* s = static_cast<const u8*>(source);
    u8* d = static_cast<u8*>(target);
    for (s32 i = 0; i < count; ++i, s += In, d += Out)
        fn(s, d);
}

// Copies count pixels of the same format.
inline void copyPixels(const void* source, s32 count, void* target, size_t bytesPerPixel)
{
    // A negative count would turn into a huge size in the cast below.
    if (count > 0)
        std::memcpy(target, source, static_cast<size_t>(count) * bytesPerPixel);
}

// Three bytes in memory order.
inline void put3(u8* d, u32 first, u32 second, u32 third)
{
    // Keeps the low eight bits of each value; callers shift the channels into that range first.
    d[0] = static_cast<u8>(first);
    d[1] = static_cast<u8>(second);
    d[2] = static_cast<u8>(third);
}

} // namespace

void CColorConverter::convert1BitTo16Bit(const u8* in, s16* out, s32 width, s32 height, s32 linepad, bool flip)
{
    if (!in || !out || width <= 0 || height <= 0)
        return;
    RowCursor rows(reinterpret_cast<u8*>(out), static_cast<size_t>(width) * 2, height, flip);
    for (s32 y = 0; y < height; ++y) {
        u8* dst = rows.next();
        // The highest bit of a byte is the leftmost pixel.
        int shift = 7;
        for (s32 x = 0; x < width; ++x) {
            // Both results are opaque: a set bit becomes white, a clear one black.
            store16(dst + x * 2, ((*in >> shift) & 1) ? 0xFFFFu : 0x8000u);
            if (--shift < 0) {
                shift = 7;
                ++in;
            }
        }
        // For width 10 the first byte is used up and left inside the loop, and two bits of the
        // second move shift to 5, so this step leaves the second. For width 8 shift is back at 7
        // and nothing more is skipped.
        if (shift != 7)
            ++in; // a partly used last byte counts as whole
        in += linepad;
    }
}

void CColorConverter::convert4BitTo16Bit(const u8* in, s16* out, s32 width, s32 height, const s32* palette,
                                         s32 linepad, bool flip)
{
    if (!in || !out || !palette || width <= 0 || height <= 0)
        return;
    RowCursor rows(reinterpret_cast<u8*>(out), static_cast<size_t>(width) * 2, height, flip);
    for (s32 y = 0; y < height; ++y) {
        u8* dst = rows.next();
        // The high half of the byte is the left pixel. An index runs from 0 to 15, so the palette
        // needs an entry for every value that occurs in the image.
        int shift = 4;
        for (s32 x = 0; x < width; ++x) {
            const u32 index = (*in >> shift) & 0xFu;
            store16(dst + x * 2, paletteTo1555(static_cast<u32>(palette[index])));
            if (shift == 0) {
                shift = 4;
                ++in;
            } else {
                shift = 0;
            }
        }
        // After an odd width the low half of the last byte is unused: width 3 takes two bytes, and
        // this skips the second.
        if (shift == 0)
            ++in;
        in += linepad;
    }
}

void CColorConverter::convert8BitTo16Bit(const u8* in, s16* out, s32 width, s32 height, const s32* palette,
                                         s32 linepad, bool flip)
{
    if (!in || !out || !palette || width <= 0 || height <= 0)
        return;
    RowCursor rows(reinterpret_cast<u8*>(out), static_cast<size_t>(width) * 2, height, flip);
    for (s32 y = 0; y < height; ++y) {
        u8* dst = rows.next();
        for (s32 x = 0; x < width; ++x)
            store16(dst + x * 2, paletteTo1555(static_cast<u32>(palette[in[x]])));
        in += width + linepad;
    }
}

void CColorConverter::convert16BitTo16Bit(const s16* in, s16* out, s32 width, s32 height, s32 linepad, bool flip)
{
    if (!in || !out || width <= 0 || height <= 0)
        return;
    // The row is handled as bytes, so linepad counts bytes and not 16-bit pixels.
    copyRows(reinterpret_cast<const u8*>(in), reinterpret_cast<u8*>(out), static_cast<size_t>(width) * 2, height,
             linepad, flip);
}

void CColorConverter::convert24BitTo24Bit(const u8* in, u8* out, s32 width, s32 height, s32 linepad, bool flip,
                                          bool bgr)
{
    if (!in || !out || width <= 0 || height <= 0)
        return;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    RowCursor rows(out, rowBytes, height, flip);
    for (s32 y = 0; y < height; ++y) {
        u8* dst = rows.next();
        // With bgr the first and third byte of each pixel change places; otherwise the rows are
        // copied as they are. The padding after a source row is skipped either way.
        if (bgr) {
            swapRedBlue24(in, dst, static_cast<size_t>(width));
        } else {
            std::memcpy(dst, in, rowBytes);
        }
        in += rowBytes + linepad;
    }
}

void CColorConverter::convert32BitTo32Bit(const s32* in, s32* out, s32 width, s32 height, s32 linepad, bool flip)
{
    if (!in || !out || width <= 0 || height <= 0)
        return;
    // Here too linepad counts bytes, although in points to 32-bit values.
    copyRows(reinterpret_cast<const u8*>(in), reinterpret_cast<u8*>(out), static_cast<size_t>(width) * 4, height,
             linepad, flip);
}

void CColorConverter::convert16bitToA8R8G8B8andResize(const s16* in, s32* out, s32 newWidth, s32 newHeight,
                                                      s32 currentWidth, s32 currentHeight)
{
    if (!in || !out || newWidth <= 0 || newHeight <= 0 || currentWidth <= 0 || currentHeight <= 0)
        return;
    // Source pixels per target pixel; each target pixel copies one source pixel, without
    // averaging.
    const double xStep = static_cast<double>(currentWidth) / newWidth;
    const double yStep = static_cast<double>(currentHeight) / newHeight;
    const u8* src = reinterpret_cast<const u8*>(in);
    u8* dst = reinterpret_cast<u8*>(out);
    for (s32 x = 0; x < newWidth; ++x) {
        double sy = 0.0;
        for (s32 y = 0; y < newHeight; ++y) {
            // The row is cut to a whole number before it is multiplied, or its fraction would
            // shift the column. Shrinking 4 x 4 to 2 x 2 has steps of 2, so target (1, 1) reads
            // index 2 + 2 * 4 = 10.
            const long long index = static_cast<long long>(x * xStep + static_cast<long long>(sy) * currentWidth);
            const u32 t = load16(src + index * 2);
            u32 c = ((t & 0x001Fu) << 3) | ((t & 0x03E0u) << 6) | ((t & 0x7C00u) << 9);
            // A set alpha bit becomes alpha 128 here, whereas convert_A1R5G5B5toA8R8G8B8 gives
            // 255.
            if (t & 0x8000u)
                c |= 0x80000000u;
            // The target is filled column by column, so the address is computed afresh from x and
            // y.
            store32(dst + (static_cast<size_t>(y) * newWidth + x) * 4, c);
            sy += yStep;
        }
    }
}

void CColorConverter::convert_A1R5G5B5toR8G8B8(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 3>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        // Blue is written first in memory, then green, then red; the alpha bit is dropped.
        put3(d, (p & 0x001Fu) << 3, (p & 0x03E0u) >> 2, (p & 0x7C00u) >> 7);
    });
}

void CColorConverter::convert_A1R5G5B5toB8G8R8(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 3>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        // Red is written first in memory, then green, then blue.
        put3(d, (p & 0x7C00u) >> 7, (p & 0x03E0u) >> 2, (p & 0x001Fu) << 3);
    });
}

void CColorConverter::convert_A1R5G5B5toA8R8G8B8(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 4>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        // The alpha bit becomes 0 or 255, while a full colour channel of 31 becomes 248.
        store32(d, ((p & 0x8000u) ? 0xFF000000u : 0u) | (p & 0x7C00u) << 9 | (p & 0x03E0u) << 6 | (p & 0x001Fu) << 3);
    });
}

void CColorConverter::convert_A1R5G5B5toA1R5G5B5(const void* sP, s32 sN, void* dP)
{
    copyPixels(sP, sN, dP, 2);
}

void CColorConverter::convert_A1R5G5B5toR5G6B5(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 2>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        // Red and green move up one bit together, over the dropped alpha bit; green's new lowest
        // bit stays zero. White, 0x7FFF, becomes 0xFFDF.
        store16(d, ((p & 0x7FE0u) << 1) | (p & 0x001Fu));
    });
}

void CColorConverter::convert_A8R8G8B8toR8G8B8(const void* sP, s32 sN, void* dP)
{
    // Reads bytes, not a word: on a little-endian machine s[2] is red and s[3], the alpha, is left
    // out.
    eachPixel<4, 3>(sP, sN, dP, [](const u8* s, u8* d) { put3(d, s[2], s[1], s[0]); });
}

void CColorConverter::convert_A8R8G8B8toB8G8R8(const void* sP, s32 sN, void* dP)
{
    eachPixel<4, 3>(sP, sN, dP, [](const u8* s, u8* d) { put3(d, s[0], s[1], s[2]); });
}

void CColorConverter::convert_A8R8G8B8toA8R8G8B8(const void* sP, s32 sN, void* dP)
{
    copyPixels(sP, sN, dP, 4);
}

void CColorConverter::convert_A8R8G8B8toA1R5G5B5(const void* sP, s32 sN, void* dP)
{
    eachPixel<4, 2>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 c = load32(s);
        // Only the top bit of alpha survives, so 127 gives 0 and 128 gives 1. The colour isn't
        // scaled by alpha, unlike in the blitter's 32-to-16-bit copy.
        store16(d, ((c >> 16) & 0x8000u) | ((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu));
    });
}

ENG_PIXEL_LOOP void CColorConverter::convert_A8R8G8B8toR5G6B5(const void* sP, s32 sN, void* dP)
{
    eachPixel<4, 2>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 c = load32(s);
        // Green keeps six bits, red and blue five; alpha is dropped.
        store16(d, ((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
    });
}

void CColorConverter::convert_A8R8G8B8toR3G3B2(const void* sP, s32 sN, void* dP)
{
    // Red takes the top three bits of the byte, green the next three and blue the last two, so
    // white gives 0xE0 + 0x1C + 3 = 0xFF.
    eachPixel<4, 1>(sP, sN, dP, [](const u8* s, u8* d) {
        *d = static_cast<u8>((s[2] & 0xE0u) | ((s[1] & 0xE0u) >> 3) | (s[0] >> 6));
    });
}

void CColorConverter::convert_R8G8B8toR8G8B8(const void* sP, s32 sN, void* dP)
{
    copyPixels(sP, sN, dP, 3);
}

void CColorConverter::convert_R8G8B8toA8R8G8B8(const void* sP, s32 sN, void* dP)
{
    eachPixel<3, 4>(sP, sN, dP, [](const u8* s, u8* d) {
        // The first byte is read as red, and the result is opaque.
        store32(d, 0xFF000000u | static_cast<u32>(s[0]) << 16 | static_cast<u32>(s[1]) << 8 | s[2]);
    });
}

void CColorConverter::convert_R8G8B8toA1R5G5B5(const void* sP, s32 sN, void* dP)
{
    eachPixel<3, 2>(sP, sN, dP, [](const u8* s, u8* d) {
        store16(d, 0x8000u | static_cast<u32>(s[0] >> 3) << 10 | static_cast<u32>(s[1] >> 3) << 5 | (s[2] >> 3));
    });
}

void CColorConverter::convert_R8G8B8toR5G6B5(const void* sP, s32 sN, void* dP)
{
    eachPixel<3, 2>(sP, sN, dP, [](const u8* s, u8* d) {
        store16(d, static_cast<u32>(s[0] >> 3) << 11 | static_cast<u32>(s[1] >> 2) << 5 | (s[2] >> 3));
    });
}

void CColorConverter::convert_B8G8R8toA1R5G5B5(const void* sP, s32 sN, void* dP)
{
    // Must come before the casts to size_t below, where a negative count would become a huge one.
    if (sN <= 0)
        return;
    const u8* s = static_cast<const u8*>(sP);
    u8* d = static_cast<u8*>(dP);
    size_t x = 0;
#if defined(__x86_64__)
    static const bool haveSsse3 = __builtin_cpu_supports("ssse3");
    if (haveSsse3)
        x = pixel::to1555Ssse3<2>(s, d, static_cast<size_t>(sN)); // red last
#endif
    // Finishes the pixels the vector routine left, or does all of them without it. Blue is first
    // in memory, so the bytes are passed in reverse.
    for (; x < static_cast<size_t>(sN); ++x)
        store16(d + x * 2, R8G8B8toA1R5G5B5(s[x * 3 + 2], s[x * 3 + 1], s[x * 3]));
}

void CColorConverter::convert_B8G8R8toA8R8G8B8(const void* sP, s32 sN, void* dP)
{
    eachPixel<3, 4>(sP, sN, dP, [](const u8* s, u8* d) {
        // Same as the red-first version with bytes 0 and 2 exchanged.
        store32(d, 0xFF000000u | static_cast<u32>(s[2]) << 16 | static_cast<u32>(s[1]) << 8 | s[0]);
    });
}

void CColorConverter::convert_B8G8R8A8toA8R8G8B8(const void* sP, s32 sN, void* dP)
{
    // Each pixel is read whole before it is written, so in may equal out.
    eachPixel<4, 4>(sP, sN, dP, [](const u8* s, u8* d) {
        // The order of the four bytes is reversed, so the same call also turns the result back.
        const u8 b0 = s[0], b1 = s[1], b2 = s[2], b3 = s[3];
        d[0] = b3;
        d[1] = b2;
        d[2] = b1;
        d[3] = b0;
    });
}

void CColorConverter::convert_R5G6B5toR5G6B5(const void* sP, s32 sN, void* dP)
{
    copyPixels(sP, sN, dP, 2);
}

void CColorConverter::convert_R5G6B5toR8G8B8(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 3>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        // Red is written first. Six-bit green is shifted to a maximum of 252, while red and blue
        // reach 248.
        put3(d, (p & 0xF800u) >> 8, (p & 0x07E0u) >> 3, (p & 0x001Fu) << 3);
    });
}

void CColorConverter::convert_R5G6B5toB8G8R8(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 3>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        put3(d, (p & 0x001Fu) << 3, (p & 0x07E0u) >> 3, (p & 0xF800u) >> 8);
    });
}

ENG_PIXEL_LOOP void CColorConverter::convert_R5G6B5toA8R8G8B8(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 4>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        // The format has no alpha, so every pixel becomes opaque.
        store32(d, 0xFF000000u | (p & 0xF800u) << 8 | (p & 0x07E0u) << 5 | (p & 0x001Fu) << 3);
    });
}

void CColorConverter::convert_R5G6B5toA1R5G5B5(const void* sP, s32 sN, void* dP)
{
    eachPixel<2, 2>(sP, sN, dP, [](const u8* s, u8* d) {
        const u32 p = load16(s);
        // The mask drops green's lowest bit, and red and green then move down together to make
        // room for the alpha bit, which is set.
        store16(d, 0x8000u | ((p & 0xFFC0u) >> 1) | (p & 0x001Fu));
    });
}

void CColorConverter::convert_viaFormat(const void* sP, ECOLOR_FORMAT sF, s32 sN, void* dP, ECOLOR_FORMAT dF)
{
    typedef void (*Row)(const void*, s32, void*);
    // Rows are source formats, columns target formats, both in the order A1R5G5B5, R5G6B5, R8G8B8,
    // A8R8G8B8. The format values serve as indices, so they must stay 0 to 3 in this order: source
    // 2 and target 3 select convert_R8G8B8toA8R8G8B8.
    static const Row table[4][4] = {
        {convert_A1R5G5B5toA1R5G5B5, convert_A1R5G5B5toR5G6B5, convert_A1R5G5B5toR8G8B8,
         convert_A1R5G5B5toA8R8G8B8},
        {convert_R5G6B5toA1R5G5B5, convert_R5G6B5toR5G6B5, convert_R5G6B5toR8G8B8, convert_R5G6B5toA8R8G8B8},
        {convert_R8G8B8toA1R5G5B5, convert_R8G8B8toR5G6B5, convert_R8G8B8toR8G8B8, convert_R8G8B8toA8R8G8B8},
        {convert_A8R8G8B8toA1R5G5B5, convert_A8R8G8B8toR5G6B5, convert_A8R8G8B8toR8G8B8,
         convert_A8R8G8B8toA8R8G8B8},
    };
    // As unsigned, a negative format value becomes large and fails the same test as one above 3.
    const unsigned s = static_cast<unsigned>(sF), d = static_cast<unsigned>(dF);
    // Formats outside the table and null pointers leave the target unwritten, and the caller gets
    // no sign of it.
    if (s > 3 || d > 3 || !sP || !dP)
        return;
    table[s][d](sP, sN, dP);
}

} // namespace video
} // namespace eng
