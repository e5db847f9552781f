// The editor's dialogs of a cell's special object: portals (with the portals of their target
// location to choose from), monster generators, scripted triggers (whose missing script gets a
// default one), road signs (a string id of the game's strings, chosen from a filtered list) and
// doors.

#include "editor/CEditor.h"
#include "editor/TemporaryLocs.h"

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "QVLib/SafeFileWrite.h"
#include "QVLib/qvstring.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUICheckBox.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFileOpenDialog.h"
#include "engine/gui/IGUIListBox.h"
#include "engine/gui/IGUISkin.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui/IGUIWindow.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "windows/WindowHelpers.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/GameStruct.h"
#include "world/TWorldLocInfo.h"

#include <cstdio>
#include <memory>

using eng::gui::windowhelpers::Box;

namespace {

// Reads two bytes, low byte first, with no range check: both at and at + 1 must lie inside bytes.
// Callers therefore test the size before they read, as ShowGeneratorPropsDialog does with its 10
// bytes.
uint16_t ReadU16At(const std::vector<unsigned char>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Same byte order and precondition as ReadU16At, over four bytes: 63 00 01 00 (hex) gives
// 0x00010063. Each byte is widened to 32 unsigned bits before its shift, because a promoted int
// could not hold a high byte of 0x80 or more shifted by 24.
uint32_t ReadU32At(const std::vector<unsigned char>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

void PutU16(std::vector<unsigned char>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

// Appends the low half first, so the result is what ReadU32At reads back: 0x00010002 becomes 02 00
// 01 00. The records of generators and doors are built from these two helpers, field after field.
void PutU32(std::vector<unsigned char>& bytes, uint32_t value)
{
    PutU16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(bytes, static_cast<uint16_t>(value >> 16));
}

// A text rewritten in place: 4 bytes per character, the 16-bit unit in the first two; the other
// bytes keep what they held.
void RewriteText(TSpecialObject& object, const std::wstring& text)
{
    object.m_Bytes.resize(4 * text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the low 16 bits of a character are kept, whatever the width of wchar_t.
        const auto unit = static_cast<uint16_t>(text[i]);
        // The units lie two bytes apart from the start of the buffer. For a text of two characters
        // the buffer has 8 bytes and the units take bytes 0 to 3; bytes 4 to 7 keep their former
        // values, or are zero where resize has just added them.
        object.m_Bytes[2 * i] = static_cast<unsigned char>(unit & 0xFF);
        object.m_Bytes[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
}

} // namespace

// Portals

void CEditor::ShowPortalPropsDialog()
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(100, 100, 350, 200), L"Portal Properties", 33);
    env->addStaticText(L"Target location:", Box(10, 40, 130, 20), false, false, window, -1, false);
    env->addEditBox(L"", Box(10, 60, 250, 20), true, window, 34);
    env->addButton(Box(270, 60, 20, 20), window, 35, L"...");
    env->addStaticText(L"Target Object:", Box(10, 90, 130, 20), false, false, window, -1, false);
    env->addComboBox(Box(10, 110, 250, 20), window, 36);
    env->addButton(Box(70, 155, 80, 25), window, 37, L"OK");
    env->addButton(Box(210, 155, 80, 25), window, 38, L"Cancel");

    const TSpecialObject& special =
        loc->m_SpecialMap.At(static_cast<uint16_t>(m_CurrentCell.x), static_cast<uint16_t>(m_CurrentCell.y));
    // An empty cell, or one with another kind of object, leaves the fields blank. The text must be
    // set before the list is filled, since FillPortalCombo reads the target location from element
    // 34.
    if (special.m_Present && special.m_Type == SOT_PORTAL) {
        SetElementText(34, special.GetText());
        FillPortalCombo();
    }
    RunModal(window);
    // Closed by its title-bar button the dialog ran neither OK nor Cancel: the temporary picture
    // goes as Cancel takes it (after OK or Cancel the cell is empty already).
    EmptyCurrentCell();
}

// Loads the location named in element 34 and lists its portals in combo 36. It appends without
// clearing, so a caller that refills the list must clear the combo first, as OnBtnPortalBrowse
// does. Entry i of the combo belongs to m_PortalObjects[i] and m_PortalCells[i], and OnBtnPortalOK
// relies on that order.
void CEditor::FillPortalCombo()
{
    CGameContext* game = GameContext();
    auto* combo = Widget<eng::gui::IGUIComboBox>(36);
    const std::wstring text = ElementText(34);
    if (!game || !combo || text.empty() || !qv::ends_with(text, L".map"))
        return;
    // The target must be a file of the locations folder; one that does not load is named in a
    // message and lists nothing.
    if (!IsBareName(text) || !IsBareFileName(text)) {
        MessageBox(L"Portal Properties", L"The target location must be a bare file name: " + text);
        return;
    }
    // EnumLocationPortals passes load errors on after its own cleanup. The two exception types
    // caught here end in a message and two empty vectors, so the dialog stays usable with an empty
    // list.
    try {
        EnumLocationPortals(std::wstring(Dir_Maps) + text, m_PortalObjects, m_PortalCells);
    } catch (const qv::CException& error) {
        m_PortalObjects.clear();
        m_PortalCells.clear();
        MessageBox(L"Portal Properties", L"The target location could not be read:\n" + error.GetShortMessage());
        return;
    } catch (const CScriptException& error) {
        m_PortalObjects.clear();
        m_PortalCells.clear();
        MessageBox(L"Portal Properties", L"The target location could not be read:\n" + error.GetShortMessage());
        return;
    }
    // An entry reads as object name, cell, then the portal's own text, for example "Name (12, 5):
    // other.map". A picture number beyond the object table leaves the name out but still lists the
    // portal, which keeps the entries in step with the vectors. The first portal is preselected.
    for (size_t i = 0; i < m_PortalObjects.size(); ++i) {
        const TSpecialObject& portal = m_PortalObjects[i];
        std::wstring name;
        if (portal.m_Value < game->m_Info.objects.size())
            name = qv::up_first(game->m_Info.objects[portal.m_Value].name);
        wchar_t cell[64];
        std::swprintf(cell, 64, L" (%li, %li): ", static_cast<long>(m_PortalCells[i].x),
                      static_cast<long>(m_PortalCells[i].y));
        const int entry = combo->addItem((name + cell + portal.GetText()).c_str());
        if (i == 0)
            combo->setSelected(entry);
    }
}

// Loads the location at path into a temporary CLoc and collects its portals row by row. The two
// vectors are parallel: cells[i] is the cell of portals[i]. They receive copies, so they stay
// valid once the temporary location is deleted. Both are emptied before the load, so a failure
// leaves no results of an earlier call.
void CEditor::EnumLocationPortals(const std::wstring& path, std::vector<TSpecialObject>& portals,
                                  std::vector<qv::CPoint>& cells)
{
    portals.clear();
    cells.clear();
    CLoc* probe = new CLoc;
    try {
        // The temporary location borrows the world entry of the current one, and this has to be in
        // place before LoadFromFile runs.
        if (CGameContext* game = GameContext(); game && game->m_pCurLoc)
            probe->m_pWorldLoc = game->m_pCurLoc->m_pWorldLoc;
        // The location is held by a raw pointer, so a failing load must delete it here before the
        // exception goes on to the caller; the normal path deletes it at the end.
        probe->LoadFromFile(L"", path, true, false, true, false);
    } catch (...) {
        DeleteTemporaryLoc(probe);
        throw;
    }
    for (uint16_t y = 0; y < probe->m_Height; ++y)
        for (uint16_t x = 0; x < probe->m_Width; ++x) {
            const TSpecialObject& special = probe->m_SpecialMap.At(x, y);
            if (special.m_Present && special.m_Type == SOT_PORTAL) {
                portals.push_back(special);
                cells.emplace_back(x, y);
            }
        }
    DeleteTemporaryLoc(probe);
}

void CEditor::OnBtnPortalBrowse()
{
    const std::wstring file = ChooseLocationFile(L"Select Location...", Env()->getRootGUIElement());
    if (file.empty())
        return;
    // Only the file's name goes into the field. FillPortalCombo then looks for that name under
    // Dir_Maps, whichever folder the file was picked from.
    SetElementText(34, qv::GetFileTitleExt(file));
    if (auto* combo = Widget<eng::gui::IGUIComboBox>(36))
        combo->clear();
    FillPortalCombo();
}

// Stores the target location and the target portal's cell in the current cell's object. An empty
// cell gets a new portal, an existing portal is changed in place, and an object of another type is
// left alone.
void CEditor::OnBtnPortalOK()
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    auto* combo = Widget<eng::gui::IGUIComboBox>(36);
    const int selected = combo ? combo->getSelected() : -1;
    const std::wstring text = ElementText(34);
    // The parameter packs the target cell with y in the high and x in the low 16 bits: cell (12,
    // 5) gives 0x0005000C. With no portal selected, or no cell for the selected entry, it stays
    // 0xFFFFFFFF.
    uint32_t param = 0xFFFFFFFF;
    if (selected >= 0 && static_cast<size_t>(selected) < m_PortalCells.size())
        param = (static_cast<uint32_t>(m_PortalCells[selected].y) << 16) |
                static_cast<uint32_t>(m_PortalCells[selected].x & 0xFFFF);
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    TSpecialObject& special = loc->m_SpecialMap.At(x, y);
    if (!special.m_Present) {
        loc->AddPortal(m_SelectedObject, x, y, text, param);
    } else if (special.m_Type == SOT_PORTAL) {
        // A selection above 0xFFFD is not taken as a picture, so a portal edited in that state
        // keeps the one it has. The same limit holds for signs and doors.
        if (m_SelectedObject <= 0xFFFD)
            special.m_Value = m_SelectedObject;
        RewriteText(special, text);
        special.m_Param = param;
    }
}

// Generators

void CEditor::FillMonsterList(int elementId)
{
    CGameContext* game = GameContext();
    auto* combo = Widget<eng::gui::IGUIComboBox>(elementId);
    if (!game || !combo)
        return;
    for (const TMonsterInfo& monster : game->m_Info.monsters)
        combo->addItem(monster.name.c_str());
}

// Shows the amounts of the current cell's generator, or 3 and 4 where its bytes hold no complete
// record. The combos are filled before an entry is selected, and all of it before RunModal.
void CEditor::ShowGeneratorPropsDialog()
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(20, 20, 370, 220), L"Generator Properties", 39);
    eng::gui::IGUIComboBox* kinds = env->addComboBox(Box(20, 60, 200, 20), window, 40);
    eng::gui::IGUIComboBox* subjects = env->addComboBox(Box(20, 110, 200, 20), window, 41);
    env->addEditBox(L"", Box(250, 60, 100, 20), true, window, 42);
    env->addEditBox(L"", Box(250, 110, 100, 20), true, window, 43);
    env->addStaticText(L"Generator Type:", Box(20, 40, 100, 20), false, false, window, -1, false);
    env->addStaticText(L"Subject Type:", Box(20, 90, 100, 20), false, false, window, -1, false);
    env->addStaticText(L"Min Amount:", Box(250, 40, 100, 20), false, false, window, -1, false);
    env->addStaticText(L"Max Amount:", Box(250, 90, 100, 20), false, false, window, -1, false);
    env->addButton(Box(70, 170, 100, 25), window, 44, L"OK");
    env->addButton(Box(200, 170, 100, 25), window, 45, L"Cancel");

