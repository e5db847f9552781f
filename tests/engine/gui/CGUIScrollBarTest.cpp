/*
 * Drives scroll bars with clicks, wheel turns and drags and checks the position, the thumb and the
 * change reports. The bars sit under an event log covering the 800 by 600 screen, which counts the
 * reports its children send up. Events posted to the environment go by pointer position and focus,
 * as in normal use, while those given straight to OnEvent test the bar's own state whatever the
 * routing. Many tests use a vertical bar 20 px wide and 200 px long, so their numbers can be
 * compared.
 */
#include "engine/gui/CGUIScrollBar.h"

#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"

#include <gtest/gtest.h>

#include "common/InputWidgetSupport.h"

#include <string>

namespace {

using namespace eng;
using core::rect;
using gui::CGUIScrollBar;
using ktest::Key;
using ktest::Mouse;

// Holds an environment with an event log under its root; bars made by the helper are children of
// that log.
class CGUIScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_log = new ktest::CEventLog(m_gui.env, m_gui.env->getRootGUIElement(), rect<s32>(0, 0, 800, 600));
        // The root element keeps the log alive, so the creating reference can go at once and m_log
        // is only a borrowed pointer.
        m_log->drop();
    }

    // A bar under the event log; the log owns it.
    CGUIScrollBar* bar(bool horizontal, const rect<s32>& r)
    {
        CGUIScrollBar* b = new CGUIScrollBar(horizontal, m_gui.env, m_log, 7, r);
        b->drop();
        return b;
    }
    bool post(const SEvent& e) { return m_gui.env->postEventFromUser(e); }
    void click(s32 x, s32 y)
    {
        post(Mouse(MK_LEFT_DOWN, x, y));
        post(Mouse(MK_LEFT_UP, x, y));
    }
    // Counts the reports from b since the log was last cleared, so tests either compare running
    // totals or clear the log first.
    int scrolled(const CGUIScrollBar* b) const { return m_log->count(gui::EGET_SCROLL_BAR_CHANGED, b); }

    ktest::CNullGui m_gui;
    ktest::CEventLog* m_log = nullptr;
};

TEST_F(CGUIScrollBarTest, NewBarAndItsArrowButtons)
{
    // The arrows are squares as wide as the bar's breadth, one at each end. The vertical bar is 20
    // px wide, giving 50 to 70 and 230 to 250; the horizontal one is 16 px high, giving 10 to 26
    // and 194 to 210.
    struct {
        bool horizontal;
        rect<s32> r;
        rect<s32> up, down;
        const wchar_t* upIcon;
        const wchar_t* downIcon;
    } rows[] = {
        {false, rect<s32>(100, 50, 120, 250), rect<s32>(100, 50, 120, 70), rect<s32>(100, 230, 120, 250),
         gui::GUI_ICON_CURSOR_UP, gui::GUI_ICON_CURSOR_DOWN},
        {true, rect<s32>(10, 300, 210, 316), rect<s32>(10, 300, 26, 316), rect<s32>(194, 300, 210, 316),
         gui::GUI_ICON_CURSOR_LEFT, gui::GUI_ICON_CURSOR_RIGHT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.horizontal ? "horizontal" : "vertical");
        CGUIScrollBar* b = bar(row.horizontal, row.r);
        EXPECT_EQ(gui::EGUIET_SCROLL_BAR, b->getType());
        EXPECT_EQ(100, b->getMax());
        EXPECT_EQ(0, b->getPos());
        ASSERT_NE(nullptr, b->getUpButton());
        EXPECT_EQ(gui::EGUIET_BUTTON, b->getUpButton()->getType());
        EXPECT_EQ(row.up, b->getUpButton()->getAbsolutePosition());
        EXPECT_EQ(row.down, b->getDownButton()->getAbsolutePosition());
        EXPECT_EQ(std::wstring(row.upIcon), b->getUpButton()->getText());
        EXPECT_EQ(std::wstring(row.downIcon), b->getDownButton()->getText());
        // The arrows do not take over the bar's ID, which is 7 here.
        EXPECT_EQ(-1, b->getUpButton()->getID());
        EXPECT_EQ(2u, b->getChildren().getSize());
    }
}

