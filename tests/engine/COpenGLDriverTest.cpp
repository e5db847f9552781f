/*
 * Draws known pictures through the OpenGL driver in an 800 x 600 window and compares screenshots
 * with the same pictures painted in software. The fixture writes two small bitmaps, opens a device
 * whose log messages are recorded, and borrows the driver from it. A drawing test runs begin, its
 * draw calls and endAndShoot, then compares pixels exactly, or within a small distance where
 * blending or colour widening rounds. Other checks ask the driver, the recorded log or OpenGL
 * itself for state. The fixture is built anew for each test, so flags, viewports and render
 * targets do not carry over.
 */
#include "engine/CImage.h"
#include "engine/CreateDevice.h"
#include "engine/IEventReceiver.h"
#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/COpenGLDriver.h"
#include "engine/COpenGLTexture.h"
#include "engine/SEvent.h"
#include "engine/CNullDriver.h"

#include <gtest/gtest.h>

#include "common/BmpBuilder.h"
#include "common/ScratchDir.h"
#include "common/XTestDisplay.h"

#include <GL/gl.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace eng;
using core::rect;
using core::vector2d;
using video::SColor;

// Keeps the text of log events so that a test can ask afterwards whether a message was sent. Log
// events count as handled (true); other kinds are passed on with false.
class CLogRecorder : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override
    {
        if (event.Kind == EK_LOG_TEXT) {
            // The text is stored as a std::string, so the recorded line does not depend on the
            // event after this call.
            logs.push_back(event.Log.Text);
            return true;
        }
        return false;
    }
    // Matches a whole line, not a part of one: expected messages must be spelled out in full, with
    // their final full stop.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : logs)
            if (line == text)
                return true;
        return false;
    }
    std::vector<std::string> logs;
};

// The 32 x 32 test tile: red counts up to the right, green down, blue 128, and a magenta
// block in the top-left 8 x 8 corner.
SColor TilePixel(int x, int y)
{
    if (x < 8 && y < 8)
        return SColor(0xFFFF00FF);
    // The largest value is 31 * 8 = 248, so nothing overflows a byte. The steps are multiples of
    // 8, which lets red, green and blue survive a cut to five bits without two columns or rows
    // becoming equal. Blue 128 also keeps the gradient clear of the magenta key colour.
    return SColor(255, static_cast<u32>(x * 8), static_cast<u32>(y * 8), 128);
}

std::string TileBmp()
{
    ktest::BmpFields fields;
    fields.width = 32;
    fields.height = 32;
    fields.bpp = 24;
    // An uncompressed BMP with a positive height stores its bottom row first, so the loop starts
    // at y = 31 to make TilePixel(0, 0) the top-left pixel. A row is 32 * 3 = 96 bytes, already a
    // multiple of 4, so no padding bytes are added.
    for (int y = 31; y >= 0; --y) {
        for (int x = 0; x < 32; ++x) {
            const SColor c = TilePixel(x, y);
            // 24-bit BMP pixels are stored blue, green, red.
            fields.pixels += static_cast<char>(c.getBlue());
            fields.pixels += static_cast<char>(c.getGreen());
            fields.pixels += static_cast<char>(c.getRed());
        }
    }
    return ktest::makeBmp(fields);
}

// Four 8 x 8 glyph cells in a row, each filled with one colour.
const SColor GlyphColors[4] = {SColor(0xFFFF0000), SColor(0xFF00FF00), SColor(0xFF0000FF), SColor(0xFFFFFF00)};

std::string GlyphBmp()
{
    ktest::BmpFields fields;
    fields.width = 32;
    fields.height = 8;
    fields.bpp = 24;
    // Bottom row first, as in TileBmp. The rows are also 96 bytes long and need no padding.
    for (int y = 7; y >= 0; --y) {
        for (int x = 0; x < 32; ++x) {
            // Columns 0 to 7 give cell 0, columns 8 to 15 cell 1, and so on up to cell 3.
            const SColor c = GlyphColors[x / 8];
            fields.pixels += static_cast<char>(c.getBlue());
            fields.pixels += static_cast<char>(c.getGreen());
            fields.pixels += static_cast<char>(c.getRed());
        }
    }
    return ktest::makeBmp(fields);
}

// The picture a frame should show, painted in software.
class CExpected {
public:
    CExpected(u32 width, u32 height, SColor background) : m_width(width), m_height(height), m_pixels(width * height, background) {}
    // Paints a half-open rectangle: the lower right row and column stay untouched, which is the
    // rule the driver's rectangles are held to. (10, 10, 60, 40) covers x 10 to 59 and y 10 to 39.
    void fill(const rect<s32>& r, SColor color)
    {
        for (s32 y = r.upperLeft.y; y < r.lowerRight.y; ++y)
            for (s32 x = r.upperLeft.x; x < r.lowerRight.x; ++x)
                set(x, y, color);
    }
    // Pixels outside the picture are ignored, so a test may describe a shape that hangs over the
    // edge. The signs are checked before the casts, because a negative coordinate would turn into
    // a huge unsigned one.
    void set(s32 x, s32 y, SColor color)
    {
        if (x >= 0 && y >= 0 && static_cast<u32>(x) < m_width && static_cast<u32>(y) < m_height)
            m_pixels[static_cast<u32>(y) * m_width + static_cast<u32>(x)] = color;
    }
    // Has no range check, unlike set: x and y must lie inside the picture.
    SColor at(u32 x, u32 y) const { return m_pixels[y * m_width + x]; }
    u32 width() const { return m_width; }
    u32 height() const { return m_height; }

private:
    u32 m_width, m_height;
    std::vector<SColor> m_pixels;
};

