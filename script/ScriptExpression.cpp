// Conditions of if statements: the tokenizer and postfix conversion of
// ParseLogicalExpr, and the evaluator ExecuteLogExpr.

#include "script/CScriptBase.h"

#include "QVLib/qvstring.h"
#include "script/CScriptException.h"

#include <cwctype>
#include <map>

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

TNodeTmp MakeToken(EToken kind)
{
    TNodeTmp t;
    t.m_Kind = kind;
    return t;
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
        Fail(17, L"", L"AddOperator", __LINE__);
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

void CScriptBase::ParseLogicalExpr()
{
    static const wchar_t* const fn = L"ParseLogicalExpr";
    const std::map<EToken, int> basePriority = {
        {TOK_OR, 3},          {TOK_XOR, 4},          {TOK_NOT, 15},      {TOK_AND, 5},
        {TOK_EQUAL, 9},       {TOK_NOT_EQUAL, 9},    {TOK_LESS, 9},      {TOK_GREATER, 9},
        {TOK_LESS_EQUAL, 9},  {TOK_GREATER_EQUAL, 9}, {TOK_OPEN, 0},      {TOK_CLOSE, 0}};
    std::map<EToken, int> priority = basePriority;

    const std::wstring text = m_Token;
    std::wstring name, op, number, arg, function;
    bool prevBlank = false, quoted = false, inCall = false;
    std::list<TNodeTmp> tokens;
    std::deque<TNodeTmp> callArgs;
    TNodeTmp token;

    for (wchar_t c : text) {
        const bool blank = IsBlank(c);
        if (!name.empty() && !blank && prevBlank && c != L'(' && !inCall)
            AddVariable(tokens, token, name);
        if (op.size() == 1 && !IsOperatorSymbol(c) && c != L'(')
            AddOperator(tokens, token, op);
        if (inCall) {
            if (c == L',' || c == L')') {
                bool visible = false;
                for (wchar_t a : arg)
                    visible = visible || !IsBlank(a);
                if (visible) {
                    TNodeTmp a = MakeToken(TOK_ARGUMENT);
                    a.m_Text = arg;
                    callArgs.push_back(a);
                }
                arg.clear();
                if (c == L',') {
                    prevBlank = false;
                    continue;
                }
                quoted = false;
            } else {
                if (c == L'(')
                    Fail(24, L"", fn, __LINE__);
                if (c == L'"')
                    quoted = !quoted;
                else if (quoted)
                    arg += c;
                else if (!blank) {
                    if (!IsDigit(c) && c != L'.')
                        Fail(26, L"", fn, __LINE__);
                    arg += c;
                }
                prevBlank = blank;
                continue;
            }
        }
        if (op.size() > 1)
            Fail(16, L"", fn, __LINE__);
        if (!name.empty() && !(std::iswalnum(static_cast<wint_t>(c)) || blank || c == L'(' || c == L')'))
            Fail(20, L"", fn, __LINE__);
        if (!number.empty() && !blank && c != L')' && !IsDigit(c))
            Fail(21, L"", fn, __LINE__);

        if (IsOperatorSymbol(c)) {
            if (op.empty()) {
                op = c;
            } else {
                const wchar_t p = op[0];
                EToken kind = TOK_NONE;
                if (c == p) {
                    kind = p == L'&' ? TOK_AND : p == L'|' ? TOK_OR : p == L'^' ? TOK_XOR : p == L'=' ? TOK_EQUAL
                                                                                                   : TOK_NONE;
                } else if (c == L'=') {
                    kind = p == L'!' ? TOK_NOT_EQUAL : p == L'<' ? TOK_LESS_EQUAL : p == L'>' ? TOK_GREATER_EQUAL
                                                                                              : TOK_NONE;
                }
                if (kind == TOK_NONE)
                    Fail(17, L"", fn, __LINE__);
                tokens.push_back(MakeToken(kind));
                op.clear();
            }
        } else if (c == L'(') {
            if (!name.empty()) {
                function = name;
                inCall = true;
                callArgs.clear();
                arg.clear();
            } else if (op == L"!") {
                tokens.push_back(MakeToken(TOK_NOT));
                tokens.push_back(MakeToken(TOK_OPEN));
                op.clear();
            } else {
                Fail(17, L"", fn, __LINE__);
            }
        } else if (c == L')') {
            if (inCall) {
                const int idx = GetFunctionIdx(function);
                if (idx < 0)
                    Fail(33, function, fn, __LINE__);
                const std::wstring& sig = m_Functions[idx].m_Signature;
                if (callArgs.size() != sig.size())
                    Fail(27, L"", fn, __LINE__);
                for (size_t k = callArgs.size(); k-- > 0;) {
                    TNodeTmp a = callArgs.back();
                    callArgs.pop_back();
                    for (wchar_t ch : a.m_Text) {
                        const bool fits = ch == L'.' ? sig[k] == L'f' : (IsDigit(ch) || sig[k] == L's');
                        if (!fits)
                            Fail(28, a.m_Text, fn, __LINE__);
                    }
                    tokens.push_back(a);
                }
                TNodeTmp call = MakeToken(TOK_CALL);
                call.m_Text = function;
                tokens.push_back(call);
                name.clear();
                inCall = false;
            } else {
                AddNumber(tokens, token, number);
                AddVariable(tokens, token, name);
                tokens.push_back(MakeToken(TOK_CLOSE));
            }
        } else if (IsDigit(c)) {
            if (!name.empty())
                name += c;
            else
                number += c;
        } else if (std::iswalnum(static_cast<wint_t>(c)) || c == L'_') {
            if (name.empty() && !std::iswalpha(static_cast<wint_t>(c)))
                Fail(19, L"", fn, __LINE__);
            name += c;
        } else if (blank) {
            AddNumber(tokens, token, number);
        } else {
            Fail(18, L"", fn, __LINE__);
        }
        prevBlank = blank;
    }
    if (inCall)
        Fail(24, L"", fn, __LINE__);
    AddVariable(tokens, token, name);
    AddNumber(tokens, token, number);
    AddOperator(tokens, token, op);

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
                    Fail(22, L"", fn, __LINE__);
                if (ops.top().m_Kind == TOK_OPEN) {
                    ops.pop();
                    break;
                }
                output.push_back(ops.top());
                ops.pop();
            }
            break;
        default:
            while (!ops.empty() && priority[t.m_Kind] < priority[ops.top().m_Kind]) {
                output.push_back(ops.top());
                ops.pop();
            }
            ops.push(t);
            break;
        }
    }
    while (!ops.empty()) {
        if (ops.top().m_Kind == TOK_OPEN || ops.top().m_Kind == TOK_CLOSE)
            Fail(24, L"", fn, __LINE__);
        output.push_back(ops.top());
        ops.pop();
    }

    std::vector<TNode> nodes;
    nodes.reserve(output.size());
    for (const TNodeTmp& t : output) {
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
    m_Results.m_Expressions.push_back(nodes);
}

