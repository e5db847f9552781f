/*
 * Draws rectangles of pixels in software: copying between colour formats, blending by alpha,
 * tinting with a colour, and filling. Blit is the way in: it looks up a routine by operation and
 * formats, clips source and target against each other, locks the images and hands the routine a
 * filled SBlitJob. The routines take the job's sizes and pointers as given, without checks of
 * their own, and walk it a row at a time through forEachRow. Blending follows one scheme: an alpha
 * of 0 to 255 becomes a weight that reaches a full power of two, so an opaque colour replaces the
 * destination exactly.
 */
#include "engine/Blit.h"

#include "engine/IImage.h"
#include "engine/pixel24To1555.h"
#include "engine/pixelAccess.h"

#include <cstring>

namespace eng {

namespace {

using pixel::load16;
using pixel::load32;
using pixel::store16;
using pixel::store32;

// Alpha weight: 255 weighs 256.
inline u32 weight(u32 alpha) { return alpha >= 128 ? alpha + 1 : alpha; }

// Blends red/blue and green of d toward s with weight w (0..256) in packed words; the result
// per channel is d + floor((s - d) * w / 256).
inline u32 blendRGB(u32 d, u32 s, u32 w)
{
    // Red and blue share one word with eight spare bits above each, so a single multiplication
    // serves both; green goes by itself for the same room.
    const u32 drb = d & 0x00FF00FFu, dg = d & 0x0000FF00u;
    // A source below the destination makes the difference wrap, which is harmless: the sum is
    // right modulo 2^32 and the mask drops the excess. A channel of 200 moving toward 100 at
    // weight 128 gives 200 - 50 = 150.
    const u32 rb = (drb + ((((s & 0x00FF00FFu) - drb) * w) >> 8)) & 0x00FF00FFu;
    const u32 g = (dg + ((((s & 0x0000FF00u) - dg) * w) >> 8)) & 0x0000FF00u;
    return rb | g;
}

// d + floor((t - d) * w / 32) for one 5-bit channel.
inline u32 blend5(u32 d, u32 t, s32 w)
{
    const s32 diff = (static_cast<s32>(t) - static_cast<s32>(d)) * w;
    // Integer division rounds toward zero, so a negative difference is rounded down by hand: from
    // 10 toward 5 at weight 16 the difference is -80, the step -((80 + 31) / 32) = -3, the result
    // 7.
    const s32 step = diff >= 0 ? diff / 32 : -((-diff + 31) / 32);
    return static_cast<u32>(static_cast<s32>(d) + step);
}

// The weight runs from 0 (keep d) to 32 (take t exactly). The alpha bits of both inputs are
// ignored and the result's is set.
inline u32 blend1555(u32 d, u32 t, s32 w)
{
    const u32 r = blend5((d >> 10) & 31u, (t >> 10) & 31u, w);
    const u32 g = blend5((d >> 5) & 31u, (t >> 5) & 31u, w);
    const u32 b = blend5(d & 31u, t & 31u, w);
    return 0x8000u | r << 10 | g << 5 | b;
}

inline u32 to1555(u32 c) { return video::A8R8G8B8toA1R5G5B5(c); }
inline u32 from1555(u32 c) { return video::A1R5G5B5toA8R8G8B8(static_cast<u16>(c)); }

// Calls fn with the first source and destination byte of each row, top to bottom. Pitches are in
// bytes and may exceed the width of the blit, which is how the rest of each image row is skipped.
template <class PixelFn>
inline void forEachRow(const SBlitJob* job, PixelFn fn)
{
    const u8* src = static_cast<const u8*>(job->src);
    u8* dst = static_cast<u8*>(job->dst);
    for (u32 y = 0; y < job->height; ++y) {
        fn(src, dst);
        src += job->srcPitch;
        dst += job->dstPitch;
    }
}

void executeBlit_TextureCopy_x_to_x(const SBlitJob* job)
{
    // One pixel size serves both sides because the table selects this routine only for equal
    // formats. memmove allows the two spans of a row to overlap.
    const size_t bytes = static_cast<size_t>(job->width) * job->dstPixelMul;
    forEachRow(job, [&](const u8* s, u8* d) { std::memmove(d, s, bytes); });
}

void executeBlit_TextureCopy_32_to_16(const SBlitJob* job)
{
    // The colour is darkened by its alpha as if laid over black, since one alpha bit can't keep
    // the degree. Alpha 128 weighs 129, so red 255 becomes 255 * 129 / 256 = 128 and is stored as
    // 16 with the alpha bit set; below alpha 128 the bit is clear but the darkened colour is still
    // written.
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 x = 0; x < job->width; ++x) {
            const u32 c = load32(s + x * 4);
            const u32 a = c >> 24, w = weight(a);
            const u32 r = (((c >> 16) & 0xFFu) * w) >> 8;
            const u32 g = (((c >> 8) & 0xFFu) * w) >> 8;
            const u32 b = ((c & 0xFFu) * w) >> 8;
            store16(d + x * 2, (a >= 128 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        }
    });
}

// One A1R5G5B5 pixel from the red, green and blue bytes in bits 0-7, 8-15 and 16-23 of rgb.
inline u64 packed1555(u64 rgb)
{
    // The masks keep the top five bits of each byte and ignore everything above bit 23, so callers
    // may pass a word that still holds bytes of the following pixels.
    return 0x8000u | (rgb & 0xF8u) << 7 | (rgb & 0xF800u) >> 6 | (rgb & 0xF80000u) >> 19;
}

void executeBlit_TextureCopy_24_to_16(const SBlitJob* job)
{
#if defined(__x86_64__)
    // Static, so the processor is asked once and not for every blit.
    static const bool haveSsse3 = __builtin_cpu_supports("ssse3");
#endif
    forEachRow(job, [&](const u8* s, u8* d) {
        // x is carried through all the stages: the vector routine's return value is where the
        // four-pixel loop starts, and the last loop takes what is left.
        u32 x = 0;
#if defined(__x86_64__)
        if (haveSsse3)
            x = static_cast<u32>(pixel::to1555Ssse3<0>(s, d, job->width)); // red first
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Four pixels a step: their twelve bytes in two loads, the four results in one store.
        for (; x + 4 <= job->width; x += 4) {
            // low receives pixels 0 and 1 and the first two bytes of pixel 2; high receives the
            // last byte of pixel 2 and all of pixel 3. Together they read exactly the twelve bytes
            // of the four pixels, so nothing past the row's end is touched.
            u64 low;
            u32 high;
            std::memcpy(&low, s + x * 3, 8);
            std::memcpy(&high, s + x * 3 + 8, 4);
            // Pixel 2 is joined from both loads: its red and green are the top 16 bits of low, and
            // its blue is moved to bits 16-23 from the lowest byte of high. The 16-bit steps put
            // the results in memory order on a little-endian machine, hence the condition around
            // this loop.
            const u64 out = packed1555(low) | packed1555(low >> 24) << 16
                          | packed1555(low >> 48 | static_cast<u64>(high) << 16) << 32
                          | packed1555(high >> 8) << 48;
            std::memcpy(d + x * 2, &out, 8);
        }
#endif
        for (; x < job->width; ++x) {
            const u8* p = s + x * 3;
            store16(d + x * 2, video::R8G8B8toA1R5G5B5(p[0], p[1], p[2]));
        }
    });
}

void executeBlit_TextureCopy_16_to_32(const SBlitJob* job)
{
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 x = 0; x < job->width; ++x)
            store32(d + x * 4, from1555(load16(s + x * 2)));
    });
}

