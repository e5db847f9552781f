/*
 * These tests feed small hand-made pixel buffers to the colour converters and compare the output
 * bytes with worked values. Single-row converters share one signature, so a table drives them. The
 * dispatch test then checks that a pair of formats leads to the same result as the direct call.
 * The image converters are tested for row padding, vertical flip, palette lookup and byte swap,
 * and the resize for which source pixels it picks. Output buffers are often prefilled with a
 * marker byte, so that a write beyond the expected data shows up.
 */
#include "engine/CColorConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace eng;
using namespace eng::video;
typedef CColorConverter CC;
// The shape shared by the row converters: source pixels, number of pixels, destination. It lets
// the tables below hold them as plain pointers.
typedef void (*RowFn)(const void*, s32, void*);

// Spells a pixel value as bytes, low byte first: 0x801F becomes 1F 80. The tables can then show
// packed pixels as numbers and three-byte pixels as bytes.
std::vector<u8> le16(u32 v) { return {u8(v), u8(v >> 8)}; }
std::vector<u8> le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

// Both vectors hold exactly one pixel, so their sizes are also the pixel sizes of the two formats.
// The test relies on this when it builds longer rows.
struct RowCase {
    const char* name;
    RowFn fn;
    std::vector<u8> in;
    std::vector<u8> expected;
};

TEST(CColorConverterTest, RowConvertersOnePixel)
{
    // Narrowing drops low bits and widening fills them with zero. In 8888->332, red 3C gives 001,
    // green 5A gives 010 and blue 96 gives 10, together 0x2A. In 1555->565 the green 31 becomes
    // 62, so 0xFFFF turns into 0xFFDF. Formats without alpha come out opaque.
    const RowCase cases[] = {
        {"1555->888 blue first", CC::convert_A1R5G5B5toR8G8B8, le16(0x801F | 0x0020), {0xF8, 0x08, 0x00}},
        {"1555->bgr red first", CC::convert_A1R5G5B5toB8G8R8, le16(0xFC00), {0xF8, 0x00, 0x00}},
        {"1555->8888 white", CC::convert_A1R5G5B5toA8R8G8B8, le16(0xFFFF), le32(0xFFF8F8F8)},
        {"1555->8888 red no alpha", CC::convert_A1R5G5B5toA8R8G8B8, le16(0x7C00), le32(0x00F80000)},
        {"1555->1555", CC::convert_A1R5G5B5toA1R5G5B5, le16(0x1234), le16(0x1234)},
        {"1555->565", CC::convert_A1R5G5B5toR5G6B5, le16(0xFFFF), le16(0xFFDF)},
        {"8888->888", CC::convert_A8R8G8B8toR8G8B8, le32(0x80112233), {0x11, 0x22, 0x33}},
        {"8888->bgr", CC::convert_A8R8G8B8toB8G8R8, le32(0x80112233), {0x33, 0x22, 0x11}},
        {"8888->8888", CC::convert_A8R8G8B8toA8R8G8B8, le32(0x80112233), le32(0x80112233)},
        {"8888->1555 alpha 7F", CC::convert_A8R8G8B8toA1R5G5B5, le32(0x7FFFFFFF), le16(0x7FFF)},
        {"8888->1555 alpha 80", CC::convert_A8R8G8B8toA1R5G5B5, le32(0x80000000), le16(0x8000)},
        {"8888->565", CC::convert_A8R8G8B8toR5G6B5, le32(0x00FF04F8), le16(0xF83F)},
        {"8888->332", CC::convert_A8R8G8B8toR3G3B2, le32(0xFF3C5A96), {0x2A}},
        {"888->888", CC::convert_R8G8B8toR8G8B8, {1, 2, 3}, {1, 2, 3}},
        {"888->8888", CC::convert_R8G8B8toA8R8G8B8, {0x11, 0x22, 0x33}, le32(0xFF112233)},
        {"888->1555", CC::convert_R8G8B8toA1R5G5B5, {0xFF, 0x08, 0x07}, le16(0xFC20)},
        {"888->565", CC::convert_R8G8B8toR5G6B5, {0xFF, 0x04, 0x08}, le16(0xF821)},
        {"bgr->8888", CC::convert_B8G8R8toA8R8G8B8, {0x33, 0x22, 0x11}, le32(0xFF112233)},
        {"bgr->1555", CC::convert_B8G8R8toA1R5G5B5, {0x07, 0x08, 0xFF}, le16(0xFC20)},
        {"bgra->8888", CC::convert_B8G8R8A8toA8R8G8B8, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"565->565", CC::convert_R5G6B5toR5G6B5, le16(0xBEEF), le16(0xBEEF)},
        {"565->888", CC::convert_R5G6B5toR8G8B8, le16(0xF821), {0xF8, 0x04, 0x08}},
        {"565->bgr", CC::convert_R5G6B5toB8G8R8, le16(0xF800), {0x00, 0x00, 0xF8}},
        {"565->8888 white", CC::convert_R5G6B5toA8R8G8B8, le16(0xFFFF), le32(0xFFF8FCF8)},
        {"565->1555", CC::convert_R5G6B5toA1R5G5B5, le16(0xFFFF), le16(0xFFFF)},
        {"565->1555 green low bit", CC::convert_R5G6B5toA1R5G5B5, le16(0x0020), le16(0x8000)},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte more than the pixel needs; it must still hold 0xAA after the call.
        std::vector<u8> out(c.expected.size() + 1, 0xAA);
        c.fn(c.in.data(), 1, out.data());
        EXPECT_EQ(std::vector<u8>(out.begin(), out.end() - 1), c.expected);
        EXPECT_EQ(out.back(), 0xAA) << "wrote past the pixel";
        // A row of three steps by the pixel sizes of both formats.
        std::vector<u8> in3, expected3;
        for (int k = 0; k < 3; ++k) {
            in3.insert(in3.end(), c.in.begin(), c.in.end());
            expected3.insert(expected3.end(), c.expected.begin(), c.expected.end());
        }
        std::vector<u8> out3(expected3.size() + 1, 0xAA);
        c.fn(in3.data(), 3, out3.data());
        EXPECT_EQ(std::vector<u8>(out3.begin(), out3.end() - 1), expected3);
        EXPECT_EQ(out3.back(), 0xAA) << "wrote past the row";
        // A count of zero or below must write nothing, so the whole buffer has to keep its fill.
        std::vector<u8> untouched(out.size(), 0xAA);
        c.fn(c.in.data(), 0, untouched.data());
        c.fn(c.in.data(), -1, untouched.data());
        EXPECT_EQ(untouched, std::vector<u8>(out.size(), 0xAA));
    }
}

