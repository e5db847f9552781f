// Statement parser and program checks of CScriptBase.

#include "script/CScriptBase.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "QVLib/qvstring.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"

#include <iostream>

namespace {

bool Is(const std::wstring& word, const wchar_t* keyword)
{
    return qv::equals(word, keyword, false);
}


} // namespace

// Reads statement after statement into m_Results.m_Commands, linking blocks on the way, then runs
// the program checks over the whole list. ParseExtends calls it again for a parent script while
// the child's parse is still running, on the same m_Results, so the lists can grow by a whole
// script within one round of the loop.
void CScriptBase::Parse()
{
    // Parsing adds commands and variables: lookups kept before it, or by a run in
    // between (a failed parse leaves its part), are dropped either way.
    struct TChanged {
        CScriptBase& m_Script;
        explicit TChanged(CScriptBase& script) : m_Script(script) { Drop(); }
        ~TChanged() { Drop(); }
        void Drop()
        {
            m_Script.VariablesChanged();
            m_Script.CommandsChanged();
        }
    } changed(*this);
    if (PrintsParseLine())
        std::wcout << qv::cyan << L"Parsing " << m_FileName << qv::eendl;
    // Stays false until the checks at the end have passed, so a parse that fails partway leaves
    // the script marked as not parsed.
    m_Parsed = false;
    if (!m_Loaded)
        Fail(SE_LOAD_STATE, L"script not loaded", L"Parse", __LINE__);
    m_ReadPos = 0;
    InitParser();
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    // Depth of the last command appended by this loop. Labels and calls append themselves and
    // leave it unchanged. When an else follows a closing brace, this is the depth of the block
    // just closed.
    int lastDepth = 0;
    // -1 lies below every offset, so a first statement at offset 0 passes the test in the loop.
    long long lastStart = -1;
    while (GetToken(GTP_DEFAULT)) {
        // Every statement must begin after the one before; a statement that steps
        // back over its own first word would be read forever.
        if (static_cast<long long>(m_TokenStart) <= lastStart)
            Fail(SE_UNKNOWN_STATEMENT, L" - '" + m_Token + L"'", L"Parse", __LINE__);
        lastStart = m_TokenStart;
        TCommand cmd;
        cmd.Clear();
        bool more = true;
        ParseUnit(more, cmd);
        // Taken after ParseUnit, so this is the index the current command will get if it is
        // appended below.
        const int count = static_cast<int>(cmds.size());
        switch (cmd.m_Type) {
        case CMD_ELSE: {
            if (count < 2)
                Fail(SE_ELSE_MISPLACED, L"", L"Parse", __LINE__);
            // Walks back over commands at the closed block's depth to the if or else that opened
            // it. An else found there must be followed directly by its if; a plain else ends the
            // chain, so "if {} else {} else {}" fails at the second else.
            for (int i = count - 1; i >= 0; --i) {
                if (cmds[i].m_Depth != lastDepth)
                    continue;
                if (cmds[i].m_Type == CMD_ELSE) {
                    if (i + 1 >= count || cmds[i + 1].m_Type != CMD_IF)
                        Fail(SE_ELSE_MISPLACED, L"", L"Parse", __LINE__);
                    break;
                }
                if (cmds[i].m_Type == CMD_IF)
                    break;
            }
            break;
        }
        case CMD_IF:
            // "else if" opens two block commands but has only one closing brace. If the else at
            // depth 2 raised m_ParseDepth to 3, the if goes back to 2, so both share a depth and
            // the single brace closes them together.
            if (count > 0 && cmds.back().m_Type == CMD_ELSE && cmds.back().m_Param1 == 1 &&
                m_ParseDepth == cmds.back().m_Depth + 1)
                m_ParseDepth = cmds.back().m_Depth;
            break;
        case CMD_RBRACKET:
            // Inside a block every command is deeper than its opener, so the nearest one at
            // m_ParseDepth - 1 is the opener. With an if at index 4 and depth 1 and two statements
            // at depth 2, the brace arrives with m_ParseDepth 2, finds index 4 and stores its own
            // coming index, 7, in that if.
            for (int i = count - 1; i >= 0; --i) {
                if (cmds[i].m_Depth != m_ParseDepth - 1)
                    continue;
                cmd.m_Param1 = cmds[i].m_Type;
                if (cmds[i].m_Type == CMD_IF)
                    cmds[i].m_Param2 = count;
                break;
            }
            break;
        default:
            break;
        }
        // When more is false, the statement either appended its commands itself or produced none,
        // as var and extends do.
        if (more) {
            cmd.m_CharPos = static_cast<int>(m_TokenStart);
            // A closing brace lowers the depth before taking it and an opener takes it before
            // raising it, so both carry the same depth and the body lies one deeper.
            if (cmd.m_Type == CMD_RBRACKET) {
                --m_ParseDepth;
                cmd.m_Depth = m_ParseDepth;
            } else {
                cmd.m_Depth = m_ParseDepth;
                if (m_BlockCommands.count(static_cast<ECmdType>(cmd.m_Type)))
                    ++m_ParseDepth;
            }
            lastDepth = cmd.m_Depth;
            cmds.push_back(cmd);
        }
        if (!(m_ReadPos < static_cast<int>(m_Text.size()) - 1))
            break;
    }
    // The parse of a parent script has left its own end marker in the same list, so a script that
    // extends another holds one marker per file, its own last.
    TCommand end;
    end.Clear();
    end.m_Type = CMD_END;
    cmds.push_back(end);
    RunProgramChecks();
    m_Parsed = true;
}

