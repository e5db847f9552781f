/*
 * Starts the game, picks its first screen and takes its objects down again. Init runs the start-up
 * steps in a fixed order, each leaving members that later steps use: the device, the strings, the
 * bitmaps, the fonts, the skin, the game objects and the data tables. It then either runs the
 * tests and leaves, or starts the frame limiter and shows the first screen. FreeResources clears
 * either the current world alone or the shell objects as well. Messages for the player pass
 * through ImportantMsg, which falls back on the console while there is no GUI.
 */
#include "game/CGame.h"

#include "editor/CEditor.h"
#include "game/CInvShell.h"
#include "editor/CValidator.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CLogger.h"
#include "QVLib/CRnd.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CGroup.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/CGUITTFont.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFontFactory.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui/IGUIWindow.h"
#include "engine/gui-ext/CGUIKestruneSkin.h"
#include "engine/gui-ext/CGUIToolTip.h"
#include "game/CAutoMap.h"
#include "game/CGameAnimation.h"
#include "game/CGUIImageSelect.h"
#include "game/CIcons.h"
#include "game/CLog.h"
#include "game/CMet.h"
#include "game/CQuickSpells.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "game/base/CTime.h"
#include "game/base/KestruneDefs.h"
#include "scripting/CGameplayInterface.h"
#include "scripting/CNpcScriptHost.h"
#include "scripting/CScript.h"
#include "script/CScriptException.h"
#include "world/CWorld.h"
#include "world/GameTables.h"

#include <algorithm>
#include <iostream>

CGame* CGame::m_This = nullptr;
int CGame::s_ExitCode = 0;
uint8_t CGame::RndTable3[50] = {};

namespace {

constexpr int MessageBoxYes = 10;

void Line(const wchar_t* text)
{
    Gfx::SimpleText(text);
}

// LoadBitmaps stores each bitmap under its index, so the order of the rows sets only the order of
// loading. When cell is true the clip numbers are not read.
struct TBitmapEntry {
    EGameBitmap index;
    const wchar_t* file;
    bool colourKey;
    bool cell; // true: a 32 x 32 cell size; false: the clip below (width 0: none)
    int clipWidth;
    int clipHeight;
};

// In loading order.
constexpr TBitmapEntry BitmapTable[BMP_COUNT] = {
    {BMP_MENU, L"menu.bmp", false, false, 800, 600},
    {BMP_LOGO, L"logo.bmp", false, false, 88, 31},
    {BMP_TERRAIN, L"terrain.bmp", true, true, 0, 0},
    {BMP_OBJECTS, L"objects.bmp", true, true, 0, 0},
    {BMP_BUTTONS, L"buttons.bmp", true, false, 0, 0},
    {BMP_INVBTN, L"invbtn.bmp", true, false, 0, 0},
    {BMP_TEXTURE1, L"texture1.bmp", true, false, 100, 100},
    {BMP_HERO, L"hero.bmp", true, true, 0, 0},
    {BMP_EQUIPM, L"equipm.bmp", true, false, 150, 150},
    {BMP_CELL, L"cell.bmp", false, true, 0, 0},
    {BMP_ITEMS, L"items.bmp", true, true, 0, 0},
    {BMP_MONSTERS, L"monsters.bmp", true, true, 0, 0},
    {BMP_NPC, L"npc.bmp", true, true, 0, 0},
    {BMP_INTERFACE, L"interface.bmp", false, false, 800, 600},
    {BMP_DIALOG, L"dialog.bmp", false, false, 0, 0},
    {BMP_SPELLS, L"spells.bmp", true, true, 0, 0},
    {BMP_PANEL_A, L"panel_a.bmp", false, false, 128, 198},
    {BMP_PANEL_B, L"panel_b.bmp", false, false, 128, 2},
    {BMP_REVEAL, L"reveal.bmp", false, true, 0, 0},
    {BMP_WORLDMAP, L"worldmap.bmp", false, false, 512, 355},
    {BMP_WORLDMAP_M, L"worldmap_m.bmp", true, false, 16, 16},
    {BMP_CURSORS, L"cursors.bmp", true, true, 0, 0},
};

// A flat list in which a level may repeat: LoadGameData gathers the rows of one level in table
// order, so level 1 ends up with two bonuses and level 4 with six.
struct TBonusRow {
    uint16_t level;
    TUniqueBonusData bonus;
};

constexpr TBonusRow UniqueBonuses[] = {
    {1, {4, 1, 50, 0}}, {1, {2, 0, 15, 0}},
    {2, {4, 1, 20, 0}}, {2, {2, 0, 10, 0}},
    {3, {1, 2, 5, 0}}, {3, {1, 0, 5, 0}}, {3, {3, 2, 10, 0}},
    {4, {1, 0, 5, 0}}, {4, {1, 2, 5, 0}}, {4, {1, 1, 5, 0}}, {4, {1, 3, 5, 0}}, {4, {1, 4, 5, 0}}, {4, {3, 1, 10, 0}},
    {5, {4, 2, 60, 0}}, {5, {2, 1, 15, 0}},
    {6, {8, 0, 0, 0}}, {6, {5, 5, 1, 2}}, {6, {1, 0, 10, 0}}, {6, {2, 2, 10, 0}}, {6, {2, 1, 5, 0}}, {6, {2, 0, 5, 0}},
    {7, {3, 9, 20, 0}}, {7, {1, 2, 10, 0}},
    {8, {3, 1, 10, 0}}, {8, {1, 0, 5, 0}}, {8, {1, 4, 8, 0}},
    {9, {4, 0, 90, 0}}, {9, {4, 1, 90, 0}}, {9, {4, 2, 90, 0}}, {9, {4, 3, 90, 0}}, {9, {10, 0, 0, 0}},
    {9, {11, 0, 0, 0}},
};

// Loads and parses a script of "Data/Scripts/"; a script error is handled by the game's display
// of script errors. A content folder without the file starts without it (a warning on the
// console): null. The caller owns the result.
CScript* LoadGameScript(const wchar_t* name)
{
    const qvstring path = qvstring(Dir_Scripts) + name;
    if (!qv::FileExists(path.c_str())) {
        std::wcout << qv::yellow << L"Warning: " << path << L" is missing; the game starts without it." << qv::eendl;
        return nullptr;
    }
    // After a script error the object is still returned, so a null result means only that the file
    // does not exist.
    CScript* script = new CScript(L"");
    try {
        script->LoadFile(path);
        script->Parse();
    } catch (CScriptException& e) {
        e.Handle();
    }
    return script;
}

} // namespace