// Up to a few differences between the picture and the expectation, described; empty when equal.
std::string Differences(video::IImage* image, const CExpected& expected)
{
    std::ostringstream out;
    // The sizes must agree before the loop, since it reads the image at the expected picture's
    // coordinates.
    if (image->getDimension() != core::dimension2d<u32>(expected.width(), expected.height()))
        return "size differs";
    int count = 0;
    for (u32 y = 0; y < expected.height(); ++y) {
        for (u32 x = 0; x < expected.width(); ++x) {
            // Alpha is masked off on both sides, so only red, green and blue are compared.
            const u32 got = image->getPixel(x, y).color & 0x00FFFFFFu;
            const u32 want = expected.at(x, y).color & 0x00FFFFFFu;
            if (got != want) {
                // Five differences are written out, while the count goes on to the end, so a
                // wholly wrong frame still gives a short message with the true total.
                if (count < 5)
                    out << "(" << x << "," << y << ") got " << std::hex << got << " want " << want << std::dec
                        << "; ";
                ++count;
            }
        }
    }
    if (count)
        out << count << " pixels differ";
    return out.str();
}

// The largest difference among red, green and blue; alpha is ignored. (255, 0, 0) against (250, 3,
// 0) gives 5.
int ChannelDistance(SColor a, SColor b)
{
    int worst = 0;
    // The channels become signed before the subtraction; unsigned values would wrap around where
    // the second colour is brighter.
    const int d[3] = {static_cast<int>(a.getRed()) - static_cast<int>(b.getRed()),
                      static_cast<int>(a.getGreen()) - static_cast<int>(b.getGreen()),
                      static_cast<int>(a.getBlue()) - static_cast<int>(b.getBlue())};
    for (int v : d)
        worst = std::max(worst, std::abs(v));
    return worst;
}

// Holds the device, its driver and the log for one test, with helpers that bracket a frame. A
// failed assertion in SetUp skips the test body but still runs TearDown, which is why the device
// pointer starts as null and is checked there.
class COpenGLDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        ASSERT_TRUE(ktest::WriteBytes("tile.bmp", TileBmp()));
        ASSERT_TRUE(ktest::WriteBytes("glyphs.bmp", GlyphBmp()));
        SEngineCreationParameters parameters;
        parameters.DriverType = video::DT_OPENGL;
        parameters.WindowSize = core::dimension2d<u32>(800, 600);
        parameters.Bits = 32;
        // The receiver is set before the device is created, so messages sent during creation are
        // recorded too. The assertion below prints them on failure, and DescribesItself looks for
        // one of them.
        parameters.EventReceiver = &m_logs;
        m_device = createDeviceEx(parameters);
        ASSERT_NE(nullptr, m_device) << ::testing::PrintToString(m_logs.logs);
        // WindowResizeReloadsTheProjection finds the window by this caption, so both texts must
        // stay the same.
        m_device->setWindowCaption(L"Kestrune drawing test");
        m_device->run();
        m_driver = m_device->getVideoDriver();
        ASSERT_NE(nullptr, m_driver);
    }
    void TearDown() override
    {
        // The driver was not grabbed, so the device is the one thing to drop. m_logs is a member
        // and outlives this call, so the receiver is still there while the device shuts down.
        if (m_device)
            m_device->drop();
    }

    void begin(SColor background = SColor(0xFF000000))
    {
        m_device->run();
        // A fatal assertion in a helper leaves just the helper: if beginScene fails, the test is
        // marked as failed but goes on with its draw calls.
        ASSERT_TRUE(m_driver->beginScene(true, background, video::SExposedVideoData(), nullptr));
    }

    // Ends the frame, takes the screenshot, writes it as a BMP and reads that file back.
    video::IImage* endAndShoot()
    {
        // The frame is ended first, so the screenshot is taken of the finished picture. The way
        // through writeImageToFile and createImageFromFile means that a comparison also covers
        // writing and reading the BMP. The caller owns the returned image and must drop it; null
        // means that a step failed.
        m_driver->endScene();
        video::IImage* shot = m_driver->createScreenShot();
        if (!shot)
            return nullptr;
        EXPECT_EQ(video::CF_R8G8B8, shot->getColorFormat());
        // The result is kept in a variable so that the screenshot is dropped whether or not the
        // file could be written.
        const bool written = m_driver->writeImageToFile(shot, "shot.bmp");
        shot->drop();
        if (!written)
            return nullptr;
        return m_driver->createImageFromFile("shot.bmp");
    }

    ktest::ScratchDir m_scratch;
    CLogRecorder m_logs;
    IEngineDevice* m_device = nullptr;
    // Borrowed from m_device and valid until TearDown drops it.
    video::IVideoDriver* m_driver = nullptr;
};

