#pragma once

// The base of the prompts that ask for one value (the name prompt, the number prompt): a modal
// 200 x 105 frame at (215, 240) of its parent with a prompt line above the input box and a row of
// buttons below it. Enter in the input box counts as a click on OK; all mouse input stays inside.
// The subclass makes its input box and, in that order, its buttons and the prompt line, and says
// what a click and a key do.

#include "engine/gui-ext/CGUIKestruneWindow.h"

namespace eng {
namespace gui {

class IGUIStaticText;

class CGUIPromptWindow : public CGUIKestruneWindow {
public:
    CGUIPromptWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUIPromptWindow() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    IGUIButton* getOKButton() const { return m_pOK; }
    IGUIButton* getCancelButton() const { return m_pCancel; }
    IGUIStaticText* getPromptLine() const { return m_pPrompt; }

protected:
    // The place of the input box, relative to the window.
    static core::rect<s32> InputBox();
    // A button of the row at x (relative to the window) with the text of the string id.
    IGUIButton* addRowButton(s32 x, const wchar_t* textId);
    void addOKButton() { m_pOK = addRowButton(10, L"STR_DLG_BTN_OK"); }
    void addCancelButton() { m_pCancel = addRowButton(110, L"STR_DLG_BTN_CANCEL"); }
    void addPromptLine();

    // A click on caller (OK for Enter); true when handled.
    virtual bool onClick(const IGUIElement* caller) = 0;
    // A key the frame did not take; true when handled.
    virtual bool onKey(const SEvent& event) = 0;

    IGUIStaticText* m_pPrompt = nullptr;
    IGUIButton* m_pOK = nullptr;
    IGUIButton* m_pCancel = nullptr;
};

} // namespace gui
} // namespace eng
