#pragma once

// One script of the game's own script language: its text and lexer (the CParserCore
// base), its parsed program (CParseResults) and the whole state of the interpreter
// that runs it. The game's script class derives from it and adds dialog statements,
// game built-ins and script types. Lifecycle: constructed (loaded when a file name
// is given) -> Parse -> one or more runs, each prepared by InitExecution -> Clear and
// reload when the game reparses. Every failure is thrown as CScriptException.
//
// Parts of the implementation: CScriptBase.cpp (object, blocks, variables,
// built-ins, saving), ScriptParser.cpp (statements), ScriptChecks.cpp (program
// checks), ScriptExpression.cpp (conditions), ScriptExecutor.cpp (running, user
// calls and the call stack).
//
// Blocks: every block entered pushes the number of locals; leaving it (its brace,
// break, return) drops the locals made inside it. User calls resume at the command
// after the call; a body without return returns 0 at its brace; calls nest at most
// MAX_CALL_DEPTH deep.
//
// Lookups kept between runs of a command: a command (or condition node) keeps the
// variable it named with a stamp that holds while the same search gives the same
// variable. A find among the locals, at index k, is stamped with the stamp of locals
// 0..k as they stand: the same names in the same places give the same stamp again, so
// locals that are dropped and made anew alike (a call's parameters, a loop's counter)
// keep what was found in them; a local made elsewhere, or a move of the locals'
// storage as the list grows, gives new stamps. A find among the script variables is
// stamped with m_ScriptVarStamp, renewed whenever a local of a script variable's name
// appears. A call keeps its function and closing brace, stamped with the generation
// of the commands and the function table. Everything else that changes the lists
// renews every stamp (VariablesChanged, CommandsChanged), GetResults included, since
// it hands the lists out. Only finds in the script's own lists are kept; a name found
// elsewhere (by a derived GetVariable) is asked for every time. A compiled condition
// (TCompiledCondition) holds pointers to the variables it reads, valid by the same
// stamps: the deepest local it reads and the script variables' stamp.

#include "QVLib/Serialization.h"
#include "script/CParseResults.h"
#include "script/CParserCore.h"
#include "script/TCompiledCondition.h"
#include "script/TFunctionInfo.h"
#include "script/TLookupCache.h"

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <set>
#include <stack>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class IObject;
enum EScriptError : int;
struct TNodeTmp;
struct TConditionScan;

// For every block entered and not yet left, the number of local variables at its entry.
// Entries popped stay behind the top, so that pushing again writes in place.
class TBlockStack {
public:
    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }
    int top() const { return m_Items[m_Size - 1]; }
    void pop() { --m_Size; }
    [[gnu::always_inline]] void push(int entry)
    {
        if (m_Size < m_Items.size())
            m_Items[m_Size++] = entry;
        else
            Grow(entry);
    }
    void swap(TBlockStack& other)
    {
        m_Items.swap(other.m_Items);
        std::swap(m_Size, other.m_Size);
    }
    TBlockStack& operator=(const TBlockStack& other)
    {
        m_Items.assign(other.m_Items.begin(), other.m_Items.begin() + static_cast<std::ptrdiff_t>(other.m_Size));
        m_Size = other.m_Size;
        return *this;
    }
    TBlockStack() = default;
    TBlockStack(const TBlockStack& other) { *this = other; }
    // The same entries, bottom first, as other's: compared in place, as the stacks are short.
    bool SameAs(const TBlockStack& other) const
    {
        if (m_Size != other.m_Size)
            return false;
        for (size_t i = 0; i < m_Size; ++i)
            if (m_Items[i] != other.m_Items[i])
                return false;
        return true;
    }

private:
    [[gnu::noinline]] void Grow(int entry)
    {
        m_Items.push_back(entry);
        ++m_Size;
    }

    std::vector<int> m_Items;
    size_t m_Size = 0;
};