    TSpecialObject& special =
        loc->m_SpecialMap.At(static_cast<uint16_t>(m_CurrentCell.x), static_cast<uint16_t>(m_CurrentCell.y));
    special.m_Position = 0;
    uint16_t minimum = 3, maximum = 4;
    // A generator's record is 10 bytes: the kind in bytes 0 to 3, the subject in 4 and 5, the
    // minimum in 6 and 7, the maximum in 8 and 9. A shorter buffer is not read at all, and a kind
    // of 0 leaves the default amounts. m_Position ends up just past the record.
    if (special.m_Bytes.size() >= 10) {
        const uint32_t kind = ReadU32At(special.m_Bytes, 0);
        special.m_Position = 10;
        if (kind != 0) {
            minimum = ReadU16At(special.m_Bytes, 6);
            maximum = ReadU16At(special.m_Bytes, 8);
        }
    }
    SetElementText(42, std::to_wstring(minimum));
    SetElementText(43, std::to_wstring(maximum));
    kinds->addItem(L"Monster Firecamp");
    kinds->addItem(L"Monster Encounter");
    FillMonsterList(41);
    kinds->setSelected(0);
    subjects->setSelected(0);
    RunModal(window);
    // Closed by its title-bar button the dialog ran neither OK nor Cancel: the temporary picture
    // goes as Cancel takes it (after OK or Cancel the cell is empty already).
    EmptyCurrentCell();
}

