#pragma once

// The one game object of the process. main constructs it, stores it in Game, lets it read the
// command line and runs Init and the main loop. It owns the device, the configuration, the string
// table, the hero, the message log, the bitmaps, the fonts and the game-data tables (through its
// game context), and it is the event receiver of the device. It lives until the outermost main
// loop finds the exiting state and deletes it (or until main ends after a command-line tool).
//
// Parts of the implementation: CGame.cpp (construction, start-up, resources, message boxes),
// CGameLoop.cpp (main loop, nested loops, game states), CGameCmdLine.cpp (command line and the
// console tools), CGameScreen.cpp (main menu and game-screen widgets, tool tips, frame drawing),
// CGameInput.cpp (the event receiver and the keys), CGameWindows.cpp (the game windows),
// CGameDraw.cpp (the map view, item pictures, the software cursor), CGameFrame.cpp (the game
// screen of a frame and its overlays).

#include "QVLib/CMessageDisplay.h"
#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "QVLib/Serialization.h"
#include "engine/IEventReceiver.h"
#include "engine/vector2d.h"
#include "creatures/CState.h"
#include "game/CBitmap.h"
#include "game/base/EWindowID.h"
#include "game/TBattleInfo.h"
#include "game/TCreationInfo.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "editor/CQCTools.h"
#include "windows/TBestiaryEntry.h"
#include "windows/TStatEntry.h"
#include "world/CEntityError.h"
#include "scripting/IScriptHost.h"
#include "world/CGameContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {
class CFileException;
}

class CAutoMap;
class CEditor;
class CGameAnimation;
class CDialog;
class CGame;
struct TKeyCommand;
class CInvShell;
class CItem;
class CMonster;
class CNpc;
class CIcons;
class CLog;
class CMet;
class CQuickSpells;
class CScript;

// What a bank dialog target asks of the game.
enum EBankAction {
    BANK_SCRIPT = 0,
    BANK_DEPOSIT = 1,
    BANK_WITHDRAW = 2,
};

// The element ids of the main menu's buttons, 73 to 78.
enum EMenuButtonID {
    MENU_NEW = 73,
    MENU_OPTIONS = 74,
    MENU_LOAD = 75,
    MENU_CREDITS = 76,
    MENU_EXIT = 77,
    MENU_EDITOR = 78,
};

namespace eng {
class IEngineDevice;
namespace gui {
class CGUITTFont;
class CGUIKestruneWindow;
class CGUIToolTip;
class CGUIXButton;
class IGUIElement;
class IGUIStaticText;
} // namespace gui
} // namespace eng

// The error display of the whole program: a message box in the game window once the game has a
// device, and in every case an entry in "error.log".
class CKestruneMessageDisplay : public qv::CMessageDisplay {
public:
    ~CKestruneMessageDisplay() override = default;
    void DisplayMessage(const qvstring& text) override;

    CGame* m_pGame = nullptr;
};

// What the software cursor shows.
enum ECursorState : int {
    CS_OFF = 0,
    CS_ARROW = 1,
    CS_TARGET = 2,
    CS_BUSY = 3,
    CS_PICTURE = 4, // a picture given by the caller (a dragged item)
};

// Indices of the game's bitmaps in m_Bitmaps.
enum EGameBitmap {
    BMP_TERRAIN = 0, BMP_OBJECTS, BMP_HERO, BMP_TEXTURE1, BMP_EQUIPM, BMP_CELL, BMP_MONSTERS, BMP_NPC,
    BMP_INTERFACE, BMP_DIALOG, BMP_SPELLS, BMP_ITEMS, BMP_MENU, BMP_LOGO, BMP_PANEL_A, BMP_PANEL_B,
    BMP_REVEAL, BMP_WORLDMAP, BMP_WORLDMAP_M, BMP_BUTTONS, BMP_INVBTN, BMP_CURSORS, BMP_COUNT
};

