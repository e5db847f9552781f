/*
 * Checks a draggable, closable game window by feeding it mouse and key input, through a live
 * device or by direct OnEvent calls, and then reading its state, its reference counts and pixels
 * of drawn frames. The fixture opens a new device for each test and installs RunLoop and EndLoop
 * as the pair the environment uses for modal windows; they report back through namespace-scope
 * variables that SetUp resets. CTestWindow adds its own content and counts Hide calls and the
 * events the base declines. Tests that press the title bar draw a frame first, because its
 * rectangle is empty until then.
 */
#include "engine/gui-ext/CGUIKestruneWindow.h"

#include "engine/gui/CGUIModalScreen.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// The colours hold no alpha; the draw calls OR in 0xFF000000 to make them opaque. Both differ
// clearly from the greens in IsBody, so one pixel tells which layer is on top.
constexpr unsigned ChildRgb = 0x2040E0u;
constexpr unsigned ContentRgb = 0xE0A020u;
// The face of a button in the game skin.
constexpr unsigned ButtonPaneRgb = 0x797954u;

// A child that fills its rectangle with one colour.
class CColourChild : public IGUIElement {
public:
    CColourChild(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& r)
        : IGUIElement(EGUIET_ELEMENT, environment, parent, 5, r)
    {
        // Gives up the creation reference, so the parent's child list owns the element and tests
        // can write a bare new without keeping the pointer. This needs a parent that is not null.
        drop();
    }
    void draw() override
    {
        if (m_visible)
            m_pEnvironment->getVideoDriver()->draw2DRectangle(video::SColor(0xFF000000u | ChildRgb), m_absoluteRect,
                                                              nullptr);
    }
};

// A game window as the game's windows are written: base first, its own content, then the
// children when modal; counts the calls of its Hide.
class CTestWindow : public CGUIKestruneWindow {
public:
    CTestWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                const core::rect<s32>& r, bool modal)
        : CGUIKestruneWindow(environment, parent, caption, r, 1030, modal)
    {
    }
    // Returning false lets the event travel on, which the tests for Escape reaching the game rely
    // on; unhandled therefore counts just the events the base has declined.
    bool OnEvent(const SEvent& event) override
    {
        if (CGUIKestruneWindow::OnEvent(event))
            return true;
        ++unhandled;
        return false;
    }
    void draw() override
    {
        CGUIKestruneWindow::draw();
        if (!m_visible)
            return;
        const core::rect<s32>& a = m_absoluteRect;
        // A 100 x 100 square set in from the window's corner. For a window at (100, 100) it covers
        // x 110 to 210 and y 140 to 240, which is where the tests sample ContentRgb.
        m_pDriver->draw2DRectangle(video::SColor(0xFF000000u | ContentRgb),
                                   core::rect<s32>(a.upperLeft.x + 10, a.upperLeft.y + 40, a.upperLeft.x + 110,
                                                   a.upperLeft.y + 140),
                                   nullptr);
        // The base draws the children itself unless the window is modal. In the modal case they
        // have to come after the square above, or the square would cover them.
        if (m_modal)
            drawChildren();
    }
    void Hide() override
    {
        // Counts before calling the base, because the base's Hide takes the window out of its
        // parent and may release the last reference, after which the members are gone.
        ++(*hides);
        CGUIKestruneWindow::Hide();
    }
    // Points at the window's own counter by default. A test can aim it at a local variable
    // instead, so that the count can still be read once the window is closed.
    int* hides = &ownHides;
    int ownHides = 0;
    int unhandled = 0;
};

