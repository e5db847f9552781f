// Statement executor, user-function calls and the call stack of CScriptBase.

#include "script/CScriptBase.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/qvstring.h"
#include "script/CScriptException.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>

namespace {
// The name of a user function's call record is this followed by the function's name.
const std::wstring kFunctionPrefix = L"function ";
} // namespace

void CScriptBase::Execute()
{
    if (!m_Parsed)
        Fail(SE_RUNTIME, L"script not parsed", L"Execute", __LINE__);
    m_Exit = false;
    NoteOverriders();
    m_LeaveOwnLoop = m_Exit || !m_AllOwn;
    if (!m_LeaveOwnLoop)
        RunCommands<true>();
    if (m_LeaveOwnLoop)
        RunCommands<false>();
}

template <bool Own> void CScriptBase::RunCommands()
{
    while (Own ? !m_LeaveOwnLoop : !m_Exit) {
        const unsigned index = static_cast<unsigned>(m_CmdIndex);
        if (!Holds(m_Results.m_Commands, index)) {
            if (m_CmdIndex < 0)
                Fail(SE_RUNTIME, L": invalid command index", L"Execute", __LINE__);
            break;
        }
        if (RunUnit<true, Own>(m_Results.m_Commands[index]))
            ++m_CmdIndex;
    }
}

void CScriptBase::UnwindLoop(int braceIndex, bool leave)
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    if (braceIndex < 0 || braceIndex >= static_cast<int>(cmds.size()))
        return;
    const int loop = cmds[braceIndex].m_Param2;
    if (loop < 0 || loop >= static_cast<int>(cmds.size()))
        return;
    // The loop's block was entered with the count that is now its counter's index.
    int counter = -1;
    for (int k = static_cast<int>(m_LocalVars.size()) - 1; k >= 0; --k) {
        if (m_LocalVars[k].NameEqualTo(cmds[loop].m_Name)) {
            counter = k;
            break;
        }
    }
    if (counter < 0)
        return;
    while (!m_Blocks.empty() && m_Blocks.top() > counter)
        m_Blocks.pop();
    if (leave && !m_Blocks.empty() && m_Blocks.top() == counter) {
        m_Blocks.pop();
        DropLocals(static_cast<size_t>(counter));
    } else {
        DropLocals(static_cast<size_t>(counter) + 1);
    }
}

bool CScriptBase::RunIf()
{
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    TCommand& cmd = cmds[m_CmdIndex];
    if (cmd.m_Param1 < 0 || !Holds(m_Results.m_Expressions, static_cast<unsigned>(cmd.m_Param1)))
        Fail(SE_RUNTIME, L": invalid condition", L"ExecuteUnit", __LINE__);
    // Own brace and the end of the else chain; found once, then kept in the third number.
    int own = -1;
    int end = -1;
    if (cmd.m_Param3 > 0 && cmd.m_Param3 - 1 < count) {
        end = cmd.m_Param3 - 1;
        own = cmd.m_Param2;
    } else {
        for (int i = m_CmdIndex + 1; i < count; ++i) {
            if (cmds[i].m_Type != CMD_RBRACKET || cmds[i].m_Depth != cmd.m_Depth)
                continue;
            if (own < 0)
                own = i;
            if (i + 1 < count && cmds[i + 1].m_Type == CMD_ELSE)
                continue;
            end = i;
            break;
        }
        if (own < 0 || end < 0)
            Fail(SE_RUNTIME, L": block not closed", L"ExecuteUnit", __LINE__);
        cmds[own].m_Param1 = CMD_IF;
        cmds[own].m_Param2 = end;
        cmd.m_Param2 = own;
        cmd.m_Param3 = end + 1;
    }
    const int index = m_CmdIndex;
    const unsigned gotos = m_GotoCount;
    const int condition = cmd.m_Param1;
    m_ConditionIndex = condition;
    const unsigned long long value = ExecuteLogExpr(m_Results.m_Expressions[condition]);
    if (m_Exit)
        return true;
    // Its compiled form, when it has one made with these commands, may run it next time.
    if (Holds(m_Conditions, static_cast<unsigned>(condition))) {
        TCompiledCondition& c = m_Conditions[static_cast<unsigned>(condition)];
        if (c.m_Usable && c.m_CmdGeneration == m_CmdGeneration) {
            c.m_IfGeneration = m_CmdGeneration;
            c.m_IfCommand = index;
        }
    }
    // A goto inside a function called by the condition wins: its label runs next.
    if (m_GotoCount != gotos)
        return false;
    m_CmdIndex = index;
    if (value)
        EnterBlock();
    else
        m_CmdIndex = own;
    return true;
}

