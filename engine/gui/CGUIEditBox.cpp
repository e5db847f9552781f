/*
 * Edits a single line of text with a cursor, a selection, clipboard keys and horizontal scrolling.
 * Cursor, scroll position and both selection marks are character indices into the same text;
 * widthOf turns an index into pixels and characterAt turns a mouse position into an index. Mouse
 * events set the cursor and marks, while a key press first clamps them to the text, then edits,
 * then scrolls the cursor into view. The draw method reads the same indices, so text, selection
 * and cursor stay aligned.
 */
#include "engine/gui/CGUIEditBox.h"

#include "engine/IOSOperator.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "engine/os.h"

#include <string>

namespace eng {
namespace gui {

namespace {

// Blink period and the part of it in which the cursor shows, in milliseconds.
constexpr u32 BlinkPeriod = 700;
constexpr u32 BlinkShown = 350;

// Pixels between the frame's left edge and the text.
constexpr s32 TextInset = 3;

// The upper bound is length itself, not length - 1, since a cursor may stand behind the last
// character.
s32 clampIndex(s32 index, s32 length)
{
    return index < 0 ? 0 : (index > length ? length : index);
}

} // namespace

CGUIEditBox::CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent,
                         s32 id, const core::rect<s32>& rectangle, IOSOperator* op)
    : IGUIEditBox(environment, parent, id, rectangle), m_border(border), m_pOperator(op)
{
    m_text = text ? text : L"";
    // The operator may be null; copy, cut and paste then do nothing. A given one is held until the
    // destructor drops it.
    if (m_pOperator)
        m_pOperator->grab();
}

CGUIEditBox::~CGUIEditBox()
{
    if (m_pOverrideFont)
        m_pOverrideFont->drop();
    if (m_pOperator)
        m_pOperator->drop();
}

void CGUIEditBox::setText(const wchar_t* text)
{
    m_text = text ? text : L"";
    // The old indices belonged to the old text, so cursor, scroll position and selection all go
    // back to the start.
    m_cursorPos = 0;
    m_scrollPos = 0;
    m_markBegin = 0;
    m_markEnd = 0;
}

void CGUIEditBox::setOverrideFont(IGUIFont* font)
{
    // Setting the current font again changes nothing, so its references are left alone.
    if (font == m_pOverrideFont)
        return;
    replaceReference(m_pOverrideFont, font);
}

void CGUIEditBox::setOverrideColor(video::SColor color)
{
    m_overrideColor = color;
    m_overrideColorEnabled = true;
}

void CGUIEditBox::enableOverrideColor(bool enable)
{
    m_overrideColorEnabled = enable;
}

void CGUIEditBox::setMax(s32 max)
{
    m_max = max;
    // Zero means no limit. A negative value becomes a huge unsigned number and never cuts either.
    // Cutting leaves the indices alone: with the cursor at 8 and a cut to 4, the next key press
    // brings it back to 4.
    if (max != 0 && static_cast<u32>(max) < m_text.size())
        m_text = m_text.subString(0, max);
}

IGUIFont* CGUIEditBox::currentFont() const
{
    if (m_pOverrideFont)
        return m_pOverrideFont;
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    return skin ? skin->getFont() : nullptr;
}

// Measures the first n characters as one string. A count past the end is cut to the text length,
// which lets callers pass indices that setMax has left behind; zero or less measures the empty
// string.
s32 CGUIEditBox::widthOf(s32 n) const
{
    IGUIFont* font = currentFont();
    if (!font)
        return 0;
    if (n > length())
        n = length();
    if (n < 1)
        return font->getDimension(L"").width;
    return font->getDimension(m_text.subString(0, n).c_str()).width;
}

s32 CGUIEditBox::characterAt(s32 x) const
{
    IGUIFont* font = currentFont();
    if (!font)
        return length();
    // The pixel offset is counted from the start of the whole text, so the width of the part
    // scrolled out on the left is added. With the left edge at 100, x at 123 and 40 pixels
    // scrolled out, it is 123 - 103 + 40 = 60. The sum uses 64 bits because extreme coordinates
    // could overflow 32.
    const s64 offset = static_cast<s64>(x) - (static_cast<s64>(m_absoluteRect.upperLeft.x) + TextInset) +
                       widthOf(m_scrollPos);
    // The offset is limited to the 32-bit range before the cast, so a far-off position keeps its
    // sign.
    const s32 pixel = offset < -0x7FFFFFFFLL ? -0x7FFFFFFF : (offset > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<s32>(offset));
    const s32 index = font->getCharacterFromPos(m_text.c_str(), pixel);
    // The font's -1 for no character found is read as the end of the text.
    return index == -1 ? length() : index;
}

void CGUIEditBox::restartBlink()
{
    // The cursor shows for the first 350 ms after this, so it is visible right after an edit or a
    // cursor key.
    m_blinkStartTime = os::Timer::getTime();
}

// Begin is the fixed end of a selection and end is the one that moves with the cursor, so end may
// be the smaller. Equal values mean no selection, whatever the value is.
void CGUIEditBox::setMark(s32 begin, s32 end)
{
    m_markBegin = begin;
    m_markEnd = end;
}

bool CGUIEditBox::OnEvent(const SEvent& event)
{
    switch (event.Kind) {
    case EK_MOUSE_INPUT:
        return processMouse(event);
    case EK_KEY_INPUT:
        return processKey(event);
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            // Losing the focus ends a drag and drops the selection, but the cursor keeps its
            // place.
            m_dragging = false;
            setMark(0, 0);
            return true;
        }
        break;
    default:
        break;
    }
    return passToParent(event);
}

