/*
 * Lays out and runs a horizontal bar of items, using the item list and highlight index it shares
 * with the context menu class. Layout stores each item's left offset in PosY, and the hit
 * rectangles, the drawing and the placing of drop-downs all start from it. A press takes the
 * focus, moves change the highlight only while the focus is held, and a release opens an item,
 * gives the focus back or goes on to sendClick. The focus-lost event is what closes the
 * drop-downs, so the mouse code just drops the focus.
 */
#include "engine/gui/CGUIMenu.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIMenu::CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle)
    : CGUIContextMenu(environment, parent, id, rectangle, false)
{
    // Virtual calls made while the base constructor runs cannot reach this class, so the bar's own
    // layout has to be computed here.
    CGUIMenu::recalculateSize();
}

void CGUIMenu::closeAllSubMenus()
{
    hideSubMenus();
    m_highLighted = -1;
}

void CGUIMenu::recalculateSize()
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont() : nullptr;
    // Without a font nothing can be measured, and the previous layout stays as it was.
    if (!font)
        return;

    const s32 height = font->getDimension(L"A").height + 5;
    s32 x = 0;
    for (u32 i = 0; i < m_items.size(); ++i) {
        SItem& item = m_items[i];
        if (item.IsSeparator) {
            // A separator has no width here, so the next item starts at the same offset.
            item.Dim = core::dimension2d<s32>(0, height);
        } else {
            item.Dim = font->getDimension(item.Text.c_str());
            item.Dim.width += 20;
        }
        // PosY holds a horizontal offset in this class. Texts 30 and 40 wide give items 50 and 60
        // wide at offsets 0 and 50, and x ends at 110.
        item.PosY = x;
        x += item.Dim.width;
    }
    const s32 width = m_pParent ? m_pParent->getAbsolutePosition().getWidth() : x;
    m_relativeRect = core::rect<s32>(0, 0, width, height);
    updateAbsolutePosition();

    for (u32 i = 0; i < m_items.size(); ++i) {
        CGUIContextMenu* sub = m_items[i].SubMenu;
        if (!sub)
            continue;
        const s32 w = sub->getAbsolutePosition().getWidth();
        const s32 h = sub->getAbsolutePosition().getHeight();
        // Drop-downs start at their item's left edge and directly below the bar, so this loop
        // needs the finished offsets.
        const s32 left = m_items[i].PosY;
        sub->setRelativePosition(core::rect<s32>(left, height, left + w - 5, height + h));
        sub->updateAbsolutePosition();
    }
}

void CGUIMenu::updateAbsolutePosition()
{
    // The right edge is refreshed before the base computes the absolute rectangle, so the bar
    // follows a parent that changes width.
    if (m_pParent)
        m_relativeRect.lowerRight.x = m_pParent->getAbsolutePosition().getWidth();
    IGUIContextMenu::updateAbsolutePosition();
}

core::rect<s32> CGUIMenu::getHRect(const SItem& item, const core::rect<s32>& absolute) const
{
    // For a bar whose left edge is at 100, an item with offset 50 and width 60 spans 150 to 210,
    // over the bar's full height.
    return core::rect<s32>(absolute.upperLeft.x + item.PosY, absolute.upperLeft.y,
                           absolute.upperLeft.x + item.PosY + item.Dim.width, absolute.lowerRight.y);
}

core::rect<s32> CGUIMenu::getRect(const SItem& item, const core::rect<s32>& absolute) const
{
    return getHRect(item, absolute);
}

bool CGUIMenu::OnEvent(const SEvent& event)
{
    if (!m_enabled)
        return passToParent(event);
    if (event.Kind == EK_GUI_EVENT) {
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            closeAllSubMenus();
            return true;
        }
        return passToParent(event);
    }
    if (event.Kind != EK_MOUSE_INPUT)
        return passToParent(event);
    const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
    switch (event.Mouse.Event) {
    case MK_LEFT_DOWN:
        if (!m_pEnvironment->hasFocus(this)) {
            m_pEnvironment->setFocus(this);
            if (m_pParent)
                m_pParent->bringToFront(this);
        }
        return true;
    case MK_LEFT_UP:
        if (m_absoluteRect.containsPoint(p)) {
            // A release on the bar with nothing highlighted opens an item; with one already
            // highlighted it gives up the focus, which closes the menu.
            if (m_highLighted == -1)
                highlight(p);
            else
                m_pEnvironment->removeFocus(this);
        } else {
            const s32 result = sendClick(p);
            // A result of 2 from sendClick keeps the focus, and with it the open drop-downs.
            if (result != 2 && m_pEnvironment->hasFocus(this))
                m_pEnvironment->removeFocus(this);
        }
        return true;
    case MK_MOVED:
        if (m_pEnvironment->hasFocus(this))
            highlight(p);
        return true;
    default:
        return passToParent(event);
    }
}

void CGUIMenu::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    if (skin) {
        skin->draw3DToolBar(this, m_absoluteRect, &m_absoluteClippingRect);
        IGUIFont* font = skin->getFont();
        for (u32 i = 0; i < m_items.size(); ++i) {
            const SItem& item = m_items[i];
            if (item.IsSeparator)
                continue;
            const core::rect<s32> r = getRect(item, m_absoluteRect);
            // A disabled item can be the highlighted one, but it is still drawn flat and in grey.
            const bool lit = static_cast<s32>(i) == m_highLighted && item.Enabled;
            if (lit)
                skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_DARK_SHADOW), true, true, r,
                                       &m_absoluteClippingRect);
            const video::SColor colour =
                skin->getColor(lit ? EGDC_HIGH_LIGHT_TEXT : (item.Enabled ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT));
            if (font)
                font->draw(item.Text.c_str(), r, colour, true, true, &m_absoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