// The local variables, first made first. Dropped entries stay made behind the last one, so
// that the next locals take them over without making a variable and its name anew; only the
// first size() count. The entries move only when the list grows past all it ever held.
class TLocalVars {
public:
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    CVariable& operator[](size_t i) { return m_Items[i]; }
    const CVariable& operator[](size_t i) const { return m_Items[i]; }
    CVariable& back() { return m_Items[m_Size - 1]; }
    CVariable* begin() { return m_Items.data(); }
    CVariable* end() { return m_Items.data() + m_Size; }
    const CVariable* begin() const { return m_Items.data(); }
    const CVariable* end() const { return m_Items.data() + m_Size; }
    void clear() { m_Size = 0; }
    // The entries made so far, dropped ones included, and one of them.
    size_t HeldCount() const { return m_Items.size(); }
    const CVariable& Held(size_t i) const { return m_Items[i]; }
    // Drops the entries from count on.
    void DropTo(size_t count)
    {
        if (count < m_Size)
            m_Size = count;
    }
    // Appends CVariable(name, value, type), or variable; true when the entries moved.
    // sameName: the entry taken over holds that name already.
    bool Add(const std::wstring& name, unsigned long long value, CVariable::EType type, bool sameName = false)
    {
        if (m_Size < m_Items.size()) {
            m_Items[m_Size++].Reuse(name, sameName, value, type);
            return false;
        }
        const bool moves = m_Items.size() == m_Items.capacity();
        m_Items.emplace_back(name, value, type);
        ++m_Size;
        return moves;
    }
    // Add(name, value, type, true) when the entry taken over, Held(size()), has that name.
    [[gnu::always_inline]] void AddHeld(unsigned long long value, CVariable::EType type)
    {
        CVariable& v = m_Items[m_Size++];
        v.Reuse(v.GetName(), true, value, type);
    }
    bool Add(CVariable&& variable)
    {
        if (m_Size < m_Items.size()) {
            m_Items[m_Size++] = std::move(variable);
            return false;
        }
        const bool moves = m_Items.size() == m_Items.capacity();
        m_Items.push_back(std::move(variable));
        ++m_Size;
        return moves;
    }

private:
    std::vector<CVariable> m_Items;
    size_t m_Size = 0;
};

// One running user-function call.
struct TCallInfo {
    std::wstring m_Name;        // "function " + the function's name
    int m_ReturnIndex = 0;      // command index the caller resumes from
    int m_Reserved = 0;
    unsigned char m_Assign = 0; // the result goes to m_Target
    std::wstring m_Target;
    TBlockStack m_Blocks;       // the caller's block stack
};

// The running user-function calls, innermost last. A record returned from stays behind
// the top, with its strings and block stack, for the next call to fill without allocating.
// Beside each record the stack keeps its address (records never move) and what its name was
// last built from: the call command and the generation of the commands then, or nothing.
class TCallStack {
public:
    struct TSlot {
        TCallInfo* m_Record = nullptr;
        const void* m_NameFrom = nullptr;
        unsigned long long m_NameGeneration = 0;
        // Where the target of the result was looked up last (the assignment before the call
        // command), while the commands keep that generation; null: looked up every time.
        TLookupCache* m_TargetCache = nullptr;
        unsigned long long m_TargetGeneration = 0;
        const std::wstring* m_TargetFrom = nullptr; // the target text the record was filled from
    };

    TCallStack() = default;
    TCallStack(const TCallStack& other) : m_Records(other.m_Records), m_Size(other.m_Size)
    {
        // The copy's names come from the other script's commands: nothing is known of them.
        for (TCallInfo& r : m_Records)
            m_Slots.push_back({&r, nullptr, 0});
    }
    TCallStack& operator=(const TCallStack&) = delete;

    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }
    TCallInfo& back() { return *m_Slots[m_Size - 1].m_Record; }
    TSlot& backSlot() { return m_Slots[m_Size - 1]; }
    const TCallInfo& back() const { return *m_Slots[m_Size - 1].m_Record; }
    // A record on top: the one left there by an earlier call, or a new one; its slot.
    TSlot& push()
    {
        if (m_Size == m_Slots.size()) {
            m_Records.emplace_back();
            m_Slots.push_back({&m_Records.back(), nullptr, 0});
        }
        return m_Slots[m_Size++];
    }
    // The top record leaves the stack; it stays valid until the next push.
    void pop_back() { --m_Size; }
    void clear() { m_Size = 0; }

private:
    std::deque<TCallInfo> m_Records;
    std::vector<TSlot> m_Slots;
    size_t m_Size = 0;
};

class CScriptBase : public qv::ISerializable, public CParserCore {
public:
    static constexpr int TAPE_SIZE = 30000;
    // Nesting limit of user-function calls (and of extends); deeper raises SE_RUNTIME.
    static constexpr int MAX_CALL_DEPTH = 200;
    static constexpr int MAX_EXTENDS_DEPTH = 16;