TEST_F(CGUIScrollBarTest, MadeByTheEnvironment)
{
    // A null parent puts the bar under the root element.
    gui::IGUIScrollBar* b = m_gui.env->addScrollBar(true, rect<s32>(10, 20, 110, 36), nullptr, 9);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(m_gui.env->getRootGUIElement(), b->getParent());
    EXPECT_EQ(1, b->getReferenceCount()) << "the parent holds the only reference";
    EXPECT_EQ(gui::EGUIET_SCROLL_BAR, b->getType());
    EXPECT_EQ(9, b->getID());
    EXPECT_EQ(rect<s32>(10, 20, 110, 36), b->getAbsolutePosition());
}

TEST_F(CGUIScrollBarTest, NoClipBarKeepsItsWholeRectangle)
{
    ktest::CEventLog* small = new ktest::CEventLog(m_gui.env, m_log, rect<s32>(100, 100, 150, 150));
    small->drop();
    // Relative to the small log, 40 to 60 by 0 to 100 becomes 140 to 160 by 100 to 200 on the
    // screen. The log ends at 150 both ways, so the clipped bar keeps 140 to 150 by 100 to 150,
    // while the other keeps the whole rectangle.
    CGUIScrollBar* clipped = new CGUIScrollBar(false, m_gui.env, small, -1, rect<s32>(40, 0, 60, 100));
    clipped->drop();
    CGUIScrollBar* free = new CGUIScrollBar(false, m_gui.env, small, -1, rect<s32>(40, 0, 60, 100), true);
    free->drop();
    EXPECT_EQ(rect<s32>(140, 100, 150, 150), clipped->getClippingRect());
    EXPECT_EQ(rect<s32>(140, 100, 160, 200), free->getClippingRect());
    // Moving the parent must also refresh the clipping rectangle of a bar that is not clipped by
    // it.
    small->move(core::vector2d<s32>(10, 0));
    EXPECT_EQ(rect<s32>(150, 100, 170, 200), free->getClippingRect());
    EXPECT_EQ(rect<s32>(150, 180, 170, 200), free->getDownButton()->getClippingRect())
        << "its arrows are not clipped either";
}

TEST_F(CGUIScrollBarTest, PositionMaximumAndThumb)
{
    // The two arrows and the thumb take 3 * 20 = 60 px, leaving 140 px of travel. The thumb's
    // centre is counted from the end of the first arrow as pos * 140 / max + 10, truncated, and so
    // runs from 10 to 150.
    CGUIScrollBar* b = bar(false, rect<s32>(100, 50, 120, 250)); // breadth 20, length 200
    struct {
        s32 max, pos;
        s32 wantMax, wantPos, wantCentre;
        bool arrowsEnabled;
    } rows[] = {
        {100, 50, 100, 50, 80, true},  // (200 - 60) / 100 = 1.4: trunc(70 + 10)
        {100, 0, 100, 0, 10, true},    // thumb right after the first button
        {100, 100, 100, 100, 150, true},
        {100, -3, 100, 0, 10, true},
        {100, 500, 100, 100, 150, true},
        {3, 2, 3, 2, 103, true},       // 2 * 46.67 + 10 = 103.3
        {0, 50, 0, 0, 10, false},
        {-5, 7, 0, 0, 10, false},
        {1, 1, 1, 1, 150, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "max " << row.max << " pos " << row.pos);
        // The maximum has to be set first because setPos clamps to the current one. The other way
        // round, the last row's position 1 would be clamped to 0 under the maximum 0 left by the
        // row before.
        b->setMax(row.max);
        b->setPos(row.pos);
        EXPECT_EQ(row.wantMax, b->getMax());
        EXPECT_EQ(row.wantPos, b->getPos());
        EXPECT_EQ(row.wantCentre, b->getThumbCentre());
        EXPECT_EQ(20, b->getThumbLength());
        EXPECT_EQ(row.arrowsEnabled, b->getUpButton()->isEnabled());
        EXPECT_EQ(row.arrowsEnabled, b->getDownButton()->isEnabled());
    }
    // Lowering the maximum clamps the position at once.
    b->setMax(100);
    b->setPos(90);
    b->setMax(40);
    EXPECT_EQ(40, b->getPos());
}