// Returns false only when an amount does not parse; the object is untouched then, because both
// amounts are read before anything is written. Every other path returns true, including the one
// with no location.
bool CEditor::OnBtnGeneratorOK()
{
    CLoc* loc = Loc();
    if (!loc)
        return true;
    auto* kinds = Widget<eng::gui::IGUIComboBox>(40);
    auto* subjects = Widget<eng::gui::IGUIComboBox>(41);
    // Kinds count from 1 while the combo counts from 0: the first entry gives 1 and the second 2.
    // Zero is left for no selection, the same value that ShowGeneratorPropsDialog takes as a
    // record without amounts.
    const uint32_t kind = kinds && kinds->getSelected() >= 0 ? static_cast<uint32_t>(kinds->getSelected() + 1) : 0;
    const uint16_t subject =
        subjects && subjects->getSelected() >= 0 ? static_cast<uint16_t>(subjects->getSelected()) : 0;
    uint16_t minimum = 0, maximum = 0;
    if (!ReadElementU16(42, minimum) || !ReadElementU16(43, maximum)) {
        MessageBox(L"Generator Properties", L"The amounts must be whole numbers from 0 to 65535.");
        return false;
    }
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    TSpecialObject& special = loc->m_SpecialMap.At(x, y);
    if (!special.m_Present) {
        loc->AddGenerator(x, y, static_cast<EGeneratorType>(kind), subject, minimum, maximum);
    } else if (special.m_Type == SOT_GENERATOR) {
        special.m_Value = kind == GT_FIRECAMP ? 99 : 0;
        special.m_Param = 0;
        // The record is rebuilt from nothing in the order ShowGeneratorPropsDialog reads it. Kind
        // 1, subject 2 and amounts 3 and 4 give 01 00 00 00 02 00 03 00 04 00. Changing the order
        // or width of a field here breaks the offsets used there.
        special.m_Bytes.clear();
        PutU32(special.m_Bytes, kind);
        PutU16(special.m_Bytes, subject);
        PutU16(special.m_Bytes, minimum);
        PutU16(special.m_Bytes, maximum);
        special.m_Position = 0;
    }
    return true;
}