class CGame : public eng::IEventReceiver, public qv::ISerializable, public CGameContext, public IScriptHost {
public:
    // Loads "Data/game.ini" and "Data/errors.txt"; raises the loaders' exceptions.
    CGame();
    ~CGame() override;
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // The device receiver: GUI events of the menu, mouse moves (tool-tip rest) and keys.
    bool OnEvent(const eng::SEvent& event) override;
    virtual bool isWindow() { return true; }
    using qv::ISerializable::Serialize;
    void Deserialize() override {}

    // CGameContext.
    void LogMsg(const wchar_t* text, ELogMsgType type, bool noRefresh) override;
    void ImportantMsg(const qvstring& text, bool important) override;
    uint64_t GetGameTimeInSeconds() const override;
    // Up to turns turns (EndTurn), a frame after each; more than one shows the wait window and the
    // busy cursor. Stops after the turn in which a warning or danger message came or the hero
    // died; true when every turn ran. The wait window, the cursor and the busy flag are restored
    // also when a turn throws (the hero's death), before the exception passes on.
    bool Sleep(uint32_t turns) override;
    void RefreshTime() override;
    // The end of an action of the hero: game seconds pass one by one, each with the hero's second
    // and then every alive, present creature of the current location in list order, until the
    // hero may act again (one second outside the playing state). Returns at once when the hero's
    // hit points reach 0. Draws nothing.
    void EndTurn() override;
    // One frame regardless of the frame limiter, while the device runs.
    void Yield() override;
    // Developer operation: every alive, present enemy of the hero on the current location dies.
    void KillEmAll();
    // The statistics window on the death record and the kill statistics, then the main menu unless
    // the game is exiting.
    void OnHeroDeath() override;
    void SetToolTipText(int id, const std::wstring& text) override;
    // ChangeCursor with the state (an ECursorState value), no picture.
    void SetCursorState(int state) override;
    void AddHeroKill(uint16_t monsterType) override;
    // The status band of the game screen serves as the prompt line.
    void SetPromptText(const std::wstring& text) override;
    bool IsSoftCursor() const override { return m_bCursorOn; }
    // CAutoMap::SetUp; nothing before the automap exists.
    void SetUpAutoMap(uint16_t width, uint16_t height) override;
    void ShowWaitWindow(bool visible) override;
    // ShowKestruneWindow with the id, modal.
    int ShowGameWindow(int id, int argument, void* data) override;
    // The open game window of the id under the GUI root is hidden (CGameItemUse.cpp).
    void HideGameWindow(int id) override;
    // A new script with an empty name loads and parses the file and runs the function; errors
    // go to the game's display of script errors (CGameItemUse.cpp).
    bool RunScriptFunction(const qvstring& path, const std::wstring& name) override;
    // The inventory window's selection (CInv::m_Sel) and its SelDestroy.
    CItemRef GetInvSelection() const override;
    void ClearInvSelection() override;
    void DestroyInvSelection() override;
    // The animations of blasts and spells draw through the game while it has a device.
    IAnimationView* GetAnimationView() override;
    CGameAnimation& GetAnimation() { return *m_pAnimation; }

    // The script host (CGameWindows.cpp): the open conversation window and its talker; the
    // companion orders and the bank answers of a conversation.
    IConversationWindow* GetCurrentDialog() override;
    CMonster* GetTalker() override;
    void DialogOrder(int order) override;
    void DialogBank(int action) override;

    // Command line (before Init): sets the start-up flags; quit comes back true when a tool has
    // done its work and the process should end with exitCode. May append to args ("@lp").
    void ParseCmdLine(std::vector<qvstring>& args, bool& quit, int& exitCode);
    // The start-up sequence up to the first screen. Raises qv::CException on a load error.
    void Init();
    // With keepShell only the world and the groups; otherwise also the shell's resources.
    void FreeResources(bool keepShell);
    // The world validator over the world of "world" (CGameTools.cpp): its start and end lines,
    // then "Validator: no problems found." in a message box, or with showDialog the result
    // dialog. A world file that does not load throws its error before anything is checked.
    void ValidateWorld(bool showDialog);
    // The "-qc" run: the world of "world" as the game's world, the global declarations reloaded,
    // the batch location tools, and the world deleted again.
    void RunQCTools();
    CQCTools& GetQCTools() { return m_QCTools; }

