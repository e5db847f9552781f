/*
 * Checks the software blitter on small images whose pixels can be predicted one by one. Source
 * pixels or fill colours are chosen so that reading the destination back shows which pixels were
 * written and where they came from. Covered are the conversion from 24 to 16 bits, clipping for
 * copies and fills, blending with a colour's alpha, calls that must report 0, and the end of the
 * routine table. A return value of 1 goes with painted pixels, 0 with an empty area or a request
 * that cannot be carried out.
 */
#include "engine/Blit.h"

#include "engine/CImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace eng;
using namespace eng::video;
using core::dimension2d;
using core::rect;
using core::vector2d;

// Holds an image for one scope; the destructor drops it even when a failed ASSERT leaves the test
// early.
struct Img {
    Img(ECOLOR_FORMAT f, u32 w, u32 h) : p(new CImage(f, dimension2d<u32>(w, h))) {}
    ~Img() { p->drop(); }
    CImage* p;
};

// Counts the destination pixels equal to the marker and checks they form the expected box.
void expectBox(CImage* d, u32 marker, int x0, int y0, int x1, int y1)
{
    const dimension2d<u32> size = d->getDimension();
    for (int y = 0; y < int(size.height); ++y)
        for (int x = 0; x < int(size.width); ++x) {
            // x1 and y1 are exclusive, so a box with x0 == x1 expects no marker at all. The
            // comparison works both ways: a marker outside the box fails just as a gap inside it
            // does.
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            ASSERT_EQ(d->getPixel(x, y).color == marker, inside) << x << "," << y;
        }
}

TEST(BlitTest, TwentyFourToSixteenBitsOfEveryWidth)
{
    // Rows of every length up to a few groups of pixels, from a source region that starts
    // inside its row, each pixel the top five bits of red, green and blue and the alpha bit.
    for (u32 width = 1; width <= 13; ++width) {
        // The source is three pixels wider than the region: two are skipped before it and one is
        // left after it, so a wrong row step shows up in the second row.
        Img s(CF_R8G8B8, width + 3, 2), d(CF_A1R5G5B5, width, 2);
        u8* in = static_cast<u8*>(s.p->lock());
        for (u32 i = 0; i < (width + 3) * 2 * 3; ++i)
            in[i] = static_cast<u8>(i * 37 + 11);
        const rect<s32> from(2, 0, s32(width) + 2, 2);
        s.p->copyTo(d.p, vector2d<s32>(0, 0), from);
        const u8* out = static_cast<const u8*>(d.p->lock());
        for (u32 y = 0; y < 2; ++y)
            for (u32 x = 0; x < width; ++x) {
                const u8* p = in + (y * (width + 3) + x + 2) * 3;
                u16 got;
                std::memcpy(&got, out + (y * width + x) * 2, 2);
                // For width 1 the first pixel read has the bytes 233, 14 and 51; shifted right by
                // three they are 29, 1 and 6, which gives 0xF426 with the alpha bit.
                ASSERT_EQ(got, 0x8000u | (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)) << width << ": " << x;
            }
    }
}

