/*
 * Shows the keyboard help as a modal window with a two-column table and a close button. The
 * constructor creates only the window and its button; the table is no GUI element but is painted
 * by draw, which fetches the rows through Rows. Events go to the base window first, and
 * CloseOrAbsorb gets what that leaves unhandled.
 */
#include "game/CKeyList.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"
#include "game/Gfx.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

// Table order is the order here. RowCount must match the number of ids: with fewer, the remaining
// entries would be null and Rows would pass them to GetString.
const wchar_t* const CKeyList::RowIDs[RowCount] = {
    L"STR_KEYB_NUM5", L"STR_KEYB_DOT", L"STR_KEYB_COMMA", L"STR_KEYB_NUMBERS", L"STR_KEYB_A", L"STR_KEYB_B",
    L"STR_KEYB_C",    L"STR_KEYB_CC",  L"STR_KEYB_D",     L"STR_KEYB_E",       L"STR_KEYB_G", L"STR_KEYB_H",
    L"STR_KEYB_I",    L"STR_KEYB_L",   L"STR_KEYB_CL",    L"STR_KEYB_SL",      L"STR_KEYB_M", L"STR_KEYB_Q",
    L"STR_KEYB_R",    L"STR_KEYB_P",   L"STR_KEYB_S",     L"STR_KEYB_CS",      L"STR_KEYB_SS", L"STR_KEYB_T",
    L"STR_KEYB_V",    L"STR_KEYB_SV",  L"STR_KEYB_W",     L"STR_KEYB_Z",       L"STR_KEYB_ESC",
};

const wchar_t* const CKeyList::TitleID = L"STR_KEYB_HELP";

CKeyList::CKeyList(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(100, 10, 330, 540), id, true)
{
    // The button's box is relative to the window: it ends at 290 of 330 across and 530 of 540
    // down.
    m_CloseButton = environment->addButton(Box(230, 510, 60, 20), this, -1,
                                           CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
}

CKeyList::~CKeyList() = default;

std::vector<std::wstring> CKeyList::Rows()
{
    CStringResource& strings = CStringResource::Game();
    std::vector<std::wstring> rows;
    rows.reserve(RowCount);
    for (const wchar_t* id : RowIDs)
        rows.push_back(strings.GetString(id));
    return rows;
}

bool CKeyList::OnEvent(const SEvent& event)
{
    return CGUIKestruneWindow::OnEvent(event) || CloseOrAbsorb(event, m_CloseButton);
}

void CKeyList::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    // The table is drawn in screen coordinates, so it needs the window's absolute corner to follow
    // the window.
    const core::vector2d<s32> corner = getAbsolutePosition().upperLeft;
    // The widths add up to 310, which leaves 10 pixels on either side of the 330-pixel window.
    const std::vector<Gfx::TTableColInfo> columns = {
        {60, video::SColor(0xFFFFFF00u), video::SColor(0xFF00FF00u)},
        {250, video::SColor(0xFFFFFF00u), video::SColor(0xFF00FF00u)},
    };
    IGUISkin* skin = m_pEnvironment->getSkin();
    Gfx::Table3D(corner.x + 10, corner.y + 30, CStringResource::Game().GetString(TitleID), columns, Rows(),
                 skin ? skin->getFont() : nullptr, m_pDriver, 0);
    drawChildren();
}

} // namespace gui
} // namespace eng