// The game's nested loop as the modal maintainers run it: pumps the device until ended.
IEngineDevice* LoopDevice = nullptr;
// The maintainers are installed as plain functions without a context argument, so what they share
// with the tests has to live at namespace scope.
int LoopRuns = 0;
int LoopEnds = 0;
bool LoopEnded = false;
// Blocks until EndLoop has run. LoopEnded is cleared on entry, so an EndLoop call made before the
// loop starts does not count; whatever is to close the window must be handled by run() inside the
// loop.
void RunLoop()
{
    ++LoopRuns;
    LoopEnded = false;
    ktest::PollUntil(
        [] {
            LoopDevice->run();
            return LoopEnded;
        },
        std::chrono::milliseconds(10));
}
// Just sets the flag; the polling in RunLoop sees it after the current run() returns. It may also
// be called with no loop running, as when a modal window without a parent is hidden.
void EndLoop()
{
    ++LoopEnds;
    LoopEnded = true;
}

SEvent Mouse(EMOUSE_EVENT_KIND kind, s32 x, s32 y)
{
    // The empty braces zero the fields that are not set below, so the event carries no stray
    // values.
    SEvent e{};
    e.Kind = EK_MOUSE_INPUT;
    e.Mouse.X = x;
    e.Mouse.Y = y;
    e.Mouse.Wheel = 0.0f;
    e.Mouse.Event = kind;
    return e;
}

// Takes the raw key code, such as 27 for Escape or 13 for Enter, and leaves the character and both
// modifiers empty.
SEvent Key(u32 code, bool pressed)
{
    SEvent e{};
    e.Kind = EK_KEY_INPUT;
    e.Key.Char = 0;
    e.Key.KeyCode = static_cast<EVIRTUAL_KEY>(code);
    e.Key.Pressed = pressed;
    e.Key.Shift = e.Key.Control = false;
    return e;
}

SEvent Gui(IGUIElement* caller, u32 code)
{
    SEvent e{};
    e.Kind = EK_GUI_EVENT;
    e.Gui.Caller = caller;
    e.Gui.Code = static_cast<EGUI_EVENT_CODE>(code);
    return e;
}

// Two greens count as body, so a sample point passes whichever of the two shades it falls on.
bool IsBody(unsigned c)
{
    return CGuiTestDevice::near(c, 0x208020u) || CGuiTestDevice::near(c, 0x40C040u);
}

class CGUIKestruneWindowTest : public ::testing::Test {
protected:
    // The device has to be open before its pointers are used. If open fails, the assertion ends
    // SetUp here and the test body is skipped.
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        LoopDevice = gui.device;
        LoopRuns = LoopEnds = 0;
        LoopEnded = false;
        gui.env->setModalMaintainers(RunLoop, EndLoop);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after SetUp has failed, so env may still be null here.
        // Removing the maintainers comes before LoopDevice is cleared, since RunLoop dereferences
        // it.
        if (gui.env)
            gui.env->setModalMaintainers(nullptr, nullptr);
        LoopDevice = nullptr;
    }
    // A non-modal window at (x, y), 300 x 200, child of the root.
    CTestWindow* make(s32 x, s32 y, bool modal = false, IGUIElement* parent = nullptr)
    {
        // With a parent the window does not keep its creation reference, so the returned pointer
        // is borrowed: a test that looks at the window after it closes must call grab first and
        // drop later.
        return new CTestWindow(gui.env, parent ? parent : gui.env->getRootGUIElement(), L"Journal",
                               core::rect<s32>(x, y, x + 300, y + 200), modal);
    }
    // Draws once so that the title bar is known, and returns the frame.
    video::IImage* frame(const char* name) { return gui.frame(name); }
    void drawOnce() { gui.show("CGUIKestruneWindowTest_setup"); }

    CGuiTestDevice gui;
};

