/*
 * Checks how CTokenizer cuts text at blanks and at delimiter pairs such as & and ;, and how it
 * answers queries about those pairs. Joining the tokens gives back the text, except that a
 * trailing blank is dropped.
 */
#include "QVLib/CTokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qv::CTokenizer;

struct Row {
    const wchar_t* text;
    std::vector<std::wstring> tokens;
};

TEST(CTokenizerTest, SplitsAtBlanksAndDelimiterPairs)
{
    // Runs of blanks form a token of their own, but a single last character is joined to the blank
    // before it: "ab cd" gives three tokens and "ab c" two. A pair counts when its end follows
    // before a blank, so "&a b;" is split as ordinary words.
    const Row rows[] = {
        {L"", {}},
        {L"word", {L"word"}},
        {L"ab c", {L"ab", L" c"}},
        {L"ab  cd", {L"ab", L"  ", L"cd"}},
        {L"ab cd", {L"ab", L" ", L"cd"}},
        {L"word ", {L"word"}},
        {L"ab&lt;cd", {L"ab", L"&lt;", L"cd"}},
        {L"&lt;&gt;", {L"&lt;", L"&gt;"}},
        {L"a &amp; b", {L"a", L" ", L"&amp;", L" b"}},
        {L"&a b;", {L"&a", L" ", L"b;"}},
        {L"x&", {L"x&"}},
        {L"&amp", {L"&amp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text, row.text + wcslen(row.text)));
        const std::wstring text = row.text;
        // The tokenizer gets a pointer to the string, which therefore has to stay alive until the
        // tokens are read.
        CTokenizer tokenizer(&text);
        tokenizer.AddDelimiter(L'&', L';');
        std::vector<std::wstring> tokens;
        tokenizer.GetTokenList(tokens);
        EXPECT_EQ(tokens, row.tokens);
    }
}

TEST(CTokenizerTest, DelimiterQueriesAndNullText)
{
    CTokenizer tokenizer(nullptr);
    tokenizer.AddDelimiter(L'(', L')');
    tokenizer.AddDelimiter(L'[', L']');
    tokenizer.AddKeyword(L"ignored");
    EXPECT_TRUE(tokenizer.IsDelimiterStart(L'['));
    EXPECT_FALSE(tokenizer.IsDelimiterStart(L')'));
    EXPECT_TRUE(tokenizer.IsDelimiterEnd(L'(', L')'));
    // An end character is valid just for the start it was registered with.
    EXPECT_FALSE(tokenizer.IsDelimiterEnd(L'(', L']'));
    std::vector<std::wstring> tokens{L"kept"};
    tokenizer.GetTokenList(tokens);
    // With no text the list is left as it was.
    EXPECT_EQ(tokens, std::vector<std::wstring>{L"kept"});

    const std::wstring text = L"f(a)[b]";
    CTokenizer other(&text);
    other.AddDelimiter(L'(', L')');
    other.AddDelimiter(L'[', L']');
    other.GetTokenList(tokens);
    // Tokens are appended, so a caller who reuses a list must clear it first.
    EXPECT_EQ(tokens, (std::vector<std::wstring>{L"kept", L"f", L"(a)", L"[b]"}));
    other.ClearDelimiters();
    EXPECT_FALSE(other.IsDelimiterStart(L'('));
}

} // namespace
