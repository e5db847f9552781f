#pragma once

// One FreeType library handle and one face opened from a TrueType file. Held by value in its
// TrueType font and destroyed with it (never through its reference count); the destructor
// closes the face and the library.

#include "engine/IReferenceCounted.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace eng {
namespace gui {

class CGUITTFace : public IReferenceCounted {
public:
    CGUITTFace() = default;
    ~CGUITTFace() override;

    // Initialises FreeType (once) and opens face 0 of the file, replacing a face opened
    // before; true when both succeed. A null or empty name fails. When it fails on a regular
    // file that could be read but is no face FreeType can open (cut short, overwritten), *damaged
    // becomes true; a missing or unreadable file leaves it false.
    bool load(const char* filename, bool* damaged = nullptr);

    bool isOpen() const { return m_face != nullptr; }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace gui
} // namespace eng