    explicit CScriptBase(const std::wstring& fileName);
    CScriptBase(const CScriptBase& other);
    CScriptBase& operator=(const CScriptBase&) = delete;
    ~CScriptBase() override;
    // A copy of the same class as this script (the game's script copies its dialog state too).
    virtual std::unique_ptr<CScriptBase> Clone() const { return std::make_unique<CScriptBase>(*this); }

    // Virtual operations, in slot order.
    using qv::ISerializable::Serialize;
    void Deserialize() override;
    virtual int FindRightBracket(int index, int depth, bool setPosition, bool mustExist);
    virtual int FindRightBracket(int index, ECmdType kind);
    virtual void EnterBlock();
    virtual void LeaveBlock();
    virtual void AddFunctionInfo(const std::wstring& name, int id, const std::wstring& signature, EClassID classId,
                                 ESimpleProcType procType, void (IObject::*proc)());
    virtual int ExecuteFunction(int index);
    virtual void InitParser();
    virtual void InitExecution();
    void Clear() override;
    virtual void Parse();
    virtual void ParseUnit(bool& more, TCommand& command);
    virtual void ParseLogicalExpr();
    virtual void Execute();
    virtual bool ExecuteUnit();
    virtual unsigned long long ExecuteLogExpr(std::vector<TNode>& nodes);
    virtual void PushUserArg(const std::wstring& name, unsigned long long value);
    virtual bool ExecuteUserFunction(const std::wstring& name, bool assign, const std::wstring& target,
                                     bool overridden, bool mustExist);
    virtual void ExecuteFunction(const std::wstring& name, bool assign, const std::wstring& target);
    // A derived lookup searches this script's own lists first, as this one does.
    virtual CVariable* GetVariable(const std::wstring& name, bool localOnly);
    virtual void Serialize();

    // Variables.
    void VariableAssign(const std::wstring& name, long long value, bool fromCall);
    void AddGlobalVariable(const std::wstring& name, unsigned long long value);
    // The caller may change the lists: the kept lookups are dropped.
    CParseResults& GetResults()
    {
        VariablesChanged();
        CommandsChanged();
        return m_Results;
    }
    void BackupVariables(std::vector<CVariable>& out) const;
    void RestoreVariables(const std::vector<CVariable>& in);
    void DetermineVariableScope(CVariable* variable, int depth, int index, bool opening);
    void UseVariable(CVariable& variable, const CScope& scope);
    void UpdateLocalVars();
    int GetBuiltInVarIndex(const std::wstring& name);

    // Functions.
    int GetFunctionIdx(const std::wstring& name) const;
    int FindUserFunction(const std::wstring& name);
    bool ParseFunctionCall(TCommand& command, bool assign, bool keepCommand);
    void PushCallStack(const std::wstring& name, bool assign, const std::wstring& target);
    void Return();
    static int PopIntArg(std::stack<std::wstring>& args);
    static float PopFloatArg(std::stack<std::wstring>& args);
    static std::wstring PopStrArg(std::stack<std::wstring>& args);

    // Condition tokenizer helpers.
    static bool IsOperatorSymbol(wchar_t c);
    void AddOperator(std::list<TNodeTmp>& tokens, TNodeTmp& token, std::wstring& buffer);
    void AddVariable(std::list<TNodeTmp>& tokens, TNodeTmp& token, std::wstring& buffer);
    void AddNumber(std::list<TNodeTmp>& tokens, TNodeTmp& token, std::wstring& buffer);

    // The system and input statements run only when the script was explicitly started from
    // the command line; every script the game loads refuses them (SE_RUNTIME). Off by default.
    void SetSystemAllowed(bool allowed) { m_SystemAllowed = allowed; }
    bool IsSystemAllowed() const { return m_SystemAllowed; }

