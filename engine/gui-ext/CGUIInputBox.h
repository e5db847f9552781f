#pragma once

// A small standard window asking for one line of text: caption, a word-wrapped prompt, an edit
// box, OK and optionally Cancel. OK or Enter in the edit box closes it with 12, Cancel or the
// close button with 13; closing tells the parent, ends the modal loop when modal and removes the
// box. The environment's addInputBox makes one on a modal screen. The box holds a reference of
// its own on its prompt, edit box and buttons.

#include "engine/gui/CGUIWindow.h"

namespace eng {
namespace gui {

class IGUIButton;
class IGUIEditBox;
class IGUIStaticText;

class CGUIInputBox : public CGUIWindow {
public:
    // flags: EMESSAGE_BOX_BUTTON bits; only Cancel (2) is looked at, OK is always there.
    CGUIInputBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                 IGUIElement* parent, s32 id, const core::rect<s32>& rectangle, bool modal);
    ~CGUIInputBox() override;

    bool OnEvent(const SEvent& event) override;
    // The edit box's text; "Error!" without an edit box.
    const wchar_t* GetInputText() const;

    IGUIButton* getOKButton() const { return m_pOK; }
    IGUIButton* getCancelButton() const { return m_pCancel; }
    IGUIStaticText* getPrompt() const { return m_pPrompt; }
    IGUIEditBox* getEditBox() const { return m_pEdit; }

private:
    void closeWith(s32 result);

    IGUIButton* m_pOK = nullptr;
    IGUIButton* m_pCancel = nullptr;
    IGUIStaticText* m_pPrompt = nullptr;
    IGUIEditBox* m_pEdit = nullptr;
};

} // namespace gui
} // namespace eng
