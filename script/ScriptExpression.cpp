// Conditions of if statements: the tokenizer and postfix conversion of
// ParseLogicalExpr, and the evaluator ExecuteLogExpr.

#include "script/CScriptBase.h"

#include "QVLib/qvstring.h"
#include "script/CScriptException.h"

#include <cwctype>
#include <functional>
#include <utility>

// The expression parser's working token.
struct TNodeTmp {
    EToken m_Kind = TOK_NONE;
    std::wstring m_Name;
    std::wstring m_Text;
    int m_Value = -1;
};

namespace {

bool IsBlank(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

const wchar_t* const kParseExpr = L"ParseLogicalExpr";
const wchar_t* const kExecuteExpr = L"ExecuteLogExpr";

TNodeTmp MakeToken(EToken kind)
{
    TNodeTmp t;
    t.m_Kind = kind;
    return t;
}

// The operator of two operator characters; TOK_NONE when they make none.
EToken PairedOperator(wchar_t first, wchar_t second)
{
    if (second == first)
        return first == L'&' ? TOK_AND : first == L'|' ? TOK_OR : first == L'^' ? TOK_XOR : first == L'=' ? TOK_EQUAL
                                                                                                       : TOK_NONE;
    if (second == L'=')
        return first == L'!' ? TOK_NOT_EQUAL : first == L'<' ? TOK_LESS_EQUAL : first == L'>' ? TOK_GREATER_EQUAL
                                                                                               : TOK_NONE;
    return TOK_NONE;
}

// Binding strength in the postfix conversion; brackets and operands bind with 0.
int OperatorPriority(EToken kind)
{
    switch (kind) {
    case TOK_OR:
        return 3;
    case TOK_XOR:
        return 4;
    case TOK_AND:
        return 5;
    case TOK_EQUAL:
    case TOK_NOT_EQUAL:
    case TOK_LESS:
    case TOK_GREATER:
    case TOK_LESS_EQUAL:
    case TOK_GREATER_EQUAL:
        return 9;
    case TOK_NOT:
        return 15;
    default:
        return 0;
    }
}

// The stored form of a postfix token list.
std::vector<TNode> MakeNodes(const std::vector<TNodeTmp>& postfix)
{
    std::vector<TNode> nodes;
    nodes.reserve(postfix.size());
    for (const TNodeTmp& t : postfix) {
        TNode n;
        n.m_Kind = t.m_Kind;
        if (t.m_Kind == TOK_VARIABLE) {
            n.m_Name = t.m_Name;
            n.m_Value = 0;
        } else if (t.m_Kind == TOK_NUMBER) {
            n.m_Value = static_cast<unsigned long long>(static_cast<long long>(t.m_Value));
        } else {
            n.m_Text = t.m_Text;
            n.m_Value = ~0ULL;
        }
        nodes.push_back(n);
    }
    return nodes;
}

// A stack of at most `capacity` values, inline up to 16.
template <typename T> class TSmallStack {
public:
    explicit TSmallStack(size_t capacity)
    {
        if (capacity > kInline) {
            m_Heap.resize(capacity);
            m_Data = m_Heap.data();
        }
    }
    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }
    void push_back(T v) { m_Data[m_Size++] = v; }
    T pop() { return m_Data[--m_Size]; }
    T back() const { return m_Data[m_Size - 1]; }
    const T* data() const { return m_Data; }
    void clear() { m_Size = 0; }

private:
    static constexpr size_t kInline = 16;
    T m_Inline[kInline];
    std::vector<T> m_Heap;
    T* m_Data = m_Inline;
    size_t m_Size = 0;
};

} // namespace

bool CScriptBase::IsOperatorSymbol(wchar_t c)
{
    return c == L'!' || c == L'&' || c == L'<' || c == L'=' || c == L'>' || c == L'^' || c == L'|';
}

void CScriptBase::AddOperator(std::list<TNodeTmp>& tokens, TNodeTmp& token, std::wstring& buffer)
{
    if (buffer.empty())
        return;
    token = TNodeTmp();
    switch (buffer[0]) {
    case L'!':
        token.m_Kind = TOK_NOT;
        break;
    case L'<':
        token.m_Kind = TOK_LESS;
        break;
    case L'>':
        token.m_Kind = TOK_GREATER;
        break;
    default:
        Fail(SE_EXPR_BAD_OPERATOR, L"", L"AddOperator", __LINE__);
    }
    tokens.push_back(token);
    buffer.clear();
}