    // One main loop; quit is null for a nested run. Returns on a stopped device, a pending
    // break, or the end of the game (the outermost loop then deletes this object).
    void TheLoop(bool* quit);
    static void ExecuteMainGameLoop();
    static void BreakMainGameLoop();
    void BreakTheLoop() { ++m_BreakCounter; }
    // Cancels the current location's pending directed command first.
    void ChangeState(EGameState state) override;
    EGameState GetGameState() const { return m_State; }
    void Exit() override;
    void LaunchEditor(const qvstring& fileName);

    // Lookups for scripts (CGameLookups.cpp; the item, monster and entity lookups and FindNPC are
    // the game context's). "#" and a number names an item type by number; valid when the rest is
    // a non-zero number or begins with 0 (no range check). A kind beginning with "##" means a
    // corpse: a monster name.
    bool IsItemNameValid(const std::wstring& name, const std::wstring& kind) const;
    // The script host's item lookup is the context's.
    unsigned short GetItemByName(const std::wstring& name, const std::wstring& kind) const override
    {
        return CGameContext::GetItemByName(name, kind);
    }
    CMonster* GetThisMonster() const { return m_pCurrentCreature; }
    TMonsterInfo* GetThisMonsterType() const { return m_pCurrentMonsterType; }
    // The creature in turn when it is an NPC; otherwise qv::CException "Current monster is not a NPC!".
    CMonster* GetThisNPC() const;
    // Whether the NPC type of the name and description has a kill count of 0; false when there is
    // no such type.
    bool IsNpcAlive(const std::wstring& name, const std::wstring& description) const override;
    // The monster type id of the NPC type (family 255) of the name and description, always in the
    // interface-language table; qv::CException "NPC not found: " when none.
    unsigned GetNpcIdByName(const std::wstring& name, const std::wstring& description) const;

    // Battles, companion orders and the bank (CGameBattles.cpp).
    // Makes the two groups and every pair of their members enemies, sets the members to attack and
    // registers the battle; a missing group only writes the console warning.
    void Battle(const std::wstring& firstGroup, const std::wstring& secondGroup, const std::wstring& name) override;
    // The first battle of the name ignoring case; qv::CException "Battle not found: " when none.
    void FindBattle(const std::wstring& name, TBattleInfo& out) const;
    // winner: "" while both groups have a living member, the name of the only one that has, and
    // unchanged when neither has. A missing group throws qv::CException "Group not found: ".
    void GetBattleResults(const TBattleInfo& battle, std::wstring& winner) const;
    // FindBattle, then GetBattleResults with an empty winner.
    std::wstring GetBattleWinner(const std::wstring& battle) const override;
    // Orders 22 wait, 23 goodbye and 24 follow exchange the order states and log the order's text;
    // 21 attack adds its state and lets the player point at the victim; other values do nothing.
    void IssueOrder(CMonster* companion, EStateType order) override;
    // 0 runs the bank conversation, 1 deposits and 2 withdraws through the number prompt; others
    // do nothing. A banker without the bank variables throws qv::CException.
    void InvokeBankAction(EBankAction action, CNpc* banker);
    // The deposit prompt's first amount: 75 percent of the gold, halves up, never above the gold.
    static unsigned BankDepositProposal(unsigned gold);
    // Takes up to amount gold from the hero and credits the banker with what was taken; answers it.
    unsigned BankDepositGold(CNpc& banker, unsigned amount);
    // Takes up to amount from the deposit and gives it to the hero (what his inventory refuses goes
    // to his cell); answers what was taken.
    unsigned BankWithdrawGold(CNpc& banker, unsigned amount);
    // Registered battles, in order of registration.
    std::vector<TBattleInfo> m_Battles;

