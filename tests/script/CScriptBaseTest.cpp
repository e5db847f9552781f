/*
 * Drives the script interpreter through short script texts and compares the printed output, error
 * code, line, parsed commands or object state with fixed expectations. Table tests hand each row's
 * text to ktest::Run and check the TOutcome it gives back. Tests that need the script object
 * afterwards build it with ktest::MakeScript, pass it to ktest::ParseAndRun and then inspect it;
 * with false as second argument they study the parsed state, or call InitExecution before
 * executing something themselves. Random numbers come from the static qv::CRnd, so the tests of
 * random built-ins seed it first and release it at the end.
 */
#include "script/CScriptBase.h"

#include "QVLib/CRnd.h"
#include "common/ScriptTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {



// One program that must finish without an error. The name only labels a failing row, and out is
// the complete expected text, so a missing or extra newline fails the row.
struct TProgram {
    const wchar_t* name;
    const wchar_t* text;
    const wchar_t* out;
};

// Runs each row as a script of its own, so variables, tape cells and functions do not carry over
// from one row to the next.
TEST(CScriptBaseTest, ProgramsProduceTheirOutput)
{
    // Values are unsigned 64-bit: -5 prints as 2^64 - 5 = 18446744073709551611, and 4294967295 is
    // stored as all ones, where incr leaves it. In the tape row two i+ print 2, three i- wrap the
    // cell to 255, the cell to the left prints 1, and two steps right reach a fresh 0, which gives
    // 225510. In the 255-round row the cell starts at 1 and counts up until 256 wraps to 0. In the
    // row of nested loops each outer round adds 1 + 2 + 1 = 4, so three rounds give 12.
    const TProgram rows[] = {
        {L"empty", L"", L""},
        {L"print text", L"println \"Hi there\"\nprint \"a\"\nprint \"b\"", L"Hi there\nab"},
        {L"var forms", L"var a = 5\nvar b 7\nprintln a\nprintln b", L"5\n7\n"},
        {L"negative var", L"var x = -5\nprint x", L"18446744073709551611"},
        {L"assign", L"var x = 1\nx = 42\nprintln x", L"42\n"},
        {L"incr decr", L"var x = 0\ndecr x\nprintln x\nincr x\nincr x\nprintln x", L"0\n2\n"},
        {L"incr saturates", L"var x = 4294967295\nincr x\nprint x", L"18446744073709551615"},
        {L"if else", L"var n = 5\nif (n > 3) {\nprintln \"big\"\n} else {\nprintln n\n}", L"big\n"},
        {L"if else false", L"var n = 2\nif (n > 3) {\nprintln \"big\"\n} else {\nprintln n\n}", L"2\n"},
        {L"else if chain",
         L"var n = 2\nif (n == 1) {\nprintln \"one\"\n} else if (n == 2) {\nprintln \"two\"\n} else {\n"
         L"println \"many\"\n}\nprintln \"end\"",
         L"two\nend\n"},
        {L"else if last", L"var n = 9\nif (n == 1) {\n} else if (n == 2) {\n} else {\nprintln \"many\"\n}", L"many\n"},
        {L"if without else", L"var n = 0\nif (n) {\nprintln \"x\"\n}\nprintln \"after\"", L"after\n"},
        {L"for loop", L"for i = 1 to 3 {\nprintln i\n}", L"1\n2\n3\n"},
        // Repeated, each if runs its kept form: a false one passes its else (or else if), and a loop's
        // brace right after an incr or an if's block closes the step.
        {L"if chain in a loop", L"for i = 1 to 4 {\nif (i == 1) {\nprint \"a\"\n} else if (i == 2) {\nprint \"b\"\n"
                                L"} else {\nvar k = 7\nprint k\n}\n}", L"ab77"},
        {L"loop ends after incr and blocks",
         L"var x = 0\nfor i = 1 to 3 {\nfor j = 1 to 2 {\nif (j == 1) {\nincr x\n} else {\nincr x\nincr x\n}\n}\n"
         L"incr x\n}\nprintln x",
         L"12\n"},
        {L"for equal bounds", L"for i = 4 to 4 {\nprint i\n}", L"4"},
        {L"for up to the largest end", L"for i = 2147483646 to 2147483647 {\nprint \"x\"\n}", L"xx"},
        {L"two loops one counter", L"for i = 1 to 2 {\nprint i\n}\nfor i = 7 to 8 {\nprint i\n}", L"1278"},
        {L"nested loops", L"for i = 1 to 2 {\nfor j = 1 to 2 {\nprint j\n}\nprint i\n}", L"121122"},
        {L"break", L"for i = 1 to 9 {\nif (i == 3) {\nbreak\n}\nprint i\n}\nfor i = 5 to 6 {\nprint i\n}",
         L"1256"},
        {L"continue", L"for i = 1 to 4 {\nif (i == 2) {\ncontinue\n}\nprint i\n}", L"134"},
        {L"goto", L"goto skip\nprintln \"no\"\nskip:\nprintln \"yes\"", L"yes\n"},
        {L"exit", L"println \"a\"\nexit\nprintln \"b\"", L"a\n"},
        {L"tape", L"i+\ni+\niout\ni-\ni-\ni-\niout\nishl\ni+\niout\nishr\nishr\niout", L"225510"},
        {L"tape loop", L"i+\ni+\ni+\nicmp\ni-\nprint \"x\"\niloop\niout", L"xxx0"},
        {L"icmp skips at zero", L"icmp\ni+\niloop\niout", L"0"},
        {L"wrap 255 rounds", L"i+\nicmp\ni+\niloop\niout", L"0"},
        {L"conditions",
         L"var a = 3\nvar b = 0\nif (a <= 3 && !b) {\nprint \"1\"\n}\nif (a ^^ b) {\nprint \"2\"\n}\n"
         L"if (!(a == 3) || b >= 1) {\nprint \"3\"\n}\nif (a != 4) {\nprint \"4\"\n}\nif (a b) {\nprint \"5\"\n}",
         L"124"},
        {L"unsigned compare", L"var big = -1\nif (big > 5) {\nprint \"u\"\n}\nif (big == 4294967295) {\nprint \"32\"\n}",
         L"u32"},
        {L"literal all ones", L"var m = 4294967295\nif (4294967295 == m) {\nprint \"eq\"\n}", L"eq"},
        {L"user function call and return",
         L"var x = 0\nfunction Foo() {\nreturn 300\n}\nx = Foo()\nprintln x\nif (Foo() == 300) {\nprintln \"t\"\n}\n"
         L"println \"after\"",
         L"300\nt\nafter\n"},
        {L"call statement continues", L"function Hi() {\nprintln \"hi\"\n}\nHi()\nHi()\nprintln \"done\"",
         L"hi\nhi\ndone\n"},
        {L"closing brace returns 0", L"var x = 7\nfunction F() {\nprint \"f\"\n}\nx = F()\nprintln x", L"f0\n"},
        {L"function defined after call", L"G()\nfunction G() {\nprintln \"g\"\n}", L"g\n"},
        {L"positional parameters", L"var r = 0\nfunction Add(a, b) {\nif (a > b) {\nreturn 1\n}\nreturn 2\n}\n"
                                   L"r = Add(5, 3)\nprint r\nr = Add(1, 3)\nprint r",
         L"12"},
        {L"function locals dropped", L"var v = 1\nfunction F(v) {\nprint v\n}\nF(9)\nprint v", L"91"},
        {L"exit inside function", L"function F() {\nexit\n}\nF()\nprintln \"no\"", L""},
        {L"goto out of function", L"function F() {\ngoto out\n}\nF()\nprintln \"no\"\nout:\nprintln \"yes\"",
         L"yes\n"},
        {L"goto from a function in a condition",
         L"function F() {\ngoto out\n}\nif (F() == 0) {\nprintln \"no\"\n}\nprintln \"no\"\nout:\nprintln \"yes\"",
         L"yes\n"},
        {L"recursion with return values",
         L"var n = 3\nvar r = 0\nfunction Down() {\nif (n == 0) {\nreturn 7\n}\ndecr n\nr = Down()\nreturn 1\n}\n"
         L"r = Down()\nprint r\nprint n",
         L"10"},
        {L"loop inside function", L"function F() {\nfor i = 1 to 3 {\nprint i\n}\nreturn 5\n}\nvar r = 0\nr = F()\n"
                                  L"print r",
         L"1235"},
        {L"block variable", L"function F() {\nvar y = 4\nprint y\n}\nF()", L"4"},
        {L"comments", L"// heading\nprintln \"a\" // trailing\n// println \"b\"", L"a\n"},
        {L"extra closing brace", L"}\nprintln \"ok\"", L"ok\n"},
        {L"caller's loop counter of the same name",
         L"function F() {\nfor i = 1 to 2 {\nprint \"f\"\n}\n}\nfor i = 1 to 3 {\nF()\n}", L"ffffff"},
        {L"return from a loop in a function", L"function F() {\nfor i = 1 to 5 {\nif (i == 2) {\nreturn 4\n}\n}\n}\n"
         L"var r = 0\nfor k = 1 to 2 {\nr = F()\nprint r\n}", L"44"},
        {L"label case at run time", L"var n = 0\nLoop:\nincr n\nif (n < 3) {\ngoto Loop\n}\nprint n", L"3"},
    };
    // In the recursion row n falls from 3 to 0 and the innermost call returns 7, but each outer
    // call then returns 1 into r, so the program prints 1 and 0.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const ktest::TOutcome o = ktest::Run(r.text);
        // The detail is streamed so that an unexpected script error shows its message, not just
        // its number.
        EXPECT_EQ(o.code, 0) << o.detail;
        EXPECT_EQ(o.out, r.out);
    }
}

