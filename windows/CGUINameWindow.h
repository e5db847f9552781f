#pragma once

// The name prompt: a prompt line, an edit box and the buttons OK and Cancel. OK or Enter writes
// the typed text into the opener's string, Cancel empties that string, the title close button
// and Escape leave it as it was; Delete empties the edit box. Always modal; the game's window
// dispatcher runs the nested loop.

#include "windows/CGUIPromptWindow.h"

#include <string>

namespace eng {
class IOSOperator;
namespace gui {

class IGUIEditBox;

class CGUINameWindow : public CGUIPromptWindow {
public:
    // 200 x 105 at (215, 240) of parent; the OS operator is not used.
    CGUINameWindow(IOSOperator* op, IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CGUINameWindow() override;

    // Sets the prompt line, gives the edit box the focus and keeps target (not owned; it must
    // outlive the window).
    void Init(const wchar_t* prompt, std::wstring* target);

    IGUIEditBox* getNameBox() const { return m_pNameBox; }

protected:
    bool onClick(const IGUIElement* caller) override;
    bool onKey(const SEvent& event) override;

private:
    IGUIEditBox* m_pNameBox = nullptr;
    std::wstring* m_pTarget = nullptr;
};

} // namespace gui
} // namespace eng
