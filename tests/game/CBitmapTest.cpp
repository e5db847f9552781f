/*
 * Checks the conversions from game types to engine types, the failure of device creation without a
 * usable display, and how a CBitmap loads, clips and draws. The CBitmapTest fixture shares one
 * device among its tests, while each test starts with the driver's textures removed and two small
 * pictures of known colours written to disk. A drawing test opens a scene, draws, and calls shoot,
 * which ends the scene and returns the frame for rgb to read pixel by pixel. The expected colours
 * follow from the painted pictures, so a change to the pictures must be carried into the
 * expectations.
 */
#include "game/CBitmap.h"
#include "game/EngineWrap.h"

#include "QVLib/CException.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/ILogger.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"

#include <gtest/gtest.h>

#include "common/PaintedBmp.h"
#include "common/ScratchDir.h"
#include "common/XTestDisplay.h"

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using eng::video::SColor;

using ktest::PaintedBmp;

TEST(EngineWrapTest, Conversions)
{
    // The last two arguments are a width and a height, while the engine's rectangle holds corners:
    // 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(eng::core::rect<int>(10, 20, 40, 60), MakeTVRect(10, 20, 30, 40));
    EXPECT_EQ(eng::core::rect<int>(-5, 0, -5, 7), MakeTVRect(qv::CRect(-5, 0, 0, 7)));
    EXPECT_EQ(eng::core::vector2d<int>(3, -4), MakeTVPos(qv::CPoint(3, -4)));
    EXPECT_EQ(eng::core::dimension2d<int>(32, 16), MakeTVSize(qv::CSize(32, 16)));
    // The alpha argument replaces the top byte of the colour instead of being combined with it, so
    // 0xFF gives way to 0x80.
    EXPECT_EQ(0x80123456u, MakeTVColor(0xFF123456u, 0x80).color);
    EXPECT_EQ(0x00FFFFFFu, MakeTVColor(0xFFFFFFu, 0).color);
}

TEST(EngineWrapTest, NoDeviceThrows)
{
    const char* previous = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string saved = previous ? previous : "";
    setenv("DISPLAY", ":65000", 1);
    try {
        eng::IEngineDevice* device = CreateEngineDevice(eng::video::DT_OPENGL);
        if (device)
            device->drop();
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(L"Engine device not created.", e.GetShortMessage());
        EXPECT_EQ(L"CreateEngineDevice", e.GetFunction());
        EXPECT_EQ(L"EngineWrap", e.GetFile());
    }
    // A variable that was not set is removed again, since an empty DISPLAY is not the same as none
    // for the tests that follow.
    if (previous)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// One device for the whole suite, made the game's way; each test works in a scratch directory
// holding its own "Graphics/".
class CBitmapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // An X server of this process's own: windows of tests running in parallel on a shared
        // server overlap, and the covered pixels of a frame are not defined.
        if (ktest::xdetail::ServerPid() == 0)
            unsetenv("DISPLAY");
        std::string reason;
        // The display has to be there before the device is made. A failed assertion here only
        // leaves this function, with s_device still null.
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        s_device = CreateEngineDevice(eng::video::DT_NULL);
        CBitmap::Init(s_device);
    }
    static void TearDownTestSuite()
    {
        // The bitmap class lets go of the device first, so that it is not left with a pointer to a
        // device already dropped.
        CBitmap::Init(nullptr);
        if (s_device)
            s_device->drop();
        s_device = nullptr;
    }
    void SetUp() override
    {
        // Stops each test here if the set-up of the suite failed, before the null device is used.
        ASSERT_NE(nullptr, s_device);
        driver = s_device->getVideoDriver();
        ASSERT_NE(nullptr, driver);
        // The driver outlives the single test, so textures loaded by an earlier test must not
        // answer for this one's files.
        driver->removeAllTextures();
        mkdir("Graphics", 0755);
        // A 64 x 32 picture: left half red, right half blue, a magenta 8 x 8 square at the top left.
        ASSERT_TRUE(ktest::WriteBytes("Graphics/pic.bmp", PaintedBmp(64, 32, [](int x, int y) {
            if (x < 8 && y < 8)
                return 0xFF00FFu;
            return x < 32 ? 0xFF0000u : 0x0000FFu;
        })));
        // A 256 x 64 sheet of 32 x 32 cells, cell k coloured (k * 16, 255 - k * 16, 64).
        ASSERT_TRUE(ktest::WriteBytes("Graphics/sheet.bmp", PaintedBmp(256, 64, [](int x, int y) {
            // Cells are counted row by row, eight to a row. Pixel (40, 40) gives 40 / 32 + 8 * (40
            // / 32) = 9.
            const unsigned k = static_cast<unsigned>(x / 32 + 8 * (y / 32));
            return (k * 16) << 16 | (255 - k * 16) << 8 | 64u;
        })));
    }

    // Ends the scene itself, so it is called once per beginScene and after the last draw. The copy
    // written to the build directory is for people to look at. The caller owns the returned image
    // and must drop it; it is null if the driver gives none.
    eng::video::IImage* shoot(const char* name)
    {
        driver->endScene();
        eng::video::IImage* shot = driver->createScreenShot();
        if (shot) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
        }
        return shot;
    }

    static unsigned rgb(eng::video::IImage* shot, int x, int y)
    {
        // The alpha byte is masked off, so results compare directly with 0xRRGGBB values.
        return shot->getPixel(static_cast<eng::u32>(x), static_cast<eng::u32>(y)).color & 0xFFFFFFu;
    }

    static eng::IEngineDevice* s_device;
    ktest::ScratchDir scratch;
    eng::video::IVideoDriver* driver = nullptr;
};

