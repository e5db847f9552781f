#include "engine/gui/CGUITTFace.h"

namespace eng {
namespace gui {

CGUITTFace::~CGUITTFace()
{
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

bool CGUITTFace::load(const char* filename)
{
    if (!filename || !*filename)
        return false;
    if (!m_library && FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, filename, 0, &face) != 0)
        return false;
    if (m_face)
        FT_Done_Face(m_face);
    m_face = face;
    return true;
}

} // namespace gui
} // namespace eng
