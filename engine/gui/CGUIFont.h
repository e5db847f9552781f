#pragma once

// The bitmap font: glyphs cut out of one picture, found by coloured marker pixels at their
// corners, drawn as pieces of one texture. Pixel (0, 0) gives the upper-left marker colour,
// (1, 0) the lower-right marker colour and (2, 0) the background. Glyph n is character 32 + n;
// characters without a glyph use the unknown-character glyph. Made with a driver and loaded
// once; the environment's font table holds the fonts it made.

#include "engine/array.h"
#include "engine/engString.h"
#include "engine/gui/IGUIFont.h"

namespace eng {
namespace io {
class IReadFile;
}
namespace video {
class IImage;
class ITexture;
class IVideoDriver;
}
namespace gui {

class CGUIFont : public IGUIFont {
public:
    // The driver (grabbed) may be null: such a font draws nothing.
    explicit CGUIFont(video::IVideoDriver* driver);
    ~CGUIFont() override;

    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
              bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
    core::dimension2d<s32> getDimension(const wchar_t* text) override;
    s32 getCharacterFromPos(const wchar_t* text, s32 pixelX) override;

    // The picture through the driver's image loaders; the texture is named filename.
    bool load(const char* filename);
    // The same from an open file; the texture takes the file's name.
    bool load(io::IReadFile* file);
    // Scans the markers and makes the texture; always drops image.
    bool loadTexture(video::IImage* image, const core::string<char>& name);

    // The marker scans of 16-bit (A1R5G5B5) and 32-bit (A8R8G8B8) pictures; lowerRightCount
    // returns the number of lower-right markers taken.
    void readPositions16bit(video::IImage* image, s32& lowerRightCount);
    void readPositions32bit(video::IImage* image, s32& lowerRightCount);

    // Number of glyphs found by the last load.
    u32 getGlyphCount() const { return m_positions.size(); }

private:
    u32 glyphIndex(wchar_t c) const;
    s32 glyphWidth(wchar_t c) const;

    video::IVideoDriver* m_pDriver = nullptr;
    core::array<core::rect<s32>> m_positions; // upper-left inclusive, lower-right exclusive
    video::ITexture* m_pTexture = nullptr;
    s32 m_wrongCharacter = 0;
};

} // namespace gui
} // namespace eng