TEST_F(COpenGLDriverTest, DescribesItself)
{
    const std::wstring name = m_driver->getName();
    // Requires at least one character after the seven of "OpenGL ", and makes the searches below
    // start inside the text.
    ASSERT_GT(name.size(), 7u);
    EXPECT_EQ(L"OpenGL ", name.substr(0, 7));
    // No second space may follow, so the version part of the name is a single word, without the
    // vendor text that may come after it.
    EXPECT_EQ(std::wstring::npos, name.find(L' ', 7));
    EXPECT_EQ(video::CF_R8G8B8, m_driver->getColorFormat());
    EXPECT_EQ(video::DT_OPENGL, m_driver->getDriverType());
    EXPECT_EQ(core::dimension2d<u32>(800, 600), m_driver->getScreenSize());
    EXPECT_GE(m_driver->getMaxTextureSize().width, 256u);
    EXPECT_TRUE(m_logs.logged("OpenGL driver version is 1.2 or better."));
    EXPECT_FALSE(m_driver->getVendorInfo() == "");
}

// The version is packed as major * 100 + minor: "4.5 (Compatibility Profile) Mesa 22.3.6" gives 4
// * 100 + 5 = 405. A third number, as in "1.2.1", and the text after it are ignored, and an empty
// text gives 0.
TEST_F(COpenGLDriverTest, VersionTextParsing)
{
    struct Row {
        const char* text;
        u16 version;
    };
    const Row rows[] = {{"1.2.1 Mesa", 102}, {"1.1", 101}, {"4.5 (Compatibility Profile) Mesa 22.3.6", 405},
                        {"2.1", 201}, {"", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.version, video::COpenGLExtensionHandler::parseVersion(row.text));
    }
}

// Every draw call here is paired with the pixels it should change, and the frame is compared
// without tolerance. A shift by one pixel, a smoothed texel or a draw that should have been
// clipped away therefore fails the test.
TEST_F(COpenGLDriverTest, RectanglesAndTexturesLandOnExactPixels)
{
    video::ITexture* tile = m_driver->getTexture("tile.bmp");
    ASSERT_NE(nullptr, tile);
    EXPECT_EQ(core::dimension2d<u32>(32, 32), tile->getOriginalSize());
    EXPECT_EQ(video::CF_A8R8G8B8, tile->getColorFormat());

    begin();
    CExpected expected(800, 600, SColor(0xFF000000));

    m_driver->draw2DRectangle(SColor(0xFFFF0000), rect<s32>(10, 10, 60, 40), nullptr);
    expected.fill(rect<s32>(10, 10, 60, 40), SColor(0xFFFF0000));
    // Clipped to the clip rectangle.
    const rect<s32> clip(75, 15, 90, 30);
    // The clip rectangle lies wholly inside the drawn one, so what remains is exactly the clip: x
    // 75 to 89, y 15 to 29.
    m_driver->draw2DRectangle(SColor(0xFF00FF00), rect<s32>(70, 10, 120, 40), &clip);
    expected.fill(rect<s32>(75, 15, 90, 30), SColor(0xFF00FF00));
    // Invalid rectangles draw nothing.
    m_driver->draw2DRectangle(SColor(0xFF0000FF), rect<s32>(140, 10, 130, 40), nullptr);

    // The whole tile, then its source rectangle clipped by the left window edge.
    m_driver->draw2DImage(tile, vector2d<s32>(100, 100));
    // Ten columns fall left of the window. Tile column 10 lands at x = 0 and column 31 at x = 21.
    m_driver->draw2DImage(tile, vector2d<s32>(-10, 300), rect<s32>(0, 0, 32, 32), nullptr, SColor(0xFFFFFFFF), false);
    // A clip rectangle that does not meet the quad.
    const rect<s32> away(600, 0, 700, 50);
    // Nothing is added to the expected picture for this call, so a stray pixel of it would show up
    // as a difference.
    m_driver->draw2DImage(tile, vector2d<s32>(100, 200), rect<s32>(0, 0, 32, 32), &away, SColor(0xFFFFFFFF), false);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            expected.set(100 + x, 100 + y, TilePixel(x, y));
            // Skips the columns cut off by the window edge; column 10 is the first one visible.
            if (x >= 10)
                expected.set(x - 10, 300 + y, TilePixel(x, y));
        }
    }

    // Stretched to twice its size into a destination rectangle, cut by a scissor clip.
    const rect<s32> scissor(300, 100, 348, 164);
    // 32 texels are stretched over 64 pixels, so a texel covers 2 x 2 pixels. The clip keeps 48 of
    // the 64 columns, and the scale must come from the full destination, not from the clipped
    // part.
    m_driver->draw2DImage(tile, rect<s32>(300, 100, 364, 164), rect<s32>(0, 0, 32, 32), &scissor, nullptr, false);
    // Pixel column 47 shows texel column 47 / 2 = 23. The exact comparison holds only with
    // nearest-texel filtering; linear filtering would mix neighbouring columns.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x)
            expected.set(300 + x, 100 + y, TilePixel(x / 2, y / 2));

    // Pixels: the last one of the window is drawn, one past it is not.
    m_driver->drawPixel(799, 599, SColor(0xFFFFFFFF));
    // Columns run from 0 to 799 and rows from 0 to 599, so these two points are just outside and
    // have no counterpart in the expected picture.
    m_driver->drawPixel(800, 0, SColor(0xFFFFFFFF));
    m_driver->drawPixel(0, 600, SColor(0xFFFFFFFF));
    expected.set(799, 599, SColor(0xFFFFFFFF));

    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ("", Differences(shot, expected));
    shot->drop();
}