void CScriptBase::AddVariable(std::list<TNodeTmp>& tokens, TNodeTmp& token, std::wstring& buffer)
{
    if (buffer.empty())
        return;
    token = TNodeTmp();
    token.m_Kind = TOK_VARIABLE;
    token.m_Name = buffer;
    token.m_Value = 0;
    tokens.push_back(token);
    buffer.clear();
}

void CScriptBase::AddNumber(std::list<TNodeTmp>& tokens, TNodeTmp& token, std::wstring& buffer)
{
    if (buffer.empty())
        return;
    token = TNodeTmp();
    token.m_Kind = TOK_NUMBER;
    token.m_Value = static_cast<int>(qv::val(buffer.c_str()));
    tokens.push_back(token);
    buffer.clear();
}

// What the condition tokenizer has read so far of one condition text.
struct TConditionScan {
    std::list<TNodeTmp> m_Tokens;    // finished tokens, in text order
    std::deque<TNodeTmp> m_CallArgs; // arguments of the call being read
    TNodeTmp m_Token;                // working token of AddVariable, AddNumber, AddOperator
    std::wstring m_Name;             // name being read
    std::wstring m_Op;               // operator characters being read
    std::wstring m_Number;           // digits being read
    std::wstring m_Arg;              // argument being read inside a call
    std::wstring m_Function;         // name of the call being read
    bool m_PrevBlank = false;        // the character before was blank
    bool m_Quoted = false;           // inside a quoted call argument
    bool m_InCall = false;           // between a call's brackets
};

void CScriptBase::ParseLogicalExpr()
{
    const std::wstring text = m_Token;
    TConditionScan scan;
    for (wchar_t c : text)
        ScanConditionChar(scan, c);
    if (scan.m_InCall)
        Fail(SE_BRACKETS, L"", kParseExpr, __LINE__);
    AddVariable(scan.m_Tokens, scan.m_Token, scan.m_Name);
    AddNumber(scan.m_Tokens, scan.m_Token, scan.m_Number);
    AddOperator(scan.m_Tokens, scan.m_Token, scan.m_Op);
    m_Results.m_Expressions.push_back(MakeNodes(ToPostfix(scan.m_Tokens)));
}

void CScriptBase::ScanConditionChar(TConditionScan& scan, wchar_t c)
{
    const bool blank = IsBlank(c);
    if (!scan.m_Name.empty() && !blank && scan.m_PrevBlank && c != L'(' && !scan.m_InCall)
        AddVariable(scan.m_Tokens, scan.m_Token, scan.m_Name);
    if (scan.m_Op.size() == 1 && !IsOperatorSymbol(c) && c != L'(')
        AddOperator(scan.m_Tokens, scan.m_Token, scan.m_Op);
    if (scan.m_InCall && ScanCallArgumentChar(scan, c, blank))
        return;
    CheckConditionChar(scan, c, blank);
    if (IsOperatorSymbol(c)) {
        ScanOperatorChar(scan, c);
    } else if (c == L'(') {
        ScanOpeningBracket(scan);
    } else if (c == L')') {
        ScanClosingBracket(scan);
    } else if (IsDigit(c)) {
        if (!scan.m_Name.empty())
            scan.m_Name += c;
        else
            scan.m_Number += c;
    } else if (std::iswalnum(static_cast<wint_t>(c)) || c == L'_') {
        if (scan.m_Name.empty() && !std::iswalpha(static_cast<wint_t>(c)))
            Fail(SE_EXPR_NAME_START, L"", kParseExpr, __LINE__);
        scan.m_Name += c;
    } else if (blank) {
        AddNumber(scan.m_Tokens, scan.m_Token, scan.m_Number);
    } else {
        Fail(SE_EXPR_BAD_CHAR, L"", kParseExpr, __LINE__);
    }
    scan.m_PrevBlank = blank;
}

