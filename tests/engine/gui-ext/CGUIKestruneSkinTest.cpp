/*
 * Checks a GUI skin in two ways. The table tests build it without a driver and read back its
 * default colours, sizes and texts, its setters and its title colour formula. The fixture tests
 * open a device, draw panes or real GUI elements into one frame, and compare single pixels of the
 * returned image with expected colours. Window body pixels are expected to follow the generated
 * test texture, while frames, buttons and tabs are compared with fixed colours, within a tolerance
 * where one is given.
 */
#include "engine/gui-ext/CGUIKestruneSkin.h"

#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIWindow.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

TEST(CGUIKestruneSkinTablesTest, ValuesTagAndSetters)
{
    CGUIKestruneSkin skin(EGST_WINDOWS_METALLIC, nullptr);
    EXPECT_STREQ(L"KestruneSkin", skin.getTag());
    EXPECT_EQ(0x65323232u, skin.getColor(EGDC_3D_DARK_SHADOW).color);
    EXPECT_EQ(0xF00A0A0Au, skin.getColor(EGDC_BUTTON_TEXT).color);
    EXPECT_EQ(0x65FFFFFFu, skin.getColor(EGDC_WINDOW).color);
    EXPECT_EQ(15, skin.getSize(EGDS_WINDOW_BUTTON_WIDTH));
    EXPECT_EQ(30, skin.getSize(EGDS_BUTTON_HEIGHT));
    EXPECT_EQ(0, skin.getSize(EGDS_TEXT_DISTANCE_Y));
    EXPECT_STREQ(L"Cancel", skin.getDefaultText(EGDT_MSG_BOX_CANCEL));
    // Raw indices cast to the enums. Nothing is read back, so these two calls only have to return
    // normally.
    skin.setColor(static_cast<EGUI_DEFAULT_COLOR>(17), video::SColor(1));
    skin.setSize(static_cast<EGUI_DEFAULT_SIZE>(10), 99);
    // A null text is stored as an empty string, so the getter still returns a readable pointer.
    skin.setDefaultText(EGDT_MSG_BOX_OK, nullptr);
    EXPECT_STREQ(L"", skin.getDefaultText(EGDT_MSG_BOX_OK));
    skin.setColor(EGDC_WINDOW, video::SColor(5));
    EXPECT_EQ(5u, skin.getColor(EGDC_WINDOW).color);
    EXPECT_EQ(nullptr, skin.getFont());
    // Without a driver nothing is drawn and the rectangle comes back unchanged.
    const core::rect<s32> r(100, 50, 400, 300);
    EXPECT_EQ(r, skin.draw3DWindowBackground(nullptr, true, video::SColor(0x80000000u), r));
}

TEST(CGUIKestruneSkinTablesTest, DarkTitleColour)
{
    // Alpha is scaled by 0.2 and raised by 204: 128 * 0.2 + 204 = 229.6, cut to 0xE5. Even a fully
    // transparent colour thus ends up at 204 or more.
    EXPECT_EQ(0xE5000000u, CGUIKestruneSkin::darkTitleColor(video::SColor(0x80000000u)).color);
    // Full alpha stays full, as 51 + 204 = 255, while each white channel falls to 51, or 0x33.
    EXPECT_EQ(0xFF333333u, CGUIKestruneSkin::darkTitleColor(video::SColor(0xFFFFFFFFu)).color);
    // 0x96 * 0.2 + 204 = 234; 0xC0 * 0.2 = 38.4 and 0xFF * 0.2 = 51 truncate.
    EXPECT_EQ(0xEA262633u, CGUIKestruneSkin::darkTitleColor(video::SColor(0x96C0C0FFu)).color);
}

class CGUIKestruneSkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
    }
    CGuiTestDevice gui;
};

