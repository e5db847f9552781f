#pragma once

// The plain background rectangle; border off and fill on after construction. The fill colour
// is opaque black until set.

#include "engine/gui-ext/IGUIStaticBackground.h"

namespace eng {
namespace gui {

class CGUIStaticBackground : public IGUIStaticBackground {
public:
    CGUIStaticBackground(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIStaticBackground() override;

    void setBackgroundColor(video::SColor color) override { m_backgroundColor = color; }
    void setBorder(bool border) override { m_border = border; }
    void setBackground(bool background) override { m_background = background; }
    // Fill clipped to the clipping rectangle, outline unclipped, then the children.
    void draw() override;

private:
    bool m_border = false;
    bool m_background = true;
    video::SColor m_backgroundColor = video::SColor(0xFF000000u);
};

} // namespace gui
} // namespace eng