// Covers two uses of alpha: texels made transparent by a colour key, and a vertex colour that lets
// the background through. The key must be applied before the frame draws the tile.
TEST_F(COpenGLDriverTest, ColourKeyAndAlphaBlend)
{
    video::ITexture* tile = m_driver->getTexture("tile.bmp");
    ASSERT_NE(nullptr, tile);
    m_driver->makeColorKeyTexture(tile, SColor(0xFFFF00FF));

    begin(SColor(0xFF204060));
    // With the alpha channel the keyed block shows the background; without it, it is drawn black
    // (a keyed texel keeps its colour bits only with zeroTexels false, and they are magenta).
    m_driver->draw2DImage(tile, vector2d<s32>(100, 100), rect<s32>(0, 0, 32, 32), nullptr, SColor(0xFFFFFFFF), true);
    // Half-transparent vertex colour over a white rectangle.
    m_driver->draw2DRectangle(SColor(0xFFFFFFFF), rect<s32>(200, 100, 240, 140), nullptr);
    // The source rectangle starts at 8 to leave out the keyed corner. It reaches to 40, past the
    // tile, but the check below stops after 24 pixels, at texel 31.
    m_driver->draw2DImage(tile, vector2d<s32>(204, 104), rect<s32>(8, 8, 40, 40), nullptr, SColor(0x80FFFFFF), true);
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);

    // Here the vertex colour is opaque white, so the tile's colours must arrive unchanged and are
    // compared exactly. The keyed corner must equal the clear colour.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const SColor want = (x < 8 && y < 8) ? SColor(0xFF204060) : TilePixel(x, y);
            ASSERT_EQ(want.color & 0xFFFFFF, shot->getPixel(100 + x, 100 + y).color & 0xFFFFFF);
        }
    }
    // Blend: source x alpha + white x (1 - alpha), alpha 128 / 255; source coordinates from 8 on
    // wrap past the 32-texel tile.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const SColor source = TilePixel(8 + x, 8 + y);
            // Integer form of the blend over white. A channel of 128 gives (128 * 128 + 255 * 127)
            // / 255 = 191, and a channel of 0 gives 127.
            auto blend = [](u32 s) { return static_cast<u32>((s * 128 + 255 * 127) / 255); };
            const SColor want(255, blend(source.getRed()), blend(source.getGreen()), blend(source.getBlue()));
            // Two steps of tolerance per channel allow for the rounding in the blend, here and in
            // OpenGL.
            ASSERT_LE(ChannelDistance(want, shot->getPixel(204 + x, 104 + y)), 2) << x << "," << y;
        }
    }
    shot->drop();
}

// The creation flags are set before getTexture, because the texture's format is chosen when it is
// made. The tile must then keep its key and its colours within the precision of five bits.
TEST_F(COpenGLDriverTest, SixteenBitTexturesOfTheGame)
{
    // The game's flags: A1R5G5B5 textures, colours cut to five bits a channel.
    m_driver->setTextureCreationFlag(video::TCF_PREFER_SPEED, true);
    m_driver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);
    video::ITexture* tile = m_driver->getTexture("tile.bmp");
    ASSERT_NE(nullptr, tile);
    EXPECT_EQ(video::CF_A1R5G5B5, tile->getColorFormat());
    // The single alpha bit is enough for a colour key: a texel is either shown or not.
    EXPECT_TRUE(tile->hasAlpha());
    m_driver->makeColorKeyTexture(tile, SColor(0xFFFF00FF));

    begin(SColor(0xFF000080));
    m_driver->draw2DImage(tile, vector2d<s32>(0, 0), rect<s32>(0, 0, 32, 32), nullptr, SColor(0xFFFFFFFF), true);
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);
    // OpenGL widens five bits to eight by value: v * 255 / 31, rounded.
    auto widen = [](u32 c) { return ((c >> 3) * 255 + 15) / 31; };
    // The tile's blue of 128 becomes 128 >> 3 = 16 and widens to (16 * 255 + 15) / 31 = 132, not
    // back to 128. The brightest gradient value, 248, becomes 31 and widens to 255.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const SColor c = TilePixel(x, y);
            const SColor want = (x < 8 && y < 8) ? SColor(0xFF000080)
                                                 : SColor(255, widen(c.getRed()), widen(c.getGreen()),
                                                          widen(c.getBlue()));
            ASSERT_LE(ChannelDistance(want, shot->getPixel(x, y)), 1) << x << "," << y;
        }
    }
    // (40, 40) lies outside the 32 x 32 tile and must still show the clear colour.
    EXPECT_EQ(0x000080u, shot->getPixel(40, 40).color & 0xFFFFFF);
    shot->drop();
}