bool CScriptBase::ScanCallArgumentChar(TConditionScan& scan, wchar_t c, bool blank)
{
    if (c == L',' || c == L')') {
        bool visible = false;
        for (wchar_t a : scan.m_Arg)
            visible = visible || !IsBlank(a);
        if (visible) {
            TNodeTmp a = MakeToken(TOK_ARGUMENT);
            a.m_Text = scan.m_Arg;
            scan.m_CallArgs.push_back(a);
        }
        scan.m_Arg.clear();
        if (c == L',') {
            scan.m_PrevBlank = false;
            return true;
        }
        // The closing bracket goes on to end the call.
        scan.m_Quoted = false;
        return false;
    }
    if (c == L'(')
        Fail(SE_BRACKETS, L"", kParseExpr, __LINE__);
    if (c == L'"')
        scan.m_Quoted = !scan.m_Quoted;
    else if (scan.m_Quoted)
        scan.m_Arg += c;
    else if (!blank) {
        if (!IsDigit(c) && c != L'.')
            Fail(SE_EXPR_CALL_ARG, L"", kParseExpr, __LINE__);
        scan.m_Arg += c;
    }
    scan.m_PrevBlank = blank;
    return true;
}

void CScriptBase::CheckConditionChar(const TConditionScan& scan, wchar_t c, bool blank)
{
    if (scan.m_Op.size() > 1)
        Fail(SE_EXPR_OPERATOR_RUN, L"", kParseExpr, __LINE__);
    if (!scan.m_Name.empty() && !(std::iswalnum(static_cast<wint_t>(c)) || blank || c == L'(' || c == L')'))
        Fail(SE_EXPR_AFTER_NAME, L"", kParseExpr, __LINE__);
    if (!scan.m_Number.empty() && !blank && c != L')' && !IsDigit(c))
        Fail(SE_EXPR_AFTER_NUMBER, L"", kParseExpr, __LINE__);
}

void CScriptBase::ScanOperatorChar(TConditionScan& scan, wchar_t c)
{
    if (scan.m_Op.empty()) {
        scan.m_Op = c;
        return;
    }
    const EToken kind = PairedOperator(scan.m_Op[0], c);
    if (kind == TOK_NONE)
        Fail(SE_EXPR_BAD_OPERATOR, L"", kParseExpr, __LINE__);
    scan.m_Tokens.push_back(MakeToken(kind));
    scan.m_Op.clear();
}

void CScriptBase::ScanOpeningBracket(TConditionScan& scan)
{
    if (!scan.m_Name.empty()) {
        scan.m_Function = scan.m_Name;
        scan.m_InCall = true;
        scan.m_CallArgs.clear();
        scan.m_Arg.clear();
    } else if (scan.m_Op == L"!") {
        scan.m_Tokens.push_back(MakeToken(TOK_NOT));
        scan.m_Tokens.push_back(MakeToken(TOK_OPEN));
        scan.m_Op.clear();
    } else {
        Fail(SE_EXPR_BAD_OPERATOR, L"", kParseExpr, __LINE__);
    }
}

void CScriptBase::ScanClosingBracket(TConditionScan& scan)
{
    if (scan.m_InCall) {
        CloseConditionCall(scan);
        return;
    }
    AddNumber(scan.m_Tokens, scan.m_Token, scan.m_Number);
    AddVariable(scan.m_Tokens, scan.m_Token, scan.m_Name);
    scan.m_Tokens.push_back(MakeToken(TOK_CLOSE));
}

void CScriptBase::CloseConditionCall(TConditionScan& scan)
{
    const int idx = GetFunctionIdx(scan.m_Function);
    if (idx < 0)
        Fail(SE_FUNCTION_UNKNOWN, scan.m_Function, kParseExpr, __LINE__);
    const std::wstring& sig = m_Functions[idx].m_Signature;
    if (scan.m_CallArgs.size() != sig.size())
        Fail(SE_EXPR_ARG_COUNT, L"", kParseExpr, __LINE__);
    // Arguments go out last first, each checked against its letter of the signature.
    for (size_t k = scan.m_CallArgs.size(); k-- > 0;) {
        TNodeTmp a = scan.m_CallArgs.back();
        scan.m_CallArgs.pop_back();
        for (wchar_t ch : a.m_Text) {
            const bool fits = ch == L'.' ? sig[k] == L'f' : (IsDigit(ch) || sig[k] == L's');
            if (!fits)
                Fail(SE_EXPR_ARG_TYPE, a.m_Text, kParseExpr, __LINE__);
        }
        scan.m_Tokens.push_back(a);
    }
    TNodeTmp call = MakeToken(TOK_CALL);
    call.m_Text = scan.m_Function;
    scan.m_Tokens.push_back(call);
    scan.m_Name.clear();
    scan.m_InCall = false;
}

