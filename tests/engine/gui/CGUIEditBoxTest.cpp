/*
 * Feeds the edit box key and mouse events and compares text, cursor and selection marks
 * afterwards. Key sequences are written as small scripts, which the fixture turns into key events
 * and posts through the environment, so they reach the box only while it has the focus. The begin
 * mark is where a selection started and the end mark follows the cursor, so begin may be the
 * larger one; 0, 0 is the state without a selection. Clipboard, length limit, disabled state and
 * scrolling are checked on top of the same editing keys.
 */
#include "engine/gui/CGUIEditBox.h"

#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/os.h"

#include <gtest/gtest.h>

#include "common/InputWidgetSupport.h"

#include <cwctype>
#include <string>
#include <vector>

namespace {

using namespace eng;
using core::rect;
using gui::CGUIEditBox;
using ktest::Key;
using ktest::Mouse;

// Windows virtual-key numbers. Letters use their upper-case character as the code, which is why
// C() can cast its letter directly.
constexpr u32 Backspace = 8, Enter = 13, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
              Delete = 46;

// One key press of a script: a virtual key, or a typed character (code 0 in the table).
struct SOp {
    u32 code;
    wchar_t ch;
    bool shift;
    bool control;
};
// Shorthands for the scripts: K a plain key, S the key with shift, C a letter with control, T a
// typed character.
SOp K(u32 code, bool shift = false) { return SOp{code, 0, shift, false}; }
SOp S(u32 code) { return K(code, true); }
SOp C(wchar_t letter) { return SOp{static_cast<u32>(letter), 0, false, true}; }
SOp T(wchar_t ch) { return SOp{0, ch, false, false}; }

class CGUIEditBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Parent of the boxes, spanning the window and recording their events. The root element
        // holds it after the drop.
        m_log = new ktest::CEventLog(m_gui.env, m_gui.env->getRootGUIElement(), rect<s32>(0, 0, 800, 600));
        m_log->drop();
    }

    CGUIEditBox* box(const wchar_t* text, IOSOperator* op = nullptr, const rect<s32>& r = rect<s32>(100, 100, 300, 130))
    {
        CGUIEditBox* b = new CGUIEditBox(text, true, m_gui.env, m_log, 5, r, op);
        // From here on the parent holds the only lasting reference, so the returned pointer is
        // good until remove().
        b->drop();
        m_gui.env->setFocus(b);
        return b;
    }
    // Presses the key through the environment (the box has the focus); the box's answer.
    bool press(const SOp& op)
    {
        // A typed letter also gets its key code, as from a keyboard: 'a' is sent as code 65 with
        // character 'a'. What iswalpha does not accept is sent with code 0 and its character
        // alone.
        u32 code = op.code;
        if (!code && op.ch)
            code = std::iswalpha(static_cast<wint_t>(op.ch)) ? static_cast<u32>(std::towupper(static_cast<wint_t>(op.ch))) : 0;
        return m_gui.env->postEventFromUser(Key(code, op.ch, true, op.shift, op.control));
    }
    void run(const std::vector<SOp>& ops)
    {
        for (const SOp& op : ops)
            EXPECT_TRUE(press(op));
    }
    static void expectState(const CGUIEditBox* b, const wchar_t* text, s32 cursor, s32 begin, s32 end)
    {
        EXPECT_EQ(std::wstring(text), b->getText());
        EXPECT_EQ(cursor, b->getCursorPos());
        EXPECT_EQ(begin, b->getMarkBegin());
        EXPECT_EQ(end, b->getMarkEnd());
    }
    gui::IGUIFont* font() const { return m_gui.env->getSkin()->getFont(); }

    // Declared before the environment, which outlives the boxes that hold it.
    ktest::CClipboard m_clip;
    ktest::CNullGui m_gui;
    ktest::CEventLog* m_log = nullptr;
};

