/*
 * Keeps a position from 0 to m_max and shows it as a square thumb between two end buttons. Button
 * clicks, dragging and the wheel each work out a target, hand it to setPos and then report
 * EGET_SCROLL_BAR_CHANGED. setPos clamps the value and derives the thumb's place but sends no
 * event, so a change made from code stays silent. The bar's breadth is also the size of the
 * buttons and the thumb, and all the geometry follows from it and the length.
 */
#include "engine/gui/CGUIScrollBar.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/CGUIButton.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"

#include <limits>

namespace eng {
namespace gui {

CGUIScrollBar::CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                             core::rect<s32> rectangle, bool noclip)
    : IGUIScrollBar(environment, parent, id, rectangle), m_horizontal(horizontal), m_noClip(noclip)
{
    if (m_noClip)
        m_absoluteClippingRect = m_absoluteRect;

    IGUIFont* iconFont = m_pEnvironment ? m_pEnvironment->getBuiltInFont() : nullptr;
    // The buttons start with empty rectangles, which layoutButtons fills in below. The references
    // from new are kept until the destructor drops them.
    m_pUpButton = new CGUIButton(m_pEnvironment, this, -1, core::rect<s32>(), m_noClip);
    m_pUpButton->setOverrideFont(iconFont);
    m_pUpButton->setText(m_horizontal ? GUI_ICON_CURSOR_LEFT : GUI_ICON_CURSOR_UP);
    m_pDownButton = new CGUIButton(m_pEnvironment, this, -1, core::rect<s32>(), m_noClip);
    m_pDownButton->setOverrideFont(iconFont);
    m_pDownButton->setText(m_horizontal ? GUI_ICON_CURSOR_RIGHT : GUI_ICON_CURSOR_DOWN);
    layoutButtons();
    setPos(0);
}

CGUIScrollBar::~CGUIScrollBar()
{
    if (m_pUpButton)
        m_pUpButton->drop();
    if (m_pDownButton)
        m_pDownButton->drop();
}

IGUIElement* CGUIScrollBar::getUpButton() const { return m_pUpButton; }
IGUIElement* CGUIScrollBar::getDownButton() const { return m_pDownButton; }

s32 CGUIScrollBar::breadth() const
{
    return m_horizontal ? m_relativeRect.getHeight() : m_relativeRect.getWidth();
}

s32 CGUIScrollBar::length() const
{
    return m_horizontal ? m_relativeRect.getWidth() : m_relativeRect.getHeight();
}

// The distance the thumb can travel: the length less two buttons and the thumb itself. Length 200
// and breadth 20 leave 140; length 50 leaves -10, so callers must check for zero or less before
// dividing. The subtraction is done in 64 bits so that it cannot overflow.
s32 CGUIScrollBar::trackRoom() const
{
    return static_cast<s32>(static_cast<s64>(length()) - 3 * static_cast<s64>(breadth()));
}

void CGUIScrollBar::layoutButtons()
{
    const s32 b = breadth();
    const s32 l = length();
    if (m_horizontal) {
        m_pUpButton->setRelativePosition(core::rect<s32>(0, 0, b, b));
        m_pDownButton->setRelativePosition(core::rect<s32>(l - b, 0, l, b));
    } else {
        m_pUpButton->setRelativePosition(core::rect<s32>(0, 0, b, b));
        m_pDownButton->setRelativePosition(core::rect<s32>(0, l - b, b, l));
    }
    m_pUpButton->updateAbsolutePosition();
    m_pDownButton->updateAbsolutePosition();
}

void CGUIScrollBar::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    if (m_noClip)
        m_absoluteClippingRect = m_absoluteRect;
    // layoutButtons uses both pointers unchecked, and it must run after the base update because
    // the buttons are placed inside this bar.
    if (m_pUpButton && m_pDownButton)
        layoutButtons();
}

void CGUIScrollBar::setMax(s32 max)
{
    m_max = max < 1 ? 0 : max;
    const bool enable = m_max >= 1;
    m_pUpButton->setEnabled(enable);
    m_pDownButton->setEnabled(enable);
    // Applies the new limit to the current position and rescales the thumb: position 50 becomes 30
    // when the maximum drops to 30.
    setPos(m_pos);
}

void CGUIScrollBar::setSmallStep(s32 step)
{
    // The step stays positive, which the button and wheel code need for their directions; zero or
    // less becomes 10.
    m_smallStep = step > 0 ? step : 10;
}

void CGUIScrollBar::setPos(s32 pos)
{
    m_pos = pos < 0 ? 0 : (pos > m_max ? m_max : pos);
    // A bar too short for a track keeps its thumb right after the first button.
    const s32 room = trackRoom();
    const f64 factor = (m_max == 0 || room <= 0) ? 0.0 : static_cast<f64>(room) / static_cast<f64>(m_max);
    // The centre is measured from the end of the first button. With length 200, breadth 20,
    // maximum 100 and position 50 the factor is 1.4 and the centre 70 + 10 = 80.
    m_drawCenter = static_cast<s32>(static_cast<f64>(m_pos) * factor + static_cast<f64>(breadth()) * 0.5);
    m_drawHeight = breadth();
}

