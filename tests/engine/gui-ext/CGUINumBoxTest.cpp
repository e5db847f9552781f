/*
 * Checks a numeric edit box: which keys change its text, cursor and mark, how its range limits
 * typing, and what it passes to its parent. The first fixture runs on fakes, with a fixed-width
 * font and a clipboard held in a string, and calls OnEvent directly, so results depend on neither
 * a display nor real fonts. The second opens a live device for X server keys, mouse marking and
 * the blinking cursor, which is read from pixels. In both, a recording parent collects the events
 * the box hands on.
 */
#include "engine/gui-ext/CGUINumBox.h"
#include "engine/gui-ext/CGUIKestruneSkin.h"

#include "engine/ITimer.h"

#include <gtest/gtest.h>

#include "common/FakeGUI.h"
#include "common/GuiTestDevice.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;

// One key stroke as the tables write it; KeyEvent turns it into an event. A ch of 0 means that the
// key brings no character.
struct SKey {
    u32 code;
    wchar_t ch;
    bool shift;
    bool control;
};
SKey K(u32 code, wchar_t ch = 0, bool shift = false, bool control = false)
{
    return SKey{code, ch, shift, control};
}
SEvent KeyEvent(const SKey& k, bool pressed = true)
{
    SEvent e;
    e.Kind = EK_KEY_INPUT;
    e.Key.Char = k.ch;
    e.Key.KeyCode = static_cast<EVIRTUAL_KEY>(k.code);
    e.Key.Pressed = pressed;
    e.Key.Shift = k.shift;
    e.Key.Control = k.control;
    return e;
}

// Cuts each wide character down to a char, which is correct for the ASCII texts used here, and
// lets the result be compared with a plain string in the tables.
std::string Narrow(const wchar_t* s)
{
    std::string out;
    for (; *s; ++s)
        out += static_cast<char>(*s);
    return out;
}

const SKey End = K(35), Home = K(36), Left = K(37), Right = K(39), Back = K(8), Del = K(46);
// For the digits of the main row the key code equals the character code, so '5' gives 53 for both.
SKey Digit(char c)
{
    return K(static_cast<u32>(c), static_cast<wchar_t>(c));
}

// Keys on a box without device (no clipboard), with characters 6 pixels wide.
class CGUINumBoxKeysTest : public ::testing::Test {
protected:
    // The environment keeps the skin and the root keeps the parent, so both creation references
    // are dropped here and the two pointers are borrowed from then on.
    CGUINumBoxKeysTest() : font(6, 13), skin(new CGUIKestruneSkin(EGST_WINDOWS_METALLIC, nullptr))
    {
        skin->setFont(&font);
        env.setSkin(skin);
        skin->drop();
        parent = new ktest::CRecordingParent(&env, env.getRootGUIElement(), core::rect<s32>(0, 0, 800, 600));
        parent->drop();
    }
    // The box belongs to the parent after the drop, so callers must not drop it again. It is 20
    // pixels high and starts at x 10.
    CGUINumBox* make(const wchar_t* text, s32 width = 200)
    {
        CGUINumBox* box =
            new CGUINumBox(text, true, &env, parent, 4, core::rect<s32>(10, 10, 10 + width, 30), &device);
        box->drop();
        return box;
    }

    ktest::CFakeDevice device; // outlives the boxes, which hold its OS operator
    // Declared before env and so destroyed after it, because the skin held by env points at this
    // font.
    ktest::CFixedFont font;
    CGUIKestruneSkin* skin;
    ktest::CFakeEnvironment env;
    ktest::CRecordingParent* parent;
};

