#pragma once

// One page of a tab control: a plain container whose children are the page's widgets.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUITab : public IGUIElement {
public:
    IGUITab(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TAB, environment, parent, id, rectangle)
    {
    }

    // Index in its tab control, -1 for a free-standing page.
    virtual s32 getNumber() const = 0;
    virtual void setDrawBackground(bool draw) = 0;
    virtual void setBackgroundColor(video::SColor color) = 0;
};

} // namespace gui
} // namespace eng
