#pragma once

// A single-line text entry field. The text is the element's text.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIFont;

class IGUIEditBox : public IGUIElement {
public:
    IGUIEditBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_EDIT_BOX, environment, parent, id, rectangle)
    {
    }

    // Null returns to the skin's font; the box holds a reference to the font set here.
    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    // Stores the colour and enables it.
    virtual void setOverrideColor(video::SColor color) = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    // Longest text in characters; 0 (or a negative value) is unlimited. A shorter limit cuts
    // the text.
    virtual void setMax(s32 max) = 0;
    virtual s32 getMax() const = 0;
};

} // namespace gui
} // namespace eng
