/*
 * Checks how a bitmap font is built from a picture with coloured marker pixels, how text is
 * measured and hit-tested with it, and what the driver receives when text is drawn. Drawing goes
 * to a recording driver, so the tests compare batches of glyph indices and positions instead of
 * pixels. Some tests load the built-in font data through a memory file, others build small
 * pictures with MakePicture and pass them to loadTexture. Fonts, files and images are reference
 * counted, so ownership matters: loadTexture takes over one reference of the image it is given.
 */
#include "engine/gui/CGUIFont.h"

#include "engine/CImage.h"
#include "engine/IReadFile.h"
#include "engine/gui/BuiltInFont.h"
#include "engine/gui/GUIIcons.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"
#include "common/CaptureLogger.h"

#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;

const char* const ZeroMarkers =
    "The amount of upper corner pixels or lower corner pixels is == 0, font file may be corrupted.";
const char* const UnequalMarkers =
    "The amount of upper corner pixels and the lower corner pixels is not equal, font file may be corrupted.";

class CGUIFontTest : public ::testing::Test {
protected:
    // A fresh driver for each test keeps the batch counts of one test out of the next.
    void SetUp() override { m_driver = new ktest::CRecordingDriver(); }
    void TearDown() override { m_driver->drop(); }

    // The built-in font, read as the environment reads it.
    CGUIFont* builtIn()
    {
        // The cast is needed because the memory file takes a non-const pointer while the font data
        // is constant.
        io::IReadFile* file = io::createMemoryReadFile(const_cast<unsigned char*>(BuiltInFontData),
                                                       static_cast<long>(BuiltInFontDataSize), "#DefaultFont", false);
        CGUIFont* font = new CGUIFont(m_driver);
        // EXPECT is used because an ASSERT macro can only stand in a function returning void. The
        // caller gets the font even after a failed load and has to drop it.
        EXPECT_TRUE(font->load(file));
        file->drop();
        return font;
    }

    ktest::CRecordingDriver* m_driver = nullptr;
    // Collects the messages logged during a test, so that both text and level can be compared.
    ktest::CaptureLogger m_log;
};

// A 32-bit font picture, 12 x 4: key pixels in row 0, three glyphs starting at x = 0, 4 and 8
// (widths 2, 3, 3, height 3), a green pixel inside the second glyph.
struct SPicture {
    // Pixel (0, 0) sets the upper-left marker colour and is itself the marker of glyph 0, which is
    // why upperLeft lists only the other two. Its alpha matters too: 0xFF lets the glyphs turn
    // white, 0x7F keeps their colours.
    u32 firstPixel = 0xFFFFFF00;
    std::vector<std::pair<int, int>> upperLeft = {{4, 0}, {8, 0}};
    // A lower-right marker lies one column and one row past its glyph: the second glyph runs from
    // (4, 0) to (7, 3), so it is 7 - 4 = 3 wide and 3 high.
    std::vector<std::pair<int, int>> lowerRight = {{2, 3}, {7, 3}, {11, 3}};
};

// Draws the picture in 32 bits first and copies it pixel by pixel for other formats, so every
// format carries the same markers. The caller owns the returned image.
video::CImage* MakePicture(const SPicture& spec, video::ECOLOR_FORMAT format = video::CF_A8R8G8B8)
{
    const u32 w = 12, h = 4;
    video::CImage* image = new video::CImage(video::CF_A8R8G8B8, core::dimension2d<u32>(w, h));
    u32* p = static_cast<u32*>(image->lock());
    for (u32 i = 0; i < w * h; ++i)
        p[i] = 0xFF000000;
    p[0] = spec.firstPixel;
    // Pixel (1, 0) sets the lower-right marker colour. It is not counted as a marker of a glyph.
    p[1] = 0xFFFF0000;
    for (const auto& ul : spec.upperLeft)
        p[ul.second * w + ul.first] = 0xFFFFFF00;
    for (const auto& lr : spec.lowerRight)
        p[lr.second * w + lr.first] = 0xFFFF0000;
    // Index 1 * 12 + 5 is pixel (5, 1), inside the second glyph, which covers x 4 to 6 and y 0 to
    // 2. The marker scan test reads the same index back.
    p[1 * w + 5] = 0xFF00FF00;
    if (format == video::CF_A8R8G8B8)
        return image;
    video::CImage* converted = new video::CImage(format, core::dimension2d<u32>(w, h));
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x)
            converted->setPixel(x, y, image->getPixel(x, y));
    image->drop();
    return converted;
}

