/*
 * Runs the Gfx drawing calls against an open driver and checks them in two ways: through the text
 * calls logged by a marker font and through pixels read back from a screenshot. The fixture opens
 * the device, hands it to CBitmap and creates the marker font. A test then passes its drawing code
 * to Draw, which renders one frame and keeps the image that At and Count read afterwards. The
 * default font is global state that several tests replace, so teardown has to put the device's own
 * font back before the marker font is released.
 */
#include "game/Gfx.h"

#include "game/CBitmap.h"
#include "game/EngineWrap.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace eng;
using ktest::CGuiTestDevice;

// A font that writes down what it is asked to draw and paints a 3 x 3 square of the colour at
// the upper-left corner of each rectangle, so that both the calls and the pixels can be read.
// Each character is 6 pixels wide, a line 10 high.
class CMarkerFont : public gui::IGUIFont {
public:
    // One logged draw call. The text is copied, so it stays readable after the caller's string is
    // gone; of the clip rectangle, only its presence is kept.
    struct TCall {
        std::wstring text;
        core::rect<s32> rect;
        unsigned colour;
        bool hcenter, vcenter, clipped;
    };
    explicit CMarkerFont(video::IVideoDriver* driver) : m_driver(driver) {}
    // The square always lies at the upper-left corner, even for centred text, so the pixel checks
    // need no knowledge of alignment.
    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter, bool vcenter,
              const core::rect<s32>* clip) override
    {
        calls.push_back({text, position, color.color, hcenter, vcenter, clip != nullptr});
        const s32 x = position.upperLeft.x, y = position.upperLeft.y;
        m_driver->draw2DRectangle(color, core::rect<s32>(x, y, x + 3, y + 3));
    }
    core::dimension2d<s32> getDimension(const wchar_t* text) override
    {
        // Gives L"abc" a size of 18 x 10, and the layout numbers expected below build on such
        // widths.
        return core::dimension2d<s32>(6 * static_cast<s32>(std::wcslen(text)), 10);
    }
    s32 getCharacterFromPos(const wchar_t*, s32) override { return -1; }

    std::vector<TCall> calls;

private:
    // Borrowed, neither grabbed nor dropped here, so the driver must outlive the font.
    video::IVideoDriver* m_driver;
};

constexpr unsigned Background = 0x404040u;

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If open fails, the assertion leaves SetUp at once and marker stays null, which is why
        // TearDown tests it.
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        CBitmap::Init(gui.device);
        marker = new CMarkerFont(gui.driver);
    }
    void TearDown() override
    {
        // The default font may still point at the marker here. It is reset before the drop so that
        // the global never refers to a released font.
        gui::IGUIFontFactory::DefaultFont = gui.font;
        if (marker)
            marker->drop();
        CBitmap::Init(nullptr);
    }
    // Draws one frame on the grey background and keeps it as `shot`.
    void Draw(const char* name, const std::function<void()>& draw)
    {
        // The image belongs to the fixture after this call and is dropped once, in the destructor.
        // A second Draw in the same test would need TearDownShot first, since shot is simply
        // overwritten.
        gui.device->run();
        gui.driver->beginScene(true, video::SColor(0xFF000000u | Background));
        draw();
        gui.driver->endScene();
        shot = gui.driver->createScreenShot();
        ASSERT_NE(nullptr, shot);
        const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
        // The result is ignored because the directory normally exists after the first run.
        mkdir(dir.c_str(), 0755);
        gui.driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
    }
    unsigned At(int x, int y) const { return CGuiTestDevice::rgb(shot, x, y); }
    // The rectangle is half-open: x1 and y1 are not visited, so Count(0, 0, 200, 100, ...) looks
    // at 20000 pixels. Tolerance 0 asks for the exact colour.
    int Count(int x0, int y0, int x1, int y1, unsigned rgb, int tolerance = 24) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += CGuiTestDevice::near(At(x, y), rgb, tolerance);
        return n;
    }
    void TearDownShot()
    {
        if (shot)
            shot->drop();
        shot = nullptr;
    }
    // The destructor body runs before the members are destroyed, so the screenshot is released
    // while gui still exists.
    ~GfxTest() override { TearDownShot(); }

    CGuiTestDevice gui;
    CMarkerFont* marker = nullptr;
    video::IImage* shot = nullptr;
};

