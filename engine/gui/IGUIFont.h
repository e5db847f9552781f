#pragma once

// How every text of the GUI is drawn and measured: one line, no line breaks. Implemented by the
// bitmap font (CGUIFont) and the TrueType font (CGUITTFont). Fonts are reference counted; the
// environment's font table holds the fonts it made or was given.

#include "engine/IReferenceCounted.h"
#include "engine/SColor.h"
#include "engine/dimension2d.h"
#include "engine/engTypes.h"
#include "engine/rect.h"

namespace eng {
namespace gui {

class IGUIFont : public virtual IReferenceCounted {
public:
    ~IGUIFont() override = default;

    // Draws text on one line from position's upper-left corner, optionally centred in position;
    // clip (when not null) bounds what is drawn.
    virtual void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color,
                      bool hcenter = false, bool vcenter = false, const core::rect<s32>* clip = nullptr) = 0;
    // Width and height of text in pixels; the height is the font's also for an empty text.
    virtual core::dimension2d<s32> getDimension(const wchar_t* text) = 0;
    // Index of the character under pixel offset pixelX, or -1 past the end of text.
    virtual s32 getCharacterFromPos(const wchar_t* text, s32 pixelX) = 0;
};

} // namespace gui
} // namespace eng