std::vector<TNodeTmp> CScriptBase::ToPostfix(const std::list<TNodeTmp>& tokens)
{
    // Shunting-yard: equal priorities do not pop, so chains group from the right.
    std::vector<TNodeTmp> output;
    std::stack<TNodeTmp> ops;
    for (const TNodeTmp& t : tokens) {
        switch (t.m_Kind) {
        case TOK_VARIABLE:
        case TOK_NUMBER:
        case TOK_CALL:
        case TOK_ARGUMENT:
            output.push_back(t);
            break;
        case TOK_OPEN:
            ops.push(t);
            break;
        case TOK_CLOSE:
            for (;;) {
                if (ops.empty())
                    Fail(SE_EXPR_CLOSE_BRACKET, L"", kParseExpr, __LINE__);
                if (ops.top().m_Kind == TOK_OPEN) {
                    ops.pop();
                    break;
                }
                output.push_back(ops.top());
                ops.pop();
            }
            break;
        default:
            while (!ops.empty() && OperatorPriority(t.m_Kind) < OperatorPriority(ops.top().m_Kind)) {
                output.push_back(ops.top());
                ops.pop();
            }
            ops.push(t);
            break;
        }
    }
    while (!ops.empty()) {
        if (ops.top().m_Kind == TOK_OPEN || ops.top().m_Kind == TOK_CLOSE)
            Fail(SE_BRACKETS, L"", kParseExpr, __LINE__);
        output.push_back(ops.top());
        ops.pop();
    }
    return output;
}

namespace {

// The value of an operator: "!" takes its right operand; TOK_NONE stands for a kind
// that is no operator.
inline unsigned long long ApplyOperator(int kind, unsigned long long left, unsigned long long right)
{
    switch (kind) {
    case TOK_OR:
        return left || right;
    case TOK_XOR:
        return (left != 0) != (right != 0);
    case TOK_NOT:
        return right == 0;
    case TOK_AND:
        return left && right;
    case TOK_EQUAL:
        return left == right;
    case TOK_NOT_EQUAL:
        return left != right;
    case TOK_LESS:
        return left < right;
    case TOK_GREATER:
        return left > right;
    case TOK_LESS_EQUAL:
        return left <= right;
    case TOK_GREATER_EQUAL:
        return left >= right;
    default:
        // Compiled steps hold operators only.
        __builtin_unreachable();
    }
}

bool IsBinaryOperator(int kind)
{
    return kind == TOK_OR || kind == TOK_XOR || (kind >= TOK_AND && kind <= TOK_GREATER_EQUAL);
}

} // namespace

unsigned long long CScriptBase::ExecuteLogExpr(std::vector<TNode>& nodes)
{
    if (const TCompiledCondition* compiled = CompiledCondition(nodes))
        return RunCompiledCondition(*compiled);
    return EvaluateNodes(nodes);
}

const TCompiledCondition* CScriptBase::CompiledCondition(std::vector<TNode>& nodes)
{
    // Only the script's own conditions are kept, by their index in the parse results;
    // the if that runs a condition names its index.
    std::vector<std::vector<TNode>>& lists = m_Results.m_Expressions;
    const int hint = m_ConditionIndex;
    m_ConditionIndex = -1;
    unsigned index = static_cast<unsigned>(hint);
    if (hint < 0 || !Holds(lists, index) || &lists[index] != &nodes) {
        const std::less<const std::vector<TNode>*> before;
        if (lists.empty() || before(&nodes, lists.data()) || !before(&nodes, lists.data() + lists.size()))
            return nullptr;
        index = static_cast<unsigned>(&nodes - lists.data());
    }
    if (!Holds(m_Conditions, index))
        m_Conditions.resize(lists.size());
    TCompiledCondition& c = m_Conditions[index];
    if (!Current(c))
        CompileCondition(nodes, c);
    return c.m_Usable ? &c : nullptr;
}

