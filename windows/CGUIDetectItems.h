#pragma once

// The detected items: the name of every item lying in the current location, one row per stack,
// top map row first, left to right within a row, in each cell's stored order. It changes nothing
// and gives nothing back; the close button, the title close button and Escape close it, and all
// other mouse and key input stays inside. Opened modal by the game's window dispatcher.

#include "QVLib/Map2D"
#include "windows/CGUIReadOnlyWindow.h"

#include <vector>

class CItem;

namespace eng {
namespace gui {

class IGUIListBox;

class CGUIDetectItems : public CGUIReadOnlyWindow {
public:
    // 300 x 400 at (200, 150) of parent, with the list box and the close button.
    CGUIDetectItems(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUIDetectItems() override;

    // Lists the items of the map; no row is selected. Keeps no reference to the map.
    void Init(const qv::CMap<std::vector<CItem>>& items);

    IGUIListBox* getList() const { return m_pList; }

private:
    IGUIListBox* m_pList = nullptr;
};

} // namespace gui
} // namespace eng