// Triggers

void CEditor::ShowTriggerPropsDialog()
{
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(100, 100, 300, 140), L"Trigger Properties", 17);
    env->addStaticText(L"Script:", Box(10, 55, 40, 20), false, false, window, -1, false);
    env->addEditBox(L"trigger.k", Box(50, 55, 130, 20), true, window, 18);
    env->addButton(Box(100, 105, 80, 25), window, 19, L"OK");
    env->addButton(Box(200, 105, 80, 25), window, 20, L"Cancel");
}

// Places or renames the trigger first and then makes sure its script file exists. Returns false
// only for a refused file name, before anything has changed. A script that cannot be written is
// reported, but the trigger stays and the result is still true.
bool CEditor::OnBtnTriggerOK()
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return true;
    const std::wstring script = ElementText(18);
    // The script becomes a file under the scripts folder: only a bare file name is taken.
    if (!IsBareName(script) || !IsBareFileName(script)) {
        MessageBox(L"Trigger Properties", L"The script must be a bare file name (no folders): " + script);
        return false;
    }
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    // At has to be kept from a cell outside the map. The result is true here, since another file
    // name would not help.
    if (x >= loc->m_Width || y >= loc->m_Height) {
        MessageBox(L"Trigger Properties", L"The trigger's cell is no longer inside the location.");
        return true;
    }
    TSpecialObject& special = loc->m_SpecialMap.At(x, y);
    if (!special.m_Present)
        loc->AddSpecialObject(x, y, 6, 0, script, 0);
    else if (special.m_Type == SOT_TRIGGER)
        RewriteText(special, script);

    const std::wstring path = std::wstring(Dir_Scripts) + script;
    // A script already on disk is left as it is, so several triggers can share one file.
    if (qv::FileExists(path.c_str()))
        return true;
    const std::wstring uid = loc->m_pWorldLoc ? loc->m_pWorldLoc->m_UID : std::wstring();
    wchar_t line[512];
    // The generated script is one line that names this trigger's location and cell, ready to be
    // used: for cell (12, 5) it ends in 12, 5). It is written behind comment slashes.
    std::swprintf(line, 512, L"// DeactivateSpecial (\"%ls\", %i, %i)\r\n\r\n", uid.c_str(), static_cast<int>(x),
                  static_cast<int>(y));
    std::string bytes;
    qv::UTF8Encode(line, bytes);
    try {
        // Plain UTF-8: the script reader takes a byte-order mark for part of the first word.
        if (qv::WriteNewFile(path, bytes, L"CEditorSpecials.cpp", L"OnBtnTriggerOK"))
            game->ImportantMsg(L"No script has been found for the object. A default script has been generated.",
                               false);
    } catch (const qv::CException& error) {
        MessageBox(L"Trigger Properties", L"The trigger's script could not be created:\n" + error.GetShortMessage());
    }
    return true;
}

