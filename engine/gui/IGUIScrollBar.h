#pragma once

// A horizontal or vertical scroll bar: an integer position from 0 to a maximum, moved by the
// arrow buttons and the wheel in small steps and by dragging the thumb.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIScrollBar : public IGUIElement {
public:
    IGUIScrollBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_SCROLL_BAR, environment, parent, id, rectangle)
    {
    }

    // Below 1 gives 0 (no thumb, arrows disabled); the position is clamped again.
    virtual void setMax(s32 max) = 0;
    virtual s32 getMax() const = 0;
    // A step of 0 or less gives 10.
    virtual void setSmallStep(s32 step) = 0;
    virtual s32 getPos() const = 0;
    // Clamped to 0 ... maximum.
    virtual void setPos(s32 pos) = 0;
};

} // namespace gui
} // namespace eng