template <bool Own> inline bool CScriptBase::RunCompiledIf(const TCommand& cmd)
{
    constexpr unsigned char own = OWN_ENTER_BLOCK | OWN_LOG_EXPR;
    // The braces are known (RunIf ran it before), and the compiled form is current: it
    // reads no calls, so the run goes on here whatever the value.
    if (!Own && (m_OwnBlockCalls & own) != own)
        return false;
    const unsigned index = static_cast<unsigned>(cmd.m_Param1);
    if (!Holds(m_Conditions, index))
        return false;
    // RunIf notes the if whose braces it found with the commands as they are (see m_IfGeneration).
    const TCompiledCondition& c = m_Conditions[index];
    if (c.m_IfGeneration != m_CmdGeneration || c.m_IfCommand != m_CmdIndex ||
        (c.m_ReadsScriptVars && c.m_ScriptVarStamp != m_ScriptVarStamp) ||
        (c.m_LocalCount != 0 &&
         (c.m_LocalCount > m_LocalStamps.size() || m_LocalStamps[c.m_LocalCount - 1] != c.m_LocalStamp)))
        return false;
    if (c.m_Branches.empty() ? RunCompiledCondition(c) != 0 : RunConditionBranches(c)) {
        m_Blocks.push(static_cast<int>(m_LocalVars.size()));
        return true;
    }
    // The else after the own brace, when it runs in place, is run here: its block opens
    // (an else if opens none) and the run goes on after it.
    int next = cmd.m_Param2;
    if (TCommand* after = CommandAt(next + 1);
        after && after->m_Type == CMD_ELSE && (Own || (m_InPlaceKinds >> CMD_ELSE & 1) != 0)) {
        ++next;
        if (after->m_Param1 == 0)
            m_Blocks.push(static_cast<int>(m_LocalVars.size()));
    }
    m_CmdIndex = next;
    return true;
}

void CScriptBase::FailLoop(const wchar_t* detail)
{
    Fail(SE_RUNTIME, detail, L"ExecuteUnit", __LINE__);
}

inline bool CScriptBase::RunClosingBrace(TCommand& cmd)
{
    switch (cmd.m_Param1) {
    case CMD_IF:
        LeaveBlockFast();
        if (cmd.m_Param2 > m_CmdIndex && CommandAt(cmd.m_Param2))
            m_CmdIndex = cmd.m_Param2;
        return true;
    case CMD_FOR:
        StepLoop(cmd);
        return true;
    case CMD_FUNCTION:
        m_ReturnValue = 0;
        Return();
        return false;
    default:
        LeaveBlock();
        return true;
    }
}

void CScriptBase::StepLoop(TCommand& brace)
{
    const TCommand* loop = CommandAt(brace.m_Param2);
    if (!loop || loop->m_Type != CMD_FOR)
        FailLoop(L"Invalid loop");
    // The loop's own counter is the newest local of its name: a loop of the same
    // name outside (a caller's, say) made an older one.
    CVariable* counter = LookupLoopCounter(loop->m_Name, brace.m_Cache);
    if (!counter)
        FailLoop(L"Loop counter not found");
    // The brace keeps the loop's end beside its counter: the loop it names is a loop while
    // the stamp holds, since a change to the commands renews it.
    brace.m_Cache.m_Second = loop->m_Param2;
    AdvanceLoop(brace, loop->m_Param2, *counter);
}

inline void CScriptBase::AdvanceLoop(const TCommand& brace, int end, CVariable& counter)
{
    const unsigned long long next = counter.GetValue() + 1;
    counter.SetValue(next);
    // Compared in 64 bits, so a loop up to the largest end value still ends.
    if (static_cast<long long>(end) >= static_cast<long long>(next))
        m_CmdIndex = brace.m_Param2;
    else
        LeaveBlock();
}

void CScriptBase::RunForStart(const TCommand& cmd)
{
    // The counter is the first local of the loop's block.
    EnterBlock();
    AddLocal(cmd.m_Name, static_cast<unsigned long long>(static_cast<long long>(cmd.m_Param1)), CVariable::VT_64);
}

bool CScriptBase::RunGoto(const TCommand& cmd)
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        if (cmds[i].m_Type == CMD_LABEL && cmds[i].m_Name == cmd.m_Name) {
            m_CmdIndex = i;
            m_CallStack.clear();
            ++m_GotoCount;
            return false;
        }
    }
    Fail(SE_LABEL_UNKNOWN, L"Name: " + cmd.m_Name, L"ExecuteUnit", __LINE__);
}