TEST_F(CGUINumBoxKeysTest, ClipboardKeys)
{
    // Control with C, X and V, given by key code and without a character.
    const SKey copy = K(67, 0, false, true), cut = K(88, 0, false, true), paste = K(86, 0, false, true);
    const SKey markAll[] = {Home, K(35, 0, true)};
    CGUINumBox* box = make(L"1234");
    for (const SKey& k : markAll)
        box->OnEvent(KeyEvent(k));
    EXPECT_TRUE(box->OnEvent(KeyEvent(copy)));
    EXPECT_EQ("1234", device.op.clipboard);
    box->OnEvent(KeyEvent(Home));
    // Shift+Right from the start marks the first digit, so the cut takes "1" and leaves "234".
    box->OnEvent(KeyEvent(K(39, 0, true)));
    EXPECT_TRUE(box->OnEvent(KeyEvent(cut)));
    EXPECT_EQ("1", device.op.clipboard);
    EXPECT_STREQ(L"234", box->getText());
    EXPECT_EQ(0, box->getCursor());
    // Pasting is not filtered and not range-checked.
    device.op.clipboard = "x9";
    box->OnEvent(KeyEvent(End));
    EXPECT_TRUE(box->OnEvent(KeyEvent(paste)));
    EXPECT_STREQ(L"234x9", box->getText());
    EXPECT_EQ(5, box->getCursor());
    device.op.hasText = false;
    // With no text on the clipboard the key is still absorbed, but the box stays as it is.
    EXPECT_TRUE(box->OnEvent(KeyEvent(paste)));
    EXPECT_STREQ(L"234x9", box->getText());
    // An empty mark copies nothing; a disabled box cuts nothing.
    device.op.clipboard = "keep";
    EXPECT_TRUE(box->OnEvent(KeyEvent(copy)));
    EXPECT_EQ("keep", device.op.clipboard);
    box->setEnabled(false);
    for (const SKey& k : markAll)
        box->OnEvent(KeyEvent(k));
    box->OnEvent(KeyEvent(cut));
    EXPECT_STREQ(L"234x9", box->getText());
}