eng::IEngineDevice* CBitmapTest::s_device = nullptr;

TEST_F(CBitmapTest, DeviceIsMadeTheGamesWay)
{
    s_device->run();
    ktest::CXClient client;
    EXPECT_NE(0u, client.findWindow("Kestrune"));
    EXPECT_EQ(eng::video::DT_OPENGL, driver->getDriverType());
    EXPECT_EQ(eng::core::dimension2d<eng::u32>(800, 600), driver->getScreenSize());
    ASSERT_NE(nullptr, s_device->getLogger());
    EXPECT_EQ(eng::LL_ERROR, s_device->getLogger()->getLogLevel());
    EXPECT_TRUE(driver->getTextureCreationFlag(eng::video::TCF_PREFER_SPEED));
    EXPECT_FALSE(driver->getTextureCreationFlag(eng::video::TCF_MIP_MAPS));
    EXPECT_NE(0, GetTheHandle());
}

TEST_F(CBitmapTest, LoadsFromGraphicsAndSharesTheCachedTexture)
{
    CBitmap a, b;
    a.Load(L"pic.bmp", false);
    // The two loads differ only in the second argument, yet must end in one texture: the flag does
    // not make a separate cache entry.
    b.Load(L"pic.bmp", true);
    ASSERT_NE(nullptr, a.GetTexture());
    EXPECT_EQ(a.GetTexture(), b.GetTexture());
    EXPECT_EQ(eng::core::dimension2d<eng::u32>(64, 32), a.GetTexture()->getSize());
    const std::string name = a.GetTexture()->getName().c_str();
    // 17 is the length of "/Graphics/pic.bmp"; the directory before it depends on the scratch
    // directory.
    EXPECT_EQ("/Graphics/pic.bmp", name.substr(name.size() - 17)) << name;
    // Loading changes neither the clip nor the cell size.
    EXPECT_EQ(qv::CRect(0, 0, 0, 0), a.GetClip());
    EXPECT_EQ(qv::CSize(0, 0), a.GetClipSize());
}

TEST_F(CBitmapTest, MissingFileLeavesNoTextureAndDrawsNothing)
{
    CBitmap missing;
    missing.SetClip(1, 2, 3, 4);
    EXPECT_NO_THROW(missing.Load(L"nothere.bmp", true));
    EXPECT_EQ(nullptr, missing.GetTexture());
    missing.SetClip(5, 5, 0, 10);
    // Without a texture there is no picture size to fall back on, so an empty width or height
    // leaves 0 x 0 at the given position.
    EXPECT_EQ(qv::CRect(5, 5, 0, 0), missing.GetClip());
    missing.SetClipIndex(3);
    EXPECT_EQ(qv::CRect(5, 5, 0, 0), missing.GetClip());

    ASSERT_TRUE(driver->beginScene(true, SColor(0xFF000000)));
    // A clip with an area is set so that only the lack of a texture can keep pixel (12, 12) black.
    missing.SetClip(0, 0, 10, 10);
    missing.Draw(10, 10, nullptr);
    missing.Blend(10, 10, 255, nullptr);
    eng::video::IImage* shot = shoot("CBitmapTest_missing");
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(0u, rgb(shot, 12, 12));
    shot->drop();
}

TEST_F(CBitmapTest, ClipRules)
{
    CBitmap pic;
    pic.Load(L"pic.bmp", false);
    // One side of zero or less is enough to replace both sides by the picture's size; the given
    // height of 10 is lost too. The position stays.
    pic.SetClip(5, 5, 0, 10);
    EXPECT_EQ(qv::CRect(5, 5, 64, 32), pic.GetClip());
    pic.SetClip(1, 2, 10, -1);
    EXPECT_EQ(qv::CRect(1, 2, 64, 32), pic.GetClip());
    pic.SetClip(1, 2, 3, 4);
    EXPECT_EQ(qv::CRect(1, 2, 3, 4), pic.GetClip());
    // The overload taking a rectangle stores it as it is, with no such replacement.
    pic.SetClip(qv::CRect(7, 8, 0, 0));
    EXPECT_EQ(qv::CRect(7, 8, 0, 0), pic.GetClip());
}

