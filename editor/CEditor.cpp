/*
 * Turns input into edits of the current location. Keys and the combo box choose a group, whose
 * panel entries map through m_PanelMap to table indexes or to the eraser and properties values;
 * presses, moves and releases on the map view end in PlaceObject. Plain objects and terrain are
 * painted while the button is held, walls collect cells until the release, and the remaining
 * groups place on the release, often through a dialog. Those dialogs work on m_CurrentCell, so
 * PlaceObject sets it before they open, and their buttons come back through OnButtonEvent.
 */
#include "editor/CEditor.h"

#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/ICursorControl.h"
#include "engine/IEngineDevice.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIContextMenu.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIWindow.h"
#include "engine/gui-ext/InputBoxMaker.h"
#include "game/base/CStringResource.h"
#include "items/CItem.h"
#include "script/CScriptException.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/GameStruct.h"
#include "world/LocCells.h"
#include "world/MapView.h"
#include "world/TSpecialObject.h"

#include <algorithm>
#include <iostream>

namespace {

// The side of an object panel cell, in pixels.
constexpr int Cell = 32;

// The combo box captions in group order.
constexpr const wchar_t* GroupNames[OG_COUNT] = {
    L"STR_OBJGROUP_MISC", L"STR_OBJGROUP_VLG",  L"STR_OBJGROUP_WLD",   L"STR_OBJGROUP_DESR",
    L"STR_OBJGROUP_DUNG", L"STR_OBJGROUP_BURN", L"STR_OBJGROUP_TOWN",  L"STR_OBJGROUP_FORT",
    L"STR_OBJGROUP_BIG",  L"STR_OBJGROUP_WTR",  L"STR_OBJGROUP_WALL",  L"STR_OBJGROUP_ROAD",
    L"STR_OBJGROUP_ITEM", L"STR_OBJGROUP_NPC",  L"STR_OBJGROUP_MON",   L"STR_OBJGROUP_TERR",
    L"STR_OBJGROUP_GATE", L"STR_OBJGROUP_SPEC", L"STR_OBJGROUP_SIGN",  L"STR_OBJGROUP_DOOR",
    L"STR_OBJGROUP_ALTARS", L"STR_OBJGROUP_LODES",
};

// Monster types with this flag take 4 x 3 cells and are never listed.
constexpr uint8_t LargeMonsterFlag = 2;
// Splits the monster table between two panel groups: this family is listed under OG_NPC, the
// others under OG_MON.
constexpr uint16_t NpcFamily = 255;

// The right and bottom limits are exclusive: ScreenX(Columns) is where the first column past the
// view would begin.
bool InsideView(int x, int y)
{
    return x >= mapview::Left && x < mapview::ScreenX(mapview::Columns) && y >= mapview::Top &&
           y < mapview::ScreenY(mapview::Rows);
}

// The hero's marker shares the monster map with the creatures, so it is ruled out here; otherwise
// the eraser would try to remove the hero as a monster.
bool IsCreature(uint16_t occupant)
{
    return occupant != NO_MONSTER && occupant != HERO_MARKER;
}

} // namespace

// The tool bar must exist before New runs, because New selects a group and so uses the combo box
// and the object panel without testing them for null.
CEditor::CEditor(std::unique_ptr<IEditorHost> host) : m_Host(std::move(host))
{
    // Save As asks for the file name in the input box of the game's widgets.
    eng::gui::registerInputBox();
    if (eng::gui::ICursorControl* cursor = m_Host->GetDevice()->getCursorControl())
        cursor->setVisible(true);
    if (CGameContext* game = GameContext())
        game->SetCursorState(0);
    CreateEditorToolbar();
    CreateEditorMenu();
    New();
}

// Dialogs go first, then the menu bar and the tool bar. The combo box and the panel are children
// of the tool-bar window, so their pointers are just cleared. The cursor settings made by the
// constructor are turned back at the end.
CEditor::~CEditor()
{
    ReleaseClosedWindows();
    CloseDialogs();
    if (m_Menu)
        m_Menu->remove();
    m_Menu = nullptr;
    if (m_ToolbarWnd)
        m_ToolbarWnd->remove();
    m_ToolbarWnd = nullptr;
    m_GroupCombo = nullptr;
    m_ObjectPanel = nullptr;
    if (eng::gui::ICursorControl* cursor = m_Host->GetDevice()->getCursorControl())
        cursor->setVisible(false);
    if (CGameContext* game = GameContext())
        game->SetCursorState(1);
}

