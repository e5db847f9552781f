/*
 * Asks the current OpenGL context for its version and limits and keeps them in the handler's
 * fields. A context must be current before initExtensions runs.
 */
#include "engine/COpenGLExtensionHandler.h"

#include "engine/os.h"

#include <GL/gl.h>
#include <GL/glx.h>

#include <cmath>
#include <cstdlib>

namespace eng {
namespace video {

u16 COpenGLExtensionHandler::parseVersion(const char* versionText)
{
    if (!versionText)
        return 0;
    const float v = static_cast<float>(std::strtod(versionText, nullptr));
    const float major = std::floor(v);
    // Adding 0.5 rounds to the nearest digit, because the float difference can fall just short:
    // 1.3 - 1 times 10 may give 2.9999995, which floor alone would turn into 2.
    const float minor = std::floor((v - major) * 10.0f + 0.5f);
    return static_cast<u16>(static_cast<int>(major) * 100 + static_cast<int>(minor));
}

void COpenGLExtensionHandler::initExtensions()
{
    m_version = parseVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (m_version > 101)
        os::Printer::log("OpenGL driver version is 1.2 or better.", LL_INFORMATION);
    else
        os::Printer::log("OpenGL driver version is not 1.2 or better.", LL_WARNING);

    if (Display* display = glXGetCurrentDisplay()) {
        int major = 0, minor = 0;
        glXQueryVersion(display, &major, &minor);
    }

    // Cleared before each query, so a query that fails yields 0.
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    m_maxTextureSize = static_cast<u32>(value);
    value = 0;
    glGetIntegerv(GL_AUX_BUFFERS, &value);
    m_maxAuxBuffers = static_cast<u8>(value);

    if (m_maxTextureUnits < 2)
        m_multiTextureExtension = false;
    else if (m_maxTextureUnits > 4)
        m_maxTextureUnits = 4;
}

} // namespace video
} // namespace eng
