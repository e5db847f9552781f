/*
 * Checks the font's drawing pixel by pixel in an OpenGL window. A test opens a frame with begin(),
 * draws, and gets the picture back from shoot(). That shot is held against a software composite
 * that CExpectedText builds from a separate reading of the face or, in the atlas test, against a
 * second shot. Counts of lit pixels keep two blank pictures from passing as equal. Fonts belong to
 * the fixture and are dropped while the driver still exists.
 */
#include "engine/gui/CGUITTFont.h"

#include "engine/CreateDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"

#include <gtest/gtest.h>

#include "common/ScratchDir.h"
#include "common/XTestDisplay.h"
#include "common/TTFontTestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace eng;
using core::rect;
using gui::CGUITTFont;
using video::SColor;

// The frame the font should give, composited in software from FreeType's own bitmaps the way
// the driver blends a modulated texture (alpha = coverage x colour alpha).
class CExpectedText {
public:
    CExpectedText(u32 w, u32 h) : m_w(w), m_h(h), m_pixels(w * h * 3, 0) {}

    // Walks a pen from x, with y the top of the line. The baseline lies size pixels below y and a
    // glyph's top counts upwards from it: at y 100 and size 16, a glyph with top 12 has its first
    // row at 100 + 16 - 12 = 104.
    void text(ktest::CReferenceFace& face, const std::wstring& s, s32 x, s32 y, unsigned size, SColor color,
              bool mono = false, const rect<s32>* clip = nullptr)
    {
        for (wchar_t c : s) {
            ktest::CReferenceFace::SGlyph g;
            if (face.render(c, size, g, mono)) {
                // The driver draws the texture less its last row and column.
                const int side = mono ? std::max(pow2NotBelow(g.width), pow2NotBelow(g.height))
                                      : std::max(pow2Above(g.width), pow2Above(g.height));
                for (int r = 0; r < g.height && r < side - 1; ++r)
                    for (int col = 0; col < g.width && col < side - 1; ++col)
                        blend(x + g.left + col, y + static_cast<s32>(size) - g.top + r,
                              g.coverage[static_cast<size_t>(r * g.width + col)], color, clip);
            }
            // Outside the if, so that a glyph without a bitmap still moves the pen.
            x += face.advance(c, size);
        }
    }

    // Largest channel difference against the shot inside area, and where.
    int worst(video::IImage* shot, const rect<s32>& area, std::string& where) const
    {
        // The area is read without a bounds check, so it must lie inside both pictures; its lower
        // right edge is exclusive. An exact match returns 0 and leaves where untouched.
        int worst = 0;
        for (s32 y = area.upperLeft.y; y < area.lowerRight.y; ++y)
            for (s32 x = area.upperLeft.x; x < area.lowerRight.x; ++x) {
                const SColor got = shot->getPixel(static_cast<u32>(x), static_cast<u32>(y));
                const unsigned char* want = &m_pixels[(static_cast<u32>(y) * m_w + static_cast<u32>(x)) * 3];
                const int d = std::max({std::abs(static_cast<int>(got.getRed()) - want[0]),
                                        std::abs(static_cast<int>(got.getGreen()) - want[1]),
                                        std::abs(static_cast<int>(got.getBlue()) - want[2])});
                if (d > worst) {
                    worst = d;
                    std::ostringstream o;
                    o << "(" << x << ", " << y << ") got " << got.getRed() << "," << got.getGreen() << ","
                      << got.getBlue() << " want " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
                    where = o.str();
                }
            }
        return worst;
    }

    // Number of lit pixels in area.
    int lit(const rect<s32>& area) const
    {
        // Counts the expected frame, not the shot: ink here together with a small worst() means
        // that the shot has ink too.
        int n = 0;
        for (s32 y = area.upperLeft.y; y < area.lowerRight.y; ++y)
            for (s32 x = area.upperLeft.x; x < area.lowerRight.x; ++x) {
                const unsigned char* p = &m_pixels[(static_cast<u32>(y) * m_w + static_cast<u32>(x)) * 3];
                n += (p[0] | p[1] | p[2]) ? 1 : 0;
            }
        return n;
    }

private:
    // Smallest power of two greater than n: 15 gives 16, 16 gives 32, 0 gives 1.
    static int pow2Above(int n)
    {
        int p = 1;
        while (p <= n)
            p <<= 1;
        return p;
    }
    // Smallest power of two that holds n: 16 stays 16, 17 gives 32, 0 gives 1.
    static int pow2NotBelow(int n)
    {
        int p = 1;
        while (p < n)
            p <<= 1;
        return p;
    }