TEST_F(CGUIKestruneSkinTest, PaintsWindowBodiesAndPanes)
{
    // The body samples below are compared with this texture's pattern, so they mean nothing
    // without it.
    ASSERT_NE(nullptr, gui.skin->getBodyTexture());
    core::rect<s32> title;
    // The callback fills title by reference, so title is only valid once frame() has returned. The
    // shapes lie apart from one another so that no sample is touched by two of them.
    video::IImage* shot = gui.frame("CGUIKestruneSkinTest_panes", [&] {
        title = gui.skin->draw3DWindowBackground(nullptr, true, video::SColor(0xFFFFFFFFu),
                                                 core::rect<s32>(100, 50, 350, 300), nullptr);
        gui.skin->draw3DButtonPaneStandard(nullptr, core::rect<s32>(500, 100, 580, 130));
        gui.skin->draw3DButtonPanePressed(nullptr, core::rect<s32>(600, 100, 680, 130));
        gui.skin->draw3DMenuPane(nullptr, core::rect<s32>(500, 200, 600, 250));
        gui.skin->draw3DToolBar(nullptr, core::rect<s32>(620, 200, 700, 250));
        gui.skin->draw3DWindowBackgroundAlpha(core::rect<s32>(450, 300, 550, 350), 0, false, 0);
        gui.skin->draw3DSunkenPane(nullptr, video::SColor(0xFF0000FFu), false, true, core::rect<s32>(100, 400, 160, 440));
        gui.skin->draw3DSunkenPane(nullptr, video::SColor(0xFF0000FFu), true, false, core::rect<s32>(200, 400, 260, 440));
        gui.skin->draw3DTabButton(nullptr, true, core::rect<s32>(600, 300, 660, 330));
        gui.skin->draw3DTabBody(nullptr, true, true, core::rect<s32>(680, 300, 760, 380));
    });
    ASSERT_NE(nullptr, shot);
    // The title area lies 2 inside the left, top and right edges of the window and is 17 high,
    // from 52 to 69.
    EXPECT_EQ(core::rect<s32>(102, 52, 348, 69), title);

    struct Place {
        const char* what;
        int x, y;
        unsigned rgb;
        // Passed to near() as the allowed colour difference; 0 is used where an exact colour is
        // expected.
        int tolerance;
    };
    // Body samples map to the texture by subtracting the window origin (100, 50) and wrapping at
    // 100: (345, 85) gives (245, 35), so texture pixel (45, 35). Lower right corners are
    // exclusive, so the right frame line is at 349 and the bottom one at 299. The title bar runs
    // from the white passed in to 0x333333, the value darkTitleColor gives for white.
    const Place places[] = {
        {"body, first tile", 105, 85, ktest::Texture1Pixel(5, 35), 2},
        {"body, second tile repeats the top-left square", 205, 85, ktest::Texture1Pixel(5, 35), 2},
        {"body, cut last column", 345, 85, ktest::Texture1Pixel(45, 35), 2},
        {"body, second row", 120, 160, ktest::Texture1Pixel(20, 10), 2},
        {"frame light, left edge", 100, 150, 0xB9B989, 0},
        {"frame light, top edge", 200, 50, 0xB9B989, 0},
        {"frame dark, right edge", 349, 150, 0x5D5D3D, 0},
        {"frame dark, bottom edge", 200, 299, 0x5D5D3D, 0},
        {"title bar, left end", 102, 60, 0xFFFFFF, 6},
        {"title bar, right end", 347, 60, 0x333333, 6},
        {"below the title bar", 105, 69, ktest::Texture1Pixel(5, 19), 2},
        {"raised button, top of face", 540, 101, 0x5D5D3D, 6},
        {"raised button, bottom of face", 540, 127, 0x94946A, 6},
        {"raised button, outer right line", 579, 115, 0x141414, 3},
        {"raised button, top-left highlight", 500, 100, 0x717171, 3},
        {"pressed button, top-left", 600, 100, 0x515151, 3},
        {"pressed button, outer right line", 679, 115, 0x656565, 3},
        {"pressed button, face", 640, 102, 0x5D5D3D, 6},
        {"menu body", 550, 225, 0xD2D2D2, 0},
        {"menu top line", 550, 200, 0x030E2A, 3},
        {"tool bar body", 660, 220, 0x535353, 3},
        {"transparent body alpha 0 keeps its frame", 450, 320, 0xB9B989, 0},
        {"transparent body alpha 0", 470, 320, 0x000000, 0},
        {"sunken pane, background", 130, 420, 0x0000FF, 0},
        {"sunken pane, translucent lines over one another", 101, 420, 0x6E6E6E, 3},
        {"flat pane without fill: inside untouched", 230, 420, 0x000000, 0},
        {"flat pane, left edge in colour 1", 200, 420, 0x333333, 3},
        {"tab button face", 630, 315, 0x535353, 3},
        {"tab body area", 720, 350, 0x535353, 3},
        {"tab body starts below a button row", 720, 320, 0x000000, 0},
    };
    // EXPECT rather than ASSERT lets one run report each wrong place, named by its trace.
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, p.x, p.y), p.rgb, p.tolerance))
            << std::hex << CGuiTestDevice::rgb(shot, p.x, p.y) << " want " << p.rgb;
    }
    // The image from frame() belongs to the test, which has to release it.
    shot->drop();
}

TEST_F(CGUIKestruneSkinTest, StandardWindowAndButtonWearTheSkin)
{
    // No skin method is called here: the elements must reach the skin through the environment's
    // own drawing.
    gui.env->addWindow(core::rect<s32>(100, 100, 400, 400), false, L"Skinned", nullptr, 5);
    gui.env->addButton(core::rect<s32>(500, 100, 580, 130), nullptr, 6, L"OK");
    video::IImage* shot = gui.frame("CGUIKestruneSkinTest_window");
    ASSERT_NE(nullptr, shot);
    // The offset from the window origin is (50, 150), which wraps to texture pixel (50, 50).
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 150, 250), ktest::Texture1Pixel(50, 50), 2))
        << std::hex << CGuiTestDevice::rgb(shot, 150, 250);
    EXPECT_EQ(0xB9B989u, CGuiTestDevice::rgb(shot, 100, 250));
    EXPECT_EQ(0x5D5D3Du, CGuiTestDevice::rgb(shot, 399, 250));
    // Three pixels inside the button's last column, 579, so the sample misses the right edge lines
    // and hits the top of the face, with the same colour as the raised pane in the test above.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 579 - 3, 101), 0x5D5D3D, 6));
    shot->drop();
}

} // namespace
