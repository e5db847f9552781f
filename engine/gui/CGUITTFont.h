#pragma once

// A TrueType font: one FreeType face at one pixel size, drawn from glyph textures made the
// first time each glyph is needed (grey glyphs through an atlas of them, a line at a time). Init gives all fonts their driver and GUI
// environment once; every font made by name registers itself in the environment's font table,
// which then owns it (the creator keeps a plain pointer). Use create() to get null instead of
// an empty font when no face can be opened.

#include "engine/gui/CGUITTFace.h"
#include "engine/gui/CGUITTGlyph.h"
#include "engine/gui/IGUIFont.h"

#include <string>
#include <vector>

namespace eng {
namespace gui {

class IGUIEnvironment;

class CGUITTFont : public IGUIFont {
public:
    // Must run before the first font is made.
    static void Init(video::IVideoDriver* driver, IGUIEnvironment* env);

    // Extra directories (separated by ':') searched for name + ".ttf" after the usual three
    // places. Until it is set, the environment variable KESTRUNE_FONT_PATH is used.
    static void setSearchPath(const char* directories);

    // Opens the face (see lookup in the .cpp), attaches it at size pixels and, when it opened
    // and an environment is set, registers the font there under name exactly as given.
    CGUITTFont(const char* name, unsigned int size);
    // A font with no face and no glyphs.
    explicit CGUITTFont(video::IVideoDriver* driver);
    ~CGUITTFont() override;

    // The font of that name and size registered in the environment, or null (and an error
    // in the engine log) when no face could be opened; a failed font is destroyed here.
    static CGUITTFont* create(const char* name, unsigned int size);

    // The font files that were there but damaged, as the searches so far met them (each once,
    // relative names made absolute); each was told on the engine log when first met.
    static const std::vector<std::string>& damagedFiles();

    // False, changing nothing, without a driver.
    bool attach(CGUITTFace* face, unsigned int size);

    // True when a face is attached.
    bool isLoaded() const { return m_pFace != nullptr; }

    void draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
              bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
    core::dimension2d<s32> getDimension(const wchar_t* text) override;
    s32 getCharacterFromPos(const wchar_t* text, s32 pixel_x) override;

    // FreeType glyph index of c, the glyph built first; 0 when the face has none.
    unsigned int getGlyphByChar(wchar_t c);

    // Pixel size (0 without a face).
    unsigned int getSize() const { return m_size; }
    // The glyph of a FreeType index from 1 on, or null.
    const CGUITTGlyph* getGlyph(unsigned int glyphIndex) const;

    static video::IVideoDriver* m_pDriver;
    static IGUIEnvironment* m_pEnv;

    bool AntiAlias = true;
    bool Transparency = false;

private:
    // Advance of c in pixels: inked width plus left bearing, else half the size (the full
    // size above U+1FFF).
    s32 advance(wchar_t c);
    s32 measure(wchar_t c); // advance without the table
    bool openFace(const char* name);
    // Copies the grey texture of a built glyph into the atlas (made on first use); false when the
    // glyph has no such texture or the atlas has no room or cannot hold it.
    bool placeInAtlas(unsigned int index, u32*& atlasPixels);
    // The grey-level drawing of draw from the pen position offset.
    void drawGrey(const wchar_t* text, core::vector2d<s32> offset, video::SColor color, const core::rect<s32>* clip);
    static constexpr u32 AtlasSide = 512;
    // Where a glyph's grey texture sits in the atlas; x is -1 while it is not there.
    struct SAtlasPlace {
        s32 x = -1;
        s32 y = 0;
    };

    static std::string s_searchPath;
    static bool s_searchPathSet;

    CGUITTFace m_face;
    std::vector<CGUITTGlyph> m_glyphs; // entry i is FreeType glyph i + 1
    // Advances of the first characters as advance found them, plus one (0: not asked yet); the
    // face and size decide them, so attaching another one forgets them.
    static constexpr u32 CachedAdvances = 256;
    s32 m_advances[CachedAdvances] = {};
    CGUITTFace* m_pFace = nullptr;
    unsigned int m_size = 0;
    // The static driver as it was when the font was made, grabbed for the font's life.
    video::IVideoDriver* m_pHeldDriver = nullptr;
    // The grey glyph textures drawn so far, copied texel for texel into one texture of the same
    // format, so that a line of text is one run of quads of one texture. Glyphs are set in
    // shelves left to right; a glyph that finds no room is drawn from its own texture.
    video::ITexture* m_pAtlas = nullptr;
    bool m_atlasUnusable = false;
    std::vector<SAtlasPlace> m_atlasPlaces;
    s32 m_shelfX = 0;
    s32 m_shelfY = 0;
    s32 m_shelfHeight = 0;
};

} // namespace gui
} // namespace eng