TEST_F(CGUIFontTest, BuiltInPictureLayout)
{
    const unsigned char* d = BuiltInFontData;
    // Reads n bytes as a little-endian number, from the last byte down, so the byte at the highest
    // offset ends up on top.
    auto le = [&](int at, int n) {
        u32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | d[at + i];
        return v;
    };
    EXPECT_EQ(8312u, BuiltInFontDataSize);
    EXPECT_EQ('B', d[0]);
    EXPECT_EQ('M', d[1]);
    // The picture ends at 118 + 128 * 64 = 8310, since 128 pixels of 4 bits take 64 bytes a row.
    // The array holds two more bytes, which the last check expects to be zero.
    EXPECT_EQ(8310u, le(2, 4));
    EXPECT_EQ(118u, le(10, 4));
    EXPECT_EQ(128u, le(18, 4));
    EXPECT_EQ(128u, le(22, 4));
    EXPECT_EQ(4u, le(28, 2));
    EXPECT_EQ(0u, le(30, 4));
    EXPECT_EQ(16u, le(46, 4));
    EXPECT_EQ(0x000000u, le(54, 4));      // black
    EXPECT_EQ(0xFF0000u, le(58, 4));      // red
    EXPECT_EQ(0xFFFF00u, le(62, 4));      // yellow
    EXPECT_EQ(0xFFFFFFu, le(54 + 4 * 15, 4));
    const unsigned char* top = d + 118 + 127 * 64; // rows are stored bottom first
    EXPECT_EQ(0x21, top[0]);                       // yellow, red
    EXPECT_EQ(0, top[1] >> 4);                     // black
    EXPECT_EQ(0, le(8310, 2));
}

TEST_F(CGUIFontTest, BuiltInFontLayoutAndMetrics)
{
    CGUIFont* font = builtIn();
    // The glyphs cover the characters 0x20 to 0x10F: 0x110 - 0x20 = 240.
    EXPECT_EQ(240u, font->getGlyphCount());
    EXPECT_EQ(core::dimension2d<s32>(6, 10), font->getDimension(L"A"));
    EXPECT_EQ(core::dimension2d<s32>(0, 10), font->getDimension(L""));
    EXPECT_EQ(2, font->getDimension(L" ").width);

    const wchar_t thinBar[] = {0x009F, 0};
    struct SCase {
        const char* name;
        std::wstring text;
        s32 width;
    };
    // Widths simply add up, and a line feed does not start a second line, so the height stays 10
    // in each case.
    const SCase cases[] = {
        {"control range bar", std::wstring(1, wchar_t(0x7F)) + wchar_t(0x80) + wchar_t(0x9F), 6},
        {"tab and line feed as the unknown glyph", L"\t\n", 4},
        {"beyond the last glyph", std::wstring(1, wchar_t(0x0110)) + wchar_t(0x4E00), 4},
        {"two letters", L"AA", 12},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.width, font->getDimension(c.text.c_str()).width);
        EXPECT_EQ(10, font->getDimension(c.text.c_str()).height);
    }
    EXPECT_EQ(2, font->getDimension(thinBar).width);

    // Every glyph is 2 to 9 pixels wide; the icons are among them.
    for (wchar_t c = 0x20; c <= 0x10F; ++c) {
        const wchar_t one[] = {c, 0};
        const s32 w = font->getDimension(one).width;
        EXPECT_GE(w, 2) << std::hex << static_cast<int>(c);
        EXPECT_LE(w, 9) << std::hex << static_cast<int>(c);
    }
    // The space and the unknown glyph are both 2 wide, so a greater width shows that the icon has
    // a glyph of its own.
    EXPECT_GT(font->getDimension(GUI_ICON_WINDOW_CLOSE).width, 2);
    font->drop();
}

