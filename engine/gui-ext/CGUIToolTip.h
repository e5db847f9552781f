#pragma once

// The text of a tool tip, drawn on demand (DrawTip) as a small translucent box beside the mouse
// cursor; it draws nothing in the ordinary drawing of the element tree. A tip made a child of an
// element belongs to that element; one without a parent applies within its activation rectangle
// (screen pixels) and is held by whoever made it.

#include "engine/gui/IGUIElement.h"

namespace qv {
class CPoint;
}
namespace eng {
namespace video {
class IVideoDriver;
}
namespace gui {

class CGUIToolTip : public IGUIElement {
public:
    // No parent, rectangle (0, 0, 0, 0); null text gives the empty text.
    CGUIToolTip(const wchar_t* text, IGUIEnvironment* environment, s32 id);
    ~CGUIToolTip() override;

    void SetActivationRect(const core::rect<s32>& rectangle) { m_activationRect = rectangle; }
    void GetActivationRect(core::rect<s32>& rectangle) const { rectangle = m_activationRect; }
    // With a parent: the parent lets go of the tip; without: the tip drops its creation reference.
    void SafeDestroy();
    // Draws the tip for the cursor (screen pixels) with the default font: yellow text in a
    // translucent blue box, 15 pixels right of and above the cursor, kept inside the screen's width.
    void DrawTip(const qv::CPoint& cursor, video::IVideoDriver* driver);

private:
    core::rect<s32> m_activationRect = core::rect<s32>(0, 0, 0, 0);
};

} // namespace gui
} // namespace eng