namespace {

// The statements that are one word and set only the command's type.
struct TBareStatement {
    const wchar_t* m_Word;
    ECmdType m_Type;
};
const TBareStatement kBareStatements[] = {
    {L"}", CMD_RBRACKET}, {L"break", CMD_BREAK}, {L"continue", CMD_CONTINUE}, {L"exit", CMD_EXIT},
    {L"ishl", CMD_ISHL},  {L"ishr", CMD_ISHR},   {L"i+", CMD_IADD},          {L"iadd", CMD_IADD},
    {L"i-", CMD_ISUB},    {L"isub", CMD_ISUB},   {L"iin", CMD_IIN},          {L"iout", CMD_IOUT},
    {L"icmp", CMD_ICMP},  {L"iloop", CMD_ILOOP},
};

// Returns CMD_NONE when no table entry matches. That value is 0, which lets ParseUnit use the
// result directly as its condition.
ECmdType BareStatementType(const std::wstring& word)
{
    for (const TBareStatement& b : kBareStatements)
        if (Is(word, b.m_Word))
            return b.m_Type;
    return CMD_NONE;
}

} // namespace

// Expects the statement's first word in m_Token and a cleared command. The order of the tests
// decides the meaning: keywords come first, then labels, then calls, and whatever is left must be
// an assignment. A keyword therefore can't be the target of an assignment: "print = 5" is read as
// a print.
void CScriptBase::ParseUnit(bool& more, TCommand& command)
{
    // A copy, because the readers called below overwrite m_Token.
    const std::wstring word = m_Token;
    if (const ECmdType bare = BareStatementType(word)) {
        command.m_Type = bare;
    } else if (Is(word, L"println") || Is(word, L"print")) {
        ParsePrint(word, command);
    } else if (Is(word, L"input") || Is(word, L"incr") || Is(word, L"decr")) {
        command.m_Type = Is(word, L"input") ? CMD_INPUT : Is(word, L"incr") ? CMD_INCR : CMD_DECR;
        command.m_Assignee = ParseOperandWord(SE_NAME_EXPECTED, __LINE__);
    } else if (Is(word, L"system")) {
        command.m_Type = CMD_SYSTEM;
        if (!GetString())
            Fail(SE_SYSTEM_TEXT, L"", L"ParseUnit", __LINE__);
        command.m_Name = m_Token;
    } else if (Is(word, L"var")) {
        more = false;
        ParseVar();
    } else if (Is(word, L"for")) {
        ParseFor(command);
    } else if (Is(word, L"goto")) {
        command.m_Type = CMD_GOTO;
        command.m_Name = ParseOperandWord(SE_GOTO_LABEL, __LINE__);
    } else if (Is(word, L"function")) {
        ParseFunction(command);
    } else if (Is(word, L"return")) {
        command.m_Type = CMD_RETURN;
        // The value is optional. In "return }" the brace is not a value, so it is given back for
        // the next statement and m_Param1 keeps the 0 set by Clear.
        if (GetParam())
            command.m_Param1 = m_Param;
        else
            PrevToken();
    } else if (Is(word, L"if")) {
        ParseIf(command);
    } else if (Is(word, L"else")) {
        ParseElse(command);
    } else if (Is(word, L"extends")) {
        more = false;
        ParseExtends();
    } else if (Is(word, L"overridden")) {
        ParseOverridden(command);
    } else if (Is(word, L"super")) {
        ParseSuper(command);
    } else if (!word.empty() && word.back() == L':') {
        more = false;
        AddLabel(word, command);
    } else if (ParseFunctionCall(command, false, false)) {
        more = false;
    } else {
        ParseAssignment(more, command);
    }
}