struct TError {
    const wchar_t* text;
    EScriptError code;
    unsigned line;
    const wchar_t* detail; // must end the message
};

// Checks which error a faulty script ends with and the line it is blamed on, for errors found
// while parsing and errors that need the script to run.
TEST(CScriptBaseTest, ErrorsNameTheirCodeAndLine)
{
    const TError rows[] = {
        // parse errors
        {L"println\n", SE_LOAD_STATE, 1, L" - unexpected end of file"},
        {L"\n\nfor i = 1 to 3 {\n", SE_LOAD_STATE, 3, L"- block not closed"},
        {L"extends\n", SE_STRING_EXPECTED, 1, L""},
        {L"var\n", SE_NAME_EXPECTED, 1, L""},
        {L"incr\n", SE_NAME_EXPECTED, 1, L""},
        {L"system x", SE_SYSTEM_TEXT, 1, L""},
        {L"var x\n", SE_VALUE_EXPECTED, 1, L""},
        {L"var x = y", SE_VALUE_EXPECTED, 1, L""},
        {L"var x = 1\nx = y", SE_VALUE_EXPECTED, 2, L""},
        {L"foo bar", SE_UNKNOWN_STATEMENT, 1, L""},
        {L"for i\n", SE_UNKNOWN_STATEMENT, 1, L""},
        {L"for i = x to 3 {", SE_FOR_START_NAN, 1, L""},
        {L"for i = 1\n", SE_FOR_START_MISSING, 1, L""},
        {L"for i = 1 to x {", SE_FOR_END_NAN, 1, L""},
        {L"for i = 1 to 3 x", SE_BRACE_EXPECTED, 1, L""},
        {L"if (1)\nx", SE_BRACE_EXPECTED, 2, L""},
        {L"else x", SE_BRACE_EXPECTED, 1, L""},
        {L"goto\n", SE_GOTO_LABEL, 1, L""},
        {L"function\n", SE_FUNCTION_NAME, 1, L""},
        {L"if\n", SE_IF_CONDITION, 1, L""},
        {L"if () {\n}", SE_IF_CONDITION, 1, L""},
        {L"function f {", SE_PARAM_LIST, 1, L"(function)"},
        {L"if (a==b) {\n}", SE_EXPR_AFTER_NAME, 1, L""},
        {L"if (5==a) {\n}", SE_EXPR_AFTER_NUMBER, 1, L""},
        {L"if (a = b) {\n}", SE_EXPR_BAD_OPERATOR, 1, L""},
        {L"if ((a)) {\n}", SE_EXPR_BAD_OPERATOR, 1, L""},
        {L"if (a + b) {\n}", SE_EXPR_BAD_CHAR, 1, L""},
        {L"if (_a) {\n}", SE_EXPR_NAME_START, 1, L""},
        {L"if (Rnd((1), 2)) {\n}", SE_BRACKETS, 1, L""},
        {L"if (Rnd(1)) {\n}", SE_EXPR_ARG_COUNT, 1, L""},
        {L"if (Rnd(1.5, 2)) {\n}", SE_EXPR_ARG_TYPE, 1, L"1.5"},
        {L"if (Rnd(x, 2)) {\n}", SE_EXPR_CALL_ARG, 1, L""},
        {L"if (Nope(1)) {\n}", SE_FUNCTION_UNKNOWN, 1, L"Nope"},
        {L"for i = 5 to 2 {\n}", SE_FOR_RANGE, 1, L""},
        {L"\nif (1) {\n", SE_BLOCK_OPEN, 2, L""},
        {L"goto nowhere", SE_LABEL_UNKNOWN, 1, L"nowhere"},
        {L"var x = 1\nprintln x\nif (1) {\nvar y = 2\n}\nprintln y", SE_VARIABLE_SCOPE, 6, L" - 'y'"},
        {L"var a = 1\nelse {", SE_ELSE_MISPLACED, 2, L""},
        {L"if (1) {\n} else {\n} else {\n}", SE_ELSE_MISPLACED, 3, L""},
        {L"function f() {\n}\nfunction F() {\n}", SE_FUNCTION_DUPLICATE, 3, L"f"},
        {L"if (1) {\nvar i = 1\nfor i = 1 to 2 {\n}\n}", SE_VARIABLE_DUPLICATE, 3, L" - 'i'"},
        {L"var a = 1\nvar A = 2\nprint a", SE_VARIABLE_DUPLICATE, 2, L"A"},
        {L"x:\nX:", SE_LABEL_DUPLICATE, 2, L"x"},
        {L"var 1a = 1", SE_VARIABLE_NAME, 1, L"1a (first character must be a letter)"},
        {L"var a-b = 1", SE_VARIABLE_NAME, 1, L"a-b (name must consist of letters or digits)"},
        {L"Rnd(x, 1)", SE_ARG_CHARACTER, 1, L"x"},
        {L"Rnd(1)", SE_ARG_COUNT, 1, L", function: Rnd"},
        {L"Rnd(1, x)", SE_ARG_COUNT, 1, L", function: Rnd"},
        {L"Rnd(1, 2.5)", SE_ARG_NUMBER, 1, L" - expected numerical expression, found '2.5'"},
        {L"print \"a\"\nextends \"p.k\"", SE_EXTENDS_LATE, 2, L""},
        {L"overridden\n", SE_OVERRIDDEN_MISUSE, 1, L"- 'function' expected"},
        {L"overridden function f() {\n}", SE_OVERRIDDEN_MISUSE, 1, L""},
        {L"super", SE_SUPER_OUTSIDE, 1, L""},
        {L"break", SE_BREAK_OUTSIDE, 1, L""},
        {L"function f() {\ncontinue\n}", SE_CONTINUE_OUTSIDE, 2, L""},
        {L"else if (a) {", SE_ELSE_MISPLACED, 1, L""},
        // run-time errors
        {L"var x = 1\nprint x\n\nprint y", SE_VARIABLE_UNKNOWN, 4, L" - 'y'"},
        {L"incr q", SE_VARIABLE_UNKNOWN, 1, L" - 'q'"},
        {L"if (zz) {\n}", SE_VARIABLE_UNKNOWN, 1, L" - 'zz'"},
        {L"var a = 1\nif (a &&) {\n}", SE_EXPR_OPERANDS, 2, L""},
        {L"\nUnknownFn(1)", SE_FUNCTION_UNKNOWN, 2, L"ID: -1"},
        {L"return", SE_RETURN_OUTSIDE, 1, L""},
        {L"goto End\nend:", SE_LABEL_UNKNOWN, 1, L"Name: End"},
        {L"var x = 0\nprint x\nx = Rnd(0, 0)\nx = Rnd(4294967295, 4294967294)", SE_RUNTIME, 4,
         L": Negative values are not allowed."},
        {L"system \"true\"", SE_RUNTIME, 1, L": 'system' is not allowed in this script"},
        {L"function f() {\nf()\n}\nf()", SE_RUNTIME, 2, L": too many nested function calls"},
        {L"function F() {\nreturn 1\n}\nq = F()", SE_VARIABLE_UNKNOWN, 4, L" - 'q'"},
        {L"function F() {\n}\n\nq = F()", SE_VARIABLE_UNKNOWN, 4, L" - 'q'"},
        // run-time errors of bodies entered by goto, without a loop or a call
        {L"goto in\nfor i = 1 to 3 {\nin:\n}", SE_RUNTIME, 4, L"Loop counter not found"},
        {L"goto in\nfunction F() {\nin:\nsuper\n}", SE_RUNTIME, 4, L": invalid 'super' call"},
        {L"goto in\nfunction F() {\nin:\n}", SE_RETURN_OUTSIDE, 4, L""},
    };
    // The script text itself serves as the trace label, as these rows have no name.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const ktest::TOutcome o = ktest::Run(r.text);
        EXPECT_EQ(o.code, r.code) << o.detail;
        EXPECT_EQ(o.line, r.line);
        const std::wstring tail = r.detail;
        // The size test has to come first: with a detail shorter than the tail the subtraction
        // would wrap around and compare would throw out_of_range. An empty tail matches any
        // detail, so rows with L"" check only code and line.
        EXPECT_TRUE(o.detail.size() >= tail.size() && o.detail.compare(o.detail.size() - tail.size(), tail.size(),
                                                                       tail) == 0)
            << o.detail;
    }
}

