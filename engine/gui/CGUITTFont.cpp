#include "engine/gui/CGUITTFont.h"

#include "QVLib/CSystem.h"
#include "QVLib/qvstring.h"
#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/os.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {
namespace gui {

video::IVideoDriver* CGUITTFont::m_pDriver = nullptr;
IGUIEnvironment* CGUITTFont::m_pEnv = nullptr;
std::string CGUITTFont::s_searchPath;
bool CGUITTFont::s_searchPathSet = false;

void CGUITTFont::Init(video::IVideoDriver* driver, IGUIEnvironment* env)
{
    m_pDriver = driver;
    m_pEnv = env;
}

void CGUITTFont::setSearchPath(const char* directories)
{
    s_searchPath = directories ? directories : "";
    s_searchPathSet = true;
}

CGUITTFont::CGUITTFont(const char* name, unsigned int size)
{
    if (!name || !*name) {
        os::Printer::log("Could not load TrueType font, no font name given.", LL_ERROR);
    } else if (!openFace(name)) {
        os::Printer::log("Could not load TrueType font", name, LL_ERROR);
    } else if (attach(&m_face, size) && m_pEnv) {
        m_pEnv->addFont(this, name);
    }
    m_pHeldDriver = m_pDriver;
    if (m_pHeldDriver)
        m_pHeldDriver->grab();
}

CGUITTFont::CGUITTFont(video::IVideoDriver*) : m_pHeldDriver(m_pDriver)
{
    if (m_pHeldDriver)
        m_pHeldDriver->grab();
}

CGUITTFont::~CGUITTFont()
{
    // Glyphs remove their textures from the driver before it may go.
    m_glyphs.clear();
    if (m_pAtlas && m_pHeldDriver)
        m_pHeldDriver->removeTexture(m_pAtlas);
    if (m_pHeldDriver)
        m_pHeldDriver->drop();
}

CGUITTFont* CGUITTFont::create(const char* name, unsigned int size)
{
    CGUITTFont* font = new CGUITTFont(name, size);
    if (!font->isLoaded()) {
        font->drop();
        return nullptr;
    }
    return font;
}

namespace {

// The damaged font files met so far, each named once, as the console was told of them.
std::vector<std::string> DamagedFiles;

// Opens the face from path; a file that is there but damaged is told on the console (once) and
// noted, and the search goes on past it.
bool LoadFile(CGUITTFace& face, const std::string& path)
{
    bool damaged = false;
    if (face.load(path.c_str(), &damaged))
        return true;
    if (damaged) {
        std::string named = path;
        if (char* full = realpath(path.c_str(), nullptr)) {
            named = full;
            std::free(full);
        }
        if (std::find(DamagedFiles.begin(), DamagedFiles.end(), named) == DamagedFiles.end()) {
            DamagedFiles.push_back(named);
            os::Printer::log("TrueType font file damaged, skipped", named.c_str(), LL_ERROR);
        }
    }
    return false;
}

// Tries dir + "/" + file for each directory of a ':'-separated list, skipping empty entries (and
// relative ones when absoluteOnly); true once one opens.
bool LoadFromDirectories(CGUITTFace& face, const std::string& list, const std::string& file, bool absoluteOnly)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty() && (!absoluteOnly || dir[0] == '/')) {
            if (dir.back() != '/')
                dir += '/';
            if (LoadFile(face, dir + file))
                return true;
        }
        start = end + 1;
    }
    return false;
}

