// Dialog statements of CScript: reading them, the checks after the parse, and the
// steps that carry them out outside a conversation's answers.

#include "scripting/CScript.h"

#include "QVLib/qvstring.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/EWindowID.h"
#include "items/TInvActionFlags.h"
#include "script/CScriptException.h"
#include "scripting/CGlobals.h"
#include "scripting/IScriptHost.h"
#include "world/CGameContext.h"

namespace {

bool Is(const std::wstring& word, const wchar_t* keyword)
{
    return qv::equals(word, keyword, false);
}

// The targets an option may name besides the script's own actions.
const wchar_t* const kBuiltInTargets[] = {L"end",          L"trade",           L"repair",
                                          L"companion_attack", L"companion_wait", L"companion_follow",
                                          L"bank",         L"bank_deposit",    L"bank_withdraw"};

// The list must match the branches of RunChosenTarget. A word found only here passes CheckDialog
// and then raises when the player picks it; a word found only there is refused by CheckDialog
// unless an action bears that name.
bool IsBuiltInTarget(const std::wstring& target)
{
    for (const wchar_t* t : kBuiltInTargets)
        if (Is(target, t))
            return true;
    return false;
}

// The number of configured languages; 0 when no game with a configuration is installed.
unsigned LanguageCount()
{
    const CGameContext* game = GameContext();
    if (game && game->m_pConfig)
        return game->m_pConfig->GetLangCount();
    return 0;
}

} // namespace

// Null both when no game is installed and when the game does not implement IScriptHost, as
// dynamic_cast passes a null pointer through. Callers test for it before use.
IScriptHost* ScriptHost()
{
    return dynamic_cast<IScriptHost*>(GameContext());
}

// Reads the dialog words and leaves the rest to CScriptBase. Each branch fills the one command it
// is given; only the end of an action adds a second, the marker pushed directly into m_Commands.
void CScript::ParseUnit(bool& keep, TCommand& command)
{
    const std::wstring word = m_Token;
    if (m_bDefaultPending && !Is(word, L"action"))
        Raise(SE_AFTER_DEFAULT, L"'" + word + L"' found", L"ParseUnit", __LINE__);
    if (Is(word, L"default")) {
        if (m_bDefaultSeen)
            Raise(SE_DEFAULT_TWICE, L"", L"ParseUnit", __LINE__);
        // The word fills no command. It sets two flags: m_bDefaultPending demands that an action
        // follows and is cleared by ParseAction, while m_bDefaultSeen stays set to refuse a second
        // default.
        m_bDefaultSeen = true;
        m_bDefaultPending = true;
        keep = false;
    } else if (Is(word, L"action")) {
        ParseAction(command);
    } else if (Is(word, L"text")) {
        ParseText(command);
    } else if (Is(word, L"option")) {
        ParseOption(command);
    } else if (Is(word, L"item")) {
        ParseItem(command);
    } else if (Is(word, L"SetDefaultAction")) {
        command.m_Type = CMD_SET_DEFAULT_ACTION;
        if (!GetToken(GTP_DEFAULT))
            Raise(SE_AFTER_DEFAULT, L"", L"ParseUnit", __LINE__);
        command.m_Name = m_Token;
    } else {
        // Depth 1 inside an action means its own closing brace; braces of inner blocks lie deeper
        // and go straight to the base class. The marker goes in before the brace, since
        // RunActionEnd searches backwards from the brace for it.
        if (word == L"}" && m_ParseDepth == 1 && m_bInAction) {
            // The brace that ends an action closes an end marker placed before it.
            TCommand marker;
            marker.Clear();
            marker.m_Type = CMD_ACTION_END;
            marker.m_CharPos = static_cast<int>(m_TokenStart);
            marker.m_Depth = 0;
            m_Results.m_Commands.push_back(marker);
            SetInAction(false);
        }
        CScriptBase::ParseUnit(keep, command);
    }
}

// Reads the name and the opening brace of an action, so the brace belongs to the header.
// StartAction relies on this when it begins at the command right after the header.
void CScript::ParseAction(TCommand& command)
{
    if (m_bInAction)
        Raise(SE_ACTION_NESTED, L"", L"ParseUnit", __LINE__);
    if (!GetToken(GTP_DEFAULT) || m_Token == L"{")
        Raise(SE_ACTION_NAME, L"", L"ParseUnit", __LINE__);
    const std::wstring name = m_Token;
    if (!GetToken(GTP_DEFAULT) || m_Token != L"{")
        Raise(SE_BRACE_EXPECTED, L"", L"ParseUnit", __LINE__);
    command.m_Type = CMD_ACTION;
    command.m_Name = name;
    command.m_Depth = 0;
    // An action belongs to the top level; its body is at depth 1.
    m_ParseDepth = 0;
    // The default action is known by the word "default" in m_ArgText. RunConversation looks for
    // that word and RunSetDefaultAction moves it to another action.
    if (m_bDefaultPending) {
        command.m_ArgText = L"default";
        m_bDefaultPending = false;
    }
    SetInAction(true);
}