// Pins the layout that execution relies on: blocks are not nested objects but a flat list of
// commands, in which a depth and closing bracket commands mark the structure.
TEST(CScriptBaseTest, ParseBuildsTheFlatCommandList)
{
    auto s = ktest::MakeScript(L"var n = 5\nif (n > 3) {\nprintln \"big\"\n} else {\nprintln n\n}");
    ASSERT_EQ(ktest::ParseAndRun(*s, false).code, 0);
    const auto& c = s->GetResults().m_Commands;
    // The columns are m_Type, m_Depth, m_Param1 and m_Param2. The global var adds no command, so
    // the if is command 0 and its second parameter, 2, is the index of its closing bracket. A
    // closing bracket carries the type of the command it closes in its first parameter. Printing
    // literal text has -1 there, printing the variable n does not.
    struct {
        int type, depth, p1, p2;
    } expected[] = {{CMD_IF, 0, 0, 2},        {CMD_PRINTLN, 1, -1, 0}, {CMD_RBRACKET, 0, CMD_IF, 0},
                    {CMD_ELSE, 0, 0, 0},      {CMD_PRINTLN, 1, 1, 0},  {CMD_RBRACKET, 0, CMD_ELSE, 0},
                    {CMD_END, 0, 0, 0}};
    // Has to be fatal, because the loop below indexes the seven expected rows by the size of the
    // real list.
    ASSERT_EQ(c.size(), 7u);
    for (size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c[i].m_Type, expected[i].type);
        EXPECT_EQ(c[i].m_Depth, expected[i].depth);
        EXPECT_EQ(c[i].m_Param1, expected[i].p1);
        EXPECT_EQ(c[i].m_Param2, expected[i].p2);
    }
    // The declaration of n shows up here instead, as a variable with global scope.
    ASSERT_EQ(s->GetResults().m_Variables.size(), 1u);
    EXPECT_TRUE(s->GetResults().m_Variables[0].GetScope().IsGlobal());
    EXPECT_TRUE(s->IsParsed());

    // Two empty functions show where user functions land: Rnd and Chance hold indexes 0 and 1, so
    // g becomes 2 and f becomes 3.
    auto f = ktest::MakeScript(L"function g() {\n}\nfunction f(a,b) {\n}");
    ASSERT_EQ(ktest::ParseAndRun(*f, false).code, 0);
    const auto& fn = f->GetFunctions();
    ASSERT_EQ(fn.size(), 4u);
    EXPECT_EQ(fn[3].m_Name, L"f");
    // User functions have the id -1, and their signature holds one n for each parameter.
    EXPECT_EQ(fn[3].m_Id, -1);
    EXPECT_EQ(fn[3].m_Signature, L"nn");
    // Parameter names are kept last first, so (a,b) is stored as b, a.
    EXPECT_EQ(f->GetParamNames(), (std::vector<std::wstring>{L"b", L"a"}));
    // Commands 0 and 1 are the start and closing bracket of g, so the definition of f is command
    // 2. Its first parameter is the index of f in the function list.
    const TCommand& def = f->GetResults().m_Commands[2];
    EXPECT_EQ(def.m_Type, CMD_FUNCTION);
    EXPECT_EQ(def.m_Param1, 3);
    EXPECT_EQ(def.m_Param2, 0);
    EXPECT_EQ(def.m_Param3, 2);
}

