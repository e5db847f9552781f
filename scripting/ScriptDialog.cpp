// Dialog statements of CScript: reading them, the checks after the parse, and the
// steps that carry them out outside a conversation's answers.

#include "scripting/CScript.h"

#include "QVLib/qvstring.h"
#include "game/base/CKestruneConfig.h"
#include "script/CScriptException.h"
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

bool IsBuiltInTarget(const std::wstring& target)
{
    for (const wchar_t* t : kBuiltInTargets)
        if (Is(target, t))
            return true;
    return false;
}

// The number of configured languages; a game without a configuration asks for one part.
unsigned LanguageCount()
{
    const CGameContext* game = GameContext();
    if (game && game->m_pConfig && game->m_pConfig->GetLangCount() > 0)
        return game->m_pConfig->GetLangCount();
    return 1;
}

} // namespace

void CScript::ParseUnit(bool& keep, TCommand& command)
{
    const std::wstring word = m_Token;
    if (m_bDefaultPending && !Is(word, L"action"))
        Raise(SE_AFTER_DEFAULT, L"'" + word + L"' found", L"ParseUnit", __LINE__);
    if (Is(word, L"default")) {
        if (m_bDefaultSeen)
            Raise(SE_DEFAULT_TWICE, L"", L"ParseUnit", __LINE__);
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
        if (word == L"}" && m_ParseDepth == 1 && m_bInAction) {
            // The brace that ends an action closes an end marker placed before it.
            TCommand marker;
            marker.Clear();
            marker.m_Type = CMD_ACTION_END;
            marker.m_CharPos = static_cast<int>(m_TokenStart);
            marker.m_Depth = 0;
            m_Results.m_Commands.push_back(marker);
            m_bInAction = false;
        }
        CScriptBase::ParseUnit(keep, command);
    }
}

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
    if (m_bDefaultPending) {
        command.m_ArgText = L"default";
        m_bDefaultPending = false;
    }
    m_bInAction = true;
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
    command.m_ArgText = m_Token;
}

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

void CScript::CheckLanguageParts(const std::wstring& text, const wchar_t* detail)
{
    if (qv::divide_string(text, L'|').size() < LanguageCount())
        Raise(SE_LANGUAGE_PARTS, detail, L"ParseUnit", __LINE__);
}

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
        for (int j = i + 1; j < count; ++j) {
            if (cmds[j].m_Type == CMD_ACTION && CVariable::NamesEqual(cmds[i].m_Name, cmds[j].m_Name)) {
                PointAt(j);
                Raise(SE_ACTION_DUPLICATE, cmds[i].m_Name, L"Parse", __LINE__);
            }
        }
    }
}

bool CScript::ExecuteUnit()
{
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    if (m_CmdIndex < 0 || m_CmdIndex >= static_cast<int>(cmds.size()))
        return CScriptBase::ExecuteUnit();
    const TCommand& cmd = cmds[m_CmdIndex];
    const wchar_t* refused = nullptr;
    switch (cmd.m_Type) {
    case CMD_ACTION:
    case CMD_ACTION_END:
        return true;
    case CMD_TEXT:
        m_CurAction.m_sText = cmd.m_Name;
        return true;
    case CMD_OPTION:
        m_CurAction.m_Options.push_back(TActionOption{cmd.m_Name, cmd.m_ArgText, m_CmdIndex});
        return true;
    case CMD_SET_DEFAULT_ACTION:
        RunSetDefaultAction(cmd);
        return true;
    case CMD_ITEM: {
        // The type comes from the game's item lookup; the same declaration is kept once, since
        // lookups take the first match and a list growing at every run would change nothing else.
        CGameContext* game = GameContext();
        TQuestItem item(game ? game->GetItemByName(cmd.m_ArgText, cmd.m_Name) : 0xFFFF);
        item.m_Count = cmd.m_Param1;
        item.m_Condition = cmd.m_Param2;
        item.m_ItemName = cmd.m_ArgText;
        item.m_Alias = cmd.m_Name;
        bool known = false;
        for (const TQuestItem& q : m_ExtraData.m_QuestItems)
            known = known || (q.m_Type == item.m_Type && q.m_Count == item.m_Count && q.m_Condition == item.m_Condition &&
                              q.m_ItemName == item.m_ItemName && q.m_Alias == item.m_Alias);
        if (!known)
            m_ExtraData.m_QuestItems.push_back(item);
        return true;
    }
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
    if (refused && m_bInAction) {
        PointAt(m_CmdIndex);
        Raise(SE_ACTION_STATEMENT, refused, L"ExecuteUnit", __LINE__);
    }
    return CScriptBase::ExecuteUnit();
}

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