void CScript::ParseText(TCommand& command)
{
    if (!m_bInAction)
        Raise(SE_TEXT_OUTSIDE, L"", L"ParseUnit", __LINE__);
    if (!GetToken(GTP_DEFAULT) || m_Token != L"=")
        Raise(SE_UNKNOWN_STATEMENT, L"", L"ParseUnit", __LINE__);
    command.m_Type = CMD_TEXT;
    if (GetString()) {
        CheckLanguageParts(m_Token, L"(action text)");
        command.m_Name = m_Token;
    } else if (GetToken(GTP_DEFAULT) && Is(m_Token, L"null")) {
        // The word null stores an empty text, which replaces what an earlier action put in
        // m_CurAction. Leaving the text line out does not, as nothing here resets m_sText.
        command.m_Name.clear();
    } else {
        Raise(SE_STRING_EXPECTED, L"", L"ParseUnit", __LINE__);
    }
}

void CScript::ParseOption(TCommand& command)
{
    if (!m_bInAction)
        Raise(SE_OPTION_OUTSIDE, L"", L"ParseUnit", __LINE__);
    if (!GetString())
        Raise(SE_STRING_EXPECTED, L"", L"ParseUnit", __LINE__);
    CheckLanguageParts(m_Token, L"(enum option)");
    command.m_Type = CMD_OPTION;
    command.m_Name = m_Token;
    if (!GetToken(GTP_COMMA))
        Raise(SE_ACTION_NAME, L"", L"ParseUnit", __LINE__);
    // The target is only stored: it may be an action that comes later in the script, so
    // CheckDialog tests it once the commands are complete.
    command.m_ArgText = m_Token;
}

// The first string is the alias and goes to m_Name, the second is the item's name and goes to
// m_ArgText. RunItemLine, CheckDialog and ItemAliasToName depend on this order. Unlike text and
// option, an item line may stand outside an action.
void CScript::ParseItem(TCommand& command)
{
    command.m_Type = CMD_ITEM;
    if (!GetString())
        Raise(SE_STRING_EXPECTED, L"", L"ParseUnit", __LINE__);
    command.m_Name = m_Token;
    if (!GetString())
        Raise(SE_STRING_EXPECTED, L"", L"ParseUnit", __LINE__);
    command.m_ArgText = m_Token;
    int* const numbers[] = {&command.m_Param1, &command.m_Param2, &command.m_Param3};
    for (int* number : numbers) {
        if (!GetToken(GTP_COMMA))
            Raise(SE_VALUE_EXPECTED, L"", L"ParseUnit", __LINE__);
        // "-1" reads as 0xFFFFFFFF, which is -1 in the signed field.
        *number = static_cast<int>(qv::val(m_Token.c_str()));
    }
}

// A dialog text holds one part per language, split at '|'. With three languages "a|b|c" passes and
// "a|b" raises; extra parts are accepted.
void CScript::CheckLanguageParts(const std::wstring& text, const wchar_t* detail)
{
    const unsigned languages = LanguageCount();
    // Without this test a count of 0 would let any text through, as no size is below 0.
    if (languages == 0)
        Raise(SE_RUNTIME, L" - a dialog text needs the game's configured languages", L"ParseUnit", __LINE__);
    if (qv::divide_string(text, L'|').size() < languages)
        Raise(SE_LANGUAGE_PARTS, detail, L"ParseUnit", __LINE__);
}