    // One frame, unless the frame limiter says it is not due (force ignores the limiter).
    void DrawAll(bool force) override;
    bool KeyDown(const eng::SEvent& event);
    // The command of one key while playing or editing, with a hero in a current location.
    bool PlayKey(unsigned key, const eng::SEvent& event);
    // 'R' on a road sign; ',' and '.' on a staircase showing one of the objects a, b, c.
    void ReadSign();
    void PickUp();
    void UseStairs(uint16_t a, uint16_t b, uint16_t c);
    // The look popup (CGameLook.cpp) for the map cell under the screen point (inside the map view):
    // the description in the look window next to the point. Nothing without a current location
    // or a hero, and nothing for a view cell past the edge of a location smaller than the view.
    void ShowLookWindow(const qv::CPoint& screenPoint);
    // The text of the look popup for the cell of the current location (inside it).
    std::wstring LookDescription(uint16_t x, uint16_t y);
    void Options();
    void Randomize();

    // A new game (CGameNew.cpp): character creation unless the no-create flag is set (cancelled:
    // back to the main menu), the hero, the clock and the random source, the monster brains, the
    // world (skipped with a location file, whose single-location world is played), the welcome
    // line and the start-up script with its AfterStart.
    void New();
    // Every monster type's brain script, one per distinct file name (case ignored), parsed and
    // its Init run with the type as the current monster type; the monster tables' item and spell
    // lists are first restored to their loaded values. With resetKills every kill count becomes 0.
    void InitBrains(bool resetKills);
    // Remembers the monster tables' item and spell lists as loaded (InitBrains restores them).
    void KeepLoadedMonsterLists();
    eng::gui::TCreationInfo& GetCreationInfo() { return m_CreationInfo; }
    // Saving and loading (CGameSave.cpp). Save writes the game to "Save/autosave.sav" or to the
    // hero-named file (the default hero name when the hero has none); true when the file was
    // replaced whole. A failed write leaves the old file as it was and is reported in the log and
    // on the console. Load reads "Save/" + name: false, with a message box, when the file cannot be
    // read; a wrong header throws qv::CFileException kind 5 and a wrong version kind 6 before the
    // game changes; a damaged record throws kind 5 after everything read is freed and the main
    // menu is shown. True when the game is playing the loaded state.
    // A save never replaces, unasked, a hero-named file that the game being played did not load or write:
    // the player is asked Yes/No, and No keeps the old file (Save answers false).
    bool Save(bool autoSave);
    bool Load(const qvstring& name);
    qvstring SaveFileName(bool autoSave);
    // True when a save may replace the file at path: none is there, the game being played loaded
    // or wrote it, or the player answers Yes to the question.
    bool MayReplaceSave(const qvstring& path);
    void NoteOwnSave(const qvstring& path);
    // Why a load failed, with the file's name, on the console and in "error.log": the box the
    // player sees says only that the game could not be loaded.
    void ReportLoadFailure(const qv::CFileException& e);
    // A save that could not be written: the console and "error.log" name the file and the reason.
    void ReportSaveFailure(const qv::CFileException& e);

    void CreateMainMenu();
    void CreateOtherStuff();
    void AddToolTip(const wchar_t* text, eng::gui::IGUIElement* element, int id);
    void AddToolTip(const wchar_t* text, const qv::CRect& rect, int id);
    eng::gui::CGUIToolTip* FindToolTip(int id) const;
    void RemoveToolTip(int id);
    void RemoveToolTip(eng::gui::IGUIElement* element);

    void LoadGameDataForScripts(bool startUp);
    // Parses the script (and runs it when run is set), reporting script errors on the console
    // in script mode; true when the file was read and parsed and, when asked, the run went to its
    // end (a dialog script that script mode does not run counts as failed).
    bool ParseScript(const qvstring& file, bool run);
    // The root suite "Kestrune": the foundation library's suite and the game's; true when all pass.
    bool RunTests();

    eng::IEngineDevice* GetDevice() const { return m_pDevice; }
    CLog* GetLog() const { return m_pLog; }
    CBitmap& GetBitmap(EGameBitmap which) { return m_Bitmaps[which]; }
    eng::gui::CGUITTFont* GetFont(int index) const { return m_pFonts[index]; }
    const std::vector<eng::gui::CGUIToolTip*>& GetToolTips() const { return m_ToolTips; }
    const std::vector<qvstring>& GetScriptSkillNames() const { return m_ScriptSkillNames; }
    unsigned GetFrameInterval() const { return m_FrameInterval; }
    bool IsReady() const { return m_bReady; }