TEST(CColorConverterTest, BlueGreenRedRowsGiveWhatRedGreenBlueRowsGive)
{
    // Rows of every length up to a few vector steps, at every offset within a step: the pixels of
    // blue, green, red bytes are those of the same colours in red, green, blue order, and nothing
    // past the row is written.
    u32 seed = 7;
    // The longest row read below starts 7 pixels in and runs for 40, which is 47 pixels or 141
    // bytes, within these 160.
    std::vector<u8> bgr(3 * 48 + 16), rgb(bgr.size());
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    for (u8& b : bgr)
        b = static_cast<u8>((seed = seed * 1103515245u + 12345u) >> 16);
    for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
    }
    for (s32 length = 0; length <= 40; ++length)
        for (size_t offset = 0; offset < 8; ++offset) {
            // The longest row fills 80 of these 98 bytes. Both buffers start with the same fill
            // and are compared whole, so the bytes after the row have to agree too.
            std::vector<u8> got(2 * 48 + 2, 0xAA), want(got.size(), 0xAA);
            CC::convert_B8G8R8toA1R5G5B5(bgr.data() + offset * 3, length, got.data());
            CC::convert_R8G8B8toA1R5G5B5(rgb.data() + offset * 3, length, want.data());
            ASSERT_EQ(want, got) << length << " pixels from " << offset;
        }
}

