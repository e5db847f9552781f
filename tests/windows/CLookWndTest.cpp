/*
 * Drives the look window on a GUI test device with mouse and key input, then reads back its state,
 * the events that got past it and the pixels it drew. The fixture makes the window on the root and
 * hides it; show gives it a title and a text, moves it and makes it visible. Input the window does
 * not take ends up in gui.log, which the tests clear first so that the counts cover just their own
 * input. Hidden, the window lets clicks and keys through; visible, it swallows them, and a right
 * release hides it.
 */
#include "windows/CLookWnd.h"

#include "engine/gui/IGUIStaticText.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// As the game builds the game screen: made on the root, hidden at once; shown for a cell.
class CLookWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        look = new CLookWnd(gui.env, gui.env->getRootGUIElement(), L"", 1036);
        look->setVisible(false);
    }
    IGUIStaticText* text() const { return static_cast<IGUIStaticText*>(look->getElementFromId(CLookWnd::TextID)); }
    // Fills and shows the window at (x, y), as the game does for a map cell.
    void show(s32 x, s32 y, const wchar_t* caption, const wchar_t* body)
    {
        look->setText(caption);
        text()->setText(body);
        // move takes an offset, so the present position is subtracted: a window at (0, 0) meant
        // for (100, 100) moves by 100 each way, and a second call with the same place moves it by
        // 0.
        look->move(core::vector2d<s32>(x - look->GetWndX(), y - look->GetWndY()));
        look->setVisible(true);
        gui.show("CLookWndTest_setup");
    }
    int mouseEventsToGame() const
    {
        int n = 0;
        for (const SEvent& e : gui.log.events)
            n += e.Kind == EK_MOUSE_INPUT;
        return n;
    }
    // Counts presses alone, so one tapped key counts once though it is also released.
    int keyPressesToGame() const
    {
        int n = 0;
        for (const SEvent& e : gui.log.events)
            n += e.Kind == EK_KEY_INPUT && e.Key.Pressed;
        return n;
    }

    CGuiTestDevice gui;
    // Held by the root's child list, not by the fixture, so it is not dropped here.
    CLookWnd* look = nullptr;
};

TEST_F(CLookWndTest, IsAWindowWithOneWrappedTextAndNoCloseButton)
{
    EXPECT_EQ(EGUIET_KESTRUNE_WINDOW, look->getType());
    EXPECT_EQ(1036, look->getID());
    EXPECT_EQ(gui.env->getRootGUIElement(), look->getParent());
    EXPECT_EQ(core::rect<s32>(0, 0, 400, 300), look->getRelativePosition());
    EXPECT_TRUE(look->isModal());
    EXPECT_EQ(nullptr, look->getCloseButton());
    EXPECT_STREQ(L"", look->getText());
    ASSERT_EQ(1u, look->getChildren().getSize());
    IGUIElement* child = look->getChildren().getFirst()->element;
    EXPECT_EQ(EGUIET_STATIC_TEXT, child->getType());
    EXPECT_EQ(79, child->getID());
    EXPECT_EQ(core::rect<s32>(0, 0, 400, 300), child->getRelativePosition());
    EXPECT_STREQ(L"", child->getText());
    EXPECT_EQ(2, look->getReferenceCount()) << "the root's child list and the focus";
}

TEST_F(CLookWndTest, WhileHiddenClicksAndKeysPassItUntouched)
{
    ASSERT_TRUE(gui.env->hasFocus(look)) << "the window took the focus when it was made";
    gui.log.events.clear();
    gui.click(200, 150);
    gui.tap(XK_a);
    // A click is a press and a release, so at least two; mouse moves may add more to the count.
    EXPECT_GE(mouseEventsToGame(), 2);
    EXPECT_EQ(1, keyPressesToGame());
    EXPECT_FALSE(look->isVisible());
    SEvent right{};
    right.Kind = EK_MOUSE_INPUT;
    right.Mouse.Event = MK_RIGHT_UP;
    EXPECT_FALSE(look->OnEvent(right));
}