TEST_F(CGUIKestruneWindowTest, MadeWithAParentItTakesTheFocusAndHasACloseButton)
{
    IGUIElement* root = gui.env->getRootGUIElement();
    CTestWindow* w = make(100, 100);
    EXPECT_EQ(EGUIET_KESTRUNE_WINDOW, w->getType());
    EXPECT_EQ(1030, w->getID());
    EXPECT_STREQ(L"Journal", w->getText());
    EXPECT_EQ(root, w->getParent());
    EXPECT_TRUE(gui.env->hasFocus(w));
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(0, w->getReturnValue());
    // The title bar rectangle is filled in by drawing, so it is still empty on a new window.
    EXPECT_EQ(core::rect<s32>(0, 0, 0, 0), w->GetTitleBarRect());
    EXPECT_EQ(qv::CPoint(100, 100), w->GetInitialPos());
    EXPECT_EQ(qv::CPoint(100, 100), w->GetWndPos());
    // The root's child list and the focus hold the references.
    EXPECT_EQ(2, w->getReferenceCount());

    IGUIButton* close = w->getCloseButton();
    ASSERT_NE(nullptr, close);
    EXPECT_EQ(w, close->getParent());
    EXPECT_EQ(-1, close->getID());
    EXPECT_STREQ(GUI_ICON_WINDOW_CLOSE, close->getText());
    const s32 s = gui.skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
    EXPECT_EQ(15, s);
    // With s at 15 this is (281, 3, 296, 18) relative to the window: four pixels in from the right
    // edge and three down from the top.
    EXPECT_EQ(core::rect<s32>(300 - 4 - s, 3, 300 - 4, s + 3), close->getRelativePosition());
    EXPECT_EQ(2, close->getReferenceCount()) << "the child list and the window";
}

TEST_F(CGUIKestruneWindowTest, NullCaptionIsEmpty)
{
    CGUIKestruneWindow* w = new CGUIKestruneWindow(gui.env, gui.env->getRootGUIElement(), nullptr,
                                                   core::rect<s32>(10, 10, 110, 60), 7, true);
    // A null caption is accepted and reads back as an empty string, not as a null pointer.
    EXPECT_STREQ(L"", w->getText());
    EXPECT_TRUE(w->isModal());
}

TEST_F(CGUIKestruneWindowTest, DrawsBodyTitleCaptionAndChildren)
{
    CTestWindow* w = make(100, 100);
    new CColourChild(gui.env, w, core::rect<s32>(150, 150, 200, 180));
    video::IImage* shot = frame("CGUIKestruneWindowTest_draw");
    ASSERT_NE(nullptr, shot);
    // The skin's title bar: two pixels in from the frame, the button width plus four high.
    EXPECT_EQ(core::rect<s32>(102, 102, 398, 119), w->GetTitleBarRect());
    // The point (350, 250) avoids both the content square, which ends at (210, 240), and the
    // child, which covers x 250 to 300 and y 250 to 280.
    EXPECT_TRUE(IsBody(CGuiTestDevice::rgb(shot, 350, 250))) << std::hex << CGuiTestDevice::rgb(shot, 350, 250);
    // The half-transparent black title darkens the body under it.
    const unsigned title = CGuiTestDevice::rgb(shot, 300, 104);
    EXPECT_FALSE(IsBody(title)) << std::hex << title;
    // The darker of the two body greens has 0x80 in its green channel, so a lower value here
    // proves that something dark was blended over it.
    EXPECT_LT((title >> 8) & 0xFF, 0x80u);
    // The caption in the skin's caption colour, starting two pixels into the title bar.
    int bright = 0, leftmost = 1000;
    // The scan covers the left part of the title bar, x 102 to 199, with a tolerance of 20 so that
    // softened glyph edges can still match.
    for (int y = 102; y < 119; ++y)
        for (int x = 102; x < 200; ++x)
            if (CGuiTestDevice::near(CGuiTestDevice::rgb(shot, x, y), 0xF0F0F0u, 20)) {
                ++bright;
                leftmost = std::min(leftmost, x);
            }
    // This check backs up the next one: with no caption pixel found, leftmost would stay at 1000
    // and pass on its own.
    EXPECT_GT(bright, 10);
    EXPECT_GE(leftmost, 104);
    // The children: the close button (not the body) and our coloured child.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 384, 110), ButtonPaneRgb));
    // The child's rectangle is relative to the window, so it lands at (250, 250) to (300, 280) on
    // the screen, and (260, 270) lies inside it.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 260, 270), ChildRgb));
    // The subclass's own content.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 150, 180), ContentRgb));
    // The frame is handed over with a reference that the test has to release.
    shot->drop();
}

