#pragma once

// A dialog for choosing one file.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIFileOpenDialog : public IGUIElement {
public:
    IGUIFileOpenDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_FILE_OPEN_DIALOG, environment, parent, id, rectangle)
    {
    }

    // Full name of the file chosen last; empty while none is.
    virtual const wchar_t* getFilename() const = 0;
    // Makes the working directory found at construction current again.
    virtual void restoreWorkingDirectory() = 0;
};

} // namespace gui
} // namespace eng
