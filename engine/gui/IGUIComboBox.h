#pragma once

// One chosen text out of a list, with a drop-down list to pick another.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIComboBox : public IGUIElement {
public:
    IGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_COMBO_BOX, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    // Null for an index out of range.
    virtual const wchar_t* getItem(s32 index) const = 0;
    // Returns the new index; the first item is selected when nothing was.
    virtual s32 addItem(const wchar_t* text) = 0;
    virtual void clear() = 0;
    // -1 for none.
    virtual s32 getSelected() const = 0;
    // An index out of range keeps the selection. Sends no event.
    virtual void setSelected(s32 index) = 0;
    // Row limit of the drop-down list; 0 gives 5 rows.
    virtual void setMaxVisibleItems(s32 maxItems) = 0;
};

} // namespace gui
} // namespace eng