// Draws glyph cells in two ways: a run that places cells side by side from one start position, and
// a batch in which a position is paired with its own source rectangle.
TEST_F(COpenGLDriverTest, GlyphRunAndBatch)
{
    video::ITexture* glyphs = m_driver->getTexture("glyphs.bmp");
    ASSERT_NE(nullptr, glyphs);
    video::COpenGLDriver* driver = static_cast<video::COpenGLDriver*>(m_driver);

    core::array<rect<s32>> cells;
    for (int i = 0; i < 4; ++i)
        cells.pushBack(rect<s32>(i * 8, 0, i * 8 + 8, 8));
    // Its right edge, 0, is left of its left edge, 8, which makes the rectangle invalid.
    cells.pushBack(rect<s32>(8, 0, 0, 8)); // invalid: ends a line
    core::array<s32> text;
    // Index 4 picks the invalid cell. The 0 behind it adds nothing to the expected picture, which
    // holds just the four glyphs before the break.
    const s32 indices[] = {0, 2, 1, 3, 4, 0};
    for (s32 i : indices)
        text.pushBack(i);

    begin();
    driver->draw2DImage(glyphs, vector2d<s32>(500, 50), cells, text, nullptr, SColor(0xFFFFFFFF), false);
    // The batch draws as many quads as the shorter list holds.
    core::array<vector2d<s32>> positions;
    positions.pushBack(vector2d<s32>(500, 100));
    positions.pushBack(vector2d<s32>(520, 100));
    positions.pushBack(vector2d<s32>(540, 100));
    core::array<rect<s32>> two;
    // Two source rectangles stand against three positions, so nothing may appear at x = 540.
    two.pushBack(cells[1]);
    two.pushBack(cells[3]);
    m_driver->draw2DImageBatch(glyphs, positions, two, nullptr, SColor(0xFFFFFFFF), false);
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);

    CExpected expected(800, 600, SColor(0xFF000000));
    const int drawn[] = {0, 2, 1, 3};
    // Glyphs advance by the cell width of 8. The second one, i = 1, is index 2: blue, from x 508
    // to 515.
    for (int i = 0; i < 4; ++i)
        expected.fill(rect<s32>(500 + i * 8, 50, 508 + i * 8, 58), GlyphColors[drawn[i]]);
    expected.fill(rect<s32>(500, 100, 508, 108), GlyphColors[1]);
    expected.fill(rect<s32>(520, 100, 528, 108), GlyphColors[3]);
    EXPECT_EQ("", Differences(shot, expected));
    shot->drop();
}

TEST_F(COpenGLDriverTest, GradientsAndLines)
{
    begin();
    // The colours go in as top left, top right, bottom left, bottom right, which is the order the
    // corner checks below rely on.
    m_driver->draw2DRectangle(rect<s32>(100, 100, 200, 200), SColor(0xFFFF0000), SColor(0xFF00FF00),
                              SColor(0xFF0000FF), SColor(0xFFFFFFFF), nullptr);
    m_driver->draw2DLine(vector2d<s32>(300, 400), vector2d<s32>(400, 400), SColor(0xFFFFFF00));
    m_driver->draw2DLine(vector2d<s32>(500, 300), vector2d<s32>(500, 380), SColor(0xFF00FFFF));
    m_driver->draw2DRectangleOutlineFast(rect<s32>(600, 100, 640, 130), SColor(0xFFFF00FF), nullptr);
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);

    // Corners take their own colour, the middle of an edge the mean of its two corners.
    EXPECT_LE(ChannelDistance(SColor(0xFFFF0000), shot->getPixel(100, 100)), 8);
    // Over 100 pixels a channel changes by about 2.5 per pixel, and a pixel is sampled at its
    // centre, so corner pixels are slightly off the pure colour. The tolerance of 8 covers that
    // and still tells the corners apart.
    EXPECT_LE(ChannelDistance(SColor(0xFF00FF00), shot->getPixel(199, 100)), 8);
    EXPECT_LE(ChannelDistance(SColor(0xFF0000FF), shot->getPixel(100, 199)), 8);
    EXPECT_LE(ChannelDistance(SColor(0xFFFFFFFF), shot->getPixel(199, 199)), 8);
    // Halfway between red (FF0000) and green (00FF00) both channels are near half, giving 808000.
    // The check below does the same down the left side, between red and blue.
    EXPECT_LE(ChannelDistance(SColor(0xFF808000), shot->getPixel(150, 100)), 8);
    EXPECT_LE(ChannelDistance(SColor(0xFF800080), shot->getPixel(100, 150)), 8);
    // Column 99 is just left of the rectangle and column 200 is its exclusive right edge, so both
    // must be black.
    EXPECT_EQ(0u, shot->getPixel(99, 150).color & 0xFFFFFF);
    EXPECT_EQ(0u, shot->getPixel(200, 150).color & 0xFFFFFF);

    // Lines light their own row or column and nothing beside it.
    for (u32 x = 302; x < 398; ++x) {
        ASSERT_EQ(0xFFFF00u, shot->getPixel(x, 400).color & 0xFFFFFF) << x;
        ASSERT_EQ(0u, shot->getPixel(x, 399).color & 0xFFFFFF) << x;
        ASSERT_EQ(0u, shot->getPixel(x, 401).color & 0xFFFFFF) << x;
    }
    for (u32 y = 302; y < 378; ++y)
        ASSERT_EQ(0x00FFFFu, shot->getPixel(500, y).color & 0xFFFFFF) << y;
    // The outline's four sides, inside the rectangle's last row and column.
    EXPECT_EQ(0xFF00FFu, shot->getPixel(620, 100).color & 0xFFFFFF);
    // The rectangle ends at 640 and 130, exclusive, so the outline's right side is column 639 and
    // its bottom side row 129. Row 130 and the inside must stay black.
    EXPECT_EQ(0xFF00FFu, shot->getPixel(620, 129).color & 0xFFFFFF);
    EXPECT_EQ(0xFF00FFu, shot->getPixel(600, 115).color & 0xFFFFFF);
    EXPECT_EQ(0xFF00FFu, shot->getPixel(639, 115).color & 0xFFFFFF);
    EXPECT_EQ(0u, shot->getPixel(620, 115).color & 0xFFFFFF);
    EXPECT_EQ(0u, shot->getPixel(620, 130).color & 0xFFFFFF);
    shot->drop();
}