// Road signs

void CEditor::ShowRoadsignPropsDialog(const std::wstring& tag)
{
    // The filter starts switched on for a new sign and for a tag that contains STR_SIGN. For any
    // other tag it starts off, since the list would otherwise leave out the current tag and it
    // could not be preselected below.
    const bool filtered = qv::is_string_empty(tag.c_str()) || qv::contains(tag, L"STR_SIGN", false);
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(170, 105, 400, 355), L"Roadsign Properties", 46);
    env->addStaticText(L"String Tag:", Box(5, 25, 100, 20), false, false, window, -1, false);
    eng::gui::IGUIListBox* list = env->addListBox(Box(5, 45, 265, 165), window, 47, false);
    env->addCheckBox(filtered, Box(5, 245, 110, 20), window, 51, L"Filter \"STR_SIGN\"");
    env->addEditBox(L"", Box(5, 290, 265, 20), true, window, 50);
    env->addStaticText(L"Additional Filter:", Box(5, 270, 80, 20), false, false, window, -1, false);
    env->addStaticText(L"Preview:", Box(275, 25, 100, 20), false, false, window, -1, false);
    env->addStaticText(L"", Box(5, 215, 265, 20), true, false, window, 49, true);
    // The skin's font: the editor does not reach the game's fonts.
    eng::gui::IGUIFont* font = env->getSkin() ? env->getSkin()->getFont() : nullptr;
    auto* preview = new eng::gui::CGUITextBox(font, L"", env, Box(275, 45, 115, 165), window, 48, true, 10);
    // Gives up the reference that came with new; the parent window holds its own and keeps the
    // text box alive.
    preview->drop();
    env->addButton(Box(175, 325, 100, 20), window, 52, L"OK");
    env->addButton(Box(285, 325, 100, 20), window, 53, L"Cancel");

    // The list is filled from the states of check box 51 and edit box 50, so both must exist by
    // now. Only after that can the current tag be searched for and selected.
    UpdateRoadsignTagList();
    if (!qv::is_string_empty(tag.c_str()))
        for (eng::u32 i = 0; i < list->getItemCount(); ++i)
            if (qv::equals(list->getListItem(static_cast<int>(i)), tag, false)) {
                list->setSelected(static_cast<int>(i));
                break;
            }
    // Brings the tag field and the preview in line with the selection just made; with nothing
    // selected, both are emptied.
    OnListRoadsignTagChanged();
    RunModal(window);
    // Closed by its title-bar button the dialog ran neither OK nor Cancel: the temporary picture
    // goes as Cancel takes it (after OK or Cancel the cell is empty already).
    EmptyCurrentCell();
}