namespace {

// One operand or operator of a condition on its way to the branching form: a number or
// variable (m_Left its value), a comparison of two such (m_Left, m_Right), or "!" (m_A),
// "&&" and "||" (m_A, m_B) over other parts. m_Size counts the branches it takes.
struct TConditionPart {
    int m_Kind = 0;
    const unsigned long long* m_Left = nullptr;
    const unsigned long long* m_Right = nullptr;
    int m_A = -1;
    int m_B = -1;
    int m_Size = 1;
};

// Longer conditions keep the steps: the branches are laid out recursively.
constexpr size_t kMostBranchingNodes = 64;

bool IsComparison(int kind) { return kind >= TOK_EQUAL && kind <= TOK_GREATER_EQUAL; }

// Lays out part p from branch pos on; a value of 1 goes on to onTrue, 0 to onFalse.
void LayOutBranches(const std::vector<TConditionPart>& parts, int p, int pos, int onTrue, int onFalse,
                    const unsigned long long* zero, std::vector<TConditionBranch>& out)
{
    const TConditionPart& t = parts[static_cast<size_t>(p)];
    const int second = pos + (t.m_A >= 0 ? parts[static_cast<size_t>(t.m_A)].m_Size : 0);
    switch (t.m_Kind) {
    case TOK_NOT:
        LayOutBranches(parts, t.m_A, pos, onFalse, onTrue, zero, out);
        return;
    case TOK_AND:
        LayOutBranches(parts, t.m_A, pos, second, onFalse, zero, out);
        LayOutBranches(parts, t.m_B, second, onTrue, onFalse, zero, out);
        return;
    case TOK_OR:
        LayOutBranches(parts, t.m_A, pos, onTrue, second, zero, out);
        LayOutBranches(parts, t.m_B, second, onTrue, onFalse, zero, out);
        return;
    default:
        break;
    }
    // Each comparison is asked as == or <, its operands swapped or its answer turned
    // round where needed; a lone operand is true when it is not 0.
    TConditionBranch& b = out[static_cast<size_t>(pos)];
    bool turned = false;
    b.m_Equal = t.m_Kind == TOK_EQUAL || t.m_Kind == TOK_NOT_EQUAL || !IsComparison(t.m_Kind);
    b.m_Left = t.m_Left;
    b.m_Right = t.m_Right;
    switch (t.m_Kind) {
    case TOK_NOT_EQUAL:
    case TOK_GREATER_EQUAL:
        turned = true;
        break;
    case TOK_GREATER:
        std::swap(b.m_Left, b.m_Right);
        break;
    case TOK_LESS_EQUAL:
        std::swap(b.m_Left, b.m_Right);
        turned = true;
        break;
    case TOK_EQUAL:
    case TOK_LESS:
        break;
    default:
        b.m_Right = zero;
        turned = true;
        break;
    }
    b.m_OnTrue = turned ? onFalse : onTrue;
    b.m_OnFalse = turned ? onTrue : onFalse;
}

} // namespace

