/*
 * Checks how four channels pack into one 32-bit value, how two colours blend, and how pixels
 * convert between 32-bit and 16-bit layouts. The conversions drop low bits and do not fill them in
 * again, so white sent from 565 to 32 bits comes back as F8FCF8.
 */
#include "engine/SColor.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;
using namespace eng::video;
using eng::video::SColor;

TEST(SColorTest, ChannelsAndPacking)
{
    SColor c(0x12, 0x134, 0x56, 0x78); // channels are masked to 8 bits
    EXPECT_EQ(c.color, 0x12345678u);
    EXPECT_EQ(c.getAlpha(), 0x12u);
    EXPECT_EQ(c.getRed(), 0x34u);
    EXPECT_EQ(c.getGreen(), 0x56u);
    EXPECT_EQ(c.getBlue(), 0x78u);
    EXPECT_TRUE(SColor(254, 0, 0, 0).isTranslucent());
    EXPECT_FALSE(SColor(255, 0, 0, 0).isTranslucent());
}

TEST(SColorTest, Interpolate)
{
    SColor a(0xFF000000), b(0x00FFFFFF);
    // The weight belongs to the object the method is called on: 1 gives a, 0 gives the argument b.
    EXPECT_EQ(a.interpolate(b, 1.0f).color, 0xFF000000u);
    EXPECT_EQ(a.interpolate(b, 0.0f).color, 0x00FFFFFFu);
    // 255 * 0.5 = 127.5 truncates to 127 on both sides.
    EXPECT_EQ(a.interpolate(b, 0.5f).color, 0x7F7F7F7Fu);
}

TEST(SColorTest, SixteenBitConversions)
{
    // One alpha bit survives in 1555, the top one, so 7F clears it and 80 sets it. In the 888 row
    // FF gives 7C00, 08 gives 0020, 07 gives nothing and alpha adds 8000: FC20.
    struct Case {
        const char* name;
        u32 got, expected;
    } cases[] = {
        {"32to1555 alpha 7F", A8R8G8B8toA1R5G5B5(0x7FFFFFFF), 0x7FFF},
        {"32to1555 alpha 80", A8R8G8B8toA1R5G5B5(0x80FFFFFF), 0xFFFF},
        {"32to1555 red", A8R8G8B8toA1R5G5B5(0xFFFF0000), 0xFC00},
        {"32to565 white", A8R8G8B8toR5G6B5(0x00FFFFFF), 0xFFFF},
        {"32to565 green", A8R8G8B8toR5G6B5(0xFF00FC00), 0x07E0},
        {"565to32 white", R5G6B5toA8R8G8B8(0xFFFF), 0xFFF8FCF8},
        {"1555to32 no alpha", A1R5G5B5toA8R8G8B8(0x7FFF), 0x00F8F8F8},
        {"1555to32 white", A1R5G5B5toA8R8G8B8(0xFFFF), 0xFFF8F8F8},
        {"565to1555 white", R5G6B5toA1R5G5B5(0xFFFF), 0xFFFF},
        {"565to1555 green low bit lost", R5G6B5toA1R5G5B5(0x0020), 0x8000},
        {"1555to565 drops alpha", A1R5G5B5toR5G6B5(0xFFFF), 0xFFDF},
        {"1555to565 blue", A1R5G5B5toR5G6B5(0x801F), 0x001F},
        {"888to1555", R8G8B8toA1R5G5B5(0xFF, 0x08, 0x07), 0xFC20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

} // namespace
