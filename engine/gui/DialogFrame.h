#pragma once

// What the file-open and colour-select dialogs share: their place, their buttons, their body and
// their dragging.

#include "engine/engTypes.h"
#include "engine/rect.h"

namespace eng {
struct SEvent;
namespace gui {

class IGUIButton;
class IGUIElement;
class IGUIEnvironment;

// The rectangle of a dialog width by height centred in its parent; without a parent it is centred
// on the point (0, 0).
core::rect<s32> centredDialogRect(IGUIElement* parent, s32 width, s32 height);

// Adds the dialog's buttons as its first children: the close button at the right of the title bar
// (as wide as the skin's window buttons, 15 without a skin, with the built-in font for its icon),
// then OK and Cancel at the right of a dialog width wide. Each is grabbed for the dialog, which
// drops them when it goes.
void addDialogButtons(IGUIEnvironment* environment, IGUIElement* dialog, s32 width, IGUIButton*& close,
                      IGUIButton*& ok, IGUIButton*& cancel);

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