TEST_F(CGUINumBoxKeysTest, KeySequences)
{
    // The starting text and range, the keys in order, and the state expected afterwards. The mark
    // runs from where it was started to the cursor, so markBegin can be the larger: Shift+Home on
    // "123" gives 3 and 0.
    struct Row {
        const char* what;
        const wchar_t* text;
        u32 min, max;
        std::vector<SKey> keys;
        const char* result;
        s32 cursor, markBegin, markEnd;
    };
    // A digit is judged by the whole text it would produce: 5 after "10" makes 105, above 100, and
    // is refused. On an empty text with a minimum of 10, the 5, 1 and 2 are each refused alone, so
    // the text stays empty. In the row with maximum 15, replacing the marked 2 in "12" by 9 would
    // make 19, so text and mark both stay.
    const Row rows[] = {
        {"digit beyond the maximum is refused", L"10", 0, 100, {End, Digit('5')}, "10", 2, 0, 0},
        {"digit within the range", L"10", 0, 100, {End, Digit('0')}, "100", 3, 0, 0},
        {"first digit below the minimum", L"", 10, 100, {Digit('5'), Digit('1'), Digit('2')}, "", 0, 0, 0},
        {"backspace may leave the range", L"15", 10, 100, {End, Back}, "1", 1, 0, 0},
        {"delete makes 0 whatever the range", L"57", 10, 100, {End, Del}, "0", 1, 0, 0},
        {"delete on an empty text", L"", 0, 100, {Del}, "", 0, 0, 0},
        {"letters, space and tab change nothing", L"12", 0, 100, {K(65, L'a'), K(32, L' '), K(9, L'\t')}, "12", 0, 0, 0},
        {"keypad digits, with or without a character", L"", 0, 100, {K(0x61, L'1'), K(0x62)}, "12", 2, 0, 0},
        {"typing inserts at the cursor", L"12", 0, 1000, {Home, Right, Digit('9')}, "192", 2, 0, 0},
        {"shift+home marks to the start", L"123", 0, 1000, {End, K(36, 0, true)}, "123", 0, 3, 0},
        {"a digit replaces the mark", L"123", 0, 1000, {End, K(36, 0, true), Digit('9')}, "9", 1, 0, 0},
        {"shift+left twice then backspace", L"45", 0, 100, {End, K(37, 0, true), K(37, 0, true), Back}, "", 0, 0, 0},
        {"shift+right from the start", L"45", 0, 100, {Home, K(39, 0, true)}, "45", 1, 0, 1},
        {"shift+end keeps the mark's start", L"456", 0, 1000, {Home, Right, K(35, 0, true)}, "456", 3, 1, 3},
        {"a refused digit keeps the mark", L"12", 0, 15, {End, K(37, 0, true), Digit('9')}, "12", 1, 2, 1},
        {"left without shift empties the mark", L"45", 0, 100, {End, K(37, 0, true), Left}, "45", 0, 0, 0},
        {"cursor stays within the text", L"4", 0, 100, {Left, Left, Right, Right}, "4", 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CGUINumBox* box = make(row.text);
        // The minimum goes first, while the maximum is still the default 100; a minimum above the
        // current maximum would be ignored.
        box->setMin(row.min);
        box->setMax(row.max);
        // Keys that change nothing, such as refused digits and letters, must still be absorbed.
        for (const SKey& k : row.keys)
            EXPECT_TRUE(box->OnEvent(KeyEvent(k)));
        EXPECT_EQ(row.result, Narrow(box->getText()));
        EXPECT_EQ(row.cursor, box->getCursor());
        EXPECT_EQ(row.markBegin, box->getMarkBegin());
        EXPECT_EQ(row.markEnd, box->getMarkEnd());
        // Releases the parent's reference, so that the next row starts with a new box.
        box->remove();
    }
}

TEST_F(CGUINumBoxKeysTest, WhatGoesToTheParent)
{
    CGUINumBox* box = make(L"5");
    EXPECT_FALSE(box->OnEvent(KeyEvent(K(65, L'a', false, true)))) << "control with other keys is not absorbed";
    EXPECT_FALSE(box->OnEvent(KeyEvent(Digit('1'), false))) << "releases are not absorbed";
    EXPECT_TRUE(box->OnEvent(KeyEvent(K(27))));
    // The two declined events above were not handed on by the box itself; Escape is the one key it
    // sent to its parent.
    ASSERT_EQ(1u, parent->events.size());
    EXPECT_EQ(EK_KEY_INPUT, parent->events[0].Kind);
    EXPECT_EQ(27u, static_cast<u32>(parent->events[0].Key.KeyCode));
    box->setEnabled(false);
    EXPECT_TRUE(box->OnEvent(KeyEvent(K(13))));
    EXPECT_EQ(1, parent->count(EGET_EDITBOX_ENTER, box)) << "Return in a disabled box still reports Enter";
    // A disabled box still absorbs the digit but leaves its text alone.
    EXPECT_TRUE(box->OnEvent(KeyEvent(Digit('7'))));
    EXPECT_STREQ(L"5", box->getText());
}

TEST_F(CGUINumBoxKeysTest, RangeSettersAndFocus)
{
    CGUINumBox* box = make(L"42");
    EXPECT_EQ(EGUIET_NUM_BOX, box->getType());
    EXPECT_EQ(0u, box->getMin());
    EXPECT_EQ(100u, box->getMax());
    box->setMin(200);
    // A minimum above the maximum is ignored, so the old value 0 remains.
    EXPECT_EQ(0u, box->getMin());
    box->setMin(10);
    box->setMax(5);
    // The maximum behaves differently: a value below the minimum is raised to it, here from 5 to
    // 10.
    EXPECT_EQ(10u, box->getMax());
    box->setFuckingFocus();
    EXPECT_TRUE(env.hasFocus(box));
    // Taking the focus puts the cursor behind the last character; setText below sends it back to
    // 0.
    EXPECT_EQ(2, box->getCursor());
    EXPECT_EQ(2, box->getMarkBegin());
    box->setText(L"123456");
    EXPECT_EQ(0, box->getCursor());
    EXPECT_STREQ(L"123456", box->getText()) << "setText does no range check";
}

TEST_F(CGUINumBoxKeysTest, TypingIntoANarrowBoxScrollsTheCursorIntoView)
{
    CGUINumBox* box = make(L"", 40);
    // The default maximum of 100 would refuse the third digit.
    box->setMax(4000000000u);
    for (char c : std::string("123456789"))
        box->OnEvent(KeyEvent(Digit(c)));
    EXPECT_STREQ(L"123456789", box->getText());
    // Nine digits of 6 pixels need 54, more than the 40 the box has. With the cursor at 9 the
    // check below needs a scroll of at least 5: 12 + 6 * 4 = 36.
    EXPECT_GT(box->getScroll(), 0);
    // The cursor lies within the box: "_ " (12 px) + text before the cursor - text before the scroll.
    EXPECT_LE(12 + 6 * (box->getCursor() - box->getScroll()), 40);
    box->OnEvent(KeyEvent(Home));
    EXPECT_EQ(0, box->getScroll());
}

// On the real device: keys from the X server, the clipboard and the blinking cursor.
class CGUINumBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        parent = new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(0, 0, 800, 600));
        parent->drop();
        // This box keeps its creation reference, unlike those of the other fixture, and TearDown
        // drops it.
        box = new CGUINumBox(L"", true, gui.env, parent, 9, core::rect<s32>(100, 100, 300, 124), gui.device);
        box->setMax(100000);
        gui.moveTo(200, 112);
    }
    void TearDown() override
    {
        // The box is still null if the device could not be opened, since TearDown runs even then.
        if (box)
            box->drop();
    }

    ktest::CGuiTestDevice gui;
    ktest::CRecordingParent* parent = nullptr;
    CGUINumBox* box = nullptr;
};