TEST_F(CLookWndTest, ARightReleaseHidesItAndALeftClickDoesNot)
{
    show(100, 100, L"A rat", L"A small grey rat.");
    gui.log.events.clear();
    gui.click(300, 250);
    EXPECT_TRUE(look->isVisible());
    EXPECT_EQ(0, mouseEventsToGame()) << "mouse input over it is swallowed";

    gui.moveTo(300, 250);
    // Press and release are pumped apart to show which of the two hides the window.
    gui.client.button(3, true);
    gui.pump();
    EXPECT_TRUE(look->isVisible()) << "the press alone does not hide it";
    gui.client.button(3, false);
    gui.pump();
    EXPECT_FALSE(look->isVisible());
    EXPECT_EQ(0, mouseEventsToGame());
    EXPECT_EQ(gui.env->getRootGUIElement(), look->getParent()) << "hidden, not removed";
}

TEST_F(CLookWndTest, KeysAreSwallowedAndEscapeDoesNothing)
{
    show(100, 100, L"A rat", L"A small grey rat.");
    gui.env->setFocus(look);
    gui.log.events.clear();
    gui.tap(XK_Escape);
    gui.tap(XK_l);
    gui.tap(XK_Return);
    EXPECT_EQ(0, keyPressesToGame());
    EXPECT_TRUE(look->isVisible());
    EXPECT_EQ(gui.env->getRootGUIElement(), look->getParent());
}

TEST_F(CLookWndTest, OtherEventsAreNotTaken)
{
    show(100, 100, L"", L"");
    SEvent user{};
    user.Kind = EK_USER_EVENT;
    EXPECT_FALSE(look->OnEvent(user));
    SEvent hover{};
    hover.Kind = EK_GUI_EVENT;
    hover.Gui.Caller = text();
    hover.Gui.Code = static_cast<EGUI_EVENT_CODE>(1);
    EXPECT_FALSE(look->OnEvent(hover));
}

TEST_F(CLookWndTest, TheTitleBarDragsIt)
{
    show(100, 100, L"A rat", L"");
    // The press lies 10 pixels below the window's top at 100. The mouse then goes 60 right and 40
    // down, which takes the corner from (100, 100) to (160, 140).
    gui.press(200, 110);
    gui.moveTo(260, 150);
    gui.release(260, 150);
    EXPECT_EQ(qv::CPoint(160, 140), look->GetWndPos());
    EXPECT_TRUE(look->isVisible());
}

TEST_F(CLookWndTest, DrawsItsTextOverTheBody)
{
    show(100, 100, L"", L"");
    // Title and text are both empty in this frame, so the pixels that differ in the next one are
    // the text's.
    video::IImage* blank = gui.frame("CLookWndTest_blank");
    ASSERT_NE(nullptr, blank);
    text()->setText(L"A small grey rat with a long bare tail. It bites when cornered and flees when hurt.");
    video::IImage* written = gui.frame("CLookWndTest_text");
    ASSERT_NE(nullptr, written);
    // Every line of the text lies on the window; the wrapped text reaches the second line.
    int firstLine = 0, secondLine = 0, outside = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (CGuiTestDevice::rgb(blank, x, y) == CGuiTestDevice::rgb(written, x, y))
                continue;
            // At (100, 100) with 400 x 300 the window covers x 100 to 499 and y 100 to 399. A
            // changed pixel elsewhere means text drawn past its edge.
            if (x < 100 || x >= 500 || y < 100 || y >= 400)
                ++outside;
            else if (y < 100 + gui.font->getDimension(L"A").height)
                ++firstLine;
            else
                ++secondLine;
        }
    EXPECT_GT(firstLine, 50);
    EXPECT_GT(secondLine, 20);
    EXPECT_EQ(0, outside);
    // The body is the game skin's.
    const unsigned body = CGuiTestDevice::rgb(written, 300, 350);
    EXPECT_TRUE(CGuiTestDevice::near(body, 0x208020u) || CGuiTestDevice::near(body, 0x40C040u)) << std::hex << body;
    blank->drop();
    written->drop();
}

} // namespace