eng::gui::IGUIEnvironment* CEditor::Env() const
{
    return m_Host->GetDevice()->getGUIEnvironment();
}

CLoc* CEditor::Loc() const
{
    CGameContext* game = GameContext();
    return game ? game->m_pCurLoc : nullptr;
}

// Without a game or its string table the id itself is returned, so captions are never empty for
// want of a table.
std::wstring CEditor::Text(const wchar_t* id) const
{
    CGameContext* game = GameContext();
    return game && game->m_pStrings ? game->m_pStrings->GetString(id) : std::wstring(id);
}

void CEditor::CreateEditorToolbar()
{
    eng::gui::IGUIEnvironment* env = Env();
    m_ToolbarWnd = env->addWindow(eng::core::rect<int>(655, 60, 795, 510), false,
                                  Text(L"STR_CAPTION_OBJECT_DLG").c_str(), nullptr, EDITOR_TOOLBAR_ID);
    // Closing hides the window instead of removing it, which keeps m_ToolbarWnd, m_GroupCombo and
    // m_ObjectPanel usable while the editor lives.
    m_ToolbarWnd->setHideOnClose(true);
    m_GroupCombo = env->addComboBox(eng::core::rect<int>(5, 25, 135, 43), m_ToolbarWnd, -1);
    m_GroupCombo->setMaxVisibleItems(OG_COUNT);
    for (const wchar_t* name : GroupNames)
        m_GroupCombo->addItem(Text(name).c_str());
    m_ObjectPanel = m_Host->AddObjectPanel(m_ToolbarWnd, eng::core::rect<int>(5, 50, 135, 450), 3, 9, Cell, Cell, -1);
    m_ObjectPanel->SetSpacing(5);
}

// The selection is reset even when there is no game; the world is replaced only when there is one.
void CEditor::New()
{
    m_SelectedObject = EDITOR_ERASER;
    m_SelectedPage = 0xFFFF;
    m_CurrentCell = qv::CPoint(0, 0);
    m_DragCells.clear();
    m_ButtonDown = false;
    m_PanelMap.clear();
    // A Save after New asks for a name: the new location never overwrites the last file.
    m_FileTitle.clear();
    SelectGroup(OG_WLD);

    CGameContext* game = GameContext();
    if (!game)
        return;
    // The old world and its locations go; their NPCs leave null entries in the NPC list.
    game->m_pCurLoc = nullptr;
    // m_pCurLoc was cleared just above so that nothing reaches the old location through it while
    // the world is being destroyed. Deleting a null world is harmless.
    delete game->m_pWorld;
    game->m_pWorld = new CWorld();
    game->m_pWorld->QuickOne(L"");
    bool entered = false;
    game->m_pWorld->Enter(L"", entered, 0xFFFF, 0xFFFF);
}

int CEditor::SelectedGroup() const
{
    return m_GroupCombo ? m_GroupCombo->getSelected() : -1;
}

// Rebuilds the panel itself instead of waiting for a change event from the combo box, so the panel
// and m_PanelMap match the group as soon as this returns.
void CEditor::SelectGroup(int group)
{
    m_GroupCombo->setSelected(group);
    UpdateObjectPanel();
}

// Values from 100 to 499 carry a set kind in the hundreds and a plain group in the rest: 302 gives
// 2, OG_WLD, while IsObjInSpecialGroup counts the same 302 as OG_WALL. Such an object can
// therefore be listed in both groups. Other values pass unchanged.
int CEditor::GetNormalObjectGroup(int value)
{
    if (value >= 100 && value < 500)
        return value % 100;
    return value;
}

