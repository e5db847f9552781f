#include "windows/CGUIDetectItems.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIListBox.h"
#include "game/base/CStringResource.h"
#include "items/CItem.h"

namespace eng {
namespace gui {

namespace {

core::rect<s32> Box(s32 x, s32 y, s32 width, s32 height)
{
    return core::rect<s32>(x, y, x + width, y + height);
}

} // namespace

CGUIDetectItems::CGUIDetectItems(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(200, 150, 300, 400), id, true)
{
    m_pList = environment->addListBox(Box(5, 25, 290, 345), this, -1, false);
    m_pClose = environment->addButton(Box(230, 370, 60, 20), this, -1,
                                      CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
}

CGUIDetectItems::~CGUIDetectItems() = default;

void CGUIDetectItems::Init(const qv::CMap<std::vector<CItem>>& items)
{
    for (uint16_t y = 0; y < items.m_Height; ++y)
        for (uint16_t x = 0; x < items.m_Width; ++x)
            for (const CItem& item : items.At(x, y))
                m_pList->addItem(item.GetStatName(CASE_NA, true, false, false).c_str());
}

bool CGUIDetectItems::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_BUTTON_CLICKED && event.Gui.Caller == m_pClose) {
            Hide();
            return true;
        }
        return false;
    case EK_MOUSE_INPUT:
    case EK_KEY_INPUT:
        return true;
    default:
        return false;
    }
}

void CGUIDetectItems::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