    // Run state, for the game's script class and the tools.
    int GetCommandIndex() const { return m_CmdIndex; }
    void SetCommandIndex(int index) { m_CmdIndex = index; }
    int GetReturnValue() const { return m_ReturnValue; }
    int GetParseDepth() const { return m_ParseDepth; }
    bool HasExtends() const { return m_Extends; }
    const std::vector<TFunctionInfo>& GetFunctions() const { return m_Functions; }
    const std::vector<std::wstring>& GetParamNames() const { return m_ParamNames; }
    const TLocalVars& GetLocalVars() const { return m_LocalVars; }
    std::stack<std::wstring>& GetArgStack() { return m_Args; }
    const TCallStack& GetCallStack() const { return m_CallStack; }
    const TBlockStack& GetBlockStack() const { return m_Blocks; }
    unsigned char GetTapeCell(int index) const { return m_Tape[index]; }
    // When the command or declaration that an error is about came from a parent script
    // (extends), gives that script's file and the line in its text and returns true.
    bool GetInheritedPosition(std::wstring& file, unsigned& line) const;
    int GetTapePos() const { return m_TapePos; }

protected:
    // Sets the lexer's token start to the command's source position (for error lines).
    void PointAt(int commandIndex);
    // The same for the declaration of a script variable.
    void PointAtVariable(int variableIndex);
    [[noreturn]] void Fail(EScriptError code, const std::wstring& detail, const wchar_t* function, long line);

    // To be called after every change to the local variables or the script variables,
    // and after every change to the commands or the function table.
    // A change to the commands renews the variables' stamps too: what a command keeps
    // under them (a loop's brace its loop's end) is then taken from the commands again.
    void VariablesChanged();
    void CommandsChanged()
    {
        m_CmdGeneration = NewGeneration();
        m_VarGeneration = NewGeneration();
    }
    // GetVariable(name, false), kept in cache for the next call with the same cache.
    CVariable* LookupVariable(const std::wstring& name, TLookupCache& cache)
    {
        if (Current(cache))
            return KeptVariable(cache);
        return FindVariable(name, cache);
    }
    // Whether a variable find kept in cache is what the search gives now.
    bool Current(const TLookupCache& cache) const
    {
        if (cache.m_First >= 0)
            return Holds(m_LocalStamps, static_cast<unsigned>(cache.m_First)) &&
                   m_LocalStamps[static_cast<unsigned>(cache.m_First)] == cache.m_Generation;
        return cache.m_Generation == m_ScriptVarStamp;
    }
    // The same for a loop's counter: the newest local of its name, found with locals 0..m_First.
    bool CurrentCounter(const TLookupCache& cache) const
    {
        return !m_LocalStamps.empty() && static_cast<size_t>(cache.m_First) + 1 == m_LocalStamps.size() &&
               m_LocalStamps.back() == cache.m_Generation;
    }
    // A new local at the end of the list, and the locals from index count on dropped; the
    // stamps follow (see above).
    void AddLocal(CVariable&& variable);
    // The commonest case in place: the same local made again on the same ones (see AddLocalSlow).
    [[gnu::always_inline]] void AddLocal(const std::wstring& name, unsigned long long value, CVariable::EType type)
    {
        const size_t k = m_LocalVars.size();
        if (m_LocalStamps.size() == k && k < m_LocalSlots.size() && k < m_LocalVars.HeldCount()) {
            const TLocalSlot& slot = m_LocalSlots[k];
            if (slot.m_Below == (k == 0 ? m_NoLocalsStamp : m_LocalStamps[k - 1]) &&
                slot.m_HidesGeneration == m_VarGeneration && SameLetters(m_LocalVars.Held(k).GetName(), name)) {
                m_LocalVars.AddHeld(value, type);
                m_LocalStamps.push_back(slot.m_Stamp);
                if (slot.m_Hides)
                    m_ScriptVarStamp = NewGeneration();
                return;
            }
        }
        AddLocalSlow(name, value, type);
    }
    void AddLocalSlow(const std::wstring& name, unsigned long long value, CVariable::EType type);
    // The same letters in the same case; compared a character at a time, as names are short
    // and a library call costs more than the comparison.
    static bool SameLetters(const std::wstring& a, const std::wstring& b)
    {
        const size_t n = a.size();
        if (n != b.size())
            return false;
        const wchar_t* p = a.data();
        const wchar_t* q = b.data();
        for (size_t i = 0; i < n; ++i)
            if (p[i] != q[i])
                return false;
        return true;
    }
    void DropLocals(size_t count)
    {
        m_LocalVars.DropTo(count);
        if (count < m_LocalStamps.size())
            m_LocalStamps.resize(count);
    }
    // The stamps for the local just added at the end (see AddLocal); moved: the entries moved.
    void StampNewLocal(bool moved);
    // The command at index, null when there is none (a negative index included).
    TCommand* CommandAt(int index) { return Holds(m_Results.m_Commands, static_cast<unsigned>(index)) ?
        &m_Results.m_Commands[static_cast<unsigned>(index)] : nullptr; }
    // Whether v has an element i; compares byte offsets, which the element's address
    // takes anyway, where a count would take a division.
    template <typename T> static bool Holds(const std::vector<T>& v, unsigned i)
    {
        const char* first = reinterpret_cast<const char*>(v.data());
        const char* end = reinterpret_cast<const char*>(v.data() + v.size());
        return static_cast<size_t>(i) * sizeof(T) < static_cast<size_t>(end - first);
    }
    // The variable a current cache holds.
    static CVariable* KeptVariable(const TLookupCache& cache) { return cache.m_Variable; }