bool CEditor::IsObjInSpecialGroup(int group, int value)
{
    switch (group) {
    case OG_BIG:
        return value >= 100 && value < 200;
    case OG_WTR:
        return value >= 200 && value < 300;
    case OG_WALL:
        return value >= 300 && value < 400;
    case OG_ROAD:
        return value >= 400 && value < 500;
    default:
        return false;
    }
}

// Fills the panel and m_PanelMap side by side: next is the index of the coming entry and has to
// advance with each image that has a value, or PlaceObject would look up the wrong one.
void CEditor::UpdateObjectPanel()
{
    const int group = SelectedGroup();
    m_ObjectPanel->RemoveAllImages();
    m_PanelMap.clear();
    CGameContext* game = GameContext();
    if (!game)
        return;
    const TGameObjInfo& info = game->m_Info;

    int next = 0;
    // Terrain gets no eraser: PlaceObject writes the entry's value straight into the terrain map,
    // where the eraser value is no terrain index.
    if (group != OG_TERR) {
        m_ObjectPanel->AddImage(ESH_EDITOR, m_Host->CellSource(ESH_EDITOR, 1), Text(L"STR_CAPTION_ERASER"));
        m_PanelMap[next++] = EDITOR_ERASER;
    }
    // These groups have something to edit after placement, so their second entry opens the
    // properties of what already stands on a cell.
    switch (group) {
    case OG_ITEM:
    case OG_NPC:
    case OG_GATE:
    case OG_SPEC:
    case OG_SIGN:
    case OG_DOOR:
        m_ObjectPanel->AddImage(ESH_EDITOR, m_Host->CellSource(ESH_EDITOR, 2), Text(L"STR_CAPTION_PROPS"));
        m_PanelMap[next++] = EDITOR_PROPERTIES;
        break;
    default:
        break;
    }
    // The value stored is the index in the game's table, not the position in the panel. Entries
    // left out of the list therefore do not shift the values of those after them.
    auto add = [&](EEditorSheet sheet, int cell, const std::wstring& caption, size_t index) {
        m_ObjectPanel->AddImage(sheet, m_Host->CellSource(sheet, cell), caption);
        m_PanelMap[next++] = static_cast<uint16_t>(index);
    };

    switch (group) {
    case OG_BIG:
    case OG_WTR:
    case OG_WALL:
    case OG_ROAD: {
        // The members of a set follow one another in the table and one picture stands for them
        // all. With the loop's own increment the step is skip + 1, so 4 entries for a big object,
        // 11 for water and 10 for walls and roads: a wall set listed at index 20 is followed by a
        // look at index 30.
        const size_t skip = group == OG_BIG ? 3 : group == OG_WTR ? 10 : 9;
        for (size_t i = 0; i < info.objects.size(); ++i) {
            const TObjectInfo& object = info.objects[i];
            if (object.name == L"???" || !IsObjInSpecialGroup(group, object.group))
                continue;
            add(ESH_OBJECTS, object.picindex, object.name, i);
            i += skip;
        }
        break;
    }
    case OG_TERR:
        for (size_t i = 0; i < info.terrains.size(); ++i)
            if (info.terrains[i].name != L"???")
                add(ESH_TERRAIN, info.terrains[i].picindex, info.terrains[i].name, i);
        break;
    case OG_ITEM:
        // Item pictures are numbered from 1 and the cells of the sheet from 0, hence the - 1.
        // Monsters below are treated alike, while object and terrain numbers are used as they are.
        for (size_t i = 0; i < info.items.size(); ++i)
            if (info.items[i].name != L"???")
                add(ESH_ITEMS, static_cast<int>(info.items[i].invpicindex) - 1, info.items[i].name, i);
        break;
    case OG_NPC:
    case OG_MON: {
        std::wcout << L"Warning: cannot add monsters after a dragon!" << std::endl;
        const bool npcs = group == OG_NPC;
        for (size_t i = 0; i < info.monsters.size(); ++i) {
            const TMonsterInfo& monster = info.monsters[i];
            // Drops large monsters from both lists, then keeps the entries whose family agrees
            // with the list being filled.
            if ((monster.flags & LargeMonsterFlag) || (monster.family == NpcFamily) != npcs)
                continue;
            add(npcs ? ESH_NPC : ESH_MONSTERS, static_cast<int>(monster.picindex) - 1,
                npcs ? qv::up_first(monster.name) : monster.name, i);
        }
        break;
    }
    case OG_SPEC:
        // Three fixed entries without values: the fire camp, the encounter and the trigger.
        m_ObjectPanel->AddImage(ESH_OBJECTS, m_Host->CellSource(ESH_OBJECTS, 94), Text(L"STR_GEN_MONFIRECAMP"));
        m_ObjectPanel->AddImage(ESH_MONSTERS, m_Host->CellSource(ESH_MONSTERS, 0), L"Monster Encounter");
        m_ObjectPanel->AddImage(ESH_OBJECTS, m_Host->CellSource(ESH_OBJECTS, 95), L"Trigger");
        break;
    default:
        // Groups 0-7, 16, 18, 19, 20 and 21: single objects of the group; doors only closed ones.
        for (size_t i = 0; i < info.objects.size(); ++i) {
            const TObjectInfo& object = info.objects[i];
            if (object.name == L"???" || GetNormalObjectGroup(object.group) != group)
                continue;
            if (group == OG_DOOR && (object.flags & 1))
                continue;
            add(ESH_OBJECTS, object.picindex, object.name, i);
        }
        break;
    }
}