TEST_F(CGUIFontTest, CharacterFromPosition)
{
    CGUIFont* font = builtIn(); // "AB C": A 0..6, B 6..12, space 12..14, C 14..20
    struct SCase {
        const wchar_t* text;
        s32 x;
        s32 expected;
    };
    // The result is the first character whose right edge is not left of x. The edge itself still
    // belongs to the character: x = 6 gives A, 7 gives B. A position left of the text gives 0, one
    // past its end gives -1.
    const SCase cases[] = {
        {L"AB C", -5, 0}, {L"AB C", 0, 0}, {L"AB C", 6, 0},  {L"AB C", 7, 1},
        {L"AB C", 13, 2}, {L"AB C", 20, 3}, {L"AB C", 21, -1}, {L"", 0, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.expected, font->getCharacterFromPos(c.text, c.x));
    }
    font->drop();
}

TEST_F(CGUIFontTest, DrawSendsOneGlyphListWithCentring)
{
    CGUIFont* font = builtIn();
    const rect<s32> clip(0, 0, 50, 50);
    font->draw(L"A\t", rect<s32>(10, 20, 40, 40), video::SColor(0xFF112233), false, false, &clip);
    font->draw(L"AAAAAA", rect<s32>(10, 20, 40, 40), video::SColor(0xFFFFFFFF), true, true);
    // A box 21 high leaves 11 spare rows, which checks how an odd remainder is rounded.
    font->draw(L"AAAAAAA", rect<s32>(10, 20, 40, 41), video::SColor(0xFFFFFFFF), true, true);
    font->draw(L"", rect<s32>(0, 0, 10, 10), video::SColor(0xFFFFFFFF));

    // Empty text still sends a batch, so four calls give four batches. The ASSERT protects the
    // indexing below.
    ASSERT_EQ(4u, m_driver->batches.size());
    const ktest::SBatch& plain = m_driver->batches[0];
    EXPECT_EQ(core::vector2d<s32>(10, 20), plain.pos);
    // A glyph index is the character minus 32. The tab has no glyph and is sent as index 127.
    EXPECT_EQ((std::vector<s32>{'A' - 32, 127}), plain.indices);
    EXPECT_EQ(0xFF112233u, plain.color.color);
    EXPECT_TRUE(plain.clipped);
    // 36 px in a 30 px box: 3 px left of the box; height 10 in 20: 5 px down.
    EXPECT_EQ(core::vector2d<s32>(7, 25), m_driver->batches[1].pos);
    // 42 px in 30: (-12) >> 1 = -6; (21 - 10) >> 1 = 5.
    EXPECT_EQ(core::vector2d<s32>(4, 25), m_driver->batches[2].pos);
    EXPECT_TRUE(m_driver->batches[3].indices.empty());
    font->drop();
}