void CKestruneMessageDisplay::DisplayMessage(const qvstring& text)
{
    // The log entry comes first: the box below runs a nested loop, and an error that repeats in
    // every frame must still leave its trace.
    {
        // The inner block ends the logger's life before the message box opens.
        qv::CLogger logger(L"error.log", qv::CLogger::LO_FILE, true);
        logger.Print(text, true);
    }
    if (m_pGame && m_pGame->GetDevice())
        m_pGame->ImportantMsg(text, true);
}

CGame::CGame() : m_Config(L"config")
{
    m_This = this;
    m_MessageDisplay.m_pGame = this;
    m_pAnimation = std::make_unique<CGameAnimation>(*this);
    m_State = GS_LOADING;
    m_pConfig = &m_Config;
    m_pStrings = &m_Strings;
    m_pGameplayInterface = new CGameplayInterface;
    m_Config.SetFileName(qvstring(Dir_Data) + L"game.ini");
    m_Config.Load();
    // Loaded here, ahead of the language file, so that the table already holds these texts while
    // Init is still bringing up the device.
    m_Strings.LoadFile(qvstring(Dir_Data) + L"errors.txt", nullptr);
    CStringResource::SetGame(&m_Strings);
    // NPCs made from now on hold game scripts.
    CNpcScriptHost::Install();
}

// The global pointers are cleared only where they still refer to this object, so that a game which
// has since taken them over keeps its own.
CGame::~CGame()
{
    delete m_pClosedEditor;
    m_pClosedEditor = nullptr;
    delete m_pGameplayInterface;
    m_pGameplayInterface = nullptr;
    qv::CRnd::Release();
    if (qv::CException::GetMessageDisplay() == &m_MessageDisplay)
        qv::CException::SetMessageDisplay(nullptr);
    if (GameContext() == this)
        SetGameContext(nullptr);
    if (&CStringResource::Game() == &m_Strings)
        CStringResource::SetGame(nullptr);
    if (m_This == this)
        m_This = nullptr;
}

// Messages are dropped while there is no log, which is the case before CreateGameObjects and after
// a full FreeResources.
void CGame::LogMsg(const wchar_t* text, ELogMsgType type, bool noRefresh)
{
    if (m_pLog)
        m_pLog->Msg(text, type, noRefresh);
}

