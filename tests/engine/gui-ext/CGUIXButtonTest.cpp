/*
 * Checks a button with separate pictures for its normal, pressed and hovered states, as well as
 * its push mode, its key handling and its caption colour. Each picture is a plain colour cut from
 * one sheet, so a single pixel tells which state was drawn. Clicks are counted at the recording
 * parent, which receives what the button reports.
 */
#include "engine/gui-ext/CGUIXButton.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// A sheet of three 28 x 28 pictures side by side: red (normal), blue (pressed), green (hovered).
unsigned SheetPixel(int x, int)
{
    // The columns from 84 to 127 are green too, but no source rectangle reaches them.
    return x < 28 ? 0xFF0000u : x < 56 ? 0x0000FFu : 0x00FF00u;
}

// Writes the sheet to disk and loads it back through the driver, then puts a button of 36 x 36
// pixels with three pictures on a recording parent.
class CGUIXButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        ASSERT_TRUE(ktest::WriteBytes("Graphics/xbutton.bmp", ktest::MakeBmp24(128, 32, SheetPixel)));
        sheet = gui.driver->getTexture("Graphics/xbutton.bmp");
        ASSERT_NE(nullptr, sheet);
        parent = new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(0, 0, 800, 600));
        parent->drop();
        // Unlike the button without a parent further down, this one is not dropped by the test:
        // the parent keeps it.
        button = new CGUIXButton(gui.env, parent, 666, core::rect<s32>(100, 100, 136, 136), false,
                                 video::SColor(0xFFFF0000u));
        button->setImage(sheet, core::rect<s32>(0, 0, 28, 28));
        button->setPressedImage(sheet, core::rect<s32>(28, 0, 56, 28));
        button->setHoveredImage(sheet, core::rect<s32>(56, 0, 84, 28));
    }
    // The colour at the centre of the button's picture, after one frame named name.
    unsigned picture(const char* name)
    {
        video::IImage* shot = gui.frame(name);
        // The centre is 100 + 36 / 2 = 118. The value for a failed frame equals none of the
        // sheet's colours, so the comparison fails instead of reading a null image.
        const unsigned c = shot ? CGuiTestDevice::rgb(shot, 118, 118) : 0xDEAD;
        if (shot)
            shot->drop();
        return c;
    }
    int clicks() const { return parent->count(EGET_BUTTON_CLICKED, button); }

    CGuiTestDevice gui;
    video::ITexture* sheet = nullptr;
    ktest::CRecordingParent* parent = nullptr;
    CGUIXButton* button = nullptr;
};

TEST_F(CGUIXButtonTest, DrawsItsThreePicturesAndReportsOneClick)
{
    EXPECT_EQ(EGUIET_X_BUTTON, button->getType());
    // The pointer is moved away first, so that the hovered picture can't be drawn.
    gui.moveTo(400, 400);
    EXPECT_EQ(0xFF0000u, picture("CGUIXButtonTest_normal"));
    gui.moveTo(110, 110);
    EXPECT_EQ(0x00FF00u, picture("CGUIXButtonTest_hovered"));
    gui.press(110, 110);
    EXPECT_TRUE(button->isPressed());
    // The pointer is still over the button, so the pressed picture takes precedence over the
    // hovered one.
    EXPECT_EQ(0x0000FFu, picture("CGUIXButtonTest_pressed"));
    EXPECT_EQ(0, clicks());
    // The release need not hit the pixel that was pressed; being inside the button is enough.
    gui.release(112, 112);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(1, clicks());
    // The picture is centred: a 28-pixel picture on a 36-pixel button leaves 4 pixels of pane.
    video::IImage* shot = gui.frame("CGUIXButtonTest_released");
    ASSERT_NE(nullptr, shot);
    // Still hovered, hence green. The picture covers 104 to 131, so 103 and 132 are the first
    // pixels outside.
    EXPECT_EQ(0x00FF00u, CGuiTestDevice::rgb(shot, 104, 104));
    EXPECT_NE(0x00FF00u, CGuiTestDevice::rgb(shot, 103, 104));
    EXPECT_NE(0x00FF00u, CGuiTestDevice::rgb(shot, 132, 120));
    shot->drop();
}

TEST_F(CGUIXButtonTest, PushButtonTogglesAndReleaseOutsideSendsNothing)
{
    button->setIsPushButton(true);
    gui.click(110, 110);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(1, clicks());
    gui.press(110, 110);
    // Released outside, so the button keeps the state it had before the press and reports nothing.
    gui.release(300, 300);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(1, clicks());
    gui.click(110, 110);
    // Switching off with the mouse is reported just like switching on.
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(2, clicks());
}