TEST_F(CBitmapTest, SpriteCells)
{
    struct Row {
        qv::CSize cell;
        int index;
        qv::CRect clip;
        qv::CSize cellAfter;
    };
    // A 256 wide sheet has eight columns of 32, so index 9 is column 1 of row 1, at (32, 32). A
    // cell with a zero side becomes the whole sheet, which leaves one column: index 1 then lies
    // one sheet height down, at y = 64.
    const Row rows[] = {
        {{32, 32}, 9, {32, 32, 32, 32}, {32, 32}},
        {{32, 32}, 8, {0, 32, 32, 32}, {32, 32}},
        {{32, 32}, 0, {0, 0, 32, 32}, {32, 32}},
        {{32, 32}, 7, {224, 0, 32, 32}, {32, 32}},
        {{0, 0}, 0, {0, 0, 256, 64}, {256, 64}},
        {{32, 0}, 1, {0, 64, 256, 64}, {256, 64}},
        // A negative index makes the cell the whole picture and names a clip above it.
        {{32, 32}, -1, {0, -64, 256, 64}, {256, 64}},
        // A cell wider than the sheet still counts one column.
        {{300, 32}, 2, {0, 64, 300, 32}, {300, 32}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        CBitmap sheet;
        sheet.Load(L"sheet.bmp", false);
        sheet.SetClipSize(row.cell);
        sheet.SetClipIndex(row.index);
        EXPECT_EQ(row.clip, sheet.GetClip());
        EXPECT_EQ(row.cellAfter, sheet.GetClipSize());
    }
}

TEST_F(CBitmapTest, DrawsCellsKeysMagentaAndBlends)
{
    CBitmap keyed, plain, sheet;
    plain.Load(L"pic.bmp", false);
    keyed = plain;
    keyed.Load(L"pic.bmp", true);
    sheet.Load(L"sheet.bmp", false);
    sheet.SetClipSize(qv::CSize(32, 32));
    sheet.SetClipIndex(9);

    ASSERT_TRUE(driver->beginScene(true, SColor(0xFF00FF00)));
    keyed.SetClip(0, 0, 0, 0);
    keyed.Draw(100, 100, nullptr);
    // The clip rectangle is in screen coordinates: of the 64 columns drawn from x = 500, only
    // those before 520 remain.
    eng::core::rect<int> clip(500, 100, 520, 132);
    keyed.Draw(500, 100, &clip);
    sheet.Draw(100, 200, nullptr);
    // This clip lies in the blue half of the picture, so an opaque blend must show blue from 200
    // to 209.
    keyed.SetClip(40, 10, 10, 10);
    keyed.Blend(200, 200, 255, nullptr);
    keyed.Blend(300, 200, 0, nullptr);
    sheet.SetClipIndex(-1);
    sheet.Draw(400, 200, nullptr);
    eng::video::IImage* shot = shoot("CBitmapTest_draw");
    ASSERT_NE(nullptr, shot);

    // The picture is drawn at (100, 100), so (102, 102) falls in the magenta square, 150 in the
    // blue half, and 164 is the first column past its 64 pixels.
    EXPECT_EQ(0x00FF00u, rgb(shot, 102, 102)) << "magenta keyed out";
    EXPECT_EQ(0xFF0000u, rgb(shot, 120, 120));
    EXPECT_EQ(0x0000FFu, rgb(shot, 150, 120));
    EXPECT_EQ(0x00FF00u, rgb(shot, 164, 120));
    EXPECT_EQ(0xFF0000u, rgb(shot, 515, 120));
    EXPECT_EQ(0x00FF00u, rgb(shot, 521, 120)) << "cut to the clip rectangle";
    // Cell 9 of the sheet: (144, 111, 64) stored in 5 bits per channel.
    const unsigned cell = rgb(shot, 116, 216);
    // Losing the three low bits moves a channel by at most 7, for example 111 to 13 * 8 = 104,
    // which the tolerance of 8 covers.
    EXPECT_NEAR(144, int(cell >> 16), 8);
    EXPECT_NEAR(111, int((cell >> 8) & 0xFF), 8);
    EXPECT_NEAR(64, int(cell & 0xFF), 8);
    EXPECT_EQ(0x00FF00u, rgb(shot, 100 + 32, 216));
    EXPECT_EQ(0x0000FFu, rgb(shot, 205, 205)) << "opaque blend";
    EXPECT_EQ(0x00FF00u, rgb(shot, 211, 205));
    EXPECT_EQ(0x00FF00u, rgb(shot, 305, 205)) << "alpha 0 is invisible";
    EXPECT_EQ(0x00FF00u, rgb(shot, 410, 210)) << "negative cell draws nothing";
    shot->drop();
}

TEST_F(CBitmapTest, ShippedWindowTextureLoads)
{
    const std::string shipped = ktest::ReadBytes(std::string(KESTRUNE_CONTENT_DIR) + "/Graphics/texture1.bmp");
    ASSERT_FALSE(shipped.empty());
    ASSERT_TRUE(ktest::WriteBytes("Graphics/texture1.bmp", shipped));
    CBitmap body;
    body.Load(L"texture1.bmp", true);
    ASSERT_NE(nullptr, body.GetTexture());
    EXPECT_EQ(eng::core::dimension2d<eng::u32>(128, 128), body.GetTexture()->getSize());
}

} // namespace