// A result of true means the event was used up; false leaves it to the caller.
bool CEditor::OnEvent(const eng::SEvent& event)
{
    switch (event.Kind) {
    case eng::EK_GUI_EVENT:
        return OnGUIEvent(event);
    case eng::EK_MOUSE_INPUT:
        return OnMouseEvent(event);
    case eng::EK_KEY_INPUT:
        return OnKeyEvent(event);
    default:
        return false;
    }
}

bool CEditor::OnGUIEvent(const eng::SEvent& event)
{
    switch (event.Gui.Code) {
    case eng::gui::EGET_MENU_ITEM_SELECTED:
        return OnMenuEvent(event);
    case eng::gui::EGET_BUTTON_CLICKED:
        return OnButtonEvent(event);
    case eng::gui::EGET_COMBO_BOX_CHANGED:
        // The group combo box was created with id -1, so it is recognised by its pointer. The
        // dialog widgets below are recognised by their ids.
        if (m_GroupCombo && event.Gui.Caller == m_GroupCombo) {
            UpdateObjectPanel();
            return true;
        }
        if (event.Gui.Caller && event.Gui.Caller->getID() == 26) {
            ItemTypeChanged();
            return true;
        }
        return false;
    case eng::gui::EGET_LISTBOX_CHANGED:
        if (event.Gui.Caller && event.Gui.Caller->getID() == 22) {
            ItemListChanged();
            return true;
        }
        if (event.Gui.Caller && event.Gui.Caller->getID() == 47) {
            OnListRoadsignTagChanged();
            return true;
        }
        return false;
    case eng::gui::EGET_CHECKBOX_CHANGED:
    case eng::gui::EGET_EDITBOX_ENTER:
        // The check box 51 and Enter in the edit box 50 have the same effect, so one test picks
        // the id that belongs to the event kind.
        if (event.Gui.Caller &&
            event.Gui.Caller->getID() == (event.Gui.Code == eng::gui::EGET_CHECKBOX_CHANGED ? 51 : 50)) {
            UpdateRoadsignTagList();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The temporary picture a placement put on the cell while its dialog was open.
void CEditor::EmptyCurrentCell()
{
    // m_CurrentCell can outlive the location it was picked on, so it is tested against the current
    // size before the map is touched.
    CLoc* loc = Loc();
    if (loc && m_CurrentCell.x < loc->m_Width && m_CurrentCell.y < loc->m_Height)
        loc->m_ObjectMap.At(static_cast<uint16_t>(m_CurrentCell.x), static_cast<uint16_t>(m_CurrentCell.y)) = NO_OBJECT;
}

// Without anew a hero who already stands inside the location is left where he is, his view
// included.
void CEditor::PlaceHero(bool anew)
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    CHero* hero = game ? game->m_pHero : nullptr;
    if (!loc || !hero || loc->m_Width == 0 || loc->m_Height == 0)
        return;
    if (!anew && hero->m_PosX < loc->m_Width && hero->m_PosY < loc->m_Height)
        return;
    // A successful random placement ends the work here; the scan below is the fallback.
    if (loc->SetUpRndHeroPos())
        return;
    uint16_t cellX = 0, cellY = 0;
    bool found = false;
    // Scans row by row, so the topmost row wins and in it the leftmost cell. Both loops test
    // found, which stops them together; if nothing is found, cellX and cellY keep their 0.
    for (uint16_t y = 0; y < loc->m_Height && !found; ++y)
        for (uint16_t x = 0; x < loc->m_Width && !found; ++x)
            if (loccells::IsOpen(*loc, x, y) && loccells::IsFree(*loc, x, y)) {
                cellX = x;
                cellY = y;
                found = true;
            }
    hero->m_PosX = cellX;
    hero->m_PosY = cellY;
    hero->m_ViewX = 0;
    hero->m_ViewY = 0;
}

// Maps a button's id to its dialog's command and closes the dialog's window by id. The OK commands
// run before CancelWindow because they still have to read the widgets. Where a command returns a
// bool, false keeps the window open so that the entry can be corrected.
bool CEditor::OnButtonEvent(const eng::SEvent& event)
{
    if (!event.Gui.Caller)
        return false;
    switch (event.Gui.Caller->getID()) {
    case 4: // routed, though no dialog of the editor makes an element 4
        OnBtnLocColor();
        return true;
    case 5:
        if (OnBtnLocPropOK())
            CancelWindow(0);
        return true;
    case 6:
        CancelWindow(0);
        return true;
    case 15:
        if (OnBtnNpcOK())
            CancelWindow(10);
        return true;
    case 16:
        CancelWindow(10);
        return true;
    case 19:
        if (OnBtnTriggerOK())
            CancelWindow(17);
        return true;
    case 20:
        CancelWindow(17);
        return true;
    case 23:
        OnBtnItemsAdd();
        return true;
    case 24:
        OnBtnItemsRemove();
        return true;
    case 25:
        OnBtnItemsChange();
        return true;
    case 31:
        OnBtnItemsOK();
        CancelWindow(21);
        return true;
    case 32:
        CancelWindow(21);
        return true;
    case 35:
        OnBtnPortalBrowse();
        return true;
    case 37:
        // OK does its own work and then falls into the Cancel case, since both must clear the
        // temporary picture and close the window. The generator, road sign and door dialogs below
        // follow the same pattern.
        OnBtnPortalOK();
        [[fallthrough]];
    case 38:
        EmptyCurrentCell();
        CancelWindow(33);
        return true;
    case 44:
        // Refused amounts return before the cleanup: the dialog stays open and the temporary
        // picture stays on the cell with it.
        if (!OnBtnGeneratorOK())
            return true;
        [[fallthrough]];
    case 45:
        EmptyCurrentCell();
        CancelWindow(39);
        return true;
    case 52:
        OnBtnRoadsignOK();
        [[fallthrough]];
    case 53:
        CancelWindow(46);
        EmptyCurrentCell();
        return true;
    case 56:
        OnBtnDoorOK();
        [[fallthrough]];
    case 57:
        CancelWindow(54);
        EmptyCurrentCell();
        return true;
    case 63:
        CancelWindow(61);
        return true;
    default:
        return false;
    }
}

// Follows one gesture from press to release through m_ButtonDown. The hero is needed because his
// view offset turns a screen point into a location cell.
bool CEditor::OnMouseEvent(const eng::SEvent& event)
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !game->m_pHero || !loc)
        return false;
    const int x = event.Mouse.X;
    const int y = event.Mouse.Y;
    // Division truncates toward zero, so a point just left of the view would still give the view's
    // first column; InsideView rejects it. The size test then rejects view cells beyond the edge
    // of a small location.
    const auto cellOf = [&](uint16_t& cx, uint16_t& cy) {
        const int column = game->m_pHero->m_ViewX + (x - mapview::Left) / mapview::CellSize;
        const int row = game->m_pHero->m_ViewY + (y - mapview::Top) / mapview::CellSize;
        if (!InsideView(x, y) || column >= loc->m_Width || row >= loc->m_Height)
            return false;
        cx = static_cast<uint16_t>(column);
        cy = static_cast<uint16_t>(row);
        return true;
    };

    switch (event.Mouse.Event) {
    case eng::MK_LEFT_DOWN: {
        m_ButtonDown = true;
        // The press is replayed as a move, so the pressed cell is handled at once by the same path
        // as the cells entered later.
        eng::SEvent moved = event;
        moved.Mouse.Event = eng::MK_MOVED;
        return OnMouseEvent(moved);
    }
    case eng::MK_MOVED: {
        // Moves without a held button are left to others. Once an erasure has cleared
        // m_ButtonDown, the rest of that gesture is ignored too.
        if (!m_ButtonDown)
            return false;
        uint16_t cx = 0, cy = 0;
        if (cellOf(cx, cy))
            PlaceObject(cx, cy, false);
        return true;
    }
    case eng::MK_LEFT_UP: {
        if (!m_ButtonDown)
            return false;
        uint16_t cx = 0, cy = 0;
        if (cellOf(cx, cy))
            PlaceObject(cx, cy, true);
        else
            m_DragCells.clear(); // a drag let go beside the map lays out nothing
        // Cleared after PlaceObject, which needs no button state, and cleared as well when the
        // release falls outside the map.
        m_ButtonDown = false;
        return true;
    }
    default:
        return false;
    }
}

