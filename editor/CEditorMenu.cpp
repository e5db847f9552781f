// The editor's menu bar and its file and tool commands.

#include "editor/CEditor.h"
#include "editor/CValidator.h"

#include "QVLib/FileNames.h"
#include "QVLib/CRandomGenerator.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/IEngineDevice.h"
#include "engine/SEvent.h"
#include "engine/engString.h"
#include "engine/gui/CGUIFileOpenDialog.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIContextMenu.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFileOpenDialog.h"
#include "engine/gui/IGUIWindow.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "world/CGameContext.h"
#include "world/CGenesis.h"
#include "world/CLoc.h"

#include <algorithm>
#include <ctime>
#include <iostream>

namespace {

// Builds the menu bar from a static table and runs the command of the entry that was picked.
// CreateEditorMenu gives each entry its EMenuCommand value, and OnMenuEvent reads that value back
// from the menu and calls the matching handler. Loading and saving share m_FileTitle: LoadMap and
// GetSavedFileName set it, and SaveFile writes under it, asking for a name when it is empty. New,
// Open and Exit ask for confirmation before the current location is given up, and both generators
// clear the map before they build on it.
enum EMenuCommand : int {
    MC_NEW = 0,
    MC_OPEN = 1,
    MC_SAVE = 2,
    MC_SAVEAS = 3,
    MC_PROPERTIES = 4,
    MC_EXIT = 5,
    MC_UNDO = 6,
    MC_REDO = 7,
    MC_TOOLBAR = 8,
    MC_REPARSE = 9,
    MC_VALIDATE = 10,
    MC_CLEAR = 11,
    MC_GENERATE = 12,
    MC_DUNGEON = 13,
};

// One entry of a menu: its caption (a string id, or the caption itself when literal), its command;
// a null caption is a separator.
struct TMenuEntry {
    const wchar_t* caption;
    int command;
    bool literal;
};

struct TMenu {
    const wchar_t* caption;
    std::vector<TMenuEntry> entries;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The order of the rows is the order on screen.
const std::vector<TMenu>& MenuTable()
{
    static const std::vector<TMenu> menus = {
        {L"STR_MENU_FILE",
         {{L"STR_MENU_NEWFILE", MC_NEW, false},
          {L"STR_MENU_OPENFILE", MC_OPEN, false},
          {L"STR_MENU_SAVEFILE", MC_SAVE, false},
          {L"STR_MENU_SAVEFILEAS", MC_SAVEAS, false},
          {nullptr, -1, false},
          {L"STR_MENU_PROPERTIES", MC_PROPERTIES, false},
          {nullptr, -1, false},
          {L"STR_MENU_EXIT", MC_EXIT, false}}},
        {L"STR_MENU_EDIT", {{L"STR_MENU_UNDO", MC_UNDO, false}, {L"STR_MENU_REDO", MC_REDO, false}}},
        {L"STR_MENU_VIEW", {{L"STR_MENU_VIEW_TOOLBAR", MC_TOOLBAR, false}}},
        {L"STR_MENU_TOOLS",
         {{L"STR_MENU_REPARSE", MC_REPARSE, false},
          {nullptr, -1, false},
          {L"STR_MENU_VALIDATE", MC_VALIDATE, false},
          {nullptr, -1, false},
          {L"Clear Location", MC_CLEAR, true},
          {L"Generate Location", MC_GENERATE, true},
          {L"Generate Dungeon", MC_DUNGEON, true}}},
    };
    return menus;
}

constexpr const wchar_t* SaveCaption = L"Save Location";
constexpr const wchar_t* NotSaved = L"File has NOT been saved.";
constexpr const wchar_t* MapExtension = L".map";

} // namespace

void CEditor::CreateEditorMenu()
{
    eng::gui::IGUIEnvironment* env = Env();
    m_Menu = env->addMenu(nullptr, -1);
    m_Menu->setRelativePosition(eng::core::rect<int>(5, 15, 305, 45));
    m_Menu->updateAbsolutePosition();
    for (const TMenu& menu : MenuTable()) {
        // The item is added with a submenu, and the index it returns is how that submenu is
        // fetched on the next line.
        const int index = m_Menu->addItem(Text(menu.caption).c_str(), -1, true, true);
        eng::gui::IGUIContextMenu* sub = m_Menu->getSubMenu(index);
        if (!sub)
            continue;
        for (const TMenuEntry& entry : menu.entries) {
            if (!entry.caption)
                sub->addSeparator();
            else
                sub->addItem(entry.literal ? entry.caption : Text(entry.caption).c_str(), entry.command, true, false);
        }
    }
}

// Returns true when a command was run. An event whose caller is not a menu, a menu with no
// selection and a command without a case here all return false.
bool CEditor::OnMenuEvent(const eng::SEvent& event)
{
    auto* menu = dynamic_cast<eng::gui::IGUIContextMenu*>(event.Gui.Caller);
    if (!menu)
        return false;
    const int selected = menu->getSelectedItem();
    if (selected < 0)
        return false;
    // The command id decides, not the row, since separators and separate menus make the two
    // differ: Properties is the sixth entry of the file menu but carries command 4.
    switch (menu->getItemCommandId(selected)) {
    case MC_NEW:
        OnMenuFileNew();
        return true;
    case MC_OPEN:
        OnMenuFileOpen();
        return true;
    case MC_SAVE:
        SaveFile(false);
        return true;
    case MC_SAVEAS:
        SaveFile(true);
        return true;
    case MC_PROPERTIES:
        ShowLocPropsDialog();
        return true;
    case MC_EXIT:
        OnMenuFileExit();
        return true;
    case MC_TOOLBAR:
        OnMenuViewToolbar();
        return true;
    case MC_REPARSE:
        OnMenuToolsReparseScripts();
        return true;
    case MC_VALIDATE:
        OnMenuToolsValidate();
        return true;
    case MC_CLEAR:
        OnMenuToolsClearMap();
        return true;
    case MC_GENERATE:
        OnMenuToolsGenerate();
        return true;
    case MC_DUNGEON:
        OnMenuToolsDungeon();
        return true;
    default:
        return false;
    }
}

// Shows a modal question and returns the answer, so callers can test it in an if. A box that could
// not be created counts as a refusal, and the answer is read before the box is dropped.
bool CEditor::Confirm(const wchar_t* caption, const wchar_t* text)
{
    eng::gui::IGUIWindow* box = Env()->addMessageBox(caption, text, true, eng::gui::EMBF_YES | eng::gui::EMBF_CANCEL,
                                                     nullptr, -1, eng::video::SColor(0));
    if (!box)
        return false;
    const int answer = box->getReturnValue();
    box->drop();
    return answer != eng::gui::EGET_MESSAGEBOX_CANCEL;
}

void CEditor::MessageBox(const wchar_t* caption, const std::wstring& text)
{
    // Error texts carry CR LF; the box breaks at LF and would show each CR as a glyph.
    std::wstring shown = text;
    // remove only moves the kept characters to the front; erase then cuts off the leftover tail. A
    // text of A, CR, LF, B ends up as A, LF, B.
    shown.erase(std::remove(shown.begin(), shown.end(), L'\r'), shown.end());
    if (eng::gui::IGUIWindow* box = Env()->addMessageBox(caption, shown.c_str(), true, eng::gui::EMBF_OK, nullptr, -1,
                                                         eng::video::SColor(0)))
        box->drop();
}

void CEditor::OnMenuFileNew()
{
    if (Confirm(L"New Location...", L"Are you sure to create a new location? The current location will be lost..."))
        New();
}

void CEditor::OnMenuFileOpen()
{
    if (!Confirm(L"Open Location...",
                 L"Are you sure to open another location? The current location will be lost..."))
        return;
    const std::wstring file = ChooseLocationFile(L"Open Location...", nullptr);
    if (!file.empty())
        LoadMap(file);
}

// An empty result means that no file was chosen, whether the dialog was cancelled, could not be
// created or was still open, so callers need only one test.
std::wstring CEditor::ChooseLocationFile(const wchar_t* title, eng::gui::IGUIElement* parent)
{
    const std::string start = qv::UnicodeToStr(Dir_Maps);
    eng::gui::IGUIFileOpenDialog* dialog = Env()->addFileOpenDialog(title, true, parent, -1, start.c_str());
    if (!dialog)
        return std::wstring();
    // The dialog's own events end on its modal screen: what it chose is read from the dialog
    // after its loop. A dialog still open (the device stopped under it) chose nothing.
    const auto* concrete = dynamic_cast<const eng::gui::CGUIFileOpenDialog*>(dialog);
    const bool chosen = concrete && concrete->m_cancelled == 0 && !dialog->getParent();
    // The name is copied into a string of its own before the dialog that holds it is dropped.
    std::wstring file = chosen && dialog->getFilename() ? dialog->getFilename() : L"";
    dialog->drop();
    return file;
}

// Reads the file twice: first into a throwaway location to see whether it loads, then into the
// real one. Returns true only if both succeed.
bool CEditor::LoadMap(const std::wstring& path)
{
    CGameContext* game = GameContext();
    CLoc* loc = Loc();
    if (!game || !loc)
        return false;
    // Shows the reason and returns false, so each failing path can report and leave in a single
    // return.
    const auto refuse = [&](const std::wstring& text) {
        MessageBox(L"Open Location...", L"The location has NOT been opened:\n" + text);
        return false;
    };
    // A file that does not load leaves the current location as it is.
    try {
        CLoc probe;
        // The probe is given the same world entry, and both loads use the same arguments, so the
        // trial runs under the conditions of the real load. Change the two calls together.
        probe.m_pWorldLoc = loc->m_pWorldLoc;
        probe.LoadFromFile(L"", path, true, false, true, false);
    } catch (const qv::CException& error) {
        return refuse(error.GetShortMessage());
    } catch (const CScriptException& error) {
        return refuse(error.GetShortMessage());
    }
    // The old location is torn down only now, after the probe has shown that the file loads.
    loc->DestroyLoc();
    try {
        loc->LoadFromFile(L"", path, true, false, true, false);
    } catch (const qv::CException& error) {
        // The old location is already gone and the new one may be half read, so a fresh location
        // is set up before the error is shown.
        New();
        return refuse(error.GetShortMessage());
    } catch (const CScriptException& error) {
        New();
        return refuse(error.GetShortMessage());
    }
    // These steps rely on the loaded map: the hero needs its cells and the automap its size. The
    // title is set last, so a file that failed to load never becomes the target of the next save.
    PlaceHero(true);
    game->SetUpAutoMap(loc->m_Width, loc->m_Height);
    m_FileTitle = qv::GetFileTitleExt(path);
    return true;
}

// Accepts a name without slashes that has something other than dots in front of the extension.
// "cave.map" passes with the stem "cave"; ".map" leaves an empty stem and ".." nothing but dots,
// so both are refused. The NPC dialog checks script names with it too.
bool CEditor::IsBareFileName(const std::wstring& title)
{
    if (title.empty() || title.find_first_of(L"/\\") != std::wstring::npos)
        return false;
    std::wstring stem = title;
    if (qv::ends_with(stem, MapExtension))
        stem.erase(stem.size() - 4);
    return stem.find_first_not_of(L'.') != std::wstring::npos;
}

bool CEditor::GetSavedFileName()
{
    // Starts as true, so that an input box that never appeared counts as cancelled.
    bool cancelled = true;
    eng::core::string<wchar_t> result;
    eng::gui::IGUIWindow* box =
        Env()->addInputBox(SaveCaption, L"Enter file name for the saved location:", eng::core::vector2d<int>(100, 100),
                           eng::core::dimension2d<int>(380, 190), cancelled, result, nullptr, L"");
    if (box)
        box->drop();
    if (cancelled)
        return false;
    const std::wstring title = result.c_str();
    // Only a bare file name: the file lands in the locations folder and nowhere else.
    if (!IsBareFileName(title)) {
        MessageBox(SaveCaption, NotSaved);
        return false;
    }
    // The stored title changes only once the name has been accepted; after a cancel or a bad name
    // the earlier title still stands. "cave" becomes "cave.map", while "cave.map" stays as typed.
    m_FileTitle = title;
    if (!qv::ends_with(m_FileTitle, MapExtension))
        m_FileTitle += MapExtension;
    return true;
}

void CEditor::SaveFile(bool saveAs)
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    // Asks for a name on Save As, or when the location has none yet; a plain save of a named
    // location goes straight on. No accepted name means nothing is changed or written.
    if ((saveAs || m_FileTitle.empty()) && !GetSavedFileName())
        return;
    // Explored marks and the hero's marker belong to a running game, not to the stored location.
    // They are cleared in the location itself before it is written, so the file carries neither.
    for (uint16_t y = 0; y < loc->m_Height; ++y)
        for (uint16_t x = 0; x < loc->m_Width; ++x) {
            loc->m_ExploredMap.At(x, y) = 0;
            if (loc->m_MonsterMap.At(x, y) == HERO_MARKER)
                loc->m_MonsterMap.At(x, y) = NO_MONSTER;
        }
    try {
        loc->SaveToFile(std::wstring(Dir_Maps) + m_FileTitle, true);
    } catch (const qv::CException& error) {
        MessageBox(SaveCaption, std::wstring(NotSaved) + L"\n" + error.GetShortMessage());
    }
}

