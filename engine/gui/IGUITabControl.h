#pragma once

// A row of tab headers above the page of the active tab.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUITab;

class IGUITabControl : public IGUIElement {
public:
    IGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TAB_CONTROL, environment, parent, id, rectangle)
    {
    }

    // A new hidden page after the others (the first one becomes active); null without a skin.
    virtual IGUITab* addTab(const wchar_t* caption, s32 id = -1) = 0;
    virtual s32 getTabcount() const = 0;
    // Null for an index out of range.
    virtual IGUITab* getTab(s32 index) const = 0;
    // False, changing nothing, for an index out of range; a new index is reported to the parent.
    virtual bool setActiveTab(s32 index) = 0;
    // -1 while there is no page.
    virtual s32 getActiveTab() const = 0;
};

} // namespace gui
} // namespace eng
