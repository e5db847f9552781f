// The editor's property dialogs of the location, of a cell's item stacks and of its NPC, and the
// helpers every property dialog uses: widgets are found again by their element ids, a dialog runs
// modal through goModal, and a window closed from one of its own buttons is released only at the
// next frame, after the button's event has unwound.

#include "editor/CEditor.h"

#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUICheckBox.h"
#include "engine/gui/IGUIColorSelectDialog.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEditBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIListBox.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "engine/gui-ext/CGUIOptionGroup.h"
#include "script/CScriptException.h"
#include "windows/WindowHelpers.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/GameStruct.h"
#include "world/TLocEffect.h"
#include "world/TWorldLocInfo.h"

#include <cstdio>
#include <map>

using eng::gui::windowhelpers::Box;

namespace {

// The property windows are filled from the current location, and for the most part their OK
// handlers write the edits back. Item stacks are edited in m_DlgItems, a copy of the cell's stacks
// in which row i of the list box is element i, so both must change together. The terrain and NPC
// boxes hold only row numbers, so their OK handlers rebuild the same table and index it with the
// chosen row. A tracked window holds an extra reference in m_Dialogs, and one closed from its own
// button another in m_ClosedWindows; ReleaseClosedWindows and CloseDialogs give these back.
std::wstring Format(const wchar_t* format, unsigned long value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, format, value);
    return buffer;
}

// A row of the monster table with this family number is an NPC type; NpcTypes picks its rows by
// it.
constexpr uint16_t NpcFamily = 255;
// The two flag bits the status group edits. ReadItemFields clears exactly these before setting the
// chosen one, so a stack's other flags survive an edit.
constexpr uint8_t StatusFlags = FLG_BLESSED | FLG_CURSED;

// The indices follow the order in which ShowItemPropsDialog adds the buttons: 0 Normal, 1 Cursed,
// 2 Blessed. Normal, or a missing group, gives 0. Reordering the buttons means changing the
// numbers here too.
uint8_t StatusOf(const eng::gui::CGUIOptionGroup* group)
{
    uint8_t flags = 0;
    if (group && group->isChecked(2))
        flags |= FLG_BLESSED;
    if (group && group->isChecked(1))
        flags |= FLG_CURSED;
    return flags;
}

std::wstring StackName(const CItem& item)
{
    return item.GetStatName(CASE_NA, true, false, false);
}

} // namespace

// The search starts at the root, not at one window, so the ids of dialogs that can be open
// together must differ. The location dialog uses 0 to 6, the NPC dialog 10 to 16 and the item
// dialog 21 to 32.
eng::gui::IGUIElement* CEditor::Element(int id) const
{
    return Env()->getRootGUIElement()->getElementFromId(id, true);
}

// A missing widget and a widget without text both read as an empty string, so callers need no null
// check but cannot tell the two apart.
std::wstring CEditor::ElementText(int id) const
{
    eng::gui::IGUIElement* element = Element(id);
    return element && element->getText() ? std::wstring(element->getText()) : std::wstring();
}

void CEditor::SetElementText(int id, const std::wstring& text)
{
    if (eng::gui::IGUIElement* element = Element(id))
        element->setText(text.c_str());
}

// Reads through 32 bits so that a number too large for 16 is refused instead of wrapping: 65535 is
// stored, while 65536 returns false and leaves value as it was. Without the check 65536 would
// become 0.
bool CEditor::ReadElementU16(int id, uint16_t& value) const
{
    const uint32_t read = qv::val(ElementText(id).c_str());
    if (read > 0xFFFF)
        return false;
    value = static_cast<uint16_t>(read);
    return true;
}

// The window is registered with TrackDialog at once, so CloseDialogs can reach it even if it never
// goes modal. The caller gets a plain pointer and owes no drop for it.
eng::gui::IGUIWindow* CEditor::OpenDialog(const qv::CRect& box, const wchar_t* caption, int id)
{
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = env->addWindow(Box(box), false, caption, env->getRootGUIElement(), id);
    TrackDialog(window);
    return window;
}

// The extra reference keeps the window alive until goModal has returned. A button handler may
// close it inside the loop, and the tracked reference can be released there as well.
void CEditor::RunModal(eng::gui::IGUIWindow* window)
{
    window->grab();
    window->goModal();
    window->drop();
}

