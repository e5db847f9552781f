/*
 * Checks the lexer that cuts script text into tokens, strings, numbers, bracketed groups and
 * argument lists. Most tests put text into a parser through Lexer, call one reading method and
 * look at the current token, the parameter value or the read position that it leaves behind. That
 * position is the state the calls share: each read goes on from where the last one stopped, so
 * their order matters. Ordinary failures come back as false, while misplaced brackets and bad
 * argument characters throw CScriptException and a missing file throws CFileException.
 */
#include "script/CParserCore.h"

#include "QVLib/Files.h"
#include "common/ScriptTestUtil.h"
#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Does by hand what is needed before a read: a new parser stands at position -1 and returns no
// token until it has a text, the loaded mark and a start position.
CParserCore Lexer(const std::wstring& text)
{
    CParserCore p;
    p.SetBuffer(text);
    p.SetLoaded(true);
    p.SetReadPos(0);
    return p;
}

std::vector<std::wstring> Tokens(CParserCore& p, EGetTokenParams params = GTP_DEFAULT)
{
    std::vector<std::wstring> out;
    while (p.GetToken(params)) {
        out.push_back(p.GetCurrentToken());
        // After the final token the position rests on the last character, not beyond it. Without
        // this check GetToken would start there again and could return the tail of the text as
        // another token.
        if (!(p.GetReadPos() < static_cast<int>(p.GetBuffer().size()) - 1))
            break;
    }
    return out;
}

TEST(CParserCoreTest, FreshLexerReadsNothing)
{
    CParserCore p;
    EXPECT_FALSE(p.GetToken(GTP_DEFAULT));
    EXPECT_EQ(p.GetReadPos(), -1);
    EXPECT_EQ(p.GetCurrentLineNumber(), 0u);
}

