#pragma once

// Shadowed text as the game's screens show it: first in black one pixel right and down, then in
// its colour in place. A null font means the process-wide default font; no font draws nothing.

#include "engine/SColor.h"
#include "engine/engTypes.h"
#include "engine/rect.h"

namespace eng {
namespace gui {

class IGUIFont;

void DrawShadowText(const wchar_t* text, const core::rect<s32>& position, video::SColor color, IGUIFont* font,
                    bool hcenter, bool vcenter, const core::rect<s32>* clip = nullptr);

} // namespace gui
} // namespace eng
