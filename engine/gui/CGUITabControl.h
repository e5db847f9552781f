#pragma once

// The standard tab control: one row of headers (no scrolling; what does not fit is clipped) and
// the body with the active page, the only visible one. A click on a header activates its page
// and reports EGET_TAB_CHANGED to the parent. Holds one reference to each page besides the
// element tree's. Owned by its parent.

#include "engine/array.h"
#include "engine/gui/IGUITabControl.h"

namespace eng {
namespace gui {

class CGUITab;

class CGUITabControl : public IGUITabControl {
public:
    CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, core::rect<s32> rectangle,
                   bool fillBackground = true, bool border = true, s32 id = -1);
    ~CGUITabControl() override;

    IGUITab* addTab(const wchar_t* caption, s32 id = -1) override;
    s32 getTabcount() const override { return static_cast<s32>(m_tabs.size()); }
    IGUITab* getTab(s32 index) const override;
    bool setActiveTab(s32 index) override;
    s32 getActiveTab() const override { return m_activeTab; }

    bool OnEvent(const SEvent& event) override;
    void removeChild(IGUIElement* child) override;
    void draw() override;

    // Activates the page whose header holds p (edges inside; the first found wins).
    void selectTab(core::vector2d<s32> p);

private:
    // Header of page index in screen coordinates, unenlarged; false without a skin font.
    bool headerRect(u32 index, core::rect<s32>& out) const;

    core::array<CGUITab*> m_tabs;
    s32 m_activeTab = -1;
    bool m_border;
    bool m_fillBackground;
};

} // namespace gui
} // namespace eng