    static CGame* m_This;
    // What main returns after the main loop has ended the game: 1 when the self tests failed.
    static int s_ExitCode;
    static uint8_t RndTable3[50];

    CKestruneConfig m_Config;
    CStringResource m_Strings;

private:
    void SetArrowCursor();
    // The steps of Init, in its order.
    // The device with its window, driver and GUI environment; throws when it has no GUI.
    void CreateDevice();
    void InitGUI();
    void LoadLocalizedResources();
    void LoadBitmaps();
    // The three sizes of "tahoma"; throws when the font is missing.
    void LoadFonts();
    void InstallSkin();
    void CreateGameObjects();
    // The game-data tables, the companion and bank scripts, the kill statistics, the bestiary and
    // the unique items' bonuses.
    void LoadGameData();
    void StartFrameLimiter();
    // The screen the command line asks for: a new game, a save, the editor, the validation or the
    // main menu (with the question about an automatic save).
    void ShowFirstScreen();
    void OfferAutoSave();
    void DrawMenuScreen();
    void DrawCredits();
    void DrawCentredLine(const qvstring& text);
    // The boxes up over the loading screen (a modal screen with its box): the loading screen draws
    // no other GUI, and a box raised before the first game frame must be seen to be answered.
    void DrawModalBoxes();
    void DrawToolTip();
    void ExitSequence();
    // The end of the game in the outermost loop: resources freed, the object deleted, the device
    // closed and dropped.
    void EndOfGame(bool* quit);
    void RunScriptArgument(const qvstring& arg, bool run, bool compile, bool& quit, int& exitCode);
    // The command of one row of the table (CGameInput.cpp) for the key event.
    void RunKeyCommand(const TKeyCommand& row, const eng::SEvent& event);
    // The steps of New: the creation record's defaults from the hero's default attributes; the
    // character-creation window and the hero made from its record (false when New ends there:
    // the program closing, or the creation cancelled, back to the main menu); the loading state
    // with a new world, the random source, the clock and the hero reset, the location file's
    // single-location world entered; the start-up script with its AfterStart.
    void ResetCreationInfo();
    bool CreateCharacter();
    void PrepareNewGame();
    void RunOnLoad();
    struct TLoadedGame;
    void WriteSaveStream();
    void ReadSaveStream(const qvstring& path, TLoadedGame& out);
    // The steps of ReadSaveStream: a location for every world cell not yet covered (a cell's
    // location spans the cells its size covers), then the kill statistics, the monster strengths,
    // the groups and the battles.
    void ReadSavedLocations(const qvstring& path, CWorld& world);
    void ReadSavedTables(const qvstring& path, TLoadedGame& out);
    // The steps of Load after the header: the records after it read into loaded (bytes freed
    // once copied to the stream; on any failure what was read is freed, the main menu shown and
    // the error passed on as qv::CFileException), then what was read made the game's state.
    void ReadSavedGame(const qvstring& path, std::unique_ptr<unsigned char[]>& bytes, uint32_t got,
                       TLoadedGame& loaded);
    void TakeLoadedGame(TLoadedGame& loaded);
    // Whether a modal screen covers the main menu.
    bool UnderModalScreen() const;

