#pragma once

// A dialog from which a colour is read as alpha, red, green and blue numbers.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIColorSelectDialog : public IGUIElement {
public:
    IGUIColorSelectDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                          const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_COLOR_SELECT_DIALOG, environment, parent, id, rectangle)
    {
    }

    // The colour of the A, R, G and B fields; text without digits gives 0, values are cut to
    // their low 8 bits.
    virtual video::SColor getColor() = 0;
};

} // namespace gui
} // namespace eng