bool CEditor::OnKeyEvent(const eng::SEvent& event)
{
    if (!event.Key.Pressed)
        return false;
    const int group = SelectedGroup();
    // The brackets step through the groups and stop at either end without wrapping round. The key
    // counts as used even when nothing moves.
    if (event.Key.Char == L'[') {
        if (group > 0)
            SelectGroup(group - 1);
        return true;
    }
    if (event.Key.Char == L']') {
        if (group < OG_COUNT - 1)
            SelectGroup(group + 1);
        return true;
    }
    const unsigned key = static_cast<unsigned>(event.Key.KeyCode);
    // The digit is the group number itself, so 0 selects OG_MISC and 8 selects OG_BIG; later
    // groups have letters or are reached with the brackets.
    if (key >= eng::Key0 && key <= eng::Key9) {
        SelectGroup(static_cast<int>(key - eng::Key0));
        return true;
    }
    switch (key) {
    case eng::KeyW:
        SelectGroup(OG_WALL);
        return true;
    case eng::KeyI:
        SelectGroup(OG_ITEM);
        return true;
    case eng::KeyN:
        SelectGroup(OG_NPC);
        return true;
    case eng::KeyM:
        SelectGroup(OG_MON);
        return true;
    case eng::KeyT:
        SelectGroup(OG_TERR);
        return true;
    case eng::KeyP:
        SelectGroup(OG_GATE);
        return true;
    case eng::KeyS:
        SelectGroup(OG_SIGN);
        return true;
    case eng::KeyD:
        SelectGroup(OG_DOOR);
        return true;
    case eng::KeyO:
        OnMenuViewToolbar();
        UpdateObjectPanel();
        return true;
    default:
        return false;
    }
}