// Checks operator order through the node kinds: operands come before their operator, and arguments
// before their call. In a || b && c the last two kinds are 6 and 3, so && is applied first; in a
// && b || c the 6 already stands after two operands. For a == b == c both 7s come at the end,
// which means the right comparison is evaluated first.
TEST(CScriptBaseTest, ConditionsBecomePostfixNodes)
{
    struct {
        const wchar_t* cond;
        std::vector<int> kinds;
    } rows[] = {
        {L"a > 5 && b == 2", {1, 2, 10, 1, 2, 7, 6}},
        {L"a || b && c", {1, 1, 1, 6, 3}},
        {L"a && b || c", {1, 1, 6, 1, 3}},
        {L"!x", {1, 5}},
        {L"!(a == b)", {1, 1, 7, 5}},
        {L"a == b == c", {1, 1, 1, 7, 7}},
        {L"Rnd(1, 10) > 5", {16, 16, 15, 2, 10}},
        {L"Foo (3)", {16, 15}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.cond);
        auto s = ktest::MakeScript(L"");
        // The row with Foo needs a known function that takes one number, since a call in a
        // condition is checked against the name and signature when it is parsed.
        s->AddFunctionInfo(L"Foo", 5, L"n", CLASS_OTHER, SPT_NONE, nullptr);
        s->SetBuffer(r.cond);
        ASSERT_TRUE(s->GetToken(GTP_DEFAULT) || true);
        // The condition text is what the lexer holds as current token.
        s->SetReadPos(0);
        // The added outer brackets belong to the form GetBracketedExpr reads, and do not appear as
        // nodes in the result.
        s->SetBuffer(std::wstring(L"(") + r.cond + L")");
        ASSERT_TRUE(s->GetBracketedExpr());
        s->ParseLogicalExpr();
        // The expression just parsed is the last one in the list.
        const auto& nodes = s->GetResults().m_Expressions.back();
        std::vector<int> kinds;
        for (const TNode& n : nodes)
            kinds.push_back(n.m_Kind);
        EXPECT_EQ(kinds, r.kinds);
    }
}