void executeBlit_TextureCopy_24_to_32(const SBlitJob* job)
{
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 x = 0; x < job->width; ++x) {
            const u8* p = s + x * 3;
            // The bytes are red, green, blue in memory; the source has no alpha, so the result is
            // opaque.
            store32(d + x * 4, 0xFF000000u | static_cast<u32>(p[0]) << 16 | static_cast<u32>(p[1]) << 8 | p[2]);
        }
    });
}

void executeBlit_TextureCopy_16_to_24(const SBlitJob* job)
{
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 x = 0; x < job->width; ++x) {
            // The alpha bit is dropped, and the low three bits of each byte stay zero, so a full
            // channel of 31 becomes 248.
            const u32 c = load16(s + x * 2);
            u8* p = d + x * 3;
            p[0] = static_cast<u8>(((c >> 10) & 31u) << 3);
            p[1] = static_cast<u8>(((c >> 5) & 31u) << 3);
            p[2] = static_cast<u8>((c & 31u) << 3);
        }
    });
}

void executeBlit_TextureCopy_32_to_24(const SBlitJob* job)
{
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 x = 0; x < job->width; ++x) {
            // Alpha is neither stored nor applied: a transparent pixel passes on its colour
            // unchanged.
            const u32 c = load32(s + x * 4);
            u8* p = d + x * 3;
            p[0] = static_cast<u8>(c >> 16);
            p[1] = static_cast<u8>(c >> 8);
            p[2] = static_cast<u8>(c);
        }
    });
}

