/*
 * Checks where tool bars are placed, how their buttons are laid out and what is drawn with and
 * without a skin. New bars are compared with the full-width elements already under the same
 * parent, while the button test clicks computed centres and reads the events, the pressed state
 * and pixels.
 */
#include <gtest/gtest.h>

#include "engine/IImage.h"
#include "engine/gui/CGUIToolBar.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIContextMenu.h"
#include "engine/gui/IGUIImage.h"

#include "common/WidgetTestDevice.h"

namespace {

using eng::s32;
using eng::core::rect;
namespace gui = eng::gui;

TEST(CGUIToolBarTest, StacksBelowFullWidthBars)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    const s32 h = dev.skin->getSize(gui::EGDS_MENU_HEIGHT);
    dev.env->addListBox(rect<s32>(0, 0, 400, 300)); // not the full width: ignored
    gui::IGUIToolBar* first = dev.env->addToolBar();
    EXPECT_EQ(first->getAbsolutePosition(), rect<s32>(0, 0, 800, h));
    // The first bar occupies 0 to h, so the second starts at h and ends at 2 * h.
    gui::IGUIToolBar* second = dev.env->addToolBar();
    EXPECT_EQ(second->getAbsolutePosition(), rect<s32>(0, h, 800, 2 * h));

    // Below a menu bar spanning a full-screen parent.
    gui::IGUIElement* panel = dev.env->addImage(rect<s32>(0, 0, 800, 600));
    gui::IGUIContextMenu* bar = dev.env->addMenu(panel);
    bar->addItem(L"File");
    gui::IGUIToolBar* below = dev.env->addToolBar(panel);
    EXPECT_EQ(below->getRelativePosition().upperLeft.y, bar->getRelativePosition().lowerRight.y);
    EXPECT_EQ(below->getRelativePosition().getWidth(), 800);
}

TEST(CGUIToolBarTest, ButtonsInARowReportClicks)
{
    ktest::CWidgetDevice dev;
    KESTRUNE_OPEN_WIDGET_DEVICE(dev);
    gui::IGUIToolBar* bar = dev.env->addToolBar();
    gui::IGUIButton* a = bar->addButton(21, L"A");
    // Null text reads back as an empty string, and the last argument makes this a push button.
    gui::IGUIButton* b = bar->addButton(22, nullptr, nullptr, nullptr, true);
    gui::IGUIButton* c = bar->addButton(23);
    EXPECT_EQ(a->getRelativePosition(), rect<s32>(8, 2, 31, 24));
    // 23 x 22 each, 3 pixels apart.
    EXPECT_EQ(b->getRelativePosition(), rect<s32>(34, 2, 57, 24));
    // Each button starts 26 pixels after the one before: 8, 34, 60.
    EXPECT_EQ(c->getRelativePosition(), rect<s32>(60, 2, 83, 24));
    EXPECT_STREQ(a->getText(), L"A");
    EXPECT_STREQ(b->getText(), L"");
    EXPECT_EQ(b->getID(), 22);

    // The bar sits at the window's origin, so button positions are window positions: the middle of
    // (8, 2) - (31, 24) is (19, 13).
    dev.click(19, 13);
    EXPECT_EQ(dev.events.count(gui::EGET_BUTTON_CLICKED, a), 1) << "through the bar to the game";
    dev.click(45, 13);
    EXPECT_TRUE(b->isPressed()) << "a push button stays down";

    eng::video::IImage* shot = dev.frame("gui_tool_bar");
    ASSERT_NE(shot, nullptr);
    EXPECT_NE(dev.rgb(shot, 400, 10), 0u) << "the bar spans the width";
    shot->drop();

    // Without a skin neither the bar nor its buttons are drawn.
    dev.skin->grab();
    dev.env->setSkin(nullptr);
    shot = dev.frame(nullptr);
    // The skin goes back before the image is checked, so a failed assertion can't leave the device
    // without one.
    dev.env->setSkin(dev.skin);
    dev.skin->drop();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(dev.rgb(shot, 400, 10), 0u);
    EXPECT_EQ(dev.rgb(shot, 19, 13), 0u);
    shot->drop();
}

} // namespace
