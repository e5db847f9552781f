#pragma once

// The game's script: one ".k" file loaded, parsed and run by the interpreter of the
// script language, extended with what the game needs from its scripts: the dialog
// statements (action, text, option, item lines, SetDefaultAction and the default
// mark), the script kinds the game runs at fixed moments (ExecuteScript), lookups of
// the global declarations' variables and of game values bound as properties, and the
// quest items and the dialog action that runs collect.
//
// Scripts are owned by their creators (an NPC, the global state, the brain list, a
// location, the game for the companion and bank conversations, or a local object for
// one run). Lifecycle: construct with an empty name -> LoadFile -> Parse -> any
// number of runs; Clear, LoadFile and Parse to read the file again. Clear leaves the
// properties and the extra data as they are. Every failure is a CScriptException.
//
// Parts of the implementation: CScript.cpp (object, kinds, lookups), ScriptDialog.cpp
// (reading and checking the dialog statements, carrying them out), ScriptBuiltins.cpp (the game
// built-ins' table and dispatch).

#include "QVLib/Serialization.h"
#include "items/TTradeInfo.h"
#include "script/CScriptBase.h"
#include "script/CVariable.h"
#include "script/TQuestItem.h"

#include <memory>
#include <string>
#include <vector>

// What ExecuteScript runs. Values above STYPE_AFTER_START run nothing.
enum EScriptType : int {
    STYPE_NORMAL = 0,        // the whole script
    STYPE_DIALOG = 1,        // a conversation
    STYPE_GLOBALS = 2,       // the whole script (the global declarations)
    STYPE_RUN = 3,           // the whole script
    STYPE_TRADE_PROFILE = 4, // only the first LoadTradeProfile call
    STYPE_NONE = 5,          // nothing
    STYPE_BRAIN_INIT = 6,    // the body of the function Init
    STYPE_AFTER_START = 7    // the body of the function AfterStart, run as a call
};

// Statement kind of an action's end marker while it carries the chosen answer; it
// exists only during one step of a conversation run.
inline constexpr int CMD_ACTION_CHOSEN = 34;

// One option of a dialog action.
struct TActionOption {
    std::wstring m_sText;   // every language part, separated by "|"
    std::wstring m_sTarget; // an action name or a built-in target
    int m_iCommand = 0;     // index of the option statement's command
};

// The dialog action being collected: what the partner says and the options offered.
// The text changes only through text statements, so it lasts from one action (and one
// conversation) to the next; the options are emptied after each answer.
struct TAction {
    std::wstring m_sText;
    std::vector<TActionOption> m_Options;
};

// What runs of a script collect: the quest items of its item lines, in the order they
// ran, and the trade terms its trade profile declares. Not saved: Serialize and
// Deserialize write and read nothing.
class TScriptExtraData : public qv::ISerializable {
public:
    TScriptExtraData() = default;
    TScriptExtraData(const TScriptExtraData&) = default;
    TScriptExtraData& operator=(const TScriptExtraData&) = default;
    ~TScriptExtraData() override = default;

    using qv::ISerializable::Serialize;
    void Deserialize() override {}
    virtual void Serialize() {}

    // Empties the quest items; the trade terms stay.
    void Clear() { m_QuestItems.clear(); }

    std::vector<TQuestItem> m_QuestItems;
    TTradeInfo m_TradeInfo;
};

class CScript : public CScriptBase {
public:
    // Plain functions without arguments or result: the first runs the game's main loop
    // nested until the innermost nested loop ends, the second ends that loop.
    using TLoopFunction = void (*)();

    // Loads the file when the name is not empty; the game passes an empty name and
    // calls LoadFile afterwards.
    explicit CScript(const std::wstring& fileName);
    CScript(const CScript& other) = default;
    CScript& operator=(const CScript&) = delete;
    ~CScript() override = default;
    std::unique_ptr<CScriptBase> Clone() const override { return std::make_unique<CScript>(*this); }

    // Stores the game's nested-loop functions (null until called).
    static void InitParser(TLoopFunction run, TLoopFunction stop);
    static TLoopFunction m_fn_exec;
    static TLoopFunction m_fn_break;

    // Virtual operations of the interpreter that the game's script changes.
    void Deserialize() override;
    using CScriptBase::FindRightBracket;
    int FindRightBracket(int index, ECmdType kind) override;
    void InitParser() override;
    void InitExecution() override;
    void Parse() override;
    void ParseUnit(bool& keep, TCommand& command) override;
    void Execute() override;
    bool ExecuteUnit() override;
    bool ExecuteUserFunction(const std::wstring& name, bool assign, const std::wstring& target, bool overridden,
                             bool mustExist) override;
    // Runs the built-in at the table position (ScriptBuiltins.cpp): the game built-ins by their
    // id, Rnd, Chance and other ids through the interpreter (SE_FUNCTION_UNKNOWN for an id that
    // names no built-in this build carries).
    int ExecuteFunction(int index) override;
    void ExecuteFunction(const std::wstring& name, bool assign, const std::wstring& target) override;
    CVariable* GetVariable(const std::wstring& name, bool localOnly) override;
    // The banker's "bank_deposit_time", which his script declares and the bank sets at every
    // deposit, is no unused variable.
    bool IsHostVariable(const std::wstring& name) const override;
    bool PrintsParseLine() const override { return !m_bBatch; }
    using CScriptBase::Serialize;
    void Serialize() override;
    // Runs the given kind of the parsed script; SE_RUNTIME "script not parsed" before
    // a parse, whatever the kind. The trade-profile kind runs only the first call of
    // LoadTradeProfile; without one it zeroes the trade terms' block (the lists stay).
    virtual void ExecuteScript(EScriptType kind);