    bool m_bReady = false;
    bool m_bCursorOn = false;
    CBitmap* m_pCursorBitmap = nullptr;
    int m_CursorCell = 0;
    qv::CPoint m_CursorHotspot;
    bool m_bKeepCursor = false;
    int m_BreakCounter = 0;
    // Loops running now; the outermost is depth 1.
    int m_LoopDepth = 0;
    // The device answered run() with false: the window system has closed it.
    bool m_bDeviceStopped = false;
    // A load runs; a second one asked for meanwhile is refused.
    bool m_bLoading = false;
    // The editor the exit took away (Editor is null from then on). Its code may still be on the
    // stack below the loop that saw the exit (a box of the editor's, and the quit command given in
    // it), so it is deleted only when the game ends.
    CEditor* m_pClosedEditor = nullptr;
    CMet* m_pMet = nullptr;
    CQuickSpells* m_pQuickSpells = nullptr;
    CAutoMap* m_pAutoMap = nullptr;
    CIcons* m_pIcons = nullptr;
    CLog* m_pLog = nullptr;
    int m_SaveProgress = 0;
    CScript* m_pBankScript = nullptr;
    std::vector<TStatEntry> m_KillStats;
    // What the hero knows of each monster type, in type order; zeroed when the tables are loaded.
    std::vector<TBestiaryEntry> m_Bestiary;
    eng::gui::TCreationInfo m_CreationInfo;
    // Each monster type's item and spell lists as the tables were loaded.
    std::vector<std::pair<std::vector<std::pair<uint16_t, uint32_t>>, std::vector<TNPCSpell>>> m_LoadedMonsterLists;
    // The inventory window's services; made with the first inventory window.
    std::unique_ptr<CInvShell> m_pInvShell;
    // What the blasts and spells draw with.
    std::unique_ptr<CGameAnimation> m_pAnimation;

    // The save files ("Save/" + normalized name) the game being played has loaded or written: a
    // new game that starts and a load that succeeds begin the list anew.
    std::vector<qvstring> m_OwnSaves;
    qvstring m_MapFile;
    bool m_bNewGame = false;
    qvstring m_SaveFile;
    bool m_bEditor = false;
    bool m_bNoCreate = false;
    bool m_bNoCreateForRun = false; // "-nocreate": no character creation for the whole run
    bool m_bScriptMode = false;
    bool m_bQC = false;
    CQCTools m_QCTools;
    bool m_bValidate = false;
    bool m_bTest = false;

    bool m_bFrameLimiter = true;
    unsigned m_FpsLimit = 30;
    uint32_t m_LastFrameTime = 0;
    unsigned m_FrameInterval = 33;

    // Shown while several turns pass; belongs to the GUI root.
    eng::gui::IGUIElement* m_pWaitWnd = nullptr;
    eng::IEngineDevice* m_pDevice = nullptr;
    eng::gui::IGUIStaticText* m_pVersionText = nullptr;
    eng::gui::IGUIStaticText* m_pTimeText = nullptr;
    eng::gui::IGUIStaticText* m_pStatusText = nullptr;
    eng::gui::CGUIXButton* m_pHudButtons[8] = {};
    uint32_t m_MouseRestTime = 0;
    qv::CPoint m_MouseRestPos;
    std::vector<eng::gui::CGUIToolTip*> m_ToolTips;

    CKestruneMessageDisplay m_MessageDisplay;
    CBitmap m_Bitmaps[BMP_COUNT];
    eng::gui::CGUITTFont* m_pFonts[3] = {};
    // An error box is up: frames draw no game screen until it closes.
    bool m_bShowingError = false;

    // The map view, item pictures and the software cursor (CGameDraw.cpp); the game screen of a
    // frame (CGameFrame.cpp).
public:
    // The map view of 20 x 15 cells at (5, 20), cell (c, r) showing the map cell of the hero's view
    // origin + (c, r); the frame drawing calls it. Nothing without a current location or a hero;
    // view cells past a small location's edge stay empty. A terrain or object id beyond its table
    // raises qv::CException and leaves the frame unfinished.
    void DrawField();
    void DrawCell(unsigned short column, unsigned short row);
    // The location's first light effect over the area; nothing without one.
    void PostDraw(const eng::core::rect<int>& area);
    // The item's picture with its top-left corner at at; with sheetOut only reports the sheet and
    // cell. An item of count 0, or without a picture in the tables, gives nothing.
    void DrawItem(const CItem& item, const qv::CPoint& at, bool showCount, CBitmap** sheetOut, unsigned short* cellOut);
    // The hero in view column 10, row 7, wherever the map allows, each axis on its own.
    void CenterView() override;
    // In the editor state, and for CS_OFF, the cursor goes off; sheet and cell serve CS_PICTURE.
    void ChangeCursor(ECursorState state, CBitmap* sheet, int cell);

private:
    void DrawHero(int x, int y);
    void DrawCreature(const CMonster& creature, uint16_t mx, uint16_t my, int x, int y);
    // The game screen below the GUI: frame, map view, HUD, the hero's name, the status band.
    void DrawGameScreen();
    void DrawObjectCounts();
    void DrawSaveProgress();

