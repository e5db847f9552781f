/*
 * Asks for a line of text and writes it straight into a string of the opener. The base class turns
 * button presses and Enter into onClick and leftover keys into onKey; Init must supply the target
 * first, or a click only closes the window.
 */
#include "windows/CGUINameWindow.h"

#include "engine/SEvent.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"

namespace eng {
namespace gui {

CGUINameWindow::CGUINameWindow(IOSOperator*, IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                               s32 id)
    : CGUIPromptWindow(environment, parent, caption, id)
{
    m_pNameBox = environment->addEditBox(L"", InputBox(), true, this, -1);
    addOKButton();
    addCancelButton();
    addPromptLine();
}

CGUINameWindow::~CGUINameWindow() = default;

void CGUINameWindow::Init(const wchar_t* prompt, std::wstring* target)
{
    m_pPrompt->setText(prompt);
    m_pEnvironment->setFocus(m_pNameBox);
    m_pTarget = target;
}

bool CGUINameWindow::onClick(const IGUIElement* caller)
{
    if (caller != m_pOK && caller != m_pCancel)
        return false;
    // Both buttons empty the string and OK then fills it, so Cancel ends with an empty one.
    if (m_pTarget) {
        m_pTarget->clear();
        if (caller == m_pOK)
            *m_pTarget = m_pNameBox->getText();
    }
    Hide();
    return true;
}

bool CGUINameWindow::onKey(const SEvent& event)
{
    // Other keys go back to the caller as not handled.
    if (event.Key.KeyCode != KeyDelete)
        return false;
    m_pNameBox->setText(L"");
    return true;
}

} // namespace gui
} // namespace eng