TEST_F(COpenGLDriverTest, ViewPortAndRenderTargets)
{
    // The viewport is cut to the 800 x 600 window: -10 becomes 0 and 900 becomes 600. A rectangle
    // wholly outside, as in the second call, ends up with no width.
    m_driver->setViewPort(rect<s32>(-10, 50, 300, 900));
    EXPECT_EQ(rect<s32>(0, 50, 300, 600), m_driver->getViewPort());
    m_driver->setViewPort(rect<s32>(900, 900, 1000, 1000));
    EXPECT_EQ(0, m_driver->getViewPort().getWidth());
    m_driver->setViewPort(rect<s32>(0, 0, 800, 600));

    video::ITexture* odd = m_driver->addRenderTargetTexture(core::dimension2d<u32>(300, 200), "rt1");
    ASSERT_NE(nullptr, odd);
    EXPECT_EQ(core::dimension2d<u32>(300, 200), odd->getOriginalSize());
    EXPECT_TRUE(odd->isRenderTarget());
    // A request for 1024 x 1024 yields a target that reports 512 x 512 as its original size. Users
    // of a render target must therefore read the size back and not count on the one they asked
    // for.
    video::ITexture* square = m_driver->addRenderTargetTexture(core::dimension2d<u32>(1024, 1024), "rt2");
    ASSERT_NE(nullptr, square);
    EXPECT_EQ(core::dimension2d<u32>(512, 512), square->getOriginalSize());

    // A render texture cannot be chosen by the enum value alone, as it does not say which texture
    // is meant; the call fails and logs the reason. The stereo buffer is refused as well, while
    // the frame buffer is accepted.
    EXPECT_FALSE(m_driver->setRenderTarget(video::RT_RENDER_TEXTURE, false, false, SColor(0)));
    EXPECT_TRUE(m_logs.logged("Fatal Error: For render textures call setRenderTarget with the actual texture as "
                              "first parameter."));
    EXPECT_FALSE(m_driver->setRenderTarget(video::RT_STEREO_LEFT, false, false, SColor(0)));
    EXPECT_TRUE(m_driver->setRenderTarget(video::RT_FRAME_BUFFER, false, false, SColor(0)));
}

TEST_F(COpenGLDriverTest, RenderTargetTextureHoldsTheDrawnPicture)
{
    video::ITexture* target = m_driver->addRenderTargetTexture(core::dimension2d<u32>(64, 64), "target");
    ASSERT_NE(nullptr, target);
    begin();
    // Clears the target to blue; the red rectangle then covers its top 16 rows. The two colours
    // make a picture that shows when it is turned upside down.
    ASSERT_TRUE(m_driver->setRenderTarget(target, true, false, SColor(0xFF0000FF)));
    EXPECT_EQ(core::dimension2d<u32>(64, 64), m_driver->getCurrentRenderTargetSize());
    m_driver->draw2DRectangle(SColor(0xFFFF0000), rect<s32>(0, 0, 64, 16), nullptr);
    // Null goes back to the window and clears it to black. This has to come before the target is
    // drawn, since it is now used as a source.
    ASSERT_TRUE(m_driver->setRenderTarget(nullptr, true, false, SColor(0xFF000000)));
    // Drawn back, the target shows its picture the right way up.
    m_driver->draw2DImage(target, vector2d<s32>(10, 10));
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);
    // The target sits at (10, 10), so the pixel (40, 12) is its row 2, in the red part, and (40,
    // 60) is its row 50, in the blue part.
    EXPECT_EQ(0xFF0000u, shot->getPixel(40, 12).color & 0xFFFFFF);
    EXPECT_EQ(0x0000FFu, shot->getPixel(40, 60).color & 0xFFFFFF);
    shot->drop();

    // Locking reads the texture back in its own format, top row first.
    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(nullptr, pixels);
    // The index is row * width + column: row 2, column 5. Were the bottom row first, this would
    // read blue and the next check would read red.
    EXPECT_EQ(0xFF0000u, pixels[2 * 64 + 5] & 0xFFFFFF);
    EXPECT_EQ(0x0000FFu, pixels[50 * 64 + 5] & 0xFFFFFF);
    target->unlock();
}