void CEditor::OnMenuFileExit()
{
    if (!Confirm(L"Exit Editor...", L"Are you sure to leave the editor? The current location will be lost..."))
        return;
    if (CGameContext* game = GameContext())
        game->ChangeState(GS_MAINMENU);
}

void CEditor::OnMenuViewToolbar()
{
    if (eng::gui::IGUIElement* toolbar = Env()->getRootGUIElement()->getElementFromId(EDITOR_TOOLBAR_ID, true))
        toolbar->setVisible(!toolbar->isVisible());
}

// Each script is parsed in a try block of its own, so one bad script does not keep the rest from
// being reparsed. The errors are collected, one after the other, and shown in a single box at the
// end.
void CEditor::OnMenuToolsReparseScripts()
{
    CGameContext* game = GameContext();
    if (!game)
        return;
    std::wstring failures;
    for (CNpc* npc : game->m_NPCs) {
        if (!npc)
            continue;
        try {
            npc->ReparseScript(false, false);
        } catch (const CScriptException& error) {
            failures += error.GetShortMessage() + L"\n";
        } catch (const qv::CException& error) {
            failures += error.GetShortMessage() + L"\n";
        }
    }
    if (failures.empty())
        game->ImportantMsg(L"All scripts for this location have been reparsed.", false);
    else
        MessageBox(L"Reparse Scripts", L"These scripts could not be reparsed:\n" + failures);
}

