/*
 * Holds the event handling and layout that the one-value prompts share. An event goes to the frame
 * first; what is left becomes a call of onClick or onKey in the subclass, or is passed to
 * CloseOrAbsorb.
 */
#include "windows/CGUIPromptWindow.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

CGUIPromptWindow::CGUIPromptWindow(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(215, 240, 200, 105), id, true)
{
}

CGUIPromptWindow::~CGUIPromptWindow() = default;

core::rect<s32> CGUIPromptWindow::InputBox()
{
    // The rows stack without overlap: prompt line y 30 to 50, input box 50 to 70, buttons 80 to
    // 100 in a window 105 high.
    return Box(10, 50, 180, 20);
}

IGUIButton* CGUIPromptWindow::addRowButton(s32 x, const wchar_t* textId)
{
    // Buttons are 45 wide, so places 50 apart, such as 10, 60 and 110, leave gaps of 5.
    return m_pEnvironment->addButton(Box(x, 80, 45, 20), this, -1, CStringResource::Game().GetString(textId).c_str());
}

void CGUIPromptWindow::addPromptLine()
{
    m_pPrompt = m_pEnvironment->addStaticText(L"", Box(10, 30, 180, 20), false, false, this, -1);
}

bool CGUIPromptWindow::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        // Enter passes the OK pointer itself, so the subclass needs no separate branch for it, but
        // must have called addOKButton.
        if (event.Gui.Code == EGET_EDITBOX_ENTER)
            return onClick(m_pOK);
        if (event.Gui.Code == EGET_BUTTON_CLICKED)
            return onClick(event.Gui.Caller);
        return false;
    case EK_KEY_INPUT:
        return onKey(event);
    default:
        // No close button is passed, since button clicks were already dealt with above.
        return CloseOrAbsorb(event, nullptr);
    }
}

void CGUIPromptWindow::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