TEST_F(CGUIScrollBarTest, ArrowClicksStepAndAlwaysReport)
{
    CGUIScrollBar* b = bar(false, rect<s32>(100, 50, 120, 250));
    click(110, 60); // up at 0: stays 0 but reports
    EXPECT_EQ(0, b->getPos());
    EXPECT_EQ(1, scrolled(b));
    click(110, 240);
    click(110, 240);
    EXPECT_EQ(2, b->getPos());
    EXPECT_EQ(3, scrolled(b));

    b->setSmallStep(0);
    click(110, 240);
    EXPECT_EQ(12, b->getPos()) << "a step of 0 becomes 10";
    // A negative step becomes 10 just as 0 does, so the position goes from 12 back to 2.
    b->setSmallStep(-4);
    click(110, 60);
    EXPECT_EQ(2, b->getPos());

    // With no maximum the arrows are disabled and their clicks no longer scroll.
    b->setMax(0);
    m_log->clear();
    click(110, 240);
    EXPECT_EQ(0, b->getPos());
    EXPECT_EQ(0, scrolled(b));
}

TEST_F(CGUIScrollBarTest, WheelMovesBySmallSteps)
{
    CGUIScrollBar* b = bar(true, rect<s32>(10, 300, 210, 316));
    b->setSmallStep(3);
    b->setPos(5);
    struct {
        f32 wheel;
        // A positive turn lowers the position. From 5 with a step of 3 it goes to 2, then to -1,
        // clamped to 0. The half notch moves nothing, so the fraction is dropped before the step
        // is applied: 0.5 * 3 = 1.5 would have moved it. It still reports.
        s32 want;
    } rows[] = {{1.f, 2}, {1.f, 0}, {-1.f, 3}, {-1.f, 6}, {0.5f, 6}, {-2.f, 12}};
    int reports = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wheel);
        EXPECT_TRUE(post(Mouse(MK_WHEEL, 100, 308, row.wheel)));
        EXPECT_EQ(row.want, b->getPos());
        EXPECT_EQ(++reports, scrolled(b)) << "every notch reports";
    }
    // Setting the position from code sends no report, as the total below grows by one for the
    // wheel turn alone.
    b->setPos(100);
    post(Mouse(MK_WHEEL, 100, 308, -1.f));
    EXPECT_EQ(100, b->getPos());
    EXPECT_EQ(++reports, scrolled(b));
}

TEST_F(CGUIScrollBarTest, DragPutsTheThumbsLeadingEdgeUnderThePointer)
{
    CGUIScrollBar* b = bar(false, rect<s32>(100, 50, 120, 250));
    // The press gives the bar the focus, and the drag lasts as long as the bar keeps it.
    EXPECT_TRUE(post(Mouse(MK_LEFT_DOWN, 110, 150)));
    EXPECT_EQ(0, b->getPos()) << "a press on the track does not page";
    EXPECT_TRUE(m_gui.env->hasFocus(b));

    struct {
        s32 y;
        s32 want;
        int reports;
    } rows[] = {
        {140, 50, 1},  // (140 - 50 - 20) / 1.4
        {141, 50, 1},  // same position: no report
        {50 + 20 + 14, 10, 2},
        {10, 0, 3},    // above the bar: clamped, still captured
        {590, 100, 4}, // far below the bar
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        // Rows above or below the bar also move x to 400, well outside it, so they arrive only
        // because the bar holds the focus.
        EXPECT_TRUE(post(Mouse(MK_MOVED, row.y < 50 || row.y > 250 ? 400 : 110, row.y)));
        EXPECT_EQ(row.want, b->getPos());
        EXPECT_EQ(row.reports, scrolled(b));
    }

    EXPECT_TRUE(post(Mouse(MK_LEFT_UP, 400, 590)));
    EXPECT_FALSE(m_gui.env->hasFocus(b));
    // This point would give 50 again if the drag were still going on.
    post(Mouse(MK_MOVED, 110, 140));
    EXPECT_EQ(100, b->getPos()) << "moves after the release do not drag";
}

TEST_F(CGUIScrollBarTest, HorizontalDragAndFocusLoss)
{
    CGUIScrollBar* b = bar(true, rect<s32>(10, 300, 210, 316)); // breadth 16: room 152
    // With a maximum equal to the free room, one pixel is one step, so the expected position can
    // be read straight from the coordinate.
    b->setMax(152);
    post(Mouse(MK_LEFT_DOWN, 100, 308));
    post(Mouse(MK_MOVED, 10 + 16 + 40, 308));
    EXPECT_EQ(40, b->getPos());
    m_gui.env->setFocus(nullptr); // focus lost ends the drag
    // Handed to the bar directly, so the test depends on the bar having ended its drag and not on
    // where the environment sends moves. A live drag would give 90.
    b->OnEvent(Mouse(MK_MOVED, 10 + 16 + 90, 308));
    EXPECT_EQ(40, b->getPos());
}