uint64_t CGame::GetGameTimeInSeconds() const
{
    return CTime::GetGameTimeInSeconds();
}

void CGame::SetCursorState(int state)
{
    ChangeCursor(static_cast<ECursorState>(state), nullptr, 0);
}

void CGame::SetPromptText(const std::wstring& text)
{
    if (m_pStatusText)
        m_pStatusText->setText(text.c_str());
}

void CGame::AddHeroKill(uint16_t monsterType)
{
    // The count stops at 65535 instead of wrapping to 0, and a type outside the table is ignored.
    if (monsterType < m_KillStats.size() && m_KillStats[monsterType].m_Kills < 0xFFFF)
        ++m_KillStats[monsterType].m_Kills;
}

void CGame::SetUpAutoMap(uint16_t width, uint16_t height)
{
    if (m_pAutoMap)
        m_pAutoMap->SetUp(width, height);
}

void CGame::ShowWaitWindow(bool visible)
{
    if (m_pWaitWnd)
        m_pWaitWnd->setVisible(visible);
}

// The order matters. InitGUI hands the device to CBitmap before LoadBitmaps needs it; the skin
// takes the first font and the localized button texts; the quick spells and icons take loaded
// bitmaps. Moving a step ahead of what it uses would give it a null pointer, an empty bitmap or
// missing text.
void CGame::Init()
{
    CreateDevice();

    Line(L"Initializing GUI...");
    InitGUI();

    Line(L"Loading localized resources...");
    LoadLocalizedResources();

    Line(L"Loading graphics...");
    LoadBitmaps();

    Line(L"Initializing fonts...");
    LoadFonts();

    Line(L"Initializing GUI skin...");
    InstallSkin();

    Line(L"Creating game objects...");
    CreateGameObjects();

    Line(L"Creating GUI elements...");
    CreateMainMenu();
    CreateOtherStuff();

    LoadGameData();

    if (m_bQC)
        RunQCTools();

    // A test run leaves before the event receiver and the frame limiter are set up; its exit code
    // is 0 when the tests pass and 1 when they fail.
    if (m_bTest) {
        s_ExitCode = RunTests() ? 0 : 1;
        ExitSequence();
        return;
    }

    StartFrameLimiter();
    ShowFirstScreen();
}

void CGame::CreateDevice()
{
    // The context is set before the device is made, while the message display follows it, because
    // DisplayMessage opens a box only when there is a device.
    SetGameContext(this);
    eng::gui::registerGUIEnvironmentLink();
    m_pDevice = CreateEngineDevice(eng::video::DT_OPENGL);
    qv::CException::SetMessageDisplay(&m_MessageDisplay);
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    // A fixed starting number makes the random draws repeat from run to run until something resets
    // the generator.
    qv::CRnd::Reset(56576);
    qv::CConsoleManager::m_Inst.SetTitle(L"Console (Kestrune)");

    if (!m_pDevice->getGUIEnvironment() || !m_pDevice->getVideoDriver())
        throw qv::CException(L"The device has no GUI environment.", __LINE__, L"CGame.cpp", L"CGame::Init", true);
}

void CGame::InitGUI()
{
    m_pWaitWnd = nullptr;
    m_SaveProgress = 0;
    m_bBusy = false;
    m_OpenWindowID = WND_NONE;
    m_BreakCounter = 0;
    eng::gui::CGUIImageSelect::Init(m_pDevice);
    CBitmap::Init(m_pDevice);
    // The GUI and the script parser get the same pair of functions, so that a modal window and a
    // waiting script both keep the game running through its own main loop.
    m_pDevice->getGUIEnvironment()->setModalMaintainers(&CGame::ExecuteMainGameLoop, &CGame::BreakMainGameLoop);
    CScript::InitParser(&CGame::ExecuteMainGameLoop, &CGame::BreakMainGameLoop);
}

void CGame::LoadLocalizedResources()
{
    const qvstring lang = m_Config.GetValue(L"lang").ToString();
    const qvstring langScript = m_Config.GetValue(L"lang_script").ToString();
    if (m_Config.m_ScriptLangDiffers) {
        // Only the skill names are taken from the script language: its other texts stay out of
        // the interface table.
        CStringResource scriptStrings;
        scriptStrings.LoadFile(qvstring(Dir_Data) + L"strings." + langScript + L".txt", L"STR_OTHER_BATTLE_SKILLS");
        // The 27 names must have consecutive ids, starting with this one. Entry 0 names skill 1
        // and entry 26 names skill 27. The entries are appended, so a second call would double the
        // list.
        const int first = scriptStrings.GetIntID(L"STR_OTHER_SKILL_SIDEARMS");
        for (int i = 0; i < 27; ++i)
            m_ScriptSkillNames.push_back(scriptStrings.GetString(first + i));
    }
    m_Strings.LoadFile(qvstring(Dir_Data) + L"strings." + lang + L".txt", nullptr);
}

