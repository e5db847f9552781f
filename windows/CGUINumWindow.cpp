/*
 * Asks for a number and keeps it in m_Result for the opener to read once the window has closed.
 * Init passes the range to the number box and stores it here too; the base class routes clicks,
 * Enter and keys to onClick and onKey, where only OK sets a result.
 */
#include "windows/CGUINumWindow.h"

#include "QVLib/qvstring.h"
#include "engine/SEvent.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui-ext/CGUINumBox.h"

namespace eng {
namespace gui {

CGUINumWindow::CGUINumWindow(IEngineDevice* device, IGUIEnvironment* environment, IGUIElement* parent,
                             const wchar_t* caption, s32 id)
    : CGUIPromptWindow(environment, parent, caption, id)
{
    m_pNumBox = new CGUINumBox(L"0", true, environment, this, -1, InputBox(), device);
    // Gives up the reference from new; the pointer stays usable because the window, as the parent,
    // holds its own.
    m_pNumBox->drop();
    addOKButton();
    m_pMax = addRowButton(60, L"STR_DLG_BTN_MAX");
    addCancelButton();
    addPromptLine();
}

CGUINumWindow::~CGUINumWindow() = default;

void CGUINumWindow::Init(const TNumParams& params)
{
    m_Minimum = params.m_Minimum;
    m_Maximum = params.m_Maximum;
    m_Initial = params.m_Initial;
    m_pNumBox->setMin(m_Minimum);
    m_pNumBox->setMax(m_Maximum);
    m_pNumBox->setText(qv::strf(L"%lu", static_cast<unsigned long>(m_Initial)).c_str());
    m_pPrompt->setText(params.m_Prompt.c_str());
    m_pNumBox->setFuckingFocus();
}

bool CGUINumWindow::onClick(const IGUIElement* caller)
{
    if (caller == m_pCancel) {
        Hide();
        return true;
    }
    if (caller == m_pOK) {
        // Text pasted into the box is not checked against the range: no more than the maximum
        // leaves the prompt, so that no opener moves more pieces than the stack holds.
        const uint32_t typed = qv::val(m_pNumBox->getText());
        // With a maximum of 20, a pasted 35 gives 20, while 12 stays 12.
        m_Result = typed > m_pNumBox->getMax() ? m_pNumBox->getMax() : typed;
        Hide();
        return true;
    }
    if (caller == m_pMax) {
        // Only changes the shown text; the window stays open and OK must still confirm the number.
        m_pNumBox->setText(qv::strf(L"%lu", static_cast<unsigned long>(m_Maximum)).c_str());
        return true;
    }
    return false;
}

bool CGUINumWindow::OnEvent(const SEvent& event)
{
    // The reset must come before the base call, because that call can reach onClick, which stores
    // the accepted number; afterwards it would wipe it out.
    m_Result = 0;
    return CGUIPromptWindow::OnEvent(event);
}

bool CGUINumWindow::onKey(const SEvent& event)
{
    if (event.Key.KeyCode == KeySpace)
        return onClick(m_pMax);
    if (event.Key.KeyCode == KeyDelete) {
        m_pNumBox->setText(L"0");
        return true;
    }
    return false;
}

} // namespace gui
} // namespace eng
