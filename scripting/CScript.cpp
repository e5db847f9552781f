/*
 * Extends the base interpreter with dialog actions, game-wide variables and simple procs. Parse
 * must come first: it resets the parser state, parses and checks the dialog, and ExecuteScript
 * refuses a script that has not been through it. ExecuteScript then picks the way to run by script
 * kind. Chosen answers are marked in the command list itself, so the run loops and InitExecution
 * turn them back into plain end markers.
 */
#include "scripting/CScript.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/qvstring.h"
#include "creatures/CMonster.h"
#include "script/CScriptException.h"
#include "scripting/CGlobals.h"
#include "world/CGameContext.h"

#include <iostream>

namespace {
const wchar_t* const kSource = L"K_Script";
}

CScript::TLoopFunction CScript::m_fn_exec = nullptr;
CScript::TLoopFunction CScript::m_fn_break = nullptr;

CScript::CScript(const std::wstring& fileName) : CScriptBase(fileName)
{
    m_BlockCommands.insert(CMD_ACTION);
    m_BlockCommands.insert(CMD_ACTION_END);
    RegisterBuiltIns();
    HandOnFromHere();
    SetInAction(false);
}

void CScript::SetInAction(bool inAction)
{
    m_bInAction = inAction;
    // Kinds 0 to CMD_END: the base language's, and the kinds of block their braces close.
    constexpr unsigned long long base = (1ULL << (CMD_END + 1)) - 1;
    // The mask holds one bit per kind: if CMD_END were 3, 1 << 4 less 1 would give 15, bits 0 to
    // 3. The assertion keeps the action kinds above CMD_END and so outside the mask.
    static_assert(CMD_END < CMD_ACTION && CMD_ACTION_CHOSEN > CMD_END && CMD_ACTION_END > CMD_END);
    SetHandedOn(inAction ? 0 : base, base);
}

// This overload sets two functions shared by every CScript, whereas the one without arguments
// resets the parser state of a single script.
void CScript::InitParser(TLoopFunction run, TLoopFunction stop)
{
    m_fn_exec = run;
    m_fn_break = stop;
}

void CScript::Raise(EScriptError code, const std::wstring& detail, const wchar_t* function, long line) const
{
    throw CScriptException(code, detail, kSource, function, line, this);
}

void CScript::Deserialize()
{
    CScriptBase::Deserialize();
}

void CScript::Serialize()
{
    CScriptBase::Serialize();
}

int CScript::FindRightBracket(int index, ECmdType kind)
{
    // An action's closing brace closes its end marker, so the header is paired by
    // the marker's kind.
    if (kind == CMD_ACTION || kind == CMD_ACTION_END)
        return CScriptBase::FindRightBracket(index, CMD_ACTION_END);
    // The base class pairs its own kinds; a kind above CMD_END that is not handled above, such as
    // CMD_ACTION_CHOSEN, gives -1.
    if (kind <= CMD_END)
        return CScriptBase::FindRightBracket(index, kind);
    return -1;
}

void CScript::InitParser()
{
    CScriptBase::InitParser();
    SetInAction(false);
    m_bDefaultSeen = false;
    m_bDefaultPending = false;
}

void CScript::InitExecution()
{
    CScriptBase::InitExecution();
    // A run that stopped early can leave a chosen mark in the commands, and the next run would
    // take it for an answer of its own.
    for (TCommand& c : m_Results.m_Commands)
        if (c.m_Type == CMD_ACTION_CHOSEN)
            c.m_Type = CMD_ACTION_END;
    SetInAction(false);
}

void CScript::Parse()
{
    InitParser();
    CScriptBase::Parse();
    // The check comes last because it needs the complete command list.
    CheckDialog();
}

bool CScript::IsHostVariable(const std::wstring& name) const
{
    return qv::equals(name, L"bank_deposit_time", false);
}

