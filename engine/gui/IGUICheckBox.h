#pragma once

// A box with a caption that flips its checked state on a click and reports
// EGET_CHECKBOX_CHANGED to its parent.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUICheckBox : public IGUIElement {
public:
    IGUICheckBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_CHECK_BOX, environment, parent, id, rectangle)
    {
    }

    // Sends no event.
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
};

} // namespace gui
} // namespace eng