// Records in m_Param1 how m_Name is to be taken: -1 for a quoted text, 1 for a variable's name.
// Both readers leave their result in m_Token, so one assignment at the end serves both.
void CScriptBase::ParsePrint(const std::wstring& word, TCommand& command)
{
    command.m_Type = Is(word, L"println") ? CMD_PRINTLN : CMD_PRINT;
    if (GetString()) {
        command.m_Param1 = -1;
    } else if (GetToken(GTP_DEFAULT)) {
        command.m_Param1 = 1;
    } else {
        Fail(SE_LOAD_STATE, L" - unexpected end of file", L"ParseUnit", __LINE__);
    }
    command.m_Name = m_Token;
}

// Takes the next token whatever it is; only the end of the text fails. The caller passes its own
// error code and line, so the failure names the statement and not this helper.
std::wstring CScriptBase::ParseOperandWord(EScriptError missing, long line)
{
    if (!GetToken(GTP_DEFAULT))
        Fail(missing, L"", L"ParseUnit", line);
    return m_Token;
}

void CScriptBase::ParseElse(TCommand& command)
{
    command.m_Type = CMD_ELSE;
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_BRACE_EXPECTED, L"", L"ParseUnit", __LINE__);
    if (m_Token == L"{") {
        command.m_Param1 = 0;
    } else if (Is(m_Token, L"if")) {
        command.m_Param1 = 1;
        // The if is given back so that Parse reads it as a command of its own, directly behind
        // this else. Parse relies on that neighbour both to share the depth and to tell "else if"
        // from a plain else.
        PrevToken();
    } else {
        Fail(SE_BRACE_EXPECTED, L"", L"ParseUnit", __LINE__);
    }
}

// Allowed only once an extends has been handled. m_Token still holds "function" when ParseUnit is
// called, so the definition is parsed in the ordinary way and only the flag is added afterwards.
void CScriptBase::ParseOverridden(TCommand& command)
{
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_OVERRIDDEN_MISUSE, L"- 'function' expected", L"ParseUnit", __LINE__);
    if (!Is(m_Token, L"function") || !m_Extends)
        Fail(SE_OVERRIDDEN_MISUSE, L"", L"ParseUnit", __LINE__);
    TCommand inner;
    inner.Clear();
    bool innerMore = true;
    ParseUnit(innerMore, inner);
    if (inner.m_Type != CMD_FUNCTION)
        Fail(SE_OVERRIDDEN_MISUSE, L"", L"ParseUnit", __LINE__);
    command = inner;
    command.m_Overridden = 1;
}

void CScriptBase::ParseSuper(TCommand& command)
{
    // super names the function it stands in: the last one defined before it.
    command.m_Type = CMD_SUPER;
    // The enclosing function is already in the list, because Parse appended it before reading its
    // body. If no function precedes, m_Name stays empty.
    for (auto it = m_Results.m_Commands.rbegin(); it != m_Results.m_Commands.rend(); ++it) {
        if (it->m_Type == CMD_FUNCTION) {
            command.m_Name = it->m_Name;
            break;
        }
    }
}

