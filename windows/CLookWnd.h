#pragma once

// The description popup of the map: a framed modal-style window without a close button whose
// whole body is one word-wrapped static text (element id 79). The game makes it once, as a child
// of the GUI root, when it builds the game screen, hides it at once and keeps it as long as the
// GUI exists; for a map cell it sets the caption, the text, the size and the position and shows
// it. The window hides itself again on a right-button release. While visible it swallows every
// mouse and key event; while hidden it takes none.

#include "engine/gui-ext/CGUIKestruneWindow.h"

namespace eng {
namespace gui {

class CLookWnd : public CGUIKestruneWindow {
public:
    // Element id of the text child.
    static constexpr s32 TextID = 79;

    // 400 x 300 at (0, 0) of parent, modal flag set, no close button.
    CLookWnd(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CLookWnd() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;
};

} // namespace gui
} // namespace eng
