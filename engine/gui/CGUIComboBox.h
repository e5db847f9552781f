#pragma once

// The standard combo box: shows the selected text in a flat sunken pane with a drop-down
// button; a click opens a list box hanging below it (owned by the element tree), from which a
// pick is reported to the parent as EGET_COMBO_BOX_CHANGED. Owned by its parent.

#include "engine/array.h"
#include "engine/gui/IGUIComboBox.h"

namespace eng {
namespace gui {

class CGUIListBox;
class IGUIButton;

class CGUIComboBox : public IGUIComboBox {
public:
    CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle);

    u32 getItemCount() const override { return m_items.size(); }
    const wchar_t* getItem(s32 index) const override;
    s32 addItem(const wchar_t* text) override;
    void clear() override;
    s32 getSelected() const override { return m_selected; }
    void setSelected(s32 index) override;
    void setMaxVisibleItems(s32 maxItems) override { m_maxSelectionRows = maxItems; }

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The open drop-down list, null while closed.
    CGUIListBox* getListBox() const { return m_pListBox; }
    IGUIButton* getButton() const { return m_pListButton; }

private:
    void openCloseMenu();

    IGUIButton* m_pListButton = nullptr; // owned by the tree
    CGUIListBox* m_pListBox = nullptr;   // owned by the tree
    core::array<core::string<wchar_t>> m_items;
    s32 m_selected = -1;
    s32 m_maxSelectionRows = 0;
};

} // namespace gui
} // namespace eng