// Needs the configuration as well as a current location. The results dialog opens only if the
// check ran to its end; an exception is reported instead.
void CEditor::OnMenuToolsValidate()
{
    CGameContext* game = GameContext();
    if (!game || !game->m_pConfig || !game->m_pCurLoc)
        return;
    CValidator validator(*game->m_pConfig);
    try {
        validator.ValidateLoc(game->m_pCurLoc, false, false);
    } catch (const qv::CException& error) {
        MessageBox(L"Validate", L"The location could not be checked:\n" + error.GetShortMessage());
        return;
    }
    validator.ShowDialog(Env());
}

// Works in two passes. The first removes creatures through the cells they stand on and leaves the
// hero's marker alone. The second sets the hit points of those still in m_Monsters to 0, which
// also reaches any without a cell, and hands over to MonsterCleanup.
void CEditor::RemoveAllCreatures(CLoc& loc)
{
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            const uint16_t occupant = loc.m_MonsterMap.At(x, y);
            if (occupant != NO_MONSTER && occupant != HERO_MARKER)
                loc.RemoveMonster(x, y);
        }
    // The list may contain null entries, which are skipped.
    for (CMonster* creature : loc.m_Monsters)
        if (creature)
            creature->m_HP = 0;
    loc.MonsterCleanup(true);
}

