#pragma once

// The base of the modal windows that only show something (the detected items, the end-of-game
// statistics): a close button of the body with the dialogs' "Close" text, which hides the window
// like the title close button and Escape do; all other mouse and key input stays inside. The
// subclass makes its widgets and, at its place among them, the close button.

#include "engine/gui-ext/CGUIKestruneWindow.h"

namespace eng {
namespace gui {

class CGUIReadOnlyWindow : public CGUIKestruneWindow {
public:
    // Always modal; rectangle is relative to parent.
    CGUIReadOnlyWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                       const core::rect<s32>& rectangle, s32 id);
    ~CGUIReadOnlyWindow() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // Null until the subclass has made it.
    IGUIButton* getBodyCloseButton() const { return m_pClose; }

protected:
    // Makes the body's close button at rectangle (relative to the window); once.
    void addBodyCloseButton(const core::rect<s32>& rectangle);

private:
    IGUIButton* m_pClose = nullptr;
};

} // namespace gui
} // namespace eng