bool CGUIEditBox::processMouse(const SEvent& event)
{
    const bool focused = m_pEnvironment && m_pEnvironment->hasFocus(this);
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN: {
        // The press that brings the focus also places the cursor and starts a drag with an empty
        // selection there.
        if (!focused) {
            restartBlink();
            if (m_pEnvironment)
                m_pEnvironment->setFocus(this);
            m_dragging = true;
            m_cursorPos = characterAt(event.Mouse.X);
            setMark(m_cursorPos, m_cursorPos);
            return true;
        }
        const core::rect<s32>& r = m_absoluteRect;
        if (event.Mouse.X >= r.upperLeft.x && event.Mouse.X <= r.lowerRight.x && event.Mouse.Y >= r.upperLeft.y &&
            event.Mouse.Y <= r.lowerRight.y) {
            m_cursorPos = characterAt(event.Mouse.X);
            // A drag still under way keeps its starting mark, so the press extends that selection
            // instead of beginning a new one.
            if (!m_dragging)
                m_markBegin = m_cursorPos;
            m_dragging = true;
            m_markEnd = m_cursorPos;
            return true;
        }
        // A press outside gives up the focus and reports false, leaving the press unhandled here.
        // The environment is not null at this point, because focused was true.
        m_pEnvironment->removeFocus(this);
        return false;
    }
    case MK_MOVED:
        // Moves count only during a drag; both the cursor and the moving mark follow the mouse.
        if (!m_dragging)
            return false;
        m_cursorPos = characterAt(event.Mouse.X);
        m_markEnd = m_cursorPos;
        return true;
    case MK_LEFT_UP:
        if (!focused)
            return false;
        m_cursorPos = characterAt(event.Mouse.X);
        // The release sets the last mark position before the drag ends. A press and release on the
        // same character leaves equal marks and so no selection.
        if (m_dragging)
            m_markEnd = m_cursorPos;
        m_dragging = false;
        return true;
    default:
        return false;
    }
}

void CGUIEditBox::deleteSelection()
{
    // Joins what lies before and after the selection: "abcdef" with 2 to 4 selected becomes "abef"
    // with the cursor at 2. The indices must lie inside the text, which processKey ensures. The
    // marks still hold their old values afterwards, so callers reset them.
    const s32 start = selectionStart();
    const s32 end = selectionEnd();
    core::string<wchar_t> s = m_text.subString(0, start);
    s.append(m_text.subString(static_cast<u32>(end), length() - end));
    m_text = s;
    m_cursorPos = start;
}

