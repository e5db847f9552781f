#pragma once

// A plain rectangle: an optional fill in one colour and an optional black outline, with its
// children drawn on top.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIStaticBackground : public IGUIElement {
public:
    IGUIStaticBackground(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_STATIC_BACKGROUND, environment, parent, id, rectangle)
    {
    }
    virtual void setBackgroundColor(video::SColor color) = 0;
    virtual void setBorder(bool border) = 0;
    virtual void setBackground(bool background) = 0;
};

} // namespace gui
} // namespace eng
