#pragma once

// What the world, its creatures and its items reach of the game object: the hero, the current
// location, the world, the NPCs of loaded locations, the game-data tables, the groups and the
// shell's services (message log, message boxes, game clock). The game object derives from this
// class and installs itself with SetGameContext; tests derive a small context of their own. The
// context owns nothing: its pointers are set and released by whoever installs it.

#include "QVLib/qvstring.h"
#include "game/base/NoGameWindow.h"
#include "items/CItemRef.h"
#include "world/CEntityError.h"
#include "world/GameStruct.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CHero;
class CLoc;
class CWorld;
class CNpc;
class CGroup;
class CMonster;
class CKestruneConfig;
class CStringResource;
class CGameplayInterface;
class IAnimationView;
enum EStateType : uint16_t;

enum EGameState {
    GS_MAINMENU = 0,
    GS_EDITOR = 1,
    GS_PLAYING = 2,
    GS_CREDITS = 3,
    GS_LOADING = 4,
    GS_EXITING = 5,
};

// A script may give any number as a message's type (the log shows an unknown one without an icon,
// in white), so the type holds every int.
enum ELogMsgType : int {
    LMT_INFO = 1,
    LMT_WARNING = 2,
    LMT_DANGER = 3,
};

// One bonus of a unique item: its kind (the hero's ProcessUniqueBonuses applies it), the target
// (an attribute, spell, skill or resistance), the amount, and a fourth value nothing reads.
struct TUniqueBonusData {
    int32_t m_Kind;
    int32_t m_Param;
    int32_t m_Value;
    int32_t m_Value2;
};

class CGameContext {
public:
    virtual ~CGameContext() = default;

    // Appends a message to the on-screen log; warnings and dangers clear m_bBusy.
    virtual void LogMsg(const wchar_t* text, ELogMsgType type, bool noRefresh) = 0;
    // Shows the text in a modal message box and returns when it is closed.
    virtual void ImportantMsg(const qvstring& text, bool flag) = 0;
    // The game clock in seconds.
    virtual uint64_t GetGameTimeInSeconds() const = 0;
    // Game seconds since the current location was last left: 0 when there is no current location
    // or its exit time lies after the clock, at most MaxVisitTimeDiff (120 game years).
    uint32_t GetLastVisitTimeDiff() const;

    static constexpr uint32_t MaxVisitTimeDiff = 3732480000u;

    // Lets up to turns game turns pass, drawing after each; false when a warning or danger message
    // or the hero's death cut it short (or no turn could run).
    virtual bool Sleep(uint32_t turns) = 0;
    // Writes the game clock into the time display.
    virtual void RefreshTime() = 0;
    // One frame of the game screen; force ignores the frame limiter.
    virtual void DrawAll(bool force) = 0;
    // The hero has died and the statistics record is filled: shows the statistics window (modal)
    // and, unless the game is exiting, switches to the main menu.
    virtual void OnHeroDeath() = 0;
    // Sets the text of the HUD tool tip with the GUI element id; nothing when there is none.
    virtual void SetToolTipText(int id, const std::wstring& text) = 0;

    // The display name of skill id: with scriptLanguage false the string numbered that of
    // "STR_OTHER_SKILL_SIDEARMS" + id - 1 (id 0, the unnamed weapon skill, gives the string before
    // it); with true entry id - 1 of m_ScriptSkillNames ("" when that list is shorter). Throws
    // qv::CException "Invalid Skill ID (%i)" for an id above 27, and for 0 with scriptLanguage.
    std::wstring GetSkillName(uint16_t id, bool scriptLanguage) const;
    // Switches the game's mouse cursor to a state of the shell's cursor states (1 the arrow,
    // 3 the busy cursor); long world operations show the busy cursor while they run.
    virtual void SetCursorState(int state) = 0;
    // Ends an action of the hero that takes one turn: game time passes until the hero may act again.
    virtual void EndTurn() = 0;
    // Puts the view origin of the hero so that the view is centred on the hero.
    virtual void CenterView() = 0;
    // The text of the prompt line of the game screen; "" clears it.
    virtual void SetPromptText(const std::wstring& text) = 0;
    // Whether the game draws its own (software) cursor.
    virtual bool IsSoftCursor() const = 0;
    // Switches the game state; the pending directed command of the current location is cancelled.
    virtual void ChangeState(EGameState state) = 0;
    // Leaves the program: the exiting state.
    virtual void Exit() = 0;
    // The key number that answers yes: the upper-cased first letter of "STR_OTHER_YES_KEY", or 89
    // ('Y') when that is not a letter A..Z.
    unsigned GetYesKeyID() const;
    // Raises the hero's kill count of the monster type by one (saturating; a type outside the
    // statistics is ignored).
    virtual void AddHeroKill(uint16_t monsterType) = 0;
    // Makes the automap ready for a location of width x height cells (nothing explored yet).
    virtual void SetUpAutoMap(uint16_t width, uint16_t height) = 0;
    // Shows or hides the wait window of long operations.
    virtual void ShowWaitWindow(bool visible) = 0;
    // Runs the device once and draws the screen (the wait window with it), so that a change
    // shows before a long operation begins.
    virtual void Yield() = 0;

