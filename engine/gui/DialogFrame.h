#pragma once

// The body of the file-open and colour-select dialogs: the skin's window background with a
// title bar, and the caption in it, left of the close button. Draws nothing without a skin.

#include "engine/engTypes.h"
#include "engine/rect.h"

namespace eng {
namespace gui {

class IGUIElement;
class IGUIEnvironment;

void drawDialogFrame(IGUIEnvironment* environment, IGUIElement* dialog, const wchar_t* caption,
                     const core::rect<s32>& absolute, const core::rect<s32>& clip);

} // namespace gui
} // namespace eng
