/*
 * Edits one line holding a number: mouse and key events move a cursor, a mark and a scroll
 * position, all of them character indices into m_text, and draw turns them into pixels by
 * measuring the text before them. Typed digits pass a range test in typeDigit that can undo them.
 * The mark's two ends may stand in either order, so its users sort them first. Every change of the
 * text has to bring cursor and mark back within it, and key handling ends with scrollToCursor so
 * that the cursor stays in view.
 */
#include "engine/gui-ext/CGUINumBox.h"

#include "QVLib/qvstring.h"
#include "engine/IEngineDevice.h"
#include "engine/IOSOperator.h"
#include "engine/ITimer.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

#include <algorithm>
#include <string>

namespace eng {
namespace gui {

CGUINumBox::CGUINumBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const core::rect<s32>& rectangle, IEngineDevice* device)
    : IGUIElement(EGUIET_NUM_BOX, environment, parent, id, rectangle), m_border(border)
{
    m_text = text ? text : L"";
    // Both services are optional. Without an operator the clipboard keys do nothing; without a
    // timer the time stays 0 and the cursor does not blink. Each is grabbed to match its drop in
    // the destructor.
    if (device) {
        m_pOperator = device->getOSOperator();
        m_pTimer = device->getTimer();
        if (m_pOperator)
            m_pOperator->grab();
        if (m_pTimer)
            m_pTimer->grab();
    }
}

CGUINumBox::~CGUINumBox()
{
    if (m_pOverrideFont)
        m_pOverrideFont->drop();
    if (m_pOperator)
        m_pOperator->drop();
    if (m_pTimer)
        m_pTimer->drop();
}

void CGUINumBox::setText(const wchar_t* text)
{
    m_text = text ? text : L"";
    // These are indices into the old text and could lie beyond the end of the new one.
    m_cursor = m_scroll = m_markBegin = m_markEnd = 0;
}

void CGUINumBox::setOverrideFont(IGUIFont* font)
{
    replaceReference(m_pOverrideFont, font);
}

void CGUINumBox::setOverrideColor(video::SColor color)
{
    m_overrideColor = color;
    m_overrideColorEnabled = true;
}

void CGUINumBox::enableOverrideColor(bool enable)
{
    m_overrideColorEnabled = enable;
}

// A minimum above the current maximum becomes 0 rather than being cut to the maximum: with m_max
// 64, setMin(100) gives 0. To move the range upwards, call setMax first.
void CGUINumBox::setMin(u32 value)
{
    m_min = m_max < value ? 0 : value;
}

// A maximum below the minimum is raised to it, so that m_min <= m_max holds: with m_min 10,
// setMax(5) gives 10.
void CGUINumBox::setMax(u32 value)
{
    m_max = value < m_min ? m_min : value;
}

u32 CGUINumBox::now() const
{
    return m_pTimer ? m_pTimer->getTime() : 0;
}

void CGUINumBox::restartBlink()
{
    // The blink period counts from here, so the cursor is visible right after each action.
    m_blinkStart = now();
}

void CGUINumBox::clearMark()
{
    m_markBegin = m_markEnd = 0;
}

void CGUINumBox::setFuckingFocus()
{
    restartBlink();
    if (m_pEnvironment)
        m_pEnvironment->setFocus(this);
    // Cursor and both mark ends go to the end of the text, so typing appends and replaces nothing.
    m_cursor = m_markBegin = m_markEnd = len();
}

// The override font wins over the skin's. No reference is taken for the caller, and the result is
// null when there is neither, which callers have to check.
IGUIFont* CGUINumBox::font() const
{
    if (m_pOverrideFont)
        return m_pOverrideFont;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    return skin ? skin->getFont() : nullptr;
}

// Pixel width of the first count characters. The difference between the widths for the cursor and
// for m_scroll is the cursor's distance from the left edge of the visible text.
s32 CGUINumBox::textWidth(s32 count) const
{
    IGUIFont* f = font();
    if (!f || count <= 0)
        return 0;
    return f->getDimension(m_text.subString(0, count).c_str()).width;
}

s32 CGUINumBox::indexAt(s32 x) const
{
    IGUIFont* f = font();
    if (!f)
        return len();
    // Turns a screen x into a distance from the start of the whole text: 3 is the inset of a
    // bordered box, and the width scrolled out at the left is added back. With the box at x 200
    // and no scrolling, a click at 223 is 20 pixels into the text. A result of -1 means past the
    // last character and becomes the end.
    const s32 index = f->getCharacterFromPos(m_text.c_str(), x - (m_absoluteRect.upperLeft.x + 3) + textWidth(m_scroll));
    return index == -1 ? len() : std::min(std::max(index, 0), len());
}

bool CGUINumBox::OnEvent(const SEvent& event)
{
    switch (event.Kind) {
    case EK_MOUSE_INPUT:
        return onMouse(event);
    case EK_KEY_INPUT:
        return onKey(event);
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            m_mouseMarking = false;
            clearMark();
            return true;
        }
        return passToParent(event);
    default:
        return false;
    }
}