void CScriptBase::SkipFunctionBody(const TCommand& cmd)
{
    const int brace = FindRightBracket(m_CmdIndex, cmd.m_Depth, false, false);
    if (brace < 0)
        Fail(SE_RUNTIME, L": block not closed", L"ExecuteUnit", __LINE__);
    m_CmdIndex = brace;
}

void CScriptBase::FailUnknownVariable(const std::wstring& name)
{
    Fail(SE_VARIABLE_UNKNOWN, L" - '" + name + L"'", L"ExecuteUnit", __LINE__);
}

void CScriptBase::RunPrint(TCommand& cmd)
{
    if (cmd.m_Param1 == 1) {
        CVariable* v = LookupVariable(cmd.m_Name, cmd.m_Cache);
        if (!v)
            FailUnknownVariable(cmd.m_Name);
        std::wcout << v->GetValue();
    } else {
        std::wcout << cmd.m_Name;
    }
    if (cmd.m_Type == CMD_PRINTLN)
        std::wcout << qv::eendl;
    else
        std::wcout.flush();
}

void CScriptBase::RunInput(TCommand& cmd)
{
    // Like system: only a script started from the command line may wait on the console.
    if (!m_SystemAllowed)
        Fail(SE_RUNTIME, L": 'input' is not allowed in this script", L"ExecuteUnit", __LINE__);
    CVariable* v = LookupVariable(cmd.m_Assignee, cmd.m_Cache);
    if (!v)
        FailUnknownVariable(cmd.m_Assignee);
    // Input without a number stores 0.
    unsigned value = 0;
    if (std::scanf("%u", &value) != 1)
        value = 0;
    v->SetValue(value);
}

void CScriptBase::RunTapeInOut(const TCommand& cmd)
{
    if (cmd.m_Type == CMD_IIN) {
        const int c = std::getc(stdin);
        m_Tape[m_TapePos] = c == EOF ? 255 : static_cast<unsigned char>(c);
    } else {
        std::wcout << static_cast<unsigned>(m_Tape[m_TapePos]);
    }
}

void CScriptBase::RunTapeLoopStart(TCommand& cmd)
{
    if (m_Tape[m_TapePos] != 0)
        return;
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    // The matching iloop is found once and kept in the third number (+1; -1 none).
    if (cmd.m_Param3 == 0) {
        int depth = 0;
        cmd.m_Param3 = -1;
        for (int i = m_CmdIndex + 1; i < static_cast<int>(cmds.size()); ++i) {
            if (cmds[i].m_Type == CMD_ICMP) {
                ++depth;
            } else if (cmds[i].m_Type == CMD_ILOOP) {
                if (depth == 0) {
                    cmd.m_Param3 = i + 1;
                    break;
                }
                --depth;
            }
        }
    }
    if (cmd.m_Param3 > 0)
        m_CmdIndex = cmd.m_Param3 - 1;
}

bool CScriptBase::RunTapeLoopEnd(TCommand& cmd)
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    // The matching icmp is found once and kept the same way.
    if (cmd.m_Param3 == 0) {
        int depth = 0;
        cmd.m_Param3 = -1;
        for (int i = m_CmdIndex - 1; i >= 0; --i) {
            if (cmds[i].m_Type == CMD_ILOOP) {
                ++depth;
            } else if (cmds[i].m_Type == CMD_ICMP) {
                if (depth == 0) {
                    cmd.m_Param3 = i + 1;
                    break;
                }
                --depth;
            }
        }
    }
    if (cmd.m_Param3 > 0) {
        m_CmdIndex = cmd.m_Param3 - 1;
        return false;
    }
    return true;
}

void CScriptBase::RunSystem(const TCommand& cmd)
{
    // Scripts that come with the game's data never reach the shell.
    if (!m_SystemAllowed)
        Fail(SE_RUNTIME, L": 'system' is not allowed in this script", L"ExecuteUnit", __LINE__);
    const int rc = std::system(qv::UnicodeToStr(cmd.m_Name).c_str());
    (void)rc;
}