TEST(BlitTest, ClipsAtEveryEdge)
{
    struct Case {
        const char* name;
        vector2d<s32> pos;
        const rect<s32>* destClip;
        const rect<s32>* srcClip;
        s32 result;
        int x0, y0, x1, y1; // painted box in the 10 x 8 destination
        u32 firstSource;    // source pixel index (y * 4 + x) landing at (x0, y0)
    };
    static const rect<s32> clipInner(2, 1, 6, 5), clipWild(-10, -10, 100, 100), srcInner(1, 1, 3, 4),
        srcWild(-5, 2, 99, 99);
    // Cutting the left or top edge moves the source start as well: at (-3, -2) the first visible
    // pixel is source (3, 2), index 2 * 4 + 3 = 11. In "both clips" the source clip lands on (1,
    // 0) to (3, 3), the destination clip cuts that to (2, 1) to (3, 3), and the start becomes
    // source (2, 2), index 10.
    const Case cases[] = {
        {"inside", {3, 2}, nullptr, nullptr, 1, 3, 2, 7, 6, 0},
        {"left", {-2, 2}, nullptr, nullptr, 1, 0, 2, 2, 6, 2},
        {"top", {3, -3}, nullptr, nullptr, 1, 3, 0, 7, 1, 12},
        {"right", {8, 2}, nullptr, nullptr, 1, 8, 2, 10, 6, 0},
        {"bottom", {3, 6}, nullptr, nullptr, 1, 3, 6, 7, 8, 0},
        {"corner", {-3, -2}, nullptr, nullptr, 1, 0, 0, 1, 2, 11},
        {"outside right", {10, 0}, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
        {"outside left", {-4, 0}, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
        {"outside below", {0, 8}, nullptr, nullptr, 0, 0, 0, 0, 0, 0},
        {"dest clip", {0, 0}, &clipInner, nullptr, 1, 2, 1, 4, 4, 6},
        {"dest clip clamped", {7, 5}, &clipWild, nullptr, 1, 7, 5, 10, 8, 0},
        {"source clip", {5, 5}, nullptr, &srcInner, 1, 5, 5, 7, 8, 5},
        {"source clip clamped", {0, 0}, nullptr, &srcWild, 1, 0, 0, 4, 2, 8},
        {"both clips", {1, 0}, &clipInner, &srcInner, 1, 2, 1, 3, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Img src(CF_A8R8G8B8, 4, 4), dst(CF_A8R8G8B8, 10, 8);
        // Each source pixel carries its own index in the low bits, and none equals the background
        // 0x11111111.
        for (u32 y = 0; y < 4; ++y)
            for (u32 x = 0; x < 4; ++x)
                src.p->setPixel(x, y, SColor(0xFF000000u | (y * 4 + x)));
        dst.p->fill(SColor(0x11111111));
        EXPECT_EQ(Blit(BLIT_TEXTURE_COPY, dst.p, c.destClip, &c.pos, src.p, c.srcClip, 0), c.result);
        int painted = 0;
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 0; x < 10; ++x)
                painted += dst.p->getPixel(x, y).color != 0x11111111u;
        // The count equals the box's area and the loop below finds each box pixel painted, so
        // nothing can have been painted outside it.
        EXPECT_EQ(painted, (c.x1 - c.x0) * (c.y1 - c.y0));
        if (c.result) {
            EXPECT_EQ(dst.p->getPixel(c.x0, c.y0).color, 0xFF000000u | c.firstSource);
            for (int y = c.y0; y < c.y1; ++y)
                for (int x = c.x0; x < c.x1; ++x)
                    EXPECT_NE(dst.p->getPixel(x, y).color, 0x11111111u) << x << "," << y;
        }
    }
}

TEST(BlitTest, NullPositionAndMissingRoutine)
{
    Img src(CF_A8R8G8B8, 2, 2), dst(CF_A8R8G8B8, 3, 3);
    src.p->fill(SColor(0xFF00FF00));
    dst.p->fill(SColor(0));
    // Without a position the copy starts at (0, 0), so the 2 x 2 source leaves the last row and
    // column of the destination untouched.
    EXPECT_EQ(Blit(BLIT_TEXTURE_COPY, dst.p, nullptr, nullptr, src.p, nullptr, 0), 1);
    expectBox(dst.p, 0xFF00FF00, 0, 0, 2, 2);
    EXPECT_EQ(Blit(BLIT_TEXTURE_BLEND, dst.p, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Blit(BLIT_COLOR, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
    Img d565(CF_R5G6B5, 2, 2);
    EXPECT_EQ(Blit(BLIT_COLOR, d565.p, nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), 0);
    EXPECT_EQ(Blit(BLIT_END, dst.p, nullptr, nullptr, src.p, nullptr, 0), 0);
}

TEST(BlitTest, ColourFillsClipped)
{
    // The colour operations take their size from the source clip and sit at the position.
    for (s32 w : {1, 2, 3, 9, 20}) {
        SCOPED_TRACE(testing::Message() << "width " << w);
        Img d16(CF_A1R5G5B5, w, 3), d32(CF_A8R8G8B8, w, 3);
        d16.p->fill(SColor(0));
        d32.p->fill(SColor(0));
        const rect<s32> area(0, 0, w, 3), part(1, 1, w, 2);
        // At width 1 the clip runs from x = 1 to x = 1 and is empty, hence the result 0.
        EXPECT_EQ(Blit(BLIT_COLOR, d16.p, &part, nullptr, nullptr, &area, 0xFFFF0000), w > 1 ? 1 : 0);
        EXPECT_EQ(Blit(BLIT_COLOR, d32.p, &part, nullptr, nullptr, &area, 0x12345678), w > 1 ? 1 : 0);
        // The 16-bit image keeps five bits per channel, so red 255 is stored as 31 and reads back
        // as 31 * 8 = 0xF8. The 32-bit fill stores the colour unchanged, alpha included.
        expectBox(d16.p, 0xFFF80000, 1, 1, w, 2);
        expectBox(d32.p, 0x12345678, 1, 1, w, 2);
        EXPECT_EQ(Blit(BLIT_COLOR, d16.p, nullptr, nullptr, nullptr, &area, 0xFFFF0000), 1);
        expectBox(d16.p, 0xFFF80000, 0, 0, w, 3);
    }
    // A whole-image colour fill: the destination clip and the placed source clip intersect.
    Img d(CF_A8R8G8B8, 5, 4);
    d.p->fill(SColor(0));
    const rect<s32> area(0, 0, 5, 4), part(1, 1, 4, 3);
    const vector2d<s32> at(1, 1);
    // Placed at (1, 1) the area would reach (6, 5), past the 5 x 4 image; the destination clip
    // cuts it to (1, 1) to (4, 3).
    EXPECT_EQ(Blit(BLIT_COLOR, d.p, &part, &at, nullptr, &area, 0xFFABCDEF), 1);
    expectBox(d.p, 0xFFABCDEF, 1, 1, 4, 3);
    Img d16(CF_A1R5G5B5, 5, 4);
    d16.p->fill(SColor(0));
    EXPECT_EQ(Blit(BLIT_COLOR, d16.p, &part, &at, nullptr, &area, 0xFF0000FF), 1);
    expectBox(d16.p, 0xFF0000F8, 1, 1, 4, 3);
}

TEST(BlitTest, ColourAlphaBlends)
{
    const rect<s32> area(0, 0, 1, 1);
    // In the first row red becomes floor(255 * 129 / 256) = 128 or 0x80, and blue 255 + floor(-255
    // * 129 / 256) = 126 or 0x7E; rounding down makes the falling channel lose one more. In the
    // 16-bit rows a channel value of 15 reads back as 0x78.
    struct Case {
        ECOLOR_FORMAT format;
        u32 dst, colour, expected;
    } cases[] = {
        // 32 bits: weight 129 for alpha 128; result alpha is the colour's
        {CF_A8R8G8B8, 0xFF0000FF, 0x80FF0000, 0x8080007E},
        {CF_A8R8G8B8, 0xFF123456, 0x00FFFFFF, 0x00123456},
        {CF_A8R8G8B8, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF},
        // 16 bits: weight (129 >> 3) = 16 of 32: blue 31 -> 31 + floor(-31*16/32) = 15
        {CF_A1R5G5B5, 0xFF0000F8, 0x80F80000, 0xFF780078},
        {CF_A1R5G5B5, 0xFF0000F8, 0x07F80000, 0xFF0000F8}, // weight 0: untouched
        {CF_A1R5G5B5, 0x000000F8, 0xFFF80000, 0xFFF80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " over " << c.dst);
        Img d(c.format, 1, 1);
        d.p->setPixel(0, 0, SColor(c.dst));
        EXPECT_EQ(Blit(BLIT_COLOR_ALPHA, d.p, nullptr, nullptr, nullptr, &area, c.colour), 1);
        EXPECT_EQ(d.p->getPixel(0, 0).color, c.expected);
    }
}

TEST(BlitTest, TableOrder)
{
    int rows = 0;
    // The scan relies on the BLIT_END row to stop, so that row must stay last; adding or removing
    // a routine changes the count checked below.
    while (blitTable[rows].operation != BLIT_END)
        ++rows;
    EXPECT_EQ(rows, 15);
    EXPECT_EQ(blitTable[0].destFormat, -2);
    EXPECT_EQ(blitTable[15].func, nullptr);
}

} // namespace
