/*
 * Keeps an array of texts and one selected index, and shows a temporary list box under the element
 * while the user picks. Calls to openCloseMenu alternate: one builds the list from the stored
 * texts, the next removes it. OnEvent makes those calls on button clicks, mouse releases and the
 * list's own events, and copies the list's choice into the selected index before closing. An index
 * of -1 means that nothing is selected, and draw checks the range again before it uses the index.
 */
#include "engine/gui/CGUIComboBox.h"

#include "engine/gui/CGUIListBox.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIComboBox::CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle)
    : IGUIComboBox(environment, parent, id, rectangle)
{
    IGUISkin* skin = environment->getSkin();
    const s32 b = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const s32 w = rectangle.getWidth();
    const s32 h = rectangle.getHeight();
    // The button stays 2 pixels clear of the top, right and bottom edges: with a width of 100 and
    // b at 15 it spans x 83 to 98.
    m_pListButton = environment->addButton(core::rect<s32>(w - 2 - b, 2, w - 2, h - 2), this, -1, GUI_ICON_CURSOR_DOWN);
    if (m_pListButton)
        m_pListButton->setOverrideFont(environment->getBuiltInFont());
}

const wchar_t* CGUIComboBox::getItem(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_items.size())
        return nullptr;
    return m_items[static_cast<u32>(index)].c_str();
}

s32 CGUIComboBox::addItem(const wchar_t* text)
{
    m_items.pushBack(core::string<wchar_t>(text));
    // The first text added becomes the selection, so a filled box shows an entry without a call to
    // setSelected.
    if (m_selected == -1)
        m_selected = 0;
    return static_cast<s32>(m_items.size()) - 1;
}

void CGUIComboBox::clear()
{
    m_items.clear();
    m_selected = -1;
    // The row limit goes with the items, so a caller that still wants one has to call
    // setMaxVisibleItems again.
    m_maxSelectionRows = 0;
}

void CGUIComboBox::setSelected(s32 index)
{
    if (index >= 0 && static_cast<u32>(index) < m_items.size())
        m_selected = index;
}

void CGUIComboBox::openCloseMenu()
{
    if (m_pListBox) {
        // The member is cleared before remove runs, so the box already counts as closed during the
        // removal.
        CGUIListBox* list = m_pListBox;
        m_pListBox = nullptr;
        list->remove();
        return;
    }
    if (m_pParent)
        m_pParent->bringToFront(this);

    // The smaller of item count and limit wins: with a limit of 8, 20 items give 8 rows and 3
    // items give 3.
    s32 rows = static_cast<s32>(m_items.size());
    if (m_maxSelectionRows < rows)
        rows = m_maxSelectionRows;
    // No limit, and a negative one that would turn the list upside down, give 5 rows.
    if (rows <= 0)
        rows = 5;
    IGUISkin* skin = m_pEnvironment->getSkin();
    IGUIFont* font = skin ? skin->getFont() : nullptr;
    const s32 rowHeight = (font ? font->getDimension(L"A").height : 0) + 4;
    const s32 w = m_absoluteRect.getWidth();
    const s32 h = m_absoluteRect.getHeight();
    m_pListBox = new CGUIListBox(m_pEnvironment, this, -1, core::rect<s32>(0, h, w, h + rows * rowHeight), false,
                                 true, true);
    // This gives up the reference that came with new; from here on the element tree keeps the list
    // alive.
    m_pListBox->drop();
    for (u32 i = 0; i < m_items.size(); ++i)
        m_pListBox->addItem(m_items[i].c_str());
    m_pListBox->setSelected(m_selected);
    m_pEnvironment->setFocus(m_pListBox);
}

bool CGUIComboBox::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT) {
        switch (event.Gui.Code) {
        case EGET_BUTTON_CLICKED:
            if (event.Gui.Caller == m_pListButton) {
                openCloseMenu();
                return true;
            }
            return passToParent(event);
        case EGET_LISTBOX_CHANGED:
        case EGET_LISTBOX_SELECTED_AGAIN:
            if (m_pListBox && event.Gui.Caller == m_pListBox) {
                // The choice is read before openCloseMenu clears the pointer. The range check
                // covers a clear() made while the list was open and still showed the old rows.
                m_selected = m_pListBox->getSelected();
                if (m_selected < 0 || static_cast<u32>(m_selected) >= m_items.size())
                    m_selected = -1;
                openCloseMenu();
                // Sent last, so that a handler finds the list closed and getSelected up to date.
                sendGUIEvent(EGET_COMBO_BOX_CHANGED);
            }
            return true;
        default:
            return passToParent(event);
        }
    }
    if (event.Kind != EK_MOUSE_INPUT)
        return passToParent(event);

    const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN:
        // The list hangs below m_absoluteRect, so it is asked before the box tests its own
        // rectangle.
        if (m_pListBox && m_pListBox->getAbsolutePosition().containsPoint(p) && m_pListBox->OnEvent(event))
            return true;
        if (!m_pListBox)
            m_pEnvironment->removeFocus(this);
        if (m_absoluteRect.containsPoint(p))
            return true;
        m_pEnvironment->removeFocus(this);
        return false;
    case MK_LEFT_UP:
        if (m_pListBox && m_pListBox->getAbsolutePosition().containsPoint(p) && m_pListBox->OnEvent(event))
            return true;
        // A release that the list did not take toggles it, wherever the mouse is.
        openCloseMenu();
        if (!m_absoluteRect.containsPoint(p)) {
            m_pEnvironment->removeFocus(this);
            return false;
        }
        return passToParent(event);
    default:
        return passToParent(event);
    }
}

void CGUIComboBox::draw()
{
    if (!m_visible)
        return;
    if (IGUISkin* skin = m_pEnvironment->getSkin()) {
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, true, m_absoluteRect,
                               &m_absoluteClippingRect);
        IGUIFont* font = skin->getFont();
        if (font && m_selected >= 0 && static_cast<u32>(m_selected) < m_items.size()) {
            core::rect<s32> text = m_absoluteRect;
            text.upperLeft.x += 2;
            font->draw(m_items[static_cast<u32>(m_selected)].c_str(), text, skin->getColor(EGDC_BUTTON_TEXT), false,
                       true, &m_absoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