TEST_F(CGUINumBoxTest, MainAndKeypadDigitsAndEnter)
{
    box->setFuckingFocus();
    // Without Num Lock the keypad keys act as cursor keys and give no digits.
    gui.client.setNumLock(true);
    gui.tap(XK_1);
    gui.tap(XK_KP_2);
    gui.tap(XK_KP_9);
    gui.tap(XK_a);
    // The letter leaves no trace, and 129 is accepted because SetUp raised the maximum to 100000.
    EXPECT_STREQ(L"129", box->getText());
    gui.tap(XK_BackSpace);
    gui.tap(XK_KP_0);
    EXPECT_STREQ(L"120", box->getText());
    gui.tap(XK_Return);
    EXPECT_EQ(1, parent->count(EGET_EDITBOX_ENTER, box));
}

TEST_F(CGUINumBoxTest, MouseMarks)
{
    box->setText(L"12345");
    gui.click(104, 112);
    EXPECT_TRUE(gui.env->hasFocus(box));
    gui.press(104, 112);
    gui.moveTo(290, 112);
    gui.release(290, 112);
    EXPECT_EQ(0, box->getMarkBegin());
    // The release point lies far to the right of the text, so the mark ends at the text's length,
    // 5.
    EXPECT_EQ(5, box->getMarkEnd());
    video::IImage* marked = gui.frame("CGUINumBoxTest_marked");
    ASSERT_NE(nullptr, marked);
    // The mark is filled in the highlight colour (translucent dark blue over the white pane).
    const unsigned inMark = ktest::CGuiTestDevice::rgb(marked, 106, 104);
    // On the plain white pane blue and red are equal, so more blue than red shows the tint of the
    // mark.
    EXPECT_GT(inMark & 0xFF, (inMark >> 16) & 0xFF) << std::hex << inMark;
    marked->drop();
}

TEST_F(CGUINumBoxTest, TheCursorBlinks)
{
    box->setText(L"12345");
    ITimer* timer = gui.device->getTimer();
    // The cursor is drawn in the first 350 ms of every 700 after the last key.
    const int x0 = 103 + gui.font->getDimension(L"12345").width;
    // The text starts three pixels in from the box's left edge at 100. The cell from x0 to x1 is
    // where the cursor stands when it is behind the last digit.
    const int x1 = x0 + gui.font->getDimension(L"_").width;
    // The cursor's cell at a given clock time.
    auto cellAt = [&](u32 time, const char* name) {
        timer->setTime(time);
        video::IImage* shot = gui.frame(name);
        std::vector<unsigned> cell;
        // Takes the cell over the full height of the box. A missing frame gives zeros, so if no
        // frame can be made, on equals off and the test fails.
        for (int y = 100; y < 124; ++y)
            for (int x = x0; x < x1; ++x)
                cell.push_back(shot ? ktest::CGuiTestDevice::rgb(shot, x, y) : 0u);
        if (shot)
            shot->drop();
        return cell;
    };
    // The clock moves only when the device ticks it, so the blink restarts exactly at start, and
    // each frame sees the time set plus the few milliseconds until its own tick.
    const u32 start = timer->getTime();
    // Restarts the blink and moves the cursor from 0, where setText left it, to the end of the
    // text, which is the cell being watched.
    box->setFuckingFocus();
    // Positions within the 700 ms period: 100 is on, 500 is off, 1200 - 700 = 500 is off again,
    // and 1450 - 1400 = 50 is on again. Each keeps well clear of the switch at 350, so a few
    // milliseconds of delay do not matter.
    const std::vector<unsigned> on = cellAt(start + 100, "CGUINumBoxTest_cursor_on");
    const std::vector<unsigned> off = cellAt(start + 500, "CGUINumBoxTest_cursor_off");
    const std::vector<unsigned> offAgain = cellAt(start + 1200, "CGUINumBoxTest_cursor_off2");
    const std::vector<unsigned> onAgain = cellAt(start + 1450, "CGUINumBoxTest_cursor_on2");
    EXPECT_NE(on, off);
    EXPECT_EQ(off, offAgain);
    EXPECT_EQ(on, onAgain);
}

} // namespace