    // Blends one pixel over the opaque frame. Blue with alpha 128 at full coverage over black
    // gives a = 255 * 128 / 255 = 128 and a blue channel of (128 * 255 + 127 * 0) / 255 = 128.
    void blend(s32 x, s32 y, unsigned v, SColor c, const rect<s32>* clip)
    {
        // Text may run outside the frame; such pixels are dropped before an index is formed from
        // them.
        if (x < 0 || y < 0 || static_cast<u32>(x) >= m_w || static_cast<u32>(y) >= m_h || !v)
            return;
        if (clip && (x < clip->upperLeft.x || y < clip->upperLeft.y || x >= clip->lowerRight.x ||
                     y >= clip->lowerRight.y))
            return;
        const unsigned a = v * c.getAlpha() / 255;
        unsigned char* p = &m_pixels[(static_cast<u32>(y) * m_w + static_cast<u32>(x)) * 3];
        const unsigned src[3] = {c.getRed(), c.getGreen(), c.getBlue()};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<unsigned char>((a * src[i] + (255 - a) * p[i]) / 255);
    }

    u32 m_w, m_h;
    std::vector<unsigned char> m_pixels; // red, green, blue
};

// Opens a window for each test. A failed ASSERT leaves SetUp early and skips the test body, but
// TearDown still runs, so it can meet a null device.
class CGUITTFontDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = ktest::TahomaDir();
        ASSERT_FALSE(m_dir.empty()) << "tahoma.ttf not found (install fonts-wine or set KESTRUNE_FONT_PATH)";
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        SEngineCreationParameters parameters;
        parameters.DriverType = video::DT_OPENGL;
        parameters.WindowSize = core::dimension2d<u32>(800, 600);
        parameters.Bits = 32;
        m_device = createDeviceEx(parameters);
        ASSERT_NE(nullptr, m_device);
        m_device->run();
        m_driver = m_device->getVideoDriver();
        ASSERT_NE(nullptr, m_driver);
        // The font class keeps the driver as shared state and create() needs it, so this comes
        // before the first font().
        CGUITTFont::Init(m_driver, nullptr);
        m_ref = std::make_unique<ktest::CReferenceFace>(m_dir + "/tahoma.ttf");
        ASSERT_TRUE(m_ref->ok());
    }
    void TearDown() override
    {
        // Dropping a font removes its glyph textures from the driver, so the fonts go first and
        // the device last.
        for (CGUITTFont* f : m_fonts)
            f->drop();
        CGUITTFont::Init(nullptr, nullptr);
        if (m_device)
            m_device->drop();
    }

    // The fixture keeps the reference and drops it in TearDown, so a test must not drop the font
    // itself. A null result is handed on for the test to check.
    CGUITTFont* font(unsigned size)
    {
        CGUITTFont* f = CGUITTFont::create("tahoma", size);
        if (f)
            m_fonts.push_back(f);
        return f;
    }

    // An ASSERT here leaves only this helper: if beginScene() fails, the test is marked as failed
    // but its body goes on.
    void begin()
    {
        m_device->run();
        ASSERT_TRUE(m_driver->beginScene(true, SColor(0xFF000000)));
    }

    // Ends the frame and returns the screenshot, also saved as a BMP in the build tree.
    video::IImage* shoot(const char* name)
    {
        // The frame is finished before it is read back. The caller owns the image, drops it, and
        // has to check it for null.
        m_driver->endScene();
        video::IImage* shot = m_driver->createScreenShot();
        if (shot) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            m_driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
        }
        return shot;
    }

    std::string m_dir;
    IEngineDevice* m_device = nullptr;
    video::IVideoDriver* m_driver = nullptr;
    std::unique_ptr<ktest::CReferenceFace> m_ref;
    std::vector<CGUITTFont*> m_fonts;
};

const std::wstring Sample = L"Kestrune: Zażółć gęślą jaźń • 0123";

