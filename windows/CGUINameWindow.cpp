#include "windows/CGUINameWindow.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/base/CStringResource.h"

namespace eng {
namespace gui {

namespace {

constexpr u32 KeyDelete = 46;

core::rect<s32> Box(s32 x, s32 y, s32 width, s32 height)
{
    return core::rect<s32>(x, y, x + width, y + height);
}

std::wstring Text(const wchar_t* id)
{
    return CStringResource::Game().GetString(id);
}

} // namespace

CGUINameWindow::CGUINameWindow(IOSOperator*, IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption,
                               s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(215, 240, 200, 105), id, true)
{
    m_pNameBox = environment->addEditBox(L"", Box(10, 50, 180, 20), true, this, -1);
    m_pOK = environment->addButton(Box(10, 80, 45, 20), this, -1, Text(L"STR_DLG_BTN_OK").c_str());
    m_pCancel = environment->addButton(Box(110, 80, 45, 20), this, -1, Text(L"STR_DLG_BTN_CANCEL").c_str());
    m_pPrompt = environment->addStaticText(L"", Box(10, 30, 180, 20), false, false, this, -1);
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
    if (m_pTarget) {
        m_pTarget->clear();
        if (caller == m_pOK)
            *m_pTarget = m_pNameBox->getText();
    }
    Hide();
    return true;
}

bool CGUINameWindow::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_EDITBOX_ENTER)
            return onClick(m_pOK);
        if (event.Gui.Code == EGET_BUTTON_CLICKED)
            return onClick(event.Gui.Caller);
        return false;
    case EK_KEY_INPUT:
        if (event.Key.KeyCode == KeyDelete) {
            m_pNameBox->setText(L"");
            return true;
        }
        return false;
    case EK_MOUSE_INPUT:
        return true;
    default:
        return false;
    }
}

void CGUINameWindow::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