    CParseResults m_Results;
    unsigned char m_Tape[TAPE_SIZE];
    int m_TapePos = 0;
    TLocalVars m_LocalVars;
    std::vector<CVariable> m_BuiltInVars;
    TCallStack m_CallStack;
    TBlockStack m_Blocks;
    std::stack<std::wstring> m_Args;
    std::deque<CVariable> m_UserArgs;
    std::vector<TFunctionInfo> m_Functions;
    std::vector<std::wstring> m_ParamNames;
    bool m_Extends = false;
    int m_ReturnValue = 0;
    std::set<ECmdType> m_BlockCommands;
    std::vector<CVariable*> m_UnusedVars;
    int m_ParseDepth = 0;
    int m_CmdIndex = 0;
    bool m_SystemAllowed = false;
    int m_CallDepth = 0;    // nested ExecuteUserFunction runs
    int m_ExtendsDepth = 0; // nested parses through extends
    bool m_Exit = false;    // set by exit: the whole run ends
    unsigned m_GotoCount = 0; // gotos run so far (wrapping)

    // Commands [m_FirstCmd, m_EndCmd) and variables [m_FirstVar, m_EndVar) that a parent
    // script added through extends, with its file name and text (for error lines).
    struct TInherited {
        int m_FirstCmd = 0;
        int m_EndCmd = 0;
        int m_FirstVar = 0;
        int m_EndVar = 0;
        std::wstring m_File;
        std::wstring m_Text;
    };
    std::vector<TInherited> m_Inherited; // innermost parent first
    int m_PointedCmd = -1; // command or variable whose position the token start holds
    int m_PointedVar = -1;
    // The user-call command whose call is being made: ExecuteUserFunction keeps the function
    // it finds in that command's cache. Set by RunCall for the one call it makes.
    TCommand* m_CallCommand = nullptr;
    unsigned long long m_VarGeneration;  // the script variables' lists; see VariablesChanged
    unsigned long long m_CmdGeneration;  // see CommandsChanged
    // The stamps of kept finds (see the top of this file): among the script variables; of
    // locals 0..k, by k; the stamp below local 0.
    unsigned long long m_ScriptVarStamp;
    std::vector<unsigned long long> m_LocalStamps;
    unsigned long long m_NoLocalsStamp;
    // By index, the last local made there (whose entry keeps its name): the stamp below it and
    // its own, and whether the name is a script variable's (as of the variables' generation
    // noted). m_Below 0: the entry's name is not the one stamped.
    struct TLocalSlot {
        unsigned long long m_Below = 0;
        unsigned long long m_Stamp = 0;
        unsigned long long m_HidesGeneration = 0;
        bool m_Hides = false;
    };
    std::vector<TLocalSlot> m_LocalSlots;
    // The positional arguments of a user call, as numbers, by call command index: the call
    // command's argument text read once while the commands keep the generation noted.
    struct TCallArgs {
        unsigned long long m_Generation = 0; // 0: not read yet
        bool m_Plain = false;                // false: the text goes onto the argument stack each time
        std::vector<std::wstring> m_Texts;   // in source order
        std::vector<int> m_Values;           // the same, read as numbers
    };
    std::vector<TCallArgs> m_CallArgs;
    // The arguments of the user call RunCall is making, when they are plain; null otherwise.
    const TCallArgs* m_CallArgValues = nullptr;
    // The compiled form of each condition of m_Results, by index; made when first run.
    std::vector<TCompiledCondition> m_Conditions;
    // The index of the condition the running if evaluates next; set by RunIf.
    int m_ConditionIndex = -1;
    // Which of EnterBlock, LeaveBlock, ExecuteLogExpr and ExecuteUnit this object runs as
    // this class defines them (the bits below): those the executor may run without the
    // virtual call. Found again by every Execute and whenever a condition is compiled;
    // none before (nor in a copy).
    // HANDED_UNIT: the object's ExecuteUnit is the one that declared m_HandedKinds (HandOnFromHere).
    enum : unsigned char {
        OWN_ENTER_BLOCK = 1,
        OWN_LEAVE_BLOCK = 2,
        OWN_LOG_EXPR = 4,
        OWN_EXECUTE_UNIT = 8,
        HANDED_UNIT = 16
    };
    unsigned char m_OwnBlockCalls = 0;

