/*
 * Fills a list box with the names of the items on a map, while the base class handles closing and
 * input. Init only appends rows, so a second call would add to the first list.
 */
#include "windows/CGUIDetectItems.h"

#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIListBox.h"
#include "items/CItem.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

CGUIDetectItems::CGUIDetectItems(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIReadOnlyWindow(environment, parent, caption, Box(200, 150, 300, 400), id)
{
    m_pList = environment->addListBox(Box(5, 25, 290, 345), this, -1, false);
    // The button starts at y 370, just where the list ends (25 + 345).
    addBodyCloseButton(Box(230, 370, 60, 20));
}

CGUIDetectItems::~CGUIDetectItems() = default;

void CGUIDetectItems::Init(const qv::CMap<std::vector<CItem>>& items)
{
    // The outer loop runs over y, which gives the row-by-row order; an empty cell adds nothing.
    for (uint16_t y = 0; y < items.m_Height; ++y)
        for (uint16_t x = 0; x < items.m_Width; ++x)
            for (const CItem& item : items.At(x, y))
                m_pList->addItem(item.GetStatName(CASE_NA, true, false, false).c_str());
}

} // namespace gui
} // namespace eng