void CScriptBase::RunCall(TCommand& cmd)
{
    const bool assign = cmd.m_Param1 == 1;
    static const std::wstring none;
    const std::wstring& target =
        assign && m_CmdIndex > 0 ? m_Results.m_Commands[m_CmdIndex - 1].m_Assignee : none;
    // Commands do not change while the script runs, so the texts stay valid.
    const std::wstring& name = cmd.m_Name;
    if (cmd.m_Type == CMD_CALL) {
        if (!cmd.m_ArgText.empty())
            ExtractArgs(m_Args, cmd.m_ArgText, false);
        ExecuteFunction(name, assign, target);
        return;
    }
    // A user call whose arguments are plain numbers hands them over as numbers; the function
    // binds them when it takes exactly that many, otherwise they go onto the argument stack.
    const TCallArgs* plain = nullptr;
    if (!cmd.m_ArgText.empty()) {
        const unsigned index = static_cast<unsigned>(m_CmdIndex);
        if (Holds(m_CallArgs, index) && m_CallArgs[index].m_Generation == m_CmdGeneration &&
            &m_Results.m_Commands[index] == &cmd)
            plain = m_CallArgs[index].m_Plain ? &m_CallArgs[index] : nullptr;
        else
            plain = PlainCallArgs(cmd);
    }
    if (!plain && !cmd.m_ArgText.empty())
        ExtractArgs(m_Args, cmd.m_ArgText, false);
    m_CallCommand = &cmd;
    m_CallArgValues = plain;
    ExecuteUserFunction(name, assign, target, true, true);
    m_CallCommand = nullptr;
    // A derived call that never reached this class's leaves them on the argument stack.
    if (m_CallArgValues)
        for (const std::wstring& text : m_CallArgValues->m_Texts)
            m_Args.push(text);
    m_CallArgValues = nullptr;
}

const CScriptBase::TCallArgs* CScriptBase::PlainCallArgs(const TCommand& cmd)
{
    const unsigned index = static_cast<unsigned>(m_CmdIndex);
    if (!Holds(m_Results.m_Commands, index) || &m_Results.m_Commands[index] != &cmd)
        return nullptr;
    if (!Holds(m_CallArgs, index))
        m_CallArgs.resize(m_Results.m_Commands.size());
    TCallArgs& args = m_CallArgs[index];
    if (args.m_Generation != m_CmdGeneration) {
        // Read as the argument stack would take them; a text that fails to read is left to
        // that path, which reports it.
        args.m_Generation = m_CmdGeneration;
        args.m_Plain = false;
        args.m_Values.clear();
        std::stack<std::wstring> texts;
        try {
            ExtractArgs(texts, cmd.m_ArgText, false);
        } catch (const CScriptException&) {
            return nullptr;
        }
        args.m_Texts.resize(texts.size());
        args.m_Values.resize(texts.size());
        for (size_t k = texts.size(); k-- > 0;) {
            args.m_Texts[k] = texts.top();
            args.m_Values[k] = PopIntArg(texts);
        }
        args.m_Plain = true;
    }
    return args.m_Plain ? &args : nullptr;
}

void CScriptBase::RunIncrement(TCommand& cmd)
{
    CVariable* v = LookupVariable(cmd.m_Assignee, cmd.m_Cache);
    if (!v)
        FailUnknownVariable(cmd.m_Assignee);
    StepVariable(cmd, *v);
}

inline void CScriptBase::StepVariable(const TCommand& cmd, CVariable& v)
{
    const unsigned long long value = v.GetValue();
    if (cmd.m_Type == CMD_INCR) {
        if (value <= 0xFFFFFFFEULL)
            v.SetValue(value + 1);
    } else if (value != 0) {
        v.SetValue(value - 1);
    }
}

void CScriptBase::RunSuper(const TCommand& cmd)
{
    if (m_CallStack.empty())
        Fail(SE_RUNTIME, L": invalid 'super' call", L"ExecuteUnit", __LINE__);
    // The parent's version only computes; the overriding call stores the result.
    const std::wstring name = cmd.m_Name;
    if (GetFunctionIdx(name) >= 0)
        ExecuteUserFunction(name, false, L"", false, true);
}

template <bool Own> inline void CScriptBase::RunLoopBraceAfter(TCommand& at)
{
    // Only the loop's brace in its commonest state: its counter known and the brace run in place.
    if (&at == &m_Results.m_Commands.back())
        return;
    TCommand& next = *(&at + 1);
    if (next.m_Type != CMD_RBRACKET || next.m_Param1 != CMD_FOR ||
        (!Own && ((m_InPlaceKinds >> CMD_RBRACKET & 1) == 0 || (m_InPlaceBraces >> CMD_FOR & 1) == 0)) ||
        !CurrentCounter(next.m_Cache))
        return;
    ++m_CmdIndex;
    m_TokenStart = static_cast<unsigned>(next.m_CharPos);
    m_PointedCmd = m_CmdIndex;
    m_PointedVar = -1;
    AdvanceLoop(next, next.m_Cache.m_Second, *next.m_Cache.m_Variable);
}

