#pragma once

// Helpers of the TrueType font tests: where the test font lives, and the font's expected
// metrics and pixels worked out straight from FreeType, independently of the font class.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ktest {

// Directory holding tahoma.ttf: KESTRUNE_FONT_PATH when set (first entry), else the folder of
// Debian's fonts-wine package. Empty when neither has the file.
inline std::string TahomaDir()
{
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("KESTRUNE_FONT_PATH")) {
        std::string all = env;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            if (end > start)
                dirs.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    dirs.push_back("/usr/share/wine/fonts");
    for (const std::string& dir : dirs) {
        struct stat st;
        if (stat((dir + "/tahoma.ttf").c_str(), &st) == 0)
            return dir;
    }
    return std::string();
}

// One face opened directly, for reference values.
class CReferenceFace {
public:
    explicit CReferenceFace(const std::string& file)
    {
        if (FT_Init_FreeType(&m_library) == 0 && FT_New_Face(m_library, file.c_str(), 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~CReferenceFace()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    CReferenceFace(const CReferenceFace&) = delete;
    CReferenceFace& operator=(const CReferenceFace&) = delete;

    bool ok() const { return m_face != nullptr; }

    // The grey-level rendering of c at size: offsets, size and coverage rows. False when the
    // face has no glyph for c.
    struct SGlyph {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<unsigned char> coverage; // width * height, rows from the top
    };
    bool render(wchar_t c, unsigned size, SGlyph& out, bool mono = false)
    {
        out = SGlyph();
        const FT_UInt index = FT_Get_Char_Index(m_face, static_cast<FT_ULong>(c));
        if (!index)
            return false;
        FT_Set_Pixel_Sizes(m_face, 0, size);
        const FT_Int32 flags =
            mono ? (FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_MONOCHROME) : (FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        if (FT_Load_Glyph(m_face, index, flags) != 0)
            return false;
        if (!mono && FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_Bitmap& b = m_face->glyph->bitmap;
        out.left = m_face->glyph->bitmap_left;
        out.top = m_face->glyph->bitmap_top;
        out.width = static_cast<int>(b.width);
        out.height = static_cast<int>(b.rows);
        for (unsigned r = 0; r < b.rows; ++r)
            for (unsigned x = 0; x < b.width; ++x) {
                const unsigned char* row = b.buffer + r * b.pitch;
                out.coverage.push_back(mono ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : row[x]);
            }
        return true;
    }

    // Pen advance of c as the font sets its glyphs: inked width plus left bearing, else half
    // the size (the whole size above U+1FFF).
    int advance(wchar_t c, unsigned size)
    {
        SGlyph g;
        if (render(c, size, g) && g.left + g.width > 0)
            return g.left + g.width;
        return static_cast<unsigned>(c) > 0x1FFF ? static_cast<int>(size) : static_cast<int>(size / 2);
    }

    int width(const std::wstring& text, unsigned size)
    {
        int w = 0;
        for (wchar_t c : text)
            w += advance(c, size);
        return w;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace ktest
