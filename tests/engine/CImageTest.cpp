/*
 * Exercises an in-memory image through its public calls: pixel access, fill, borrowed and copied
 * storage, format conversion, alpha blending and scaling. A typical test builds small images, sets
 * source and destination pixels to known values, runs one copy, then compares the destination with
 * constants worked out by hand. The blend tests for 32-bit pixels also use refBlend, a slow
 * reference for the arithmetic. Expected colours depend on the storage format, because getPixel
 * widens stored channels back to 32-bit colour and the bits lost on storing come back as zero.
 */
#include "engine/CImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace eng;
using namespace eng::video;
using core::dimension2d;
using core::rect;
using core::vector2d;

// Owns one reference to an image for the length of a test.
struct Img {
    // Starts with the single reference that new gives and hands it back in the destructor. Don't
    // copy an Img: the copy would hold the same bare pointer and both would drop that one
    // reference.
    Img(ECOLOR_FORMAT f, u32 w, u32 h) : p(new CImage(f, dimension2d<u32>(w, h))) {}
    ~Img() { p->drop(); }
    CImage* operator->() const { return p; }
    CImage* p;
};

TEST(CImageTest, FormatProperties)
{
    // Indexed by the numeric value of ECOLOR_FORMAT, so the order must follow the enum. Value 10
    // is one past the table and must report 0 bits.
    const u32 bits[10] = {16, 16, 24, 32, 16, 32, 64, 32, 64, 128};
    for (int f = 0; f < 10; ++f)
        EXPECT_EQ(IImage::getBitsPerPixelFromFormat(ECOLOR_FORMAT(f)), bits[f]) << f;
    EXPECT_EQ(IImage::getBitsPerPixelFromFormat(ECOLOR_FORMAT(10)), 0u);
    Img a(CF_A1R5G5B5, 3, 2);
    EXPECT_EQ(a->getRedMask(), 0x7C00u);
    EXPECT_EQ(a->getAlphaMask(), 0x8000u);
    // Three pixels of 2 bytes make a 6-byte row; two rows make 12 bytes and 6 pixels.
    EXPECT_EQ(a->getPitch(), 6u);
    EXPECT_EQ(a->getImageDataSizeInBytes(), 12u);
    EXPECT_EQ(a->getImageDataSizeInPixels(), 6u);
    Img b(CF_R5G6B5, 1, 1);
    EXPECT_EQ(b->getGreenMask(), 0x07E0u);
    EXPECT_EQ(b->getAlphaMask(), 0u);
    Img c(CF_A8R8G8B8, 1, 1);
    EXPECT_EQ(c->getAlphaMask(), 0xFF000000u);
    Img d(CF_R32F, 2, 2);
    // A float format has no channel masks, so red reports 0, while the pitch still follows the
    // pixel size: 2 * 4 = 8.
    EXPECT_EQ(d->getRedMask(), 0u);
    EXPECT_EQ(d->getPitch(), 8u);
}

TEST(CImageTest, PixelRoundTrips)
{
    // Five-bit channels lose their low three bits, so FF reads back as F8 and 12 34 56 as 10 30
    // 50; six-bit green keeps FC. The single alpha bit is the top bit of the 8-bit alpha: 80
    // becomes FF, 7F becomes 00. A format without alpha reads back FF, and the float format reads
    // back 0.
    struct Case {
        ECOLOR_FORMAT format;
        u32 set, expected;
    } cases[] = {
        {CF_A8R8G8B8, 0x12345678, 0x12345678},
        {CF_A1R5G5B5, 0x80FFFFFF, 0xFFF8F8F8},
        {CF_A1R5G5B5, 0x7F123456, 0x00103050},
        {CF_R5G6B5, 0x00FFFFFF, 0xFFF8FCF8},
        {CF_R8G8B8, 0x00123456, 0xFF123456},
        {CF_R16F, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Img img(c.format, 2, 2);
        img->setPixel(1, 1, SColor(c.set));
        EXPECT_EQ(img->getPixel(1, 1).color, c.expected);
        // A coordinate equal to the width or height is already outside, and reading there gives 0.
        EXPECT_EQ(img->getPixel(2, 1).color, 0u);
        EXPECT_EQ(img->getPixel(1, 2).color, 0u);
    }
    Img img(CF_A8R8G8B8, 2, 2);
    img->fill(SColor(0x11111111));
    // Writes outside must be ignored. Judged by offset alone, (2, 0) in a two-pixel row would land
    // on (0, 1), so all four pixels are checked afterwards.
    img->setPixel(2, 0, SColor(0xFFFFFFFF));
    img->setPixel(0, 2, SColor(0xFFFFFFFF));
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 2; ++x)
            EXPECT_EQ(img->getPixel(x, y).color, 0x11111111u);
}