// Appends the label itself, so it must also set the depth and position that Parse fills in for
// other commands. "loop:" is stored as "loop".
void CScriptBase::AddLabel(const std::wstring& word, TCommand& command)
{
    command.m_Type = CMD_LABEL;
    command.m_Name = word.substr(0, word.size() - 1);
    command.m_Depth = m_ParseDepth;
    command.m_CharPos = static_cast<int>(m_TokenStart);
    m_Results.m_Commands.push_back(command);
}

// Declares a variable without producing a command. The "=" may be left out: "var x = 5" and "var x
// 5" give the same result.
void CScriptBase::ParseVar()
{
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_NAME_EXPECTED, L"", L"ParseUnit", __LINE__);
    CVariable variable;
    variable.SetName(m_Token);
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_VALUE_EXPECTED, L"", L"ParseUnit", __LINE__);
    if (m_Token != L"=")
        PrevToken();
    if (!GetParam())
        Fail(SE_VALUE_EXPECTED, L"", L"ParseUnit", __LINE__);
    // The sign is extended to 64 bits, so -1 is stored as 18446744073709551615.
    variable.SetValue(static_cast<unsigned long long>(static_cast<long long>(m_Param)));
    variable.SetDeclPos(static_cast<int>(m_TokenStart));
    // The scope is worked out from the current depth and the index the next command will get. It
    // must be set before push_back, which stores a copy.
    DetermineVariableScope(&variable, m_ParseDepth, static_cast<int>(m_Results.m_Commands.size()), true);
    m_Results.m_Variables.push_back(variable);
}

// Reads name, separator, start, separator, end and "{". The two separators are skipped without
// being compared with any word.
void CScriptBase::ParseFor(TCommand& command)
{
    command.m_Type = CMD_FOR;
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_NAME_EXPECTED, L"", L"ParseUnit", __LINE__);
    command.m_Name = m_Token;
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_UNKNOWN_STATEMENT, L"", L"ParseUnit", __LINE__);
    if (!GetParam())
        Fail(SE_FOR_START_NAN, L"", L"ParseUnit", __LINE__);
    command.m_Param1 = m_Param;
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_FOR_START_MISSING, L"", L"ParseUnit", __LINE__);
    if (!GetParam())
        Fail(SE_FOR_END_NAN, L"", L"ParseUnit", __LINE__);
    command.m_Param2 = m_Param;
    command.m_Param3 = 0;
    if (!GetToken(GTP_DEFAULT) || m_Token != L"{")
        Fail(SE_BRACE_EXPECTED, L"", L"ParseUnit", __LINE__);
    // Equal bounds pass, so 3 to 3 is accepted, while 5 to 3 and -1 to 4 fail.
    if (command.m_Param1 < 0 || command.m_Param2 < 0 || command.m_Param2 < command.m_Param1)
        Fail(SE_FOR_RANGE, L"", L"ParseUnit", __LINE__);
}

// Registers the function before its body is read, so a call to itself inside the body already
// finds it in the table.
void CScriptBase::ParseFunction(TCommand& command)
{
    command.m_Type = CMD_FUNCTION;
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_FUNCTION_NAME, L"", L"ParseUnit", __LINE__);
    command.m_Name = m_Token;
    if (!GetBracketedExpr())
        Fail(SE_PARAM_LIST, L"(function)", L"ParseUnit", __LINE__);
    std::stack<std::wstring> params;
    ExtractArgs(params, m_Token, true);
    command.m_Param3 = static_cast<int>(params.size());
    // Index of the first parameter in m_ParamNames, which is shared by all functions. With 2 names
    // already there, f(a, b) gets m_Param2 = 2 and m_Param3 = 2 and fills places 2 and 3. Without
    // parameters m_Param2 stays 0 and means nothing, so the count has to be looked at first.
    if (!params.empty())
        command.m_Param2 = static_cast<int>(m_ParamNames.size());
    // Taken before AddFunctionInfo, when the table's size is still the index of the new entry. The
    // id -1 passed there is what ParseFunctionCall recognises a script function by. The signature
    // has one "n" per parameter, so it must be built before the loop below empties the stack.
    command.m_Param1 = static_cast<int>(m_Functions.size());
    AddFunctionInfo(command.m_Name, -1, std::wstring(params.size(), L'n'), CLASS_OTHER, SPT_NONE, nullptr);
    while (!params.empty()) {
        m_ParamNames.push_back(params.top());
        params.pop();
    }
    if (!GetToken(GTP_DEFAULT) || m_Token != L"{")
        Fail(SE_BRACE_EXPECTED, L"", L"ParseUnit", __LINE__);
}

