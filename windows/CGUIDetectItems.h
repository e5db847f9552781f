#pragma once

// The detected items: the name of every item lying in the current location, one row per stack,
// top map row first, left to right within a row, in each cell's stored order. It changes nothing
// and gives nothing back; the close button, the title close button and Escape close it, and all
// other mouse and key input stays inside. Opened modal by the game's window dispatcher.

#include "QVLib/Map2D"
#include "engine/gui-ext/CGUIKestruneWindow.h"

#include <vector>

class CItem;

namespace eng {
namespace gui {

class IGUIListBox;

class CGUIDetectItems : public CGUIKestruneWindow {
public:
    // 300 x 400 at (200, 150) of parent, with the list box and the close button.
    CGUIDetectItems(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUIDetectItems() override;

    // Lists the items of the map; no row is selected. Keeps no reference to the map.
    void Init(const qv::CMap<std::vector<CItem>>& items);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    IGUIListBox* getList() const { return m_pList; }
    IGUIButton* getBodyCloseButton() const { return m_pClose; }

private:
    IGUIButton* m_pClose = nullptr;
    IGUIListBox* m_pList = nullptr;
};

} // namespace gui
} // namespace eng