// Two pixels a 32-bit word, the last pixel of an odd width by itself.
void executeBlit_TextureBlend_16_to_16(const SBlitJob* job)
{
    const u32 pairs = job->width / 2;
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 i = 0; i < pairs; ++i) {
            const u32 sp = load32(s + i * 4);
            const u32 dp = load32(d + i * 4);
            // Each half's alpha bit spread over its half: set bits take the source.
            const u32 mask = ((sp & 0x80008000u) >> 15) * 0xFFFFu;
            // With only the upper pixel's alpha bit set the mask is 0xFFFF0000, so the upper half
            // comes from the source and the lower half keeps the destination.
            store32(d + i * 4, (sp & mask) | (dp & ~mask));
        }
        // The pairs cover width - 1 pixels here: for width 5 they end after 8 bytes, where pixel 4
        // starts.
        if (job->width & 1u) {
            const u32 sp = load16(s + pairs * 4);
            if (sp & 0x8000u)
                store16(d + pairs * 4, sp);
        }
    });
}

// Without branches, so the loop vectorises: weight 256 (alpha 255) yields the source exactly,
// and only alpha 0, which keeps the destination's alpha too, needs a select. Source and
// destination rows must not overlap.
ENG_PIXEL_LOOP void executeBlit_TextureBlend_32_to_32(const SBlitJob* job)
{
    // A local copy, because a store through a byte pointer might alter the job as far as the
    // compiler knows, and the loop bound would have to be read again each time.
    const size_t width = job->width;
    forEachRow(job, [width](const u8* __restrict s, u8* __restrict d) {
        for (size_t x = 0; x < width; ++x) {
            const u32 sp = load32(s + x * 4);
            const u32 dp = load32(d + x * 4);
            const u32 a = sp >> 24;
            const u32 keep = 0u - static_cast<u32>(a == 0); // all ones for alpha 0
            // a + (a >> 7) is weight() without its branch: 127 stays 127, 128 becomes 129, 255
            // becomes 256. The destination takes over the source's alpha, not a mix of the two.
            const u32 blended = (sp & 0xFF000000u) | blendRGB(dp, sp, a + (a >> 7));
            store32(d + x * 4, (dp & keep) | (blended & ~keep));
        }
    });
}

void executeBlit_TextureBlendColor_16_to_16(const SBlitJob* job)
{
    // The colour is reduced to five bits a channel once, before the loops, to match the source
    // pixels.
    const u32 c = to1555(job->argb);
    const u32 cr = (c >> 10) & 31u, cg = (c >> 5) & 31u, cb = c & 31u;
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 x = 0; x < job->width; ++x) {
            const u32 sp = load16(s + x * 2);
            if (!(sp & 0x8000u))
                continue;
            // Each product is divided by 32: channel 31 under a colour channel of 16 gives 496 /
            // 32 = 15.
            const u32 r = (((sp >> 10) & 31u) * cr) >> 5;
            const u32 g = (((sp >> 5) & 31u) * cg) >> 5;
            const u32 b = ((sp & 31u) * cb) >> 5;
            // This overwrites the destination without mixing. The alpha bit is set only if both
            // the pixel and the colour have it.
            store16(d + x * 2, (sp & c & 0x8000u) | r << 10 | g << 5 | b);
        }
    });
}