TEST_F(CGUITTFontDrawTest, TahomaAtTheGameSizesMatchesFreeTypeCoverage)
{
    CExpectedText expected(800, 600);
    struct {
        unsigned size;
        s32 y;
    } lines[] = {{11, 10}, {16, 40}, {20, 80}};
    begin();
    for (const auto& line : lines) {
        CGUITTFont* f = font(line.size);
        ASSERT_NE(nullptr, f);
        const core::dimension2d<s32> d = f->getDimension(Sample.c_str());
        EXPECT_EQ(m_ref->width(Sample, line.size), d.width);
        EXPECT_EQ(static_cast<s32>(line.size), d.height);
        f->draw(Sample.c_str(), rect<s32>(10, line.y, 10 + d.width, line.y + d.height), SColor(0xFFFFFFFF));
        expected.text(*m_ref, Sample, 10, line.y, line.size, SColor(0xFFFFFFFF));
    }
    video::IImage* shot = shoot("ttf_tahoma_11_16_20");
    ASSERT_NE(nullptr, shot);
    for (const auto& line : lines) {
        SCOPED_TRACE(line.size);
        // The bands cover rows 2 to 31, 32 to 71 and 72 to 119. They meet without overlapping and
        // span the full width, so stray ink around a line fails too.
        const rect<s32> area(0, line.y - 8, 800, line.y + 2 * static_cast<s32>(line.size));
        std::string where;
        EXPECT_LE(expected.worst(shot, area, where), 3) << where;
        EXPECT_GT(expected.lit(area), 50) << "the line shows ink";
    }
    shot->drop();
}

TEST_F(CGUITTFontDrawTest, OneBitGlyphsInTheDrawingColour)
{
    CGUITTFont* f = font(16);
    ASSERT_NE(nullptr, f);
    // The flag selects the one-bit glyphs; the expected text asks for the same with its mono
    // argument.
    f->AntiAlias = false;
    begin();
    f->draw(Sample.c_str(), rect<s32>(20, 100, 700, 130), SColor(0xFFFF0000));
    video::IImage* shot = shoot("ttf_tahoma_16_one_bit");
    ASSERT_NE(nullptr, shot);
    CExpectedText expected(800, 600);
    expected.text(*m_ref, Sample, 20, 100, 16, SColor(0xFFFF0000), true);
    std::string where;
    // Five bits a channel: full intensity may read back as 248.
    EXPECT_LE(expected.worst(shot, rect<s32>(0, 90, 800, 140), where), 7) << where;
    EXPECT_GT(expected.lit(rect<s32>(0, 90, 800, 140)), 100);
    shot->drop();
}

TEST_F(CGUITTFontDrawTest, CentringClippingAndColourAlpha)
{
    CGUITTFont* f = font(20);
    ASSERT_NE(nullptr, f);
    const std::wstring hi = L"Hi!";
    const s32 w = f->getDimension(hi.c_str()).width;
    const rect<s32> box(100, 200, 300, 260);
    const s32 x = 100 + ((200 - w) >> 1), y = 200 + ((60 - 20) >> 1);
    // Wider than its box: starts left of it by half the excess, rounded down.
    const std::wstring wide = L"WWWWWWWWWW";
    const s32 ww = f->getDimension(wide.c_str()).width;
    // The text must overflow the 40-pixel box by at least two pixels for the case below to mean
    // anything.
    ASSERT_GT(ww, 41);
    const rect<s32> narrow(400, 300, 440, 330);
    // The shift rounds a negative half downwards, where a division would round towards zero: a
    // width of 45 gives -5 >> 1 = -3 and a start at 397, not 398.
    const s32 wx = 400 + ((40 - ww) >> 1), wy = 300 + ((30 - 20) >> 1);
    const rect<s32> clip(0, 400, 150, 600);

    begin();
    // Alpha 64 is ignored while the transparency flag is off.
    f->draw(hi.c_str(), box, SColor(0x40FF0000), true, true);
    f->draw(wide.c_str(), narrow, SColor(0xFF00FF00), true, true);
    // The flag stays with the font, so it is switched on for one draw and off again. Alpha 0x80
    // then gives blue at about half strength.
    f->Transparency = true;
    f->draw(hi.c_str(), rect<s32>(500, 100, 600, 130), SColor(0x800000FF));
    f->Transparency = false;
    f->draw(wide.c_str(), rect<s32>(20, 450, 400, 480), SColor(0xFFFFFFFF), false, false, &clip);
    video::IImage* shot = shoot("ttf_tahoma_20_centred_clipped");
    ASSERT_NE(nullptr, shot);

    CExpectedText expected(800, 600);
    expected.text(*m_ref, hi, x, y, 20, SColor(0xFFFF0000));
    // No clip is passed: ink beyond the narrow box is required, not just allowed.
    expected.text(*m_ref, wide, wx, wy, 20, SColor(0xFF00FF00));
    expected.text(*m_ref, hi, 500, 100, 20, SColor(0x800000FF));
    expected.text(*m_ref, wide, 20, 450, 20, SColor(0xFFFFFFFF), false, &clip);
    std::string where;
    // Comparing the whole frame also catches ink that leaks past the clip.
    EXPECT_LE(expected.worst(shot, rect<s32>(0, 0, 800, 600), where), 3) << where;
    EXPECT_GT(expected.lit(rect<s32>(0, 440, 150, 480)), 20) << "the clipped text shows left of the edge";
    shot->drop();
}