TEST(CImageTest, FillEveryPixel)
{
    // The odd widths give rows whose byte length is not a multiple of four in the 16-bit and
    // 24-bit formats, for example 6 and 9 bytes at width 3.
    const ECOLOR_FORMAT formats[] = {CF_A1R5G5B5, CF_R5G6B5, CF_R8G8B8, CF_A8R8G8B8};
    for (ECOLOR_FORMAT f : formats)
        for (u32 w : {1u, 3u, 17u}) {
            SCOPED_TRACE(testing::Message() << f << " width " << w);
            Img img(f, w, 3);
            // Clearing first makes a pixel that fill skips read back without red, whatever the new
            // block held.
            std::memset(img->lock(), 0, img->getImageDataSizeInBytes());
            img->fill(SColor(0xFFFF0000));
            for (u32 y = 0; y < 3; ++y)
                for (u32 x = 0; x < w; ++x)
                    ASSERT_EQ(img->getPixel(x, y).color, f == CF_A8R8G8B8 || f == CF_R8G8B8 ? 0xFFFF0000u : 0xFFF80000u)
                        << x << "," << y;
        }
}

TEST(CImageTest, ForeignAndCopiedMemory)
{
    u8* block = new u8[8];
    std::memset(block, 0x22, 8);
    // The image works directly on the 8 bytes given, two pixels of 4 bytes, and the last flag
    // hands it the duty of freeing them.
    CImage* foreign = new CImage(CF_A8R8G8B8, dimension2d<u32>(2, 1), block, true, true);
    EXPECT_EQ(foreign->lock(), block);
    foreign->drop(); // frees block

    u32 local[2] = {0xFF000001, 0xFF000002};
    CImage* borrowed = new CImage(CF_A8R8G8B8, dimension2d<u32>(2, 1), local, true, false);
    // Writing through the image must show up in the array, which proves that no copy was taken.
    borrowed->setPixel(0, 0, SColor(0xFFABCDEF));
    EXPECT_EQ(local[0], 0xFFABCDEFu);
    borrowed->drop(); // must not free the caller's block

    // A copy is the image's own whatever the delete flag says (no leak under the sanitizer).
    CImage* copied = new CImage(CF_A8R8G8B8, dimension2d<u32>(2, 1), local, false, false);
    EXPECT_NE(copied->lock(), static_cast<void*>(local));
    EXPECT_EQ(copied->getPixel(1, 0).color, 0xFF000002u);
    copied->drop();
}

TEST(CImageTest, CopyToConvertsThirtyTwoToSixteen)
{
    // Red is weighted at eight bits and then cut to five: 255 * 129 >> 8 = 128, and 128 >> 3 = 16.
    // Weighting the five-bit value instead would give 31 * 129 >> 8 = 15 and fail the second case.
    struct Case {
        u32 src, expected;
    } cases[] = {
        {0x7FFF0000, u32(15) << 10},           // alpha 7F: weight 127, no alpha bit
        {0x80FF0000, 0x8000u | u32(16) << 10}, // alpha 80: weight 129, alpha bit
        {0xFFFFFFFF, 0xFFFF},
        {0x00FFFFFF, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.src);
        Img s(CF_A8R8G8B8, 1, 1), d(CF_A1R5G5B5, 1, 1);
        s->setPixel(0, 0, SColor(c.src));
        s->copyTo(d.p);
        // Reads the stored 16 bits themselves, since the expected values are in the packed layout
        // and not in the widened form getPixel returns.
        u16 v;
        std::memcpy(&v, d->lock(), 2);
        EXPECT_EQ(v, c.expected);
    }
}

TEST(CImageTest, CopyToMissingRoutineCopiesNothing)
{
    // There is no conversion between these two formats in either direction, and the destination
    // must keep its pixels. Source and target hold different colours both times, so an unexpected
    // copy would show.
    Img a(CF_R5G6B5, 2, 2), b(CF_A1R5G5B5, 2, 2);
    a->fill(SColor(0xFFFFFFFF));
    b->fill(SColor(0));
    a->copyTo(b.p);
    EXPECT_EQ(b->getPixel(0, 0).color, 0u);
    b->copyTo(a.p);
    EXPECT_EQ(a->getPixel(0, 0).color, 0xFFF8FCF8u);

    Img c(CF_R5G6B5, 2, 2);
    c->fill(SColor(0));
    a->copyTo(c.p); // same format uses the plain copy
    EXPECT_EQ(c->getPixel(1, 1).color, 0xFFF8FCF8u);
}