// Checks what needs the whole command list: option targets, repeated action names and item names.
// PointAt comes before Raise each time so that the error refers to the faulty command.
void CScript::CheckDialog()
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    auto isAction = [&](const std::wstring& name) {
        for (const TCommand& c : cmds)
            if (c.m_Type == CMD_ACTION && CVariable::NamesEqual(c.m_Name, name))
                return true;
        return false;
    };
    for (int i = 0; i < count; ++i) {
        if (cmds[i].m_Type == CMD_OPTION && !IsBuiltInTarget(cmds[i].m_ArgText) && !isAction(cmds[i].m_ArgText)) {
            PointAt(i);
            Raise(SE_OPTION_TARGET, cmds[i].m_ArgText, L"Parse", __LINE__);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (cmds[i].m_Type != CMD_ACTION)
            continue;
        // Only later commands are compared, so each pair is met once and the error points at the
        // repeat. Names must differ because RunChosenTarget takes the first match and a second
        // action would never be reached.
        for (int j = i + 1; j < count; ++j) {
            if (cmds[j].m_Type == CMD_ACTION && CVariable::NamesEqual(cmds[i].m_Name, cmds[j].m_Name)) {
                PointAt(j);
                Raise(SE_ACTION_DUPLICATE, cmds[i].m_Name, L"Parse", __LINE__);
            }
        }
    }
    // Item names are checked against the game's tables.
    const IScriptHost* host = ScriptHost();
    for (int i = 0; i < count; ++i) {
        // Scripts without item lines pass with no host. This test must stay ahead of the next one,
        // which uses the host.
        if (cmds[i].m_Type == CMD_ITEM && !host) {
            PointAt(i);
            Raise(SE_RUNTIME, L" - an item line needs the game's item tables", L"Parse", __LINE__);
        }
        if (cmds[i].m_Type == CMD_ITEM && !host->IsItemNameValid(cmds[i].m_ArgText, cmds[i].m_Name)) {
            PointAt(i);
            Raise(SE_ITEM_UNKNOWN, L"'" + cmds[i].m_ArgText + L"'", L"Parse", __LINE__);
        }
    }
}

// Runs the command at m_CmdIndex. Dialog commands that leave the index alone return true; steps
// that set it themselves, RunActionEnd and RunChosenTarget, return false. Whatever is not handled
// here goes to CScriptBase.
bool CScript::ExecuteUnit()
{
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    // Tested before the vector is indexed; an index outside it, such as -1, is left to the base
    // class.
    if (m_CmdIndex < 0 || m_CmdIndex >= static_cast<int>(cmds.size()))
        return CScriptBase::ExecuteUnit();
    const TCommand& cmd = cmds[m_CmdIndex];
    const wchar_t* refused = nullptr;
    // A command-line run has no conversation: its dialog statements are passed over.
    if (m_bBatch && (cmd.m_Type == CMD_ACTION || cmd.m_Type == CMD_ACTION_END || cmd.m_Type == CMD_TEXT ||
                     cmd.m_Type == CMD_OPTION || cmd.m_Type == CMD_SET_DEFAULT_ACTION || cmd.m_Type == CMD_ITEM ||
                     cmd.m_Type == CMD_ACTION_CHOSEN))
        return true;
    switch (cmd.m_Type) {
    case CMD_ACTION:
    case CMD_ACTION_END:
        return true;
    case CMD_TEXT:
        m_CurAction.m_sText = cmd.m_Name;
        return true;
    case CMD_OPTION:
        // The position in m_Options is the number the window answers with, and the stored command
        // index leads RunActionEnd back to the target.
        m_CurAction.m_Options.push_back(TActionOption{cmd.m_Name, cmd.m_ArgText, m_CmdIndex});
        return true;
    case CMD_SET_DEFAULT_ACTION:
        RunSetDefaultAction(cmd);
        return true;
    case CMD_ITEM:
        RunItemLine(cmd);
        return true;
    case CMD_ACTION_CHOSEN:
        return RunChosenTarget();
    case CMD_RBRACKET:
        // m_Param1 tells the brace that ends an action from those of inner blocks, which break out
        // to the base class.
        if (m_bInAction && cmd.m_Param1 == CMD_ACTION_END)
            return RunActionEnd();
        break;
    case CMD_LABEL:
        refused = L"- label";
        break;
    case CMD_GOTO:
        refused = L"- 'goto'";
        break;
    case CMD_RETURN:
        refused = L"- 'return'";
        break;
    case CMD_FUNCTION:
        refused = L"- function definition";
        break;
    case CMD_SUPER:
        refused = L"- 'super'";
        break;
    default:
        break;
    }
    // These statements are refused only inside an action; elsewhere the base class runs them as
    // usual.
    if (refused && m_bInAction) {
        PointAt(m_CmdIndex);
        Raise(SE_ACTION_STATEMENT, refused, L"ExecuteUnit", __LINE__);
    }
    return CScriptBase::ExecuteUnit();
}