void CGame::LoadFonts()
{
    eng::gui::CGUITTFont::Init(m_pDevice->getVideoDriver(), m_pDevice->getGUIEnvironment());
    const unsigned sizes[3] = {11, 16, 20};
    for (int i = 0; i < 3; ++i)
        m_pFonts[i] = eng::gui::CGUITTFont::create("tahoma", sizes[i]);
    // Only the first size is required, since the skin and DefaultFont use it; the other two may
    // stay null.
    if (!m_pFonts[0]) {
        // The box may be answered unread; the console keeps what to do. Copies that were found
        // but are no font are named, so that the player knows which files to replace.
        const std::vector<std::string>& damaged = eng::gui::CGUITTFont::damagedFiles();
        qvstring text;
        if (damaged.empty()) {
            text = L"Font \"tahoma\" (tahoma.ttf) not found. Debian's package fonts-wine ships it: "
                   L"apt-get install fonts-wine";
        } else {
            qvstring files;
            for (const std::string& file : damaged)
                files += (files.empty() ? L"" : L", ") + qv::StrToUnicode(file);
            text = L"Font \"tahoma\" (tahoma.ttf): the copies found are damaged: " + files +
                   L". Replace them with a sound copy; Debian's package fonts-wine ships one: "
                   L"apt-get install --reinstall fonts-wine";
        }
        std::wcout << qv::red << text << qv::eendl;
        throw qv::CException(text, __LINE__, L"CGame.cpp", L"CGame::Init", true);
    }
    eng::gui::IGUIFontFactory::DefaultFont = m_pFonts[0];
}

void CGame::InstallSkin()
{
    eng::gui::CGUIKestruneSkin* skin =
        new eng::gui::CGUIKestruneSkin(eng::gui::EGST_WINDOWS_CLASSIC, m_pDevice->getVideoDriver());
    m_pDevice->getGUIEnvironment()->setSkin(skin);
    // Gives up the reference held since new. The lines below still use the skin, so they rely on
    // the environment having taken its own reference in setSkin.
    skin->drop();
    skin->setFont(m_pFonts[0]);
    skin->setDefaultText(eng::gui::EGDT_MSG_BOX_OK, m_Strings.GetString(L"STR_DTXT_OK").c_str());
    skin->setDefaultText(eng::gui::EGDT_MSG_BOX_CANCEL, m_Strings.GetString(L"STR_DTXT_CANCEL").c_str());
    skin->setDefaultText(eng::gui::EGDT_MSG_BOX_YES, m_Strings.GetString(L"STR_DTXT_YES").c_str());
    skin->setDefaultText(eng::gui::EGDT_MSG_BOX_NO, m_Strings.GetString(L"STR_DTXT_NO").c_str());
}

void CGame::CreateGameObjects()
{
    m_pHero = new CHero();
    m_pMet = new CMet();
    m_pAutoMap = new CAutoMap();
    m_pQuickSpells = new CQuickSpells(m_Bitmaps[BMP_SPELLS]);
    // The log receives the addresses of two members of this object, so it must not outlive the
    // game.
    m_pLog = new CLog(m_pDevice->getGUIEnvironment(), &m_Config, &m_bBusy);
    m_pIcons = new CIcons(m_Bitmaps[BMP_PANEL_A], m_Bitmaps[BMP_PANEL_B]);
}