// Does nothing when the id is not found or belongs to an element that is not a window. The grab
// made here is paid back by ReleaseClosedWindows.
void CEditor::CancelWindow(int id)
{
    auto* window = dynamic_cast<eng::gui::IGUIWindow*>(Element(id));
    if (!window)
        return;
    // The closing button is a child of the window: keep both alive until its event is over.
    window->grab();
    m_ClosedWindows.push_back(window);
    window->close();
}

void CEditor::ReleaseClosedWindows()
{
    std::vector<eng::gui::IGUIElement*> closed;
    // The list is swapped out first, so a window closed while these are being dropped lands in the
    // emptied member and waits for the next call instead of changing the vector under the loop.
    closed.swap(m_ClosedWindows);
    for (eng::gui::IGUIElement* window : closed)
        window->drop();
    // The dialogs that have left the tree are forgotten.
    std::vector<eng::gui::IGUIElement*> open;
    for (eng::gui::IGUIElement* dialog : m_Dialogs) {
        // No parent means the dialog has left the tree: its tracking reference is dropped and it
        // is not carried over. A dialog still in the tree keeps its reference and moves to the new
        // list.
        if (dialog->getParent())
            open.push_back(dialog);
        else
            dialog->drop();
    }
    m_Dialogs.swap(open);
}

// Takes a reference of its own, so a pointer in m_Dialogs stays valid even after the window has
// been removed from the tree. A null dialog is ignored.
void CEditor::TrackDialog(eng::gui::IGUIElement* dialog)
{
    if (!dialog)
        return;
    dialog->grab();
    m_Dialogs.push_back(dialog);
}

// Takes the focus from the element first and then walks down through its children, so an edit box
// or list nested at any depth loses it too.
void CEditor::DropFocusWithin(eng::gui::IGUIElement* element)
{
    Env()->removeFocus(element);
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        DropFocusWithin(node->element);
}

// Closes the tracked dialogs at once, without waiting for a frame as CancelWindow does. The swap
// leaves m_Dialogs empty before any element is removed, so a call made during the removal does not
// meet the same dialogs again.
void CEditor::CloseDialogs()
{
    std::vector<eng::gui::IGUIElement*> dialogs;
    dialogs.swap(m_Dialogs);
    for (eng::gui::IGUIElement* dialog : dialogs) {
        // A dialog on a modal screen takes the screen with it; the focus does not stay behind
        // on one of its widgets.
        if (dialog->getParent()) {
            DropFocusWithin(dialog);
            dialog->remove();
        }
        // Dropped whether or not the dialog was still in the tree, since TrackDialog took one
        // reference in either case. It comes after remove, which still needs the element alive.
        dialog->drop();
    }
}

// Location properties

void CEditor::FillTerrainList(int elementId, std::vector<unsigned short>* list)
{
    CGameContext* game = GameContext();
    auto* combo = Widget<eng::gui::IGUIComboBox>(elementId);
    if (!game || !combo)
        return;
    std::vector<unsigned short> families;
    if (!list) {
        GetTerrainList(families, game->m_Info.terrains);
        list = &families;
    }
    for (unsigned short id : *list)
        if (id < game->m_Info.terrains.size())
            combo->addItem(qv::up_first(game->m_Info.terrains[id].name).c_str());
}

void CEditor::ShowLocPropsDialog()
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return;
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(100, 100, 350, 220), L"Location Properties", 0);
    env->addStaticText(L"Default Terrain:", Box(10, 55, 130, 20), false, false, window, -1, false);
    env->addComboBox(Box(120, 55, 130, 20), window, 3);
    env->addStaticText(L"Width:", Box(120, 90, 50, 20), false, false, window, -1, false);
    env->addStaticText(L"Height:", Box(190, 90, 50, 20), false, false, window, -1, false);
    // The 40 and 30 are only starting texts; the location's real size replaces them before the
    // window is shown.
    env->addEditBox(L"40", Box(120, 115, 50, 20), true, window, 1);
    env->addEditBox(L"30", Box(190, 115, 50, 20), true, window, 2);
    env->addButton(Box(70, 175, 80, 25), window, 5, L"OK");
    env->addButton(Box(210, 175, 80, 25), window, 6, L"Cancel");

    std::vector<unsigned short> families;
    GetTerrainList(families, game->m_Info.terrains);
    FillTerrainList(3, &families);
    // Finds the row whose family is the base terrain. With families 0, 12, 24 and a base terrain
    // of 24 this selects row 2. A base terrain that is not in the list falls back to row 0.
    int selected = 0;
    for (size_t i = 0; i < families.size(); ++i)
        if (families[i] == loc->m_BaseTerrain) {
            selected = static_cast<int>(i);
            break;
        }
    if (auto* combo = Widget<eng::gui::IGUIComboBox>(3))
        combo->setSelected(selected);
    SetElementText(1, Format(L"%lu", loc->m_Width));
    SetElementText(2, Format(L"%lu", loc->m_Height));
    RunModal(window);
}