TEST(CImageTest, CopyToSameSizeDifferentFormats)
{
    // Runs all nine pairs, including each format onto itself. The colours are opaque and their
    // channels are multiples of 8, so no pair loses bits and one expected value serves them all.
    const ECOLOR_FORMAT fmts[] = {CF_A1R5G5B5, CF_R8G8B8, CF_A8R8G8B8};
    for (ECOLOR_FORMAT from : fmts)
        for (ECOLOR_FORMAT to : fmts) {
            SCOPED_TRACE(testing::Message() << from << "->" << to);
            Img s(from, 3, 2), d(to, 3, 2);
            d->fill(SColor(0));
            s->fill(SColor(0xFFF80000));
            s->setPixel(2, 1, SColor(0xFF0000F8));
            // Channels 10, 40 and C8 are distinct, so swapping red and blue can't go unnoticed as
            // it would with a grey.
            s->setPixel(1, 0, SColor(0xFF1040C8)); // every channel differs and survives 5 bits
            s->copyTo(d.p);
            EXPECT_EQ(d->getPixel(0, 0).color, 0xFFF80000u);
            EXPECT_EQ(d->getPixel(2, 1).color, 0xFF0000F8u);
            EXPECT_EQ(d->getPixel(1, 0).color, 0xFF1040C8u);
        }
}

TEST(CImageTest, CopyToCarriesAlphaByFormat)
{
    // A transparent source pixel: the alpha bit or byte goes where the target has one; a
    // target without alpha reads back opaque; a 24-bit source is opaque everywhere.
    struct Case {
        ECOLOR_FORMAT from, to;
        u32 src, expected;
    } cases[] = {
        {CF_A1R5G5B5, CF_A8R8G8B8, 0x00F80000, 0x00F80000}, {CF_A1R5G5B5, CF_R8G8B8, 0x00F80000, 0xFFF80000},
        {CF_A8R8G8B8, CF_R8G8B8, 0x00F80008, 0xFFF80008},   {CF_R8G8B8, CF_A1R5G5B5, 0x00F80008, 0xFFF80008},
        {CF_R8G8B8, CF_A8R8G8B8, 0x00F80008, 0xFFF80008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        Img s(c.from, 1, 1), d(c.to, 1, 1);
        // Starts from opaque white, so an expected alpha of 00 has to be written by the copy.
        d->fill(SColor(0xFFFFFFFF));
        s->setPixel(0, 0, SColor(c.src));
        s->copyTo(d.p);
        EXPECT_EQ(d->getPixel(0, 0).color, c.expected);
    }
}

TEST(CImageTest, AlphaBlendThirtyTwo)
{
    // Alpha 00 keeps the destination and alpha FF replaces it, alpha byte included. In between,
    // the result takes the source alpha. In the third case red is 0 + 128 = 80 and blue is 255 -
    // 129 = 7E, since -128.5 rounds down. In the last, weight 64 gives 255 - 64 = BF.
    struct Case {
        u32 src, dst, expected;
    } cases[] = {
        {0x00FFFFFF, 0xFF102030, 0xFF102030},
        {0xFF405060, 0x11102030, 0xFF405060},
        // alpha 128: weight 129; d + floor((s - d) * 129 / 256)
        {0x80FF0000, 0xFF0000FF, 0x8080007E},
        {0x40000000, 0xFFFFFFFF, 0x40BFBFBF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.src << " over " << c.dst);
        Img s(CF_A8R8G8B8, 1, 1), d(CF_A8R8G8B8, 1, 1);
        s->setPixel(0, 0, SColor(c.src));
        d->setPixel(0, 0, SColor(c.dst));
        s->copyToWithAlpha(d.p, vector2d<s32>(0, 0), rect<s32>(0, 0, 1, 1), SColor(0xFFFFFFFF));
        EXPECT_EQ(d->getPixel(0, 0).color, c.expected);
    }
}

// Reference for the blends: new = old + floor((target - old) * w / 256).
u32 refBlend(u32 d, u32 s, u32 w, u32 alpha)
{
    // The result carries the given alpha; the destination's own alpha is not blended in. With w at
    // most 256, each channel stays between the old and target values, so no carry reaches its
    // neighbour.
    u32 out = alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
        const int diff = (sc - dc) * int(w);
        // Integer division in C++ rounds toward zero, so negative differences need their own
        // branch to round down: -32895 / 256 would give -128, while this gives -129.
        const int step = diff >= 0 ? diff / 256 : -((-diff + 255) / 256);
        out |= u32(dc + step) << shift;
    }
    return out;
}