TEST_F(COpenGLDriverTest, SixteenBitRenderTargetLocksWithinItsImage)
{
    // A render target made while the game's 16-bit flags are set reads back 2 bytes a pixel.
    m_driver->setTextureCreationFlag(video::TCF_PREFER_SPEED, true);
    // The target takes its format from the flag set just before; changing the order would give
    // another format and the u16 reads below would no longer fit.
    video::ITexture* target = m_driver->addRenderTargetTexture(core::dimension2d<u32>(32, 32), "target16");
    ASSERT_NE(nullptr, target);
    ASSERT_EQ(video::CF_A1R5G5B5, target->getColorFormat());
    begin();
    ASSERT_TRUE(m_driver->setRenderTarget(target, true, false, SColor(0xFF00FF00)));
    ASSERT_TRUE(m_driver->setRenderTarget(nullptr, true, false, SColor(0xFF000000)));
    m_driver->endScene();
    const u16* pixels = static_cast<const u16*>(target->lock(true));
    ASSERT_NE(nullptr, pixels);
    // Pure green in A1R5G5B5 is five set bits above the five blue ones: 31 << 5 = 0x03E0. The mask
    // 0x7FFF removes the alpha bit.
    EXPECT_EQ(0x03E0u, pixels[0] & 0x7FFFu);
    // Index 1023 is the last pixel. At 2 bytes a pixel the whole image is 2048 bytes, so this
    // reads its final two.
    EXPECT_EQ(0x03E0u, pixels[32 * 32 - 1] & 0x7FFFu);
    target->unlock();
}

TEST_F(COpenGLDriverTest, WindowResizeReloadsTheProjection)
{
    // Another client resizes the window; the device hands the new size to the driver.
    ktest::CXClient client;
    const Window window = client.findWindow("Kestrune drawing test");
    ASSERT_NE(0u, window);
    XResizeWindow(client.display(), window, 400, 300);
    // Waits until the X server has handled the resize request. The device still has to pick up the
    // resulting event, which is what the polling below is for.
    XSync(client.display(), False);
    // Calls run again and again, since the new size reaches the driver through the device's event
    // handling. The assertion after the loop reports the failure if the size never arrives.
    ktest::PollUntil(
        [&] {
            m_device->run();
            return m_driver->getScreenSize() == core::dimension2d<u32>(400, 300);
        },
        std::chrono::milliseconds(10));
    ASSERT_EQ(core::dimension2d<u32>(400, 300), m_driver->getScreenSize());

    // Mesa's software rasteriser takes the new window size at the first swap after the change.
    begin();
    m_driver->endScene();
    begin();
    // Fills the new window edge to edge and marks its last 10 x 10 corner. With a projection still
    // made for 800 x 600, x = 400 would land in the middle of the window and the white would cover
    // a quarter of it.
    m_driver->draw2DRectangle(SColor(0xFFFFFFFF), rect<s32>(0, 0, 400, 300), nullptr);
    m_driver->draw2DRectangle(SColor(0xFFFF0000), rect<s32>(390, 290, 400, 300), nullptr);
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);
    CExpected expected(400, 300, SColor(0xFFFFFFFF));
    expected.fill(rect<s32>(390, 290, 400, 300), SColor(0xFFFF0000));
    EXPECT_EQ("", Differences(shot, expected));
    shot->drop();
}