// Returns false only when the size is refused. Every other way out gives true, including a missing
// location and a reduction the user declined.
bool CEditor::OnBtnLocPropOK()
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return true;
    // A size of 0 or one beyond 16 bits is refused before anything changes.
    uint16_t width = 0, height = 0;
    if (!ReadElementU16(1, width) || !ReadElementU16(2, height) || width == 0 || height == 0) {
        MessageBox(L"Location Properties", L"Width and height must be whole numbers from 1 to 65535.");
        return false;
    }
    // The combo box yields a row, not a terrain number, so the family list is built again from the
    // same table and indexed with that row.
    std::vector<unsigned short> families;
    GetTerrainList(families, game->m_Info.terrains);
    auto* combo = Widget<eng::gui::IGUIComboBox>(3);
    const int selected = combo ? combo->getSelected() : -1;

    loc->m_Name.clear();
    if (selected >= 0 && static_cast<size_t>(selected) < families.size()) {
        loc->m_BaseTerrain = families[selected];
        // The world's entry for this location holds the terrain as well and has to follow the
        // choice. A location without such an entry changes only its own value.
        if (loc->m_pWorldLoc)
            loc->m_pWorldLoc->m_Terrain = families[selected];
    }
    // Only a warning: the resize goes on after OK. A size of 19 by 40 triggers it because either
    // side being short is enough, while 20 by 15 does not.
    if (width < 20 || height < 15) {
        if (eng::gui::IGUIWindow* box = Env()->addMessageBox(
                L"Bad Size...",
                L"Are you really sure you want to put all those poor monsters on such small piece of ground? Give "
                L"more freedom to the monsters!",
                true, eng::gui::EMBF_OK, nullptr, -1, eng::video::SColor(0)))
            box->drop();
    }
    // One shrinking side is enough to ask, even if the other grows: going from 40 by 30 to 50 by
    // 20 would still cut off ten rows.
    if (width < loc->m_Width || height < loc->m_Height) {
        eng::gui::IGUIWindow* box = Env()->addMessageBox(
            L"Resize Location...",
            L"Width or height (or both) of the location has been reduced. Some cells are going to be cut down. Do "
            L"you want to continue?",
            true, eng::gui::EMBF_YES | eng::gui::EMBF_NO, nullptr, -1, eng::video::SColor(0));
        // The answer is read before the box is dropped. A box that could not be created gives -1,
        // which is not Yes, so no cells are cut without consent.
        const int answer = box ? box->getReturnValue() : -1;
        if (box)
            box->drop();
        if (answer == eng::gui::EGET_MESSAGEBOX_YES)
            loc->Resize(width, height);
    } else {
        loc->Resize(width, height);
    }
    if (game->m_pHero) {
        // The hero never stands outside the map.
        PlaceHero(false);
        // The automap takes its size from the location, not from the typed numbers, because a
        // declined reduction leaves the old size in force.
        game->SetUpAutoMap(loc->m_Width, loc->m_Height);
    }
    return true;
}

void CEditor::OnBtnLocColor()
{
    CLoc* loc = Loc();
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIColorSelectDialog* dialog =
        env->addColorSelectDialog(L"Effect Color", true, env->getRootGUIElement(), -1);
    if (!dialog)
        return;
    // The colour is copied out before the drop, since the dialog may not exist after it.
    const uint32_t colour = dialog->getColor().color;
    dialog->drop();
    if (loc)
        loc->AddLocEffect(TLocEffect(0, colour));
}

// Item properties

void CEditor::FillItemList()
{
    auto* list = Widget<eng::gui::IGUIListBox>(22);
    if (!list)
        return;
    for (const CItem& item : m_DlgItems)
        list->addItem(StackName(item).c_str());
}