void executeBlit_TextureBlendColor_32_to_32(const SBlitJob* job)
{
    const u32 c = job->argb;
    const u32 ca = c >> 24, cr = (c >> 16) & 0xFFu, cg = (c >> 8) & 0xFFu, cb = c & 0xFFu;
    forEachRow(job, [&](const u8* s, u8* d) {
        for (u32 x = 0; x < job->width; ++x) {
            const u32 sp = load32(s + x * 4);
            // The two alphas multiply first, and the product then drives the blend: a pixel alpha
            // of 255 with a colour alpha of 128 gives 127. At 0 the destination is left alone,
            // alpha included.
            const u32 a = ((sp >> 24) * ca) >> 8;
            if (a == 0)
                continue;
            const u32 m = a << 24 | ((((sp >> 16) & 0xFFu) * cr) >> 8) << 16 | ((((sp >> 8) & 0xFFu) * cg) >> 8) << 8
                        | (((sp & 0xFFu) * cb) >> 8);
            if (a == 255) {
                store32(d + x * 4, m);
                continue;
            }
            // The destination's alpha is replaced by the product alpha, while its colour moves
            // toward the tinted one.
            store32(d + x * 4, (m & 0xFF000000u) | blendRGB(load32(d + x * 4), m, weight(a)));
        }
    });
}

// Fills a row of bytes with a repeated 32-bit word, eight words a step.
inline void fillWords(u8* d, u32 words, u32 value)
{
    // The inner loop has a fixed count that the compiler can unroll or vectorise; the second loop
    // writes the up to seven words left over.
    u32 i = 0;
    for (; i + 8 <= words; i += 8)
        for (u32 k = 0; k < 8; ++k)
            store32(d + (i + k) * 4, value);
    for (; i < words; ++i)
        store32(d + i * 4, value);
}

void executeBlit_Color_16_to_16(const SBlitJob* job)
{
    const u32 c = to1555(job->argb);
    // Two equal pixels fill one 32-bit word, which halves the stores; an odd width leaves one
    // pixel that is written separately.
    const u32 both = c | c << 16;
    forEachRow(job, [&](const u8*, u8* d) {
        fillWords(d, job->width / 2, both);
        if (job->width & 1u)
            store16(d + (job->width - 1) * 2, c);
    });
}

void executeBlit_Color_32_to_32(const SBlitJob* job)
{
    forEachRow(job, [&](const u8*, u8* d) { fillWords(d, job->width, job->argb); });
}

void executeBlit_ColorAlpha_16_to_16(const SBlitJob* job)
{
    // Scales the weight from 0..256 to the 0..32 that blend5 divides by: alpha 255 gives 32, a
    // plain replacement, and alpha 128 gives 16. Any alpha below 8 gives 0 and leaves the
    // destination untouched.
    const s32 w = static_cast<s32>(weight(job->argb >> 24) >> 3);
    if (w == 0)
        return;
    const u32 c = to1555(job->argb);
    forEachRow(job, [&](const u8*, u8* d) {
        for (u32 x = 0; x < job->width; ++x)
            store16(d + x * 2, blend1555(load16(d + x * 2), c, w));
    });
}

void executeBlit_ColorAlpha_32_to_32(const SBlitJob* job)
{
    const u32 c = job->argb;
    const u32 w = weight(c >> 24);
    forEachRow(job, [&](const u8*, u8* d) {
        // The destination gets the colour's alpha whatever the weight, so alpha 0 keeps the colour
        // channels but clears the alpha.
        for (u32 x = 0; x < job->width; ++x)
            store32(d + x * 4, (c & 0xFF000000u) | blendRGB(load32(d + x * 4), c, w));
    });
}