// Returns true for the clipboard keys even when there is nothing to do, and false for other keys,
// which processKey then reports as unhandled.
bool CGUIEditBox::processControlKey(u32 key)
{
    const bool selected = m_markBegin != m_markEnd;
    switch (key) {
    case KeyC:
    case KeyX:
        // A disabled box still allows copying; cutting and pasting would change its text.
        if (key == KeyX && !m_enabled)
            return true;
        if (m_pOperator && selected) {
            std::string narrow;
            // The clipboard call takes narrow characters, so only the low byte of each one is
            // kept: 0x141 is copied as 0x41, an "A".
            for (s32 i = selectionStart(); i < selectionEnd(); ++i)
                narrow += static_cast<char>(static_cast<u32>(m_text[static_cast<u32>(i)]) & 0xFFu);
            m_pOperator->copyToClipboard(narrow.c_str());
            // Text is cut only after it went to the operator; without an operator nothing is
            // deleted.
            if (key == KeyX) {
                deleteSelection();
                setMark(0, 0);
            }
        }
        return true;
    case KeyV: {
        if (!m_enabled || !m_pOperator)
            return true;
        const char* clip = m_pOperator->getTextFromClipboard();
        if (clip) {
            // Each byte is one character, read as Latin-1.
            core::string<wchar_t> pasted;
            // The step through unsigned char keeps bytes from 0x80 up positive where plain char is
            // signed.
            for (const char* p = clip; *p; ++p)
                pasted.append(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
            // The pasted text replaces the range from before to after; without a selection both
            // are the cursor, which makes it a plain insertion.
            const s32 before = selected ? selectionStart() : m_cursorPos;
            const s32 after = selected ? selectionEnd() : m_cursorPos;
            core::string<wchar_t> s = m_text.subString(0, before);
            s.append(pasted);
            s.append(m_text.subString(static_cast<u32>(after), length() - after));
            // A paste that would pass the limit is refused whole, not shortened. With a limit of
            // 10, 8 characters and 2 of them selected, pasting 4 gives 10 and is taken, while
            // pasting 5 gives 11 and changes nothing.
            if (m_max == 0 || s.size() <= static_cast<u32>(m_max)) {
                m_text = s;
                m_cursorPos = before + static_cast<s32>(pasted.size());
            }
        }
        setMark(0, 0);
        return true;
    }
    default:
        return false;
    }
}

void CGUIEditBox::typeCharacter(wchar_t c)
{
    // Keys that produce no character arrive here with 0 from processKey's default case and are
    // ignored.
    if (!m_enabled || c == 0)
        return;
    // The limit is tested before the selection is deleted, so a refused character leaves the
    // selected text in place.
    if (m_max != 0 && m_text.size() >= static_cast<u32>(m_max))
        return;
    if (m_markBegin != m_markEnd)
        deleteSelection();
    // Inserts at the cursor: "abcd" with the cursor at 2 and an "x" typed becomes "abxcd" with the
    // cursor at 3.
    core::string<wchar_t> s = m_text.subString(0, m_cursorPos);
    s.append(c);
    s.append(m_text.subString(static_cast<u32>(m_cursorPos), length() - m_cursorPos));
    m_text = s;
    ++m_cursorPos;
    restartBlink();
    setMark(0, 0);
}

bool CGUIEditBox::processKey(const SEvent& event)
{
    // Key releases are not handled, so each keystroke edits the text once, on the press.
    if (!event.Key.Pressed)
        return false;

    // Indices may lie past a text that setMax cut; edits work inside the text only.
    m_cursorPos = clampIndex(m_cursorPos, length());
    m_markBegin = clampIndex(m_markBegin, length());
    m_markEnd = clampIndex(m_markEnd, length());

    const u32 key = static_cast<u32>(event.Key.KeyCode);
    if (event.Key.Control) {
        if (!processControlKey(key))
            return false;
        recalculateScroll();
        return true;
    }

    const bool shift = event.Key.Shift;
    // Read after the clamping, which can make both marks equal and so end a selection that lay in
    // the cut part.
    const bool selected = m_markBegin != m_markEnd;
    switch (key) {
    case KeyBackspace:
        if (m_enabled && length() > 0) {
            if (selected) {
                deleteSelection();
            } else if (m_cursorPos > 0) {
                // Leaves out the character before the cursor: "abcd" with the cursor at 2 becomes
                // "acd" with the cursor at 1.
                core::string<wchar_t> s = m_text.subString(0, m_cursorPos - 1);
                s.append(m_text.subString(static_cast<u32>(m_cursorPos), length() - m_cursorPos));
                m_text = s;
                --m_cursorPos;
            }
            restartBlink();
            setMark(0, 0);
        }
        break;
    case KeyReturn:
        // Return leaves the text as it is and only reports to the parent, also when the box is
        // disabled.
        sendGUIEvent(EGET_EDITBOX_ENTER);
        break;
    case KeyEnd:
    case KeyHome: {
        const s32 target = key == KeyEnd ? length() : 0;
        if (shift) {
            // The fixed mark is set only when a selection begins. From cursor 3 in 8 characters,
            // Shift+End marks 3 to 8, and Shift+Home after it marks 3 to 0.
            if (!selected)
                m_markBegin = m_cursorPos;
            m_markEnd = target;
        } else {
            setMark(0, 0);
        }
        m_cursorPos = target;
        restartBlink();
        break;
    }
    case KeyLeft:
    case KeyRight: {
        const s32 step = key == KeyLeft ? -1 : 1;
        const bool canMove = key == KeyLeft ? m_cursorPos > 0 : m_cursorPos < length();
        if (shift) {
            // At either end of the text a shifted arrow changes nothing, so an existing selection
            // stays.
            if (canMove) {
                if (!selected)
                    m_markBegin = m_cursorPos;
                m_markEnd = m_cursorPos + step;
                m_cursorPos += step;
            }
        } else {
            // Without Shift the selection is dropped and the cursor moves one step from its own
            // place.
            setMark(0, 0);
            if (canMove)
                m_cursorPos += step;
        }
        restartBlink();
        break;
    }
    case KeyEscape:
        // Escape is the window's, which closes on it when modal; the box keeps it absorbed.
        passToParent(event);
        // Returns at once instead of going on to the scrolling below, as the parent has already
        // acted on the key by now.
        return true;
    case KeyDelete:
        if (m_enabled && length() > 0) {
            if (selected) {
                deleteSelection();
            } else if (m_cursorPos < length()) {
                // Leaves out the character at the cursor, which stays put: "abcd" with the cursor
                // at 1 becomes "acd".
                core::string<wchar_t> s = m_text.subString(0, m_cursorPos);
                s.append(m_text.subString(static_cast<u32>(m_cursorPos + 1), length() - m_cursorPos - 1));
                m_text = s;
            }
            m_cursorPos = clampIndex(m_cursorPos, length());
            restartBlink();
            setMark(0, 0);
        }
        break;
    default:
        typeCharacter(event.Key.Char);
        break;
    }
    recalculateScroll();
    return true;
}

// Moves the scroll position one character at a time until the right end of the cursor lies between
// margin and the box width. With characters and cursor 8 wide and a box of 100, a cursor at 20
// gives x = 168 and scrolling stops at 9, where x is 96. Moving the cursor back to 5 then gives x
// = -24, and scrolling returns to 4, where x is 16.
void CGUIEditBox::recalculateScroll()
{
    IGUIFont* font = currentFont();
    if (!font)
        return;
    const s32 c = font->getDimension(L"_").width;
    const s32 boxWidth = m_absoluteRect.getWidth();
    s32 margin = 2 * c;
    // In a box narrower than two cursor widths the margin becomes half the box, which keeps it
    // below the right limit.
    if (2 * c >= boxWidth)
        margin = boxWidth / 2;
    // The number of steps is bounded, because in a narrow box a wide character could otherwise
    // move the scroll position back and forth without end.
    s32 rounds = 2 * length();
    if (rounds < 100)
        rounds = 100;
    for (s32 i = 0; i < rounds; ++i) {
        const s32 x = c + widthOf(m_cursorPos) - widthOf(m_scrollPos);
        if (x > boxWidth)
            ++m_scrollPos;
        else if (x < margin && m_scrollPos > 0)
            --m_scrollPos;
        else
            break;
    }
}

void CGUIEditBox::draw()
{
    if (!m_visible || !m_pEnvironment)
        return;
    const bool focused = m_pEnvironment->hasFocus(this);
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    if (!skin)
        return;

    core::rect<s32> frame = m_absoluteRect;
    if (m_border) {
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_WINDOW), false, true, frame, &m_absoluteClippingRect);
        frame.upperLeft.x += TextInset;
    }
    IGUIFont* font = currentFont();
    if (!font)
        return;
    const s32 cursorX = widthOf(m_cursorPos);
    const s32 scrollX = widthOf(m_scrollPos);
    const bool selected = m_markBegin != m_markEnd;

    if (focused) {
        // The selection bar is drawn before the text, which then appears on top of it. Its width
        // is the difference of two prefix widths, so it matches the measured text.
        if (selected && driver) {
            const s32 startX = widthOf(selectionStart());
            core::rect<s32> mark(frame.upperLeft.x + startX - scrollX, frame.upperLeft.y + 2, 0,
                                 frame.lowerRight.y - 2);
            mark.lowerRight.x = mark.upperLeft.x + (widthOf(selectionEnd()) - startX);
            driver->draw2DRectangle(skin->getColor(EGDC_HIGH_LIGHT), mark, &m_absoluteClippingRect);
        }
        // The cursor shows in the first half of each period: at 200 ms it is visible, at 500
        // hidden, and at 750, which is 50 into the next period, visible again.
        if ((os::Timer::getTime() - m_blinkStartTime) % BlinkPeriod < BlinkShown) {
            const core::rect<s32> at(frame.upperLeft.x + cursorX - scrollX, frame.upperLeft.y, frame.lowerRight.x,
                                     frame.lowerRight.y);
            font->draw(L"_", at, m_overrideColorEnabled ? m_overrideColor : skin->getColor(EGDC_BUTTON_TEXT), false,
                       true, &m_absoluteClippingRect);
        }
    }

    if (m_text.size() > 0) {
        core::rect<s32> textRect = frame;
        // Scrolling only shifts the whole text to the left; the clipping rectangle cuts off what
        // leaves the box.
        textRect.upperLeft.x -= scrollX;
        const bool savedEnabled = m_overrideColorEnabled;
        const video::SColor savedColor = m_overrideColor;
        // A disabled box without its own colour borrows the override members for the grey. Both
        // are restored below, or the grey would remain once the box is enabled again.
        if (!m_enabled && !m_overrideColorEnabled) {
            m_overrideColorEnabled = true;
            m_overrideColor = skin->getColor(EGDC_GRAY_TEXT);
        }
        font->draw(m_text.c_str(), textRect,
                   m_overrideColorEnabled ? m_overrideColor : skin->getColor(EGDC_BUTTON_TEXT), false, true,
                   &m_absoluteClippingRect);
        // The selected part is drawn a second time over the same pixels in the highlight text
        // colour. Since textRect already includes the scroll shift, only the width of the text
        // before the selection is added.
        if (focused && selected) {
            const core::string<wchar_t> part =
                m_text.subString(static_cast<u32>(selectionStart()), selectionEnd() - selectionStart());
            core::rect<s32> partRect = textRect;
            partRect.upperLeft.x += widthOf(selectionStart());
            font->draw(part.c_str(), partRect,
                       m_overrideColorEnabled ? m_overrideColor : skin->getColor(EGDC_HIGH_LIGHT_TEXT), false, true,
                       &m_absoluteClippingRect);
        }
        m_overrideColorEnabled = savedEnabled;
        m_overrideColor = savedColor;
    }
}

} // namespace gui
} // namespace eng
