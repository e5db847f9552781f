#include "windows/CGUINumWindow.h"

#include "QVLib/qvstring.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui-ext/CGUINumBox.h"
#include "game/base/CStringResource.h"

namespace eng {
namespace gui {

namespace {

constexpr u32 KeySpace = 32;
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

CGUINumWindow::CGUINumWindow(IEngineDevice* device, IGUIEnvironment* environment, IGUIElement* parent,
                             const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(215, 240, 200, 105), id, true)
{
    m_pNumBox = new CGUINumBox(L"0", true, environment, this, -1, Box(10, 50, 180, 20), device);
    m_pNumBox->drop();
    m_pOK = environment->addButton(Box(10, 80, 45, 20), this, -1, Text(L"STR_DLG_BTN_OK").c_str());
    m_pMax = environment->addButton(Box(60, 80, 45, 20), this, -1, Text(L"STR_DLG_BTN_MAX").c_str());
    m_pCancel = environment->addButton(Box(110, 80, 45, 20), this, -1, Text(L"STR_DLG_BTN_CANCEL").c_str());
    m_pPrompt = environment->addStaticText(L"", Box(10, 30, 180, 20), false, false, this, -1);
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
        m_Result = typed > m_pNumBox->getMax() ? m_pNumBox->getMax() : typed;
        Hide();
        return true;
    }
    if (caller == m_pMax) {
        m_pNumBox->setText(qv::strf(L"%lu", static_cast<unsigned long>(m_Maximum)).c_str());
        return true;
    }
    return false;
}

bool CGUINumWindow::OnEvent(const SEvent& event)
{
    m_Result = 0;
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
        if (event.Key.KeyCode == KeySpace)
            return onClick(m_pMax);
        if (event.Key.KeyCode == KeyDelete) {
            m_pNumBox->setText(L"0");
            return true;
        }
        return false;
    case EK_MOUSE_INPUT:
        return true;
    default:
        return false;
    }
}

void CGUINumWindow::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
