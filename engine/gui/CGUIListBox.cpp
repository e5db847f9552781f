/*
 * Shows a scrollable column of text rows with optional icons and tracks one selected row. Mouse
 * events reach OnEvent, which offers them to the scroll bar or turns the pointer height into a row
 * through selectNew, and a finished click is reported to the parent. The scroll position lives
 * only in the scroll bar; selectNew and draw both read it there and must use the same row
 * geometry. recalculateItemHeight keeps row height and scroll range in step with the items and the
 * skin's font.
 */
#include "engine/gui/CGUIListBox.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/CGUIScrollBar.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIListBox::CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle,
                         bool clip, bool drawBack, bool moveOverSelect)
    : IGUIListBox(environment, parent, id, rectangle), m_clip(clip), m_drawBack(drawBack),
      m_moveOverSelect(moveOverSelect)
{
    // Without clipping the box is cut only by its own rectangle, so it can reach beyond its
    // parent; the scroll bar gets the same choice through its last argument.
    if (!m_clip)
        m_absoluteClippingRect = m_absoluteRect;
    const s32 s = scrollBarWidth();
    const s32 w = m_relativeRect.getWidth();
    const s32 h = m_relativeRect.getHeight();
    // The bar fills the right edge in coordinates local to the box. The reference from new is kept
    // and dropped in the destructor.
    m_pScrollBar = new CGUIScrollBar(false, environment, this, 0, core::rect<s32>(w - s, 0, w, h), !m_clip);
    m_pScrollBar->setPos(0);
    recalculateItemHeight();
}

CGUIListBox::~CGUIListBox()
{
    if (m_pScrollBar)
        m_pScrollBar->drop();
    if (m_pFont)
        m_pFont->drop();
    if (m_pIconFont)
        m_pIconFont->drop();
}

s32 CGUIListBox::scrollBarWidth() const
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    return skin ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 0;
}

const wchar_t* CGUIListBox::getListItem(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_items.size())
        return nullptr;
    // The pointer leads into the item's own string, so it must not be kept across a change to the
    // list.
    return m_items[static_cast<u32>(index)].text.c_str();
}

s32 CGUIListBox::addItem(const wchar_t* text)
{
    ListItem item;
    item.text = text;
    m_items.pushBack(item);
    recalculateItemHeight();
    return static_cast<s32>(m_items.size()) - 1;
}

s32 CGUIListBox::addItem(const wchar_t* text, const wchar_t* icon)
{
    ListItem item;
    item.text = text;
    item.icon = icon;
    m_items.pushBack(item);
    recalculateItemHeight();
    // The icon is a string drawn in the icon font, and the widest one sets the text column for all
    // rows. It is measured only here, so setIconFont has to come before the items.
    if (m_pIconFont) {
        const s32 w = m_pIconFont->getDimension(item.icon.c_str()).width;
        if (w > m_iconWidth)
            m_iconWidth = w;
    }
    return static_cast<s32>(m_items.size()) - 1;
}

void CGUIListBox::setIconFont(IGUIFont* font)
{
    replaceReference(m_pIconFont, font);
}

void CGUIListBox::clear()
{
    m_items.clear();
    // With nothing selected, the first click on a row of the new contents is reported as a change.
    m_selected = -1;
    m_iconWidth = 0;
    if (m_pScrollBar)
        m_pScrollBar->setPos(0);
    recalculateItemHeight();
}

void CGUIListBox::setSelected(s32 index)
{
    // An index out of range clears the selection. No event is sent, unlike for a selection by
    // mouse.
    m_selected = (index >= 0 && static_cast<u32>(index) < m_items.size()) ? index : -1;
}

void CGUIListBox::changeItem(s32 index, const wchar_t* text)
{
    if (index < 0 || static_cast<u32>(index) >= m_items.size())
        return;
    m_items[static_cast<u32>(index)].text = text;
}

void CGUIListBox::recalculateItemHeight()
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont() : nullptr;
    // The skin or its font can change at any time, so this is checked on each call, but the font
    // is measured only when it differs. A font 12 pixels high gives rows of 16; no font gives 0.
    if (font != m_pFont) {
        replaceReference(m_pFont, font);
        m_itemHeight = m_pFont ? m_pFont->getDimension(L"A").height + 4 : 0;
    }
    m_totalItemHeight = m_itemHeight * static_cast<s32>(m_items.size());
    // The scroll range is the part that does not fit: 20 rows of 16 pixels in a box 100 high give
    // 320 - 100 = 220.
    if (m_pScrollBar)
        m_pScrollBar->setMax(m_totalItemHeight - m_absoluteRect.getHeight());
}

void CGUIListBox::selectNew(s32 y, bool onlyHover)
{
    const s32 old = m_selected;
    // For a box with its top at 100, rows of 16 and a scroll position of 32, a click at y 140
    // gives (140 - 100 - 1 + 32) / 16 = 4. A row height of 0 would divide by zero, so the
    // selection is left alone then.
    if (m_itemHeight != 0)
        m_selected = (y - m_absoluteRect.upperLeft.y - 1 + m_pScrollBar->getPos()) / m_itemHeight;
    const s32 count = static_cast<s32>(m_items.size());
    // Positions below the last row select the last row and those above the first select the first;
    // an empty list ends at -1.
    if (m_selected >= count)
        m_selected = count - 1;
    if (m_selected < 0)
        m_selected = count ? 0 : -1;

    // Last step: the parent may destroy this box while it handles the event.
    if (!onlyHover)
        sendGUIEvent((m_selected != old) ? EGET_LISTBOX_CHANGED : EGET_LISTBOX_SELECTED_AGAIN);
}