// Copies the stacks of the current cell into m_DlgItems and edits only that copy. Cancel therefore
// needs no undo; the cell changes when OnBtnItemsOK writes the copy back.
void CEditor::ShowItemPropsDialog()
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return;
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(40, 50, 450, 320), L"Item Properties", 21);
    env->addListBox(Box(10, 30, 130, 270), window, 22, true);
    env->addButton(Box(150, 30, 80, 25), window, 23, L"Add");
    env->addButton(Box(150, 65, 80, 25), window, 24, L"Remove");
    env->addButton(Box(150, 100, 80, 25), window, 25, L"Change");
    env->addStaticText(L"Type:", Box(250, 30, 130, 20), false, false, window, -1, false);
    eng::gui::IGUIComboBox* types = env->addComboBox(Box(300, 30, 130, 20), window, 26);
    env->addStaticText(L"Quantity:", Box(250, 60, 130, 20), false, false, window, -1, false);
    env->addEditBox(L"", Box(300, 60, 40, 20), true, window, 27);
    env->addStaticText(L"Durability:", Box(250, 90, 130, 20), false, false, window, -1, false);
    env->addEditBox(L"", Box(300, 90, 60, 20), true, window, 28);
    env->addStaticText(L"", Box(365, 90, 40, 20), false, false, window, 29, false);
    env->addStaticText(L"Status:", Box(300, 120, 130, 20), false, false, window, -1, false);
    auto* status = new eng::gui::CGUIOptionGroup(true, env, window, 30, Box(300, 150, 100, 100));
    status->addButton(L"Normal", true, eng::core::vector2d<eng::s32>(0, 0));
    status->addButton(L"Cursed", false, eng::core::vector2d<eng::s32>(0, 30));
    status->addButton(L"Blessed", false, eng::core::vector2d<eng::s32>(0, 60));
    // The group was made with new, so this gives up the creator's reference and leaves the window
    // as the owner. It must come after the last addButton.
    status->drop();
    env->addButton(Box(180, 275, 80, 25), window, 31, L"OK");
    env->addButton(Box(300, 275, 80, 25), window, 32, L"Cancel");

    // Every item type is added in table order, so a row number in this box is the item type
    // itself. Sorting or filtering the box would break ItemTypeChanged and ReadItemFields.
    for (const TItemInfo& type : game->m_Info.items)
        types->addItem(qv::up_first(type.name).c_str());
    // The vector is a member and may still hold the stacks of a previously edited cell.
    m_DlgItems.clear();
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    const uint16_t count = loc->GetItemCount(x, y);
    for (uint16_t i = 0; i < count; ++i)
        if (const CItem* item = loc->GetItem(x, y, i))
            m_DlgItems.push_back(*item);
    FillItemList();
    types->setMaxVisibleItems(17);
    // On an empty cell there is no row 0 to use; SelectedDlgItem then returns -1 and
    // ItemListChanged leaves the fields alone.
    if (auto* list = Widget<eng::gui::IGUIListBox>(22))
        list->setSelected(0);
    ItemListChanged();
    RunModal(window);
}

// Fills the fields from a newly made single piece of the chosen type: count 1, its starting
// durability, the type's limit in the label beside it and Normal status. Nothing in m_DlgItems
// changes until Add or Change is pressed.
void CEditor::ItemTypeChanged()
{
    CGameContext* game = GameContext();
    auto* types = Widget<eng::gui::IGUIComboBox>(26);
    if (!game || !types)
        return;
    const int type = types->getSelected();
    if (type < 0 || static_cast<size_t>(type) >= game->m_Info.items.size())
        return;
    const CItem fresh(static_cast<uint16_t>(type), 1, 0, 0, 0, 0, 0, 0, 0);
    SetElementText(27, Format(L"%lu", fresh.m_Count));
    SetElementText(28, Format(L"%lu", fresh.m_Durability));
    SetElementText(29, Format(L"of %lu", game->m_Info.items[type].durab));
    if (auto* status = Widget<eng::gui::CGUIOptionGroup>(30))
        status->setChecked(0);
}

void CEditor::ItemListChanged()
{
    auto* list = Widget<eng::gui::IGUIListBox>(22);
    auto* types = Widget<eng::gui::IGUIComboBox>(26);
    if (!list || !types)
        return;
    const int selected = SelectedDlgItem(*list);
    if (selected < 0)
        return;
    // A type without an entry (a corpse) leaves the type list where it is.
    const uint16_t type = m_DlgItems[selected].m_Type;
    if (type < types->getItemCount())
        types->setSelected(type);
    ItemTypeChanged();
}

