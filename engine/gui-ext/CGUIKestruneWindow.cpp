/*
 * Runs a window that can be dragged and closed: draw has the skin paint it and stores the title
 * rectangle that comes back, and onMouse tests presses against that rectangle. A drag goes from
 * press through moves to release, with m_dragging and m_dragAnchor as its state, and losing the
 * focus ends it. Closing goes through Hide, which may destroy the window, so the event handlers
 * return a constant straight after it.
 */
#include "engine/gui-ext/CGUIKestruneWindow.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

namespace {

// Title colour of every game window: black at half opacity.
constexpr u32 TitleColor = 0x80000000u;
// Button width when no skin is installed (the game skin's own value).
constexpr s32 FallbackButtonWidth = 15;

// Also gives the fallback when there is no environment at all.
s32 ButtonWidth(const IGUIEnvironment* environment)
{
    const IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    return skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : FallbackButtonWidth;
}

// Takes the focus from element when it has it, or from the one of its descendants that has it.
void DropFocusWithin(IGUIElement& element, IGUIEnvironment& environment)
{
    // The focus can lie at any depth, so the whole subtree is walked. The child lists must stay
    // unchanged meanwhile, because node->next is read after the recursive call.
    environment.removeFocus(&element);
    for (auto* node = element.getChildren().getFirst(); node; node = node->next)
        DropFocusWithin(*node->element, environment);
}

} // namespace

CGUIKestruneWindow::CGUIKestruneWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                                       const core::rect<s32>& rectangle, s32 id, bool modal)
    : IGUIElement(EGUIET_KESTRUNE_WINDOW, environment, parent, id, rectangle)
{
    m_modal = modal;
    m_pDriver = environment ? environment->getVideoDriver() : nullptr;
    m_initialPos = qv::CPoint(m_relativeRect.upperLeft.x, m_relativeRect.upperLeft.y);
    setDebugName("CGUIKestruneWindow");

    if (environment) {
        const s32 s = ButtonWidth(environment);
        const s32 w = m_relativeRect.getWidth();
        // The button sits 4 pixels from the right edge and 3 from the top: with a width of 300 and
        // a size of 15 it covers x 281 to 296 and y 3 to 18, inside the skin's title bar of y 2 to
        // 19. The icon is a character of the built-in font, hence the override font.
        m_pCloseButton =
            environment->addButton(core::rect<s32>(w - 4 - s, 3, w - 4, s + 3), this, -1, GUI_ICON_WINDOW_CLOSE);
        m_pCloseButton->setOverrideFont(environment->getBuiltInFont());
        m_pCloseButton->grab();
    }

    setText(caption);

    // The parent's child list now holds the window, so the creator's reference is given up here; a
    // caller that passed a parent must not drop the window itself.
    if (parent)
        drop();
    if (environment)
        environment->setFocus(this);
}

CGUIKestruneWindow::~CGUIKestruneWindow()
{
    if (m_pCloseButton)
        m_pCloseButton->drop();
}

bool CGUIKestruneWindow::OnEvent(const SEvent& event)
{
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            m_dragging = false;
            return true;
        }
        // The caller is compared as an IGUIElement pointer, the type the event carries, so clicks
        // on a subclass's other buttons fall through with false.
        if (event.Gui.Code == EGET_BUTTON_CLICKED && m_pCloseButton &&
            event.Gui.Caller == static_cast<IGUIElement*>(m_pCloseButton)) {
            Hide();
            return true;
        }
        return false;
    case EK_KEY_INPUT:
        if (static_cast<u32>(event.Key.KeyCode) == KeyEscape && event.Key.Pressed && m_modal && m_pCloseButton) {
            Hide();
            return true;
        }
        return false;
    case EK_MOUSE_INPUT:
        return onMouse(event);
    default:
        return false;
    }
}

bool CGUIKestruneWindow::CloseOrAbsorb(const SEvent& event, const IGUIElement* closeButton, u32 closeKey)
{
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_BUTTON_CLICKED && closeButton && event.Gui.Caller == closeButton) {
            Hide();
            return true;
        }
        return false;
    case EK_KEY_INPUT:
        // Acts on the press, not the release. The result is the same whether or not the window was
        // hidden, so no member is read afterwards.
        if (closeKey != 0 && event.Key.Pressed && static_cast<u32>(event.Key.KeyCode) == closeKey)
            Hide();
        return true;
    case EK_MOUSE_INPUT:
        return true;
    default:
        return false;
    }
}

