/*
 * Flips a checked flag on a mouse press followed by a release, reports each such flip with
 * EGET_CHECKBOX_CHANGED, and draws the box, mark and caption. The pressed flag links the two mouse
 * events and is cleared when the focus is lost, which cancels the flip. It also selects the fill
 * colour of the box while the button is held.
 */
#include "engine/gui/CGUICheckBox.h"

#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUICheckBox::CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           core::rect<s32> rectangle)
    : IGUICheckBox(environment, parent, id, rectangle), m_checked(checked)
{
    setDebugName("CGUICheckBox");
}

bool CGUICheckBox::OnEvent(const SEvent& event)
{
    // The enabled flag is not consulted: a disabled box still flips.
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_LEFT_DOWN) {
        m_pressed = true;
        m_pEnvironment->setFocus(this);
        return true;
    }
    if (event.Kind == EK_MOUSE_INPUT && event.Mouse.Event == MK_LEFT_UP) {
        // Read before removeFocus, since the focus-lost branch below clears m_pressed.
        const bool wasPressed = m_pressed;
        m_pEnvironment->removeFocus(this);
        m_pressed = false;
        // Without a parent the box neither flips nor reports.
        if (wasPressed && m_pParent) {
            m_checked = !m_checked;
            sendGUIEvent(EGET_CHECKBOX_CHANGED);
        }
        return true;
    }
    if (event.Kind == EK_GUI_EVENT && event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
        m_pressed = false;
        return true;
    }
    return passToParent(event);
}

void CGUICheckBox::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    if (!skin)
        return;

    const s32 size = skin->getSize(EGDS_CHECK_BOX_WIDTH);
    // Centres the square vertically: with a height of 30 and a size of 13 it starts (30 - 13) / 2
    // = 8 pixels below the top edge.
    const s32 top = m_absoluteRect.upperLeft.y + (m_absoluteRect.getHeight() - size) / 2;
    const core::rect<s32> box(m_absoluteRect.upperLeft.x, top, m_absoluteRect.upperLeft.x + size, top + size);
    skin->draw3DSunkenPane(this, skin->getColor(m_pressed ? EGDC_3D_FACE : EGDC_ACTIVE_CAPTION), false, true, box,
                           &m_absoluteClippingRect);

    const video::SColor textColor = skin->getColor(EGDC_BUTTON_TEXT);
    if (m_checked) {
        // The mark is a glyph of the built-in font, so it does not depend on the skin's font;
        // without that font the box is drawn unmarked.
        if (IGUIFont* icons = m_pEnvironment->getBuiltInFont())
            icons->draw(GUI_ICON_CHECK_BOX_CHECKED, box, textColor, true, true, &m_absoluteClippingRect);
    }
    if (m_text.size()) {
        if (IGUIFont* font = skin->getFont()) {
            core::rect<s32> r = m_absoluteRect;
            // The caption starts five pixels right of the box, at 18 for a size of 13.
            r.upperLeft.x += size + 5;
            font->draw(m_text.c_str(), r, textColor, false, true, &m_absoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

// Sets the flag silently; only a mouse flip sends the event.
void CGUICheckBox::setChecked(bool checked)
{
    m_checked = checked;
}

bool CGUICheckBox::isChecked() const
{
    return m_checked;
}

} // namespace gui
} // namespace eng