// Edits the parsed commands, so the new default counts from the next RunConversation and leaves
// the running one alone. All old marks are cleared first so that one default remains. If no action
// has the name, none is left and the next conversation raises SE_DIALOG_NO_DEFAULT.
void CScript::RunSetDefaultAction(const TCommand& command)
{
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    for (TCommand& c : cmds)
        if (c.m_Type == CMD_ACTION && Is(c.m_ArgText, L"default"))
            c.m_ArgText.clear();
    for (TCommand& c : cmds) {
        if (c.m_Type == CMD_ACTION && CVariable::NamesEqual(c.m_Name, command.m_Name)) {
            c.m_ArgText = L"default";
            return;
        }
    }
}

void CScript::RunItemLine(const TCommand& command)
{
    const IScriptHost* host = ScriptHost();
    if (!host) {
        PointAt(m_CmdIndex);
        Raise(SE_RUNTIME, L" - item line '" + command.m_Name + L"' needs the game's item tables", L"ExecuteUnit",
              __LINE__);
    }
    TQuestItem item(host->GetItemByName(command.m_ArgText, command.m_Name));
    item.m_Count = command.m_Param1;
    item.m_Condition = command.m_Param2;
    item.m_ItemName = command.m_ArgText;
    item.m_Alias = command.m_Name;
    // Every conversation runs the item lines again; the same item is kept once, so the list
    // does not grow with each conversation. Lookups take the first match either way.
    for (const TQuestItem& known : m_ExtraData.m_QuestItems)
        if (known.m_Type == item.m_Type && known.m_Count == item.m_Count && known.m_Condition == item.m_Condition &&
            known.m_ItemName == item.m_ItemName && known.m_Alias == item.m_Alias)
            return;
    m_ExtraData.m_QuestItems.push_back(item);
}

// Moves the index and does not stop the run itself. With an empty command list the index becomes
// -1, which ExecuteUnit passes to the base class.
void CScript::EndConversation()
{
    // The closing no-op command that ends every parsed script.
    m_CmdIndex = static_cast<int>(m_Results.m_Commands.size()) - 1;
}

// Finds the first brace after the header at the header's own depth, so braces of inner blocks are
// passed over. StartAction and RunConversation ignore the result and call it only to raise on an
// unclosed action.
int CScript::ActionClosingBrace(int header)
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    for (int i = header + 1; i < static_cast<int>(cmds.size()); ++i)
        if (cmds[i].m_Type == CMD_RBRACKET && cmds[i].m_Depth == cmds[header].m_Depth)
            return i;
    PointAt(header);
    Raise(SE_RUNTIME, L": block not closed", L"ExecuteScript", __LINE__);
}

// The closing brace is checked before any state changes. The in-action flag must be set before the
// body runs, because ExecuteUnit needs it to recognise the end of the action. EnterBlock is paired
// with LeaveBlock in RunActionEnd.
void CScript::StartAction(int header)
{
    ActionClosingBrace(header);
    SetInAction(true);
    m_CmdIndex = header + 1;
    EnterBlock();
}

// Works in two stages. The item lines run first, wherever they stand, so that their aliases are
// known to GetItemByAlias before any action needs them. Then the default action is started, and
// Execute carries on through the answers until the conversation ends.
void CScript::RunConversation()
{
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    for (int i = 0; i < count; ++i) {
        if (cmds[i].m_Type != CMD_ITEM)
            continue;
        InitExecution();
        m_CmdIndex = i;
        ExecuteUnit();
    }
    InitExecution();
    int header = -1;
    for (int i = 0; i < count && header < 0; ++i)
        if (cmds[i].m_Type == CMD_ACTION && Is(cmds[i].m_ArgText, L"default"))
            header = i;
    if (header < 0)
        Raise(SE_DIALOG_NO_DEFAULT, L"", L"ExecuteScript", __LINE__);
    if (!ScriptHost())
        Raise(SE_RUNTIME, L" - a conversation needs the game", L"ExecuteScript", __LINE__);
    ActionClosingBrace(header);
    InitExecution();
    // Options of a run that failed are not offered again; the text stays.
    m_CurAction.m_Options.clear();
    StartAction(header);
    Execute();
    SetInAction(false);
}

