/*
 * Runs a skin-drawn window that the mouse drags and a title-bar button closes or hides. Events
 * from children climb into OnEvent, which keeps the close click, focus losses and the mouse events
 * of a drag, and sends the rest through passOn. A drag lives in m_dragging and m_dragStart: a
 * press sets them, moves use them, and release or focus loss ends it. Closing a modal window ends
 * the dialog first, then leaves the parent.
 */
#include "engine/gui/CGUIWindow.h"

#include "engine/gui/CGUIModalScreen.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

namespace {

constexpr s32 FallbackButtonWidth = 15;

// The grab gives the window its own reference beside the child list's, so the stored pointer
// outlives the button's removal from the tree; the destructor drops it.
IGUIButton* AddTitleButton(IGUIEnvironment* environment, IGUIElement* window, const core::rect<s32>& r,
                           const wchar_t* icon, bool visible)
{
    IGUIButton* button = environment->addButton(r, window, -1, icon);
    button->setOverrideFont(environment->getBuiltInFont());
    button->setVisible(visible);
    button->grab();
    return button;
}

} // namespace

CGUIWindow::CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                       bool modal)
    : IGUIWindow(environment, parent, id, rectangle)
{
    setDebugName("CGUIWindow");
    m_modal = modal;

    IGUISkin* skin = environment->getSkin();
    const s32 s = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : FallbackButtonWidth;
    const s32 w = m_relativeRect.getWidth();
    // In a window 200 wide with buttons of 15, close spans x 181 to 196, restore 164 to 179 and
    // minimise 147 to 162, with gaps of 2.
    m_pCloseButton =
        AddTitleButton(environment, this, core::rect<s32>(w - 4 - s, 3, w - 4, s + 3), GUI_ICON_WINDOW_CLOSE, true);
    m_pRestoreButton = AddTitleButton(environment, this, core::rect<s32>(w - 2 * s - 6, 3, w - s - 6, s + 3),
                                      GUI_ICON_WINDOW_RESTORE, false);
    m_pMinButton = AddTitleButton(environment, this, core::rect<s32>(w - 3 * s - 8, 3, w - 2 * s - 8, s + 3),
                                  GUI_ICON_WINDOW_MINIMIZE, false);
}

CGUIWindow::~CGUIWindow()
{
    if (m_pMinButton)
        m_pMinButton->drop();
    if (m_pRestoreButton)
        m_pRestoreButton->drop();
    if (m_pCloseButton)
        m_pCloseButton->drop();
}

bool CGUIWindow::passOn(const SEvent& event)
{
    if (!m_pParent)
        return false;
    if (m_pParent->getType() == EGUIET_MODAL_SCREEN) {
        IEventReceiver* receiver = m_pEnvironment->getUserReceiver();
        if (receiver && event.Kind != EK_KEY_INPUT)
            return receiver->OnEvent(event);
    }
    return m_pParent->OnEvent(event);
}

bool CGUIWindow::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT) {
        // The caller is not checked, so a child's focus loss that climbs up here also ends the
        // drag.
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            m_dragging = false;
            return true;
        }
        if (event.Gui.Code == EGET_BUTTON_CLICKED && event.Gui.Caller == m_pCloseButton) {
            // Hiding returns before remove, so the window keeps its place in the tree and can be
            // shown again.
            if (m_hideOnClose) {
                setVisible(false);
                return true;
            }
            // This reads members, so it must come before remove.
            if (m_modal)
                m_pEnvironment->endDialog();
            remove(); // may destroy the window
            return true;
        }
        return passOn(event);
    }

    if (event.Kind == EK_MOUSE_INPUT) {
        const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
        switch (event.Mouse.Event) {
        case MK_LEFT_UP:
            m_dragging = false;
            m_pEnvironment->removeFocus(this);
            m_pEnvironment->notifyMouseCapture(nullptr);
            return true;
        case MK_MOVED:
            if (!m_dragging)
                return passOn(event);
            // The offset is the step since the last mouse event: from (100, 100) to (110, 105)
            // moves by (10, 5), and the next step counts from there.
            move(core::vector2d<s32>(p.x - m_dragStart.x, p.y - m_dragStart.y));
            m_dragStart = p;
            return true;
        case MK_LEFT_DOWN:
            m_dragStart = p;
            // A press while the window already has the focus only resets m_dragStart; the release
            // gives up the focus so that the next press can start a drag.
            if (!m_pEnvironment->hasFocus(this)) {
                m_dragging = true;
                m_pEnvironment->setFocus(this);
                if (m_pParent)
                    m_pParent->bringToFront(this);
                if (m_absoluteRect.containsPoint(p))
                    m_pEnvironment->notifyMouseCapture(this);
            }
            return true;
        default:
            return passOn(event);
        }
    }
    return passOn(event);
}

void CGUIWindow::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    if (skin) {
        core::rect<s32> title = skin->draw3DWindowBackground(this, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                             m_absoluteRect, &m_absoluteClippingRect);
        if (m_text.size()) {
            title.upperLeft.x += skin->getSize(EGDS_TEXT_DISTANCE_X);
            title.upperLeft.y += skin->getSize(EGDS_TEXT_DISTANCE_Y);
            title.lowerRight.x -= 5 + skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
            if (IGUIFont* font = skin->getFont())
                font->draw(m_text.c_str(), title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true,
                           &m_absoluteClippingRect);
        }
    }
    // Children come after the background so that the buttons lie over it; they are drawn even
    // without a skin.
    IGUIElement::draw();
}

s32 CGUIWindow::getReturnValue() const
{
    return m_returnValue;
}

void CGUIWindow::goModal()
{
    m_modal = true;
    // The old parent must be read here, before addChild replaces it with the screen.
    CGUIModalScreen* screen = m_pEnvironment->addModalScreen(m_pParent);
    screen->addChild(this);
    m_pEnvironment->startModalLoop();
}

IGUIButton* CGUIWindow::getCloseButton() const
{
    return m_pCloseButton;
}

IGUIButton* CGUIWindow::getMinimizeButton() const
{
    return m_pMinButton;
}

// There is no separate maximise button; callers get the restore button, without a new reference.
IGUIButton* CGUIWindow::getMaximizeButton() const
{
    return m_pRestoreButton;
}

// Unlike the close button, this ignores m_hideOnClose and takes the window out of the tree.
void CGUIWindow::close()
{
    if (m_modal)
        m_pEnvironment->endDialog();
    remove();
}

void CGUIWindow::setHideOnClose(bool hide)
{
    m_hideOnClose = hide;
}

} // namespace gui
} // namespace eng
