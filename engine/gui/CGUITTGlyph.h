#pragma once

// The textures and metrics of one glyph of a TrueType font, built on first use. Held by value
// in its font's glyph vector; the textures belong to the video driver's texture list and are
// removed from it when the glyph is destroyed.

#include "engine/IReferenceCounted.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace eng {
namespace video {
class IVideoDriver;
class ITexture;
} // namespace video

namespace gui {

class CGUITTGlyph : public IReferenceCounted {
public:
    CGUITTGlyph() = default;
    ~CGUITTGlyph() override;

    // Renders the glyph of that FreeType index in grey levels and in one bit and makes a
    // texture of each. Needs the driver and the face; without them it does nothing.
    void cache(unsigned int glyphIndex);

    bool built = false;
    video::IVideoDriver* driver = nullptr; // not a reference
    FT_Face* face = nullptr;               // the font's face handle
    unsigned int size = 0;                 // pixel size of the font

    // Grey-level rendering: offsets from the pen position and the baseline, bitmap size,
    // side of the square texture.
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int texw = 0;
    int texh = 0;
    video::ITexture* tex = nullptr;

    // The same for the one-bit rendering.
    int top16 = 0;
    int left16 = 0;
    int width16 = 0;
    int height16 = 0;
    int texw16 = 0;
    int texh16 = 0;
    video::ITexture* tex16 = nullptr;

private:
    bool cacheGrey(unsigned int glyphIndex);
    bool cacheMono(unsigned int glyphIndex);
};

} // namespace gui
} // namespace eng