// A clip rectangle clamped to 0..width and 0..height, with x1 >= x0 and y1 >= y0.
SBlitJob::Rect clampedClip(const core::rect<s32>& clip, const core::dimension2d<u32>& size)
{
    auto clamp = [](s32 v, s32 lo, s32 hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const s32 w = static_cast<s32>(size.width), h = static_cast<s32>(size.height);
    SBlitJob::Rect r;
    r.x0 = clamp(clip.upperLeft.x, 0, w);
    // The lower bound is the clamped left edge, not 0, so a reversed rectangle collapses to an
    // empty one: 50 to 20 in a 100-pixel width becomes 50 to 50.
    r.x1 = clamp(clip.lowerRight.x, r.x0, w);
    r.y0 = clamp(clip.upperLeft.y, 0, h);
    r.y1 = clamp(clip.lowerRight.y, r.y0, h);
    return r;
}

tExecuteBlit findRoutine(eBlitter operation, s32 destFormat, s32 sourceFormat)
{
    // The first matching row wins, so the order of the table counts. A row with -2 is accepted
    // only when the two formats are equal, whichever format that is; -1 accepts any format on its
    // side.
    for (const blitterTable* row = blitTable; row->operation != BLIT_END; ++row) {
        if (row->operation != operation)
            continue;
        bool match;
        if (destFormat == sourceFormat)
            match = ((row->destFormat == -1 || row->destFormat == destFormat)
                     && (row->sourceFormat == -1 || row->sourceFormat == sourceFormat))
                 || row->destFormat == -2;
        else
            match = (row->destFormat == -1 || row->destFormat == destFormat)
                 && (row->sourceFormat == -1 || row->sourceFormat == sourceFormat);
        if (match)
            return row->func;
    }
    return nullptr;
}

} // namespace

// BLIT_END must stay last, as findRoutine stops only there. The colour rows take any source
// format, including the -1 that stands for no source. A pair of formats without a row makes Blit
// return 0.
const blitterTable blitTable[] = {
    {BLIT_TEXTURE_COPY, -2, -2, executeBlit_TextureCopy_x_to_x},
    {BLIT_TEXTURE_COPY, video::CF_A1R5G5B5, video::CF_A8R8G8B8, executeBlit_TextureCopy_32_to_16},
    {BLIT_TEXTURE_COPY, video::CF_A1R5G5B5, video::CF_R8G8B8, executeBlit_TextureCopy_24_to_16},
    {BLIT_TEXTURE_COPY, video::CF_A8R8G8B8, video::CF_A1R5G5B5, executeBlit_TextureCopy_16_to_32},
    {BLIT_TEXTURE_COPY, video::CF_A8R8G8B8, video::CF_R8G8B8, executeBlit_TextureCopy_24_to_32},
    {BLIT_TEXTURE_COPY, video::CF_R8G8B8, video::CF_A1R5G5B5, executeBlit_TextureCopy_16_to_24},
    {BLIT_TEXTURE_COPY, video::CF_R8G8B8, video::CF_A8R8G8B8, executeBlit_TextureCopy_32_to_24},
    {BLIT_TEXTURE_BLEND, video::CF_A1R5G5B5, video::CF_A1R5G5B5, executeBlit_TextureBlend_16_to_16},
    {BLIT_TEXTURE_BLEND, video::CF_A8R8G8B8, video::CF_A8R8G8B8, executeBlit_TextureBlend_32_to_32},
    {BLIT_TEXTURE_BLEND_COLOR, video::CF_A1R5G5B5, video::CF_A1R5G5B5, executeBlit_TextureBlendColor_16_to_16},
    {BLIT_TEXTURE_BLEND_COLOR, video::CF_A8R8G8B8, video::CF_A8R8G8B8, executeBlit_TextureBlendColor_32_to_32},
    {BLIT_COLOR, video::CF_A1R5G5B5, -1, executeBlit_Color_16_to_16},
    {BLIT_COLOR, video::CF_A8R8G8B8, -1, executeBlit_Color_32_to_32},
    {BLIT_COLOR_ALPHA, video::CF_A1R5G5B5, -1, executeBlit_ColorAlpha_16_to_16},
    {BLIT_COLOR_ALPHA, video::CF_A8R8G8B8, -1, executeBlit_ColorAlpha_32_to_32},
    {BLIT_END, -1, -1, nullptr},
};