TEST(CImageTest, AlphaBlendMatchesFormulaOverManyValues)
{
    const u32 n = 64;
    Img s(CF_A8R8G8B8, n, n), d(CF_A8R8G8B8, n, n), expected(CF_A8R8G8B8, n, n);
    u32 seed = 12345;
    // The fixed seed and unsigned wraparound give the same 4096 pixel pairs on each run, so a
    // failure can be repeated.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (u32 y = 0; y < n; ++y)
        for (u32 x = 0; x < n; ++x) {
            const u32 sp = next(), dp = next();
            s->setPixel(x, y, SColor(sp));
            d->setPixel(x, y, SColor(dp));
            const u32 a = sp >> 24;
            // Weights from 128 up are raised by one, so 127 stays 127 and 128 becomes 129.
            const u32 w = a >= 128 ? a + 1 : a;
            // Alpha 0 must bypass the formula: refBlend would keep the colour but replace the
            // destination's alpha with 0.
            expected->setPixel(x, y, SColor(a == 0 ? dp : a == 255 ? sp : refBlend(dp, sp, w, a)));
        }
    s->copyToWithAlpha(d.p, vector2d<s32>(0, 0), rect<s32>(0, 0, n, n), SColor(0xFFFFFFFF));
    EXPECT_EQ(std::memcmp(d->lock(), expected->lock(), n * n * 4), 0);
}

TEST(CImageTest, AlphaBlendWithColourThirtyTwo)
{
    Img s(CF_A8R8G8B8, 1, 1), d(CF_A8R8G8B8, 1, 1);
    s->setPixel(0, 0, SColor(0xFFFF8000));
    d->setPixel(0, 0, SColor(0xFF000000));
    // m: alpha FF*80>>8 = 7F, red FF*FF>>8 = FE, green 80*FF>>8 = 7F, blue 0; weight 127
    s->copyToWithAlpha(d.p, vector2d<s32>(0, 0), rect<s32>(0, 0, 1, 1), SColor(0x80FFFFFF));
    // Works out to 0x7F7E3F00: red 254 * 127 >> 8 = 7E, green 127 * 127 >> 8 = 3F.
    EXPECT_EQ(d->getPixel(0, 0).color, refBlend(0xFF000000, 0x7FFE7F00, 127, 0x7F));
    // a colour whose alpha gives m alpha 0 leaves the destination alone
    d->setPixel(0, 0, SColor(0xFF123456));
    s->copyToWithAlpha(d.p, vector2d<s32>(0, 0), rect<s32>(0, 0, 1, 1), SColor(0x00FFFFFF));
    EXPECT_EQ(d->getPixel(0, 0).color, 0xFF123456u);
}

TEST(CImageTest, SixteenBitBlendsOddWidthsAndColour)
{
    // Odd widths leave a single pixel over at the row end for a routine that handles pixels in
    // pairs.
    for (u32 w : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(testing::Message() << "width " << w);
        Img s(CF_A1R5G5B5, w, 2), d(CF_A1R5G5B5, w, 2);
        d->fill(SColor(0xFF0000F8));
        // Opaque and clear pixels alternate in a checkerboard, so neighbours need opposite
        // outcomes and the second row starts with the other kind.
        for (u32 x = 0; x < w; ++x)
            for (u32 y = 0; y < 2; ++y)
                s->setPixel(x, y, SColor((x + y) % 2 ? 0x00F80000 : 0xFFF80000));
        s->copyToWithAlpha(d.p, vector2d<s32>(0, 0), rect<s32>(0, 0, s32(w), 2), SColor(0xFFFFFFFF));
        for (u32 x = 0; x < w; ++x)
            for (u32 y = 0; y < 2; ++y)
                EXPECT_EQ(d->getPixel(x, y).color, (x + y) % 2 ? 0xFF0000F8u : 0xFFF80000u) << x << "," << y;
    }

    Img s(CF_A1R5G5B5, 2, 1), d(CF_A1R5G5B5, 2, 1);
    // The two pixels differ only in the alpha bit, which alone decides whether the destination is
    // replaced.
    u16 px[2] = {0xFFFF, 0x7FFF};
    std::memcpy(s->lock(), px, 4);
    d->fill(SColor(0xFF000000));
    // colour (red 31, green 15, blue 0, alpha bit set): channels (31*31>>5, 31*15>>5, 0)
    s->copyToWithAlpha(d.p, vector2d<s32>(0, 0), rect<s32>(0, 0, 2, 1), SColor(0xFFF87800));
    u16 out[2];
    std::memcpy(out, d->lock(), 4);
    EXPECT_EQ(out[0], 0x8000 | (30 << 10) | (14 << 5));
    EXPECT_EQ(out[1], 0x8000); // clear alpha bit: untouched
}