    // A derived class whose ExecuteUnit hands some commands to this class's ExecuteUnit unchanged
    // says which, and while the object runs that ExecuteUnit, Execute and the steps of a user call
    // run those commands in place, without the virtual call; every other command still makes it,
    // in the same order. HandOnFromHere, called from the derived class's constructors, names the
    // ExecuteUnit that hands on: the one the object runs while that constructor runs, so a class
    // that overrides ExecuteUnit further gets every call. SetHandedOn gives what it hands on from
    // now on: kinds holds bit k for the command kind k (kinds from 64 on are never handed on), and
    // braces, for a closing brace, bit k for the kind of block it closes (its first number); a brace
    // is handed on only when both bits are set. Both are copied with the object.
    void HandOnFromHere();
    void SetHandedOn(unsigned long long kinds, unsigned long long braces);

    // True for a declared variable that the program embedding the script reads and writes
    // itself: it is never reported as unused. The base class knows no such variable.
    virtual bool IsHostVariable(const std::wstring& name) const;
    // True when Parse announces itself with the line "Parsing " and the file name.
    virtual bool PrintsParseLine() const { return true; }

private:
    // The program checks after parsing, in the order RunProgramChecks runs them. byName
    // maps each lower-case variable name to the index of its first declaration.
    void RunProgramChecks();
    void CheckBlockVariableScopes();
    void BindLoops();
    void BindLoopJumps(int index);
    void CheckVariableUses(const std::unordered_map<std::wstring, size_t>& byName);
    void CheckBlocksClosed();
    void CheckFunctionDefinitions();
    void CheckSuperPlacement();
    void CheckCalls();
    void CheckVariableNames();
    void CheckVariableDuplicates(const std::unordered_map<std::wstring, size_t>& byName);
    void CheckGotoTargets();
    void CheckLabelDuplicates();
    // Steps of ParseUnit, one per kind of statement; command receives the statement.
    void ParsePrint(const std::wstring& word, TCommand& command);
    // The word after the statement's keyword; none throws missing (reported at line).
    std::wstring ParseOperandWord(EScriptError missing, long line);
    void ParseElse(TCommand& command);
    void ParseOverridden(TCommand& command);
    void ParseSuper(TCommand& command);
    // A label statement ("name:") goes straight into the commands.
    void AddLabel(const std::wstring& word, TCommand& command);
    void ParseVar();
    void ParseFor(TCommand& command);
    void ParseFunction(TCommand& command);
    void ParseIf(TCommand& command);
    void ParseExtends();
    void ParseAssignment(bool& more, TCommand& command);
    // Steps of ParseLogicalExpr: the tokenizer, one character at a time, then the
    // conversion of its tokens to postfix order.
    void ScanConditionChar(TConditionScan& scan, wchar_t c);
    bool ScanCallArgumentChar(TConditionScan& scan, wchar_t c, bool blank); // false: c goes on
    void CheckConditionChar(const TConditionScan& scan, wchar_t c, bool blank);
    void ScanOperatorChar(TConditionScan& scan, wchar_t c);
    void ScanOpeningBracket(TConditionScan& scan);
    void ScanClosingBracket(TConditionScan& scan);
    void CloseConditionCall(TConditionScan& scan);
    std::vector<TNodeTmp> ToPostfix(const std::list<TNodeTmp>& tokens);
    // Steps of ExecuteLogExpr: the compiled form of one of the script's conditions
    // (null when it has none: calls, bound or outside variables, a malformed list),
    // made again when stale, and its run; the general evaluation of any node list,
    // with its variable reads and calls.
    const TCompiledCondition* CompiledCondition(std::vector<TNode>& nodes);
    void CompileCondition(std::vector<TNode>& nodes, TCompiledCondition& c);
    static unsigned long long RunCompiledCondition(const TCompiledCondition& c);
    // Sets m_OwnBlockCalls from the functions this object's class runs for them, and with it
    // the commands run in place (m_InPlaceKinds, m_InPlaceBraces).
    void NoteOverriders();
    // Whether the command runs in place (RunUnit) rather than through the virtual ExecuteUnit.
    [[gnu::always_inline]] bool RunsInPlace(const TCommand& cmd) const
    {
        const unsigned kind = static_cast<unsigned>(cmd.m_Type);
        if (kind >= 64 || !(m_InPlaceKinds >> kind & 1))
            return false;
        if (kind != CMD_RBRACKET)
            return true;
        const unsigned closes = static_cast<unsigned>(cmd.m_Param1);
        return closes < 64 && (m_InPlaceBraces >> closes & 1);
    }
    // The ExecuteUnit that declared the handed-on commands, and what it hands on (see SetHandedOn).
    const void* m_HandingUnit = nullptr;
    unsigned long long m_HandedKinds = 0;
    unsigned long long m_HandedBraces = 0;
    // The commands run in place now, in the same form: all when ExecuteUnit is this class's own,
    // the handed-on ones when it is the declaring class's, none otherwise (or before NoteOverriders).
    unsigned long long m_InPlaceKinds = 0;
    unsigned long long m_InPlaceBraces = 0;
    unsigned long long EvaluateNodes(std::vector<TNode>& nodes);
    unsigned long long ReadConditionVariable(TNode& n);
    // Runs the call node n with its count arguments (in source order), gives its result.
    unsigned long long RunConditionCall(TNode& n, const TNode* const* args, size_t count);
    // Steps of ExecuteUnit, one per kind of command; cmd is the command at m_CmdIndex.
    // Those returning bool give ExecuteUnit's result: true when the run steps on from
    // m_CmdIndex, false when m_CmdIndex already is the command to run next.
    // The body of this class's ExecuteUnit, for Execute to run without the virtual call;
    // cmd is the command at m_CmdIndex. Direct: called in place of ExecuteUnit, so that a
    // command not run in place (RunsInPlace) makes the virtual call instead.
    // Own: the object runs every command and block call as this class does (AllOwn), so that
    // no case asks.
    template <bool Direct, bool Own> [[gnu::always_inline]] bool RunUnit(TCommand& cmd);
    // Whether every short case runs in place, with this class's block calls and evaluation.
    // It may change while the object runs (a class that hands on fewer commands at times);
    // m_AllOwn holds it, noted whenever what it asks changes.
    bool m_AllOwn = false;
    void NoteAllOwn()
    {
        m_AllOwn = AllOwn();
        if (!m_AllOwn)
            m_LeaveOwnLoop = true;
    }
    bool AllOwn() const
    {
        constexpr unsigned char all = OWN_ENTER_BLOCK | OWN_LEAVE_BLOCK | OWN_LOG_EXPR;
        constexpr unsigned long long base = (1ULL << (CMD_END + 1)) - 1;
        return (m_OwnBlockCalls & all) == all && (m_InPlaceKinds & base) == base && (m_InPlaceBraces & base) == base;
    }
    // An Own loop runs while this is false, and leaves the rest of its run to the other loop
    // once it is true; set whenever the run exits or AllOwn stops holding, cleared by an Own
    // loop that starts while neither is so.
    bool m_LeaveOwnLoop = true;
    // The command loops of Execute and of a user function's body (up to its brace end, while
    // the call's record at level is on the stack).
    template <bool Own> void RunCommands();
    template <bool Own> [[gnu::always_inline]] void RunBody(int end, size_t level);
    // Run directly after a short case that leaves at, the command at m_CmdIndex, as the last one
    // run: a for loop's brace right after it, run in place with its counter known, runs here,
    // without going back to the loop that runs the commands; m_CmdIndex is then at that brace.
    template <bool Own> [[gnu::always_inline]] void RunLoopBraceAfter(TCommand& at);
    // The same for an incr or decr: also the brace of an if's or an else's block right after it.
    template <bool Own> [[gnu::always_inline]] void RunBraceAfter(TCommand& at);
    // The brace of an if's or an else's block (its own case, after the position is set).
    template <bool Direct, bool Own> [[gnu::always_inline]] void RunBranchBrace(TCommand& brace);
    // Everything ExecuteUnit does not do itself, by command type.
    // Kept out of line, so the short path of ExecuteUnit saves few registers.
    [[gnu::noinline]] bool ExecuteCommand(TCommand& cmd);
    [[noreturn]] void FailCommandIndex();
    bool RunClosingBrace(TCommand& cmd);
    // The brace of a for loop: the counter steps on, the body runs again or the loop ends.
    void StepLoop(TCommand& brace);
    [[gnu::always_inline]] void AdvanceLoop(const TCommand& brace, int end, CVariable& counter);
    [[noreturn, gnu::noinline]] void FailLoop(const wchar_t* detail);
    void UnwindLoop(int braceIndex, bool leave);
    bool RunIf();
    // An if whose condition has its compiled form, when ExecuteLogExpr and EnterBlock are
    // this class's own: what RunIf does, without the calls. False: RunIf must run.
    template <bool Own> [[gnu::always_inline]] bool RunCompiledIf(const TCommand& cmd);
    // EnterBlock and LeaveBlock, without the virtual call when they are this class's own.
    template <bool Own = false> [[gnu::always_inline]] void EnterBlockFast()
    {
        if (Own || (m_OwnBlockCalls & OWN_ENTER_BLOCK))
            m_Blocks.push(static_cast<int>(m_LocalVars.size()));
        else
            EnterBlock();
    }
    template <bool Own = false> [[gnu::always_inline]] void LeaveBlockFast()
    {
        if (Own || (m_OwnBlockCalls & OWN_LEAVE_BLOCK))
            DropBlockLocals();
        else
            LeaveBlock();
    }
    // UpdateLocalVars, its commonest case in place: a block that made no locals.
    [[gnu::always_inline]] void DropBlockLocals()
    {
        if (!m_Blocks.empty() && m_Blocks.top() == static_cast<int>(m_LocalVars.size()))
            m_Blocks.pop();
        else
            UpdateLocalVars();
    }
    void RunForStart(const TCommand& cmd);
    bool RunGoto(const TCommand& cmd);
    void SkipFunctionBody(const TCommand& cmd);
    void RunPrint(TCommand& cmd);
    void RunInput(TCommand& cmd);
    void RunTapeInOut(const TCommand& cmd);
    void RunTapeLoopStart(TCommand& cmd);
    bool RunTapeLoopEnd(TCommand& cmd);
    void RunSystem(const TCommand& cmd);
    void RunCall(TCommand& cmd);
    void RunIncrement(TCommand& cmd);
    // incr or decr (the command's type) of v.
    [[gnu::always_inline]] void StepVariable(const TCommand& cmd, CVariable& v);
    [[noreturn, gnu::noinline]] void FailUnknownVariable(const std::wstring& name);
    void RunSuper(const TCommand& cmd);
    int FindFunctionCommand(const std::wstring& name, bool overridden) const;
    // Pushes a call record named prefix + name, built in a spare record where there is one.
    // from, when not null, is the call command whose name name is: a spare record last named
    // from it, with the commands unchanged since, has that name already.
    void PushCallRecord(const std::wstring& prefix, const std::wstring& name, bool assign, const std::wstring& target,
                        const TCommand* from = nullptr);
    // The slow half of LookupVariable: searches and, for a find in the own lists, keeps it.
    CVariable* FindVariable(const std::wstring& name, TLookupCache& cache);
    // The newest local of that name (a loop's counter), kept in cache; null when none.
    CVariable* LookupLoopCounter(const std::wstring& name, TLookupCache& cache)
    {
        if (CurrentCounter(cache))
            return cache.m_Variable;
        return FindLoopCounter(name, cache);
    }
    // New stamps for every local and the script variables: nothing kept before holds.
    void RenewStamps();
    // New stamps for the locals only (their storage moved).
    void RenewLocalStamps();
    // Whether the compiled condition's finds are what the searches give now.
    bool Current(const TCompiledCondition& c) const
    {
        if (c.m_CmdGeneration != m_CmdGeneration || (c.m_ReadsScriptVars && c.m_ScriptVarStamp != m_ScriptVarStamp))
            return false;
        return c.m_LocalCount == 0 || (c.m_LocalCount <= m_LocalStamps.size() &&
                                       m_LocalStamps[c.m_LocalCount - 1] == c.m_LocalStamp);
    }
    // The call command's arguments as numbers (see TCallArgs), read now when not yet.
    const TCallArgs* PlainCallArgs(const TCommand& cmd);
    CVariable* FindLoopCounter(const std::wstring& name, TLookupCache& cache);
    // Stores a value into v (the variable named name) as VariableAssign does.
    void StoreValue(CVariable* v, const std::wstring& name, long long value, bool fromCall);
    // A generation no script has used yet.
    static unsigned long long NewGeneration();
};