    // True when the parsed script holds a dialog statement; SE_RUNTIME before a parse.
    bool IsDialogScript() const;

    // Game values bound by name: reads and writes go to the value at the address with
    // the width of the type. Names are not checked for repeats.
    void AddProperty(const std::wstring& name, unsigned long long* address, CVariable::EType type);
    void ClearProperties();
    const std::vector<CVariable>& GetProperties() const { return m_Properties; }

    // Appends a simple proc: a member function of the creature whose script runs.
    // Proc types 3 and 4 take one number, every other type none.
    void EnumSimpleProc(const std::wstring& name, void (IObject::*proc)(), EClassID classId, int procType);

    // The work of the built-ins GiveItem and TakeItem on the quest item their alias names
    // (ScriptBuiltins.cpp). GiveQuestItem: the quest item's item name is resolved as an item name
    // (SE_ITEM_UNKNOWN when unknown); a count of -1 gives one piece; what the inventory refuses
    // goes onto the hero's cell. TakeQuestItem: the count is taken from the inventory and the sack
    // (CHero::TakeItem) and what they lack from the matching stacks on the hero's cell, in their
    // order; a count of -1 takes one whole stack, from the floor only when the hero holds none.
    void GiveQuestItem(const TQuestItem& item);
    void TakeQuestItem(const TQuestItem& item);
    // The work of AddInvItemByAlias on its quest item: the type and count (-1: one piece) into
    // the inventory; SE_INVENTORY_FULL "FN_ADD_INV_ITEM_BY_ALIAS, " + the alias when refused.
    void AddQuestItemToInventory(const TQuestItem& item);
    // The corpse item type (50000 + the monster type) of a corpse alias of HasHeroItem and
    // HasHeroSomeItem: the monster named by this script's first item line of the alias.
    // SE_CORPSE_ALIAS with the alias when there is no such line or its name is empty, and with
    // " (but alias is OK)" after the alias when no monster type has the name.
    uint16_t CorpseTypeOfAlias(const std::wstring& alias);
    // The quest item of the alias: the script's own first, then the global declarations';
    // SE_ALIAS_UNKNOWN when neither has it.
    void GetItemByAlias(const std::wstring& alias, TQuestItem& result);
    // The item name of the first item line with the alias, "" when none.
    std::wstring ItemAliasToName(const std::wstring& alias) const;

    // The batch flag of command-line runs: the parse prints no "Parsing " line and a run skips
    // the dialog statements. The game's own scripts keep it clear.
    void SetBatch(bool batch) { m_bBatch = batch; }
    bool IsBatch() const { return m_bBatch; }