// Filters repeats, records the selection, then takes the first stage that applies: painting,
// erasing, collecting wall cells, finishing a drag, or placing by group. A press or a move arrives
// with released false.
void CEditor::PlaceObject(uint16_t x, uint16_t y, bool released)
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    const int group = SelectedGroup();
    const int entry = m_ObjectPanel->GetSelected();
    const int page = m_ObjectPanel->GetPage();
    if (entry < 0)
        return;
    // An entry without a value, such as the three fixed ones of OG_SPEC, reads as 0, because
    // operator[] adds a missing key with a zero value.
    const uint16_t value = m_PanelMap[entry];
    const qv::CPoint cell(x, y);
    // Mouse moves within one cell arrive many times; without this test a wall drag would store the
    // same cell again for each of them. A release always passes, since it is what completes a
    // placement.
    if (!released && cell == m_CurrentCell && value == m_SelectedObject && page == m_SelectedPage)
        return;
    m_SelectedObject = value;
    m_CurrentCell = cell;
    m_SelectedPage = static_cast<uint16_t>(page);

    // Painting needs no dialog and can be repeated harmlessly, so it happens on the press, on each
    // new cell and on the release.
    if (group >= OG_MISC && group <= OG_FORT) {
        if (value == EDITOR_ERASER)
            loc->m_ObjectMap.At(x, y) = NO_OBJECT;
        else if (value != EDITOR_PROPERTIES)
            loc->m_ObjectMap.At(x, y) = value;
        return;
    }
    if (group == OG_TERR) {
        loc->m_TerrainMap.At(x, y) = value;
        return;
    }
    // Must come before the wait for the release, so that the eraser acts on the press. For a wall,
    // false lets the cell join the drag.
    if (value == EDITOR_ERASER && EraseAt(*loc, group, x, y))
        return;
    if (!released) {
        if (group == OG_WALL)
            m_DragCells.push_back(m_CurrentCell);
        return;
    }
    if (group >= OG_BIG && group <= OG_ROAD) {
        FinishDrag(group, x, y);
        return;
    }
    // The button is marked as up before the placement, because its dialog may run a nested event
    // loop in which a button still marked as held would turn mouse moves into placements.
    m_DragCells.clear();
    m_ButtonDown = false;
    PlaceByGroup(group, x, y, value);
}