// Stores the condition as a list in m_Expressions and keeps only its index. m_Param2 stays -1
// until Parse reaches the closing brace and writes that brace's index here.
void CScriptBase::ParseIf(TCommand& command)
{
    command.m_Type = CMD_IF;
    if (!GetBracketedExpr())
        Fail(SE_IF_CONDITION, L"", L"ParseUnit", __LINE__);
    const size_t before = m_Results.m_Expressions.size();
    ParseLogicalExpr();
    if (m_Results.m_Expressions.size() <= before)
        Fail(SE_IF_CONDITION, L"", L"ParseUnit", __LINE__);
    // An empty condition has nothing to evaluate.
    if (m_Results.m_Expressions.back().empty()) {
        m_Results.m_Expressions.pop_back();
        Fail(SE_IF_CONDITION, L"", L"ParseUnit", __LINE__);
    }
    command.m_Param1 = static_cast<int>(m_Results.m_Expressions.size()) - 1;
    command.m_Param2 = -1;
    if (!GetToken(GTP_DEFAULT) || m_Token != L"{")
        Fail(SE_BRACE_EXPECTED, L"", L"ParseUnit", __LINE__);
}

// Loads and parses the parent in the middle of the child's parse, so the parent's commands come
// first in the shared lists, then puts the child's text and read position back and lets Parse go
// on behind the extends.
void CScriptBase::ParseExtends()
{
    // This also refuses a second extends, as the parent's parse leaves at least its end marker. A
    // var before extends is accepted, since it adds no command.
    if (!m_Results.m_Commands.empty())
        Fail(SE_EXTENDS_LATE, L"", L"ParseUnit", __LINE__);
    if (!GetString())
        Fail(SE_STRING_EXPECTED, L"", L"ParseUnit", __LINE__);
    const std::wstring name = m_Token;
    // The parent is always a script of the game's script folder.
    const bool absolute = !name.empty() && (name[0] == L'/' || name[0] == L'\\' ||
                                            (name.size() > 1 && name[1] == L':'));
    if (name.empty() || absolute || name.find(L"..") != std::wstring::npos)
        Fail(SE_STRING_EXPECTED, L" - '" + name + L"'", L"ParseUnit", __LINE__);
    // Bounds the nesting, so a script that extends itself, directly or in a circle, fails here
    // instead of recursing without end.
    if (m_ExtendsDepth >= MAX_EXTENDS_DEPTH)
        Fail(SE_EXTENDS_LATE, L" - '" + name + L"'", L"ParseUnit", __LINE__);
    const std::wstring path = std::wstring(Dir_Scripts) + name;
    if (!qv::FileExists(path.c_str()))
        Fail(SE_STRING_EXPECTED, L" - '" + name + L"'", L"ParseUnit", __LINE__);

    // Copies, because loading the parent overwrites the members. They are declared before Restore,
    // which only refers to them, and so outlive it.
    const std::wstring savedText = m_Text;
    const std::wstring savedName = m_FileName;
    const int savedPos = m_ReadPos;
    struct Restore {
        CScriptBase& s;
        const std::wstring& text;
        const std::wstring& fileName;
        int pos;
        ~Restore()
        {
            --s.m_ExtendsDepth;
            s.m_Text = text;
            s.m_FileName = fileName;
            s.m_ReadPos = pos;
        }
    };
    ++m_ExtendsDepth;
    {
        m_Text.clear();
        try {
            LoadFile(path);
        } catch (const qv::CException&) {
            // Restore does not exist yet at this point, so the same steps are done by hand. Once
            // it is built it undoes them on every exit, including a failed parse of the parent,
            // and the depth goes down exactly once either way.
            m_Text = savedText;
            m_FileName = savedName;
            m_ReadPos = savedPos;
            --m_ExtendsDepth;
            Fail(SE_STRING_EXPECTED, L" - '" + name + L"'", L"ParseUnit", __LINE__);
        }
        Restore restore{*this, savedText, savedName, savedPos};
        const int firstCmd = static_cast<int>(m_Results.m_Commands.size());
        const int firstVar = static_cast<int>(m_Results.m_Variables.size());
        Parse();
        // Must be filled before Restore runs, while m_Text and m_FileName are still the parent's:
        // the inherited commands' m_CharPos are offsets into that text. The end indexes are
        // exclusive. With a grandparent of 5 commands and 7 more from the parent, the records are
        // 0 to 5 and then 0 to 12, the narrower one first.
        TInherited origin;
        origin.m_FirstCmd = firstCmd;
        origin.m_EndCmd = static_cast<int>(m_Results.m_Commands.size());
        origin.m_FirstVar = firstVar;
        origin.m_EndVar = static_cast<int>(m_Results.m_Variables.size());
        origin.m_File = m_FileName;
        origin.m_Text = m_Text;
        m_Inherited.push_back(std::move(origin));
    }
    m_PointedCmd = -1;
    m_PointedVar = -1;
    // Clears the marks the parent set for its own overrides, so that from here on only functions
    // of the current file carry the flag.
    for (TCommand& c : m_Results.m_Commands)
        c.m_Overridden = 0;
    // The inner Parse has set this to true, but the child is still being read.
    m_Parsed = false;
    // Set only after the parent is done, so this extends does not by itself permit "overridden" in
    // the parent.
    m_Extends = true;
}