s32 Blit(eBlitter operation, video::IImage* dest, const core::rect<s32>* destClipping,
         const core::vector2d<s32>* destPos, video::IImage* source, const core::rect<s32>* sourceClipping, u32 argb)
{
    const s32 sourceFormat = source ? static_cast<s32>(source->getColorFormat()) : -1;
    const s32 destFormat = dest ? static_cast<s32>(dest->getColorFormat()) : -1;
    const tExecuteBlit routine = findRoutine(operation, destFormat, sourceFormat);
    // dest needs its own test: with both images null the formats are both -1, which matches the
    // same-format copy row.
    if (!routine || !dest)
        return 0;

    SBlitJob job;
    std::memset(&job, 0, sizeof job);
    job.argb = argb;

    // Without a source, the clip rectangle only gives the size of the fill; its place comes from
    // destPos. A clip of 10 to 20 with no position fills 0 to 10. With neither source nor clip the
    // rectangle stays empty and nothing is drawn.
    SBlitJob::Rect src = {0, 0, 0, 0};
    if (source && sourceClipping)
        src = clampedClip(*sourceClipping, source->getDimension());
    else if (source)
        src = {0, 0, static_cast<s32>(source->getDimension().width), static_cast<s32>(source->getDimension().height)};
    else if (sourceClipping)
        src = {sourceClipping->upperLeft.x, sourceClipping->upperLeft.y, sourceClipping->lowerRight.x,
               sourceClipping->lowerRight.y};

    const core::dimension2d<u32>& destSize = dest->getDimension();
    const SBlitJob::Rect dst = destClipping
                                   ? clampedClip(*destClipping, destSize)
                                   : SBlitJob::Rect{0, 0, static_cast<s32>(destSize.width),
                                                    static_cast<s32>(destSize.height)};

    // The source rectangle placed at the position, in 64 bits so no edge can wrap.
    const s64 px0 = destPos ? destPos->x : 0, py0 = destPos ? destPos->y : 0;
    const s64 px1 = px0 + (static_cast<s64>(src.x1) - src.x0), py1 = py0 + (static_cast<s64>(src.y1) - src.y0);
    const s64 ax0 = px0 > dst.x0 ? px0 : dst.x0, ay0 = py0 > dst.y0 ? py0 : dst.y0;
    const s64 ax1 = px1 < dst.x1 ? px1 : dst.x1, ay1 = py1 < dst.y1 ? py1 : dst.y1;
    // Tested before either image is locked, so this return has nothing to unlock.
    if (ax0 >= ax1 || ay0 >= ay1)
        return 0;

    job.Dest = {static_cast<s32>(ax0), static_cast<s32>(ay0), static_cast<s32>(ax1), static_cast<s32>(ay1)};
    job.width = static_cast<u32>(ax1 - ax0);
    job.height = static_cast<u32>(ay1 - ay0);
    // What was cut off on the left or top is skipped in the source too. A 32-pixel-wide source
    // placed at x = -10 covers -10 to 22: the drawn part is 0 to 22, and the source starts at
    // pixel 10.
    job.Source.x0 = static_cast<s32>(src.x0 + (ax0 - px0));
    job.Source.y0 = static_cast<s32>(src.y0 + (ay0 - py0));
    job.Source.x1 = job.Source.x0 + static_cast<s32>(job.width);
    job.Source.y1 = job.Source.y0 + static_cast<s32>(job.height);

    job.dstPitch = dest->getPitch();
    job.dstPixelMul = dest->getBytesPerPixel();
    if (source) {
        job.srcPitch = source->getPitch();
        job.srcPixelMul = source->getBytesPerPixel();
        // The offsets are in bytes from the start of the locked image: whole rows by pitch, then
        // pixels by their size.
        job.src = static_cast<const u8*>(source->lock()) + static_cast<size_t>(job.Source.y0) * job.srcPitch
                + static_cast<size_t>(job.Source.x0) * job.srcPixelMul;
    } else {
        job.srcPitch = job.width * job.dstPixelMul;
    }
    job.dst = static_cast<u8*>(dest->lock()) + static_cast<size_t>(job.Dest.y0) * job.dstPitch
            + static_cast<size_t>(job.Dest.x0) * job.dstPixelMul;

    routine(&job);

    // Each lock taken above is released once, also when source and dest are the same image.
    if (source)
        source->unlock();
    dest->unlock();
    return 1;
}

} // namespace eng
