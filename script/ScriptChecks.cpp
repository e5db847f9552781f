// Program checks that CScriptBase::Parse runs over the whole command list.

#include "script/CScriptBase.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/FileNames.h"
#include "QVLib/qvstring.h"
#include "script/CScriptException.h"

#include <cwctype>
#include <iostream>
#include <unordered_map>

namespace {

// Validates a parsed script before it runs and completes the links its loops need at run time.
// RunProgramChecks runs the checks in a fixed order over the shared command and variable lists in
// m_Results; a broken rule goes to Fail, which the code relies on not to return, so the order also
// decides which of several errors is reported. Scopes are settled before uses are tested against
// them, and one map of lower-case names serves both the use and the duplicate check. Some passes
// also write: loop braces, break and continue receive command indexes, and calls to user functions
// change their type.
bool IsDigits(const std::wstring& s, bool points)
{
    // An empty text has no character to reject, so it counts as digits. With points set, "2.5"
    // passes; without it the '.' fails.
    for (wchar_t c : s)
        if (!(c >= L'0' && c <= L'9') && !(points && c == L'.'))
            return false;
    return true;
}

// The name map is filled and searched through this same folding; a key made any other way would
// miss its entry.
std::wstring Lower(const std::wstring& s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

} // namespace

// The innermost for loop whose body holds command index; -1 when a function body
// or the top level is reached first.
static int FindEnclosingLoop(const std::vector<TCommand>& cmds, int index, bool stopAtFunction, ECmdType wanted)
{
    // Depth only falls during the walk back, so commands of sibling or nested blocks are passed
    // over. From a break at depth 2, an if at depth 1 lowers the limit to 1, then a for at depth 0
    // is the match. A command at depth 0 has nothing around it and gets -1 at once.
    int depth = cmds[index].m_Depth;
    for (int j = index - 1; j >= 0 && depth > 0; --j) {
        const TCommand& c = cmds[j];
        if (c.m_Depth >= depth)
            continue;
        // c opens a block that encloses index (its brace, at c's depth, comes later).
        depth = c.m_Depth;
        // The wanted type is tested before the function stop, so a search for CMD_FUNCTION itself
        // works with either value of stopAtFunction.
        if (c.m_Type == wanted)
            return j;
        if (stopAtFunction && c.m_Type == CMD_FUNCTION)
            return -1;
    }
    return -1;
}

// Stores in a break or continue the index of its loop's closing brace. With the brace at 9, break
// sets the command index to 9 and the run moves on to 10, while continue sets it to 8 so that the
// brace itself runs next and steps the counter.
void CScriptBase::BindLoopJumps(int index)
{
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    TCommand& cmd = cmds[index];
    // The search stops at a function, so a break in a function body cannot bind to a loop that
    // surrounds the definition.
    const int loop = FindEnclosingLoop(cmds, index, true, CMD_FOR);
    PointAt(index);
    if (loop < 0)
        Fail(cmd.m_Type == CMD_BREAK ? SE_BREAK_OUTSIDE : SE_CONTINUE_OUTSIDE, L"", L"Parse", __LINE__);
    const int brace = FindRightBracket(loop, cmds[loop].m_Depth, false, false);
    if (brace < 0) {
        // The error belongs to the unclosed loop, so the position moves from the jump to the for
        // command.
        PointAt(loop);
        Fail(SE_LOAD_STATE, L"- block not closed", L"Parse", __LINE__);
    }
    cmd.m_Param1 = brace;
}

void CScriptBase::RunProgramChecks()
{
    CheckBlockVariableScopes();
    BindLoops();
    // First declared variable of each name, by lower-case name.
    std::unordered_map<std::wstring, size_t> byName;
    // emplace leaves an existing key alone, so the lowest index wins. CheckVariableDuplicates
    // depends on this, and on the variable list staying as it is until then.
    for (size_t i = 0; i < m_Results.m_Variables.size(); ++i)
        byName.emplace(Lower(m_Results.m_Variables[i].GetName()), i);
    CheckVariableUses(byName);
    CheckBlocksClosed();
    CheckFunctionDefinitions();
    CheckSuperPlacement();
    CheckCalls();
    CheckVariableNames();
    CheckVariableDuplicates(byName);
    CheckGotoTargets();
    CheckLabelDuplicates();
}

void CScriptBase::CheckBlockVariableScopes()
{
    // Scopes of block variables end at their block's closing brace.
    std::vector<CVariable>& vars = m_Results.m_Variables;
    for (size_t i = 0; i < vars.size(); ++i) {
        CVariable& v = vars[i];
        // A global variable belongs to no block, so there is no closing brace to look for.
        if (v.GetScope().IsGlobal())
            continue;
        PointAtVariable(static_cast<int>(i));
        DetermineVariableScope(&v, 1, v.GetScope().m_First, false);
    }
}

void CScriptBase::BindLoops()
{
    // Loop braces learn their loop; break and continue learn the brace.
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        TCommand& c = cmds[i];
        if (c.m_Type == CMD_FOR) {
            const int brace = FindRightBracket(i, c.m_Depth, true, true);
            CVariable* v = GetVariable(c.m_Name, false);
            // A loop adds its counter as a new local of its block, so the name may match a global
            // variable but not one that already has a block scope.
            if (v && !v->GetScope().IsGlobal()) {
                PointAt(i);
                Fail(SE_VARIABLE_DUPLICATE, L" - '" + c.m_Name + L"'", L"Parse", __LINE__);
            }
            // RunClosingBrace picks its action from the first number, and StepLoop reads the for
            // command's index from the second. UnwindLoop also needs that index to find the
            // counter's name.
            cmds[brace].m_Param1 = CMD_FOR;
            cmds[brace].m_Param2 = i;
        } else if (c.m_Type == CMD_BREAK || c.m_Type == CMD_CONTINUE) {
            BindLoopJumps(i);
        }
    }
}