bool CGUIKestruneWindow::onMouse(const SEvent& event)
{
    const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN:
        if (!m_titleRect.containsPoint(p))
            return false;
        // The close button lies inside the title bar, and a press on it must not start a drag.
        if (m_pCloseButton && m_pCloseButton->getAbsolutePosition().containsPoint(p))
            return false;
        m_dragAnchor = p;
        if (m_pEnvironment)
            m_pEnvironment->notifyMouseCapture(this);
        // Set after the capture call, since a focus-lost event raised during that call would clear
        // the flag.
        m_dragging = true;
        return true;
    case MK_MOVED: {
        if (!m_dragging)
            return false;
        s32 dx = p.x - m_dragAnchor.x;
        s32 dy = p.y - m_dragAnchor.y;
        // Keeps the upper left corner on the screen; the right and bottom sides have no limit.
        // With the left edge at 10 and the mouse moved by -25, dx becomes -10. A window already at
        // -5 is pulled back to 0.
        if (m_absoluteRect.upperLeft.y + dy < 0)
            dy = -m_absoluteRect.upperLeft.y;
        if (m_absoluteRect.upperLeft.x + dx < 0)
            dx = -m_absoluteRect.upperLeft.x;
        move(core::vector2d<s32>(dx, dy));
        // The window has moved by this step, so the next one is measured from the current pointer
        // position; keeping the old anchor would add the same distance again.
        m_dragAnchor = p;
        return true;
    }
    case MK_LEFT_UP:
        if (!m_dragging)
            return false;
        // Cleared before the focus is given up, so handlers that run during removeFocus already
        // see the drag as finished.
        m_dragging = false;
        if (m_pEnvironment) {
            // The focus-lost handler may run while this element is still the capture holder.
            grab();
            m_pEnvironment->removeFocus(this);
            m_pEnvironment->notifyMouseCapture(nullptr);
            drop();
        }
        return true;
    default:
        return false;
    }
}

void CGUIKestruneWindow::draw()
{
    if (!m_visible || !m_pEnvironment)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    if (skin) {
        m_titleRect = skin->draw3DWindowBackground(this, true, video::SColor(TitleColor), m_absoluteRect,
                                                   &m_absoluteClippingRect);
        IGUIFont* font = skin->getFont();
        if (m_text.size() && font) {
            const s32 s = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
            // Ends the caption short of the close button: for a title from x 102 to 398 and a
            // button of 15 the text gets 104 to 378, while the button starts at 381. The two flags
            // after the colour mean not centred across, but centred in height.
            const core::rect<s32> at(m_titleRect.upperLeft.x + 2, m_titleRect.upperLeft.y,
                                     m_titleRect.lowerRight.x - 5 - s, m_titleRect.lowerRight.y);
            font->draw(m_text.c_str(), at, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &m_absoluteClippingRect);
        }
    }
    if (!m_modal)
        drawChildren();
}

void CGUIKestruneWindow::drawChildren()
{
    if (!m_visible)
        return;
    for (auto* node = m_children.getFirst(); node; node = node->next)
        node->element->draw();
}

s32 CGUIKestruneWindow::getReturnValue() const
{
    return m_returnValue;
}

void CGUIKestruneWindow::Hide()
{
    if (!m_pEnvironment) {
        remove();
        return;
    }
    // Kept in a local so that the steps below do not depend on the member. The focus walk has to
    // come before remove(), while the window still has its place in the tree.
    IGUIEnvironment* environment = m_pEnvironment;
    if (m_modal)
        environment->endDialog();
    // The focus may lie on one of the children (an edit box): kept there, it would take the keys
    // of the game after the window has gone.
    DropFocusWithin(*this, *environment);
    remove(); // may destroy the window
}

IGUIButton* CGUIKestruneWindow::getCloseButton() const
{
    return m_pCloseButton;
}

bool CGUIKestruneWindow::isWindow() const
{
    return true;
}

s32 CGUIKestruneWindow::GetWndX() const
{
    return m_relativeRect.upperLeft.x;
}

s32 CGUIKestruneWindow::GetWndY() const
{
    return m_relativeRect.upperLeft.y;
}

qv::CPoint CGUIKestruneWindow::GetWndPos() const
{
    return qv::CPoint(m_relativeRect.upperLeft.x, m_relativeRect.upperLeft.y);
}

void CGUIKestruneWindow::removeCloseButton()
{
    if (!m_pCloseButton)
        return;
    IGUIButton* button = m_pCloseButton;
    // Cleared first, so that an event arriving during the removal no longer matches the button.
    // Dropping our own reference leaves the child list's, which keeps the button alive until
    // removeChild; the button must therefore still be a child here. A second call does nothing.
    m_pCloseButton = nullptr;
    button->drop();
    removeChild(button);
}

} // namespace gui
} // namespace eng
