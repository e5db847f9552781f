#pragma once

// A label: one line, or text broken into lines at word boundaries, optionally on a filled
// background inside a sunken border. It never reacts to input.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIFont;

class IGUIStaticText : public IGUIElement {
public:
    IGUIStaticText(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_STATIC_TEXT, environment, parent, id, rectangle)
    {
    }

    // Grabbed; null allowed. Breaks the text again.
    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    // Stores the colour and enables it.
    virtual void setOverrideColor(video::SColor color) = 0;
    virtual void enableOverrideColor(bool enable) = 0;
    // Breaks the text again.
    virtual void setWordWrap(bool enable) = 0;
    // Height of "A" in the font, times the number of lines with word wrap; 0 without a font.
    virtual s32 getTextHeight() const = 0;
    // The override font, else the skin's; null when there is neither.
    virtual IGUIFont* getFont() const = 0;
};

} // namespace gui
} // namespace eng