bool CGUINumBox::onMouse(const SEvent& event)
{
    const bool focused = m_pEnvironment && m_pEnvironment->hasFocus(this);
    const s32 x = event.Mouse.X;
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN:
        // The click that gives the box the focus already starts a mark, so a single press and drag
        // selects.
        if (!focused) {
            restartBlink();
            if (m_pEnvironment)
                m_pEnvironment->setFocus(this);
            m_mouseMarking = true;
            m_cursor = m_markBegin = m_markEnd = indexAt(x);
            return true;
        }
        if (m_absoluteRect.containsPoint(core::vector2d<s32>(event.Mouse.X, event.Mouse.Y))) {
            m_cursor = indexAt(x);
            // A mark that is still being made keeps its beginning; otherwise the click starts a
            // new one.
            if (!m_mouseMarking)
                m_markBegin = m_cursor;
            m_mouseMarking = true;
            m_markEnd = m_cursor;
            return true;
        }
        // A press outside gives up the focus and is not absorbed, so that what was clicked can
        // still handle it. focused is true here, which implies an environment.
        m_pEnvironment->removeFocus(this);
        return false;
    case MK_MOVED:
        if (!m_mouseMarking)
            return false;
        // The beginning stays where the button went down, so dragging to the left puts the end
        // before it.
        m_cursor = m_markEnd = indexAt(x);
        return true;
    case MK_LEFT_UP:
        if (!focused)
            return false;
        m_cursor = indexAt(x);
        if (m_mouseMarking)
            m_markEnd = m_cursor;
        m_mouseMarking = false;
        return true;
    default:
        return false;
    }
}

// Removes the characters from the lower end up to, but not including, the upper one: "12345" with
// ends 4 and 1 becomes "15" with the cursor at 1. The mark itself is left as it was, so callers
// must clear it afterwards.
void CGUINumBox::deleteMarked()
{
    const s32 a = std::min(m_markBegin, m_markEnd), b = std::max(m_markBegin, m_markEnd);
    core::string<wchar_t> text = m_text.subString(0, a);
    text.append(m_text.subString(static_cast<u32>(b), len() - b));
    m_text = text;
    m_cursor = a;
}

// Replaces the mark, or inserts at the cursor when there is none, and then tests the number that
// results. With a maximum of 64, typing 5 after "6" gives 65, and the old text and cursor return
// while any mark stays. The minimum holds for each step as well: with 10, a 1 typed into an empty
// box is refused.
void CGUINumBox::typeDigit(wchar_t digit)
{
    const core::string<wchar_t> oldText = m_text;
    const s32 oldCursor = m_cursor;
    s32 at = m_cursor;
    s32 to = m_cursor;
    if (hasMark()) {
        at = std::min(m_markBegin, m_markEnd);
        to = std::max(m_markBegin, m_markEnd);
    }
    core::string<wchar_t> text = m_text.subString(0, at);
    text.append(digit);
    text.append(m_text.subString(static_cast<u32>(to), len() - to));
    m_text = text;
    m_cursor = at + 1;
    const u32 value = qv::val(m_text.c_str());
    if (value > m_max || value < m_min) {
        m_text = oldText;
        m_cursor = oldCursor;
        return;
    }
    restartBlink();
    clearMark();
}

bool CGUINumBox::onKey(const SEvent& event)
{
    if (!event.Key.Pressed)
        return false;
    const u32 key = static_cast<u32>(event.Key.KeyCode);
    const bool shift = event.Key.Shift;

    if (event.Key.Control) {
        // Control with a key other than C, X or V is not absorbed.
        if (!onClipboardKey(key))
            return false;
        scrollToCursor();
        return true;
    }

    switch (key) {
    case KeyBackspace:
        eraseBeforeCursor();
        break;
    case KeyReturn:
        sendGUIEvent(EGET_EDITBOX_ENTER);
        break;
    case KeyEscape:
        // The parent may close on Escape and destroy this box with it, so the method returns at
        // once instead of going on to scrollToCursor.
        passToParent(event);
        return true;
    case KeyEnd:
    case KeyHome:
        jumpTo(key == KeyEnd ? len() : 0, shift);
        break;
    case KeyLeft:
        stepLeft(shift);
        break;
    case KeyRight:
        stepRight(shift);
        break;
    case KeyDelete:
        // Delete sets the whole text to "0" instead of removing one character.
        resetToZero();
        break;
    default:
        typeKeyDigit(event);
        break;
    }
    scrollToCursor();
    return true;
}