TEST_F(COpenGLDriverTest, RenderStatesFollowTheColourAndTheTexture)
{
    video::ITexture* tile = m_driver->getTexture("tile.bmp");
    ASSERT_NE(nullptr, tile);
    begin();
    struct Row {
        SColor color;
        bool alphaChannel;
        bool blending;
    };
    // Blending is wanted when either the vertex colour is not opaque or the caller asks for the
    // texture's alpha. The second row uses alpha 254, the closest value to opaque, to pin the
    // limit.
    const Row rows[] = {
        {SColor(0xFFFFFFFF), false, false},
        {SColor(0xFEFFFFFF), false, true},
        {SColor(0xFFFFFFFF), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.color.color);
        m_driver->draw2DImage(tile, vector2d<s32>(0, 0), rect<s32>(0, 0, 8, 8), nullptr, row.color, row.alphaChannel);
        // Asks OpenGL itself, not the driver's own record, so a state that the driver believes set
        // but never sent would be found.
        EXPECT_EQ(row.blending, glIsEnabled(GL_BLEND) == GL_TRUE);
        EXPECT_EQ(row.blending, glIsEnabled(GL_ALPHA_TEST) == GL_TRUE);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        m_driver->draw2DRectangle(row.color, rect<s32>(0, 0, 4, 4), nullptr);
        // A plain rectangle has no texture alpha, so its colour alone decides. In the third row
        // blending must therefore go off again after the image turned it on.
        EXPECT_EQ(row.color.getAlpha() < 255, glIsEnabled(GL_BLEND) == GL_TRUE);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
    // A clipped destination-rectangle draw leaves the scissor test off again.
    const rect<s32> clip(0, 0, 10, 10);
    m_driver->draw2DImage(tile, rect<s32>(0, 0, 20, 20), rect<s32>(0, 0, 32, 32), &clip, nullptr, false);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    m_driver->endScene();
}

// The driver sends a 2D state only when it changes. What other code sets in OpenGL between its
// calls holds no longer once the frame ends or resetStateShadow is called: the drawing is then
// the same as in a frame of the driver alone.
TEST_F(COpenGLDriverTest, StatesSetOutsideTheDriverAreSentAgainAfterAReset)
{
    video::ITexture* tile = m_driver->getTexture("tile.bmp");
    ASSERT_NE(nullptr, tile);
    video::COpenGLDriver* gl = static_cast<video::COpenGLDriver*>(m_driver);
    // Blending, the tile's filters, the texture environment and the colour all count.
    auto draw = [&]() {
        // An opaque base and a half-transparent layer above it: with blending lost, the square
        // would be pure red. The stretched tile shows a wrong filter, and the grey tint shows a
        // wrong texture environment or colour. Starting opaque also makes a second draw over the
        // first give the same picture.
        m_driver->draw2DRectangle(SColor(0xFFFFFFFF), rect<s32>(0, 0, 40, 40), nullptr);
        m_driver->draw2DRectangle(SColor(0x80FF0000), rect<s32>(0, 0, 40, 40), nullptr);
        m_driver->draw2DImage(tile, rect<s32>(100, 100, 164, 164), rect<s32>(0, 0, 32, 32), nullptr, nullptr, false);
        m_driver->draw2DImage(tile, vector2d<s32>(200, 100), rect<s32>(0, 0, 32, 32), nullptr, SColor(0xFF808080), false);
    };
    // What other code might leave behind.
    auto setOutside = [&]() {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        // Filters belong to the texture object, so the tile itself must be bound for the two calls
        // below to spoil it.
        glBindTexture(GL_TEXTURE_2D, static_cast<video::COpenGLTexture*>(tile)->getOpenGLTextureName());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glColor4ub(0, 0, 255, 255);
    };

    begin(SColor(0xFF000000));
    draw();
    video::IImage* reference = endAndShoot();
    ASSERT_NE(nullptr, reference);
    CExpected expected(800, 600, SColor(0));
    // The reference frame becomes the expected picture. Both sides then carry the same blending
    // and tinting results, so the later comparisons can be exact.
    for (u32 y = 0; y < 600; ++y)
        for (u32 x = 0; x < 800; ++x)
            expected.set(static_cast<s32>(x), static_cast<s32>(y), reference->getPixel(x, y));
    reference->drop();

    // Tries both ways of making the driver send its states again: a call to resetStateShadow
    // inside the frame, and the end of the frame.
    for (bool nextFrame : {false, true}) {
        SCOPED_TRACE(nextFrame ? "the next frame" : "a reset within the frame");
        begin(SColor(0xFF000000));
        draw();
        setOutside();
        if (nextFrame) {
            // The new frame is cleared, so just the second draw is visible in the shot; in the
            // other branch it paints over the first.
            m_driver->endScene();
            begin(SColor(0xFF000000));
        } else {
            gl->resetStateShadow();
        }
        draw();
        video::IImage* shot = endAndShoot();
        ASSERT_NE(nullptr, shot);
        EXPECT_EQ("", Differences(shot, expected));
        shot->drop();
    }

    // A texture made within a frame binds itself and sets its own filters; drawn stretched, it
    // still shows the nearest texels.
    begin(SColor(0xFF000000));
    draw();
    video::ITexture* glyphs = m_driver->getTexture("glyphs.bmp");
    ASSERT_NE(nullptr, glyphs);
    m_driver->draw2DImage(glyphs, rect<s32>(300, 300, 364, 316), rect<s32>(0, 0, 32, 8), nullptr, nullptr, false);
    // Drawing the first set again checks that making and using a new texture in between has not
    // confused the driver about what is bound.
    draw();
    // The 32 x 8 strip is stretched to 64 x 16, so a glyph is 16 pixels wide and x / 16 picks its
    // colour. The area does not touch what draw paints.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            expected.set(300 + x, 300 + y, GlyphColors[x / 16]);
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ("", Differences(shot, expected));
    shot->drop();
}

// The driver counts rows from the top, while OpenGL places a viewport by its lower left corner.
// The bottom edge at 70 therefore becomes y = 600 - 70 = 530, with a size of 100 x 50.
TEST_F(COpenGLDriverTest, ViewPortCountsRowsFromTheBottom)
{
    m_driver->setViewPort(rect<s32>(10, 20, 110, 70));
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(10, viewport[0]);
    EXPECT_EQ(600 - 70, viewport[1]);
    EXPECT_EQ(100, viewport[2]);
    EXPECT_EQ(50, viewport[3]);
    // An empty viewport is stored but leaves OpenGL's as it was.
    m_driver->setViewPort(rect<s32>(900, 900, 1000, 1000));
    GLint after[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(viewport[1], after[1]);
    EXPECT_EQ(viewport[2], after[2]);
}

TEST_F(COpenGLDriverTest, ForeignTexturesAreRefused)
{
    // A texture of the null driver is not this driver's.
    video::IVideoDriver* null = video::createNullDriver(nullptr, core::dimension2d<u32>(16, 16));
    video::CImage* image = new video::CImage(video::CF_A8R8G8B8, core::dimension2d<u32>(4, 4));
    // The texture comes from another driver and is used below before that driver is dropped at the
    // end of the test. The image reference is given up as soon as the texture is made.
    video::ITexture* foreign = null->addTexture("foreign", image);
    image->drop();
    ASSERT_NE(nullptr, foreign);
    begin(SColor(0xFF000000));
    m_driver->draw2DImage(foreign, vector2d<s32>(0, 0), rect<s32>(0, 0, 4, 4), nullptr, SColor(0xFFFFFFFF), false);
    // The refusal shows in three places: the logged message, the failed setRenderTarget, and the
    // pixel at (1, 1), inside the area the image would have covered, which stays black.
    EXPECT_TRUE(m_logs.logged("Fatal Error: Tried to set a texture not owned by this driver."));
    EXPECT_FALSE(m_driver->setRenderTarget(foreign, false, false, SColor(0)));
    video::IImage* shot = endAndShoot();
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(0u, shot->getPixel(1, 1).color & 0xFFFFFF);
    shot->drop();
    null->drop();
}

} // namespace