void CScript::Execute()
{
    std::vector<TCommand>& cmds = m_Results.m_Commands;
    m_Exit = false;
    while (!m_Exit && m_CmdIndex < static_cast<int>(cmds.size())) {
        // The step may move m_CmdIndex, so its own position is kept for the reset of the chosen
        // mark afterwards.
        const int at = m_CmdIndex;
        const bool next = ExecuteUnit();
        // A chosen answer is used for one step only.
        if (at >= 0 && at < static_cast<int>(cmds.size()) && cmds[at].m_Type == CMD_ACTION_CHOSEN)
            cmds[at].m_Type = CMD_ACTION_END;
        // On false the index stays where ExecuteUnit left it, so a step that has set its own next
        // command is not pushed one further.
        if (next)
            ++m_CmdIndex;
    }
}

void CScript::ExecuteScript(EScriptType kind)
{
    if (!m_Parsed)
        Raise(SE_RUNTIME, L"script not parsed", L"ExecuteScript", __LINE__);
    switch (kind) {
    case STYPE_NORMAL:
    case STYPE_GLOBALS:
    case STYPE_RUN:
        InitExecution();
        // The qualified call goes past CScript::Execute, so these kinds do not use the loop there.
        CScriptBase::Execute();
        return;
    case STYPE_TRADE_PROFILE:
        RunTradeProfile();
        return;
    case STYPE_DIALOG:
        RunConversation();
        return;
    case STYPE_BRAIN_INIT:
        RunEntryBody(L"Init", false, L": block not closed - ExecuteScript (STYPE_BRAIN_INIT)");
        return;
    case STYPE_AFTER_START:
        RunEntryBody(L"AfterStart", true, L": block not closed - ExecuteScript (STYPE_AFTER_START)");
        return;
    // Any other kind ends without an error and without touching the run state.
    default:
        return;
    }
}

// Runs the first LoadTradeProfile call of the script as a single step, wherever it stands, and
// nothing else. InitExecution before and after keeps that step apart from earlier and later runs.
void CScript::RunTradeProfile()
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
        if (cmds[i].m_Type != CMD_CALL || !CVariable::NamesEqual(cmds[i].m_Name, L"LoadTradeProfile"))
            continue;
        InitExecution();
        // Set after InitExecution, so that the reset cannot take the position away again.
        m_CmdIndex = i;
        CScriptBase::ExecuteUnit();
        InitExecution();
        return;
    }
    // Reached only when the script has no such call, so that an earlier profile is not left
    // standing.
    m_ExtraData.m_TradeInfo.ClearBlock();
}

// Runs the body of the first function with the name; a script without one is left as it is. The
// body ends at the first closing brace of the header's depth: for a header at 4 with depth 0 and
// braces at 7 with depth 1 and at 9 with depth 0, commands 5 to 8 are the body.
void CScript::RunEntryBody(const wchar_t* name, bool asCall, const wchar_t* detail)
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    int header = -1;
    for (int i = 0; i < count && header < 0; ++i)
        if (cmds[i].m_Type == CMD_FUNCTION && CVariable::NamesEqual(cmds[i].m_Name, name))
            header = i;
    if (header < 0)
        return;
    InitExecution();
    int brace = -1;
    for (int i = header + 1; i < count && brace < 0; ++i)
        if (cmds[i].m_Type == CMD_RBRACKET && cmds[i].m_Depth == cmds[header].m_Depth)
            brace = i;
    if (brace < 0) {
        PointAt(header);
        Raise(SE_RUNTIME, detail, L"ExecuteScript", __LINE__);
    }
    if (asCall) {
        // The frame returns to the closing brace, so a return inside the body ends it.
        EnterBlock();
        // The index must be on the brace before PushCallStack, which is given no position and
        // takes the return point from here.
        m_CmdIndex = brace;
        PushCallStack(name, false, L"");
    }
    // The body runs from the first statement after the header until the run leaves
    // it: it reaches the closing brace, returns, exits or jumps out.
    m_Exit = false;
    m_CmdIndex = header + 1;
    // With the header at 4 and the brace at 9, a return lands on 9 and a jump back to 3 falls
    // below the header; either ends the loop.
    while (!m_Exit && m_CmdIndex > header && m_CmdIndex < brace) {
        const int at = m_CmdIndex;
        const bool next = ExecuteUnit();
        // The position lies between header and brace, so it needs no range test as in Execute. The
        // write goes through m_Results because cmds is a const view of the same list.
        if (cmds[at].m_Type == CMD_ACTION_CHOSEN)
            m_Results.m_Commands[at].m_Type = CMD_ACTION_END;
        if (next)
            ++m_CmdIndex;
    }
    // A body run without a frame has its state reset here; after a call the state stays as the
    // body left it.
    if (!asCall)
        InitExecution();
}