// The three clipboard keys count as handled even when nothing happens, for instance without a
// mark. Copying also works in a disabled box, while cutting and pasting change the text and need
// it enabled.
bool CGUINumBox::onClipboardKey(u32 key)
{
    switch (key) {
    case KeyC:
        if (m_pOperator && hasMark())
            m_pOperator->copyToClipboard(markedText().c_str());
        return true;
    case KeyX:
        if (isEnabled() && m_pOperator && hasMark()) {
            m_pOperator->copyToClipboard(markedText().c_str());
            deleteMarked();
            clearMark();
        }
        return true;
    case KeyV:
        if (isEnabled() && m_pOperator)
            paste();
        return true;
    default:
        return false;
    }
}

std::string CGUINumBox::markedText() const
{
    const s32 a = std::min(m_markBegin, m_markEnd), b = std::max(m_markBegin, m_markEnd);
    std::string narrow;
    for (s32 i = a; i < b; ++i)
        narrow += static_cast<char>(m_text.c_str()[i]);
    return narrow;
}

// The caller has checked m_pOperator. An unavailable clipboard returns before the mark is deleted,
// so the marked text is not lost.
void CGUINumBox::paste()
{
    const char* pasted = m_pOperator->getTextFromClipboard();
    if (!pasted)
        return;
    if (hasMark())
        deleteMarked();
    core::string<wchar_t> inserted;
    // The cast through unsigned char keeps bytes above 127 as 128 to 255; a signed char would turn
    // them into negative values.
    for (const char* c = pasted; *c; ++c)
        inserted.append(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    core::string<wchar_t> text = m_text.subString(0, m_cursor);
    text.append(inserted);
    text.append(m_text.subString(static_cast<u32>(m_cursor), len() - m_cursor));
    m_text = text;
    // deleteMarked has put the cursor at the start of the gap, and it now moves behind what was
    // inserted: pasting "23" into "15" at 1 gives "1235" with the cursor at 3.
    m_cursor += static_cast<s32>(inserted.size());
    clearMark();
}

void CGUINumBox::eraseBeforeCursor()
{
    if (!isEnabled() || len() == 0)
        return;
    // A mark is removed as a whole; otherwise the character left of the cursor goes: "123" with
    // the cursor at 2 becomes "13" with the cursor at 1. At position 0 the text stays as it is.
    if (hasMark()) {
        deleteMarked();
    } else if (m_cursor > 0) {
        core::string<wchar_t> text = m_text.subString(0, m_cursor - 1);
        text.append(m_text.subString(static_cast<u32>(m_cursor), len() - m_cursor));
        m_text = text;
        --m_cursor;
    }
    restartBlink();
    clearMark();
}

void CGUINumBox::jumpTo(s32 target, bool shift)
{
    // With Shift the mark begins where the cursor stood, unless there is one already, which then
    // just gets a new end: from 2 in a text of five, Shift and End mark 2 to 5.
    if (shift) {
        if (!hasMark())
            m_markBegin = m_cursor;
        m_markEnd = target;
    } else {
        clearMark();
    }
    m_cursor = target;
    restartBlink();
}

void CGUINumBox::stepLeft(bool shift)
{
    if (!shift) {
        clearMark();
        if (m_cursor > 0)
            --m_cursor;
    } else if (m_cursor > 0) {
        // An existing mark keeps its beginning, so repeated steps lengthen or shorten it. From 3,
        // one step gives the ends 3 and 2. With Shift at position 0 the mark stays unchanged.
        if (!hasMark())
            m_markBegin = m_cursor;
        m_markEnd = m_cursor - 1;
        --m_cursor;
    }
    restartBlink();
}

void CGUINumBox::stepRight(bool shift)
{
    if (!shift) {
        clearMark();
        if (m_cursor < len())
            ++m_cursor;
    } else if (m_cursor < len()) {
        // Mirrors stepLeft: going right again from the ends 3 and 2 brings both to 3, which leaves
        // nothing marked.
        if (!hasMark())
            m_markBegin = m_cursor;
        m_markEnd = m_cursor + 1;
        ++m_cursor;
    }
    restartBlink();
}

void CGUINumBox::resetToZero()
{
    if (!isEnabled() || len() == 0)
        return;
    m_text = L"0";
    // The text is now one character long: a cursor at 4 moves to 1, one at 0 stays. An empty box
    // never gets here and remains empty.
    m_cursor = std::min(m_cursor, len());
    restartBlink();
    clearMark();
}

void CGUINumBox::typeKeyDigit(const SEvent& event)
{
    const u32 key = static_cast<u32>(event.Key.KeyCode);
    wchar_t digit = event.Key.Char;
    // Keypad digits count even when the key map gave them no character.
    if (!(digit >= L'0' && digit <= L'9') && key >= KeyNumPad0 && key <= KeyNumPad9)
        digit = static_cast<wchar_t>(L'0' + (key - KeyNumPad0));
    if (isEnabled() && digit >= L'0' && digit <= L'9')
        typeDigit(digit);
    else
        // A key the box has no use for is still the parent's to see (a prompt's shortcut keys);
        // the box keeps it absorbed, so that it never reaches the game behind a prompt.
        passToParent(event);
}

// Moves m_scroll one character at a time until the cursor, plus the width w reserved for its
// glyph, fits the box and is not too near the left edge. With w 12, a box of 60 and characters of
// 8 pixels, a cursor at 8 gives 76, then 68, then 60, so m_scroll ends at 2.
void CGUINumBox::scrollToCursor()
{
    IGUIFont* f = font();
    if (!f)
        return;
    const s32 w = f->getDimension(L"_ ").width;
    const s32 boxWidth = m_absoluteRect.getWidth();
    // In a narrow box the left margin is limited to half the width, so that it does not exceed the
    // box.
    const s32 margin = boxWidth <= 2 * w ? boxWidth / 2 : 2 * w;
    // Bounds the loop for sizes at which the two conditions would push the scroll back and forth
    // or never be met.
    const s32 steps = std::max(2 * len(), 100);
    for (s32 i = 0; i < steps; ++i) {
        const s32 x = w + textWidth(m_cursor) - textWidth(m_scroll);
        if (x > boxWidth)
            ++m_scroll;
        else if (x < margin && m_scroll > 0)
            --m_scroll;
        else
            break;
    }
}

void CGUINumBox::draw()
{
    if (!isVisible())
        return;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (!skin || !driver)
        return;
    const bool focus = m_pEnvironment->hasFocus(this);
    core::rect<s32> frame = m_absoluteRect;
    const core::rect<s32>* clip = &m_absoluteClippingRect;
    if (m_border) {
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_WINDOW), false, true, frame, clip);
        frame.upperLeft.x += 3;
    }
    IGUIFont* f = font();
    if (f) {
        const s32 cw = textWidth(m_cursor);
        const s32 sw = textWidth(m_scroll);
        const s32 markStart = std::min(m_markBegin, m_markEnd);
        const s32 markStop = std::max(m_markBegin, m_markEnd);
        const s32 beforeMark = textWidth(markStart);
        const bool showMark = focus && hasMark();
        if (showMark) {
            // The highlight is painted before the text, which would otherwise be covered by it.
            const s32 x = frame.upperLeft.x + beforeMark - sw;
            const s32 markWidth =
                f->getDimension(m_text.subString(static_cast<u32>(markStart), markStop - markStart).c_str()).width;
            driver->draw2DRectangle(skin->getColor(EGDC_HIGH_LIGHT),
                                    core::rect<s32>(x, frame.upperLeft.y + 2, x + markWidth, frame.lowerRight.y - 2),
                                    clip);
        }
        // Visible for the first 350 ms of every 700: at 400 ms after the restart it is hidden, at
        // 800 ms (100 into the next period) it shows again.
        if (focus && (now() - m_blinkStart) % 700u < 350u) {
            const core::rect<s32> at(frame.upperLeft.x + cw - sw, frame.upperLeft.y, frame.lowerRight.x,
                                     frame.lowerRight.y);
            f->draw(L"_", at, m_overrideColorEnabled ? m_overrideColor : skin->getColor(EGDC_BUTTON_TEXT), false,
                    true, clip);
        }
        if (len() > 0) {
            // The whole text is drawn, starting left of the frame by the scrolled-out width; the
            // clip rectangle cuts off what lies outside.
            const core::rect<s32> at(frame.upperLeft.x - sw, frame.upperLeft.y, frame.lowerRight.x, frame.lowerRight.y);
            bool useOverride = m_overrideColorEnabled;
            video::SColor overrideColor = m_overrideColor;
            // A disabled box turns grey unless an override colour is on, which takes precedence.
            if (!isEnabled() && !m_overrideColorEnabled) {
                useOverride = true;
                overrideColor = skin->getColor(EGDC_GRAY_TEXT);
            }
            const video::SColor normal = useOverride ? overrideColor : skin->getColor(EGDC_BUTTON_TEXT);
            f->draw(m_text.c_str(), at, normal, false, true, clip);
            // The marked part is drawn a second time, exactly over its place in the full text, to
            // give it the highlight's text colour. With an override colour both passes use the
            // same one.
            if (showMark) {
                const core::rect<s32> markAt(at.upperLeft.x + beforeMark, at.upperLeft.y, at.lowerRight.x,
                                             at.lowerRight.y);
                const video::SColor marked = useOverride ? overrideColor : skin->getColor(EGDC_HIGH_LIGHT_TEXT);
                f->draw(m_text.subString(static_cast<u32>(markStart), markStop - markStart).c_str(), markAt, marked,
                        false, true, clip);
            }
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