unsigned long long CScriptBase::ExecuteLogExpr(std::vector<TNode>& nodes)
{
    static const wchar_t* const fn = L"ExecuteLogExpr";
    // Short conditions evaluate without allocating.
    TSmallStack<unsigned long long> operands(nodes.size());
    TSmallStack<const TNode*> callArgs(nodes.size());
    auto pop = [&]() {
        if (operands.empty())
            Fail(25, L"", fn, __LINE__);
        return operands.pop();
    };
    for (const TNode& n : nodes) {
        switch (n.m_Kind) {
        case TOK_VARIABLE: {
            CVariable* v = GetVariable(n.m_Name, false);
            if (!v)
                Fail(32, L" - '" + n.m_Name + L"'", fn, __LINE__);
            operands.push_back(v->GetValue());
            break;
        }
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
            const int idx = GetFunctionIdx(n.m_Text);
            if (idx < 0)
                Fail(33, n.m_Text, fn, __LINE__);
            const bool user = m_Functions[idx].m_Id == -1;
            const std::wstring sig = user ? m_Functions[FindUserFunction(n.m_Text)].m_Signature
                                          : m_Functions[idx].m_Signature;
            if (callArgs.size() != sig.size())
                Fail(42, qv::strf(L"Function %s, required: %li, given: %li", n.m_Text, static_cast<long>(sig.size()),
                                  static_cast<long>(callArgs.size())),
                     fn, __LINE__);
            while (!callArgs.empty()) {
                m_Args.push(callArgs.pop()->m_Text);
            }
            int result;
            if (user) {
                ExecuteUserFunction(n.m_Text, false, L"", true, true);
                result = m_ReturnValue;
            } else {
                result = ExecuteFunction(idx);
            }
            operands.push_back(static_cast<unsigned long long>(static_cast<long long>(result)));
            break;
        }
        default: {
            const unsigned long long right = pop();
            const unsigned long long left = pop();
            bool r = false;
            switch (n.m_Kind) {
            case TOK_OR:
                r = left || right;
                break;
            case TOK_XOR:
                r = (left != 0) != (right != 0);
                break;
            case TOK_AND:
                r = left && right;
                break;
            case TOK_EQUAL:
                r = left == right;
                break;
            case TOK_NOT_EQUAL:
                r = left != right;
                break;
            case TOK_LESS:
                r = left < right;
                break;
            case TOK_GREATER:
                r = left > right;
                break;
            case TOK_LESS_EQUAL:
                r = left <= right;
                break;
            case TOK_GREATER_EQUAL:
                r = left >= right;
                break;
            default:
                Fail(23, L"", fn, __LINE__);
            }
            operands.push_back(r ? 1 : 0);
            break;
        }
        }
    }
    // An empty list has no value to read.
    if (operands.empty())
        Fail(25, L"", fn, __LINE__);
    return operands.back();
}