TEST(CParserCoreTest, TokensSplitAtBlanksAndParentheses)
{
    // A comma separates tokens only under GTP_COMMA. Two slashes start a comment only at the
    // beginning of a token, so "x//note" stays whole, and a byte order mark stays attached to the
    // first word.
    struct {
        const wchar_t* text;
        EGetTokenParams params;
        std::vector<std::wstring> tokens;
    } rows[] = {
        {L"print(x)", GTP_DEFAULT, {L"print", L"x"}},
        {L"a,b c", GTP_DEFAULT, {L"a,b", L"c"}},
        {L"a,b c", GTP_COMMA, {L"a", L"b", L"c"}},
        {L"x // note\ny", GTP_DEFAULT, {L"x", L"y"}},
        {L"x//note\ny", GTP_DEFAULT, {L"x//note", L"y"}},
        {L"// only a comment", GTP_DEFAULT, {}},
        {L"\xFEFFvar x", GTP_DEFAULT, {L"\xFEFFvar", L"x"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        CParserCore p = Lexer(r.text);
        EXPECT_EQ(Tokens(p, r.params), r.tokens);
    }
}

TEST(CParserCoreTest, LastTokenWithoutLineBreakIsWhole)
{
    CParserCore p = Lexer(L"var n 12345");
    ASSERT_TRUE(p.GetToken(GTP_DEFAULT));
    ASSERT_TRUE(p.GetToken(GTP_DEFAULT));
    ASSERT_TRUE(p.GetParam());
    EXPECT_EQ(p.GetParamValue(), 12345);
    // A further read starts on the last character.
    EXPECT_EQ(p.GetReadPos(), 10);
}

TEST(CParserCoreTest, Strings)
{
    // Blanks and a comma may stand before the opening quote, but another word makes the read fail
    // and remains as the current token. An empty pair of quotes does not end the search, nor does
    // a string that begins with two slashes: in both rows the text after it is returned.
    struct {
        const wchar_t* text;
        bool ok;
        const wchar_t* token;
    } rows[] = {
        {L"  \"hello world\" x", true, L"hello world"},
        {L", \"a\"", true, L"a"},
        {L"x \"a\"", false, L"x"},
        {L"\"unterminated", false, L""},
        {L"\"\"b\"", true, L"b"},
        {L"\"// skipped\"\n\"next\"", true, L"next"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        CParserCore p = Lexer(r.text);
        EXPECT_EQ(p.GetString(), r.ok);
        // The unterminated row names no token, so only its failure is checked and the token left
        // behind stays open.
        if (r.ok || r.token[0]) {
            EXPECT_EQ(p.GetCurrentToken(), r.token);
        }
    }
}

TEST(CParserCoreTest, Params)
{
    // The largest unsigned 32-bit number wraps to -1 in the signed result. When no number can be
    // read, the value is 0, so only the return value tells "abc" from "0".
    struct {
        const wchar_t* text;
        bool ok;
        int value;
    } rows[] = {
        {L" 42 ", true, 42}, {L"0", true, 0}, {L"-5", true, -5}, {L"abc", false, 0}, {L"", false, 0},
        {L"4294967295", true, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        CParserCore p = Lexer(r.text);
        EXPECT_EQ(p.GetParam(), r.ok);
        EXPECT_EQ(p.GetParamValue(), r.value);
    }
}

TEST(CParserCoreTest, BracketedGroups)
{
    // The outermost pair counts: inner brackets stay in the token, as do blanks, and words before
    // the group are passed over. The group has to close on the same line, since a line break
    // before the closing bracket makes the read fail.
    struct {
        const wchar_t* text;
        bool ok;
        const wchar_t* token;
    } rows[] = {
        {L"( a ( b ) c )", true, L" a ( b ) c "},
        {L"()", true, L""},
        {L"x (1, 2) y", true, L"1, 2"},
        {L"(a\n)", false, L""},
        {L"(a", false, L""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        CParserCore p = Lexer(r.text);
        EXPECT_EQ(p.GetBracketedExpr(), r.ok);
        if (r.ok) {
            EXPECT_EQ(p.GetCurrentToken(), r.token);
        }
    }
}

TEST(CParserCoreTest, CloseBeforeOpenIsError24)
{
    ktest::LoadErrorTexts();
    // The closing bracket comes first, which is an exception and not a plain false, even though a
    // complete group follows.
    CParserCore p = Lexer(L"a ) (b)");
    try {
        p.GetBracketedExpr();
        FAIL() << "no error";
    } catch (const CScriptException& e) {
        EXPECT_EQ(e.GetCode(), SE_BRACKETS);
    }
}

TEST(CParserCoreTest, QuickTestAndPrevToken)
{
    CParserCore p = Lexer(L"f (1, 2) x");
    ASSERT_TRUE(p.GetToken(GTP_DEFAULT));
    // QuickTest looks ahead without consuming anything: it returns the group with its blanks
    // removed, and the position is still 1, just behind "f".
    EXPECT_EQ(p.QuickTest(), L"(1,2)");
    EXPECT_EQ(p.GetReadPos(), 1);
    CParserCore q = Lexer(L"return x");
    q.GetToken(GTP_DEFAULT);
    q.GetToken(GTP_DEFAULT);
    // Steps back over "x", so the next read returns the same token again.
    q.PrevToken();
    ASSERT_TRUE(q.GetToken(GTP_DEFAULT));
    EXPECT_EQ(q.GetCurrentToken(), L"x");
}

TEST(CParserCoreTest, LineNumbersCountEveryBreakForm)
{
    CParserCore p = Lexer(L"a\r\nb\rc\nd");
    std::vector<unsigned> lines;
    while (p.GetToken(GTP_DEFAULT)) {
        lines.push_back(p.GetCurrentLineNumber());
        if (p.GetReadPos() >= static_cast<int>(p.GetBuffer().size()) - 1)
            break;
    }
    EXPECT_EQ(lines, (std::vector<unsigned>{1, 2, 3, 4}));
}

TEST(CParserCoreTest, ExtractArgs)
{
    ktest::LoadErrorTexts();
    // The flag decides whether bare names are arguments: "a, b" is taken with it, while "x" is
    // refused without it. Blanks outside quotes vanish, so "1 2" becomes "12", and an empty string
    // adds no argument.
    struct {
        const wchar_t* text;
        bool names;
        std::vector<std::wstring> args; // written order
        int code;                       // SE_ARG_CHARACTER when refused, 0 when taken
        const wchar_t* detail;
    } rows[] = {
        {L"1, \"two\", 3.5", false, {L"1", L"two", L"3.5"}, 0, L""},
        {L"1,2", false, {L"1", L"2"}, 0, L""},
        {L"5,-3", false, {L"5", L"3"}, 0, L""},
        {L"1 2", false, {L"12"}, 0, L""},
        {L"", false, {}, 0, L""},
        {L"\"\"", false, {}, 0, L""},
        {L"1, x", false, {L"1"}, 0, L""},
        {L"a, b", true, {L"a", L"b"}, 0, L""},
        {L"1,", false, {}, SE_ARG_CHARACTER, L","},
        {L"x", false, {}, SE_ARG_CHARACTER, L"x"},
        {L"-5", false, {}, SE_ARG_CHARACTER, L"-"},
        {L"\"a\".", false, {}, SE_ARG_CHARACTER, L"."},
        {L"1\"a\"", false, {}, SE_ARG_CHARACTER, L"\""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        CParserCore p;
        std::stack<std::wstring> st;
        try {
            p.ExtractArgs(st, r.text, r.names);
            // Reached only when nothing was thrown, so a row that expects a refusal fails here.
            EXPECT_EQ(r.code, 0);
            std::vector<std::wstring> got;
            while (!st.empty()) {
                // The last argument lies on top of the stack, so each one is put in front to
                // restore the written order: for "1,2" first 2, then 1 before it.
                got.insert(got.begin(), st.top());
                st.pop();
            }
            EXPECT_EQ(got, r.args);
        } catch (const CScriptException& e) {
            EXPECT_EQ(e.GetCode(), r.code);
            // The message has to name the refused character, preceded by a blank.
            EXPECT_NE(e.GetMessage().find(std::wstring(L" ") + r.detail), std::wstring::npos);
        }
    }
}

TEST(CParserCoreTest, LoadFileKeepsByteOrderMarkAndMissingFileThrows)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("a.k", "\xEF\xBB\xBFprintln x"));
    CParserCore p;
    p.LoadFile(L"a.k");
    EXPECT_TRUE(p.IsLoaded());
    // The three mark bytes EF BB BF are decoded into the single character FEFF, which stays in the
    // buffer.
    EXPECT_EQ(p.GetBuffer(), L"\xFEFFprintln x");
    EXPECT_EQ(p.GetFileName(), L"a.k");
    CParserCore q;
    EXPECT_THROW(q.LoadFile(L"missing.k"), qv::CFileException);
    EXPECT_FALSE(q.IsLoaded());
}

} // namespace
