#pragma once

// The standard window (see IGUIWindow): skin-drawn body and title bar with the caption, a close
// button (and hidden restore and minimise buttons) in the title bar, dragged by pressing on its
// surface. Made by the environment's addWindow; runs modally through goModal or addWindow.

#include "engine/gui/IGUIModalComponent.h"
#include "engine/gui/IGUIWindow.h"

namespace eng {
namespace gui {

class CGUIWindow : public IGUIWindow, public IGUIModalComponent {
public:
    CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
               bool modal = false);
    ~CGUIWindow() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    s32 getReturnValue() const override;
    void goModal() override;
    IGUIButton* getCloseButton() const override;
    IGUIButton* getMinimizeButton() const override;
    IGUIButton* getMaximizeButton() const override;
    void close() override;
    void setHideOnClose(bool hide) override;

protected:
    // The way up for what the window leaves alone: to the game directly under a modal screen
    // (keys excepted), else to the parent.
    bool passOn(const SEvent& event);

    s32 m_returnValue = 0;
    core::vector2d<s32> m_dragStart = core::vector2d<s32>(0, 0);
    bool m_dragging = false;
    bool m_hideOnClose = false;
    IGUIButton* m_pCloseButton = nullptr;
    IGUIButton* m_pMinButton = nullptr;
    IGUIButton* m_pRestoreButton = nullptr;
};

} // namespace gui
} // namespace eng
