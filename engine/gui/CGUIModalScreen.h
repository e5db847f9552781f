#pragma once

// The screen that lies under a modal dialog and over the element the dialog was opened for: it
// covers its parent, swallows every event that reaches it, tints what lies beneath with its
// background colour and makes its children's frame blink after a left click beside them. It
// removes itself when its last child leaves. Owned by its parent. Keys that find no focused
// element above the topmost screen are the screen's too: the environment hands them to it, and
// its dialog gets them.

#include "engine/SColor.h"
#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class CGUIModalScreen : public IGUIElement {
public:
    CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id);

    // Absorbs everything; a left press starts the blinking.
    bool OnEvent(const SEvent& event) override;
    // A key that found no focused element above this screen: the topmost visible child (the
    // dialog) gets it unless it is disabled; absorbed in any case, so that it never reaches what
    // lies beneath.
    bool takeKey(const SEvent& event);
    // Covers the parent again, then the usual computation.
    void updateAbsolutePosition() override;
    // Removes the screen itself once it has no children left.
    void removeChild(IGUIElement* child) override;
    void draw() override;

    // Fill colour of the whole screen; 0 (transparent) at creation.
    void setBackgroundColor(video::SColor color) { m_backgroundColor = color; }
    video::SColor getBackgroundColor() const { return m_backgroundColor; }

private:
    u32 m_mouseDownTime = 0; // device timer, milliseconds
    video::SColor m_backgroundColor = video::SColor(0);
};

} // namespace gui
} // namespace eng
