#include "engine/gui/CGUITTFont.h"

#include "QVLib/CSystem.h"
#include "QVLib/qvstring.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/os.h"

#include <cstdlib>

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

bool CGUITTFont::openFace(const char* name)
{
    // The name as given, the system fonts directory, the working directory, then the search path.
    if (m_face.load(name))
        return true;
    const std::string file = std::string(name) + ".ttf";
    const std::string fontsDir = qv::UnicodeToStr(qv::CSystem::GetDir(qv::ESD_FONTS));
    if (m_face.load((fontsDir + file).c_str()))
        return true;
    if (m_face.load(file.c_str()))
        return true;

    std::string path = s_searchPath;
    if (!s_searchPathSet) {
        const char* env = std::getenv("KESTRUNE_FONT_PATH");
        path = env ? env : "";
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            if (dir.back() != '/')
                dir += '/';
            if (m_face.load((dir + file).c_str()))
                return true;
        }
        start = end + 1;
    }
    return false;
}

bool CGUITTFont::attach(CGUITTFace* face, unsigned int size)
{
    if (!m_pDriver || !face || !face->m_face)
        return false;
    m_pFace = face;
    m_size = size;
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
    for (const wchar_t* p = text; *p; ++p)
        d.width += advance(*p);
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
    for (const wchar_t* p = text; *p; ++p) {
        const unsigned int index = getGlyphByChar(*p);
        if (index) {
            const CGUITTGlyph& g = m_glyphs[index - 1];
            if (AntiAlias) {
                if (g.tex)
                    m_pHeldDriver->draw2DImage(g.tex, core::vector2d<s32>(offset.x + g.left, offset.y + size - g.top),
                                           core::rect<s32>(0, 0, g.texw - 1, g.texh - 1), clip, color, true);
            } else if (g.tex16) {
                m_pHeldDriver->draw2DImage(g.tex16,
                                       core::vector2d<s32>(offset.x + g.left16, offset.y + size - g.top16),
                                       core::rect<s32>(0, 0, g.texw16 - 1, g.texh16 - 1), clip, color, true);
            }
        }
        offset.x += advance(*p);
    }
}

} // namespace gui
} // namespace eng
