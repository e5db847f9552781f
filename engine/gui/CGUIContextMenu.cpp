/*
 * Stacks items in a pane, tracks the one under the mouse and turns a mouse release into a menu
 * event. Each change to the items or their texts runs recalculateSize, which sets the row
 * positions that hit testing and drawing both read. The menu with the focus handles the mouse for
 * its whole chain of open sub-menus: highlight and sendClick go down to the open sub-menu first
 * and fall back to their own rows. Focus also decides the lifetime, since losing it removes the
 * menu from the tree.
 */
#include "engine/gui/CGUIContextMenu.h"

#include "engine/IVideoDriver.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/GUIIcons.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIContextMenu::CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 core::rect<s32> rectangle, bool getFocus)
    : IGUIContextMenu(environment, parent, id, rectangle)
{
    // The qualified name states which version runs: during construction a virtual call would not
    // reach an override in a derived class.
    CGUIContextMenu::recalculateSize();
    // Sub-menus are built with getFocus false. Taking the focus from the parent menu would make
    // that menu remove itself.
    if (getFocus && environment)
        environment->setFocus(this);
}

CGUIContextMenu::~CGUIContextMenu()
{
    // Only the references held by the items are released here; those of the child list are
    // separate.
    for (u32 i = 0; i < m_items.size(); ++i) {
        if (m_items[i].SubMenu)
            m_items[i].SubMenu->drop();
    }
    m_items.clear();
}

s32 CGUIContextMenu::addItem(const wchar_t* text, s32 commandId, bool enabled, bool hasSubMenu)
{
    SItem item;
    item.Text = text;
    // A null text is what marks a separator, and addSeparator relies on it.
    item.IsSeparator = (text == nullptr);
    item.Enabled = enabled;
    item.CommandId = commandId;
    if (hasSubMenu) {
        // The constructor's grab is the item's reference; the child list holds the second.
        item.SubMenu = new CGUIContextMenu(m_pEnvironment, this, -1, core::rect<s32>(0, 0, 100, 100), false);
        // A new sub-menu starts hidden, because openSubMenu takes a visible one to be open.
        item.SubMenu->setVisible(false);
    }
    m_items.pushBack(item);
    recalculateSize();
    return static_cast<s32>(m_items.size()) - 1;
}

void CGUIContextMenu::addSeparator()
{
    addItem(nullptr, -1, true, false);
}

const wchar_t* CGUIContextMenu::getItemText(s32 index) const
{
    return validIndex(index) ? m_items[static_cast<u32>(index)].Text.c_str() : nullptr;
}

void CGUIContextMenu::setItemText(s32 index, const wchar_t* text)
{
    if (!validIndex(index))
        return;
    m_items[static_cast<u32>(index)].Text = text;
    recalculateSize();
}

bool CGUIContextMenu::isItemEnabled(s32 index) const
{
    return validIndex(index) && m_items[static_cast<u32>(index)].Enabled;
}

void CGUIContextMenu::setItemEnabled(s32 index, bool enabled)
{
    if (validIndex(index))
        m_items[static_cast<u32>(index)].Enabled = enabled;
}

void CGUIContextMenu::removeItem(s32 index)
{
    if (!validIndex(index))
        return;
    // The reference goes before the erase, which destroys the only pointer the item had to its
    // sub-menu.
    if (m_items[static_cast<u32>(index)].SubMenu)
        m_items[static_cast<u32>(index)].SubMenu->drop();
    m_items.erase(static_cast<u32>(index));
    recalculateSize();
}

void CGUIContextMenu::removeAllItems()
{
    for (u32 i = 0; i < m_items.size(); ++i) {
        if (m_items[i].SubMenu)
            m_items[i].SubMenu->drop();
    }
    m_items.clear();
    recalculateSize();
}

s32 CGUIContextMenu::getItemCommandId(s32 index) const
{
    return validIndex(index) ? m_items[static_cast<u32>(index)].CommandId : -1;
}

void CGUIContextMenu::setItemCommandId(s32 index, s32 id)
{
    if (validIndex(index))
        m_items[static_cast<u32>(index)].CommandId = id;
}

IGUIContextMenu* CGUIContextMenu::getSubMenu(s32 index) const
{
    return validIndex(index) ? m_items[static_cast<u32>(index)].SubMenu : nullptr;
}

void CGUIContextMenu::hideSubMenus()
{
    for (u32 i = 0; i < m_items.size(); ++i) {
        if (m_items[i].SubMenu)
            m_items[i].SubMenu->setVisible(false);
    }
}

void CGUIContextMenu::setVisible(bool visible)
{
    // Showing or hiding starts afresh, with no highlight and no open sub-menu. hideSubMenus calls
    // this method on each sub-menu, so the reset runs down through all levels.
    m_highLighted = -1;
    hideSubMenus();
    IGUIContextMenu::setVisible(visible);
}