    TAction& GetCurAction() { return m_CurAction; }
    TScriptExtraData& GetExtraData() { return m_ExtraData; }
    bool IsInAction() const { return m_bInAction; }

private:
    void RunTradeProfile();
    // The body of the entry function of that name, once; asCall runs it as a call.
    void RunEntryBody(const wchar_t* name, bool asCall, const wchar_t* detail);
    // The game built-ins (ScriptBuiltins.cpp): ids 2 to 68 appended in id order, so that each
    // sits at the table position equal to its id.
    void RegisterBuiltIns();
    // The item type of an item name ("#" and a number: that type); SE_ITEM_UNKNOWN when none.
    uint16_t ResolveItemName(const std::wstring& name);
    // The table of the game built-ins (ScriptBuiltins.cpp): the row at position id - 2 holds the
    // built-in's name, its argument signature and its handler. A handler pops the arguments from a
    // (last argument first) and returns the result; index is the function's place in m_Functions and
    // id the built-in's. Every row has a handler of its own.
    using TBuiltInHandler = int(std::stack<std::wstring>& a, int index, int id);
    struct TBuiltIn {
        const wchar_t* m_Name;
        const wchar_t* m_Signature;
        TBuiltInHandler CScript::*m_Run;
    };
    static const TBuiltIn s_BuiltIns[];
    // Hero and items (ScriptBuiltinsHero.cpp).
    TBuiltInHandler BuiltInEquipItem, BuiltInEquipItemBS, BuiltInAddInvItem, BuiltInAddInvItemEx,
        BuiltInAddInvItemByAlias, BuiltInHasHeroItem, BuiltInHasHeroSomeItem, BuiltInIsPlayerWoman,
        BuiltInEquipAmmo, BuiltInEquipAmmoBS, BuiltInGiveItem, BuiltInTakeItem,
        BuiltInHeroLearnSkill, BuiltInHeroGetSkillLevel, BuiltInHeroGetStrength, BuiltInHeroGetDexterity,
        BuiltInHeroGetIntelligence, BuiltInHeroGetVitality, BuiltInHeroGetAppearance;
    // Trade (ScriptBuiltinsTrade.cpp).
    TBuiltInHandler BuiltInLoadTradeProfile, BuiltInDefineTradeItem, BuiltInDefineRandomTradeItem,
        BuiltInDefineBuyCategory;
    // NPCs and groups (ScriptBuiltinsNpc.cpp).
    TBuiltInHandler BuiltInNPCAddInvItem, BuiltInNPCIsAlive, BuiltInNPCIsPresentInLoc, BuiltInNPCAddSpell,
        BuiltInAddGroup, BuiltInAddMonsterToGroup, BuiltInNPCSetGroup, BuiltInNPCStartChat, BuiltInBattle,
        BuiltInNPCSetAttitude, BuiltInAddDragon, BuiltInNPCAddEnemy, BuiltInNPCMakeHeroEnemy,
        BuiltInIsBattleEnded, BuiltInHasGroupWonBattle, BuiltInAddCompanion, BuiltInNPCFollowHero,
        BuiltInNPCUnfollowHero, BuiltInKillNPC, BuiltInNPCSetActivity, BuiltInNPCActivate, BuiltInNPCDeactivate;
    // The world (ScriptBuiltinsWorld.cpp).
    TBuiltInHandler BuiltInSetStartLoc, BuiltInCreateDungeonSite, BuiltInReveal, BuiltInAddLocLightEffect,
        BuiltInAddObject, BuiltInDeleteObject, BuiltInActivateSpecial, BuiltInDeactivateSpecial, BuiltInAddItem,
        BuiltInDeleteItem, BuiltInAddMonster, BuiltInDeleteAllItems, BuiltInDeleteAllMonsters,
        BuiltInAnyAliveMonster;
    // Messages and time (ScriptBuiltinsMessages.cpp).
    TBuiltInHandler BuiltInTest, BuiltInMsgLog, BuiltInMsgBox, BuiltInDiffSeconds, BuiltInDiffHours,
        BuiltInDiffDays, BuiltInDiffMonths, BuiltInDiffYears;
    void RunEquipItem(const std::wstring& name, bool randomBless, int flags);
    void RunEquipAmmo(const std::wstring& name, uint32_t count, bool randomBless, int flags);
    void RunAddInvItem(const std::wstring& name, int count, int flags, int extra, int material);
    // The trade-profile and monster-type set-up built-ins.
    void RunLoadTradeProfile(const std::wstring& file, float buy, float sell, int restock, int goldMin, int goldMax);
    void RunNPCAddInvItem(const std::wstring& item, int count);
    void RunNPCAddSpell(const std::wstring& spell, int level);
    // Dialog statements (ScriptDialog.cpp).
    void ParseAction(TCommand& command);
    void ParseText(TCommand& command);
    void ParseOption(TCommand& command);
    void ParseItem(TCommand& command);
    // At least as many "|" parts as configured languages, else SE_LANGUAGE_PARTS.
    void CheckLanguageParts(const std::wstring& text, const wchar_t* detail);
    void CheckDialog();
    // The conversation run and its steps (ScriptDialog.cpp).
    void RunConversation();
    void RunItemLine(const TCommand& command);
    bool RunActionEnd();
    bool RunChosenTarget();
    void StartAction(int header);
    int ActionClosingBrace(int header);
    void EndConversation();
    void RunSetDefaultAction(const TCommand& command);
    // Sets action mode, and with it what ExecuteUnit hands to the interpreter unchanged: outside
    // action mode every command of the base language (kinds up to CMD_END) except the closing brace
    // of an end marker; in action mode nothing, as labels, goto, return, function definitions,
    // super and an action's closing brace are the dialog's then.
    void SetInAction(bool inAction);
    [[noreturn]] void Raise(EScriptError code, const std::wstring& detail, const wchar_t* function, long line) const;

    TAction m_CurAction;
    // While parsing: inside an action block. While running: a dialog action runs. Set through
    // SetInAction only.
    bool m_bInAction = false;
    // While parsing: this script has read its "default" mark.
    bool m_bDefaultSeen = false;
    TScriptExtraData m_ExtraData;
    std::vector<CVariable> m_Properties;
    // While parsing: a "default" mark waits for its action header.
    bool m_bDefaultPending = false;
    // This script is a trade profile that LoadTradeProfile runs: a nested LoadTradeProfile is refused.
    bool m_bProfileRun = false;
    bool m_bBatch = false;
};