TEST_F(CGUIXButtonTest, SpaceOnAPushButton)
{
    button->setIsPushButton(true);
    gui.moveTo(110, 110);
    // The key must find the button focused. The focus is set again before the second tap, so that
    // tap doesn't depend on where the first one left it.
    gui.env->setFocus(button);
    gui.tap(XK_space);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(1, clicks());
    gui.env->setFocus(button);
    gui.tap(XK_space);
    EXPECT_FALSE(button->isPressed());
    // With keys the state after the press decides: the second press switches the button off, so
    // its release has nothing to report. A mouse click reports both ways.
    EXPECT_EQ(1, clicks()) << "releasing Space on a released push button sends nothing";
}

TEST_F(CGUIXButtonTest, DisabledButtonPassesClicksOn)
{
    button->setEnabled(false);
    gui.click(110, 110);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(0, clicks());
    int mouse = 0;
    for (const SEvent& e : parent->events)
        mouse += e.Kind == EK_MOUSE_INPUT;
    // At least the press and the release; pointer moves may add more.
    EXPECT_GE(mouse, 2);
}

TEST_F(CGUIXButtonTest, SamePictureWhenPressedMovesOnePixel)
{
    CGUIXButton* single = new CGUIXButton(gui.env, parent, 1, core::rect<s32>(200, 100, 236, 136), true, 0);
    single->setImage(sheet, core::rect<s32>(0, 0, 28, 28));
    single->setPressed(true);
    video::IImage* shot = gui.frame("CGUIXButtonTest_samepicture");
    ASSERT_NE(nullptr, shot);
    EXPECT_NE(0xFF0000u, CGuiTestDevice::rgb(shot, 204, 104));
    // Centred, the picture would start at 204. With no pressed picture of its own it is moved by
    // one pixel each way and covers 205 to 232.
    EXPECT_EQ(0xFF0000u, CGuiTestDevice::rgb(shot, 205, 105));
    EXPECT_EQ(0xFF0000u, CGuiTestDevice::rgb(shot, 232, 132));
    shot->drop();
}

TEST_F(CGUIXButtonTest, WithoutParentTheCreatorKeepsIt)
{
    CGUIXButton* loose = new CGUIXButton(gui.env, nullptr, 3, core::rect<s32>(0, 0, 10, 10), false, 0);
    EXPECT_EQ(EGUIET_X_BUTTON, loose->getType());
    SEvent key;
    // The event is built by hand and given straight to the button, which is in no element tree
    // that could route it.
    key.Kind = EK_KEY_INPUT;
    key.Key.Char = L' ';
    key.Key.KeyCode = static_cast<EVIRTUAL_KEY>(32);
    key.Key.Pressed = true;
    key.Key.Shift = key.Key.Control = false;
    EXPECT_TRUE(loose->OnEvent(key));
    key.Key.Pressed = false;
    EXPECT_TRUE(loose->OnEvent(key)) << "a click with no parent to tell";
    // With no parent to hold it, the creator's reference is the one to give back.
    loose->drop();
}

TEST_F(CGUIXButtonTest, CaptionTakesTheHoverColourWhileHovered)
{
    CGUIXButton* captioned = new CGUIXButton(gui.env, parent, 2, core::rect<s32>(300, 100, 400, 130), false,
                                             video::SColor(0xFFFF0000u));
    captioned->setText(L"Go on");
    // Counts nearly pure red pixels within the captioned button alone. The fixture's button has a
    // red picture too, but it lies left of x 300 and isn't counted.
    auto redInk = [&](const char* name) {
        video::IImage* shot = gui.frame(name);
        int red = 0;
        for (int y = 100; y < 130; ++y)
            for (int x = 300; x < 400; ++x)
                red += CGuiTestDevice::near(CGuiTestDevice::rgb(shot, x, y), 0xFF0000, 0x30);
        shot->drop();
        return red;
    };
    gui.moveTo(600, 400);
    EXPECT_EQ(0, redInk("CGUIXButtonTest_caption"));
    gui.moveTo(380, 115);
    EXPECT_GT(redInk("CGUIXButtonTest_caption_hovered"), 5);
    // The pointer stays where it was, so the colour changes because of the disabled state and
    // nothing else.
    captioned->setEnabled(false);
    EXPECT_EQ(0, redInk("CGUIXButtonTest_caption_disabled")) << "disabled: skin colour 9 even while hovered";
}

} // namespace