// Collects the active filters and refills the list with them. The refill does not touch element
// 49, so the tag that OK would store stays until OnListRoadsignTagChanged runs.
void CEditor::UpdateRoadsignTagList()
{
    std::vector<std::wstring> filters;
    auto* check = Widget<eng::gui::IGUICheckBox>(51);
    if (check && check->isChecked())
        filters.push_back(L"STR_SIGN");
    const std::wstring extra = ElementText(50);
    if (!qv::is_string_empty(extra.c_str()))
        filters.push_back(extra);
    FillTagList(47, filters);
}

// Lists the string ids that contain all of the filters; an empty filter list lets every id
// through. "(none)" comes first and is there even when the game's strings are not loaded, so an
// empty tag can still be chosen.
void CEditor::FillTagList(int elementId, const std::vector<std::wstring>& filters)
{
    auto* list = Widget<eng::gui::IGUIListBox>(elementId);
    CGameContext* game = GameContext();
    if (!list)
        return;
    list->clear();
    list->addItem(L"(none)");
    if (!game || !game->m_pStrings)
        return;
    for (const auto& entry : game->m_pStrings->GetIds()) {
        bool match = true;
        for (const std::wstring& filter : filters)
            match = match && qv::contains(entry.first, filter, false);
        if (match)
            list->addItem(entry.first.c_str());
    }
}

// Copies the selected id to element 49 and its string to the preview in element 48. "(none)" and
// no selection both empty the two, so OnBtnRoadsignOK, which reads only element 49, stores an
// empty tag for them.
void CEditor::OnListRoadsignTagChanged()
{
    auto* list = Widget<eng::gui::IGUIListBox>(47);
    CGameContext* game = GameContext();
    const int selected = list ? list->getSelected() : -1;
    std::wstring id;
    if (selected >= 0 && list->getListItem(selected))
        id = list->getListItem(selected);
    if (id.empty() || qv::equals(id, L"(none)", false)) {
        SetElementText(49, L"");
        SetElementText(48, L"");
        return;
    }
    SetElementText(49, id);
    SetElementText(48, game && game->m_pStrings ? game->m_pStrings->GetString(id) : std::wstring());
}

void CEditor::OnBtnRoadsignOK()
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    const std::wstring tag = ElementText(49);
    const uint16_t x = static_cast<uint16_t>(m_CurrentCell.x), y = static_cast<uint16_t>(m_CurrentCell.y);
    TSpecialObject& special = loc->m_SpecialMap.At(x, y);
    if (!special.m_Present) {
        loc->AddRoadSign(x, y, m_SelectedObject, tag);
    } else if (special.m_Type == SOT_SIGN) {
        if (m_SelectedObject <= 0xFFFD)
            special.m_Value = m_SelectedObject;
        // Clearing first makes RewriteText start from an empty buffer, so the bytes it does not
        // write are zero. Portals and triggers skip this and keep their old bytes there.
        special.m_Bytes.clear();
        special.m_Position = 0;
        RewriteText(special, tag);
    }
}

// In properties mode only an existing sign opens the dialog, with its tag. Otherwise a temporary
// picture is put in the cell for as long as the dialog is open. The dialog works on m_CurrentCell
// and not on x and y, so both must name the same cell.
void CEditor::OnPlaceSign(uint16_t x, uint16_t y, int value)
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    const TSpecialObject& special = loc->m_SpecialMap.At(x, y);
    if (value == EDITOR_PROPERTIES) {
        if (special.m_Present && special.m_Type == SOT_SIGN)
            ShowRoadsignPropsDialog(special.GetText());
        return;
    }
    loc->m_ObjectMap.At(x, y) = 114;
    ShowRoadsignPropsDialog(L"");
}

// Doors