bool CGUIListBox::OnEvent(const SEvent& event)
{
    if (event.Kind == EK_GUI_EVENT) {
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            m_selecting = false;
            return true;
        }
        // Nothing to do for a scroll, since the position is read from the bar at the next draw or
        // click.
        if (event.Gui.Code == EGET_SCROLL_BAR_CHANGED && event.Gui.Caller == m_pScrollBar)
            return true;
        return passToParent(event);
    }
    if (event.Kind != EK_MOUSE_INPUT)
        return passToParent(event);

    const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN:
        // While the box has the focus, a press over the scroll bar is offered to the bar first; if
        // the bar takes it, no selection starts.
        if (m_pEnvironment->hasFocus(this) && m_pScrollBar->getAbsolutePosition().containsPoint(p) &&
            m_pScrollBar->OnEvent(event))
            return true;
        m_selecting = true;
        m_pEnvironment->setFocus(this);
        return true;
    case MK_LEFT_UP:
        if (m_pEnvironment->hasFocus(this) && m_pScrollBar->getAbsolutePosition().containsPoint(p) &&
            m_pScrollBar->OnEvent(event))
            return true;
        m_selecting = false;
        m_pEnvironment->removeFocus(this);
        // The row is chosen on release. State and focus are settled beforehand, because the box
        // may be gone when this returns.
        selectNew(event.Mouse.Y);
        return true;
    case MK_MOVED:
        if ((m_selecting || m_moveOverSelect) && m_absoluteRect.containsPoint(p)) {
            // Hovering moves the selection without an event. A release on the row already hovered
            // therefore reports EGET_LISTBOX_SELECTED_AGAIN.
            selectNew(event.Mouse.Y, true);
            return true;
        }
        return passToParent(event);
    case MK_WHEEL:
        // A wheel value of 1 scrolls up by 10 pixels, -1 down by 10.
        m_pScrollBar->setPos(m_pScrollBar->getPos() - 10 * static_cast<s32>(event.Mouse.Wheel));
        return true;
    default:
        return passToParent(event);
    }
}

void CGUIListBox::updateAbsolutePosition()
{
    if (m_pScrollBar) {
        const s32 s = scrollBarWidth();
        const s32 w = m_relativeRect.getWidth();
        const s32 h = m_relativeRect.getHeight();
        m_pScrollBar->setRelativePosition(core::rect<s32>(w - s, 0, w, h));
        m_pScrollBar->updateAbsolutePosition();
    }
    recalculateItemHeight();
    IGUIListBox::updateAbsolutePosition();
    // Set again after the base call, which may have computed the clipping rectangle anew.
    if (!m_clip)
        m_absoluteClippingRect = m_absoluteRect;
}

void CGUIListBox::draw()
{
    if (!m_visible)
        return;
    recalculateItemHeight();
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    if (skin && driver) {
        const core::rect<s32>* clip = &m_absoluteClippingRect;
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), false, m_drawBack, m_absoluteRect, clip);

        const s32 s = skin->getSize(EGDS_SCROLLBAR_SIZE);
        // Rows are drawn inside the one-pixel border and left of the scroll bar; the clip cuts
        // those that are only partly in view.
        core::rect<s32> clientClip(m_absoluteRect.upperLeft.x + 1, m_absoluteRect.upperLeft.y + 1,
                                   m_absoluteRect.lowerRight.x - s, m_absoluteRect.lowerRight.y - 1);
        clientClip.clipTo(m_absoluteClippingRect);

        const s32 scroll = m_pScrollBar->getPos();
        // The first row starts above the box by the scroll position. With a scroll of 20 and rows
        // of 16, row 0 covers -20 to -4 and is skipped, while row 1 covers -4 to 12 and is drawn
        // cut off.
        core::rect<s32> row(m_absoluteRect.upperLeft.x + 1, m_absoluteRect.upperLeft.y - scroll,
                            m_absoluteRect.lowerRight.x - s, m_absoluteRect.upperLeft.y + m_itemHeight - scroll);
        for (u32 i = 0; i < m_items.size(); ++i) {
            if (row.lowerRight.y >= m_absoluteRect.upperLeft.y && row.upperLeft.y <= m_absoluteRect.lowerRight.y) {
                const bool selected = static_cast<s32>(i) == m_selected;
                if (selected)
                    driver->draw2DRectangle(skin->getColor(EGDC_HIGH_LIGHT), row, &clientClip);
                if (m_pFont) {
                    const video::SColor colour = skin->getColor(selected ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT);
                    core::rect<s32> text = row;
                    text.upperLeft.x += 3;
                    if (m_pIconFont && m_items[i].icon.size())
                        m_pIconFont->draw(m_items[i].icon.c_str(), text, colour, false, true, &clientClip);
                    // Added for rows without an icon too, so all texts line up: an m_iconWidth of
                    // 16 puts them 22 pixels in.
                    text.upperLeft.x += m_iconWidth + 3;
                    m_pFont->draw(m_items[i].text.c_str(), text, colour, false, true, &clientClip);
                }
            }
            // Advances for skipped rows as well, since each position follows from the one before.
            row.upperLeft.y += m_itemHeight;
            row.lowerRight.y += m_itemHeight;
        }
    }
    // Draws the child elements, the scroll bar among them, over the pane.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