template <bool Direct, bool Own> inline void CScriptBase::RunBranchBrace(TCommand& brace)
{
    LeaveBlockFast<Own>();
    // As RunClosingBrace: after an if's block the run goes on after the end of its else chain.
    TCommand* end = nullptr;
    if (brace.m_Param1 == CMD_IF && brace.m_Param2 > m_CmdIndex)
        end = CommandAt(brace.m_Param2);
    if (end)
        m_CmdIndex = brace.m_Param2;
    if (Direct)
        RunLoopBraceAfter<Own>(end ? *end : brace);
}

template <bool Own> inline void CScriptBase::RunBraceAfter(TCommand& at)
{
    if (&at == &m_Results.m_Commands.back())
        return;
    TCommand& next = *(&at + 1);
    if (next.m_Type != CMD_RBRACKET)
        return;
    if (next.m_Param1 == CMD_FOR) {
        RunLoopBraceAfter<Own>(at);
        return;
    }
    // The brace of an if's or an else's block, run in place, runs here as its own case would.
    static_assert(CMD_ELSE == CMD_IF + 1);
    if (static_cast<unsigned>(next.m_Param1) - CMD_IF > 1 ||
        (!Own && ((m_InPlaceKinds >> CMD_RBRACKET & 1) == 0 ||
                  (m_InPlaceBraces >> static_cast<unsigned>(next.m_Param1) & 1) == 0)))
        return;
    ++m_CmdIndex;
    m_TokenStart = static_cast<unsigned>(next.m_CharPos);
    m_PointedCmd = m_CmdIndex;
    m_PointedVar = -1;
    RunBranchBrace<true, Own>(next);
}

bool CScriptBase::ExecuteUnit()
{
    TCommand* found = CommandAt(m_CmdIndex);
    if (!found)
        FailCommandIndex();
    return RunUnit<false, false>(*found);
}

template <bool Direct, bool Own> inline bool CScriptBase::RunUnit(TCommand& cmd)
{
    // Run directly, a command this object does not run in place goes to the virtual
    // ExecuteUnit before anything is done for it; each short case asks for its own kind.
    // Own: every short case runs in place, with this class's block calls.
    const auto inPlace = [this](unsigned kind) { return Own || !Direct || (m_InPlaceKinds >> kind & 1) != 0; };
    const auto braceInPlace = [this](unsigned closes) {
        return Own || !Direct ||
               ((m_InPlaceKinds >> CMD_RBRACKET & 1) != 0 && (m_InPlaceBraces >> closes & 1) != 0);
    };
    const auto point = [this, &cmd]() {
        m_TokenStart = static_cast<unsigned>(cmd.m_CharPos);
        m_PointedCmd = m_CmdIndex;
        m_PointedVar = -1;
    };
    // The commonest commands skip the full dispatch: incr and decr once their variable
    // is known, a loop's brace once its counter is, the brace of an if's block, the if,
    // and the tape's moves and cell updates.
    switch (cmd.m_Type) {
    case CMD_ISHR:
        if (!inPlace(CMD_ISHR))
            return ExecuteUnit();
        point();
        m_TapePos = m_TapePos == TAPE_SIZE - 1 ? 0 : m_TapePos + 1;
        return true;
    case CMD_ISHL:
        if (!inPlace(CMD_ISHL))
            return ExecuteUnit();
        point();
        m_TapePos = m_TapePos == 0 ? TAPE_SIZE - 1 : m_TapePos - 1;
        return true;
    case CMD_IADD:
        if (!inPlace(CMD_IADD))
            return ExecuteUnit();
        point();
        m_Tape[m_TapePos] = static_cast<unsigned char>(m_Tape[m_TapePos] + 1u);
        return true;
    case CMD_ISUB:
        if (!inPlace(CMD_ISUB))
            return ExecuteUnit();
        point();
        m_Tape[m_TapePos] = static_cast<unsigned char>(m_Tape[m_TapePos] - 1u);
        return true;
    case CMD_INCR:
    case CMD_DECR:
        if (!inPlace(static_cast<unsigned>(cmd.m_Type)))
            return ExecuteUnit();
        point();
        if (Current(cmd.m_Cache)) {
            StepVariable(cmd, *KeptVariable(cmd.m_Cache));
            if (Direct)
                RunBraceAfter<Own>(cmd);
            return true;
        }
        break;
    case CMD_RBRACKET:
        if (cmd.m_Param1 == CMD_FOR) {
            if (!braceInPlace(CMD_FOR))
                return ExecuteUnit();
            point();
            // A loop's brace keeps its counter, always a local, and its loop's end.
            if (CurrentCounter(cmd.m_Cache)) {
                AdvanceLoop(cmd, cmd.m_Cache.m_Second, *cmd.m_Cache.m_Variable);
                return true;
            }
            break;
        }
        if (cmd.m_Param1 == CMD_IF || cmd.m_Param1 == CMD_ELSE) {
            if (!braceInPlace(static_cast<unsigned>(cmd.m_Param1)))
                return ExecuteUnit();
            point();
            RunBranchBrace<Direct, Own>(cmd);
            return true;
        }
        if (Direct && !RunsInPlace(cmd))
            return ExecuteUnit();
        point();
        break;
    case CMD_ELSE:
        if (!inPlace(CMD_ELSE))
            return ExecuteUnit();
        point();
        // "else if" opens no block of its own: the if that follows does.
        if (cmd.m_Param1 == 0)
            EnterBlockFast<Own>();
        return true;
    case CMD_ASSIGN:
        if (!inPlace(CMD_ASSIGN))
            return ExecuteUnit();
        point();
        // The call command that follows stores the result.
        if (cmd.m_Param1 == 0x7FFFFFFF)
            return true;
        break;
    case CMD_USERCALL:
        if (!inPlace(CMD_USERCALL))
            return ExecuteUnit();
        point();
        RunCall(cmd);
        return true;
    case CMD_RETURN:
        if (!inPlace(CMD_RETURN))
            return ExecuteUnit();
        point();
        m_ReturnValue = cmd.m_Param1;
        Return();
        return false;
    case CMD_IF:
        if (!inPlace(CMD_IF))
            return ExecuteUnit();
        point();
        return RunCompiledIf<Own>(cmd) || RunIf();
    default:
        if (Direct && !RunsInPlace(cmd))
            return ExecuteUnit();
        point();
        break;
    }
    return ExecuteCommand(cmd);
}

