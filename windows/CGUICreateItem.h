#pragma once

// The item choice of the crafting skills: one row per creation template (a mould or a cast) with
// the name of the item type it makes. The player selects a row and presses the close button;
// the choice is the index of that row's template in the vector given to Init. The title close
// button, Escape and a press without a selected row leave the choice at -1 (nothing chosen).
// A template whose made type is no item type of the game's table gets no row, so no choice
// can name it. Always modal; the game's window dispatcher reads GetSelected after it closed.

#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "items/CItemRef.h"

#include <vector>

namespace eng {
namespace gui {

class IGUIListBox;

class CGUICreateItem : public CGUIKestruneWindow {
public:
    // 300 x 200 at (250, 150) of parent, with the list box and the close button.
    CGUICreateItem(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUICreateItem() override;

    // One row per reference whose item's extra field names an item type of the table, in
    // reference order; the first row is selected when there is one. Keeps no reference.
    void Init(const std::vector<CItemRef>& references);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The index into Init's vector of the chosen template, -1 when nothing was chosen.
    int GetSelected() const { return m_Selected; }

    IGUIListBox* getList() const { return m_pList; }
    IGUIButton* getBodyCloseButton() const { return m_pClose; }

private:
    IGUIButton* m_pClose = nullptr;
    IGUIListBox* m_pList = nullptr;
    int m_Selected = -1;
    // For each row, the index of its reference.
    std::vector<int> m_RowRefs;
};

} // namespace gui
} // namespace eng
