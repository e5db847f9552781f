#pragma once

// The standard tab page: draws an optional background, then its children. Owned by its parent
// (and held once more by its tab control).

#include "engine/gui/IGUITab.h"

namespace eng {
namespace gui {

class CGUITab : public IGUITab {
public:
    CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, core::rect<s32> rectangle, s32 id);

    s32 getNumber() const override { return m_number; }
    void setDrawBackground(bool draw) override { m_drawBackground = draw; }
    void setBackgroundColor(video::SColor color) override { m_backColor = color; }
    void draw() override;
    virtual void setNumber(s32 number) { m_number = number; }

private:
    s32 m_number;
    bool m_drawBackground = false;
    video::SColor m_backColor = video::SColor(0u);
};

} // namespace gui
} // namespace eng