void CScriptBase::FailCommandIndex()
{
    Fail(SE_RUNTIME, L": invalid command index", L"ExecuteUnit", __LINE__);
}

bool CScriptBase::ExecuteCommand(TCommand& cmd)
{
    const int count = static_cast<int>(m_Results.m_Commands.size());
    switch (cmd.m_Type) {
    case CMD_ASSIGN:
        if (cmd.m_Param1 != 0x7FFFFFFF)
            StoreValue(LookupVariable(cmd.m_Assignee, cmd.m_Cache), cmd.m_Assignee,
                       static_cast<long long>(cmd.m_Param1), false);
        return true;
    case CMD_LABEL:
    case CMD_END:
        return true;
    case CMD_GOTO:
        return RunGoto(cmd);
    case CMD_RETURN:
        m_ReturnValue = cmd.m_Param1;
        Return();
        return false;
    case CMD_FUNCTION:
        SkipFunctionBody(cmd);
        return true;
    case CMD_FOR:
        RunForStart(cmd);
        return true;
    case CMD_BREAK:
        UnwindLoop(cmd.m_Param1, true);
        m_CmdIndex = cmd.m_Param1;
        return true;
    case CMD_CONTINUE:
        UnwindLoop(cmd.m_Param1, false);
        m_CmdIndex = cmd.m_Param1 - 1;
        return true;
    case CMD_EXIT:
        m_CmdIndex = count - 1;
        m_Exit = true;
        m_LeaveOwnLoop = true;
        return true;
    case CMD_PRINTLN:
    case CMD_PRINT:
        RunPrint(cmd);
        return true;
    case CMD_INPUT:
        RunInput(cmd);
        return true;
    case CMD_IIN:
    case CMD_IOUT:
        RunTapeInOut(cmd);
        return true;
    case CMD_ICMP:
        RunTapeLoopStart(cmd);
        return true;
    case CMD_ILOOP:
        return RunTapeLoopEnd(cmd);
    case CMD_RBRACKET:
        return RunClosingBrace(cmd);
    case CMD_INCR:
    case CMD_DECR:
        RunIncrement(cmd);
        return true;
    case CMD_SYSTEM:
        RunSystem(cmd);
        return true;
    case CMD_CALL:
    case CMD_USERCALL:
        RunCall(cmd);
        return true;
    case CMD_SUPER:
        RunSuper(cmd);
        return true;
    default:
        Fail(SE_COMMAND_UNKNOWN, qv::strf(L"Command index: %i", m_CmdIndex), L"ExecuteUnit", __LINE__);
    }
}