void CEditor::ShowDoorPropsDialog(bool closed, bool locked, int keyEntry, int trapType)
{
    CGameContext* game = GameContext();
    if (!game)
        return;
    eng::gui::IGUIEnvironment* env = Env();
    eng::gui::IGUIWindow* window = OpenDialog(qv::CRect(40, 50, 450, 240), L"Door Properties", 54);
    env->addStaticText(L"Matching Key:", Box(10, 40, 130, 20), false, false, window, -1, false);
    eng::gui::IGUIComboBox* keys = env->addComboBox(Box(10, 65, 430, 20), window, 55);
    env->addCheckBox(locked, Box(10, 90, 130, 20), window, 58, L"Locked");
    env->addCheckBox(closed, Box(10, 115, 130, 20), window, 59, L"Closed");
    env->addStaticText(L"Trap Type:", Box(10, 140, 130, 20), false, false, window, -1, false);
    eng::gui::IGUIComboBox* traps = env->addComboBox(Box(10, 165, 200, 20), window, 60);
    env->addButton(Box(180, 205, 80, 25), window, 56, L"OK");
    env->addButton(Box(300, 205, 80, 25), window, 57, L"Cancel");

    keys->addItem(L"(none)");
    for (const TItemInfo& type : game->m_Info.items)
        keys->addItem(qv::up_first(type.name).c_str());
    traps->addItem(L"(none)");
    if (game->m_pStrings) {
        // The four trap names are taken from consecutive numeric ids, starting at the id of the
        // first. Inserting another string among them would shift the names shown here.
        const int first = game->m_pStrings->GetIntID(L"STR_TRAP_NAME_EXPLODE");
        for (int i = 0; i < 4; ++i)
            traps->addItem(game->m_pStrings->GetString(first + i).c_str());
    }
    keys->setMaxVisibleItems(17);
    // An entry equal to the number of items is valid, because "(none)" in front moves the last
    // item to that index. Anything beyond it, or negative, selects "(none)". The trap is shifted
    // by one in the same way, so -1 becomes entry 0.
    keys->setSelected(keyEntry < 0 || static_cast<size_t>(keyEntry) > game->m_Info.items.size() ? 0 : keyEntry);
    traps->setSelected(trapType + 1 >= 0 && trapType + 1 < static_cast<int>(traps->getItemCount()) ? trapType + 1 : 0);
    RunModal(window);
    // Closed by its title-bar button the dialog ran neither OK nor Cancel: the temporary picture
    // goes as Cancel takes it (after OK or Cancel the cell is empty already).
    EmptyCurrentCell();
}

// Turns the current cell's object into a door from the state of the widgets. The flags start from
// the stored ones: bit 0 is closed, bit 1 locked and bit 2 trapped, and the higher bits pass
// through unchanged.
void CEditor::OnBtnDoorOK()
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return;
    TSpecialObject& door =
        loc->m_SpecialMap.At(static_cast<uint16_t>(m_CurrentCell.x), static_cast<uint16_t>(m_CurrentCell.y));
    door.m_Type = SOT_DOOR;
    uint32_t flags = door.m_Param >> 16;
    // The old state must be kept before the flags change, since the picture step below depends on
    // whether the door was closed.
    const bool wasClosed = (flags & 1) != 0;
    const bool newPicture = m_SelectedObject <= 0xFFFD;
    if (newPicture)
        door.m_Value = m_SelectedObject;

    auto* keys = Widget<eng::gui::IGUIComboBox>(55);
    const int entry = keys ? keys->getSelected() : -1;
    // 0xFFFE stands for no key. Entry 1 is item 0, so the entry goes down by one, and OnPlaceDoor
    // adds the one back.
    uint16_t key = 0xFFFE;
    if (entry > 0 && static_cast<size_t>(entry) <= game->m_Info.items.size())
        key = static_cast<uint16_t>(entry - 1);

    auto* locked = Widget<eng::gui::IGUICheckBox>(58);
    if (locked && locked->isChecked())
        flags |= 2;
    else
        flags &= ~2u;
    // The open picture is the closed one plus 2, and a newly selected picture counts as the closed
    // one. Selecting 200 gives 200 for a closed door and 202 for an open one. Without a new
    // picture the value moves only when the state changes: an open door at 202 goes to 200 when
    // closed, and an open door left open stays at 202.
    auto* closed = Widget<eng::gui::IGUICheckBox>(59);
    if (closed && closed->isChecked()) {
        flags |= 1;
        if (!wasClosed && !newPicture)
            door.m_Value = static_cast<uint16_t>(door.m_Value - 2);
    } else if (wasClosed || newPicture) {
        flags &= ~1u;
        door.m_Value = static_cast<uint16_t>(door.m_Value + 2);
    }

    door.m_Position = 0;
    auto* traps = Widget<eng::gui::IGUIComboBox>(60);
    const int trap = traps ? traps->getSelected() : -1;
    door.m_Bytes.clear();
    // A trap is stored as its number from 0 in four bytes, followed by a single 1. Entry 3 gives
    // 02 00 00 00 01. Without a trap the bytes stay empty and the flag is cleared, so flag and
    // bytes always agree.
    if (trap >= 1 && trap <= 4) {
        flags |= 4;
        PutU32(door.m_Bytes, static_cast<uint32_t>(trap - 1));
        door.m_Bytes.push_back(1);
    } else {
        flags &= ~4u;
    }
    // Flags go in the high 16 bits and the key in the low ones: a closed, locked door without a
    // trap whose key is item 5 gives 0x00030005.
    door.m_Param = (flags << 16) | key;
    door.m_Present = 1;
    door.m_Position = 0;
}