TEST_F(CGUIFontTest, MarkerScanOfPictures)
{
    struct SCase {
        const char* name;
        SPicture picture;
        video::ECOLOR_FORMAT format;
        bool loads;
        // Checked for failed loads as well: the upper-left markers are counted even when the
        // picture is refused.
        u32 glyphs;
        // A null message means that nothing at all may be logged.
        const char* message;
        u32 glyphPixel; // the green pixel after the scan; 0 when not checked
        s32 width = 8;  // of the first three glyphs
    };
    SPicture keep;
    keep.firstPixel = 0x7FFFFF00;
    SPicture unequal;
    // Three glyphs but two lower-right markers: the last glyph adds no width, so the three
    // together measure 2 + 3 + 0 = 5.
    unequal.lowerRight = {{2, 3}, {7, 3}};
    SPicture noLowerRight;
    noLowerRight.lowerRight = {};
    SPicture tooManyLowerRight;
    // Leaves one upper-left marker, pixel (0, 0), against two lower-right ones.
    tooManyLowerRight.upperLeft = {};
    tooManyLowerRight.lowerRight = {{2, 3}, {7, 3}};
    const SCase cases[] = {
        {"32-bit, glyphs turn white", SPicture(), video::CF_A8R8G8B8, true, 3, nullptr, 0xFFFFFFFF},
        {"32-bit, alpha 0x7F keeps colours", keep, video::CF_A8R8G8B8, true, 3, nullptr, 0xFF00FF00},
        {"24-bit is converted and turns white", keep, video::CF_R8G8B8, true, 3, nullptr, 0},
        {"16-bit with the alpha bit keeps colours", SPicture(), video::CF_A1R5G5B5, true, 3, nullptr, 0},
        {"R5G6B5 is converted", SPicture(), video::CF_R5G6B5, true, 3, nullptr, 0},
        {"unequal marker counts still load", unequal, video::CF_A8R8G8B8, true, 3, UnequalMarkers, 0, 5},
        {"only pixel (1, 0) has the lower-right colour", noLowerRight, video::CF_A8R8G8B8, false, 3, ZeroMarkers,
         0},
        {"more lower-right markers than glyphs", tooManyLowerRight, video::CF_A8R8G8B8, false, 1, ZeroMarkers, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The logger is shared by all rows, so messages of the previous row have to go first.
        m_log.messages.clear();
        video::CImage* image = MakePicture(c.picture, c.format);
        // The second reference keeps the image alive after loadTexture drops one, so its pixels
        // and count can still be read: 1 + 1 - 1 = 1.
        image->grab();
        CGUIFont* font = new CGUIFont(m_driver);
        EXPECT_EQ(c.loads, font->loadTexture(image, "test font"));
        EXPECT_EQ(c.glyphs, font->getGlyphCount());
        if (c.message)
            EXPECT_TRUE(m_log.has(c.message, LL_ERROR));
        else
            EXPECT_TRUE(m_log.messages.empty());
        // Reading the pixels as 32-bit words fits only the A8R8G8B8 rows; rows in other formats
        // leave glyphPixel at 0.
        if (c.glyphPixel) {
            EXPECT_EQ(c.glyphPixel, static_cast<u32*>(image->lock())[12 + 5]);
        }
        if (c.loads) {
            // Space, exclamation mark and quote are characters 32 to 34, hence glyphs 0, 1 and 2.
            EXPECT_EQ(core::dimension2d<s32>(c.width, 3), font->getDimension(L" !\""));
            EXPECT_EQ(2, font->getDimension(L"z").width); // unknown: glyph 0 with 127 glyphs or fewer
        }
        EXPECT_EQ(1, image->getReferenceCount()); // the font dropped its reference
        image->drop();
        font->drop();
    }
}

TEST_F(CGUIFontTest, BadInputGivesFalseWithoutCrash)
{
    CGUIFont* font = new CGUIFont(m_driver);
    EXPECT_FALSE(font->loadTexture(nullptr, "none"));
    EXPECT_FALSE(font->load("no-such-font.bmp"));
    EXPECT_EQ(0u, font->getGlyphCount());
    // Without glyphs nothing is sent, unlike empty text in a loaded font, which sends an empty
    // batch.
    font->draw(L"abc", rect<s32>(0, 0, 10, 10), video::SColor(0xFFFFFFFF));
    EXPECT_TRUE(m_driver->batches.empty());
    EXPECT_EQ(0, font->getDimension(L"abc").height);

    // Too narrow to hold the three key pixels.
    video::CImage* tiny = new video::CImage(video::CF_A8R8G8B8, core::dimension2d<u32>(2, 1));
    static_cast<u32*>(tiny->lock())[0] = 0xFFFFFF00;
    static_cast<u32*>(tiny->lock())[1] = 0xFFFF0000;
    // The image is not dropped here, because loadTexture takes its only reference even when it
    // fails.
    EXPECT_FALSE(font->loadTexture(tiny, "tiny"));
    EXPECT_TRUE(m_log.has(ZeroMarkers, LL_ERROR));
    font->drop();

    // A font without a driver must refuse to load and ignore drawing.
    CGUIFont* driverless = new CGUIFont(nullptr);
    EXPECT_FALSE(driverless->load("whatever.bmp"));
    driverless->draw(L"abc", rect<s32>(0, 0, 10, 10), video::SColor(0xFFFFFFFF));
    driverless->drop();
}

} // namespace
