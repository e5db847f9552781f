#pragma once

// The colours, sizes and default texts a skin hands out, one entry per index of the skin's
// enums. Every skin holds one, fills it from its own constant tables when it is made and lets
// the game change single entries afterwards. Indices from the enum's count on are ignored
// by the setters and read as colour 0, size 0 and the empty text.

#include "engine/SColor.h"
#include "engine/engString.h"
#include "engine/engTypes.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

struct SGUISkinTable {
    // Colours as 0xAARRGGBB.
    void fill(const u32 (&colorValues)[EGDC_COUNT], const s32 (&sizeValues)[EGDS_COUNT],
              const wchar_t* const (&textValues)[EGDT_COUNT]);

    video::SColor getColor(EGUI_DEFAULT_COLOR which) const;
    void setColor(EGUI_DEFAULT_COLOR which, video::SColor color);
    s32 getSize(EGUI_DEFAULT_SIZE which) const;
    void setSize(EGUI_DEFAULT_SIZE which, s32 size);
    // Valid until the entry is set again.
    const wchar_t* getText(EGUI_DEFAULT_TEXT which) const;
    // Null sets the empty text.
    void setText(EGUI_DEFAULT_TEXT which, const wchar_t* text);

    video::SColor colors[EGDC_COUNT];
    s32 sizes[EGDS_COUNT] = {};
    core::string<wchar_t> texts[EGDT_COUNT];
};

} // namespace gui
} // namespace eng