TEST_F(GfxTest, SimpleTextWritesOneFlushedLine)
{
    std::wostringstream out;
    // Points std::wcout at the string stream. The old buffer must go back before out is destroyed,
    // or later output would go through a dangling pointer; doing it before the check also keeps
    // the restore independent of the result.
    std::wstreambuf* old = std::wcout.rdbuf(out.rdbuf());
    Gfx::SimpleText(L"Initializing GUI...");
    Gfx::SimpleText(L"Saving...");
    std::wcout.rdbuf(old);
    EXPECT_EQ(L"Initializing GUI...\nSaving...\n", out.str());
}

// Each Text3D call logs two draws: opaque black moved by (1, 1), then the text in its own colour
// over it. The second call passes a null font and must therefore reach the default font, giving
// four logged calls in all.
TEST_F(GfxTest, Text3DDrawsTheShadowFirst)
{
    Draw("GfxTest_text3d_marker", [&] {
        Gfx::Text3D(L"abc", MakeTVRect(100, 100, 80, 20), video::SColor(0xFFFF0000u), marker, true, false);
        gui::IGUIFontFactory::DefaultFont = marker;
        Gfx::Text3D(L"d", MakeTVRect(200, 100, 30, 10), video::SColor(0xFF00FF00u), nullptr, false, true);
    });
    // Fatal on purpose: the loop below indexes four entries and would run past the end of a
    // shorter log.
    ASSERT_EQ(4u, marker->calls.size());
    const struct {
        const wchar_t* text;
        core::rect<s32> rect;
        unsigned colour;
        bool hcenter, vcenter;
    } expected[] = {
        {L"abc", {101, 101, 181, 121}, 0xFF000000u, true, false},
        {L"abc", {100, 100, 180, 120}, 0xFFFF0000u, true, false},
        {L"d", {201, 101, 231, 111}, 0xFF000000u, false, true},
        {L"d", {200, 100, 230, 110}, 0xFF00FF00u, false, true},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].text, marker->calls[i].text);
        EXPECT_EQ(expected[i].rect, marker->calls[i].rect);
        EXPECT_EQ(expected[i].colour, marker->calls[i].colour);
        EXPECT_EQ(expected[i].hcenter, marker->calls[i].hcenter);
        EXPECT_EQ(expected[i].vcenter, marker->calls[i].vcenter);
        EXPECT_FALSE(marker->calls[i].clipped);
    }
    // The coloured square covers the shadow but for its lower and right edge.
    EXPECT_EQ(0xFF0000u, At(100, 100));
    // The red square covers 100..102 and the shadow 101..103 on both axes. So (102, 102) is red,
    // (103, 103) is black, and (100, 103) is still background because the shadow starts one column
    // further right.
    EXPECT_EQ(0xFF0000u, At(102, 102));
    EXPECT_EQ(0x000000u, At(103, 103));
    EXPECT_EQ(0x000000u, At(103, 101));
    EXPECT_EQ(Background, At(100, 103));
    EXPECT_EQ(0x00FF00u, At(201, 101));
    EXPECT_EQ(0x000000u, At(203, 102));
}

// Real glyphs have no fixed shape to compare with, so the test checks a relation instead: the
// pixel one step right of and below a white pixel is either white too or exactly black. The
// scanned area is a little larger than the text rectangle, to include strokes near its edges.
TEST_F(GfxTest, Text3DWithTheBuiltInFontShadowsEveryStroke)
{
    Draw("GfxTest_text3d_font", [&] {
        Gfx::Text3D(L"Kestrune WWW", MakeTVRect(50, 50, 200, 20), video::SColor(0xFFFFFFFFu), nullptr, false, false);
    });
    // The font's texture keeps 5 bits per channel: white comes back as F8F8F8.
    const auto white = [](unsigned rgb) { return CGuiTestDevice::near(rgb, 0xFFFFFFu); };
    int strokes = 0, shadowed = 0;
    for (int y = 45; y < 75; ++y) {
        for (int x = 45; x < 260; ++x) {
            if (!white(At(x, y)))
                continue;
            ++strokes;
            const unsigned below = At(x + 1, y + 1);
            shadowed += below == 0x000000u || white(below);
        }
    }
    // Without this minimum a blank frame would pass the next check with 0 equal to 0. The count of
    // black pixels further down likewise proves that some shadow stays visible beside the strokes.
    EXPECT_GT(strokes, 40);
    EXPECT_EQ(strokes, shadowed) << "the pixel right of and below each stroke pixel is stroke or shadow";
    EXPECT_GT(Count(45, 45, 260, 75, 0x000000u, 0), 10);
    EXPECT_EQ(0, Count(0, 0, 49, 600, 0xFFFFFFu, 8)) << "nothing left of the rectangle";
}