TEST(CColorConverterTest, ViaFormatDispatch)
{
    const u8 pix1555[2] = {0x1F, 0x80};         // 0x801F: pure blue
    u8 out[4] = {};
    // The same destination format gets a different byte order depending on the source: from 1555
    // the blue byte comes first, from 8888 the red one. Callers of the dispatch must allow for
    // this.
    CC::convert_viaFormat(pix1555, CF_A1R5G5B5, 1, out, CF_R8G8B8);
    EXPECT_EQ(out[0], 0xF8); // blue first
    const std::vector<u8> pix32 = le32(0xFF0000F8);
    CC::convert_viaFormat(pix32.data(), CF_A8R8G8B8, 1, out, CF_R8G8B8);
    EXPECT_EQ(out[0], 0x00); // red first
    EXPECT_EQ(out[2], 0xF8);

    // A pair with a floating point format on either side is ignored, so the target keeps its fill
    // in both directions.
    for (ECOLOR_FORMAT f : {CF_R16F, CF_RGBA32F}) {
        u8 target[16];
        std::memset(target, 0x5A, sizeof target);
        CC::convert_viaFormat(pix32.data(), CF_A8R8G8B8, 1, target, f);
        CC::convert_viaFormat(pix32.data(), f, 1, target, CF_A8R8G8B8);
        for (u8 b : target)
            EXPECT_EQ(b, 0x5A);
    }

    // Each integer pair goes through the converter the pair names.
    const u8 src[4] = {0x21, 0xF8, 0x00, 0xFF};
    struct { ECOLOR_FORMAT s, d; RowFn fn; } pairs[] = {
        {CF_R5G6B5, CF_A1R5G5B5, CC::convert_R5G6B5toA1R5G5B5},
        {CF_R5G6B5, CF_R8G8B8, CC::convert_R5G6B5toR8G8B8},
        {CF_R8G8B8, CF_R5G6B5, CC::convert_R8G8B8toR5G6B5},
        {CF_A8R8G8B8, CF_A1R5G5B5, CC::convert_A8R8G8B8toA1R5G5B5},
        {CF_A1R5G5B5, CF_R5G6B5, CC::convert_A1R5G5B5toR5G6B5},
    };
    for (const auto& p : pairs) {
        // Both buffers start at zero and are compared over four bytes, so a pair with a smaller
        // destination pixel also shows whether one path writes further than the other.
        u8 a[4] = {}, b[4] = {};
        CC::convert_viaFormat(src, p.s, 1, a, p.d);
        p.fn(src, 1, b);
        EXPECT_EQ(std::memcmp(a, b, 4), 0) << p.s << "->" << p.d;
    }
}

TEST(CColorConverterTest, OneBitRowsPaddingAndFlip)
{
    // 3 pixels a row, pad 3: rows start at bytes 0 and 4.
    const u8 in[8] = {0xA0, 0xFF, 0xFF, 0xFF, 0x40, 0xFF, 0xFF, 0xFF};
    s16 out[6];
    // Bits are read from the highest down: 0xA0 starts 1, 0, 1 and gives white, black, white,
    // while 0x40 starts 0, 1, 0. A set bit becomes 0xFFFF and a clear one 0x8000, which is opaque
    // black.
    CC::convert1BitTo16Bit(in, out, 3, 2, 3, false);
    const u16 expected[6] = {0xFFFF, 0x8000, 0xFFFF, 0x8000, 0xFFFF, 0x8000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u16(out[i]), expected[i]) << i;
    CC::convert1BitTo16Bit(in, out, 3, 2, 3, true); // first source row lands last
    EXPECT_EQ(u16(out[3]), 0xFFFF);
    EXPECT_EQ(u16(out[4]), 0x8000);
    EXPECT_EQ(u16(out[1]), 0xFFFF);
}

TEST(CColorConverterTest, PaletteRows)
{
    // The entries not listed are zero, which converts to opaque black, 0x8000. Entry 1, 0xFF0000,
    // becomes 0xFC00.
    const s32 palette[16] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // 4 bits, width 3: two bytes a row, the low nibble of the second byte unused; then pad 2.
    const u8 in4[8] = {0x12, 0x3F, 0xEE, 0xEE, 0x30, 0x0F, 0xEE, 0xEE};
    s16 out[6];
    // The high nibble is the left pixel: 0x12 0x3F reads as entries 1, 2, 3 and the F is skipped.
    // The second row starts at byte 4, after two data bytes and two of padding.
    CC::convert4BitTo16Bit(in4, out, 3, 2, palette, 2, false);
    const u16 e4[6] = {0xFC00, 0x83E0, 0x801F, 0x801F, 0x8000, 0x8000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u16(out[i]), e4[i]) << i;

    const u8 in8[4] = {3, 1, 0xEE, 0xEE};
    s16 out8[2];
    CC::convert8BitTo16Bit(in8, out8, 2, 1, palette, 2, false);
    EXPECT_EQ(u16(out8[0]), 0x801F);
    EXPECT_EQ(u16(out8[1]), 0xFC00);
    CC::convert8BitTo16Bit(in8, out8, 2, 1, nullptr, 2, false); // no palette: nothing written
    EXPECT_EQ(u16(out8[0]), 0x801F);
}