TEST_F(CGUIKestruneWindowTest, ModalWindowLeavesItsChildrenToTheSubclass)
{
    // The child overlaps the subclass's content: it must lie on top.
    CTestWindow* w = make(100, 100, true);
    new CColourChild(gui.env, w, core::rect<s32>(50, 80, 100, 110));
    video::IImage* shot = frame("CGUIKestruneWindowTest_modal");
    ASSERT_NE(nullptr, shot);
    // On the screen the child covers (150, 180) to (200, 210). The point (170, 200) lies in both
    // the child and the content square, so it shows the drawing order; (130, 160) lies in the
    // square alone.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 170, 200), ChildRgb));
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 130, 160), ContentRgb));
    shot->drop();

    // The base alone draws no children of a modal window.
    CGUIKestruneWindow* bare = new CGUIKestruneWindow(gui.env, gui.env->getRootGUIElement(), L"Bare",
                                                      core::rect<s32>(450, 100, 750, 300), 9, true);
    new CColourChild(gui.env, bare, core::rect<s32>(50, 80, 100, 110));
    shot = frame("CGUIKestruneWindowTest_modal_bare");
    ASSERT_NE(nullptr, shot);
    EXPECT_TRUE(IsBody(CGuiTestDevice::rgb(shot, 520, 200))) << std::hex << CGuiTestDevice::rgb(shot, 520, 200);
    // The button would start at x 450 + 281 = 731, so (734, 110) lies on its pane if it is drawn.
    EXPECT_FALSE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 734, 110), ButtonPaneRgb, 40))
        << "no close button either";
    shot->drop();
}

TEST_F(CGUIKestruneWindowTest, HiddenWindowDrawsNothing)
{
    CTestWindow* w = make(100, 100);
    w->setVisible(false);
    video::IImage* shot = frame("CGUIKestruneWindowTest_hidden");
    ASSERT_NE(nullptr, shot);
    // Nothing else is drawn at these two points, so a hidden window and its close button leave
    // them black.
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 250, 250));
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 388, 110));
    shot->drop();
}

TEST_F(CGUIKestruneWindowTest, TitleBarDragMovesTheWindowAndStopsAtTheLeftAndTopEdges)
{
    CTestWindow* w = make(10, 100);
    drawOnce();
    gui.press(50, 110);
    EXPECT_TRUE(w->IsDragging());
    // 30 pixels to the left from a left edge at 10: stops at 0.
    gui.moveTo(20, 110);
    // The plain sum would be 10 - 30 = -20; the left edge is held at 0 instead.
    EXPECT_EQ(qv::CPoint(0, 100), w->GetWndPos());
    // The anchor followed the mouse: 5 back to the right moves the window to 5.
    gui.moveTo(25, 110);
    EXPECT_EQ(qv::CPoint(5, 100), w->GetWndPos());
    // Up past the top edge stops at 0.
    gui.moveTo(25, 5);
    // The mouse went from y 110 to 5, which would put the top at 100 - 105 = -5, so it is raised
    // to 0. The anchor is now (25, 5).
    EXPECT_EQ(qv::CPoint(5, 0), w->GetWndPos());
    // Past the right and the bottom edge nothing holds it.
    gui.moveTo(700, 550);
    // From the anchor (25, 5) the mouse moved by (675, 545), which takes the window from (5, 0) to
    // (680, 545).
    EXPECT_EQ(qv::CPoint(680, 545), w->GetWndPos());
    EXPECT_EQ(core::rect<s32>(680, 545, 980, 745), w->getAbsolutePosition());
    EXPECT_EQ(core::rect<s32>(680 + 281, 545 + 3, 680 + 296, 545 + 18), w->getCloseButton()->getAbsolutePosition())
        << "the children move along";
    gui.release(700, 550);
    EXPECT_FALSE(w->IsDragging());
    EXPECT_FALSE(gui.env->hasFocus(w)) << "the release gives up the focus";
    // The initial position stays what the constructor was given; dragging changes the current one
    // alone.
    EXPECT_EQ(qv::CPoint(10, 100), w->GetInitialPos());
    // Without a drag the mouse passes by.
    gui.moveTo(650, 600);
    EXPECT_EQ(qv::CPoint(680, 545), w->GetWndPos());
    gui.show("CGUIKestruneWindowTest_dragged");
}