// A null font argument means the default font; when that is null as well, the width is 0 and
// drawing does nothing.
TEST_F(GfxTest, TextWidthAndNoFont)
{
    EXPECT_EQ(18, Gfx::GetText3DWidth(L"abc", marker));
    EXPECT_EQ(gui.font->getDimension(L"Kestrune").width, Gfx::GetText3DWidth(L"Kestrune", nullptr));
    gui::IGUIFontFactory::DefaultFont = nullptr;
    EXPECT_EQ(0, Gfx::GetText3DWidth(L"abc", nullptr));
    Draw("GfxTest_nofont", [&] {
        Gfx::Text3D(L"abc", MakeTVRect(10, 10, 100, 20), video::SColor(0xFFFFFFFFu), nullptr, false, false);
        // Value3D gets a valid marker font here and still must draw nothing, because it works with
        // the default font, which is null at this point.
        Gfx::Value3D(L"a", L"b", qv::CPoint(10, 40), video::SColor(0xFFFFFFFFu), video::SColor(0xFFFFFFFFu), marker);
    });
    // The difference is 0 when each of the 20000 pixels is exactly background.
    EXPECT_EQ(0, Count(0, 0, 200, 100, Background, 0) - 200 * 100) << "nothing drawn without a font";
}

// The value starts at the label's x plus the label's width plus 7. With 6-pixel characters, "Gold"
// is 24 wide, so the value lands at 300 + 24 + 7 = 331. The colon is drawn but not measured. Both
// texts get a 100 x 20 rectangle.
TEST_F(GfxTest, Value3DPutsTheValueSevenPixelsAfterTheLabel)
{
    gui::IGUIFontFactory::DefaultFont = marker;
    CMarkerFont* unused = new CMarkerFont(gui.driver);
    Draw("GfxTest_value3d", [&] {
        Gfx::Value3D(L"Gold", L"120", qv::CPoint(300, 200), video::SColor(0xFF00FFFFu), video::SColor(0xFFFFFF00u),
                     unused);
    });
    EXPECT_TRUE(unused->calls.empty()) << "the font argument is not used";
    // The fixture releases only its own marker, so this font is dropped by hand, and before the
    // fatal assertion below, which could otherwise leave the test with the font still held.
    unused->drop();
    ASSERT_EQ(4u, marker->calls.size());
    EXPECT_EQ(L"Gold:", marker->calls[0].text);
    EXPECT_EQ(core::rect<s32>(301, 201, 401, 221), marker->calls[0].rect);
    EXPECT_EQ(core::rect<s32>(300, 200, 400, 220), marker->calls[1].rect);
    EXPECT_EQ(0xFF00FFFFu, marker->calls[1].colour);
    // "Gold" is 24 pixels wide without its colon.
    EXPECT_EQ(L"120", marker->calls[3].text);
    EXPECT_EQ(core::rect<s32>(331, 200, 431, 220), marker->calls[3].rect);
    EXPECT_EQ(0xFFFFFF00u, marker->calls[3].colour);
    EXPECT_EQ(core::rect<s32>(332, 201, 432, 221), marker->calls[2].rect);
    for (const auto& call : marker->calls)
        EXPECT_FALSE(call.hcenter || call.vcenter);
    EXPECT_EQ(0x00FFFFu, At(301, 201));
    EXPECT_EQ(0xFFFF00u, At(331, 200));
    // The value's shadow square covers 332..334 by 201..203, so this is its lower-right corner,
    // the part that the yellow square at 331..333 leaves free.
    EXPECT_EQ(0x000000u, At(334, 203));
}

