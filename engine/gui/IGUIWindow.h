#pragma once

// A movable framed window with a title bar, a close button and room for child widgets.

#include "engine/gui/IGUIElement.h"

namespace eng {
namespace gui {

class IGUIButton;

class IGUIWindow : public IGUIElement {
public:
    IGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_WINDOW, environment, parent, id, rectangle)
    {
    }

    // The dialog result (EGUI_EVENT_CODE 10..16) stored by the dialogs built on the window.
    virtual s32 getReturnValue() const = 0;
    // Puts the window on a new modal screen and runs the nested loop until it closes.
    virtual void goModal() = 0;
    virtual IGUIButton* getCloseButton() const = 0;
    virtual IGUIButton* getMinimizeButton() const = 0;
    // The (hidden) restore button.
    virtual IGUIButton* getMaximizeButton() const = 0;
    // Ends the modal loop when modal, then leaves the parent.
    virtual void close() = 0;
    // The close button only hides the window.
    virtual void setHideOnClose(bool hide) = 0;
};

} // namespace gui
} // namespace eng
