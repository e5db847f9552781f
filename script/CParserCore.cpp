/*
 * Cuts the text of a script into tokens, quoted strings, numbers, bracketed groups and argument
 * lists. The readers start at m_ReadPos, leave their result in m_Token or m_Param and move the
 * position on; -1 means that the end was reached and makes further reads fail. They share
 * IsComment, which drops the rest of a commented line so that the reader can try again.
 * ExtractSingleArg and ExtractArgs work on a text passed to them, usually the inside of a group,
 * and leave the read position alone.
 */
#include "script/CParserCore.h"

#include "QVLib/qvstring.h"
#include "QVLib/Files.h"
#include "script/CScriptException.h"

#include <cwctype>

const wchar_t* WS_SET = L" \t\r\n";
const wchar_t* BR_SET = L"\r\n";

namespace {

const wchar_t* const kSource = L"K_ParserCore";
const wchar_t* const kTokenSeps = L" \t\r\n()";
const wchar_t* const kTokenSepsComma = L" \t\r\n(),";
const wchar_t* const kStringSeps = L" \t\r\n,";

bool IsIn(wchar_t c, const wchar_t* set)
{
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

bool BeginsWithComment(const std::wstring& s) { return s.size() >= 2 && s[0] == L'/' && s[1] == L'/'; }

} // namespace

CParserCore::CParserCore() = default;

CParserCore::~CParserCore() = default;

void CParserCore::Clear()
{
    m_Text.clear();
    m_Token.clear();
    m_FileName.clear();
    m_ReadPos = 0;
    m_Param = 0;
    m_TokenStart = 0;
    m_Loaded = false;
    m_Parsed = false;
}

void CParserCore::LoadFile(const std::wstring& name)
{
    qv::CVirtualFileRead file(false, 16384);
    file.Open(name);
    std::wstring text;
    file.ReadText(text, qv::CE_UTF8, false);
    file.Close();
    // The text goes in by swap only after reading and closing have succeeded, so an exception
    // before this point leaves the old text and name in place.
    m_Text.swap(text);
    m_FileName = name;
    // The read position is not touched. It is -1 in a new lexer, where reads fail, and 0 after
    // Clear, so it must be placed before the first read.
    m_Loaded = true;
    m_Parsed = false;
}

unsigned CParserCore::GetCurrentLineNumber() const
{
    return LineOf(m_Text, m_TokenStart);
}

unsigned CParserCore::LineOf(const std::wstring& text, unsigned pos)
{
    if (text.empty())
        return 0;
    unsigned line = 1;
    // A position past the end counts the breaks of the whole text.
    const size_t end = std::min<size_t>(pos, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == L'\r')
            ++line;
        else if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            ++line;
    }
    return line;
}

// Finds the first character at or after the read position that is not a separator. It leaves
// m_ReadPos to the caller, which decides what a miss means.
bool CParserCore::SkipPast(const wchar_t* seps, int& index) const
{
    if (m_ReadPos < 0)
        return false;
    for (int i = m_ReadPos; i < TextLen(); ++i) {
        if (!IsIn(m_Text[i], seps)) {
            index = i;
            return true;
        }
    }
    return false;
}

void CParserCore::SkipLine()
{
    if (m_ReadPos < 0) {
        return;
    }
    int i = m_ReadPos;
    while (i < TextLen() && !IsBreak(m_Text[i]))
        ++i;
    // The whole run of break characters is taken, so empty lines after the skipped one go with it.
    while (i < TextLen() && IsBreak(m_Text[i]))
        ++i;
    m_ReadPos = i < TextLen() ? i : -1;
}

// Has a side effect: on a comment the read position moves to the next line, which is why the
// readers call it in a loop.
bool CParserCore::IsComment()
{
    if (!BeginsWithComment(m_Token))
        return false;
    SkipLine();
    return true;
}

int CParserCore::IgnoreLine()
{
    SkipLine();
    return m_ReadPos;
}