TEST_F(CGUIKestruneWindowTest, TheScreenEdgeHoldsAWindowInsideAnotherElement)
{
    auto* holder =
        new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(100, 100, 700, 500));
    // Unlike the windows, this parent keeps its creation reference, so it is dropped here and the
    // root's child list is left owning it.
    holder->drop();
    CTestWindow* w = make(10, 10, false, holder);
    drawOnce();
    EXPECT_EQ(core::rect<s32>(112, 112, 408, 129), w->GetTitleBarRect()) << "in screen coordinates";
    gui.press(150, 120);
    gui.moveTo(20, 120);
    // The window starts at x 110 on the screen and is dragged by -130. The limit applies to the
    // screen position, so it stops at 0, which is -100 relative to a parent at 100.
    EXPECT_EQ(0, w->getAbsolutePosition().upperLeft.x);
    EXPECT_EQ(qv::CPoint(-100, 10), w->GetWndPos()) << "relative to its parent";
    EXPECT_EQ(qv::CPoint(10, 10), w->GetInitialPos());
    gui.release(20, 120);
}

TEST_F(CGUIKestruneWindowTest, PressOnTheBodyStartsNoDrag)
{
    CTestWindow* w = make(100, 100);
    drawOnce();
    // The title bar ends at y 119, so a press at y 200 is on the body.
    gui.press(200, 200);
    EXPECT_FALSE(w->IsDragging());
    gui.moveTo(250, 250);
    gui.release(250, 250);
    EXPECT_EQ(qv::CPoint(100, 100), w->GetWndPos());
}

TEST_F(CGUIKestruneWindowTest, LosingTheFocusStopsTheDrag)
{
    CTestWindow* w = make(100, 100);
    drawOnce();
    gui.press(150, 110);
    ASSERT_TRUE(w->IsDragging());
    // The mouse button is still down here, so the end of the drag comes from the loss of focus and
    // not from a release.
    gui.env->setFocus(nullptr);
    EXPECT_FALSE(w->IsDragging());
    gui.moveTo(200, 150);
    EXPECT_EQ(qv::CPoint(100, 100), w->GetWndPos());
    gui.release(200, 150);
}