s32 CGUIContextMenu::openSubMenu() const
{
    for (u32 i = 0; i < m_items.size(); ++i) {
        if (m_items[i].SubMenu && m_items[i].SubMenu->isVisible())
            return static_cast<s32>(i);
    }
    return -1;
}

void CGUIContextMenu::updateAbsolutePosition()
{
    IGUIContextMenu::updateAbsolutePosition();
    m_absoluteClippingRect = m_absoluteRect;
    // The children are updated again now that the clipping rectangle has been replaced, so that
    // they do not keep results based on the former one.
    for (auto* node = m_children.getFirst(); node; node = node->next)
        node->element->updateAbsolutePosition();
}

void CGUIContextMenu::recalculateSize()
{
    IGUISkin* skin = m_pEnvironment ? m_pEnvironment->getSkin() : nullptr;
    IGUIFont* font = skin ? skin->getFont() : nullptr;
    // Without a font no text can be measured, so the former layout and size stay as they are.
    if (!font)
        return;

    // Rows start 3 pixels down and the pane is at least 100 wide. Texts of 60x14 and 90x14 with a
    // separator between them get PosY 3, 27 and 17 for the separator; the width is 90 + 40 = 130
    // and the height 41 + 5 = 46.
    s32 width = 100;
    s32 height = 3;
    for (u32 i = 0; i < m_items.size(); ++i) {
        SItem& item = m_items[i];
        if (item.IsSeparator) {
            item.Dim = core::dimension2d<s32>(100, 10);
        } else {
            item.Dim = font->getDimension(item.Text.c_str());
            item.Dim.width += 40;
            if (item.Dim.width > width)
                width = item.Dim.width;
        }
        item.PosY = height;
        height += item.Dim.height;
    }
    height += 5;
    // An empty menu comes to 3 + 5 = 8 and is raised to 10.
    if (height < 10)
        height = 10;

    // Only the size changes; the upper left corner stays where the creator or the parent menu put
    // it.
    const core::vector2d<s32> corner = m_relativeRect.upperLeft;
    m_relativeRect = core::rect<s32>(corner.x, corner.y, corner.x + width, corner.y + height);
    updateAbsolutePosition();

    for (u32 i = 0; i < m_items.size(); ++i) {
        CGUIContextMenu* sub = m_items[i].SubMenu;
        if (!sub)
            continue;
        const s32 w = sub->getAbsolutePosition().getWidth();
        const s32 h = sub->getAbsolutePosition().getHeight();
        const s32 top = m_items[i].PosY;
        // A sub-menu keeps its size, starts level with its item and overlaps this pane by 5
        // pixels: beside a menu 130 wide its left edge is at 125.
        sub->setRelativePosition(core::rect<s32>(width - 5, top, width - 5 + w, top + h));
        sub->updateAbsolutePosition();
    }
}

core::rect<s32> CGUIContextMenu::getHRect(const SItem& item, const core::rect<s32>& absolute) const
{
    return core::rect<s32>(absolute.upperLeft.x, absolute.upperLeft.y + item.PosY, absolute.lowerRight.x,
                           absolute.upperLeft.y + item.PosY + item.Dim.height);
}

core::rect<s32> CGUIContextMenu::getRect(const SItem& item, const core::rect<s32>& absolute) const
{
    core::rect<s32> r = getHRect(item, absolute);
    // The text starts 20 pixels in, half of the 40 that recalculateSize adds to the text width;
    // the other half leaves room for the sub-menu arrow.
    r.upperLeft.x += 20;
    return r;
}

bool CGUIContextMenu::highlight(const core::vector2d<s32>& p)
{
    const s32 open = openSubMenu();
    // The open sub-menu is asked first because it overlaps this pane. On a hit the item it belongs
    // to stays highlighted here, so the whole path remains lit.
    if (open >= 0 && m_items[static_cast<u32>(open)].SubMenu->highlight(p)) {
        m_highLighted = open;
        return true;
    }
    for (u32 i = 0; i < m_items.size(); ++i) {
        // Neighbouring rows share an edge: with PosY 3 and height 14 the first ends at 17, where
        // the next begins. The lower index wins there.
        if (getHRect(m_items[i], m_absoluteRect).containsPoint(p)) {
            m_highLighted = static_cast<s32>(i);
            for (u32 j = 0; j < m_items.size(); ++j) {
                // This opens the sub-menu of row i and closes the others, which keeps at most one
                // open. For one that is already open, setVisible clears its highlight and closes
                // its deeper levels.
                if (m_items[j].SubMenu)
                    m_items[j].SubMenu->setVisible(j == i);
            }
            return true;
        }
    }
    // With the mouse on no row, the highlight returns to the item whose sub-menu is open, or to -1
    // if none is.
    m_highLighted = open;
    return false;
}