void CScriptBase::CompileCondition(std::vector<TNode>& nodes, TCompiledCondition& c)
{
    NoteOverriders();
    c = TCompiledCondition();
    c.m_CmdGeneration = m_CmdGeneration;
    // A condition left to the general evaluation is tried again after any change to the lists
    // it might read; a compiled one keeps the stamps of what it reads (in reads until it is).
    c.m_LocalCount = m_LocalStamps.size();
    c.m_LocalStamp = m_LocalStamps.empty() ? 0 : m_LocalStamps.back();
    c.m_ReadsScriptVars = true;
    c.m_ScriptVarStamp = m_ScriptVarStamp;
    TCompiledCondition reads;
    // Constant k lives in value k, and the value on stack position k in slot k; the
    // last value is the 0 a lone operand of the branches is compared with.
    const size_t count = nodes.size();
    c.m_Values.assign(2 * count + 1, 0);
    unsigned long long* slots = c.m_Values.data() + count;
    std::vector<const unsigned long long*> stack;
    // The same operands and operators as parts of the branching form, while they fit it.
    bool branching = count <= kMostBranchingNodes;
    std::vector<TConditionPart> parts; // operands are all of kind TOK_NUMBER here
    std::vector<int> partStack;
    const auto pushOperand = [&](const unsigned long long* value) {
        stack.push_back(value);
        TConditionPart part;
        part.m_Kind = TOK_NUMBER;
        part.m_Left = value;
        partStack.push_back(static_cast<int>(parts.size()));
        parts.push_back(part);
    };
    for (size_t i = 0; i < count; ++i) {
        TNode& n = nodes[i];
        if (n.m_Kind == TOK_NUMBER) {
            c.m_Values[i] = n.m_Value;
            pushOperand(&c.m_Values[i]);
            continue;
        }
        if (n.m_Kind == TOK_VARIABLE) {
            // A variable the script keeps, with a value of its own; anything else is
            // asked for by the general evaluation every time.
            const CVariable* v = LookupVariable(n.m_Name, n.m_Cache);
            if (!v || !Current(n.m_Cache) || n.m_Cache.m_Variable != v || !v->OwnValue())
                return;
            // What it reads holds while its find does: the locals up to the deepest one
            // read, the script variables' stamp.
            if (n.m_Cache.m_First >= 0) {
                const size_t locals = static_cast<size_t>(n.m_Cache.m_First) + 1;
                if (locals > reads.m_LocalCount) {
                    reads.m_LocalCount = locals;
                    reads.m_LocalStamp = n.m_Cache.m_Generation;
                }
            } else {
                reads.m_ReadsScriptVars = true;
                reads.m_ScriptVarStamp = n.m_Cache.m_Generation;
            }
            pushOperand(v->OwnValue());
            continue;
        }
        const bool unary = n.m_Kind == TOK_NOT;
        if ((!unary && !IsBinaryOperator(n.m_Kind)) || stack.size() < (unary ? 1u : 2u))
            return;
        TConditionStep step;
        step.m_Kind = n.m_Kind;
        step.m_Right = stack.back();
        stack.pop_back();
        step.m_Left = step.m_Right;
        if (!unary) {
            step.m_Left = stack.back();
            stack.pop_back();
        }
        step.m_Out = slots + stack.size();
        stack.push_back(step.m_Out);
        c.m_Steps.push_back(step);

        TConditionPart part;
        part.m_Kind = n.m_Kind;
        part.m_B = partStack.back();
        partStack.pop_back();
        part.m_A = part.m_B;
        if (!unary) {
            part.m_A = partStack.back();
            partStack.pop_back();
        }
        const TConditionPart& a = parts[static_cast<size_t>(part.m_A)];
        const TConditionPart& b = parts[static_cast<size_t>(part.m_B)];
        if (IsComparison(n.m_Kind)) {
            // Compared are numbers and variables only.
            branching = branching && a.m_Kind == TOK_NUMBER && b.m_Kind == TOK_NUMBER;
            part.m_Left = a.m_Left;
            part.m_Right = b.m_Left;
            part.m_A = part.m_B = -1;
        } else if (n.m_Kind == TOK_AND || n.m_Kind == TOK_OR) {
            part.m_Size = a.m_Size + b.m_Size;
        } else if (unary) {
            part.m_Size = a.m_Size;
            part.m_B = -1;
        } else {
            branching = false;
        }
        partStack.push_back(static_cast<int>(parts.size()));
        parts.push_back(part);
    }
    if (stack.empty())
        return;
    c.m_Result = stack.back();
    c.m_Usable = true;
    c.m_LocalCount = reads.m_LocalCount;
    c.m_LocalStamp = reads.m_LocalStamp;
    c.m_ReadsScriptVars = reads.m_ReadsScriptVars;
    c.m_ScriptVarStamp = reads.m_ScriptVarStamp;
    // A lone operand keeps its own value (not 0 or 1), and with more than one value
    // left the last one counts: both keep the steps.
    if (branching && partStack.size() == 1 && parts[static_cast<size_t>(partStack.back())].m_Kind != TOK_NUMBER) {
        const TConditionPart& root = parts[static_cast<size_t>(partStack.back())];
        c.m_Branches.resize(static_cast<size_t>(root.m_Size));
        LayOutBranches(parts, partStack.back(), 0, TConditionBranch::kTrue, TConditionBranch::kFalse,
                       &c.m_Values[2 * count], c.m_Branches);
    }
}