// With this answer no name is exempt, and CheckVariableUses warns about each variable still on its
// list.
bool CScriptBase::IsHostVariable(const std::wstring&) const
{
    return false;
}

void CScriptBase::CheckVariableUses(const std::unordered_map<std::wstring, size_t>& byName)
{
    // Every use checks the scope and takes the variable off the unused list.
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    std::vector<CVariable>& vars = m_Results.m_Variables;
    m_UnusedVars.clear();
    // For a script with this file title the list stays empty, so no unused warnings appear; the
    // scope checks below still run.
    if (!qv::equals(qv::GetFileTitleExt(m_FileName), L"_global.k", false))
        for (CVariable& v : vars)
            m_UnusedVars.push_back(&v);
    // A name without a declaration is passed over here. RunPrint, RunInput and RunIncrement report
    // it when their command runs.
    auto use = [&](const std::wstring& name, int index) {
        if (name.empty())
            return;
        auto it = byName.find(Lower(name));
        if (it != byName.end()) {
            PointAt(index);
            UseVariable(vars[it->second], CScope(index, index));
        }
    };
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        const TCommand& c = cmds[i];
        switch (c.m_Type) {
        // Being written counts as a use. This includes an assignment that only names the target
        // for the result of the call after it.
        case CMD_ASSIGN:
        case CMD_INPUT:
        case CMD_INCR:
        case CMD_DECR:
            use(c.m_Assignee, i);
            break;
        case CMD_IF:
            // For an if, the first number is an index into the expression list, so it is
            // range-checked before the nodes are read.
            if (c.m_Param1 >= 0 && c.m_Param1 < static_cast<int>(m_Results.m_Expressions.size()))
                for (const TNode& n : m_Results.m_Expressions[c.m_Param1])
                    if (n.m_Kind == TOK_VARIABLE)
                        use(n.m_Name, i);
            break;
        case CMD_FOR:
            use(c.m_Name, i);
            break;
        case CMD_PRINTLN:
        case CMD_PRINT:
            // Only the value 1 makes m_Name a variable's name; otherwise it is the text to print
            // and must not be looked up.
            if (c.m_Param1 == 1)
                use(c.m_Name, i);
            break;
        default:
            break;
        }
    }
    for (CVariable* v : m_UnusedVars)
        if (!IsHostVariable(v->GetName()))
            std::wcout << qv::yellow << L"Warning: unused variable '" << v->GetName() << L"'" << qv::eendl;
    // The list holds pointers into m_Variables, which would dangle once that vector reallocates,
    // so none are kept past this check.
    m_UnusedVars.clear();
}