s32 CGUIContextMenu::sendClick(const core::vector2d<s32>& p)
{
    const s32 open = openSubMenu();
    if (open >= 0) {
        // Zero means the click was beside the sub-menu, so this menu goes on to test itself; any
        // other result is final.
        const s32 result = m_items[static_cast<u32>(open)].SubMenu->sendClick(p);
        if (result != 0)
            return result;
    }
    // The item acted on is the one last set by highlight, not one looked up from p.
    if (!m_absoluteRect.containsPoint(p) || !validIndex(m_highLighted))
        return 0;
    const SItem& item = m_items[static_cast<u32>(m_highLighted)];
    // A disabled item, a separator or an item with a sub-menu gives 2, on which OnEvent leaves the
    // menu open.
    if (!item.Enabled || item.IsSeparator || item.SubMenu)
        return 2;
    // The item reference is not used after this call, whose handler may change the items.
    sendGUIEvent(EGET_MENU_ITEM_SELECTED);
    return 1;
}

bool CGUIContextMenu::OnEvent(const SEvent& event)
{
    if (!m_enabled)
        return passToParent(event);
    if (event.Kind == EK_GUI_EVENT) {
        if (event.Gui.Code == EGET_ELEMENT_FOCUS_LOST) {
            remove();
            return true;
        }
        return passToParent(event);
    }
    if (event.Kind != EK_MOUSE_INPUT)
        return passToParent(event);
    // A sub-menu of a pop-up never holds the focus: its parent menu, which does, handles the
    // mouse over it (and asks it first in highlight and sendClick).
    if (!m_pEnvironment->hasFocus(this) && dynamic_cast<CGUIContextMenu*>(m_pParent))
        return passToParent(event);
    const core::vector2d<s32> p(event.Mouse.X, event.Mouse.Y);
    switch (event.Mouse.Event) {
    case MK_LEFT_UP: {
        // Keep this menu alive: the focus-lost event below removes it from the tree.
        grab();
        const s32 result = sendClick(p);
        // Results 0 and 1 close the menu by giving up the focus. The focus is checked again
        // because a handler of the selection event may already have moved it.
        if ((result == 0 || result == 1) && m_pEnvironment->hasFocus(this))
            m_pEnvironment->removeFocus(this);
        drop();
        return true;
    }
    // The press is only absorbed; an item is chosen on release.
    case MK_LEFT_DOWN:
        return true;
    case MK_MOVED:
        if (m_pEnvironment->hasFocus(this))
            highlight(p);
        return true;
    default:
        return passToParent(event);
    }
}

void CGUIContextMenu::draw()
{
    if (!m_visible)
        return;
    IGUISkin* skin = m_pEnvironment->getSkin();
    video::IVideoDriver* driver = m_pEnvironment->getVideoDriver();
    if (skin && driver) {
        skin->draw3DMenuPane(this, m_absoluteRect, nullptr);
        IGUIFont* font = skin->getFont();
        IGUIFont* iconFont = m_pEnvironment->getBuiltInFont();
        const core::rect<s32>& a = m_absoluteRect;
        for (u32 i = 0; i < m_items.size(); ++i) {
            const SItem& item = m_items[i];
            if (item.IsSeparator) {
                // A separator is a dark line with a light one directly below: for PosY 17 they
                // start 20 and 21 pixels under the pane's top.
                core::rect<s32> line(a.upperLeft.x + 5, a.upperLeft.y + item.PosY + 3, a.lowerRight.x - 5,
                                     a.upperLeft.y + item.PosY + 4);
                driver->draw2DRectangle(skin->getColor(EGDC_3D_SHADOW), line, nullptr);
                line.upperLeft.y += 1;
                line.lowerRight.y += 1;
                driver->draw2DRectangle(skin->getColor(EGDC_3D_HIGH_LIGHT), line, nullptr);
                continue;
            }
            const core::rect<s32> r = getRect(item, a);
            // A disabled item can be the highlighted index but is never painted as such.
            const bool lit = static_cast<s32>(i) == m_highLighted && item.Enabled;
            if (lit)
                driver->draw2DRectangle(skin->getColor(EGDC_HIGH_LIGHT),
                                        core::rect<s32>(a.upperLeft.x + 5, r.upperLeft.y, a.lowerRight.x - 5,
                                                        r.lowerRight.y),
                                        nullptr);
            const video::SColor colour =
                skin->getColor(lit ? EGDC_HIGH_LIGHT_TEXT : (item.Enabled ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT));
            if (font)
                font->draw(item.Text.c_str(), r, colour, false, true, nullptr);
            if (item.SubMenu && iconFont)
                iconFont->draw(GUI_ICON_CURSOR_RIGHT,
                               core::rect<s32>(r.lowerRight.x - 15, r.upperLeft.y, r.lowerRight.x, r.lowerRight.y),
                               colour, true, true, nullptr);
        }
    }
    // The base class draws after the pane and its items, so whatever it draws lies on top of them.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