TEST(CImageTest, BoxFilterAverages)
{
    // Each target pixel averages a 3 x 3 box, and an even grey must come through without rounding
    // loss.
    Img s(CF_A8R8G8B8, 6, 6), d(CF_A8R8G8B8, 2, 2);
    s->fill(SColor(0xFF646464)); // grey 100
    s->copyToScalingBoxFilter(d.p, 0, false);
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 2; ++x)
            EXPECT_EQ(d->getPixel(x, y).color, 0xFF646464u);

    // A 2 x 2 box of 0 and 200 averages to 100; bias adds and clamps.
    Img c(CF_A8R8G8B8, 2, 2), one(CF_A8R8G8B8, 1, 1);
    c->fill(SColor(0xFF000000));
    c->setPixel(0, 0, SColor(0xFFC8C8C8));
    c->setPixel(1, 1, SColor(0xFFC8C8C8));
    c->copyToScalingBoxFilter(one.p, 0, false);
    EXPECT_EQ(one->getPixel(0, 0).color, 0xFF646464u);
    // 100 + 200 is 300, which must stop at 255 and not wrap to 44.
    c->copyToScalingBoxFilter(one.p, 200, false);
    EXPECT_EQ(one->getPixel(0, 0).color, 0xFFFFFFFFu);

    Img empty(CF_A8R8G8B8, 0, 0);
    // With no source pixels there is nothing to divide by; each channel, alpha included, becomes
    // the bias alone.
    empty->copyToScalingBoxFilter(one.p, 7, false);
    EXPECT_EQ(one->getPixel(0, 0).color, 0x07070707u);
}

TEST(CImageTest, ScalingCopies)
{
    Img s(CF_A8R8G8B8, 2, 2);
    s->setPixel(0, 0, SColor(0xFF000001));
    s->setPixel(1, 0, SColor(0xFF000002));
    s->setPixel(0, 1, SColor(0xFF000003));
    s->setPixel(1, 1, SColor(0xFF000004));

    // Same format and size with a larger pitch: rows copied, tails zeroed.
    std::vector<u8> wide(2 * 12, 0xEE);
    // Each 12-byte target row holds 8 bytes of pixels. The EE filler shows that the 4 bytes after
    // them are really cleared, and offset 12 + 4 is pixel (1, 1).
    s->copyToScaling(wide.data(), 2, 2, CF_A8R8G8B8, 12);
    u32 v;
    std::memcpy(&v, &wide[12 + 4], 4);
    EXPECT_EQ(v, 0xFF000004u);
    for (int i = 8; i < 12; ++i) {
        EXPECT_EQ(wide[i], 0);
        EXPECT_EQ(wide[12 + i], 0);
    }

    // Doubling picks each source pixel twice.
    Img big(CF_A8R8G8B8, 4, 4);
    s->copyToScaling(big.p);
    const u32 expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 4; ++x)
            EXPECT_EQ(big->getPixel(x, y).color, 0xFF000000u | expected[y][x]) << x << "," << y;

    // Scaling into another format converts each picked pixel.
    Img small(CF_A1R5G5B5, 1, 1);
    // Picks source pixel (0, 0), whose blue of 1 vanishes when cut to five bits, leaving opaque
    // black.
    s->copyToScaling(small.p);
    EXPECT_EQ(small->getPixel(0, 0).color, 0xFF000000u);
    Img same(CF_A8R8G8B8, 2, 2);
    s->copyToScaling(same.p);
    EXPECT_EQ(same->getPixel(1, 1).color, 0xFF000004u);
}

} // namespace