bool CParserCore::GetToken(EGetTokenParams params)
{
    // By default a comma is part of a token: "a,b" is one token, while GTP_COMMA gives a and then
    // b.
    const wchar_t* seps = params == GTP_COMMA ? kTokenSepsComma : kTokenSeps;
    for (;;) {
        int start = 0;
        if (!SkipPast(seps, start)) {
            m_Token.clear();
            m_ReadPos = -1;
            return false;
        }
        int end = start;
        while (end < TextLen() && !IsIn(m_Text[end], seps))
            ++end;
        m_ReadPos = end < TextLen() ? end : TextLen() - 1;
        m_TokenStart = static_cast<unsigned>(start);
        m_Token.assign(m_Text, start, end - start);
        if (!IsComment())
            return true;
    }
}

// When the next character is not a quote the read fails without consuming it: m_Token holds that
// character and the position stands on it, so another kind of read can follow.
bool CParserCore::GetString()
{
    for (;;) {
        int start = 0;
        if (!SkipPast(kStringSeps, start)) {
            m_ReadPos = -1;
            return false;
        }
        m_ReadPos = start;
        m_Token.assign(1, m_Text[start]);
        if (m_Text[start] != L'"')
            return false;
        int content = start;
        while (content < TextLen() && m_Text[content] == L'"')
            ++content;
        if (content >= TextLen()) {
            m_ReadPos = -1;
            return false;
        }
        const size_t close = m_Text.find(L'"', content + 1);
        if (close == std::wstring::npos) {
            m_ReadPos = -1;
            return false;
        }
        m_Token.assign(m_Text, content, close - content);
        int after = static_cast<int>(close) + 1;
        // Characters attached to the closing quote, such as a bracket, are passed over up to the
        // next blank or comma.
        while (after < TextLen() && !IsIn(m_Text[after], kStringSeps))
            ++after;
        m_ReadPos = after < TextLen() ? after : TextLen() - 1;
        if (!IsComment())
            return true;
    }
}

bool CParserCore::GetParam()
{
    for (;;) {
        int start = 0;
        if (!SkipPast(WS_SET, start)) {
            m_Param = 0;
            m_ReadPos = -1;
            return false;
        }
        // The token is filled again only for an accepted number. After a refused word it stays
        // empty, although the read position has already moved behind that word.
        m_Token.clear();
        int end = start;
        while (end < TextLen() && !IsIn(m_Text[end], WS_SET))
            ++end;
        const std::wstring word(m_Text, start, end - start);
        m_ReadPos = end < TextLen() ? end : TextLen() - 1;
        m_Param = static_cast<int>(qv::val(word.c_str()));
        // A value of 0 is accepted only when the word is exactly "0"; other words that yield 0 are
        // refused.
        if (m_Param == 0 && word != L"0")
            return false;
        m_Token = word;
        if (!IsComment())
            return true;
    }
}

// Takes the text between the next opening bracket and its partner, both on the same line. For "(a
// + (b))" depth runs 1, 2, 1, 0 and the token becomes "a + (b)".
bool CParserCore::GetBracketedExpr()
{
    for (;;) {
        if (m_ReadPos < 0 || m_ReadPos >= TextLen())
            return false;
        int open = -1;
        int depth = 0;
        bool done = false;
        for (int i = m_ReadPos; i < TextLen(); ++i) {
            const wchar_t c = m_Text[i];
            if (c == L'\n')
                break;
            if (open < 0) {
                if (c == L')')
                    throw CScriptException(SE_BRACKETS, L"", kSource, L"GetBracketedExpr", __LINE__, this);
                if (c == L'(') {
                    open = i;
                    m_ReadPos = i;
                    depth = 1;
                }
                continue;
            }
            if (c == L'(') {
                ++depth;
            } else if (c == L')' && --depth == 0) {
                // An empty group returns with the read position still on its opening bracket;
                // GetToken then steps over both brackets, since they are separators to it.
                if (i == open + 1) {
                    m_Token.clear();
                    return true;
                }
                m_Token.assign(m_Text, open + 1, i - open - 1);
                m_ReadPos = i + 1 < TextLen() ? i + 1 : i;
                done = true;
                break;
            }
        }
        if (!done) {
            // A miss moves on by one character: past an opening bracket that has no partner on the
            // line, or else past the starting character.
            ++m_ReadPos;
            return false;
        }
        if (!IsComment())
            return true;
    }
}