// Each successful branch clears m_ButtonDown, which ends the gesture: dragging on does not erase
// further cells, and the release that follows is ignored by OnMouseEvent.
bool CEditor::EraseAt(CLoc& loc, int group, uint16_t x, uint16_t y)
{
    const uint16_t occupant = loc.m_MonsterMap.At(x, y);
    switch (group) {
    case OG_ITEM:
        loc.RemoveAllItems(x, y, false);
        m_ButtonDown = false;
        return true;
    case OG_NPC:
        // An empty cell or the hero's own is left alone, yet the erasure still counts as handled.
        if (IsCreature(occupant))
            loc.RemoveNPC(x, y);
        m_ButtonDown = false;
        return true;
    case OG_MON:
        if (IsCreature(occupant))
            loc.RemoveMonster(x, y);
        m_ButtonDown = false;
        return true;
    default:
        if (loc.m_SpecialMap.At(x, y).m_Present) {
            loc.RemoveSpecialObject(x, y);
            m_ButtonDown = false;
            return true;
        }
        // With no special object here, groups other than walls have nothing more to do with the
        // eraser.
        return group != OG_WALL;
    }
}

// The release adds no cell itself, so the wall's bounds come from the cells stored during the
// press and moves. Water and road drags just end.
void CEditor::FinishDrag(int group, uint16_t x, uint16_t y)
{
    if (group == OG_BIG) {
        SetUp_Big(x, y);
    } else if (group == OG_WALL && !m_DragCells.empty()) {
        // Starts from the first cell and widens, so the direction of the drag does not matter.
        // Both edge cells count, hence the + 1: cells (3, 4), (5, 4) and (5, 6) give left 3, top
        // 4, width 3 and height 3.
        int left = m_DragCells[0].x, top = m_DragCells[0].y, right = left, bottom = top;
        for (const qv::CPoint& c : m_DragCells) {
            left = std::min(left, static_cast<int>(c.x));
            top = std::min(top, static_cast<int>(c.y));
            right = std::max(right, static_cast<int>(c.x));
            bottom = std::max(bottom, static_cast<int>(c.y));
        }
        SetUp_Wall(qv::CRect(left, top, right - left + 1, bottom - top + 1));
    }
    m_DragCells.clear();
}