void CScriptBase::CheckBlocksClosed()
{
    // Every block has its closing brace; an "else if" shares the brace of its if.
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    for (int i = 0; i < count; ++i) {
        const TCommand& c = cmds[i];
        if (!m_BlockCommands.count(static_cast<ECmdType>(c.m_Type)))
            continue;
        // Such an else opens no block when it runs; the if right after it does, and that if is
        // checked on its own turn.
        if (c.m_Type == CMD_ELSE && c.m_Param1 == 1 && i + 1 < count && cmds[i + 1].m_Type == CMD_IF)
            continue;
        if (FindRightBracket(i, static_cast<ECmdType>(c.m_Type)) < 0)
            Fail(SE_BLOCK_OPEN, L"", L"Parse", __LINE__);
    }
}

void CScriptBase::CheckFunctionDefinitions()
{
    // Functions defined twice; overriding functions keep the signature.
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    for (int i = 0; i < count; ++i) {
        if (cmds[i].m_Type != CMD_FUNCTION)
            continue;
        // Starting at i + 1 compares each pair once and puts the error on the later definition.
        for (int j = i + 1; j < count; ++j) {
            if (cmds[j].m_Type != CMD_FUNCTION || !qv::equals(cmds[i].m_Name, cmds[j].m_Name, false))
                continue;
            PointAt(j);
            // One plain and one overriding version may share a name. A third definition must
            // repeat one of the two flags, so it always fails here.
            if (cmds[i].m_Overridden == cmds[j].m_Overridden)
                Fail(SE_FUNCTION_DUPLICATE, cmds[i].m_Name, L"Parse", __LINE__);
            const TFunctionInfo* first = nullptr;
            // All entries of this name are compared with the first one found, so signatures "nf"
            // and "n" under one name are an error.
            for (const TFunctionInfo& f : m_Functions) {
                if (!qv::equals(f.m_Name, cmds[i].m_Name, false))
                    continue;
                if (!first)
                    first = &f;
                else if (f.m_Signature != first->m_Signature)
                    Fail(SE_SIGNATURE_DIFFERS, L" Function: " + cmds[i].m_Name, L"Parse", __LINE__);
            }
        }
    }
}

void CScriptBase::CheckSuperPlacement()
{
    // super only inside a function body.
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        // Loops and ifs between the super and its function do not matter, since the walk continues
        // outwards until it meets a function.
        if (cmds[i].m_Type == CMD_SUPER && FindEnclosingLoop(cmds, i, false, CMD_FUNCTION) < 0) {
            PointAt(i);
            Fail(SE_SUPER_OUTSIDE, L"", L"Parse", __LINE__);
        }
    }
}