TEST_F(CGUIScrollBarTest, NoRoomForTheThumbIgnoresDrags)
{
    // Here the length is at most three breadths, so the arrows and the thumb leave no travel and a
    // pointer position cannot be turned into a scroll position.
    struct {
        bool horizontal;
        rect<s32> r;
    } rows[] = {
        {false, rect<s32>(300, 100, 320, 160)}, // length exactly three breadths
        {false, rect<s32>(340, 100, 360, 140)}, // shorter
        {true, rect<s32>(400, 100, 440, 140)},  // square
        {true, rect<s32>(460, 100, 460, 100)},  // empty
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.r.upperLeft.x);
        CGUIScrollBar* b = bar(row.horizontal, row.r);
        m_log->clear();
        // Events go straight to OnEvent because an empty bar has no point on which the pointer
        // could find it.
        b->OnEvent(Mouse(MK_LEFT_DOWN, row.r.upperLeft.x, row.r.upperLeft.y));
        // The offset is added to both coordinates, so the same loop drags vertical and horizontal
        // bars.
        for (s32 d : {-50, 0, 1, 7, 30, 500}) {
            b->OnEvent(Mouse(MK_MOVED, row.r.upperLeft.x + d, row.r.upperLeft.y + d));
            EXPECT_EQ(0, b->getPos());
        }
        b->OnEvent(Mouse(MK_LEFT_UP, row.r.upperLeft.x, row.r.upperLeft.y));
        EXPECT_EQ(0, scrolled(b));
        // Steps still work, and the thumb stays after the first button.
        b->OnEvent(Mouse(MK_WHEEL, row.r.upperLeft.x, row.r.upperLeft.y, -1.f));
        EXPECT_EQ(1, b->getPos());
        // For the empty bar the breadth is 0 and so is the thumb's centre; the square one has
        // breadth 40 and centre 20.
        const s32 breadth = row.horizontal ? row.r.getHeight() : row.r.getWidth();
        EXPECT_EQ(breadth / 2, b->getThumbCentre());
    }
}

TEST_F(CGUIScrollBarTest, DisabledBarStillScrollsAndOtherInputGoesUp)
{
    CGUIScrollBar* b = bar(false, rect<s32>(100, 50, 120, 250));
    // Disabling the bar stops neither the wheel nor the drag: the move to 140 gives (140 - 70) /
    // 1.4 = 50.
    b->setEnabled(false);
    post(Mouse(MK_WHEEL, 110, 150, -1.f));
    EXPECT_EQ(1, b->getPos());
    post(Mouse(MK_LEFT_DOWN, 110, 150));
    post(Mouse(MK_MOVED, 110, 140));
    EXPECT_EQ(50, b->getPos());
    post(Mouse(MK_LEFT_UP, 110, 140));

    // Keys and right clicks are the parent's.
    m_log->clear();
    EXPECT_FALSE(b->OnEvent(Key(40)));
    EXPECT_FALSE(b->OnEvent(Mouse(MK_RIGHT_DOWN, 110, 150)));
    // Both events were passed to the log, and the false results show that the log did not take
    // them either.
    EXPECT_EQ(2u, m_log->others.size());

    // Without a parent nothing is reported, but the position still moves.
    CGUIScrollBar* orphan = new CGUIScrollBar(false, m_gui.env, nullptr, -1, rect<s32>(0, 0, 20, 200));
    EXPECT_TRUE(orphan->OnEvent(Mouse(MK_WHEEL, 5, 5, -1.f)));
    EXPECT_EQ(1, orphan->getPos());
    EXPECT_FALSE(orphan->OnEvent(Key(40)));
    orphan->drop();
}

TEST_F(CGUIScrollBarTest, MovingTheBarLaysTheArrowsOutAgain)
{
    CGUIScrollBar* b = bar(true, rect<s32>(10, 300, 210, 316));
    // The new rectangle is 20 px high where the old one was 16, so the arrows must change size as
    // well as place. Setting it is followed by an explicit update, while move below needs none.
    b->setRelativePosition(rect<s32>(20, 100, 120, 120));
    b->updateAbsolutePosition();
    EXPECT_EQ(rect<s32>(20, 100, 40, 120), b->getUpButton()->getAbsolutePosition());
    EXPECT_EQ(rect<s32>(100, 100, 120, 120), b->getDownButton()->getAbsolutePosition());
    b->move(core::vector2d<s32>(5, 5));
    EXPECT_EQ(rect<s32>(105, 105, 125, 125), b->getDownButton()->getAbsolutePosition());
}

} // namespace