    // Test access to the state that starting or loading a game sets up.
    friend struct CGameTestAccess;

    // The game windows (CGameWindows.cpp) and the input receiver (CGameInput.cpp).
public:
    // Opens the window of id (see EWindowID): the number chosen for WND_NUMBER, the row chosen
    // for WND_CREATEITEM (-1 when the window could not be made), else 0. A modal window runs a nested main loop until it closes. An
    // exception from the window takes it and its modal screen away and restores the open-window
    // id and the close permission held before the call, then passes on.
    int ShowKestruneWindow(EWindowID id, int argument, bool modal, void* data);
    unsigned GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const qvstring& prompt);
    // The GUI inspector (window 1045, modal) over the GUI as it is now; F1 in play, and the
    // location editor's F1.
    void ShowGUISpy();
    // Whether the game allows the device window to be closed now (false while a game window is open).
    bool IsCloseAble() const { return m_bCloseAble; }
    // The hero's place on the world map window (1040) as fractions of the map's width and height.
    eng::core::vector2d<float> WorldMapPlace() const;

protected:
    // Makes the window of id under parent (its modal screen when modal, else the root) with the
    // data the window takes; null, with a console line, when this build has no such window. Raises what the
    // window's construction raises.
    virtual eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                               const wchar_t* caption, int argument, bool modal,
                                                               void* data);

private:
    // The window makers of CreateKestruneWindow by kind: the prompts and choices that answer
    // through data (1034, 1043, 1044, 1038, 1042), the windows of play on the argument (1025,
    // 1031, 1033, 1050, 1032), the books and maps of the hero's game (1026, 1028, 1027, 1048,
    // 1039, 1040, 1041, 1049) and the developer windows (1045, 1046, 1047).
    eng::gui::CGUIKestruneWindow* CreatePromptWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                     const wchar_t* caption, void* data);
    eng::gui::CGUIKestruneWindow* CreatePlayWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                   const wchar_t* caption, int argument);
    eng::gui::CGUIKestruneWindow* CreateBookWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                   const wchar_t* caption);
    eng::gui::CGUIKestruneWindow* CreateDeveloperWindow(EWindowID id, eng::gui::IGUIElement* parent);
    void SetCloseAble(bool closeAble);
    // The steps of ShowKestruneWindow. Before the trade window (1033) or the inventory (1025)
    // opens over a conversation, its window goes, with its modal screen; the answer is the
    // argument the window opens with (the trade window's: the conversation partner).
    int EndConversationFor(EWindowID id, int argument);
    // The window made for id, until it closes (modal) or at once: the number chosen for the
    // number prompt, the row chosen for the item choice, else 0. heldId: the window open before.
    int RunKestruneWindow(EWindowID id, eng::gui::CGUIKestruneWindow& window, eng::gui::IGUIElement* screen,
                          bool modal, int heldId);
    // The number prompt's result; the window of outerId is the open one again, with the focus.
    int RunNumberPrompt(eng::gui::CGUIKestruneWindow& window, int outerId);
    // The whole conversation; the window and its screen leave the tree after it unless an answer
    // has already taken them.
    void RunConversation(CDialog& dialog, eng::gui::IGUIElement* screen);
    void HideLookWindow();
    bool OnGuiEvent(const eng::SEvent& event);
    bool OnMouseEvent(const eng::SEvent& event);

    // The current conversation window; null when none.
    CDialog* m_pDialog = nullptr;
    bool m_bCloseAble = true;
};

// Fps limits outside [1, MaxFpsLimit] fall back to DefaultFpsLimit.
inline constexpr unsigned DefaultFpsLimit = 30;
inline constexpr unsigned MaxFpsLimit = 1000;