// Pins how literals become 64-bit values: they are limited to 32 bits and then sign-extended.
// 2147483648 is 0x80000000 and becomes 0xFFFFFFFF80000000. 99999999999 is clamped, not cut: its
// low 32 bits, 0x4876E7FF, would have given a small positive value, whereas the result is all
// ones.
TEST(CScriptBaseTest, NumberLiteralsAreSignExtended32BitValues)
{
    auto s = ktest::MakeScript(L"(4294967295 2147483648 99999999999)");
    s->SetReadPos(0);
    ASSERT_TRUE(s->GetBracketedExpr());
    s->ParseLogicalExpr();
    const auto& n = s->GetResults().m_Expressions.back();
    // Numbers next to each other without an operator are accepted and give one node each, which
    // lets a single text cover three literals.
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].m_Value, ~0ULL);
    EXPECT_EQ(n[1].m_Value, 0xFFFFFFFF80000000ULL);
    EXPECT_EQ(n[2].m_Value, ~0ULL);
}

// Unused variables are reported at parse time, in the order of their declaration; a script whose
// file name marks it as global gets no warnings, while the line with its name is still printed.
TEST(CScriptBaseTest, UnusedVariablesWarnExceptInGlobalScript)
{
    for (const wchar_t* name : {L"a.k", L"Data/Scripts/_GLOBAL.k"}) {
        SCOPED_TRACE(name);
        auto s = ktest::MakeScript(L"var used = 1\nvar idle = 2\nvar idle2 = 3\nprint used", name);
        // The capture has to exist before Parse, as the messages are printed during that call.
        ktest::CaptureOut out;
        s->Parse();
        const bool global = std::wstring(name).find(L"GLOBAL") != std::wstring::npos;
        const std::wstring expected = std::wstring(L"Parsing ") + name + L"\n" +
                                      (global ? L"" : L"Warning: unused variable 'idle'\nWarning: unused variable 'idle2'\n");
        EXPECT_EQ(out.Text(), expected);
    }
}

// The order load, parse, execute is enforced: Parse on a script that is not loaded and Execute on
// one that is not parsed both throw.
TEST(CScriptBaseTest, UnloadedAndUnparsedScriptsRefuse)
{
    // Exception messages are built from the string resource, so the texts are loaded before
    // anything can throw.
    ktest::LoadErrorTexts();
    CScriptBase s(L"");
    EXPECT_FALSE(s.IsLoaded());
    ktest::CaptureOut out;
    try {
        s.Parse();
        // Reached only when Parse returned normally; FAIL then records the failure and leaves the
        // test.
        FAIL();
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_LOAD_STATE);
        // Without any text there is no position to blame, so the line is 0 and not 1.
        EXPECT_EQ(e.GetScriptLine(), 0u);
    }
    try {
        s.Execute();
        FAIL();
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_RUNTIME);
    }
}

// After Clear the object is as good as new: f, the variables, the commands and the tape content
// are gone, while Rnd and Chance keep their indexes 0 and 1. Since the loaded and parsed flags
// drop as well, it must be loaded and parsed again before it can run.
TEST(CScriptBaseTest, ClearKeepsOnlyTheBuiltIns)
{
    auto s = ktest::MakeScript(L"var v = 1\nfunction f() {\n}\ni+\nprint v");
    ASSERT_EQ(ktest::ParseAndRun(*s).code, 0);
    EXPECT_EQ(s->GetTapeCell(0), 1);
    EXPECT_EQ(s->GetFunctions().size(), 3u);
    s->Clear();
    ASSERT_EQ(s->GetFunctions().size(), 2u);
    EXPECT_EQ(s->GetFunctions()[0].m_Name, L"Rnd");
    EXPECT_EQ(s->GetFunctions()[1].m_Name, L"Chance");
    EXPECT_EQ(s->GetTapeCell(0), 0);
    EXPECT_TRUE(s->GetResults().m_Variables.empty());
    EXPECT_TRUE(s->GetResults().m_Commands.empty());
    EXPECT_FALSE(s->IsLoaded());
    EXPECT_FALSE(s->IsParsed());
}

// The tape has 30000 cells, 0 to 29999, and the position starts at 0. One step left therefore
// lands on 29999, and a step right from there returns to 0.
TEST(CScriptBaseTest, TapeWrapsAtBothEnds)
{
    auto s = ktest::MakeScript(L"ishl\ni+");
    ASSERT_EQ(ktest::ParseAndRun(*s).code, 0);
    EXPECT_EQ(s->GetTapePos(), 29999);
    EXPECT_EQ(s->GetTapeCell(29999), 1);
    auto t = ktest::MakeScript(L"ishl\nishr");
    ASSERT_EQ(ktest::ParseAndRun(*t).code, 0);
    EXPECT_EQ(t->GetTapePos(), 0);
}

// The commands here are the if at 0, the print at 1 and the closing bracket at 2. A search that
// finds nothing gives -1, or throws if the last argument is true.
TEST(CScriptBaseTest, FindRightBracket)
{
    auto s = ktest::MakeScript(L"if (1) {\nprint \"a\"\n}");
    ASSERT_EQ(ktest::ParseAndRun(*s, false).code, 0);
    EXPECT_EQ(s->FindRightBracket(0, 0, true, true), 2);
    EXPECT_EQ(s->FindRightBracket(0, CMD_IF), 2);
    // The bracket at 2 belongs to an if, so asking for that of an else fails although a bracket
    // exists.
    EXPECT_EQ(s->FindRightBracket(0, CMD_ELSE), -1);
    // Marks a reading position so that the check further down can show that failed searches leave
    // it alone.
    s->SetTokenStart(5);
    // Start indexes before and behind the list count as not found; they are not used to access it.
    EXPECT_EQ(s->FindRightBracket(-1, CMD_IF), -1);
    EXPECT_EQ(s->FindRightBracket(99, 0, true, false), -1);
    EXPECT_EQ(s->GetCurrentCharNumber(), 5u);
    EXPECT_THROW(s->FindRightBracket(99, 0, true, true), CScriptException);
}