TEST_F(CGUIEditBoxTest, MadeByTheEnvironment)
{
    gui::IGUIEditBox* b = m_gui.env->addEditBox(L"abc", rect<s32>(10, 20, 110, 40), true, m_log, 11);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(m_log, b->getParent());
    EXPECT_EQ(1, b->getReferenceCount()) << "the parent holds the only reference";
    EXPECT_EQ(gui::EGUIET_EDIT_BOX, b->getType());
    EXPECT_EQ(std::wstring(L"abc"), b->getText());
    // A maximum of 0 means no limit.
    EXPECT_EQ(0, b->getMax());
    gui::IGUIEditBox* empty = m_gui.env->addEditBox(nullptr, rect<s32>(10, 50, 110, 70));
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(std::wstring(), empty->getText());
    EXPECT_EQ(m_gui.env->getRootGUIElement(), empty->getParent());
}

TEST_F(CGUIEditBoxTest, EditingKeys)
{
    // A new box has its cursor at 0, so each script starts there. In "backspace deletes the
    // selection" the cursor goes to 1, two shifted steps mark 1 to 3 ("el"), and deleting them
    // leaves "hlo" with the cursor at 1. In "left clears the selection" the cursor is at 3 after
    // the shifted steps, and the plain step still moves it on to 2.
    struct {
        const char* what;
        const wchar_t* start;
        std::vector<SOp> ops;
        const wchar_t* text;
        s32 cursor, begin, end;
    } rows[] = {
        {"typing", L"", {T(L'a'), T(L'b'), T(L'ż')}, L"abż", 3, 0, 0},
        {"typing at the start", L"hello", {T(L'X')}, L"Xhello", 1, 0, 0},
        {"backspace", L"hello", {K(End), K(Backspace)}, L"hell", 4, 0, 0},
        {"backspace at 0", L"hello", {K(Backspace)}, L"hello", 0, 0, 0},
        {"delete", L"hello", {K(Delete)}, L"ello", 0, 0, 0},
        {"delete at the end", L"hello", {K(End), K(Delete)}, L"hello", 5, 0, 0},
        {"left and right stop at the ends", L"ab", {K(Left), K(Right), K(Right), K(Right)}, L"ab", 2, 0, 0},
        {"shift+left once", L"hello", {K(End), S(Left)}, L"hello", 4, 5, 4},
        {"shift+left twice", L"hello", {K(End), S(Left), S(Left)}, L"hello", 3, 5, 3},
        {"shift+right at the end", L"hello", {K(End), S(Right)}, L"hello", 5, 0, 0},
        {"shift+home", L"hello", {K(Right), K(Right), K(Right), K(Right), S(Home)}, L"hello", 0, 4, 0},
        {"shift+end then delete", L"hello", {S(End), K(Delete)}, L"", 0, 0, 0},
        {"typing replaces the selection", L"hello", {K(End), S(Left), S(Left), T(L'X')}, L"helX", 4, 0, 0},
        {"backspace deletes the selection", L"hello", {K(Right), S(Right), S(Right), K(Backspace)}, L"hlo", 1, 0, 0},
        {"left clears the selection", L"hello", {K(End), S(Left), S(Left), K(Left)}, L"hello", 2, 0, 0},
        {"home clears the selection", L"hello", {K(End), S(Left), K(Home)}, L"hello", 0, 0, 0},
        {"up and down do nothing", L"hello", {K(Right), K(Up), K(Down)}, L"hello", 1, 0, 0},
        {"shift+end after a selection keeps its start", L"hello", {K(Right), S(Right), S(End)}, L"hello", 5, 1, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CGUIEditBox* b = box(row.start);
        run(row.ops);
        expectState(b, row.text, row.cursor, row.begin, row.end);
        b->remove();
    }
}

TEST_F(CGUIEditBoxTest, KeysTheBoxRefuses)
{
    CGUIEditBox* b = box(L"hello");
    run({K(End), S(Left)});
    // Refused keys must leave everything as it was, so the scroll position is kept for comparison
    // along with text, cursor and marks.
    const s32 scroll = b->getScrollPos();
    EXPECT_FALSE(press(C(L'A'))) << "control with another letter";
    EXPECT_FALSE(press(C(L'Z')));
    EXPECT_FALSE(m_gui.env->postEventFromUser(Key(Left, 0, false))) << "a release";
    expectState(b, L"hello", 4, 5, 4);
    EXPECT_EQ(scroll, b->getScrollPos());
}

TEST_F(CGUIEditBoxTest, ClipboardKeys)
{
    ktest::CClipboard& clip = m_clip;
    CGUIEditBox* b = box(L"hello", &clip);
    run({K(Right), S(Right), S(Right), S(Right)}); // "ell"
    EXPECT_TRUE(press(C(L'C')));
    EXPECT_EQ("ell", clip.text_);
    expectState(b, L"hello", 4, 1, 4);

    EXPECT_TRUE(press(C(L'X')));
    EXPECT_EQ("ell", clip.text_);
    // The cut closes the gap and leaves the cursor where the selection began, so the paste that
    // follows restores the word and ends behind it, at 4.
    expectState(b, L"ho", 1, 0, 0);

    EXPECT_TRUE(press(C(L'V')));
    expectState(b, L"hello", 4, 0, 0);

    run({K(Home), S(Right)}); // "h" selected: a paste replaces it
    clip.text_ = "J\xE9";      // bytes are Latin-1 characters
    EXPECT_TRUE(press(C(L'V')));
    expectState(b, L"J\u00E9ello", 2, 0, 0);

    // Copy keeps the low 8 bits of each character.
    b->setText(L"a\u017Cb");
    // Marks the whole text, since setText has put the cursor back to 0.
    run({S(End)});
    EXPECT_TRUE(press(C(L'C')));
    // U+017C loses its high byte and becomes 0x7C. The literal is in two pieces because a hex
    // escape takes in every hex digit that follows, and the b would be one.
    EXPECT_EQ(std::string("a\x7C" "b"), clip.text_);

    // Nothing on the clipboard: the paste only clears the selection.
    clip.has = false;
    EXPECT_TRUE(press(C(L'V')));
    expectState(b, L"a\u017Cb", 3, 0, 0);

    // Copy without a selection copies nothing.
    const int copies = clip.copies;
    EXPECT_TRUE(press(C(L'C')));
    EXPECT_EQ(copies, clip.copies);
}

TEST_F(CGUIEditBoxTest, ClipboardKeysWithoutAnOperator)
{
    CGUIEditBox* b = box(L"hello");
    run({S(End)});
    // Without an operator both keys are still accepted, but text and selection stay; a paste from
    // an empty clipboard, by contrast, clears the selection.
    EXPECT_TRUE(press(C(L'X')));
    expectState(b, L"hello", 5, 0, 5);
    EXPECT_TRUE(press(C(L'V')));
    expectState(b, L"hello", 5, 0, 5);
}

TEST_F(CGUIEditBoxTest, MaximumLength)
{
    ktest::CClipboard& clip = m_clip;
    CGUIEditBox* b = box(L"abcdef", &clip);
    struct {
        s32 max;
        // Zero and negative limits cut nothing, nor does a limit equal to the length. The row with
        // 3 has to stay last: the steps after the loop start from "abc" with that limit in force.
        const wchar_t* text;
    } rows[] = {{0, L"abcdef"}, {-2, L"abcdef"}, {10, L"abcdef"}, {6, L"abcdef"}, {3, L"abc"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.max);
        b->setText(L"abcdef");
        b->setMax(row.max);
        EXPECT_EQ(row.max, b->getMax());
        EXPECT_EQ(std::wstring(row.text), b->getText());
    }

    // At the limit: typing is refused, even over a selection.
    run({S(End)});
    EXPECT_TRUE(press(T(L'x')));
    expectState(b, L"abc", 3, 0, 3);
    // A paste that would pass the limit changes nothing but the selection.
    run({K(End)});
    clip.copyToClipboard("zz");
    // Marks "c" and pastes two characters: 3 - 1 + 2 = 4 is over the limit of 3, so the text stays
    // and only the marks go.
    run({S(Left), C(L'V')});
    expectState(b, L"abc", 2, 0, 0);
    // A paste that fits.
    b->setMax(4);
    clip.copyToClipboard("z");
    run({K(End), C(L'V')});
    expectState(b, L"abcz", 4, 0, 0);

    // A cut text leaves the cursor past its end; editing keys stay inside the text.
    b->setMax(0);
    b->setText(L"abcdef");
    run({K(End)});
    b->setMax(2);
    // The cursor was at 6 when the text was cut to "ab". Backspace first has to bring it back to
    // 2, then removes the b and stops at 1.
    run({K(Backspace)});
    expectState(b, L"a", 1, 0, 0);
}

TEST_F(CGUIEditBoxTest, DisabledBoxOnlyMovesAndCopies)
{
    ktest::CClipboard& clip = m_clip;
    clip.copyToClipboard("q");
    CGUIEditBox* b = box(L"hello", &clip);
    b->setEnabled(false);
    // Typing, delete and backspace are accepted but have no effect; End moves to 5 and the shifted
    // step marks the "o".
    run({T(L'x'), K(Delete), K(End), K(Backspace), S(Left)});
    expectState(b, L"hello", 4, 5, 4);
    run({C(L'X'), C(L'V')});
    expectState(b, L"hello", 4, 5, 4);
    run({C(L'C')});
    EXPECT_EQ("o", clip.text_);
}

TEST_F(CGUIEditBoxTest, EnterAndFocusLoss)
{
    CGUIEditBox* b = box(L"hello");
    // Forgets the events from making and focusing the box.
    m_log->clear();
    EXPECT_TRUE(press(K(Enter)));
    EXPECT_EQ(1, m_log->count(gui::EGET_EDITBOX_ENTER, b));
    expectState(b, L"hello", 0, 0, 0);

    run({S(End)});
    m_gui.env->setFocus(nullptr);
    // The marks go with the focus, while the cursor keeps its place.
    expectState(b, L"hello", 5, 0, 0);
    EXPECT_FALSE(m_gui.env->postEventFromUser(Key(Left))) << "without the focus keys pass the box by";
}

TEST_F(CGUIEditBoxTest, MousePlacesTheCursorAndDragSelects)
{
    CGUIEditBox* b = box(L"ABCDEF");
    m_gui.env->setFocus(nullptr);
    gui::IGUIFont* f = font();
    ASSERT_NE(nullptr, f);
    // Width of the first n letters, so left + width(n) is where letter n starts. One pixel further
    // is inside that letter and must give index n.
    auto width = [&](int n) { return f->getDimension(std::wstring(L"ABCDEF").substr(0, n).c_str()).width; };
    const s32 left = 100 + 3; // text inset

    // A press on an unfocused box focuses it and puts cursor and marks under the pointer.
    EXPECT_TRUE(m_gui.env->postEventFromUser(Mouse(MK_LEFT_DOWN, left + width(2) + 1, 115)));
    EXPECT_TRUE(m_gui.env->hasFocus(b));
    // A press without a drag sets both marks to the cursor, an empty selection at 2 and not the
    // cleared 0, 0.
    expectState(b, L"ABCDEF", 2, 2, 2);
    EXPECT_TRUE(m_gui.env->postEventFromUser(Mouse(MK_MOVED, left + width(4) + 1, 115)));
    expectState(b, L"ABCDEF", 4, 2, 4);
    EXPECT_TRUE(m_gui.env->postEventFromUser(Mouse(MK_LEFT_UP, left + width(5), 115)));
    // The release ends the drag but does not follow the pointer: it comes at letter 5, yet cursor
    // and end mark stay at 4.
    expectState(b, L"ABCDEF", 4, 2, 4);
    EXPECT_FALSE(b->OnEvent(Mouse(MK_MOVED, left, 115))) << "no drag after the release";

    struct {
        s32 x;
        s32 index;
    } rows[] = {{0, 0}, {left, 0}, {left + 1, 0}, {left + width(1) + 1, 1}, {left + width(6), 5}, {299, 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        // The press is moved to the box's left edge, since one at 0 would be outside and give up
        // the focus. The release may come from outside.
        EXPECT_TRUE(b->OnEvent(Mouse(MK_LEFT_DOWN, row.x < 100 ? 100 : row.x, 115)));
        EXPECT_TRUE(b->OnEvent(Mouse(MK_LEFT_UP, row.x, 115)));
        EXPECT_EQ(row.index, b->getCursorPos());
    }

    // A press outside a focused box gives the focus up and is not the box's.
    EXPECT_FALSE(b->OnEvent(Mouse(MK_LEFT_DOWN, 400, 400)));
    EXPECT_FALSE(m_gui.env->hasFocus(b));
    EXPECT_FALSE(b->OnEvent(Mouse(MK_LEFT_UP, 150, 115))) << "a release without the focus";
    EXPECT_FALSE(b->OnEvent(Mouse(MK_RIGHT_DOWN, 150, 115)));
}

TEST_F(CGUIEditBoxTest, ScrollingKeepsTheCursorInView)
{
    const std::wstring text = L"The quick brown fox jumps over the lazy dog";
    // Width 60 shows several characters; 9 is so narrow that the margin may have to shrink to half
    // the box.
    for (s32 width : {60, 9}) {
        SCOPED_TRACE(width);
        CGUIEditBox* b = box(text.c_str(), nullptr, rect<s32>(100, 100, 100 + width, 130));
        gui::IGUIFont* f = font();
        auto w = [&](s32 n) { return f->getDimension(text.substr(0, static_cast<size_t>(n)).c_str()).width; };
        const s32 c = f->getDimension(L"_").width;
        // The least distance asked for between the left edge and the far side of the cursor. With
        // c = 6 it is 12 in the wide box, but 9 / 2 = 4 in the narrow one, where 12 would not fit.
        const s32 margin = 2 * c < width ? 2 * c : width / 2;
        // To the end, 30 steps back, to the start and 12 steps forward, so the view has to follow
        // in both directions.
        std::vector<SOp> ops = {K(End)};
        for (int i = 0; i < 30; ++i)
            ops.push_back(K(Left));
        ops.push_back(K(Home));
        for (int i = 0; i < 12; ++i)
            ops.push_back(K(Right));
        bool scrolled = false;
        for (const SOp& op : ops) {
            EXPECT_TRUE(press(op));
            // Right edge of the cursor inside the box. The scroll position is a character index,
            // so the width of the text before it is taken off.
            const s32 x = c + w(b->getCursorPos()) - w(b->getScrollPos());
            EXPECT_LE(x, width) << "cursor " << b->getCursorPos();
            if (b->getScrollPos() > 0) {
                EXPECT_GE(x, margin) << "cursor " << b->getCursorPos();
            }
            scrolled = scrolled || b->getScrollPos() > 0;
        }
        // Without any scrolling the margin check would never have run.
        EXPECT_TRUE(scrolled);
        press(K(Home));
        EXPECT_EQ(0, b->getScrollPos());
        b->setText(L"x");
        EXPECT_EQ(0, b->getScrollPos());
        b->remove();
    }
}

TEST_F(CGUIEditBoxTest, OverrideFontAndColour)
{
    CGUIEditBox* b = box(L"x");
    EXPECT_FALSE(b->isOverrideColorEnabled());
    EXPECT_EQ(0x65FFFFFFu, b->getOverrideColor().color);
    // Setting a colour also switches it on; switching it off below keeps the value.
    b->setOverrideColor(video::SColor(0xFF112233));
    EXPECT_TRUE(b->isOverrideColorEnabled());
    b->enableOverrideColor(false);
    EXPECT_FALSE(b->isOverrideColorEnabled());
    EXPECT_EQ(0xFF112233u, b->getOverrideColor().color);

    gui::IGUIFont* f = font();
    // Counts are compared with this start value, as the font has other holders too. Setting the
    // font adds one reference, and null gives it back.
    const int before = f->getReferenceCount();
    b->setOverrideFont(f);
    EXPECT_EQ(before + 1, f->getReferenceCount());
    b->setOverrideFont(nullptr);
    EXPECT_EQ(before, f->getReferenceCount());
    b->setOverrideFont(f);
    // Clears the focus first, so that remove() takes away the box's last holder and its font
    // reference goes at once.
    m_gui.env->setFocus(nullptr);
    b->remove(); // the box lets the font go with it
    EXPECT_EQ(before, f->getReferenceCount());
}

} // namespace