// Turns the list's selection into an index that is valid for m_DlgItems, or -1. The upper bound
// matters as well as the sign: with no stacks a selection of 0 is rejected too.
int CEditor::SelectedDlgItem(const eng::gui::IGUIListBox& list) const
{
    const int selected = list.getSelected();
    return selected >= 0 && static_cast<size_t>(selected) < m_DlgItems.size() ? selected : -1;
}

// Durability is the one field that can be refused, and it is read before the item is touched, so
// on false the caller's item is unchanged. Fields with no widget here keep the values the item
// came with.
bool CEditor::ReadItemFields(const eng::gui::IGUIComboBox& types, CItem& item)
{
    uint16_t durability = 0;
    if (!ReadElementU16(28, durability)) {
        MessageBox(L"Item Properties", L"The durability must be a whole number from 0 to 65535.");
        return false;
    }
    item.m_Durability = durability;
    // With nothing selected in the type box the item keeps the type it already has.
    if (types.getSelected() >= 0)
        item.m_Type = static_cast<uint16_t>(types.getSelected());
    item.m_Count = qv::val(ElementText(27).c_str());
    // Clears both status bits and then adds the chosen one, leaving the other bits alone. A cursed
    // item switched to Blessed loses FLG_CURSED and gains FLG_BLESSED; Normal ends with neither.
    item.m_Flags = static_cast<uint8_t>((item.m_Flags & ~StatusFlags) | StatusOf(Widget<eng::gui::CGUIOptionGroup>(30)));
    return true;
}

void CEditor::OnBtnItemsAdd()
{
    auto* types = Widget<eng::gui::IGUIComboBox>(26);
    auto* list = Widget<eng::gui::IGUIListBox>(22);
    if (!types || !list || types->getSelected() < 0)
        return;
    // A new stack weighs, strikes and protects as its type does, as the placement's own piece
    // does; the fields then set its count, durability and status.
    CItem item(static_cast<uint16_t>(types->getSelected()), 1, 0, 0, 0, 0, 0, 0, 0);
    if (!ReadItemFields(*types, item))
        return;
    m_DlgItems.push_back(item);
    // The vector and the list box grow by one at the same end, which keeps row and index equal.
    // The new row is selected so that Change or Remove acts on it next.
    list->setSelected(list->addItem(StackName(item).c_str()));
}

void CEditor::OnBtnItemsRemove()
{
    auto* list = Widget<eng::gui::IGUIListBox>(22);
    if (!list)
        return;
    const int selected = SelectedDlgItem(*list);
    if (selected < 0)
        return;
    m_DlgItems.erase(m_DlgItems.begin() + selected);
    list->clear();
    FillItemList();
    // The selection stays at the same position or moves up to the new last row: removing row 2 of
    // three gives min(2, 1) = 1. Removing the only stack gives min(0, -1) = -1, no selection. The
    // size is cast to int first because an unsigned 0 - 1 would wrap.
    list->setSelected(std::min(selected, static_cast<int>(m_DlgItems.size()) - 1));
    ItemListChanged();
}

void CEditor::OnBtnItemsChange()
{
    auto* list = Widget<eng::gui::IGUIListBox>(22);
    auto* types = Widget<eng::gui::IGUIComboBox>(26);
    if (!list || !types)
        return;
    const int selected = SelectedDlgItem(*list);
    if (selected < 0)
        return;
    // Works on a copy, so a refused durability leaves the stored stack as it was, and whatever the
    // dialog does not edit is carried over.
    CItem item = m_DlgItems[selected];
    if (!ReadItemFields(*types, item))
        return;
    m_DlgItems[selected] = item;
    list->changeItem(selected, StackName(item).c_str());
}

void CEditor::OnBtnItemsOK()
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    // The cell is emptied and refilled from the edited copy in list order. Without the removal the
    // old stacks would remain beside the new ones; an empty copy simply leaves an empty cell.
    loc->RemoveAllItems(x, y, false);
    for (const CItem& item : m_DlgItems)
        loc->AddItem(x, y, item);
}

// NPC properties

namespace {

// The NPC types in table order.
std::vector<uint16_t> NpcTypes(const CGameContext& game)
{
    std::vector<uint16_t> types;
    for (size_t i = 0; i < game.m_Info.monsters.size(); ++i)
        if (game.m_Info.monsters[i].family == NpcFamily)
            types.push_back(static_cast<uint16_t>(i));
    return types;
}

} // namespace