bool CScript::ExecuteUserFunction(const std::wstring& name, bool assign, const std::wstring& target, bool overridden,
                                  bool mustExist)
{
    // The body runs with action mode clear, so labels, goto and return work in it; the call
    // runs to its end here, and the action that called it goes on in action mode.
    const bool inAction = m_bInAction;
    if (inAction)
        SetInAction(false);
    const bool found = CScriptBase::ExecuteUserFunction(name, assign, target, overridden, mustExist);
    // Compares with the mode at entry, so a switch made by the body itself is undone too.
    if (m_bInAction != inAction)
        SetInAction(inAction);
    return found;
}

void CScript::ExecuteFunction(const std::wstring& name, bool assign, const std::wstring& target)
{
    const int index = GetFunctionIdx(name);
    if (index < 0 || index >= static_cast<int>(m_Functions.size()))
        Raise(SE_FUNCTION_UNKNOWN, name, L"ExecuteFunction", __LINE__);
    const TFunctionInfo& info = m_Functions[index];
    // Built-ins and the script's own functions are run by index and may assign their result;
    // simple procs, id -2, return nothing, so assign and target go unused below.
    if (info.m_Id != -2) {
        // The index is known: the call runs without a second search of the table.
        const int result = ExecuteFunction(index);
        if (assign)
            VariableAssign(target, static_cast<long long>(result), true);
        return;
    }
    // An unsupported class is only reported on the console, and the script carries on.
    if (info.m_Class != CLASS_MONSTER) {
        std::wcout << L"Class " << static_cast<int>(info.m_Class) << L" does not support simple procs yet!"
                   << qv::eendl;
        return;
    }
    // The owner of a running script is the creature whose script runs.
    CGameContext* game = GameContext();
    CMonster* owner = game ? game->m_pCurrentCreature : nullptr;
    if (!owner || !info.m_Proc)
        Raise(SE_RUNTIME, L" - no creature for the simple proc '" + name + L"'", L"ExecuteFunction", __LINE__);
    // m_Proc points to a member of IObject, so the call needs the creature as that base.
    IObject* object = owner;
    (object->*info.m_Proc)();
}

CVariable* CScript::GetVariable(const std::wstring& name, bool localOnly)
{
    if (CVariable* own = CScriptBase::GetVariable(name, false))
        return own;
    if (localOnly || name.empty())
        return nullptr;
    // Globals are searched before the properties, so a global hides a property of the same name.
    // The pointer leads into the shared list, and a write through it is seen by the other scripts.
    for (CVariable& v : TheGlobals.GetGlobalVars().GetResults().m_Variables)
        if (v.NameEqualTo(name))
            return &v;
    for (CVariable& v : m_Properties)
        if (v.NameEqualTo(name))
            return &v;
    return nullptr;
}

bool CScript::IsDialogScript() const
{
    if (!m_Parsed)
        Raise(SE_RUNTIME, L"script not parsed", L"IsDialogScript", __LINE__);
    // A single command of a kind above CMD_END is enough; an empty command list gives false.
    for (const TCommand& c : m_Results.m_Commands)
        if (c.m_Type > CMD_END)
            return true;
    return false;
}

void CScript::AddProperty(const std::wstring& name, unsigned long long* address, CVariable::EType type)
{
    // The variable is given the caller's address, so that memory should outlast the entry, which
    // stays until ClearProperties.
    m_Properties.emplace_back(name, address, type);
}

void CScript::ClearProperties()
{
    m_Properties.clear();
}

void CScript::EnumSimpleProc(const std::wstring& name, void (IObject::*proc)(), EClassID classId, int procType)
{
    // Types 3 and 4 declare one number argument, the others none. The id -2 below is what leads a
    // call into the simple proc branch of ExecuteFunction.
    const wchar_t* signature = procType == 3 || procType == 4 ? L"n" : L"";
    AddFunctionInfo(name, -2, signature, classId, static_cast<ESimpleProcType>(procType), proc);
}
