/*
 * Turns item references into a list of names and gives the player's pick back as an index into the
 * vector they came from. Init adds the rows and fills m_RowRefs in step with them; a press on the
 * close button looks the selected row up there, stores the index and hides the window. Init
 * appends to both without clearing, so it is meant for one call per window.
 */
#include "windows/CGUICreateItem.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIListBox.h"
#include "game/base/CStringResource.h"
#include "items/CItem.h"
#include "windows/WindowHelpers.h"
#include "world/CGameContext.h"

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

// Whether value names a row of the item-type table (corpse types and values from damaged maps,
// saves or scripts do not).
bool IsItemType(uint32_t value)
{
    // Without a game context no value passes, so Init adds no rows.
    const CGameContext* context = GameContext();
    return context && value < context->m_Info.items.size();
}

} // namespace

CGUICreateItem::CGUICreateItem(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(250, 150, 300, 200), id, true)
{
    m_Selected = -1;
    m_pList = environment->addListBox(Box(5, 25, 290, 145), this, -1, false);
    m_pClose = environment->addButton(Box(230, 170, 60, 20), this, -1,
                                      CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
}

CGUICreateItem::~CGUICreateItem() = default;

void CGUICreateItem::Init(const std::vector<CItemRef>& references)
{
    for (size_t i = 0; i < references.size(); ++i) {
        const CItem* item = references[i].m_pItem;
        // A skipped reference shifts the rows after it: if reference 1 of 0 to 3 is skipped,
        // m_RowRefs holds 0, 2, 3 and row 1 stands for reference 2.
        if (!item || !IsItemType(item->m_Extra))
            continue;
        // A temporary item, built only to ask for its name. The check above compared the full
        // 32-bit value, so the cut to 16 bits comes after it.
        const CItem made(static_cast<uint16_t>(item->m_Extra & 0xFFFFu), 1, 0, 0, 0, 0, 0, 0, 0);
        m_pList->addItem(made.GetStatName(CASE_NA, true, false, false).c_str());
        m_RowRefs.push_back(static_cast<int>(i));
    }
    if (!m_RowRefs.empty())
        m_pList->setSelected(0);
}

bool CGUICreateItem::OnEvent(const SEvent& event)
{
    if (CGUIKestruneWindow::OnEvent(event))
        return true;
    switch (event.Kind) {
    case EK_GUI_EVENT:
        if (event.Gui.Code == EGET_BUTTON_CLICKED && event.Gui.Caller == m_pClose) {
            const s32 row = m_pList->getSelected();
            // The lower bound is tested first because the cast would turn a negative row into a
            // huge index.
            m_Selected = row >= 0 && static_cast<size_t>(row) < m_RowRefs.size() ? m_RowRefs[row] : -1;
            Hide();
            return true;
        }
        // The list lets go of the focus when a row is clicked: the window takes it, so that
        // Escape still reaches it.
        if ((event.Gui.Code == EGET_LISTBOX_CHANGED || event.Gui.Code == EGET_LISTBOX_SELECTED_AGAIN) &&
            event.Gui.Caller == m_pList)
            m_pEnvironment->setFocus(this);
        return false;
    case EK_KEY_INPUT:
        // Keys the frame did not take end here.
        return true;
    default:
        return false;
    }
}

void CGUICreateItem::draw()
{
    CGUIKestruneWindow::draw();
    drawChildren();
}

} // namespace gui
} // namespace eng
