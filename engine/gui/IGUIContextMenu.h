#pragma once

// A list of command items, each of which may own a sub-menu; the base of the pop-up menu and of
// the menu bar. Indices out of range are ignored by setters and give null, false or -1.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIContextMenu : public IGUIElement {
public:
    IGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_CONTEXT_MENU, environment, parent, id, rectangle)
    {
    }

    virtual u32 getItemCount() const = 0;
    // A null text adds a separator. Returns the new item's index.
    virtual s32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false) = 0;
    virtual void addSeparator() = 0;
    virtual const wchar_t* getItemText(s32 index) const = 0;
    virtual void setItemText(s32 index, const wchar_t* text) = 0;
    virtual bool isItemEnabled(s32 index) const = 0;
    virtual void setItemEnabled(s32 index, bool enabled) = 0;
    virtual void removeItem(s32 index) = 0;
    virtual void removeAllItems() = 0;
    // The highlighted item, -1 for none.
    virtual s32 getSelectedItem() const = 0;
    virtual s32 getItemCommandId(s32 index) const = 0;
    virtual void setItemCommandId(s32 index, s32 id) = 0;
    // Null when the item has none.
    virtual IGUIContextMenu* getSubMenu(s32 index) const = 0;
};

} // namespace gui
} // namespace eng
