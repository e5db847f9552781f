/*
 * Keeps the state that parsing and running a script share: variables, functions, argument and
 * block stacks, and the current command. InitParser prepares a parse and InitExecution a run.
 * Locals are added on top of a list, and leaving a block cuts it back to the count pushed on
 * entry. Lookups may be cached under a stamp, and whatever could change the variable a name finds
 * must renew that stamp, so changes to the script variable list are followed by VariablesChanged.
 * Errors go through Fail, which throws with this object as the source of file and line.
 */
#include "script/CScriptBase.h"

#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "script/CScriptException.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <unordered_set>

namespace {
const wchar_t* const kSource = L"K_ScriptBase";
}

unsigned long long CScriptBase::NewGeneration()
{
    // One counter serves all objects, so stamps of different scripts do not coincide, and being
    // atomic it can be drawn from several threads. The first number is 1, which leaves 0 free to
    // mark a slot as out of date.
    static std::atomic<unsigned long long> last{0};
    return ++last;
}

namespace {

// The functions an object runs for EnterBlock, LeaveBlock, ExecuteLogExpr and ExecuteUnit. GCC gives
// them for an object and a member pointer; elsewhere none are known, and the executor
// always makes the virtual calls.
struct TBlockCalls {
    const void* m_Enter = nullptr;
    const void* m_Leave = nullptr;
    const void* m_LogExpr = nullptr;
    const void* m_Unit = nullptr;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
TBlockCalls BlockCallsOf(CScriptBase& s)
{
    TBlockCalls calls;
    // GCC lets a member pointer bound to an object be turned into a plain address; this resolves
    // the virtual function for that object without calling it.
    calls.m_Enter = reinterpret_cast<const void*>(s.*(&CScriptBase::EnterBlock));
    calls.m_Leave = reinterpret_cast<const void*>(s.*(&CScriptBase::LeaveBlock));
    calls.m_LogExpr = reinterpret_cast<const void*>(s.*(&CScriptBase::ExecuteLogExpr));
    calls.m_Unit = reinterpret_cast<const void*>(s.*(&CScriptBase::ExecuteUnit));
    return calls;
}
#pragma GCC diagnostic pop
#else
TBlockCalls BlockCallsOf(CScriptBase&) { return TBlockCalls(); }
#endif

// This class's own functions, taken from the first object while its constructor runs
// (when the object is of this class only).
const TBlockCalls& OwnBlockCalls(CScriptBase* constructing)
{
    static const TBlockCalls own = BlockCallsOf(*constructing);
    return own;
}

} // namespace

// Compares the functions this object really runs with this class's own and sets a flag for each
// one not overridden. Run inside a constructor, it would see overriders only up to the class being
// constructed.
void CScriptBase::NoteOverriders()
{
    const TBlockCalls& own = OwnBlockCalls(this);
    const TBlockCalls now = BlockCallsOf(*this);
    m_OwnBlockCalls = 0;
    m_InPlaceKinds = 0;
    m_InPlaceBraces = 0;
    // Without known addresses no comparison is possible, so the flags and both masks stay 0.
    if (!own.m_Enter) {
        NoteAllOwn();
        return;
    }
    if (now.m_Enter == own.m_Enter)
        m_OwnBlockCalls |= OWN_ENTER_BLOCK;
    if (now.m_Leave == own.m_Leave)
        m_OwnBlockCalls |= OWN_LEAVE_BLOCK;
    if (now.m_LogExpr == own.m_LogExpr)
        m_OwnBlockCalls |= OWN_LOG_EXPR;
    // The class's own ExecuteUnit sets all bits of both masks. An overrider recorded by
    // HandOnFromHere gets the masks declared for it, and another overrider leaves them 0.
    if (now.m_Unit == own.m_Unit) {
        m_OwnBlockCalls |= OWN_EXECUTE_UNIT;
        m_InPlaceKinds = ~0ULL;
        m_InPlaceBraces = ~0ULL;
    } else if (m_HandingUnit && now.m_Unit == m_HandingUnit) {
        m_OwnBlockCalls |= HANDED_UNIT;
        m_InPlaceKinds = m_HandedKinds;
        m_InPlaceBraces = m_HandedBraces;
    }
    NoteAllOwn();
}

// Records the ExecuteUnit in force at this moment. Called from a derived constructor it is that
// class's version, so a further override below it no longer matches in NoteOverriders.
void CScriptBase::HandOnFromHere()
{
    m_HandingUnit = BlockCallsOf(*this).m_Unit;
}

void CScriptBase::SetHandedOn(unsigned long long kinds, unsigned long long braces)
{
    m_HandedKinds = kinds;
    m_HandedBraces = braces;
    // The masks may arrive after NoteOverriders has run, so they take effect here at once if the
    // handed unit was recognised.
    if (m_OwnBlockCalls & HANDED_UNIT) {
        m_InPlaceKinds = kinds;
        m_InPlaceBraces = braces;
    }
    NoteAllOwn();
}

CScriptBase::CScriptBase(const std::wstring& fileName)
    : m_VarGeneration(NewGeneration()), m_CmdGeneration(NewGeneration())
{
    // Has to happen in this constructor, while virtual functions still resolve to this class even
    // for a derived object. A first call later could record an overrider as the class's own.
    OwnBlockCalls(this);
    RenewStamps();
    std::memset(m_Tape, 0, sizeof m_Tape);
    if (!fileName.empty())
        LoadFile(fileName);
    m_BlockCommands = {CMD_IF, CMD_ELSE, CMD_FUNCTION, CMD_FOR};
    // These two come first, so their list positions equal their ids 0 and 1. ExecuteFunction by
    // name passes the position on, and its switch relies on that match.
    AddFunctionInfo(L"Rnd", 0, L"nn", CLASS_OTHER, SPT_NONE, nullptr);
    AddFunctionInfo(L"Chance", 1, L"nn", CLASS_OTHER, SPT_NONE, nullptr);
}

CScriptBase::CScriptBase(const CScriptBase& other)
    : qv::ISerializable(other), CParserCore(other), m_Results(other.m_Results), m_TapePos(other.m_TapePos),
      m_LocalVars(other.m_LocalVars), m_BuiltInVars(other.m_BuiltInVars), m_CallStack(other.m_CallStack),
      m_Blocks(other.m_Blocks), m_Args(other.m_Args), m_UserArgs(other.m_UserArgs), m_Functions(other.m_Functions),
      m_ParamNames(other.m_ParamNames), m_Extends(other.m_Extends), m_ReturnValue(other.m_ReturnValue),
      m_BlockCommands(other.m_BlockCommands), m_ParseDepth(other.m_ParseDepth), m_CmdIndex(other.m_CmdIndex),
      m_SystemAllowed(other.m_SystemAllowed), m_Inherited(other.m_Inherited), m_PointedCmd(other.m_PointedCmd),
      m_PointedVar(other.m_PointedVar), m_VarGeneration(NewGeneration()), m_CmdGeneration(NewGeneration()),
      m_HandingUnit(other.m_HandingUnit), m_HandedKinds(other.m_HandedKinds), m_HandedBraces(other.m_HandedBraces)
{
    std::memcpy(m_Tape, other.m_Tape, sizeof m_Tape);
    // Stamps belong to one object. The copy draws new ones, for the copied locals too, so a lookup
    // cached for the other object does not match here.
    RenewStamps();
}

CScriptBase::~CScriptBase() = default;

// Moves the error position to a command, so that a later Fail reports its line. Remembering the
// index, and clearing the variable's, lets GetInheritedPosition tell which script the position
// belongs to. An index outside the list changes nothing.
void CScriptBase::PointAt(int commandIndex)
{
    if (commandIndex >= 0 && commandIndex < static_cast<int>(m_Results.m_Commands.size())) {
        m_TokenStart = static_cast<unsigned>(m_Results.m_Commands[commandIndex].m_CharPos);
        m_PointedCmd = commandIndex;
        m_PointedVar = -1;
    }
}

void CScriptBase::PointAtVariable(int variableIndex)
{
    if (variableIndex >= 0 && variableIndex < static_cast<int>(m_Results.m_Variables.size())) {
        m_TokenStart = static_cast<unsigned>(m_Results.m_Variables[variableIndex].GetDeclPos());
        m_PointedVar = variableIndex;
        m_PointedCmd = -1;
    }
}

// Positions of inherited commands and variables count in the text of the script they came from, so
// the line is worked out from that text. Ranges exclude their end: first 10 and end 20 cover 10 to
// 19.
bool CScriptBase::GetInheritedPosition(std::wstring& file, unsigned& line) const
{
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const std::vector<CVariable>& vars = m_Results.m_Variables;
    // A remembered index counts only while the token start still equals its position; once the
    // lexer has moved on, it no longer describes the current place.
    const bool cmdAt = m_PointedCmd >= 0 && m_PointedCmd < static_cast<int>(cmds.size()) &&
                       static_cast<unsigned>(cmds[m_PointedCmd].m_CharPos) == m_TokenStart;
    const bool varAt = m_PointedVar >= 0 && m_PointedVar < static_cast<int>(vars.size()) &&
                       static_cast<unsigned>(vars[m_PointedVar].GetDeclPos()) == m_TokenStart;
    for (const TInherited& r : m_Inherited) {
        if ((cmdAt && m_PointedCmd >= r.m_FirstCmd && m_PointedCmd < r.m_EndCmd) ||
            (varAt && m_PointedVar >= r.m_FirstVar && m_PointedVar < r.m_EndVar)) {
            file = r.m_File;
            line = LineOf(r.m_Text, m_TokenStart);
            return true;
        }
    }
    return false;
}

void CScriptBase::Fail(EScriptError code, const std::wstring& detail, const wchar_t* function, long line)
{
    throw CScriptException(code, detail, kSource, function, line, this);
}

void CScriptBase::InitParser()
{
    m_ParseDepth = 0;
    m_Extends = false;
    m_Inherited.clear();
    m_PointedCmd = -1;
    m_PointedVar = -1;
    m_BuiltInVars.clear();
    // Functions with a negative id are dropped before a new parse. The others keep their order,
    // which the positions of Rnd and Chance depend on.
    std::vector<TFunctionInfo> kept;
    for (const TFunctionInfo& f : m_Functions)
        if (f.m_Id >= 0)
            kept.push_back(f);
    m_Functions.swap(kept);
    m_ParamNames.clear();
    CommandsChanged();
}

// Resets what a run builds up, but leaves the script variables with their values; only the locals
// are cleared.
void CScriptBase::InitExecution()
{
    m_CmdIndex = 0;
    std::memset(m_Tape, 0, sizeof m_Tape);
    m_TapePos = 0;
    m_LocalVars.clear();
    // Has to follow the clearing, because it rebuilds the local stamps for the new count.
    VariablesChanged();
    m_CallStack.clear();
    m_Blocks = TBlockStack();
    m_Args = std::stack<std::wstring>();
    m_ReturnValue = 0;
    m_CallDepth = 0;
    m_Exit = false;
}

void CScriptBase::Clear()
{
    CParserCore::Clear();
    std::memset(m_Tape, 0, sizeof m_Tape);
    m_TapePos = 0;
    m_Results.Clear();
    VariablesChanged();
    CommandsChanged();
    InitParser();
    InitExecution();
}

// Needed after a change to the script variable list, not after a mere change of value. The new
// generation makes locals check again whether they hide a script variable, and the new stamps void
// cached lookups.
void CScriptBase::VariablesChanged()
{
    m_VarGeneration = NewGeneration();
    RenewStamps();
}

void CScriptBase::RenewStamps()
{
    m_ScriptVarStamp = NewGeneration();
    RenewLocalStamps();
}

// Chains the stamps: each slot notes the stamp below it, so one stamp stands for the whole run of
// locals up to that slot. If the stamp for no locals is 7, the first slot gets below 7 and stamp
// 8, the second below 8 and stamp 9.
void CScriptBase::RenewLocalStamps()
{
    m_NoLocalsStamp = NewGeneration();
    const size_t n = m_LocalVars.size();
    m_LocalStamps.resize(n);
    // The slots are not cut down with the locals. Those above the current count remember earlier
    // stamps, which a block entered again can take back.
    if (m_LocalSlots.size() < n)
        m_LocalSlots.resize(n);
    unsigned long long below = m_NoLocalsStamp;
    for (size_t k = 0; k < n; ++k) {
        TLocalSlot& slot = m_LocalSlots[k];
        slot.m_Below = below;
        slot.m_Stamp = NewGeneration();
        slot.m_HidesGeneration = 0;
        m_LocalStamps[k] = slot.m_Stamp;
        below = slot.m_Stamp;
    }
}

void CScriptBase::AddLocal(CVariable&& variable)
{
    // Differing sizes mean that the locals changed without their stamps; the chain must be rebuilt
    // before the entry below the new one is read.
    if (m_LocalStamps.size() != m_LocalVars.size())
        RenewLocalStamps();
    const size_t k = m_LocalVars.size();
    if (k < m_LocalSlots.size())
        m_LocalSlots[k].m_Below = 0; // the entry takes another variable's name
    StampNewLocal(m_LocalVars.Add(std::move(variable)));
}

void CScriptBase::AddLocalSlow(const std::wstring& name, unsigned long long value, CVariable::EType type)
{
    if (m_LocalStamps.size() != m_LocalVars.size())
        RenewLocalStamps();
    const size_t k = m_LocalVars.size();
    // An entry that keeps a name of the same letters in the same case keeps its stamp.
    const bool same = k < m_LocalVars.HeldCount() && SameLetters(m_LocalVars.Held(k).GetName(), name);
    if (k < m_LocalSlots.size()) {
        TLocalSlot& slot = m_LocalSlots[k];
        // Another name sets m_Below to 0, which forces a new stamp. The same name on the same
        // locals, with its hiding check still current, takes the short way below. In the remaining
        // case StampNewLocal brings the slot up to date.
        if (!same) {
            slot.m_Below = 0;
        } else if (slot.m_Below == (k == 0 ? m_NoLocalsStamp : m_LocalStamps[k - 1]) &&
                   slot.m_HidesGeneration == m_VarGeneration) {
            m_LocalVars.Add(name, value, type, true);
            m_LocalStamps.push_back(slot.m_Stamp);
            // The local may have its old stamp back, but lookups cached for the script variable it
            // hides must still be voided each time.
            if (slot.m_Hides)
                m_ScriptVarStamp = NewGeneration();
            return;
        }
    }
    StampNewLocal(m_LocalVars.Add(name, value, type, same));
}

void CScriptBase::StampNewLocal(bool moved)
{
    const size_t k = m_LocalVars.size() - 1;
    if (m_LocalSlots.size() <= k)
        m_LocalSlots.resize(k + 1);
    // The same name made on the same locals as last time here gets the same stamp again.
    TLocalSlot& slot = m_LocalSlots[k];
    const unsigned long long below = k == 0 ? m_NoLocalsStamp : m_LocalStamps[k - 1];
    // A loop body that makes the same local on each pass finds m_Below unchanged and keeps its
    // stamp, so a lookup cached in an earlier pass still matches.
    if (slot.m_Below != below) {
        slot.m_Below = below;
        slot.m_Stamp = NewGeneration();
        slot.m_HidesGeneration = 0;
    }
    // The search through the script variables is repeated only for a new stamp or a new
    // generation; otherwise the answer in m_Hides still holds.
    if (slot.m_HidesGeneration != m_VarGeneration) {
        const CVariable& added = m_LocalVars[k];
        slot.m_Hides = false;
        for (const CVariable& v : m_Results.m_Variables) {
            if (v.NameEqualTo(added.GetName())) {
                slot.m_Hides = true;
                break;
            }
        }
        slot.m_HidesGeneration = m_VarGeneration;
    }
    m_LocalStamps.push_back(slot.m_Stamp);
    // A script variable of its name is no longer what the name gives.
    if (slot.m_Hides)
        m_ScriptVarStamp = NewGeneration();
    // Cached lookups also hold addresses of locals. When moved is set, new stamps for all locals
    // void them.
    if (moved)
        RenewLocalStamps();
}

void CScriptBase::EnterBlock()
{
    // Pushes a count, not an index: entering with 3 locals pushes 3, and leaving cuts the list
    // back to 3.
    m_Blocks.push(static_cast<int>(m_LocalVars.size()));
}

void CScriptBase::LeaveBlock()
{
    UpdateLocalVars();
}

// Finds the first closing bracket after index at the given depth; nested blocks have other depths
// and are passed over. With setPosition the error position goes to the opening command first, so
// an unclosed block is reported where it begins. Without mustExist a miss gives -1.
int CScriptBase::FindRightBracket(int index, int depth, bool setPosition, bool mustExist)
{
    const int count = static_cast<int>(m_Results.m_Commands.size());
    if (index >= 0 && index < count) {
        if (setPosition)
            PointAt(index);
        for (int i = index + 1; i < count; ++i) {
            const TCommand& c = m_Results.m_Commands[i];
            if (c.m_Type == CMD_RBRACKET && c.m_Depth == depth)
                return i;
        }
    }
    if (mustExist)
        Fail(SE_LOAD_STATE, L"- block not closed", L"FindRightBracket", __LINE__);
    return -1;
}

// Takes the depth from the command itself and also requires the bracket to carry the kind of block
// it closes. A miss gives -1 without an error, though the error position has already moved to the
// command.
int CScriptBase::FindRightBracket(int index, ECmdType kind)
{
    const int count = static_cast<int>(m_Results.m_Commands.size());
    if (index < 0 || index >= count)
        return -1;
    PointAt(index);
    const int depth = m_Results.m_Commands[index].m_Depth;
    for (int i = index + 1; i < count; ++i) {
        const TCommand& c = m_Results.m_Commands[i];
        if (c.m_Type == CMD_RBRACKET && c.m_Param1 == kind && c.m_Depth == depth)
            return i;
    }
    return -1;
}

void CScriptBase::AddFunctionInfo(const std::wstring& name, int id, const std::wstring& signature, EClassID classId,
                                  ESimpleProcType procType, void (IObject::*proc)())
{
    CommandsChanged();
    TFunctionInfo info;
    info.m_Name = name;
    info.m_Id = id;
    info.m_Signature = signature;
    info.m_Proc = proc;
    info.m_Class = classId;
    info.m_ProcType = procType;
    m_Functions.push_back(info);
}

// Returns the position in the list, not m_Id. The first of equal names wins, and an unknown name
// gives -1, which this class's ExecuteFunction reports as SE_FUNCTION_UNKNOWN.
int CScriptBase::GetFunctionIdx(const std::wstring& name) const
{
    for (size_t i = 0; i < m_Functions.size(); ++i)
        if (CVariable::NamesEqual(m_Functions[i].m_Name, name))
            return static_cast<int>(i);
    return -1;
}

// The last written argument is on top, so functions pop their parameters from last to first. An
// empty stack gives 0 instead of an error.
int CScriptBase::PopIntArg(std::stack<std::wstring>& args)
{
    if (args.empty())
        return 0;
    const int v = static_cast<int>(qv::val(args.top().c_str()));
    args.pop();
    return v;
}

float CScriptBase::PopFloatArg(std::stack<std::wstring>& args)
{
    if (args.empty())
        return 0.0f;
    const float v = qv::_qvwtof(args.top().c_str());
    args.pop();
    return v;
}

std::wstring CScriptBase::PopStrArg(std::stack<std::wstring>& args)
{
    if (args.empty())
        return std::wstring();
    std::wstring v = args.top();
    args.pop();
    return v;
}

namespace {

// Uniform in a .. b (a <= b) also when the range does not fit a 32-bit count.
int RollRange(int a, int b)
{
    // Worked out in 64 bits because b - a can exceed an int: -2000000000 to 2000000000 spans
    // 4000000000.
    const long long span = static_cast<long long>(b) - a;
    if (span < INT_MAX)
        return qv::CRnd::Rand(a, b);
    const int r = qv::CRnd::Rand(0, INT_MAX - 1);
    // Scales the roll over the span: r = 0 gives a, and r = INT_MAX - 1 gives b. The product fits,
    // as the span is below 2^32 and r below 2^31.
    return static_cast<int>(a + span * r / (INT_MAX - 1));
}

} // namespace

int CScriptBase::ExecuteFunction(int index)
{
    switch (index) {
    case 0: {
        const int b = PopIntArg(m_Args);
        const int a = PopIntArg(m_Args);
        // Reversed bounds give the second argument without a roll: Rnd(6, 1) is 1.
        return b < a ? b : RollRange(a, b);
    }
    case 1: {
        const int b = PopIntArg(m_Args);
        const int a = PopIntArg(m_Args);
        // After this test both values are positive, so the casts to unsigned keep them. Missing
        // arguments count as 0 and end here too.
        if (b < a || a <= 0 || b <= 0)
            return 0;
        return qv::CRnd::Chance(static_cast<unsigned>(a), static_cast<unsigned>(b)) ? 1 : 0;
    }
    default:
        Fail(SE_FUNCTION_UNKNOWN, qv::strf(L"ID: %li", static_cast<long>(index)), L"ExecuteFunction", __LINE__);
    }
}

void CScriptBase::ExecuteFunction(const std::wstring& name, bool assign, const std::wstring& target)
{
    const int result = ExecuteFunction(GetFunctionIdx(name));
    // The result is stored as coming from a call, so m_CmdIndex must stand on a call command; a
    // negative result raises SE_RUNTIME.
    if (assign)
        VariableAssign(target, static_cast<long long>(result), true);
}

// Searches the locals before the script variables, so a local hides a script variable of its name.
// The cache keeps stamp, index and address; a script variable's index is stored as its complement
// to tell it from a local's: 0 becomes -1 and 3 becomes -4.
CVariable* CScriptBase::FindVariable(const std::wstring& name, TLookupCache& cache)
{
    if (m_LocalStamps.size() != m_LocalVars.size())
        RenewLocalStamps();
    if (!name.empty()) {
        for (size_t i = 0; i < m_LocalVars.size(); ++i) {
            if (m_LocalVars[i].NameEqualTo(name)) {
                // The stamp of this local is enough, not that of the newest: the search runs
                // upwards, so locals added above it cannot change the result.
                cache = {m_LocalStamps[i], static_cast<int>(i), 0, &m_LocalVars[i]};
                return &m_LocalVars[i];
            }
        }
        std::vector<CVariable>& vars = m_Results.m_Variables;
        for (size_t i = 0; i < vars.size(); ++i) {
            if (vars[i].NameEqualTo(name)) {
                cache = {m_ScriptVarStamp, ~static_cast<int>(i), 0, &vars[i]};
                return &vars[i];
            }
        }
    }
    // Not in the own lists: what a derived lookup finds beyond them may change
    // without this script knowing, so it is not kept.
    return GetVariable(name, false);
}

// Searches from the newest local down, so the innermost of equal names wins, while GetVariable
// takes the oldest. The cached index is that of the last local, to go with its stamp, but the
// address is that of the counter found.
CVariable* CScriptBase::FindLoopCounter(const std::wstring& name, TLookupCache& cache)
{
    if (m_LocalStamps.size() != m_LocalVars.size())
        RenewLocalStamps();
    for (size_t i = m_LocalVars.size(); i-- > 0;) {
        if (m_LocalVars[i].NameEqualTo(name)) {
            // Kept with the stamp of all the locals: one of its name made later would come first.
            cache = {m_LocalStamps.back(), static_cast<int>(m_LocalVars.size() - 1), 0, &m_LocalVars[i]};
            return &m_LocalVars[i];
        }
    }
    return nullptr;
}

// An empty name finds nothing. A pointer to a script variable leads into a vector, so it must not
// be kept across an addition to that list.
CVariable* CScriptBase::GetVariable(const std::wstring& name, bool localOnly)
{
    if (name.empty())
        return nullptr;
    for (CVariable& v : m_LocalVars)
        if (v.NameEqualTo(name))
            return &v;
    if (localOnly)
        return nullptr;
    for (CVariable& v : m_Results.m_Variables)
        if (v.NameEqualTo(name))
            return &v;
    return nullptr;
}

void CScriptBase::VariableAssign(const std::wstring& name, long long value, bool fromCall)
{
    StoreValue(GetVariable(name, false), name, value, fromCall);
}

// Takes the result of a lookup, null included, and makes all checks before storing, so a refused
// assignment leaves the old value in place.
void CScriptBase::StoreValue(CVariable* v, const std::wstring& name, long long value, bool fromCall)
{
    if (!v)
        Fail(SE_VARIABLE_UNKNOWN, L" - '" + name + L"'", L"VariableAssign", __LINE__);
    // Values are stored unsigned; without this check -1 would become 18446744073709551615.
    if (value < 0)
        Fail(SE_RUNTIME, L": Negative values are not allowed.", L"VariableAssign", __LINE__);
    if (fromCall) {
        const int count = static_cast<int>(m_Results.m_Commands.size());
        const bool isCall = m_CmdIndex >= 0 && m_CmdIndex < count &&
                            (m_Results.m_Commands[m_CmdIndex].m_Type == CMD_CALL ||
                             m_Results.m_Commands[m_CmdIndex].m_Type == CMD_USERCALL);
        if (!isCall)
            Fail(SE_RUNTIME, L": Function call expected.", L"VariableAssign", __LINE__);
    }
    v->SetValue(static_cast<unsigned long long>(value));
}

void CScriptBase::AddGlobalVariable(const std::wstring& name, unsigned long long value)
{
    // The lookup covers the locals too, so a name now used by a local is refused as well.
    if (GetVariable(name, false))
        Fail(SE_RUNTIME, L"Variable '" + name + L"' already exists.", L"AddGlobalVariable", __LINE__);
    m_Results.m_Variables.emplace_back(name, value, CVariable::VT_32);
    // Adding may move the whole vector, so cached addresses of the other variables have to be
    // voided too.
    VariablesChanged();
}

void CScriptBase::BackupVariables(std::vector<CVariable>& out) const
{
    out = m_Results.m_Variables;
}

void CScriptBase::RestoreVariables(const std::vector<CVariable>& in)
{
    m_Results.m_Variables = in;
    VariablesChanged();
}

// Depth 0 gives the global scope. With opening set the end is not yet known and the scope becomes
// (block, -1); otherwise index is the block's own command and the search forward supplies the end.
// A block at 4 closed at 9 gives (4, -1) in the first case and (4, 9) in the second.
void CScriptBase::DetermineVariableScope(CVariable* variable, int depth, int index, bool opening)
{
    if (!variable || depth < 0)
        return;
    if (depth == 0) {
        variable->SetScope(CScope());
        return;
    }
    const std::vector<TCommand>& cmds = m_Results.m_Commands;
    const int count = static_cast<int>(cmds.size());
    if (opening) {
        // The index may lie past the last command; the search then starts from the last one in the
        // list.
        const int from = std::min(index, count - 1);
        if (from < 0)
            return;
        // A block is closed before the declaration when a brace of its depth stands
        // between them; the depths of the braces passed so far tell that in one sweep.
        std::unordered_set<int> closedDepths;
        for (int i = from; i >= 0; --i) {
            const TCommand& c = cmds[i];
            if (m_BlockCommands.count(static_cast<ECmdType>(c.m_Type)) && !closedDepths.count(c.m_Depth)) {
                variable->SetScope(CScope(i, -1));
                return;
            }
            // With blocks at 0 (depth 0) and 2 (depth 1), a bracket of depth 1 at 5 and a
            // declaration at 6, the bracket marks depth 1 as closed. Block 2 is then passed over
            // and the scope starts at 0.
            if (c.m_Type == CMD_RBRACKET && i < index)
                closedDepths.insert(c.m_Depth);
        }
        Fail(SE_LOAD_STATE, L" - cannot determine variable scope", L"DetermineVariableScope", __LINE__);
    }
    if (index < 0 || index >= count)
        return;
    for (int j = index + 1; j < count; ++j) {
        if (cmds[j].m_Type == CMD_RBRACKET && cmds[j].m_Depth == cmds[index].m_Depth) {
            variable->SetScope(CScope(index, j));
            return;
        }
    }
    Fail(SE_LOAD_STATE, L" - cannot determine variable scope", L"DetermineVariableScope", __LINE__);
}

// Raises SE_VARIABLE_SCOPE when the place of use cannot see the variable; only a permitted use
// takes it off the unused list.
void CScriptBase::UseVariable(CVariable& variable, const CScope& scope)
{
    if (!scope.IsIn(variable))
        Fail(SE_VARIABLE_SCOPE, L" - '" + variable.GetName() + L"'", L"UseVariable", __LINE__);
    for (auto it = m_UnusedVars.begin(); it != m_UnusedVars.end(); ++it) {
        if ((*it)->NameEqualTo(variable.GetName())) {
            // Erasing invalidates the iterator, so the loop has to end here.
            m_UnusedVars.erase(it);
            break;
        }
    }
}

void CScriptBase::UpdateLocalVars()
{
    // Leaving a block drops the locals created inside it: back to the count at entry.
    if (m_Blocks.empty())
        return;
    const int entry = m_Blocks.top();
    m_Blocks.pop();
    // Leaving can only remove locals. A count at entry above the present one means that locals
    // vanished within the block, so the run stops.
    if (entry < 0 || entry > static_cast<int>(m_LocalVars.size()))
        Fail(SE_RUNTIME, L"Local variable count inconsistency.", L"UpdateLocalVars", __LINE__);
    if (static_cast<size_t>(entry) != m_LocalVars.size())
        DropLocals(static_cast<size_t>(entry));
}

// Unlike GetFunctionIdx it raises an error for an unknown name, so a returned value can be used as
// an index directly.
int CScriptBase::GetBuiltInVarIndex(const std::wstring& name)
{
    for (size_t i = 0; i < m_BuiltInVars.size(); ++i)
        if (m_BuiltInVars[i].NameEqualTo(name))
            return static_cast<int>(i);
    Fail(SE_VARIABLE_UNKNOWN, L" - '" + name + L"'", L"GetBuiltInVarIndex", __LINE__);
}

// Stores the script variables only. Locals, stacks and the command index are not part of it, and
// the commands come from parsing.
void CScriptBase::Serialize()
{
    m_Results.Serialize();
}

void CScriptBase::Deserialize()
{
    m_Results.Deserialize();
    // Reading resizes and overwrites the variable list, so earlier cached lookups must not match
    // any more.
    VariablesChanged();
}
