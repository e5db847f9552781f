#include "engine/gui/CGUITTFace.h"

#include <sys/stat.h>

namespace eng {
namespace gui {

CGUITTFace::~CGUITTFace()
{
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

bool CGUITTFace::load(const char* filename, bool* damaged)
{
    if (damaged)
        *damaged = false;
    if (!filename || !*filename)
        return false;
    if (!m_library && FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return false;
    }
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Face(m_library, filename, 0, &face);
    if (error != 0) {
        // FreeType reports a file it cannot open as such; any other failure is the content's.
        struct stat st;
        if (damaged && error != FT_Err_Cannot_Open_Resource && stat(filename, &st) == 0 && S_ISREG(st.st_mode))
            *damaged = true;
        return false;
    }
    if (m_face)
        FT_Done_Face(m_face);
    m_face = face;
    return true;
}

} // namespace gui
} // namespace eng