TEST(CColorConverterTest, DirectRows)
{
    const u8 in24[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    u8 out24[6];
    // The last two arguments are flip and swap, tested one at a time. The source has one padding
    // byte after each three-byte row, but the output is packed.
    CC::convert24BitTo24Bit(in24, out24, 1, 2, 1, false, true);
    EXPECT_EQ(std::vector<u8>(out24, out24 + 6), (std::vector<u8>{3, 2, 1, 6, 5, 4}));
    CC::convert24BitTo24Bit(in24, out24, 1, 2, 1, true, false);
    EXPECT_EQ(std::vector<u8>(out24, out24 + 6), (std::vector<u8>{4, 5, 6, 1, 2, 3}));

    // Every width, out of place and in place, swaps exactly the first and third byte.
    for (s32 w = 1; w <= 75; ++w) {
        // The widest row has 225 bytes, so the values 1 to 225 are all different and a misplaced
        // byte cannot go unnoticed.
        std::vector<u8> src(size_t(w) * 3);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = u8(i + 1);
        std::vector<u8> expected(src);
        for (size_t i = 0; i < expected.size(); i += 3)
            std::swap(expected[i], expected[i + 2]);
        std::vector<u8> out(src.size() + 1, 0xAA);
        CC::convert24BitTo24Bit(src.data(), out.data(), w, 1, 0, false, true);
        EXPECT_EQ(std::vector<u8>(out.begin(), out.end() - 1), expected) << w;
        EXPECT_EQ(out.back(), 0xAA) << w;
        // Source and destination are the same buffer here. This has to come after the out-of-place
        // call, because it overwrites the source.
        CC::convert24BitTo24Bit(src.data(), src.data(), w, 1, 0, false, true);
        EXPECT_EQ(src, expected) << w;
    }

    const s16 in16[4] = {0x1234, 0x7FFF, 0x5555, 0x0101};
    s16 out16[2];
    // The padding counts bytes, not pixels: one 2-byte pixel plus 2 bytes puts the second row at
    // in16[2]. The flip then writes 0x5555 first.
    CC::convert16BitTo16Bit(in16, out16, 1, 2, 2, true);
    EXPECT_EQ(out16[0], 0x5555);
    EXPECT_EQ(out16[1], 0x1234);

    const s32 in32[2] = {0x11223344, 0x55667788};
    s32 out32[2];
    // Flipping reverses the order of rows, not of pixels within a row, so a single row comes out
    // unchanged.
    CC::convert32BitTo32Bit(in32, out32, 2, 1, 0, true);
    EXPECT_EQ(out32[0], 0x11223344);
    EXPECT_EQ(out32[1], 0x55667788);
}

TEST(CColorConverterTest, ResizeSixteenToThirtyTwo)
{
    s16 in[16];
    for (int i = 0; i < 16; ++i)
        in[i] = s16(i | 0x8000); // blue = index, opaque
    s32 out[4];
    // The new size comes before the old one. Halving 4 x 4 takes each second pixel of each second
    // row, without blending.
    CC::convert16bitToA8R8G8B8andResize(in, out, 2, 2, 4, 4);
    const int picked[4] = {0, 2, 8, 10}; // (0,0) (2,0) (0,2) (2,2)
    // A set alpha bit becomes 0x80 here, not the 0xFF that the row converter gives. Index 10 has
    // blue 10, which widens to 0x50, so the result is 0x80000050.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(u32(out[i]), 0x80000000u | u32(picked[i] << 3)) << i;
    in[0] = 0x001F; // transparent source pixel: alpha 0
    CC::convert16bitToA8R8G8B8andResize(in, out, 2, 2, 4, 4);
    EXPECT_EQ(u32(out[0]), 0x000000F8u);
}

} // namespace