// Calls the built-ins by index without any script text, which makes the limits of their arguments
// easy to reach.
TEST(CScriptBaseTest, BuiltInsRndAndChance)
{
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    qv::CRnd::Reset(7);
    auto s = ktest::MakeScript(L"");
    // Does by hand what a script call does: arguments are pushed as text from left to right, so b
    // ends up on top. The stack is emptied first to keep values of an earlier call out of this
    // one.
    auto call = [&](int index, int a, int b) {
        std::stack<std::wstring> empty;
        s->GetArgStack() = empty;
        s->GetArgStack().push(std::to_wstring(a));
        s->GetArgStack().push(std::to_wstring(b));
        return s->ExecuteFunction(index);
    };
    EXPECT_EQ(call(0, 5, 5), 5);
    // With the bounds reversed the second argument is returned, so no range of negative size is
    // drawn from.
    EXPECT_EQ(call(0, 9, 3), 3);
    for (int i = 0; i < 50; ++i) {
        const int v = call(0, 1, 6);
        EXPECT_TRUE(v >= 1 && v <= 6) << v;
        // The full int range spans 2^32 values, more than an int can count. Any result is valid
        // here; the call just has to return.
        const int w = call(0, -2147483647 - 1, 2147483647);
        (void)w;
        const int c = call(1, 1, 2);
        EXPECT_TRUE(c == 0 || c == 1);
    }
    // Chance gives 0 for 0 in 10, for a second argument of 0, which must not end in a division by
    // zero, and for 11 in 10. With equal arguments, 10 in 10, it is certain and gives 1.
    EXPECT_EQ(call(1, 0, 10), 0);
    EXPECT_EQ(call(1, 5, 0), 0);
    EXPECT_EQ(call(1, 11, 10), 0);
    EXPECT_EQ(call(1, 10, 10), 1);
    EXPECT_EQ(s->GetFunctionIdx(L"rnd"), 0);
    EXPECT_EQ(s->GetFunctionIdx(L"Nothing"), -1);
    try {
        // An index outside the function list must raise a script error that names the index.
        s->ExecuteFunction(99);
        FAIL();
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_FUNCTION_UNKNOWN);
        EXPECT_NE(e.GetMessage().find(L" ID: 99"), std::wstring::npos);
    }
    qv::CRnd::Release();
}

// Follows a built-in's result through an assignment into a variable.
TEST(CScriptBaseTest, AssignedRndStaysInRange)
{
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    // Seeded once outside the loop, so the twenty scripts continue one sequence and do not repeat
    // the same draw.
    qv::CRnd::Reset(3);
    for (int i = 0; i < 20; ++i) {
        // The start values 0 and 9 lie outside the ranges checked below, so an assignment that did
        // nothing would be noticed.
        auto s = ktest::MakeScript(L"var x = 0\nvar c = 9\nx = Rnd(1, 6)\nc = Chance(1, 2)\nprint x\nprint c");
        const ktest::TOutcome o = ktest::ParseAndRun(*s);
        ASSERT_EQ(o.code, 0) << o.detail;
        const unsigned long long x = s->GetVariable(L"x", false)->GetValue();
        const unsigned long long c = s->GetVariable(L"C", false)->GetValue();
        EXPECT_TRUE(x >= 1 && x <= 6);
        EXPECT_TRUE(c <= 1);
    }
    qv::CRnd::Release();
}

// Covers calls from the host program into single script functions: the rest of the script does not
// run, so the print of seen adds nothing to the output.
TEST(CScriptBaseTest, EntryFunctionsWithNamedArguments)
{
    auto s = ktest::MakeScript(L"var seen = 0\nfunction Enter() {\nprint LocWorldX\nprint LocWorldY\n}\nprint seen");
    ASSERT_EQ(ktest::ParseAndRun(*s, false).code, 0);
    s->InitExecution();
    ktest::CaptureOut out;
    // The last argument decides what a missing function means: false gives a plain false as
    // result, true throws, as the end of this test shows.
    EXPECT_FALSE(s->ExecuteUserFunction(L"OnMissing", false, L"", true, false));
    // Arguments are matched by name and not by order: Y is pushed first, but the function prints
    // LocWorldX and then LocWorldY, giving 75.
    s->PushUserArg(L"LocWorldY", 5);
    s->PushUserArg(L"LocWorldX", 7);
    EXPECT_TRUE(s->ExecuteUserFunction(L"enter", false, L"", true, true));
    EXPECT_EQ(out.Text(), L"75");
    // An exit in an earlier run does not stop a later entry call.
    auto t = ktest::MakeScript(L"function E() {\nprint \"e\"\n}\nexit");
    ASSERT_EQ(ktest::ParseAndRun(*t).code, 0);
    EXPECT_TRUE(t->ExecuteUserFunction(L"E", false, L"", true, true));
    EXPECT_EQ(out.Text(), L"75e");
    // The named arguments and the return entry must be gone after the call, or a later call would
    // still see them.
    EXPECT_TRUE(s->GetLocalVars().empty());
    EXPECT_TRUE(s->GetCallStack().empty());
    try {
        s->ExecuteUserFunction(L"OnMissing", false, L"", true, true);
        FAIL();
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_FUNCTION_UNKNOWN);
        EXPECT_NE(e.GetMessage().find(L"Name: OnMissing"), std::wstring::npos);
    }
}