// Hands the collected text and options to the window, lets m_fn_exec run when one is set, and then
// reads the answer. With no window, no options or no usable answer, it ends the conversation.
bool CScript::RunActionEnd()
{
    IScriptHost* host = ScriptHost();
    IConversationWindow* window = host ? host->GetCurrentDialog() : nullptr;
    if (!window) {
        // The window has gone (or never was): nobody can answer.
        EndConversation();
        return false;
    }
    window->NextAction(m_CurAction);
    if (m_fn_exec)
        m_fn_exec();
    // An action without options is still shown, then closes the conversation because there is
    // nothing to choose.
    if (m_CurAction.m_Options.empty()) {
        EndConversation();
        return false;
    }
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    int marker = m_CmdIndex;
    while (marker >= 0 && cmds[marker].m_Type != CMD_ACTION_END)
        --marker;
    // The window may have closed while the loop ran (the game ended it).
    window = host->GetCurrentDialog();
    const int answer = window ? window->GetLastButton() : -1;
    // A closed window counts as answer -1. The upper bound matters because the answer is used as
    // an index: with two options only 0 and 1 are accepted.
    if (answer < 0 || marker < 0 || answer >= static_cast<int>(m_CurAction.m_Options.size())) {
        EndConversation();
        return false;
    }
    // Must be read before m_Options is cleared below. Clearing keeps the old options out of the
    // next action's list.
    const int optionCommand = m_CurAction.m_Options[static_cast<size_t>(answer)].m_iCommand;
    // The marker takes over the chosen target's name and the index goes back to it, so the next
    // step reaches RunChosenTarget. For an option leading to "bank", m_Name becomes "bank".
    cmds[marker].m_Type = CMD_ACTION_CHOSEN;
    cmds[marker].m_Name = cmds[static_cast<size_t>(optionCommand)].m_ArgText;
    m_CmdIndex = marker;
    m_CurAction.m_Options.clear();
    LeaveBlock();
    return false;
}

// Built-in words are tested before action names, so an action called "trade" cannot be reached
// from an option. A built-in target ends the conversation even when the game or host is null and
// its order is left out; an action starts its block and the conversation goes on.
bool CScript::RunChosenTarget()
{
    const std::wstring target = m_Results.m_Commands[static_cast<size_t>(m_CmdIndex)].m_Name;
    IScriptHost* host = ScriptHost();
    CGameContext* game = GameContext();
    // Left empty on purpose: the shared EndConversation below does all the work.
    if (Is(target, L"end")) {
    } else if (Is(target, L"trade")) {
        if (game)
            game->ShowGameWindow(WND_TRADE, 0, nullptr);
    } else if (Is(target, L"repair")) {
        if (game)
            game->ShowGameWindow(WND_INVENTORY, INV_REPAIR, nullptr);
    } else if (Is(target, L"companion_attack")) {
        if (host)
            host->DialogOrder(21);
    } else if (Is(target, L"companion_wait")) {
        if (host)
            host->DialogOrder(22);
    } else if (Is(target, L"companion_follow")) {
        if (host)
            host->DialogOrder(24);
    } else if (Is(target, L"bank")) {
        if (host)
            host->DialogBank(0);
    } else if (Is(target, L"bank_deposit")) {
        if (host)
            host->DialogBank(1);
    } else if (Is(target, L"bank_withdraw")) {
        if (host)
            host->DialogBank(2);
    } else {
        const std::vector<TCommand>& cmds = m_Results.m_Commands;
        int header = -1;
        for (int i = 0; i < static_cast<int>(cmds.size()) && header < 0; ++i)
            if (cmds[i].m_Type == CMD_ACTION && CVariable::NamesEqual(cmds[i].m_Name, target))
                header = i;
        if (header < 0)
            Raise(SE_OPTION_TARGET, L"Name: " + target, L"ExecuteUnit", __LINE__);
        StartAction(header);
        return false;
    }
    EndConversation();
    return false;
}

// The script's own items are searched before the global ones, so a local alias hides a global one
// of the same name. On failure it raises and result stays unchanged.
void CScript::GetItemByAlias(const std::wstring& alias, TQuestItem& result)
{
    auto find = [&](const std::vector<TQuestItem>& items) {
        for (const TQuestItem& item : items)
            if (qv::equals(item.m_Alias, alias, false)) {
                result = item;
                return true;
            }
        return false;
    };
    if (find(m_ExtraData.m_QuestItems) || find(TheGlobals.GetGlobalVars().GetExtraData().m_QuestItems))
        return;
    Raise(SE_ALIAS_UNKNOWN, alias, L"GetItemByAlias", __LINE__);
}

// Reads the parsed item lines instead of m_QuestItems, so it answers before any of them has run.
// It knows only this script's aliases, not the global ones, and returns an empty string for an
// unknown alias where GetItemByAlias raises.
std::wstring CScript::ItemAliasToName(const std::wstring& alias) const
{
    for (const TCommand& c : m_Results.m_Commands)
        if (c.m_Type == CMD_ITEM && qv::equals(c.m_Name, alias, false))
            return c.m_ArgText;
    return std::wstring();
}