void CEditor::PlaceByGroup(int group, uint16_t x, uint16_t y, int value)
{
    switch (group) {
    case OG_ITEM:
        OnPlaceItem(x, y, value);
        break;
    case OG_NPC:
        OnPlaceNPC(x, y, value);
        break;
    case OG_MON:
        OnPlaceMonster(x, y, value);
        break;
    case OG_GATE:
        OnPlacePortal(x, y, value);
        break;
    case OG_SPEC:
        OnPlaceSpecial(x, y, value);
        break;
    case OG_SIGN:
        OnPlaceSign(x, y, value);
        break;
    case OG_DOOR:
        OnPlaceDoor(x, y, value);
        break;
    case OG_ALTARS:
        OnPlaceAltar(x, y, value);
        break;
    default: // the lodes (group 21) place nothing
        break;
    }
}

// A table entry is added to the cell before the dialog opens, so the dialog finds it among the
// cell's items; the properties entry opens the dialog on what is already there.
void CEditor::OnPlaceItem(uint16_t x, uint16_t y, int value)
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    if (value != EDITOR_PROPERTIES)
        loc->AddItem(x, y, CItem(m_SelectedObject, 1, 0, 0, 0, 0, 0, 0, 0));
    ShowItemPropsDialog();
}

void CEditor::OnPlaceNPC(uint16_t x, uint16_t y, int value)
{
    CLoc* loc = Loc();
    CGameContext* game = GameContext();
    if (!loc || !game)
        return;
    if (value == EDITOR_PROPERTIES) {
        const uint16_t occupant = loc->m_MonsterMap.At(x, y);
        // The marker test comes first so that GetMonster is not asked about an empty cell or the
        // hero's. An ordinary monster opens no dialog.
        const CMonster* creature = IsCreature(occupant) ? loc->GetMonster(x, y) : nullptr;
        if (creature && creature->Class() == CLASS_NPC)
            ShowNpcPropsDialog();
        return;
    }
    // Keeps the index into the monster table below within range.
    if (m_SelectedObject >= game->m_Info.monsters.size())
        return;
    // An occupied cell (the hero's or another creature's) keeps its occupant.
    if (loc->m_MonsterMap.At(x, y) != NO_MONSTER)
        return;
    const std::wstring name = game->m_Info.monsters[m_SelectedObject].name;
    try {
        // The script name is made from the table name: an entry named guard gets guard.k.
        CNpc npc(name, name + L".k", m_SelectedObject, x, y, AI_IDLE);
        loc->AddNPC(npc);
    } catch (const qv::CException& error) {
        // This failure ends the placement, whereas a script that does not parse goes on to the
        // dialog, where its name can be changed.
        MessageBox(L"NPC Properties", L"The NPC could not be added:\n" + error.GetShortMessage());
        return;
    } catch (const CScriptException& error) {
        MessageBox(L"NPC Properties", L"The NPC's script does not parse:\n" + error.GetShortMessage());
    }
    ShowNpcPropsDialog();
}

// An occupied cell keeps its occupant, as with NPCs, but no dialog follows.
void CEditor::OnPlaceMonster(uint16_t x, uint16_t y, int)
{
    CLoc* loc = Loc();
    if (!loc || loc->m_MonsterMap.At(x, y) != NO_MONSTER)
        return;
    loc->AddMonster(m_SelectedObject, x, y, AI_ATTACK, nullptr);
}

void CEditor::OnPlaceAltar(uint16_t x, uint16_t y, int)
{
    if (CLoc* loc = Loc())
        loc->AddSpecialObject(x, y, 5, 152, L"", 0);
}

// Closed windows are released before the early return, so that happens even when there is no hero
// to draw for.
void CEditor::Draw()
{
    ReleaseClosedWindows();
    CGameContext* game = GameContext();
    if (!game || !game->m_pHero)
        return;
    // Markers of an eraser drag use a different cell of the editor sheet from those of a wall
    // being built.
    const int cell = m_SelectedObject == EDITOR_ERASER ? 3 : 0;
    // Subtracting the view offset reverses the conversion made for the mouse: a cell in column 12
    // with m_ViewX at 5 is drawn in view column 7.
    for (const qv::CPoint& c : m_DragCells)
        m_Host->DrawSheetCell(ESH_EDITOR, cell, mapview::ScreenX(c.x - game->m_pHero->m_ViewX),
                              mapview::ScreenY(c.y - game->m_pHero->m_ViewY));
}