void CScriptBase::CheckCalls()
{
    // Calls of known functions: argument count and numeric arguments.
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        TCommand& c = cmds[i];
        if (c.m_Type != CMD_CALL && c.m_Type != CMD_USERCALL)
            continue;
        const int idx = GetFunctionIdx(c.m_Name);
        // A name not in the function table is no error at this stage; the call is left unchecked.
        if (idx < 0)
            continue;
        // A function defined after its first call is still a user function.
        if (m_Functions[idx].m_Id == -1)
            c.m_Type = CMD_USERCALL;
        PointAt(i);
        std::stack<std::wstring> args;
        ExtractArgs(args, c.m_ArgText, false);
        const std::wstring& sig = m_Functions[idx].m_Signature;
        // The equal count also guards the loop below, which takes one argument off the stack for
        // each signature letter.
        if (args.size() != sig.size())
            Fail(SE_ARG_COUNT, L", function: " + c.m_Name, L"Parse", __LINE__);
        // The last argument is on top, so the signature is read backwards. For "nf" with 3 and
        // 2.5, 2.5 is tested against 'f' first, then 3 against 'n'. An empty signature skips the
        // loop.
        for (size_t k = sig.size(); k-- > 0;) {
            const std::wstring arg = args.top();
            args.pop();
            // 'f' takes digits and points, 'n' digits only; an empty argument or any other letter
            // is accepted without a test.
            const bool ok = arg.empty() || (sig[k] == L'f' && IsDigits(arg, true)) ||
                            (sig[k] == L'n' && IsDigits(arg, false)) || (sig[k] != L'f' && sig[k] != L'n');
            if (!ok)
                Fail(SE_ARG_NUMBER, L" - expected numerical expression, found '" + arg + L"'", L"Parse", __LINE__);
        }
    }
}

void CScriptBase::CheckVariableNames()
{
    // A letter first, then letters, digits and '_'.
    const std::vector<CVariable>& vars = m_Results.m_Variables;
    for (size_t i = 0; i < vars.size(); ++i) {
        const std::wstring& name = vars[i].GetName();
        PointAtVariable(static_cast<int>(i));
        // The empty test must come first, as it keeps name[0] from being read on an empty name.
        // "x_1" passes, while "_x" and "1x" fail.
        if (name.empty() || !qv::isalpha(name[0]))
            Fail(SE_VARIABLE_NAME, name + L" (first character must be a letter)", L"Parse", __LINE__);
        for (wchar_t ch : name)
            if (!qv::isalnum(ch) && ch != L'_')
                Fail(SE_VARIABLE_NAME, name + L" (name must consist of letters or digits)", L"Parse", __LINE__);
    }
}

void CScriptBase::CheckVariableDuplicates(const std::unordered_map<std::wstring, size_t>& byName)
{
    // Every declaration but the first of a name (in any case) is one too many.
    const std::vector<CVariable>& vars = m_Results.m_Variables;
    for (size_t j = 0; j < vars.size(); ++j) {
        // With "Count" at 0 and "count" at 3, the map holds 0 for both, so index 3 is reported.
        // at() finds every name because the map was built from this same list.
        if (byName.at(Lower(vars[j].GetName())) != j) {
            PointAtVariable(static_cast<int>(j));
            Fail(SE_VARIABLE_DUPLICATE, vars[j].GetName(), L"Parse", __LINE__);
        }
    }
}

void CScriptBase::CheckGotoTargets()
{
    // Every goto names a label of the script (in any case).
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    for (int i = 0; i < count; ++i) {
        if (cmds[i].m_Type != CMD_GOTO)
            continue;
        bool found = false;
        // The search covers the whole list, so a label may stand before or after its goto.
        // Stopping at the first match matters, because the next pass would overwrite found.
        for (int j = 0; j < count && !found; ++j)
            found = cmds[j].m_Type == CMD_LABEL && qv::equals(cmds[j].m_Name, cmds[i].m_Name, false);
        if (!found) {
            PointAt(i);
            Fail(SE_LABEL_UNKNOWN, cmds[i].m_Name, L"Parse", __LINE__);
        }
    }
}

void CScriptBase::CheckLabelDuplicates()
{
    // No two labels of the same name (in any case).
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    for (int i = 0; i < count; ++i) {
        if (cmds[i].m_Type != CMD_LABEL)
            continue;
        // RunGoto jumps to the first label that matches, so a second one could not be reached by
        // name. The error points at the later label.
        for (int j = i + 1; j < count; ++j) {
            if (cmds[j].m_Type == CMD_LABEL && qv::equals(cmds[j].m_Name, cmds[i].m_Name, false)) {
                PointAt(j);
                Fail(SE_LABEL_DUPLICATE, cmds[i].m_Name, L"Parse", __LINE__);
            }
        }
    }
}