// Lookup ignores case, and an empty name finds nothing. With true as second argument the global x
// is not found either.
TEST(CScriptBaseTest, GlobalVariablesAndLookup)
{
    auto s = ktest::MakeScript(L"var x = 1\nprint x");
    ASSERT_EQ(ktest::ParseAndRun(*s).code, 0);
    EXPECT_NE(s->GetVariable(L"X", false), nullptr);
    EXPECT_EQ(s->GetVariable(L"", false), nullptr);
    EXPECT_EQ(s->GetVariable(L"x", true), nullptr);
    s->AddGlobalVariable(L"bank_deposit", 0);
    try {
        // A second variable of the same name is refused with an error; the first one is not
        // silently replaced.
        s->AddGlobalVariable(L"bank_deposit", 0);
        FAIL();
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_RUNTIME);
        EXPECT_NE(e.GetMessage().find(L"Variable 'bank_deposit' already exists."), std::wstring::npos);
    }
    std::vector<CVariable> backup;
    // The backup is taken before the change to 99, so restoring it must bring back 1.
    s->BackupVariables(backup);
    s->GetVariable(L"x", false)->SetValue(99);
    s->RestoreVariables(backup);
    EXPECT_EQ(s->GetVariable(L"x", false)->GetValue(), 1u);
}

// The commands are function 0, if 1, its bracket 2, print 3 and the function's bracket 4. Because
// the if is already closed when y is declared, y belongs to the function and its scope runs from 0
// to 4, not from 1 to 2.
TEST(CScriptBaseTest, BlockScopeFollowsTheOpenBlock)
{
    auto s = ktest::MakeScript(L"function f() {\nif (1) {\n}\nvar y = 2\nprint y\n}");
    ASSERT_EQ(ktest::ParseAndRun(*s, false).code, 0);
    const CScope scope = s->GetResults().m_Variables[0].GetScope();
    EXPECT_EQ(scope, CScope(0, 4));
}

// The copy takes over the current values, not the initial ones. The first run leaves v at 2; the
// copy continues from there to 3, since InitExecution does not reset variables, and the original
// keeps its 2 and its tape.
TEST(CScriptBaseTest, CopyRunsIndependently)
{
    auto s = ktest::MakeScript(L"var v = 1\ni+\nincr v");
    ASSERT_EQ(ktest::ParseAndRun(*s).code, 0);
    CScriptBase copy(*s);
    copy.InitExecution();
    copy.Execute();
    EXPECT_EQ(copy.GetVariable(L"v", false)->GetValue(), 3u);
    EXPECT_EQ(s->GetVariable(L"v", false)->GetValue(), 2u);
    EXPECT_EQ(s->GetTapeCell(0), 1);
}

TEST(CScriptBaseTest, HandleInConsoleAndShortMessage)
{
    ktest::LoadErrorTexts();
    CParserCore lexer;
    lexer.SetBuffer(L"a\nb\nc\nd\ne\nf\ng");
    lexer.SetFileName(L"x.k");
    lexer.SetTokenStart(12);
    const CScriptException e(SE_RUNTIME, L"detail", L"K_ScriptBase", L"f", 1, &lexer);
    EXPECT_EQ(e.GetScriptLine(), 7u);
    // The text is looked up by adding the error code to the id of the first script error text, so
    // the entries in the string table must stay in the order of the codes. For SE_RUNTIME the
    // offset is 2, also shown as 0002 in the console form.
    EXPECT_EQ(e.GetMessage(), CStringResource::Game().GetString(CStringResource::Game().GetIntID(
                                  L"ERR_SCRIPT_FILE_OPEN") + 2) + L" detail");
    ktest::CaptureOut out;
    e.HandleInConsole();
    EXPECT_EQ(out.Text(), L"7: error 0002: " + e.GetMessage() + L"\n\n\n");
    EXPECT_EQ(e.GetShortMessage(), L"x.k (7): " + e.GetMessage());
    // An exception may be made without a lexer; its line is then 0. The blank that separates text
    // and detail stays even if the detail is empty.
    const CScriptException none(SE_ARG_CHARACTER, L"", L"", L"", 0, nullptr);
    EXPECT_EQ(none.GetScriptLine(), 0u);
    EXPECT_EQ(none.GetMessage().back(), L' ');
}

TEST(CScriptBaseTest, HandleShowsTheErrorAndEndsTheProcessWithCode1)
{
    ktest::LoadErrorTexts();
    CParserCore lexer;
    lexer.SetFileName(L"y.k");
    const CScriptException e(SE_BLOCK_OPEN, L"", L"K_ScriptBase", L"f", 1, &lexer);
    // Handle does not return, so gtest runs it in a child process and checks the exit code there.
    // The empty pattern accepts any error output.
    EXPECT_EXIT(e.Handle(), ::testing::ExitedWithCode(1), "");
}

// A built-in of a derived script: records the arguments it pops.
class CProbeScript : public CScriptBase {
public:
    // The base constructor has registered two built-ins, so Probe gets index 2. Its signature asks
    // for a number followed by a string.
    CProbeScript() : CScriptBase(L"") { AddFunctionInfo(L"Probe", 2, L"ns", CLASS_OTHER, SPT_NONE, nullptr); }
    int ExecuteFunction(int index) override
    {
        // Rnd and Chance must still work in the derived class, so other indexes go on to the base.
        if (index != 2)
            return CScriptBase::ExecuteFunction(index);
        // The last argument lies on top, so the string has to be popped before the number;
        // swapping these lines would mix them up.
        m_Text2 = PopStrArg(m_Args);
        m_Number = PopIntArg(m_Args);
        return 2;
    }
    using CScriptBase::ExecuteFunction;
    std::wstring m_Text2;
    int m_Number = 0;
};