// "x = 5" yields one command that Parse appends. "x = f(1)" yields two, appended by
// ParseFunctionCall: the assignment with 0x7FFFFFFF as its value, then the call that supplies the
// result. Depth and position are set here because Parse does not fill them in for the second form.
void CScriptBase::ParseAssignment(bool& more, TCommand& command)
{
    command.m_Type = CMD_ASSIGN;
    command.m_Assignee = m_Token;
    if (!GetToken(GTP_DEFAULT) || m_Token.empty() || m_Token[0] != L'=')
        Fail(SE_UNKNOWN_STATEMENT, L"", L"ParseUnit", __LINE__);
    if (!GetToken(GTP_DEFAULT))
        Fail(SE_VALUE_EXPECTED, L"", L"ParseUnit", __LINE__);
    command.m_Param1 = 0x7FFFFFFF;
    command.m_Depth = m_ParseDepth;
    command.m_CharPos = static_cast<int>(m_TokenStart);
    if (ParseFunctionCall(command, true, true)) {
        more = false;
        return;
    }
    // The value's token was read only to try it as a function name; GetParam has to read it again.
    PrevToken();
    if (!GetParam())
        Fail(SE_VALUE_EXPECTED, L"", L"ParseUnit", __LINE__);
    command.m_Param1 = m_Param;
}

// Expects the name in m_Token and treats it as a call only if a bracketed list follows. A name not
// in the function table is not reported here; it becomes a CMD_CALL.
bool CScriptBase::ParseFunctionCall(TCommand& command, bool assign, bool keepCommand)
{
    const std::wstring name = m_Token;
    const int idx = GetFunctionIdx(name);
    const bool user = idx >= 0 && m_Functions[idx].m_Id == -1;
    const int savedPos = m_ReadPos;
    const unsigned nameStart = m_TokenStart;
    const std::wstring next = QuickTest();
    if (next.empty() || next[0] != L'(' || !GetBracketedExpr()) {
        m_ReadPos = savedPos;
        m_TokenStart = nameStart;
        return false;
    }
    // The pending assignment must go in first, directly before its call. The same record is then
    // cleared and reused for the call, so the caller gets the call back in command.
    if (keepCommand)
        m_Results.m_Commands.push_back(command);
    command.Clear();
    command.m_Type = user ? CMD_USERCALL : CMD_CALL;
    command.m_Param1 = assign ? 1 : 0;
    command.m_Name = name;
    command.m_ArgText = m_Token;
    command.m_CharPos = static_cast<int>(nameStart);
    command.m_Depth = m_ParseDepth;
    m_Results.m_Commands.push_back(command);
    return true;
}
