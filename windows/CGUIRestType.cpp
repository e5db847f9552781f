/*
 * Lets the player pick a kind of rest with one press and writes it through a pointer to the
 * opener's variable. Init stores that pointer and has to run before the window takes input;
 * OnEvent matches the pressed button against a small table, writes the kind and hides the window.
 */
#include "windows/CGUIRestType.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

CGUIRestType::CGUIRestType(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(200, 150, 200, 310), id, true)
{
    CStringResource& strings = CStringResource::Game();
    // All buttons share x 20 and width 160, so only y, height and text differ. The rest buttons
    // are 30 high and 40 apart: 40 to 70, 80 to 110, and so on down to 200 to 230.
    auto button = [&](s32 y, s32 height, const wchar_t* text) {
        return environment->addButton(Box(20, y, 160, height), this, -1, strings.GetString(text).c_str());
    };
    m_CloseButton = button(270, 20, L"STR_DLG_BTN_CLOSE");
    m_HourButton = button(40, 30, L"STR_DLG_BTN_REST_HOUR");
    m_DayButton = button(80, 30, L"STR_DLG_BTN_REST_DAY");
    m_MorningButton = button(120, 30, L"STR_DLG_BTN_REST_MORNING");
    m_EveningButton = button(160, 30, L"STR_DLG_BTN_REST_EVENING");
    m_RecoveredButton = button(200, 30, L"STR_DLG_BTN_REST_RECOVERED");
}

CGUIRestType::~CGUIRestType() = default;

void CGUIRestType::Init(ERestType& restType)
{
    // Keeps the address, not a copy, so the choice lands directly in the caller's variable.
    m_RestType = &restType;
}

bool CGUIRestType::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT: {
        if (event.Gui.Code != EGET_BUTTON_CLICKED)
            return false;
        // Pairs each rest button with the kind it stands for; a new rest button needs an entry
        // here, or its press would close the window without writing.
        const struct {
            IGUIButton* button;
            ERestType type;
        } choices[] = {
            {m_HourButton, REST_HOUR},       {m_DayButton, REST_DAY},         {m_MorningButton, REST_MORNING},
            {m_EveningButton, REST_EVENING}, {m_RecoveredButton, REST_HEALED},
        };
        if (event.Gui.Caller != m_CloseButton)
            for (const auto& choice : choices)
                if (event.Gui.Caller == choice.button) {
                    // Before Init there is nowhere to write, and the press just closes the window.
                    if (m_RestType)
                        *m_RestType = choice.type;
                    break;
                }
        // Reached by every button click, the close button's included; the choice is already
        // written by then.
        Hide();
        return true;
    }
    default:
        return CloseOrAbsorb(event, nullptr);
    }
}

void CGUIRestType::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