// The inverse of the scaling in setPos, placing the thumb's leading edge at the pointer: in that
// same bar a pointer 90 along gives (90 - 20) / 1.4 = 50. When it returns false, pos is left
// unchanged.
bool CGUIScrollBar::positionFromPointer(s32 x, s32 y, s32& pos) const
{
    // No room for the thumb (or nothing to scroll): the drag is ignored.
    const s32 room = trackRoom();
    if (room <= 0 || m_max == 0)
        return false;
    const f64 factor = static_cast<f64>(room) / static_cast<f64>(m_max);
    const s64 along = m_horizontal ? static_cast<s64>(x) - m_absoluteRect.upperLeft.x
                                   : static_cast<s64>(y) - m_absoluteRect.upperLeft.y;
    const f64 value = static_cast<f64>(along - breadth()) / factor;
    // Clamped before the conversion; setPos clamps to the maximum afterwards.
    if (value <= static_cast<f64>(std::numeric_limits<s32>::min()))
        pos = std::numeric_limits<s32>::min();
    else if (value >= static_cast<f64>(std::numeric_limits<s32>::max()))
        pos = std::numeric_limits<s32>::max();
    else
        pos = static_cast<s32>(value);
    return true;
}

bool CGUIScrollBar::OnEvent(const SEvent& event)
{
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_BUTTON_CLICKED &&
            (event.Gui.Caller == m_pUpButton || event.Gui.Caller == m_pDownButton)) {
            // Computed in 64 bits and clamped before narrowing, so a large step near the end of
            // the range cannot overflow.
            const s64 step = event.Gui.Caller == m_pUpButton ? -static_cast<s64>(m_smallStep) : m_smallStep;
            const s64 target = static_cast<s64>(m_pos) + step;
            setPos(static_cast<s32>(target < 0 ? 0 : (target > m_max ? m_max : target)));
            // Sent for each click, even if the position was already at its limit; a drag reports
            // only real changes.
            sendGUIEvent(EGET_SCROLL_BAR_CHANGED);
            return true;
        }
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            // Without the focus the release may never arrive here, so the drag ends now.
            m_dragging = false;
            return true;
        }
        break;
    case EK_MOUSE_INPUT:
        switch (event.Mouse.Event) {
        case MK_LEFT_DOWN:
            // The press alone does not move the thumb; the first move does.
            m_dragging = true;
            if (m_pEnvironment) {
                m_pEnvironment->setFocus(this);
                const core::rect<s32>& r = m_absoluteRect;
                // The mouse is captured only for a press within the bar, with the right and bottom
                // edges included.
                if (event.Mouse.X >= r.upperLeft.x && event.Mouse.X <= r.lowerRight.x &&
                    event.Mouse.Y >= r.upperLeft.y && event.Mouse.Y <= r.lowerRight.y)
                    m_pEnvironment->notifyMouseCapture(this);
            }
            return true;
        case MK_LEFT_UP:
            m_dragging = false;
            if (m_pEnvironment) {
                m_pEnvironment->removeFocus(this);
                m_pEnvironment->notifyMouseCapture(nullptr);
            }
            return true;
        case MK_MOVED:
            // Moves outside a drag fall through to the parent; during one they are absorbed even
            // when the bar has no room for its thumb.
            if (m_dragging) {
                const s32 old = m_pos;
                s32 pos = 0;
                if (positionFromPointer(event.Mouse.X, event.Mouse.Y, pos)) {
                    setPos(pos);
                    if (m_pos != old)
                        sendGUIEvent(EGET_SCROLL_BAR_CHANGED);
                }
                return true;
            }
            break;
        case MK_WHEEL: {
            const f32 wheel = event.Mouse.Wheel;
            // Truncated towards zero; any real notch is +1 or -1.
            const s64 notches = wheel >= 1e6f ? 1000000 : (wheel <= -1e6f ? -1000000 : static_cast<s64>(wheel));
            // A positive wheel value moves towards 0: from position 50 with step 10, one notch
            // gives 40. The limit of a million on notches keeps the product well inside 64 bits.
            const s64 target = static_cast<s64>(m_pos) - notches * m_smallStep;
            setPos(static_cast<s32>(target < 0 ? 0 : (target > m_max ? m_max : target)));
            sendGUIEvent(EGET_SCROLL_BAR_CHANGED);
            return true;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
    return passToParent(event);
}

void CGUIScrollBar::draw()
{
    if (!m_visible || !m_pEnvironment)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    if (!skin)
        return;
    const core::rect<s32>* clip = m_noClip ? nullptr : &m_absoluteClippingRect;
    if (driver)
        driver->draw2DRectangle(skin->getColor(EGDC_SCROLLBAR), m_absoluteRect, clip);

    // With nothing to scroll no thumb is drawn, just the track and the buttons.
    if (m_max != 0) {
        // Adding the breadth turns the centre into an offset from the bar's own start: 80 + 20 -
        // 10 = 90, so in the example above the thumb covers 90 to 110, the middle of 200.
        const s32 start = m_drawCenter + breadth() - m_drawHeight / 2;
        core::rect<s32> thumb = m_absoluteRect;
        if (m_horizontal) {
            thumb.upperLeft.x = m_absoluteRect.upperLeft.x + start;
            thumb.lowerRight.x = thumb.upperLeft.x + m_drawHeight;
        } else {
            thumb.upperLeft.y = m_absoluteRect.upperLeft.y + start;
            thumb.lowerRight.y = thumb.upperLeft.y + m_drawHeight;
        }
        skin->draw3DButtonPaneStandard(this, thumb, clip);
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