void CEditor::ShowNpcPropsDialog()
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return;
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(100, 100, 300, 140), L"NPC Properties", 10);
    env->addStaticText(L"Identity:", Box(10, 30, 40, 20), false, false, window, -1, false);
    eng::gui::IGUIComboBox* identity = env->addComboBox(Box(50, 30, 130, 20), window, 11);
    env->addStaticText(L"Script:", Box(10, 55, 40, 20), false, false, window, -1, false);
    env->addEditBox(L"", Box(50, 55, 130, 20), true, window, 14);
    eng::gui::IGUICheckBox* active = env->addCheckBox(true, Box(10, 80, 130, 20), window, 13, L"Active");
    env->addButton(Box(100, 105, 80, 25), window, 15, L"OK");
    env->addButton(Box(200, 105, 80, 25), window, 16, L"Cancel");

    // Maps a monster type to its row in the box, since the NPC types are only part of the table.
    // If types 12 and 40 are the NPCs, they map to rows 0 and 1.
    std::map<uint16_t, int> entries;
    for (uint16_t type : NpcTypes(*game)) {
        const TMonsterInfo& info = game->m_Info.monsters[type];
        entries[type] = identity->addItem(qv::up_first(info.name + L" " + info.description).c_str());
    }
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    if (loc->m_MonsterMap.At(x, y) == NO_MONSTER)
        return; // no creature on the cell: the window stays open, not modal
    if (CNpc* npc = loc->GetNPC(x, y)) {
        const auto entry = entries.find(npc->m_MonType);
        // A type that is not in the box selects the first row instead.
        identity->setSelected(entry == entries.end() ? 0 : entry->second);
        SetElementText(14, npc->m_ScriptFile);
        // Bit 0 of m_Present is the active state; the other bits are masked out for the check box.
        active->setChecked((npc->m_Present & 1) != 0);
    }
    RunModal(window);
}

// Script name and type are checked before the cell is touched, so a false return leaves the
// creature on the cell in place. True is returned after the attempt to add the NPC, even if that
// attempt reported an error.
bool CEditor::OnBtnNpcOK()
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return true;
    const std::wstring script = ElementText(14);
    // The script becomes a file under the scripts folder: only a bare file name is taken.
    if (!script.empty() && !(IsBareName(script) && IsBareFileName(script))) {
        MessageBox(L"NPC Properties", L"The script must be a bare file name (no folders): " + script);
        return false;
    }
    // Must be built just as ShowNpcPropsDialog built it, because the chosen row is an index into
    // this order and not a monster type.
    const std::vector<uint16_t> types = NpcTypes(*game);
    auto* identity = Widget<eng::gui::IGUIComboBox>(11);
    const int entry = identity ? identity->getSelected() : -1;
    if (entry < 0 || static_cast<size_t>(entry) >= types.size()) {
        MessageBox(L"NPC Properties", L"There is no NPC type to choose.");
        return false;
    }
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    const uint16_t occupant = loc->m_MonsterMap.At(x, y);
    // Whoever stands on the cell makes room for the new NPC. NO_MONSTER and HERO_MARKER are
    // special values of the map and not creatures that could be removed.
    if (occupant != NO_MONSTER && occupant != HERO_MARKER)
        loc->RemoveNPC(x, y);
    const uint16_t type = types[entry];
    auto* active = Widget<eng::gui::IGUICheckBox>(13);
    try {
        CNpc npc(game->m_Info.monsters[type].name, script, type, x, y, static_cast<EMonActivity>(0));
        // Clears only bit 0: ~1u cut down to eight bits is 0xFE, so 0x03 becomes 0x02. A missing
        // check box counts as active. The bit is set before AddNPC is given the NPC.
        if (active && !active->isChecked())
            npc.m_Present &= static_cast<uint8_t>(~1u);
        else
            npc.m_Present |= 1;
        loc->AddNPC(npc);
    } catch (const qv::CException& error) {
        MessageBox(L"NPC Properties", L"The NPC could not be added:\n" + error.GetShortMessage());
    } catch (const CScriptException& error) {
        MessageBox(L"NPC Properties", L"The NPC's script does not parse:\n" + error.GetShortMessage());
    }
    return true;
}
