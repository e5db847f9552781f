#pragma once

// The standard list box: rows of text, each with an optional icon text in a separate font, in a
// sunken pane with its own vertical scroll bar. A left release picks the row under the mouse and
// reports EGET_LISTBOX_CHANGED or EGET_LISTBOX_SELECTED_AGAIN to the parent; the parent may
// destroy the box while it handles that event. Keys go to the parent. Owned by its parent.

#include "engine/array.h"
#include "engine/gui/IGUIListBox.h"

namespace eng {
namespace gui {

class CGUIScrollBar;

class CGUIListBox : public IGUIListBox {
public:
    struct ListItem {
        core::string<wchar_t> text;
        core::string<wchar_t> icon;
    };

    // With clip off the box is clipped to its own rectangle only.
    CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle,
                bool clip = true, bool drawBack = false, bool moveOverSelect = false);
    ~CGUIListBox() override;

    u32 getItemCount() const override { return m_items.size(); }
    const wchar_t* getListItem(s32 index) const override;
    s32 addItem(const wchar_t* text) override;
    s32 addItem(const wchar_t* text, const wchar_t* icon) override;
    void setIconFont(IGUIFont* font) override;
    void clear() override;
    s32 getSelected() const override { return m_selected; }
    void setSelected(s32 index) override;
    void changeItem(s32 index, const wchar_t* text) override;

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;

    s32 getItemHeight() const { return m_itemHeight; }
    s32 getIconWidth() const { return m_iconWidth; }
    CGUIScrollBar* getScrollBar() const { return m_pScrollBar; }

private:
    void recalculateItemHeight();
    // Picks the row under y; unless onlyHover, tells the parent.
    void selectNew(s32 y, bool onlyHover = false);
    s32 scrollBarWidth() const;

    core::array<ListItem> m_items;
    s32 m_selected = -1;
    s32 m_itemHeight = 0;
    s32 m_totalItemHeight = 0;
    s32 m_iconWidth = 0;
    IGUIFont* m_pFont = nullptr;
    IGUIFont* m_pIconFont = nullptr;
    bool m_selecting = false;
    CGUIScrollBar* m_pScrollBar = nullptr;
    bool m_clip;
    bool m_drawBack;
    bool m_moveOverSelect;
};

} // namespace gui
} // namespace eng