// Lines drawn through the font's glyph atlas give the very pixels of each glyph drawn from its own
// texture, also for glyphs that no longer find room in the atlas (well over the hundred glyphs of
// 32 or 64 texels a side that it holds at 40 pixels) and for a line drawn again once its glyphs
// are in it.
TEST_F(CGUITTFontDrawTest, AtlasLinesMatchGlyphByGlyphDrawing)
{
    const unsigned size = 40;
    CGUITTFont* f = font(size);
    ASSERT_NE(nullptr, f);
    std::vector<std::wstring> lines;
    std::wstring line;
    const std::pair<wchar_t, wchar_t> ranges[] = {{0x21, 0x7E}, {0xA1, 0x17F}, {0x391, 0x3CE}, {0x401, 0x45F}};
    for (const auto& range : ranges)
        for (wchar_t c = range.first; c <= range.second; ++c) {
            if (!f->getGlyphByChar(c))
                continue;
            line += c;
            // Only full lines are kept. The twelve used below hold 12 * 22 = 264 different
            // characters.
            if (line.size() == 22) {
                lines.push_back(line);
                line.clear();
            }
        }
    ASSERT_GT(lines.size(), 12u);
    lines.resize(12);
    // The first line once more, from the atlas this time.
    lines.push_back(lines.front());
    // The repeated line starts at 2 + 45 * 12 = 542 and would end at 582, so the edge at 560 cuts
    // through glyphs and tests clipping as well.
    const rect<s32> clip(0, 0, 800, 560);
    const auto top = [](size_t i) { return static_cast<s32>(2 + 45 * i); };

    begin();
    for (size_t i = 0; i < lines.size(); ++i)
        f->draw(lines[i].c_str(), rect<s32>(5, top(i), 795, top(i) + 40), SColor(0xFFE7DBA3), false, false, &clip);
    video::IImage* atlas = shoot("ttf_tahoma_40_atlas");
    ASSERT_NE(nullptr, atlas);

    begin();
    for (size_t i = 0; i < lines.size(); ++i) {
        s32 x = 5;
        for (wchar_t c : lines[i]) {
            const gui::CGUITTGlyph* g = f->getGlyph(f->getGlyphByChar(c));
            ASSERT_NE(nullptr, g);
            // A glyph without pixels has no texture but still advances. The source rectangle
            // leaves out the texture's last row and column, and the baseline lies 40 pixels below
            // the top of the line.
            if (g->tex)
                m_driver->draw2DImage(g->tex, core::vector2d<s32>(x + g->left, top(i) + 40 - g->top),
                                      rect<s32>(0, 0, g->texw - 1, g->texh - 1), &clip, SColor(0xFFE7DBA3), true);
            const wchar_t one[2] = {c, 0};
            x += f->getDimension(one).width;
        }
    }
    video::IImage* single = shoot("ttf_tahoma_40_glyph_by_glyph");
    ASSERT_NE(nullptr, single);

    int differing = 0, lit = 0;
    for (u32 y = 0; y < 600; ++y)
        for (u32 x = 0; x < 800; ++x) {
            const u32 a = atlas->getPixel(x, y).color & 0xFFFFFFu;
            differing += a != (single->getPixel(x, y).color & 0xFFFFFFu) ? 1 : 0;
            lit += a ? 1 : 0;
        }
    // No tolerance here: both pictures come from the same driver, so even a difference of one step
    // in a channel counts.
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 5000);
    atlas->drop();
    single->drop();
}

} // namespace
