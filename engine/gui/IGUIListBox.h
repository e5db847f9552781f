#pragma once

// A vertical list of text rows with one selected row.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIFont;

class IGUIListBox : public IGUIElement {
public:
    IGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_LIST_BOX, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    // The row's text, or null for an index out of range.
    virtual const wchar_t* getListItem(s32 index) const = 0;
    // Both return the new row's index; null texts give empty ones.
    virtual s32 addItem(const wchar_t* text) = 0;
    virtual s32 addItem(const wchar_t* text, const wchar_t* icon) = 0;
    // Font of the icon texts; grabbed; null allowed.
    virtual void setIconFont(IGUIFont* font) = 0;
    virtual void clear() = 0;
    // -1 for none.
    virtual s32 getSelected() const = 0;
    // An index out of range selects nothing. Sends no event.
    virtual void setSelected(s32 index) = 0;
    // Ignored for an index out of range.
    virtual void changeItem(s32 index, const wchar_t* text) = 0;
};

} // namespace gui
} // namespace eng
