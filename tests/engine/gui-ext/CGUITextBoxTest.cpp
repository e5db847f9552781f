/*
 * Checks a text box that builds its own scroll bar, background, shadow and text elements and moves
 * the text by shifting the text element upwards. Scrolling can count lines or pixels, and the
 * tests compare the bar's range with the element's position in both modes. They also cover the
 * rebuild after a resize, the switch of the bar's side, and the rule that bar events stay inside
 * the box.
 */
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIStaticBackground.h"

#include "engine/gui/IGUIScrollBar.h"
#include "engine/gui/IGUIStaticText.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// Twenty short lines.
const wchar_t* const TwentyLines =
    L"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\nl13\nl14\nl15\nl16\nl17\nl18\nl19\nl20";

class CGUITextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        // Line counts and offsets in the tests derive from this measured height, so they hold for
        // whatever font the device loads.
        line = gui.font->getDimension(L"A").height;
        ASSERT_GT(line, 0);
        parent = new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(0, 0, 800, 600));
        parent->drop();
        // The box is 300 x 100 pixels with a bar 10 pixels wide, which leaves 290 for the text.
        box = new CGUITextBox(gui.font, L"", gui.env, core::rect<s32>(100, 100, 400, 200), parent, 23, true, 10);
        box->drop();
    }
    // 0 when the text is at its start, and negative once it is scrolled.
    s32 textTop() const { return box->getTextElement()->getRelativePosition().upperLeft.y; }

    CGuiTestDevice gui;
    s32 line = 0;
    ktest::CRecordingParent* parent = nullptr;
    CGUITextBox* box = nullptr;
};

TEST_F(CGUITextBoxTest, ChildrenAndScrollRanges)
{
    EXPECT_EQ(EGUIET_TEXT_BOX, box->getType());
    ASSERT_EQ(4u, box->getChildren().size());
    EXPECT_EQ(box->getScrollBar(), box->getChildren().getFirst()->element);
    EXPECT_EQ(core::rect<s32>(290, 0, 300, 100), box->getScrollBar()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(0, 0, 290, 100), box->getBackground()->getRelativePosition());
    // The shadow has the size of the text area, moved by one pixel right and down.
    EXPECT_EQ(core::rect<s32>(1, 1, 291, 101), box->getShadowElement()->getRelativePosition());
    EXPECT_EQ(100 / line, box->getNumViewableLines());

    box->setText(TwentyLines);
    // Whole lines only. With a line of 14 pixels, 100 / 14 gives 7 visible lines.
    const s32 visible = 100 / line;
    // Despite its name, the getter gives the lines left to scroll, not the lines in the text: 20 -
    // 7 = 13 in that example.
    EXPECT_EQ(20 - visible, box->getNumTotalLines());
    box->setVisibleText(20 - visible);
    EXPECT_EQ(-(20 - visible) * line, textTop());
    EXPECT_EQ(1 - (20 - visible) * line, box->getShadowElement()->getRelativePosition().upperLeft.y);
    // Scrolling raises the top edge alone. The bottom edge stays at the box's height, so the
    // element gets taller as it moves up.
    EXPECT_EQ(100, box->getTextElement()->getRelativePosition().lowerRight.y);

    // In pixel mode the range is the text's height less the box's: 20 * 14 - 100 = 180 with
    // 14-pixel lines. No rounding to whole lines takes place.
    EXPECT_EQ(20 * line - 100, box->setScrollModeLines(false));
    box->scrollToBottom();
    EXPECT_EQ(-(20 * line - 100), textTop());
    EXPECT_EQ(20 - visible, box->setScrollModeLines(true));

    box->limitNumViewableLines(3);
    box->scrollToBottom();
    box->setText(TwentyLines);
    // The limit replaces the number of lines that would fit: 20 - 3 = 17.
    EXPECT_EQ(17, box->getNumTotalLines());
    EXPECT_EQ(0, textTop()) << "a new text shows from the top";
    EXPECT_EQ(0, box->getScrollBar()->getPos());
}

TEST_F(CGUITextBoxTest, SidesAndRebuild)
{
    box->setText(TwentyLines);
    box->setVisibleText(2);
    box->setScrollbarRight(false);
    EXPECT_FALSE(box->isScrollbarRight());
    EXPECT_EQ(core::rect<s32>(0, 0, 10, 100), box->getScrollBar()->getRelativePosition());
    // The top is 0 although two lines were scrolled away before: switching sides puts the text
    // back to its start.
    EXPECT_EQ(core::rect<s32>(10, 0, 300, 100), box->getTextElement()->getRelativePosition());
    EXPECT_EQ(core::rect<s32>(11, 1, 301, 101), box->getShadowElement()->getRelativePosition());
    box->setScrollbarRight(true);
    EXPECT_EQ(core::rect<s32>(0, 0, 290, 100), box->getTextElement()->getRelativePosition());

    // Held, so that the new bar can't be given the old one's address.
    IGUIScrollBar* before = box->getScrollBar();
    before->grab();
    // A new size of 200 x 200 makes the box build its elements anew, so element pointers fetched
    // earlier must be fetched again.
    box->setRelativePosition(core::rect<s32>(50, 50, 250, 250));
    EXPECT_NE(before, box->getScrollBar());
    EXPECT_EQ(nullptr, before->getParent()) << "the old bar left the box";
    before->drop();
    // Still four, so the old elements were taken out and not left beside the new ones. The text is
    // carried over.
    EXPECT_EQ(4u, box->getChildren().size());
    EXPECT_EQ(core::rect<s32>(190, 0, 200, 200), box->getScrollBar()->getRelativePosition());
    EXPECT_STREQ(TwentyLines, box->getTextElement()->getText());
}

TEST_F(CGUITextBoxTest, AbsorbsEventsAndFollowsItsBar)
{
    box->setText(TwentyLines);
    box->setOverrideColor(video::SColor(0xFFFFFF00u));
    box->setBackgroundColor(video::SColor(0xFF000080u));
    // Forgets the events so far, so that the loop below sees only what the click on the bar
    // caused.
    parent->events.clear();
    // The bar's lower arrow, clicked with the mouse.
    gui.click(395, 195);
    EXPECT_GT(box->getScrollBar()->getPos(), 0);
    // The box is in line mode, so one step of the bar moves the text by a full line height.
    EXPECT_EQ(-box->getScrollBar()->getPos() * line, textTop());
    for (const SEvent& e : parent->events)
        EXPECT_NE(EK_GUI_EVENT, e.Kind) << "the box passes nothing up";
    video::IImage* shot = gui.frame("CGUITextBoxTest");
    ASSERT_NE(nullptr, shot);
    // Left of the bar, which starts at 390, and right of the short lines.
    EXPECT_EQ(0x000080u, CGuiTestDevice::rgb(shot, 380, 150)) << "background";
    int yellow = 0, black = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 140; ++x) {
            const unsigned c = CGuiTestDevice::rgb(shot, x, y);
            yellow += CGuiTestDevice::near(c, 0xFFFF00u, 0x40);
            black += c == 0;
        }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(black, 20) << "shadow";
    shot->drop();
}

} // namespace