TEST_F(CGUIKestruneWindowTest, WhatTheBaseAbsorbs)
{
    CTestWindow* w = make(100, 100, true);
    drawOnce();
    // One event and whether the base's OnEvent is expected to return true for it.
    struct Row {
        const char* what;
        SEvent event;
        bool absorbed;
    };
    // The two corner rows show that the title bar's bounds are inclusive, far edge too. The point
    // (381, 103) lies within the title bar but is also the close button's first pixel, and there
    // the button wins.
    const Row rows[] = {
        {"left release without a drag", Mouse(MK_LEFT_UP, 150, 110), false},
        {"move without a drag", Mouse(MK_MOVED, 150, 110), false},
        {"left press on the body", Mouse(MK_LEFT_DOWN, 150, 200), false},
        {"left press over the close button", Mouse(MK_LEFT_DOWN, 388, 110), false},
        {"left press on the close button's edge", Mouse(MK_LEFT_DOWN, 381, 103), false},
        {"right press in the title bar", Mouse(MK_RIGHT_DOWN, 150, 110), false},
        {"wheel", Mouse(MK_WHEEL, 150, 110), false},
        {"Escape released", Key(27, false), false},
        {"Enter pressed", Key(13, true), false},
        {"a click from another caller", Gui(w, 3), false},
        {"hover", Gui(w, 1), false},
        {"focus lost", Gui(gui.env->getRootGUIElement(), 0), true},
        {"left press at the title bar's corner", Mouse(MK_LEFT_DOWN, 102, 102), true},
        {"left press at the title bar's far corner", Mouse(MK_LEFT_DOWN, 398, 119), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The qualified call skips CTestWindow's override, so this is the answer of the base
        // alone.
        EXPECT_EQ(row.absorbed, w->CGUIKestruneWindow::OnEvent(row.event));
        // A press in the title bar starts a drag. Sending a loss of focus after each row ends it,
        // so that the next row starts without one.
        w->CGUIKestruneWindow::OnEvent(Gui(gui.env->getRootGUIElement(), 0));
    }
    EXPECT_EQ(0, w->ownHides);
    // None of the rows may close the window, so it must still be found under the root.
    EXPECT_EQ(w, gui.env->getRootGUIElement()->getElementFromId(1030));
    SEvent log{};
    log.Kind = EK_USER_EVENT;
    EXPECT_FALSE(w->CGUIKestruneWindow::OnEvent(log));
    gui.env->notifyMouseCapture(nullptr);
}

TEST_F(CGUIKestruneWindowTest, CloseButtonOfANonModalWindowRemovesItWithoutTheLoop)
{
    CTestWindow* w = make(100, 100);
    int hides = 0;
    w->hides = &hides;
    // Closing takes away the references of the child list and the focus; this one keeps the window
    // valid for the checks that follow.
    w->grab();
    drawOnce();
    gui.click(388, 110);
    EXPECT_EQ(1, hides) << "the subclass's Hide runs";
    EXPECT_EQ(nullptr, w->getParent());
    EXPECT_FALSE(gui.env->hasFocus(w));
    // Nothing was started for a non-modal window, so closing it must not end a loop that may
    // belong to another window.
    EXPECT_EQ(0, LoopEnds);
    EXPECT_EQ(1, w->getReferenceCount()) << "only ours is left";
    w->drop();
    EXPECT_EQ(nullptr, gui.env->getRootGUIElement()->getElementFromId(1030));
}

TEST_F(CGUIKestruneWindowTest, EscapeClosesAModalWindowAndEndsItsNestedLoop)
{
    CGUIModalScreen* screen = gui.env->addModalScreen(gui.env->getRootGUIElement());
    CTestWindow* w = make(100, 100, true, screen);
    int hides = 0;
    w->hides = &hides;
    w->grab();
    ASSERT_TRUE(gui.env->hasFocus(w));
    gui.moveTo(600, 500);
    gui.client.tapKey(XK_Escape); // delivered inside the nested loop
    // Returns once EndLoop has run. RunLoop clears LoopEnded first, so the Escape queued above has
    // to close the window while the loop is pumping the device.
    gui.env->startModalLoop();
    EXPECT_EQ(1, LoopRuns);
    EXPECT_EQ(1, LoopEnds);
    EXPECT_TRUE(LoopEnded);
    EXPECT_EQ(1, hides);
    EXPECT_EQ(nullptr, w->getParent());
    for (auto* node = gui.env->getRootGUIElement()->getChildren().getFirst(); node; node = node->next)
        EXPECT_NE(EGUIET_MODAL_SCREEN, node->element->getType()) << "the screen went with its only child";
    w->drop();
    // The press closed the window; only the release, which no element has the focus for, went on to the game.
    for (const SEvent& e : gui.log.events)
        EXPECT_FALSE(e.Kind == EK_KEY_INPUT && e.Key.Pressed);
}

TEST_F(CGUIKestruneWindowTest, CloseButtonOfAModalWindowEndsTheLoop)
{
    CGUIModalScreen* screen = gui.env->addModalScreen(gui.env->getRootGUIElement());
    CTestWindow* w = make(100, 100, true, screen);
    w->grab();
    drawOnce();
    gui.moveTo(388, 110);
    // The press and release go straight to the client, as with the Escape key above, so that the
    // nested loop is what handles them.
    gui.client.button(1, true);
    gui.client.button(1, false);
    gui.env->startModalLoop();
    EXPECT_EQ(1, LoopEnds);
    EXPECT_EQ(nullptr, w->getParent());
    w->drop();
}

TEST_F(CGUIKestruneWindowTest, EscapeOnANonModalWindowReachesTheGame)
{
    CTestWindow* w = make(100, 100);
    ASSERT_TRUE(gui.env->hasFocus(w));
    // Both records may already hold events from creating the window and giving it the focus;
    // clearing them leaves just what this key causes.
    gui.log.events.clear();
    w->unhandled = 0;
    gui.tap(XK_Escape);
    EXPECT_EQ(0, w->ownHides);
    EXPECT_EQ(gui.env->getRootGUIElement(), w->getParent());
    EXPECT_EQ(2, w->unhandled) << "press and release were offered to the window";
    int escapes = 0;
    for (const SEvent& e : gui.log.events)
        escapes += e.Kind == EK_KEY_INPUT && static_cast<u32>(e.Key.KeyCode) == 27 && e.Key.Pressed;
    // The sum counts presses alone, so the release that also reaches the log does not make it 2.
    EXPECT_EQ(1, escapes);
}

TEST_F(CGUIKestruneWindowTest, WithoutItsCloseButtonEscapeDoesNotCloseAModalWindow)
{
    CTestWindow* w = make(100, 100, true);
    IGUIButton* close = w->getCloseButton();
    // Keeps the button alive after its removal, so that its parent and reference count can still
    // be read.
    close->grab();
    w->removeCloseButton();
    EXPECT_EQ(nullptr, w->getCloseButton());
    EXPECT_EQ(nullptr, close->getParent());
    EXPECT_EQ(1, close->getReferenceCount()) << "only ours is left";
    close->drop();
    EXPECT_TRUE(w->getChildren().empty());
    gui.log.events.clear();
    gui.tap(XK_Escape);
    // Escape closes a modal window only while it has a close button; without one the key passes on
    // to the game and the loop is left alone.
    EXPECT_EQ(0, w->ownHides);
    EXPECT_EQ(0, LoopEnds);
    EXPECT_EQ(gui.env->getRootGUIElement(), w->getParent());
    int escapes = 0;
    for (const SEvent& e : gui.log.events)
        escapes += e.Kind == EK_KEY_INPUT && static_cast<u32>(e.Key.KeyCode) == 27 && e.Key.Pressed;
    EXPECT_EQ(1, escapes);
}

TEST_F(CGUIKestruneWindowTest, WithoutAParentTheCreatorKeepsItThroughHide)
{
    CTestWindow* w = new CTestWindow(gui.env, nullptr, L"Loose", core::rect<s32>(0, 0, 200, 100), true);
    EXPECT_EQ(nullptr, w->getParent());
    EXPECT_TRUE(gui.env->hasFocus(w));
    // With no parent to own it, the window keeps its creation reference, and whoever made it must
    // drop it.
    EXPECT_EQ(2, w->getReferenceCount()) << "the creator's and the focus";
    // There is no parent to be removed from, so Hide gives up the focus, taking the count from 2
    // to 1, and ends the loop.
    w->Hide();
    EXPECT_EQ(1, LoopEnds) << "a modal window ends the loop";
    EXPECT_FALSE(gui.env->hasFocus(w));
    EXPECT_EQ(1, w->getReferenceCount());
    EXPECT_EQ(1, w->ownHides);
    w->drop();
}

TEST_F(CGUIKestruneWindowTest, DrawChildrenOfAHiddenWindowDrawsNothing)
{
    CTestWindow* w = make(100, 100, true);
    new CColourChild(gui.env, w, core::rect<s32>(50, 80, 100, 110));
    w->setVisible(false);
    // The callback calls drawChildren directly, past the check in CTestWindow::draw, so
    // drawChildren must test the visibility itself.
    video::IImage* shot = gui.frame("CGUIKestruneWindowTest_hidden_children", [w] { w->drawChildren(); });
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ(0u, CGuiTestDevice::rgb(shot, 170, 200));
    shot->drop();
}

} // namespace