int CScriptBase::FindFunctionCommand(const std::wstring& name, bool overridden) const
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    int plain = -1;
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        const TCommand& c = cmds[i];
        if (c.m_Type != CMD_FUNCTION || !CVariable::NamesEqual(c.m_Name, name))
            continue;
        if (overridden) {
            if (c.m_Overridden)
                return i;
            plain = i;
        } else if (!c.m_Overridden) {
            return i;
        }
    }
    return plain;
}

int CScriptBase::FindUserFunction(const std::wstring& name)
{
    const int idx = GetFunctionIdx(name);
    if (idx < 0)
        Fail(SE_FUNCTION_UNKNOWN, L" - " + name, L"FindUserFunction", __LINE__);
    return idx;
}

bool CScriptBase::ExecuteUserFunction(const std::wstring& name, bool assign, const std::wstring& target,
                                      bool overridden, bool mustExist)
{
    // A call command keeps the function it calls (the overriding version, the one a
    // call statement asks for) and its closing brace while the commands stay the same.
    TCommand* call = m_CallCommand;
    m_CallCommand = nullptr;
    const TCallArgs* plain = m_CallArgValues;
    m_CallArgValues = nullptr;
    // Arguments not bound as numbers go onto the argument stack, as their texts would have.
    const auto spill = [&]() {
        if (plain)
            for (const std::wstring& text : plain->m_Texts)
                m_Args.push(text);
        plain = nullptr;
    };
    if (!call)
        spill();
    if (call && (!overridden || &name != &call->m_Name))
        call = nullptr;
    int f;
    int end;
    if (call && call->m_Cache.m_Generation == m_CmdGeneration) {
        f = call->m_Cache.m_First;
        end = call->m_Cache.m_Second;
    } else {
        f = FindFunctionCommand(name, overridden);
        if (f < 0) {
            spill();
            if (mustExist)
                Fail(SE_FUNCTION_UNKNOWN, L"Name: " + name, L"ExecuteUserFunction", __LINE__);
            return false;
        }
        end = FindRightBracket(f, m_Results.m_Commands[f].m_Depth, false, false);
        if (end < 0)
            spill();
        if (end < 0)
            Fail(SE_RUNTIME, L": block not closed", L"ExecuteUserFunction", __LINE__);
        if (call)
            call->m_Cache = {m_CmdGeneration, f, end};
    }
    const TCommand& def = m_Results.m_Commands[f];
    if (m_CallDepth >= MAX_CALL_DEPTH)
        spill();
    if (m_CallDepth >= MAX_CALL_DEPTH)
        Fail(SE_RUNTIME, L": too many nested function calls", L"ExecuteUserFunction", __LINE__);
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_CallDepth);
    // A call from outside a run (an entry function) starts without a pending exit.
    if (m_CallDepth == 1)
        m_Exit = false;
    // An entry function the game calls before any run of the script: what the object's class
    // runs for the block and unit calls is found here.
    if (m_OwnBlockCalls == 0)
        NoteOverriders();

    const int paramCount = def.m_Param3;
    const int paramFirst = def.m_Param2;
    PushCallRecord(kFunctionPrefix, name, assign, target, call);
    const size_t level = m_CallStack.size();
    m_CmdIndex = f + 1;
    EnterBlockFast();
    while (!m_UserArgs.empty()) {
        AddLocal(std::move(m_UserArgs.back()));
        m_UserArgs.pop_back();
    }
    // Arguments given by position become locals named by the parameters (stored
    // last parameter first, as the argument stack pops them).
    const bool named = paramFirst >= 0 && paramFirst + paramCount <= static_cast<int>(m_ParamNames.size());
    if (plain && (!named || static_cast<size_t>(paramCount) != plain->m_Values.size()))
        spill();
    if (plain && paramCount > 0) {
        for (int k = 0; k < paramCount; ++k)
            AddLocal(m_ParamNames[paramFirst + k],
                     static_cast<unsigned long long>(static_cast<long long>(plain->m_Values[paramCount - 1 - k])),
                     CVariable::VT_32);
    } else if (paramCount > 0 && m_Args.size() >= static_cast<size_t>(paramCount) && named) {
        for (int k = 0; k < paramCount; ++k) {
            const long long value = PopIntArg(m_Args);
            AddLocal(m_ParamNames[paramFirst + k], static_cast<unsigned long long>(value), CVariable::VT_32);
        }
    }
    // Still clear, it is known to hold (see m_LeaveOwnLoop): the run exits when it is set.
    if (m_LeaveOwnLoop)
        m_LeaveOwnLoop = m_Exit || !m_AllOwn;
    if (!m_LeaveOwnLoop)
        RunBody<true>(end, level);
    if (m_LeaveOwnLoop)
        RunBody<false>(end, level);
    // A body that ends without return returns 0 at its closing brace.
    if (!m_Exit && m_CallStack.size() >= level && m_CmdIndex == end) {
        PointAt(end);
        m_ReturnValue = 0;
        Return();
    }
    return true;
}