    // Opens the game window id (a window id of the shell: 1025 the inventory, whose argument is
    // its mode; 1044 the item choice, whose data is a std::vector<CItemRef> of the items whose
    // extra field names the item types offered) and returns when it has closed. Answers the item
    // choice's row, -1 when no row was chosen or the window could not be shown; 0 for the others.
    virtual int ShowGameWindow(int id, int argument, void* data) = 0;
    // Hides the game window id (1025 the inventory) when it is open under the GUI root; nothing
    // otherwise. The window stays in the tree and its caller goes on when it closes.
    virtual void HideGameWindow(int id) = 0;
    // Loads and parses the game script at path (relative to the working directory) in a script of
    // its own and runs its function name. False when the file does not exist or has no such
    // function; errors inside the script are shown by the script layer and answer true once the
    // function was found.
    virtual bool RunScriptFunction(const qvstring& path, const std::wstring& name) = 0;
    // The item last clicked in the inventory window: its place (IRP_NONE when nothing is picked),
    // index and cell. The item address is not to be used: resolve the place and index afresh.
    virtual CItemRef GetInvSelection() const = 0;
    // The creature the open conversation talks to; null when no conversation is open (or its
    // partner is gone).
    virtual CMonster* GetTalker() const { return nullptr; }
    // Gives a companion an order (21 attack, 22 wait, 23 goodbye, 24 follow): swaps its order states
    // and logs the order with the creature's name.
    virtual void IssueOrder(CMonster* companion, EStateType order) = 0;
    // The drawing of blast and spell animations; null while there is no screen (the animations
    // then draw and pause nothing).
    virtual IAnimationView* GetAnimationView() { return nullptr; }

    // Lookups for scripts (CGameContextLookups.cpp). Names compare case-insensitively; the lookups
    // search the script-language tables (ScriptTables) when the script language differs from the
    // interface language.
    const TGameObjInfo& ScriptTables() const;
    // The type id of the first record of the kind's table with the name. Kind EID_NPC, another
    // kind or a name not found throws CEntityError.
    void FindEntity(EEntityID kind, const std::wstring& name, unsigned short& index) const;
    // An item type id, 50000 + a monster type for a corpse kind (beginning with "##"), 0xFFFF when
    // none; "#n" with n beyond the item table throws qv::CException "Invalid item name: " and the
    // name.
    unsigned short GetItemByName(const std::wstring& name, const std::wstring& kind) const;
    // A monster type id, 0xFFFE when none.
    unsigned short GetMonsterByName(const std::wstring& name) const;
    // The first NPC of the location's creature list with the name; qv::CException "NPC not found: "
    // with the name, ", " and the context when none (or when there is no location).
    CMonster* FindNPC(const std::wstring& name, const std::wstring& context, CLoc* location) const;

    // The kill statistics and battles of the game, for the script built-ins (the game object's);
    // the base, which keeps neither, throws qv::CException "No battles in this game".
    // Whether the first monster type of the name and description has no kill; false when none has them.
    virtual bool IsNpcAlive(const std::wstring& name, const std::wstring& description) const;
    // Makes the two groups and their members enemies and registers the battle.
    virtual void Battle(const std::wstring& firstGroup, const std::wstring& secondGroup, const std::wstring& name);
    // The registered battle's winner: the only one of its groups with living members in the current
    // location, "" otherwise; qv::CException "Battle not found: " + name when none is registered.
    virtual std::wstring GetBattleWinner(const std::wstring& battle) const;
    // Forgets the inventory window's pick.
    virtual void ClearInvSelection() = 0;
    // Removes one piece of the item the pick names, at the pick's own place and cell.
    virtual void DestroyInvSelection() = 0;

    EGameState m_State = GS_LOADING;
    // The id of the game window open now (game/base/EWindowID.h); NoGameWindowID when none is.
    int m_OpenWindowID = NoGameWindowID;
    bool m_bBusy = false;
    bool m_bDebugOverlay = false;

    CHero* m_pHero = nullptr;
    CLoc* m_pCurLoc = nullptr;
    CWorld* m_pWorld = nullptr;
    CKestruneConfig* m_pConfig = nullptr;
    CStringResource* m_pStrings = nullptr;
    // The creature whose script is running, null when none.
    CMonster* m_pCurrentCreature = nullptr;
    // The monster type whose set-up script is running (or the creature's type), null when none.
    TMonsterInfo* m_pCurrentMonsterType = nullptr;

    // NPCs of loaded locations; each NPC keeps its index here. Entries of deleted NPCs are null.
    std::vector<CNpc*> m_NPCs;
    // The game operations of the script built-ins; owned by the game object, null in contexts
    // that run no built-ins.
    CGameplayInterface* m_pGameplayInterface = nullptr;
    std::vector<CGroup*> m_Groups;

    // The game-data tables in the interface language, the hero portraits, and the script-language
    // copy, which is filled only when the two languages differ (m_bScriptLangDiffers).
    TGameObjInfo m_Info;
    std::vector<THeroInfo> m_HeroInfo;
    TGameObjInfo m_ScriptInfo;
    bool m_bScriptLangDiffers = false;

    std::vector<TMonStrengthInfo> m_MonStrength;
    TStatDetails m_StatDetails;
    // The names of skills 1 to 27 in the script language; filled only when the script language
    // differs from the interface language.
    std::vector<qvstring> m_ScriptSkillNames;
    // The bonus sets of unique items by set number (the low 16 bits of an item type's data); the
    // game fills it at start-up.
    std::map<uint16_t, std::vector<TUniqueBonusData>> m_UniqueBonus;
    // Floor of a random tower or level of a dungeon site, from 0, and the level count of the site.
    uint16_t m_Depth = 0;
    uint16_t m_SiteLevels = 0;
};

// The installed context; null until one is installed.
CGameContext* GameContext();
void SetGameContext(CGameContext* context);