// The placements that open these dialogs

void CEditor::OnPlacePortal(uint16_t x, uint16_t y, int value)
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    if (value == EDITOR_PROPERTIES) {
        const TSpecialObject& special = loc->m_SpecialMap.At(x, y);
        if (special.m_Present && special.m_Type == SOT_PORTAL)
            ShowPortalPropsDialog();
        return;
    }
    // The selected object is shown in the cell while the dialog runs; ShowPortalPropsDialog
    // empties the cell again when it ends.
    loc->m_ObjectMap.At(x, y) = m_SelectedObject;
    ShowPortalPropsDialog();
}

void CEditor::OnPlaceSpecial(uint16_t x, uint16_t y, int value)
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    const TSpecialObject& special = loc->m_SpecialMap.At(x, y);
    if (value == EDITOR_PROPERTIES) {
        if (special.m_Present && special.m_Type == SOT_GENERATOR)
            ShowGeneratorPropsDialog();
        else if (special.m_Present && special.m_Type == SOT_TRIGGER)
            ShowTriggerPropsDialog();
        return;
    }
    // The three fixed entries follow the eraser and the properties entry.
    switch (m_ObjectPanel->GetSelected()) {
    case 2:
    case 3:
        loc->m_ObjectMap.At(x, y) = 99;
        ShowGeneratorPropsDialog();
        break;
    case 4:
        ShowTriggerPropsDialog();
        break;
    default:
        break;
    }
}

// Unpacks the door's stored state into the arguments of ShowDoorPropsDialog, the reverse of what
// OnBtnDoorOK packs. An empty cell starts as a closed, unlocked door with no key and no trap.
void CEditor::OnPlaceDoor(uint16_t x, uint16_t y, int value)
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    TSpecialObject& special = loc->m_SpecialMap.At(x, y);
    if (value == EDITOR_PROPERTIES && !(special.m_Present && special.m_Type == SOT_DOOR))
        return;
    bool closed = true, locked = false;
    int keyEntry = 0, trap = -1;
    if (special.m_Present) {
        const uint32_t flags = special.m_Param >> 16;
        closed = (flags & 1) != 0;
        locked = (flags & 2) != 0;
        const uint16_t key = static_cast<uint16_t>(special.m_Param & 0xFFFF);
        keyEntry = key == 0xFFFE ? 0 : key + 1;
        // A door with the trap flag but no more than four bytes is shown with the first trap.
        // Otherwise the number is read from the first four bytes and m_Position moves past the
        // whole five-byte record.
        if (flags & 4) {
            special.m_Position = 0;
            trap = 0;
            if (special.m_Bytes.size() > 4) {
                trap = static_cast<int>(ReadU32At(special.m_Bytes, 0));
                special.m_Position = 5;
            }
        }
    }
    if (value != EDITOR_PROPERTIES)
        loc->m_ObjectMap.At(x, y) = 13;
    ShowDoorPropsDialog(closed, locked, keyEntry, trap);
}
