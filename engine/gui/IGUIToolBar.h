#pragma once

// A strip across its parent's width holding a row of small buttons.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

class IGUIButton;

class IGUIToolBar : public IGUIElement {
public:
    IGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TOOL_BAR, environment, parent, id, rectangle)
    {
    }

    // A new 23 x 22 button right of the last one; owned by the tool bar's child list.
    virtual IGUIButton* addButton(s32 id = -1, const wchar_t* text = nullptr, video::ITexture* img = nullptr,
                                  video::ITexture* pressedImg = nullptr, bool isPushButton = false,
                                  bool useAlphaChannel = false) = 0;
};

} // namespace gui
} // namespace eng