void CEditor::OnMenuToolsClearMap()
{
    CLoc* loc = Loc();
    if (!loc)
        return;
    // The creatures go with their cells, so that a saved file holds none that is not on the map.
    RemoveAllCreatures(*loc);
    for (uint16_t y = 0; y < loc->m_Height; ++y)
        for (uint16_t x = 0; x < loc->m_Width; ++x) {
            // RemoveAllCreatures spares the hero's marker, so this is what takes it off the map.
            loc->m_MonsterMap.At(x, y) = NO_MONSTER;
            loc->m_ObjectMap.At(x, y) = NO_OBJECT;
            loc->RemoveAllItems(x, y, false);
            // The ground number is the base terrain plus a small random offset, which keeps a
            // cleared map from showing the same tile everywhere.
            loc->m_TerrainMap.At(x, y) = static_cast<uint16_t>(loc->m_BaseTerrain + qv::CRnd::Rand(0, 2));
            loc->m_SpecialMap.At(x, y).m_Present = 0;
        }
}

// The map is cleared first, so the generator does not build over old objects, items or creatures.
// Clearing copes with a missing location by itself, so the check is needed only for the second
// step.
void CEditor::OnMenuToolsGenerate()
{
    OnMenuToolsClearMap();
    if (CLoc* loc = Loc())
        CGenesis::Start(loc, loc->m_pWorldLoc);
}

void CEditor::OnMenuToolsDungeon()
{
    OnMenuToolsClearMap();
    CLoc* loc = Loc();
    if (!loc)
        return;
    // Holding Ctrl when the command runs switches the wall style passed to the generator.
    const bool wallStyle = m_Host->GetDevice()->isCtrlDown();
    qv::CStdRand generator;
    // The current time in seconds is the seed, so the dungeon differs from one run to the next
    // unless two runs fall within the same second.
    generator.Reset(static_cast<int32_t>(std::time(nullptr)));
    bool success = false;
    loc->GenerateDungeon(wallStyle, success, &generator, nullptr);
}
