#pragma once

// The menu bar: one row of items across the top of its parent, each of which may drop down a
// CGUIContextMenu. A press on the bar takes the focus and the release opens the item under the
// mouse; while the bar holds the focus the environment offers it every mouse event, so it
// follows the mouse over its drop-downs and hands them their clicks. Losing the focus closes
// every drop-down. Owned by its parent.

#include "engine/gui/CGUIContextMenu.h"

namespace eng {
namespace gui {

class CGUIMenu : public CGUIContextMenu {
public:
    // The rectangle is replaced by the bar's own layout.
    CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle);

    bool OnEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void recalculateSize() override;

    void closeAllSubMenus();

protected:
    core::rect<s32> getHRect(const SItem& item, const core::rect<s32>& absolute) const override;
    core::rect<s32> getRect(const SItem& item, const core::rect<s32>& absolute) const override;
};

} // namespace gui
} // namespace eng
