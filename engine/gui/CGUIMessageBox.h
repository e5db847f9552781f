#pragma once

// A standard window with a word-wrapped message and a row of buttons chosen by
// EMESSAGE_BOX_BUTTON flags; it closes with a dialog result (EGUI_EVENT_CODE 10..16) from a
// button, Enter, Escape or the close button. Made by the environment's addMessageBox, whose
// caller keeps a reference to read getReturnValue after the box has closed.

#include "engine/gui/CGUIWindow.h"

namespace eng {
namespace gui {

class IGUIStaticText;

class CGUIMessageBox : public CGUIWindow {
public:
    CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                   IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, bool modal = true);
    ~CGUIMessageBox() override;

    bool OnEvent(const SEvent& event) override;

    IGUIStaticText* getMessageText() const { return m_pStaticText; }

private:
    // Stores the result, tells the parent, ends the modal loop and leaves the tree; the box may
    // be gone afterwards unless someone else holds it.
    void finish(s32 result, bool disable);

    IGUIButton* m_pOkButton = nullptr;
    IGUIButton* m_pCancelButton = nullptr;
    IGUIButton* m_pYesButton = nullptr;
    IGUIButton* m_pNoButton = nullptr;
    IGUIButton* m_pAbortButton = nullptr;
    IGUIButton* m_pRetryButton = nullptr;
    IGUIButton* m_pIgnoreButton = nullptr;
    IGUIStaticText* m_pStaticText = nullptr;
};

} // namespace gui
} // namespace eng