void CGame::LoadGameData()
{
    const qvstring lang = m_Config.GetValue(L"lang").ToString();
    const qvstring langScript = m_Config.GetValue(L"lang_script").ToString();
    // The tables are filled in a local and moved over afterwards, so an exception while loading
    // leaves the members as they were. The moved parts must not be read from it again.
    TGameTables tables;
    LoadGameTables(tables, Dir_Data, langScript, lang,
                   [](const qvstring& text) { Gfx::SimpleText(text.c_str()); });
    m_Info = std::move(tables.info);
    m_HeroInfo = std::move(tables.heroes);
    m_ScriptInfo = std::move(tables.scriptInfo);
    m_bScriptLangDiffers = tables.scriptLangDiffers;
    m_MonStrength = std::move(tables.strengths);
    KeepLoadedMonsterLists();

    CMonster::CompanionScript = LoadGameScript(L"companion.k");
    delete m_pBankScript;
    m_pBankScript = LoadGameScript(L"bank.k");

    // One entry for each monster type, in the order of the table, because AddHeroKill uses the
    // type as the index.
    m_KillStats.clear();
    for (const TMonsterInfo& m : m_Info.monsters) {
        TStatEntry entry;
        // Both conditions must hold: a picindex of 255 with flags 0x01 gives 1, while 255 with
        // flags 0x20 gives 0.
        entry.m_Person = (m.picindex == 255 && !(m.flags & 0x20)) ? 1 : 0;
        m_KillStats.push_back(entry);
    }
    m_Bestiary.assign(m_Info.monsters.size(), TBestiaryEntry());
    m_UniqueBonus.clear();
    for (const TBonusRow& row : UniqueBonuses)
        m_UniqueBonus[row.level].push_back(row.bonus);
}

void CGame::StartFrameLimiter()
{
    m_pDevice->setEventReceiver(this);
    const unsigned fps = static_cast<uint16_t>(m_Config.GetValue(L"fps_limit").ToInt());
    // Zero and anything above MaxFpsLimit fall back to the default, which also keeps a configured
    // 0 out of the division below.
    m_FpsLimit = (fps < 1 || fps > MaxFpsLimit) ? DefaultFpsLimit : fps;
    // Whole milliseconds, rounded down: a limit of 60 gives 16, so the real ceiling lies slightly
    // above the configured rate.
    m_FrameInterval = 1000 / m_FpsLimit;
    m_LastFrameTime = 0;
    m_bFrameLimiter = true;
    SetArrowCursor();
}

void CGame::ShowFirstScreen()
{
    // What a location file on the command line asks for (that single location, no character
    // creation) and the no-create of "-new" hold for it only: a New Game from the menu afterwards
    // is a new game of the world with its creation. "-nocreate" holds for the run.
    struct CFirstScreenEnd {
        // The destructor runs on each way out of the function, an exception included. Until then
        // New, Load and LaunchEditor can still read the command-line values, so the reset must not
        // be moved ahead of them.
        CGame& game;
        ~CFirstScreenEnd()
        {
            game.m_MapFile.clear();
            game.m_bNoCreate = game.m_bNoCreateForRun;
        }
    } firstScreenEnd{*this};
    // The first match wins: a new game, then a save file, the editor, the validation and at last
    // the menu. A location file starts a game only without the editor flag; with it, LaunchEditor
    // receives the file.
    if (m_bNewGame || (!m_MapFile.empty() && !m_bEditor)) {
        m_CreationInfo.m_Portrait = 0;
        New();
        return;
    } else if (m_SaveFile.find_first_not_of(L" \t\r\n") != qvstring::npos) {
        // An unreadable file has shown its message: the main menu follows.
        if (!Load(m_SaveFile))
            ChangeState(GS_MAINMENU);
        return;
    } else if (m_bEditor) {
        LaunchEditor(m_MapFile);
        return;
    } else if (m_bValidate) {
        // The validation runs over the main menu, so its box or result window is drawn.
        ChangeState(GS_MAINMENU);
        ValidateWorld(true);
        m_bReady = true;
        return;
    }
    ChangeState(GS_MAINMENU);
    if (qv::FileExists(File_AutoSave))
        OfferAutoSave();
}

void CGame::OfferAutoSave()
{
    eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment();
    eng::gui::IGUIWindow* box = env->addMessageBox(L"Autosave", m_Strings.GetString(L"STR_GAME_AUTOSAVE_PRESENT").c_str(),
                                                   true, 12, nullptr, -1, eng::video::SColor(0));
    // No box counts as a refusal. The answer is read before drop, after which the box may be gone.
    const int answer = box ? box->getReturnValue() : 0;
    if (box)
        box->drop();
    if (answer != MessageBoxYes)
        return;
    // Yes loads the automatic save; a save that cannot be used leaves the main menu with its message.
    try {
        Load(qv::GetFileTitleExt(File_AutoSave));
    } catch (const qv::CFileException& e) {
        ReportLoadFailure(e);
        // The menu comes back before the message opens, so the box stands over a valid screen. A
        // save of the wrong version gets a text of its own.
        ChangeState(GS_MAINMENU);
        ImportantMsg(m_Strings.GetString(e.GetType() == qv::FET_INVALID_VERSION ? L"STR_LOAD_INVALID_VERSION"
                                                                                 : L"STR_LOAD_ERROR"),
                     false);
    }
}

