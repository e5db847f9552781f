#pragma once

// The pop-up menu: a column of items in a menu pane. It highlights the item under the mouse,
// opens the sub-menu of the highlighted item beside it, reports a click on a plain enabled item
// to its parent as EGET_MENU_ITEM_SELECTED (before anything closes) and removes itself from the
// tree when it loses the focus. Sub-menus are children of their menu, which also holds one
// reference to each from its item.

#include "engine/array.h"
#include "engine/gui/IGUIContextMenu.h"

namespace eng {
namespace gui {

class CGUIContextMenu : public IGUIContextMenu {
public:
    struct SItem {
        core::string<wchar_t> Text;
        bool IsSeparator = false;
        bool Enabled = true;
        core::dimension2d<s32> Dim{0, 0};
        s32 PosY = 0; // top in a pop-up menu, left edge in a menu bar
        CGUIContextMenu* SubMenu = nullptr;
        s32 CommandId = -1;
    };

    CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle,
                    bool getFocus = true);
    ~CGUIContextMenu() override;

    u32 getItemCount() const override { return m_items.size(); }
    s32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false) override;
    void addSeparator() override;
    const wchar_t* getItemText(s32 index) const override;
    void setItemText(s32 index, const wchar_t* text) override;
    bool isItemEnabled(s32 index) const override;
    void setItemEnabled(s32 index, bool enabled) override;
    void removeItem(s32 index) override;
    void removeAllItems() override;
    s32 getSelectedItem() const override { return m_highLighted; }
    s32 getItemCommandId(s32 index) const override;
    void setItemCommandId(s32 index, s32 id) override;
    IGUIContextMenu* getSubMenu(s32 index) const override;

    bool OnEvent(const SEvent& event) override;
    // A pop-up is drawn unclipped and stays hit-testable outside its parent: its clipping
    // rectangle is its own rectangle.
    void updateAbsolutePosition() override;
    void draw() override;
    void setVisible(bool visible) override;

    // Lays out the items and the sub-menus.
    virtual void recalculateSize();
    // Highlights the item under p (asking the open sub-menu first); false when none is there.
    virtual bool highlight(const core::vector2d<s32>& p);
    // 0 beside the menu, 1 an item was chosen (event sent), 2 nothing to do.
    virtual s32 sendClick(const core::vector2d<s32>& p);

protected:
    // Hit and text rectangles of an item, in screen coordinates; both edges inside.
    virtual core::rect<s32> getHRect(const SItem& item, const core::rect<s32>& absolute) const;
    virtual core::rect<s32> getRect(const SItem& item, const core::rect<s32>& absolute) const;
    bool validIndex(s32 index) const { return index >= 0 && static_cast<u32>(index) < m_items.size(); }
    void hideSubMenus();
    // Index of the first item whose sub-menu is visible, -1 for none.
    s32 openSubMenu() const;

    core::array<SItem> m_items;
    s32 m_highLighted = -1;
};

} // namespace gui
} // namespace eng
