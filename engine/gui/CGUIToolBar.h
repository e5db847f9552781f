#pragma once

// The standard tool bar: spans its parent's width, stacks itself below the full-width bars
// already at the parent's top, draws a tool-bar pane and lets its buttons' events pass to the
// parent. Owned by its parent.

#include "engine/gui/IGUIToolBar.h"

namespace eng {
namespace gui {

class CGUIToolBar : public IGUIToolBar {
public:
    // The rectangle is replaced by the bar's own layout.
    CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle);

    IGUIButton* addButton(s32 id = -1, const wchar_t* text = nullptr, video::ITexture* img = nullptr,
                          video::ITexture* pressedImg = nullptr, bool isPushButton = false,
                          bool useAlphaChannel = false) override;
    void updateAbsolutePosition() override;
    void draw() override;

private:
    s32 m_buttonX = 5;
};

} // namespace gui
} // namespace eng