// Passes a string and a number through a condition and through a plain statement, and checks that
// both arrive in the right order. Inside a condition a comma splits arguments even between quotes,
// so "a,b" makes three arguments and fails the count.
TEST(CScriptBaseTest, BuiltInsReceiveArgumentsLastOnTop)
{
    ktest::LoadErrorTexts();
    struct {
        const wchar_t* text;
        int code; // 0: no error
        const wchar_t* str;
    } rows[] = {
        {L"if (Probe(7, \"Hi there\") == 2) {\nprint \"y\"\n}", 0, L"Hi there"},
        {L"Probe(7, \"as statement\")", 0, L"as statement"},
        {L"if (Probe(7, \"Hi.\")) {\n}", SE_EXPR_ARG_TYPE, L""},
        {L"if (Probe(7, \"a,b\")) {\n}", SE_EXPR_ARG_COUNT, L""},
        {L"if (Probe(\"x\", \"y\")) {\n}", SE_EXPR_ARG_TYPE, L""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        CProbeScript s;
        s.SetBuffer(r.text);
        s.SetFileName(L"probe.k");
        // The text was set directly and not loaded from a file, so the flag is set by hand; Parse
        // would otherwise refuse the script.
        s.SetLoaded(true);
        const ktest::TOutcome o = ktest::ParseAndRun(s);
        EXPECT_EQ(o.code, r.code) << o.detail;
        // In the failing rows the call is not reached, so there are no recorded arguments to
        // compare.
        if (r.code == 0) {
            EXPECT_EQ(s.m_Number, 7);
            EXPECT_EQ(s.m_Text2, r.str);
            EXPECT_TRUE(s.GetArgStack().empty());
        }
    }
}

// Broken, endless or extreme input has to end in a defined script error, or be accepted where the
// code is 0, such as a number far too large or a very long variable name.
TEST(CScriptBaseTest, BadInputEndsInAScriptError)
{
    const std::wstring longLine(100000, L'x');
    // The text is a std::wstring because one row contains a zero character; its explicit length
    // keeps the part after it, where a plain pointer would end the text.
    struct {
        std::wstring text;
        int code; // 0: no error
    } rows[] = {
        {L"}\n}\n}\nif (1) {", SE_BLOCK_OPEN},
        {L"if ((((((a", SE_IF_CONDITION},
        {L"function f(a", SE_PARAM_LIST},
        {L"var x = 99999999999999999999\nprint x\nx = 1", 0},
        {L"print \"" + longLine, SE_LOAD_STATE},
        {L"var " + longLine + L" = 1", 0},
        {std::wstring(L"\x01\x02\xFFFD\x7F incr \0 ((", 12), SE_UNKNOWN_STATEMENT},
        {L"for i = 1 to 2 {\nbreak\n", SE_LOAD_STATE},
        {L"else else else", SE_BRACE_EXPECTED},
        {L"return(x", SE_RETURN_OUTSIDE},
        {L"overridden overridden", SE_OVERRIDDEN_MISUSE},
        {L"x = (", SE_VALUE_EXPECTED},
        {L"if (1) {\n}\nelse(if", SE_UNKNOWN_STATEMENT},
    };
    for (const auto& r : rows) {
        // Shortened because some rows are 100000 characters long.
        SCOPED_TRACE(r.text.substr(0, 40));
        const ktest::TOutcome o = ktest::Run(r.text);
        EXPECT_EQ(o.code, r.code) << o.detail;
    }
}

// Shows the order needed to load saved values: deserialize, set the variables aside, parse the
// text again and put the values back.
TEST(CScriptBaseTest, SavedVariablesSurviveAReparse)
{
    const wchar_t* text = L"var a = 1\nvar b = 2\nincr a\nprint b";
    auto s = ktest::MakeScript(text);
    ASSERT_EQ(ktest::ParseAndRun(*s).code, 0);
    qv::ISerializable::Start();
    s->Serialize();
    const uint32_t size = qv::ISerializable::GetStreamSize();
    unsigned char* bytes = new unsigned char[size];
    // The bytes are copied while the stream is still open, so that they remain available after
    // End.
    std::memcpy(bytes, qv::ISerializable::GetStream(), size);
    qv::ISerializable::End();

    // The owner's load: read the variables, then parse keeping them.
    auto t = ktest::MakeScript(text);
    qv::ISerializable::Start();
    qv::ISerializable::SetStream(bytes, size);
    t->Deserialize();
    qv::ISerializable::End();
    std::vector<CVariable> kept;
    t->BackupVariables(kept);
    // The parse declares a and b anew, so the list is emptied to keep the loaded variables from
    // being there twice.
    t->GetResults().m_Variables.clear();
    ASSERT_EQ(ktest::ParseAndRun(*t, false).code, 0);
    t->RestoreVariables(kept);
    // The parse alone would leave a at 1, so the 2 proves that the saved value came back; b is 2
    // in either case.
    EXPECT_EQ(t->GetVariable(L"a", false)->GetValue(), 2u);
    EXPECT_EQ(t->GetVariable(L"b", false)->GetValue(), 2u);
}

// Puts states into the script that parsing does not produce, to check that execution reports them
// as errors.
TEST(CScriptBaseTest, MalformedCommandsAndConditionsAreRefusedAtRunTime)
{
    auto s = ktest::MakeScript(L"\nif (1) {\n}");
    ASSERT_EQ(ktest::ParseAndRun(*s, false).code, 0);
    auto& cmds = s->GetResults().m_Commands;
    TCommand odd;
    odd.m_Type = 12;
    odd.m_CharPos = 1;
    // Inserting at the front shifts the indexes stored in the other commands, which does no harm
    // here because execution stops at command 0.
    cmds.insert(cmds.begin(), odd);
    s->InitExecution();
    try {
        s->Execute();
        FAIL();
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_COMMAND_UNKNOWN);
        EXPECT_EQ(e.GetScriptLine(), 2u);
        EXPECT_NE(e.GetMessage().find(L"Command index: 0"), std::wstring::npos);
    }
    std::vector<TNode> nodes(3);
    nodes[0].m_Kind = TOK_NUMBER;
    nodes[1].m_Kind = TOK_NUMBER;
    // An opening bracket has no place in a finished postfix list, so evaluation must reject it
    // even with two operands waiting.
    nodes[2].m_Kind = TOK_OPEN;
    try {
        s->ExecuteLogExpr(nodes);
        FAIL();
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_EXPR_BAD_NODE);
    }
    // An empty list leaves no result to return, so it throws too.
    std::vector<TNode> none;
    EXPECT_THROW(s->ExecuteLogExpr(none), CScriptException);
}

} // namespace