// Each bar's length is the product of its two numbers divided by 100, rounded down: 50 * 120 gives
// 60, 33 * 10 gives 3 and 1 * 99 gives 0. The green bar lies at y and the red one five pixels
// lower, both three pixels high.
TEST_F(GfxTest, SkillBarLengths)
{
    Draw("GfxTest_skillbar", [&] {
        Gfx::SkillBar(100, 100, 50, 120, 100, 40, gui.driver);
        Gfx::SkillBar(100, 200, 0, 120, 33, 10, gui.driver);
        Gfx::SkillBar(100, 300, 150, 20, 1, 99, gui.driver);
    });
    // Bar colours with alpha B9 over the grey background.
    const unsigned green = 0x40 * 0x46 / 0xFF << 16 | (0xFF * 0xB9 + 0x40 * 0x46) / 0xFF << 8 | 0x40 * 0x46 / 0xFF;
    // B9 is 185 and its complement 46 is 70, both out of 255. The grey adds 64 * 70 / 255 = 17, so
    // a full channel ends at 202 and an empty one at 17, which makes this red CA1111.
    const unsigned red = (0xFF * 0xB9 + 0x40 * 0x46) / 0xFF << 16 | 0x40 * 0x46 / 0xFF << 8 | 0x40 * 0x46 / 0xFF;
    struct Row {
        int y;
        int length;
        unsigned colour;
    };
    const Row rows[] = {
        {100, 60, green}, {105, 40, red}, {200, 0, green}, {205, 3, red}, {300, 30, green}, {305, 0, red},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.y);
        // The searched strip reaches one row above and one row below the bar, and beyond both its
        // ends, so an exact count also rules out a bar that is too thick or too long.
        EXPECT_EQ(3 * row.length, Count(90, row.y - 1, 300, row.y + 4, row.colour, 6));
        if (row.length > 0) {
            EXPECT_TRUE(CGuiTestDevice::near(At(100, row.y), row.colour, 6));
            EXPECT_TRUE(CGuiTestDevice::near(At(99 + row.length, row.y + 2), row.colour, 6));
        }
        // For a length of 0 this looks at the very start of the bar and proves that not even one
        // pixel was drawn.
        EXPECT_EQ(Background, At(100 + row.length, row.y + 1));
        EXPECT_EQ(Background, At(100, row.y + 3));
    }
}