template <bool Own> inline void CScriptBase::RunBody(int end, size_t level)
{
    while (m_CmdIndex < end && m_CmdIndex >= 0 && (Own ? !m_LeaveOwnLoop : !m_Exit) && m_CallStack.size() >= level) {
        TCommand* cmd = CommandAt(m_CmdIndex);
        if (cmd ? RunUnit<true, Own>(*cmd) : ExecuteUnit())
            ++m_CmdIndex;
    }
}

void CScriptBase::PushCallStack(const std::wstring& name, bool assign, const std::wstring& target)
{
    static const std::wstring none;
    PushCallRecord(none, name, assign, target);
}

void CScriptBase::PushCallRecord(const std::wstring& prefix, const std::wstring& name, bool assign,
                                 const std::wstring& target, const TCommand* from)
{
    TCallStack::TSlot& slot = m_CallStack.push();
    TCallInfo& info = *slot.m_Record;
    // A reused record usually comes from the same call made before: what it already
    // holds is compared, which is cheaper than writing it again; a name built from the
    // same call command, unchanged since, is known to be the same, and so is its target
    // when it is the same text (the assignment's, or none).
    const bool known = from && slot.m_NameFrom == from && slot.m_NameGeneration == m_CmdGeneration;
    if (!known) {
        const size_t length = prefix.size();
        const wchar_t* held = info.m_Name.data();
        if (info.m_Name.size() != length + name.size() || std::wmemcmp(held + length, name.data(), name.size()) != 0 ||
            std::wmemcmp(held, prefix.data(), length) != 0)
            info.m_Name.assign(prefix).append(name);
        slot.m_NameFrom = from;
        slot.m_NameGeneration = from ? m_CmdGeneration : 0;
    }
    if (!known || slot.m_TargetFrom != &target) {
        // The result's target, when it is the assignment's before the call command, is looked
        // up through that assignment's kept find.
        slot.m_TargetCache = nullptr;
        if (from && m_CmdIndex > 0 && CommandAt(m_CmdIndex) == from) {
            TCommand& before = m_Results.m_Commands[static_cast<unsigned>(m_CmdIndex - 1)];
            if (&before.m_Assignee == &target) {
                slot.m_TargetCache = &before.m_Cache;
                slot.m_TargetGeneration = m_CmdGeneration;
            }
        }
        slot.m_TargetFrom = &target;
        if (info.m_Target != target)
            info.m_Target.assign(target);
    }
    info.m_ReturnIndex = m_CmdIndex;
    info.m_Reserved = 0;
    info.m_Assign = assign ? 1 : 0;
    if (!info.m_Blocks.SameAs(m_Blocks))
        info.m_Blocks = m_Blocks;
}

void CScriptBase::Return()
{
    if (m_CallStack.empty())
        Fail(SE_RETURN_OUTSIDE, L"", L"Return", __LINE__);
    // The record leaves the stack first and is kept for the next call.
    const TCallStack::TSlot& slot = m_CallStack.backSlot();
    TCallInfo& info = *slot.m_Record;
    m_CallStack.pop_back();
    // The caller resumes at its call command, which then moves on.
    m_CmdIndex = info.m_ReturnIndex;
    // A failed store is an error of the call that asked for the result.
    if (info.m_Assign) {
        PointAt(m_CmdIndex);
        const long long value = static_cast<long long>(static_cast<unsigned>(m_ReturnValue));
        if (slot.m_TargetCache && slot.m_TargetGeneration == m_CmdGeneration)
            StoreValue(LookupVariable(info.m_Target, *slot.m_TargetCache), info.m_Target, value, true);
        else
            VariableAssign(info.m_Target, value, true);
    }
    while (m_Blocks.size() > info.m_Blocks.size() + 1)
        m_Blocks.pop();
    if (m_Blocks.size() == info.m_Blocks.size() + 1)
        DropBlockLocals();
    // Blocks below the call are untouched by it; the copy is put back only when
    // the stack was cut below them.
    if (m_Blocks.size() != info.m_Blocks.size())
        m_Blocks.swap(info.m_Blocks);
}

void CScriptBase::PushUserArg(const std::wstring& name, unsigned long long value)
{
    m_UserArgs.emplace_back(name, value, CVariable::VT_32);
}
