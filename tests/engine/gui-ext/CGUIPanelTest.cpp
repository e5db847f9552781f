/*
 * Checks how a scrolling panel sizes its client area, shows its bars, follows growing content and
 * clips its children. Coloured backgrounds serve as children, so a pixel of the captured frame
 * tells which child shows there. Bars and scroll position are brought up to date by drawing, so
 * the tests draw one or more frames before they read them.
 */
#include "engine/gui-ext/CGUIPanel.h"
#include "engine/gui-ext/CGUIStaticBackground.h"

#include "engine/gui/IGUIScrollBar.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

class CGUIPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
    }
    // A panel of 636 x 81 pixels with the vertical bar forced on and the horizontal one forced
    // off. It is dropped right away, so the returned pointer holds only as long as the panel stays
    // under the root.
    CGUIPanel* logPanel()
    {
        CGUIPanel* panel = new CGUIPanel(gui.env, gui.env->getRootGUIElement(), 40, core::rect<s32>(7, 511, 643, 592),
                                         false, ES_SBM_ALWAYS_VISIBLE, ES_SBM_ALWAYS_INVISIBLE);
        panel->drop();
        return panel;
    }
    // Adds an opaque, filled rectangle in coordinates relative to the panel. The panel holds the
    // reference after the drop.
    CGUIStaticBackground* child(CGUIPanel* panel, const core::rect<s32>& r, u32 colour)
    {
        CGUIStaticBackground* c = new CGUIStaticBackground(gui.env, panel, -1, r);
        c->setBackgroundColor(video::SColor(colour));
        c->drop();
        return c;
    }
    CGuiTestDevice gui;
};

TEST_F(CGUIPanelTest, ClientAreaAndFitting)
{
    CGUIPanel* panel = logPanel();
    EXPECT_EQ(EGUIET_PANEL, panel->getType());
    EXPECT_EQ(40, panel->getVScrollBar()->getID());
    // 636 less 16 for the vertical bar. The height is 81 - 16 - 5 = 60, since room for the
    // horizontal bar is still taken off before the first frame.
    EXPECT_EQ(620, panel->getClientArea().getWidth());
    EXPECT_EQ(60, panel->getClientArea().getHeight());
    CGUIStaticBackground* text = child(panel, core::rect<s32>(0, 0, 686, 131), 0xFF0000FFu);
    CGUIStaticBackground* inside = child(panel, core::rect<s32>(0, 0, 100, 20), 0xFF00FF00u);
    panel->setChildMargin(core::dimension2d<s32>(2, 4));
    panel->fitChildrenToPanel();
    // The margin comes off the client area: 620 - 2 = 618 and 60 - 4 = 56. Fitting shrinks what is
    // too large and leaves the smaller child alone.
    EXPECT_EQ(core::rect<s32>(0, 0, 618, 56), text->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(0, 0, 100, 20), inside->getRelativePosition()) << "not widened";
    video::IImage* shot = gui.frame("CGUIPanelTest_log");
    ASSERT_NE(nullptr, shot);
    // Drawing hides the horizontal bar and gives its 16 pixels back: 60 + 16 = 76. The fitted
    // children keep the size they got from the smaller area.
    EXPECT_FALSE(panel->getHScrollBar()->isVisible());
    EXPECT_EQ(620, panel->getClientArea().getWidth());
    EXPECT_EQ(76, panel->getClientArea().getHeight());
    // The later child lies on top where the two overlap; further right the blue one shows.
    EXPECT_EQ(0x00FF00u, CGuiTestDevice::rgb(shot, 10, 515));
    EXPECT_EQ(0x0000FFu, CGuiTestDevice::rgb(shot, 300, 560));
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 300, 570)) << "child ends at 56";
    shot->drop();
}