TEST_F(GfxTest, Table3DGridCellsAndTitle)
{
    // The column colours are left at their defaults; the cells are nevertheless expected in
    // yellow.
    const std::vector<Gfx::TTableColInfo> columns = {{60, video::SColor(), video::SColor()},
                                                     {60, video::SColor(), video::SColor()}};
    Draw("GfxTest_table3d", [&] {
        Gfx::Table3D(100, 100, L"Keys", columns, {L"F1|help", L"L|look|extra"}, marker, gui.driver, 5);
    });
    // Row height 10 + 6; the grid spans 100..220 and 100..148.
    const unsigned grid = 0xB9B989u;
    struct Probe {
        int x, y;
        bool line;
    };
    // The probes sit halfway along cell edges, at a distance from the text squares. The horizontal
    // lines are at 100, 116, 132 and 148, and the inner vertical line at 160 begins below the
    // title row.
    const Probe probes[] = {
        {100, 108, true},  {220, 108, true},  {160, 108, false}, // the title row has no inner line
        {160, 124, true},  {160, 140, true},  {100, 140, true},  {220, 140, true},
        {130, 100, true},  {130, 116, true},  {190, 132, true},  {150, 148, true},
        {130, 124, false}, {190, 140, false}, {222, 116, false}, {130, 152, false}, {95, 116, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(p.line, At(p.x, p.y) == grid) << std::hex << At(p.x, p.y);
    }
    // Shadow and text per cell: the indent moves only the first cell; the cell beyond the second
    // column is not drawn; the title comes last.
    ASSERT_EQ(10u, marker->calls.size());
    // Cell text starts 3 pixels inside its cell, and the first column adds the indent of 5: 100 +
    // 3 + 5 = 108, while the second starts at 160 + 3 = 163. The first data row begins at 116, so
    // its text is at 119. "extra" has no entry because there are just two columns.
    const struct {
        const wchar_t* text;
        core::rect<s32> rect;
        unsigned colour;
        bool hcenter;
    } expected[] = {
        {L"F1", {108, 119, 162, 129}, 0xFFFFFF00u, false},
        {L"help", {163, 119, 217, 129}, 0xFFFFFF00u, false},
        {L"L", {108, 135, 162, 145}, 0xFFFFFF00u, false},
        {L"look", {163, 135, 217, 145}, 0xFFFFFF00u, false},
        {L"Keys", {103, 103, 223, 119}, 0xFF00FFFFu, true},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Shadow and text alternate in the log, so entry i of the table belongs to calls 2 * i and
        // 2 * i + 1.
        const CMarkerFont::TCall& shadow = marker->calls[2 * i];
        const CMarkerFont::TCall& text = marker->calls[2 * i + 1];
        EXPECT_EQ(expected[i].text, text.text);
        EXPECT_EQ(expected[i].rect, text.rect);
        EXPECT_EQ(expected[i].colour, text.colour);
        EXPECT_EQ(expected[i].hcenter, text.hcenter);
        EXPECT_FALSE(text.vcenter);
        EXPECT_EQ(0xFF000000u, shadow.colour);
        EXPECT_EQ(text.rect + core::vector2d<s32>(1, 1), shadow.rect);
    }
    EXPECT_EQ(0xFFFF00u, At(108, 119));
    EXPECT_EQ(0xFFFF00u, At(163, 135));
    EXPECT_EQ(0x00FFFFu, At(103, 103));
}

// The null font selects the default one. The columns of 80, 120 and 60 put the vertical lines at x
// = 50, 130, 250 and 310, and the title plus three rows give four rows of height r.
TEST_F(GfxTest, Table3DWithTheBuiltInFont)
{
    const std::vector<Gfx::TTableColInfo> columns = {{80, {}, {}}, {120, {}, {}}, {60, {}, {}}};
    Draw("GfxTest_table3d_font", [&] {
        Gfx::Table3D(50, 300, L"Title", columns, {L"a|b|c", L"", L"x|y"}, nullptr, gui.driver, 0);
    });
    // The row height is taken from the font rather than written as a number, so the expectations
    // follow the font.
    const int h = gui.font->getDimension(L"Ryj").height;
    const int r = h + 6;
    EXPECT_EQ(0xB9B989u, At(50, 300 + r / 2));
    EXPECT_EQ(0xB9B989u, At(100, 300 + 4 * r));
    EXPECT_EQ(0xB9B989u, At(130, 300 + 2 * r + r / 2));
    EXPECT_NE(0xB9B989u, At(130, 300 + r / 2));
    EXPECT_NE(0xB9B989u, At(50, 300 + 4 * r + 2));
    EXPECT_GT(Count(51, 301, 310, 300 + r, 0x00FFFFu, 8), 5) << "title";
    EXPECT_GT(Count(51, 300 + r + 1, 130, 300 + 2 * r, 0xFFFF00u, 8), 0) << "cell a";
    EXPECT_GT(Count(251, 300 + r + 1, 310, 300 + 2 * r, 0xFFFF00u, 8), 0) << "cell c";
    // The second data row is an empty string: it still takes up a full row but must show no text,
    // and "x|y" follows one row lower.
    EXPECT_EQ(0, Count(51, 300 + 2 * r + 1, 310, 300 + 3 * r, 0xFFFF00u, 8)) << "the empty row";
    EXPECT_GT(Count(131, 300 + 3 * r + 1, 250, 300 + 4 * r, 0xFFFF00u, 8), 0) << "cell y";
    // Compares the cyan pixels of the whole frame with those of the title row; any stray one
    // outside that row makes the difference non-zero.
    EXPECT_EQ(0, Count(0, 0, 800, 600, 0x00FFFFu, 8) - Count(51, 301, 310, 300 + r, 0x00FFFFu, 8))
        << "the title stays in its row";
}

TEST_F(GfxTest, TexturizeTilesTheTopLeftCorner)
{
    CBitmap body;
    body.Load(L"texture1.bmp", false);
    ASSERT_NE(nullptr, body.GetTexture());
    eng::core::rect<int> clip(600, 100, 640, 130);
    Draw("GfxTest_texturize", [&] {
        Gfx::Texturize(20, 20, 250, 120, body, 255, nullptr);
        Gfx::Texturize(600, 100, 100, 100, body, 255, &clip);
        Gfx::Texturize(20, 400, 0, 50, body, 255, nullptr);
        Gfx::Texturize(20, 400, 50, -5, body, 255, nullptr);
        Gfx::Texturize(400, 400, 130, 60, body, 128, nullptr);
    });
    // Texturize changes the bitmap's own clip and does not restore it. The last call that draws
    // covers 130 x 60, so its final tile is 30 x 60. Code that draws the same bitmap afterwards
    // must set its clip again.
    EXPECT_EQ(qv::CRect(0, 0, 30, 60), body.GetClip()) << "left at the last tile";

    // 3 x 2 tiles of widths 100, 100, 50 and heights 100, 20: the checker repeats from each tile's
    // corner and the texture's red outside its top-left 100 x 100 never shows.
    int mismatches = 0;
    for (int y = 20; y < 140; ++y)
        for (int x = 20; x < 270; ++x)
            mismatches += !CGuiTestDevice::near(At(x, y), ktest::Texture1Pixel((x - 20) % 100, (y - 20) % 100));
    EXPECT_EQ(0, mismatches);
    EXPECT_EQ(Background, At(270, 60));
    EXPECT_EQ(Background, At(100, 140));
    EXPECT_EQ(0, Count(0, 0, 800, 600, 0xFF0000u, 40));

    // This is the last pixel inside the clip rectangle, 39 right of and 29 below the tile's
    // corner: clipping cuts the tile without shifting the picture.
    EXPECT_TRUE(CGuiTestDevice::near(At(639, 129), ktest::Texture1Pixel(39, 29)));
    EXPECT_EQ(Background, At(640, 110)) << "cut to the clip rectangle";
    EXPECT_EQ(Background, At(610, 130));
    EXPECT_EQ(Background, At(30, 410)) << "no width, negative height: nothing";

    // Blended at alpha 128 over the grey background.
    for (const auto& p : {std::pair<int, int>{405, 405}, {520, 450}}) {
        // The second point lies 120 pixels from the left edge, in the second tile, so it maps back
        // to texel column 20.
        const unsigned t = ktest::Texture1Pixel((p.first - 400) % 100, (p.second - 400) % 100);
        unsigned want = 0;
        for (int shift = 0; shift < 24; shift += 8)
            want |= ((((t >> shift) & 0xFF) * 128 + 0x40 * 127) / 255) << shift;
        EXPECT_TRUE(CGuiTestDevice::near(At(p.first, p.second), want, 10)) << std::hex << At(p.first, p.second);
    }
    EXPECT_EQ(Background, At(530, 430));
}

// Two outlines one pixel thick, each 49 x 29: the light one runs from (100, 100) to (148, 128),
// the dark one is moved by (1, 1) and ends at (149, 129). Together they fill 50 x 30, apart from
// the upper-right and lower-left corners and the interior, which keep the background.
TEST_F(GfxTest, DrawFrameLightInsideDarkShadow)
{
    Draw("GfxTest_frame", [&] { Gfx::DrawFrame(100, 100, 50, 30, gui.driver); });
    const unsigned light = 0xB9B989u, dark = 0x5D5D3Du;
    struct Probe {
        int x, y;
        unsigned rgb;
    };
    const Probe probes[] = {
        {100, 100, light},      {148, 100, light},      {100, 128, light},      {148, 128, light},
        {149, 101, dark},       {149, 129, dark},       {101, 129, dark},       {120, 129, dark},
        {149, 115, dark},       {101, 101, dark},       {149, 100, Background}, {100, 129, Background},
        {102, 102, Background}, {125, 115, Background}, {150, 115, Background}, {120, 130, Background},
        {99, 100, Background},  {120, 99, Background},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(p.rgb, At(p.x, p.y)) << std::hex << At(p.x, p.y);
    }
}

} // namespace