unsigned long long CScriptBase::RunCompiledCondition(const TCompiledCondition& c)
{
    if (!c.m_Branches.empty())
        return RunConditionBranches(c) ? 1 : 0;
    // Each step reads both its values before it writes its slot, which may be one of them.
    for (const TConditionStep& s : c.m_Steps)
        *s.m_Out = ApplyOperator(s.m_Kind, *s.m_Left, *s.m_Right);
    return *c.m_Result;
}

unsigned long long CScriptBase::EvaluateNodes(std::vector<TNode>& nodes)
{
    // Short conditions evaluate without allocating.
    TSmallStack<unsigned long long> operands(nodes.size());
    TSmallStack<const TNode*> callArgs(nodes.size());
    auto pop = [&]() {
        if (operands.empty())
            Fail(SE_EXPR_OPERANDS, L"", kExecuteExpr, __LINE__);
        return operands.pop();
    };
    for (TNode& n : nodes) {
        switch (n.m_Kind) {
        case TOK_VARIABLE:
            operands.push_back(ReadConditionVariable(n));
            break;
        case TOK_NUMBER:
            operands.push_back(n.m_Value);
            break;
        case TOK_ARGUMENT:
            callArgs.push_back(&n);
            break;
        case TOK_NOT:
            operands.push_back(pop() == 0 ? 1 : 0);
            break;
        case TOK_CALL: {
            const unsigned long long result = RunConditionCall(n, callArgs.data(), callArgs.size());
            callArgs.clear();
            operands.push_back(result);
            break;
        }
        default: {
            const unsigned long long right = pop();
            const unsigned long long left = pop();
            if (!IsBinaryOperator(n.m_Kind))
                Fail(SE_EXPR_BAD_NODE, L"", kExecuteExpr, __LINE__);
            operands.push_back(ApplyOperator(n.m_Kind, left, right));
            break;
        }
        }
    }
    // An empty list has no value to read.
    if (operands.empty())
        Fail(SE_EXPR_OPERANDS, L"", kExecuteExpr, __LINE__);
    return operands.back();
}

unsigned long long CScriptBase::ReadConditionVariable(TNode& n)
{
    CVariable* v = LookupVariable(n.m_Name, n.m_Cache);
    if (!v)
        Fail(SE_VARIABLE_UNKNOWN, L" - '" + n.m_Name + L"'", kExecuteExpr, __LINE__);
    return v->GetValue();
}

unsigned long long CScriptBase::RunConditionCall(TNode& n, const TNode* const* args, size_t count)
{
    // The node keeps the function's table index while the table stays the same.
    int idx = n.m_Cache.m_First;
    if (n.m_Cache.m_Generation != m_CmdGeneration) {
        idx = GetFunctionIdx(n.m_Text);
        if (idx < 0)
            Fail(SE_FUNCTION_UNKNOWN, n.m_Text, kExecuteExpr, __LINE__);
        n.m_Cache = {m_CmdGeneration, idx, 0};
    }
    const bool user = m_Functions[idx].m_Id == -1;
    const std::wstring& sig = m_Functions[idx].m_Signature;
    if (count != sig.size())
        Fail(SE_ARG_COUNT,
             qv::strf(L"Function %s, required: %li, given: %li", n.m_Text, static_cast<long>(sig.size()),
                      static_cast<long>(count)),
             kExecuteExpr, __LINE__);
    // The top argument first: the last argument ends on top of the argument stack.
    for (size_t k = count; k-- > 0;)
        m_Args.push(args[k]->m_Text);
    int result;
    if (user) {
        ExecuteUserFunction(n.m_Text, false, L"", true, true);
        result = m_ReturnValue;
    } else {
        result = ExecuteFunction(idx);
    }
    return static_cast<unsigned long long>(static_cast<long long>(result));
}
