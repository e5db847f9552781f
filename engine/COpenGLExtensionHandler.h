#pragma once

// What the OpenGL implementation offers: its version, the maximum texture size and the number of
// auxiliary buffers. The driver uses one texture unit and one render target, and nothing raises
// those counts.

#include "engine/engTypes.h"

namespace eng {
namespace video {

class COpenGLExtensionHandler {
public:
    COpenGLExtensionHandler() = default;

    // Reads the version and the limits of the current context.
    void initExtensions();

    // Parses a GL_VERSION text into major * 100 + minor (102 for "1.2.1 Mesa").
    static u16 parseVersion(const char* versionText);

    u16 getOpenGLVersion() const { return m_version; }

protected:
    bool m_multiTextureExtension = false;
    u8 m_maxTextureUnits = 1;
    u8 m_maxAuxBuffers = 0;
    u8 m_maxMultipleRenderTargets = 1;
    u32 m_maxTextureSize = 1;
    u16 m_version = 0;
};

} // namespace video
} // namespace eng