void CGame::LoadBitmaps()
{
    for (const TBitmapEntry& entry : BitmapTable) {
        CBitmap& bitmap = m_Bitmaps[entry.index];
        bitmap.Load(entry.file, entry.colourKey);
        // There are three cases: BMP_HERO is cut into 32 x 32 cells, BMP_MENU is clipped to 800 x
        // 600 from its corner, and BMP_DIALOG, with width 0, is left as loaded.
        if (entry.cell)
            bitmap.SetClipSize(qv::CSize(32, 32));
        else if (entry.clipWidth > 0)
            bitmap.SetClip(0, 0, entry.clipWidth, entry.clipHeight);
    }
}

void CGame::SetArrowCursor()
{
    ChangeCursor(CS_ARROW, nullptr, 0);
}

// With keepShell only the world, its NPC list, the groups and the battles go, which makes room for
// another game in the same session. Without it the scripts, panels, tooltips, skin and hero go
// too. Deleted pointers are set to null, so a second call does no harm and methods such as LogMsg
// turn into no-ops.
void CGame::FreeResources(bool keepShell)
{
    delete m_pWorld;
    m_pWorld = nullptr;
    // The current location belongs to the world just deleted, so the pointer must not survive it.
    m_pCurLoc = nullptr;
    // The world's NPCs went with it (their places already read null): the next game numbers its
    // NPCs from 0 again.
    m_NPCs.clear();
    for (CGroup* group : m_Groups)
        delete group;
    m_Groups.clear();
    m_Battles.clear();
    if (keepShell)
        return;

    CValidator::ClearMap();
    delete CMonster::CompanionScript;
    CMonster::CompanionScript = nullptr;
    delete m_pBankScript;
    m_pBankScript = nullptr;
    if (m_pDevice) {
        delete m_pMet;
        m_pMet = nullptr;
        delete m_pQuickSpells;
        m_pQuickSpells = nullptr;
        delete m_pLog;
        m_pLog = nullptr;
        delete m_pAutoMap;
        m_pAutoMap = nullptr;
        delete m_pIcons;
        m_pIcons = nullptr;
        for (eng::gui::CGUIToolTip* tip : m_ToolTips)
            tip->SafeDestroy();
        m_ToolTips.clear();
        if (eng::gui::IGUIEnvironment* env = m_pDevice->getGUIEnvironment()) {
            if (eng::gui::IGUIElement* look = env->getRootGUIElement()->getElementFromId(WND_LOOK, true))
                look->remove();
            env->setSkin(nullptr);
        }
    }
    delete m_pHero;
    m_pHero = nullptr;
}

void CGame::ImportantMsg(const qvstring& text, bool important)
{
    SetArrowCursor();
    eng::gui::IGUIEnvironment* env = m_pDevice ? m_pDevice->getGUIEnvironment() : nullptr;
    if (!env) {
        std::wcout << text << qv::eendl;
        return;
    }
    // Boxes can nest, because each runs a loop of its own. Restoring the earlier value instead of
    // writing false keeps the flag set when an inner box closes while an outer error box is still
    // open.
    const bool wasShowingError = m_bShowingError;
    if (important)
        m_bShowingError = true;
    // Texts reach the box with CR LF line ends (exceptions, multi-line strings): the box breaks
    // lines at LF alone and would draw each CR as a glyph of its own.
    qvstring shown = text;
    shown.erase(std::remove(shown.begin(), shown.end(), L'\r'), shown.end());
    eng::gui::IGUIWindow* box =
        env->addMessageBox(m_Strings.GetString(L"STR_IMPORTANT_MSG").c_str(), shown.c_str(), true, 1, nullptr, -1,
                           eng::video::SColor(important ? 0xFF000000u : 0u));
    m_bShowingError = wasShowingError;
    if (box)
        box->drop();
}

void CGame::Options()
{
    ImportantMsg(L"This function is temporarily unavailable.", false);
}

void CGame::Randomize()
{
    // Resetting to a fixed number first gives the table the same 50 entries at each call. It also
    // moves the generator shared by the whole game, so later draws continue from this point.
    qv::CRnd::Reset(9933311);
    for (uint8_t& entry : RndTable3)
        entry = static_cast<uint8_t>(qv::CRnd::Rand(0, 2));
}
