#pragma once

// What the file-open and colour-select dialogs share: their body and their dragging.

#include "engine/engTypes.h"
#include "engine/rect.h"

namespace eng {
struct SEvent;
namespace gui {

class IGUIElement;
class IGUIEnvironment;

// The skin's window background with a title bar, and the caption in it, left of the close
// button. Draws nothing without a skin.
void drawDialogFrame(IGUIEnvironment* environment, IGUIElement* dialog, const wchar_t* caption,
                     const core::rect<s32>& absolute, const core::rect<s32>& clip);

// The dragging of a dialog by the mouse: a left press on it starts a drag and gives it the focus,
// a move while dragging moves it, the left release ends the drag and takes the focus away.
// dragStart is in screen coordinates. True when the mouse event was the drag's; anything else is
// left to the caller.
bool dragDialog(IGUIElement* dialog, const SEvent& event, core::vector2d<s32>& dragStart, bool& dragging);

} // namespace gui
} // namespace eng