// Steps back to the blank before the last token so that it can be read again. In "a b c", after b
// was read, the position goes from 3 to 1. The token start moves too, which keeps line numbers in
// step; without an earlier blank nothing changes.
void CParserCore::PrevToken()
{
    if (m_ReadPos <= 0)
        return;
    const int from = std::min(m_ReadPos, TextLen()) - 1;
    for (int i = from; i >= 0; --i) {
        if (std::iswspace(static_cast<wint_t>(m_Text[i]))) {
            m_ReadPos = i;
            m_TokenStart = static_cast<unsigned>(i);
            return;
        }
    }
}

// Looks ahead without moving the position. Blanks are dropped, and one ends the word only after
// something visible and outside brackets: "Rnd( 1, 6 ) x" gives "Rnd(1,6)".
std::wstring CParserCore::QuickTest() const
{
    std::wstring word;
    if (m_ReadPos < 0)
        return word;
    int depth = 0;
    bool visible = false;
    for (int i = m_ReadPos; i < TextLen(); ++i) {
        const wchar_t c = m_Text[i];
        if (std::iswspace(static_cast<wint_t>(c))) {
            if (!visible || depth > 0)
                continue;
            break;
        }
        word += c;
        if (c == L'(') {
            ++depth;
        } else if (c == L')') {
            --depth;
        } else if (std::iswgraph(static_cast<wint_t>(c)) || static_cast<int32_t>(c) < 0) {
            visible = true;
        }
    }
    return word;
}

// Collects one argument without its blanks and moves start to the next one. False does not mean
// that nothing was read: the last argument also returns false, with its text in arg.
bool CParserCore::ExtractSingleArg(std::wstring& arg, const std::wstring& text, int& start, bool names)
{
    arg.clear();
    const int len = static_cast<int>(text.size());
    if (start < 0 || start >= len)
        return false;
    bool started = false;
    bool closed = false;
    int i = start;
    bool atComma = false;
    for (; i < len; ++i) {
        const wchar_t c = text[i];
        if (std::iswdigit(static_cast<wint_t>(c)) ||
            (names && (qv::isalpha(c) || c == L'_'))) {
            arg += c;
            started = true;
        } else if (c == L',') {
            // A comma at the very end promises an argument that does not follow.
            if (i == len - 1)
                throw CScriptException(SE_ARG_CHARACTER, L",", kSource, L"ExtractSingleArg", __LINE__, this);
            atComma = true;
            break;
        } else if (std::iswspace(static_cast<wint_t>(c))) {
            continue;
        } else if (c == L'.') {
            if (closed)
                throw CScriptException(SE_ARG_CHARACTER, L".", kSource, L"ExtractSingleArg", __LINE__, this);
            arg += c;
            started = true;
        } else if (c == L'"') {
            if (started)
                throw CScriptException(SE_ARG_CHARACTER, L"\"", kSource, L"ExtractSingleArg", __LINE__, this);
            const size_t close = text.find(L'"', i + 1);
            // Without a closing quote the rest of the text is taken.
            const size_t end = close == std::wstring::npos ? text.size() : close;
            arg.append(text, i + 1, end - (i + 1));
            closed = true;
            started = true;
            i = static_cast<int>(end);
        } else if (!(started && closed)) {
            throw CScriptException(SE_ARG_CHARACTER, std::wstring(1, c), kSource, L"ExtractSingleArg", __LINE__, this);
        }
    }
    // closed lets an empty quoted text count as an argument, although arg is empty.
    if (!atComma || (arg.empty() && !closed))
        return false;
    for (int j = i + 1; j < len; ++j) {
        const wchar_t c = text[j];
        if (std::iswdigit(static_cast<wint_t>(c)) || c == L'"' || (names && qv::isalpha(c))) {
            start = j;
            return true;
        }
    }
    return false;
}

// The loop pushes the arguments that have a successor, and the last one is pushed after it: "1,
// 20" pushes 1, then 20. An empty text pushes nothing, but an empty last argument is kept when
// others came before it.
void CParserCore::ExtractArgs(std::stack<std::wstring>& args, const std::wstring& text, bool names)
{
    int start = 0;
    std::wstring arg;
    bool first = true;
    while (ExtractSingleArg(arg, text, start, names)) {
        args.push(arg);
        first = false;
    }
    if (!first || !arg.empty())
        args.push(arg);
}