// The file fontconfig matches to the family, or empty when its best match is another family
// (fontconfig always answers with some font) or a face of a collection other than the first.
std::string FontconfigFile(const char* family)
{
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return file;
    const FcChar8* asked = reinterpret_cast<const FcChar8*>(family);
    FcPatternAddString(pattern, FC_FAMILY, asked);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return file;
    bool same = false;
    FcChar8* name = nullptr;
    for (int i = 0; !same && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        same = FcStrCmpIgnoreCase(name, asked) == 0;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcChar8* path = nullptr;
    if (same && index == 0 && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
    return file;
}

} // namespace

bool CGUITTFont::openFace(const char* name)
{
    // The name as given, the system fonts directory, the working directory, then the search path.
    // Past them, the shared-data directories and fontconfig below.
    if (LoadFile(m_face, name))
        return true;
    const std::string file = std::string(name) + ".ttf";
    const std::string fontsDir = qv::UnicodeToStr(qv::CSystem::GetDir(qv::ESD_FONTS));
    if (LoadFile(m_face, fontsDir + file))
        return true;
    if (LoadFile(m_face, file))
        return true;

    std::string path = s_searchPath;
    if (!s_searchPathSet) {
        const char* env = std::getenv("KESTRUNE_FONT_PATH");
        path = env ? env : "";
    }
    if (LoadFromDirectories(m_face, path, file, false))
        return true;

    // Where Debian's fonts-wine puts its faces, which fontconfig does not index: "wine/fonts/" in
    // each shared-data directory (XDG_DATA_DIRS, by default /usr/local/share/ and /usr/share/).
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    if (LoadFromDirectories(m_face, dataDirs && *dataDirs ? dataDirs : "/usr/local/share/:/usr/share/",
                            "wine/fonts/" + file, true))
        return true;

    // Last the fonts fontconfig knows, when it has this very family: another font's metrics would
    // lay every text out wrongly. A name with a folder in it is a file, never a family.
    if (std::strchr(name, '/'))
        return false;
    const std::string matched = FontconfigFile(name);
    return !matched.empty() && LoadFile(m_face, matched);
}

const std::vector<std::string>& CGUITTFont::damagedFiles()
{
    return DamagedFiles;
}

bool CGUITTFont::attach(CGUITTFace* face, unsigned int size)
{
    if (!m_pDriver || !face || !face->m_face)
        return false;
    m_pFace = face;
    m_size = size;
    // The atlas held the glyphs of the former face and size.
    if (m_pAtlas && m_pHeldDriver)
        m_pHeldDriver->removeTexture(m_pAtlas);
    m_pAtlas = nullptr;
    m_atlasPlaces.clear();
    m_shelfX = m_shelfY = m_shelfHeight = 0;
    std::fill(std::begin(m_advances), std::end(m_advances), 0);
    const FT_Long count = face->m_face->num_glyphs;
    m_glyphs = std::vector<CGUITTGlyph>(count > 0 ? static_cast<size_t>(count) : 0u);
    for (CGUITTGlyph& glyph : m_glyphs) {
        glyph.built = false;
        glyph.driver = m_pDriver;
        glyph.face = &face->m_face;
        glyph.size = size;
    }
    return true;
}

const CGUITTGlyph* CGUITTFont::getGlyph(unsigned int glyphIndex) const
{
    if (glyphIndex == 0 || glyphIndex > m_glyphs.size())
        return nullptr;
    return &m_glyphs[glyphIndex - 1];
}

unsigned int CGUITTFont::getGlyphByChar(wchar_t c)
{
    if (!m_pFace)
        return 0;
    const unsigned int index = FT_Get_Char_Index(m_pFace->m_face, static_cast<FT_ULong>(static_cast<u32>(c)));
    if (index == 0 || index > m_glyphs.size())
        return 0;
    CGUITTGlyph& glyph = m_glyphs[index - 1];
    if (!glyph.built)
        glyph.cache(index);
    return index;
}

s32 CGUITTFont::advance(wchar_t c)
{
    const u32 code = static_cast<u32>(c);
    if (code < CachedAdvances) {
        if (m_advances[code] == 0)
            m_advances[code] = measure(c) + 1;
        return m_advances[code] - 1;
    }
    return measure(c);
}

s32 CGUITTFont::measure(wchar_t c)
{
    const unsigned int index = getGlyphByChar(c);
    if (index) {
        const CGUITTGlyph& glyph = m_glyphs[index - 1];
        if (glyph.left + glyph.width > 0)
            return glyph.left + glyph.width;
    }
    const s32 size = static_cast<s32>(m_size);
    return static_cast<u32>(c) > 0x1FFFu ? size : size / 2;
}

core::dimension2d<s32> CGUITTFont::getDimension(const wchar_t* text)
{
    core::dimension2d<s32> d(0, static_cast<s32>(m_size));
    if (!text)
        return d;
    for (const wchar_t* p = text; *p; ++p) {
        // The table's answer without a call for the characters already measured.
        const u32 code = static_cast<u32>(*p);
        d.width += code < CachedAdvances && m_advances[code] != 0 ? m_advances[code] - 1 : advance(*p);
    }
    return d;
}

s32 CGUITTFont::getCharacterFromPos(const wchar_t* text, s32 pixel_x)
{
    if (!text)
        return -1;
    s32 x = 0;
    for (s32 i = 0; text[i]; ++i) {
        x += advance(text[i]);
        if (x >= pixel_x)
            return i;
    }
    return -1;
}

void CGUITTFont::draw(const wchar_t* text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                      bool vcenter, const core::rect<s32>* clip)
{
    // Glyph textures live in the driver the font was made with.
    if (!m_pDriver || !m_pHeldDriver || !text)
        return;
    core::vector2d<s32> offset = position.upperLeft;
    if (hcenter || vcenter) {
        const core::dimension2d<s32> d = getDimension(text);
        if (hcenter)
            offset.x += (position.getWidth() - d.width) >> 1;
        if (vcenter)
            offset.y += (position.getHeight() - static_cast<s32>(m_size)) >> 1;
    }
    if (!Transparency)
        color = video::SColor((color.color & 0x00FFFFFFu) | 0xFF000000u);

    const s32 size = static_cast<s32>(m_size);
    if (AntiAlias) {
        drawGrey(text, offset, color, clip);
        return;
    }
    for (const wchar_t* p = text; *p; ++p) {
        const unsigned int index = getGlyphByChar(*p);
        if (index) {
            const CGUITTGlyph& g = m_glyphs[index - 1];
            if (g.tex16) {
                m_pHeldDriver->draw2DImage(g.tex16,
                                       core::vector2d<s32>(offset.x + g.left16, offset.y + size - g.top16),
                                       core::rect<s32>(0, 0, g.texw16 - 1, g.texh16 - 1), clip, color, true);
            }
        }
        offset.x += advance(*p);
    }
}

bool CGUITTFont::placeInAtlas(unsigned int index, u32*& atlasPixels)
{
    const CGUITTGlyph& g = m_glyphs[index - 1];
    if (m_atlasUnusable || !g.tex || g.tex->getColorFormat() != video::CF_A8R8G8B8 || g.texw <= 0 || g.texh <= 0
        || g.tex->getSize() != core::dimension2d<u32>(static_cast<u32>(g.texw), static_cast<u32>(g.texh))
        || g.tex->getPitch() != static_cast<u32>(g.texw) * 4u)
        return false;
    if (!m_pAtlas) {
        video::IImage* image = m_pHeldDriver->createImage(video::CF_A8R8G8B8, core::dimension2d<u32>(AtlasSide, AtlasSide));
        if (!image) {
            m_atlasUnusable = true;
            return false;
        }
        image->fill(video::SColor(0u));
        // The flags the glyph textures are made with; no mip-map levels, which 2D drawing never reads.
        const bool force16 = m_pHeldDriver->getTextureCreationFlag(video::TCF_FORCE_16_BIT);
        const bool force32 = m_pHeldDriver->getTextureCreationFlag(video::TCF_FORCE_32_BIT);
        const bool mipMaps = m_pHeldDriver->getTextureCreationFlag(video::TCF_MIP_MAPS);
        m_pHeldDriver->setTextureCreationFlag(video::TCF_FORCE_16_BIT, false);
        m_pHeldDriver->setTextureCreationFlag(video::TCF_FORCE_32_BIT, true);
        m_pHeldDriver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);
        char name[48];
        std::snprintf(name, sizeof(name), "TTFontAtlas%p", static_cast<void*>(this));
        m_pAtlas = m_pHeldDriver->addTexture(name, image);
        m_pHeldDriver->setTextureCreationFlag(video::TCF_FORCE_16_BIT, force16);
        m_pHeldDriver->setTextureCreationFlag(video::TCF_FORCE_32_BIT, force32);
        m_pHeldDriver->setTextureCreationFlag(video::TCF_MIP_MAPS, mipMaps);
        image->drop();
        if (!m_pAtlas || m_pAtlas->getColorFormat() != video::CF_A8R8G8B8
            || m_pAtlas->getSize() != core::dimension2d<u32>(AtlasSide, AtlasSide)
            || m_pAtlas->getPitch() != AtlasSide * 4u) {
            if (m_pAtlas)
                m_pHeldDriver->removeTexture(m_pAtlas);
            m_pAtlas = nullptr;
            m_atlasUnusable = true;
            return false;
        }
        m_atlasPlaces.assign(m_glyphs.size(), SAtlasPlace());
    }
    const s32 side = static_cast<s32>(AtlasSide);
    if (g.texw > side || g.texh > side)
        return false;
    if (m_shelfX + g.texw > side) {
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    if (m_shelfY + g.texh > side)
        return false;
    if (!atlasPixels) {
        atlasPixels = static_cast<u32*>(m_pAtlas->lock());
        if (!atlasPixels)
            return false;
    }
    const u32* glyphPixels = static_cast<const u32*>(g.tex->lock(true));
    if (!glyphPixels)
        return false;
    for (s32 r = 0; r < g.texh; ++r)
        std::memcpy(atlasPixels + static_cast<size_t>(m_shelfY + r) * AtlasSide + static_cast<size_t>(m_shelfX),
                    glyphPixels + static_cast<size_t>(r) * static_cast<size_t>(g.texw),
                    static_cast<size_t>(g.texw) * 4u);
    g.tex->unlock();
    m_atlasPlaces[index - 1].x = m_shelfX;
    m_atlasPlaces[index - 1].y = m_shelfY;
    m_shelfX += g.texw;
    if (g.texh > m_shelfHeight)
        m_shelfHeight = g.texh;
    return true;
}

void CGUITTFont::drawGrey(const wchar_t* text, core::vector2d<s32> offset, video::SColor color,
                          const core::rect<s32>* clip)
{
    // New glyphs go into the atlas first, which is then given to the driver once.
    u32* atlasPixels = nullptr;
    for (const wchar_t* p = text; *p; ++p) {
        const unsigned int index = getGlyphByChar(*p);
        if (index && (m_atlasPlaces.empty() || m_atlasPlaces[index - 1].x < 0))
            placeInAtlas(index, atlasPixels);
    }
    if (atlasPixels)
        m_pAtlas->unlock();

    // Each glyph covers the same pixels with the same texels as from its own texture; runs of
    // glyphs in the atlas are drawn together, in the order of the text.
    const s32 size = static_cast<s32>(m_size);
    core::array<core::vector2d<s32>> positions;
    core::array<core::rect<s32>> sources;
    const auto flush = [&]() {
        if (positions.size() == 0)
            return;
        m_pHeldDriver->draw2DImageBatch(m_pAtlas, positions, sources, clip, color, true);
        positions.clear();
        sources.clear();
    };
    for (const wchar_t* p = text; *p; ++p) {
        const unsigned int index = getGlyphByChar(*p);
        if (index) {
            const CGUITTGlyph& g = m_glyphs[index - 1];
            if (g.tex) {
                const core::vector2d<s32> at(offset.x + g.left, offset.y + size - g.top);
                const SAtlasPlace* place = m_atlasPlaces.empty() ? nullptr : &m_atlasPlaces[index - 1];
                if (place && place->x >= 0) {
                    positions.pushBack(at);
                    sources.pushBack(core::rect<s32>(place->x, place->y, place->x + g.texw - 1, place->y + g.texh - 1));
                } else {
                    flush();
                    m_pHeldDriver->draw2DImage(g.tex, at, core::rect<s32>(0, 0, g.texw - 1, g.texh - 1), clip, color,
                                               true);
                }
            }
        }
        offset.x += advance(*p);
    }
    flush();
}

} // namespace gui
} // namespace eng