TEST_F(CGUIPanelTest, FollowsTheBottomUntilTheUserScrolls)
{
    CGUIPanel* panel = logPanel();
    CGUIStaticBackground* content = child(panel, core::rect<s32>(0, 0, 600, 200), 0xFF0000FFu);
    // Row 196 of the content in yellow: at the bottom of the view once scrolled down.
    CGUIStaticBackground* mark = child(panel, core::rect<s32>(0, 190, 600, 200), 0xFFFFFF00u);
    // Each frame draws with the position the frame before left.
    gui.show("CGUIPanelTest_follow1");
    gui.show("CGUIPanelTest_follow2");
    video::IImage* shot = gui.frame("CGUIPanelTest_follow3");
    ASSERT_NE(nullptr, shot);
    // Content of 200 rows less a client height of 76 leaves 124 to scroll, and without user input
    // the panel goes to that end.
    EXPECT_EQ(124, panel->getVScrollBar()->getMax());
    EXPECT_EQ(124, panel->getVScrollBar()->getPos());
    // The view shows content rows 124 to 199 at 511 to 586.
    EXPECT_EQ(0xFFFF00u, CGuiTestDevice::rgb(shot, 300, 511 + 190 - 124 + 2));
    EXPECT_EQ(0x0000FFu, CGuiTestDevice::rgb(shot, 300, 520));
    shot->drop();

    // A wheel turn over the panel: the view stays put while the content grows.
    gui.moveTo(300, 540);
    // Button 4 is the wheel turned up in X11, so the position must fall below the maximum.
    gui.client.button(4, true);
    gui.client.button(4, false);
    gui.pump();
    EXPECT_TRUE(panel->hasUserScrolled());
    // The exact step of the wheel is left open; what counts is that this position survives the
    // growth.
    const s32 pos = panel->getVScrollBar()->getPos();
    EXPECT_LT(pos, 124);
    core::rect<s32> grown = content->getRelativePosition();
    grown.lowerRight.y = 300;
    content->setRelativePosition(grown);
    content->updateAbsolutePosition();
    gui.show("CGUIPanelTest_follow4");
    gui.show("CGUIPanelTest_follow6");
    // The range follows the new height, 300 - 76 = 224, while the position stays where the user
    // left it.
    EXPECT_EQ(224, panel->getVScrollBar()->getMax());
    EXPECT_EQ(pos, panel->getVScrollBar()->getPos());
    panel->scrollToBottom();
    EXPECT_FALSE(panel->hasUserScrolled());
    // The new position is read after another frame has been drawn.
    gui.show("CGUIPanelTest_follow6");
    EXPECT_EQ(224, panel->getVScrollBar()->getPos());
    (void)mark;
}

TEST_F(CGUIPanelTest, BarModes)
{
    struct Row {
        E_SCROLL_BAR_MODE mode;
        s32 contentHeight;
        bool visible;
        s32 max;
    };
    // Content of 200 rows exceeds the 55 visible ones by 145. A hidden bar keeps a maximum of 0
    // even when the content is too tall.
    const Row rows[] = {
        {ES_SBM_AUTO, 200, true, 200 - 55},
        {ES_SBM_AUTO, 20, false, 0},
        {ES_SBM_ALWAYS_INVISIBLE, 200, false, 0},
        {ES_SBM_ALWAYS_VISIBLE, 20, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        CGUIPanel* panel = new CGUIPanel(gui.env, gui.env->getRootGUIElement(), -1, core::rect<s32>(100, 100, 300, 176),
                                         false, row.mode, ES_SBM_ALWAYS_INVISIBLE);
        child(panel, core::rect<s32>(0, 0, 100, row.contentHeight), 0xFF0000FFu);
        gui.show("CGUIPanelTest_modes");
        // The client area is 76 - 16 (the horizontal bar at first) - 5 = 55 high in the first frame.
        EXPECT_EQ(row.visible, panel->getVScrollBar()->isVisible());
        EXPECT_EQ(row.max, panel->getVScrollBar()->getMax());
        // The test still holds its creation reference here, so it detaches the panel from the root
        // and then drops it. This also keeps one row's panel out of the next row's frame.
        panel->remove();
        panel->drop();
    }
}

TEST_F(CGUIPanelTest, BorderShiftsChildrenRightAndClipsTheTop)
{
    CGUIPanel* panel = new CGUIPanel(gui.env, gui.env->getRootGUIElement(), -1, core::rect<s32>(100, 100, 300, 200),
                                     true, ES_SBM_ALWAYS_INVISIBLE, ES_SBM_ALWAYS_INVISIBLE);
    panel->drop();
    child(panel, core::rect<s32>(0, 0, 50, 50), 0xFFFF0000u);
    gui.show("CGUIPanelTest_border1");
    video::IImage* shot = gui.frame("CGUIPanelTest_border2");
    ASSERT_NE(nullptr, shot);
    // The child's 50 columns appear at 102 to 151 instead of 100 to 149: the border moves them 2
    // pixels to the right.
    EXPECT_EQ(0xFF0000u, CGuiTestDevice::rgb(shot, 102, 120));
    EXPECT_EQ(0xFF0000u, CGuiTestDevice::rgb(shot, 151, 120));
    EXPECT_NE(0xFF0000u, CGuiTestDevice::rgb(shot, 152, 120));
    EXPECT_NE(0xFF0000u, CGuiTestDevice::rgb(shot, 120, 101)) << "the client area's top clips";
    // Row 102 is the first one the client area lets through; row 101 above it is cut off.
    EXPECT_EQ(0xFF0000u, CGuiTestDevice::rgb(shot, 120, 102));
    shot->drop();
}

} // namespace
