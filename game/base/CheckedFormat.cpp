#include "game/base/CheckedFormat.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/qvassert.h"

#include <algorithm>
#include <cwchar>
#include <iostream>
#include <set>

namespace {

// Widths and precisions up to this fit qv::strf's buffer of 1024 characters; larger ones are refused.
constexpr unsigned MaxFieldSize = 1023;

enum ELength { LEN_NONE, LEN_HH, LEN_H, LEN_L, LEN_LL, LEN_OTHER };

struct TConversion {
    unsigned position = 0; // 1-based argument number of a numbered conversion; 0 when not numbered
    bool bare = true;      // nothing between '%' (or "n$") and the conversion character
    ELength length = LEN_NONE;
    qvchar conversion = 0;
};

// Reads a decimal number below 1024 at p; false when there is none or it is too large.
bool ReadSmallNumber(const qvchar*& p, unsigned& value)
{
    if (*p < L'0' || *p > L'9')
        return false;
    value = 0;
    while (*p >= L'0' && *p <= L'9') {
        value = value * 10 + static_cast<unsigned>(*p - L'0');
        if (value > MaxFieldSize)
            return false;
        ++p;
    }
    return true;
}

bool IsFlag(qvchar c)
{
    switch (c) {
    case L'-':
    case L'+':
    case L' ':
    case L'#':
    case L'0':
    case L'\'': return true;
    default: return false;
    }
}

bool IsOtherLength(qvchar c)
{
    switch (c) {
    case L'L':
    case L'q':
    case L'j':
    case L'z':
    case L'Z':
    case L't': return true;
    default: return false;
    }
}

bool IsUnsignedConversion(qvchar c)
{
    return c == L'u' || c == L'o' || c == L'x' || c == L'X';
}

bool IsFloatConversion(qvchar c)
{
    switch (c) {
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G':
    case L'a':
    case L'A': return true;
    default: return false;
    }
}

// Parses one conversion after its '%'; p is left after the conversion character. False for
// anything the checker refuses outright.
bool ParseConversion(const qvchar*& p, TConversion& out)
{
    // A numbered conversion: digits followed by '$'. Digits without '$' are a width.
    const qvchar* start = p;
    unsigned number = 0;
    if (ReadSmallNumber(p, number) && *p == L'$') {
        if (number == 0)
            return false;
        out.position = number;
        ++p;
    } else {
        p = start;
    }
    while (IsFlag(*p)) {
        out.bare = false;
        ++p;
    }
    if (*p == L'*')
        return false;
    if (*p >= L'0' && *p <= L'9') {
        out.bare = false;
        if (!ReadSmallNumber(p, number))
            return false;
    }
    if (*p == L'.') {
        out.bare = false;
        ++p;
        if (*p == L'*')
            return false;
        if (*p >= L'0' && *p <= L'9' && !ReadSmallNumber(p, number))
            return false;
    }
    if (p[0] == L'h' && p[1] == L'h') {
        out.length = LEN_HH;
        p += 2;
    } else if (p[0] == L'l' && p[1] == L'l') {
        out.length = LEN_LL;
        p += 2;
    } else if (*p == L'h') {
        out.length = LEN_H;
        ++p;
    } else if (*p == L'l') {
        out.length = LEN_L;
        ++p;
    } else if (IsOtherLength(*p)) {
        out.length = LEN_OTHER;
        ++p;
    }
    if (out.length != LEN_NONE)
        out.bare = false;
    if (!*p)
        return false;
    out.conversion = *p++;
    return true;
}

bool Fits(const TConversion& c, EFormatArg kind)
{
    const bool shortOrNone = c.length == LEN_NONE || c.length == LEN_H || c.length == LEN_HH;
    const bool unsignedConv = IsUnsignedConversion(c.conversion);
    switch (kind) {
    case FA_INT:
        return shortOrNone && (c.conversion == L'd' || c.conversion == L'i');
    case FA_UINT:
        return shortOrNone && unsignedConv;
    case FA_UINT64:
        return c.length == LEN_LL && unsignedConv;
    case FA_DOUBLE:
        return (c.length == LEN_NONE || c.length == LEN_L) && IsFloatConversion(c.conversion);
    case FA_WSTRING:
        // qv::strf turns only a "%s" right after the percent sign into "%ls"; any other "%...s"
        // would read the wide text as narrow.
        return c.conversion == L's' && (c.length == LEN_L || (c.length == LEN_NONE && c.bare && !c.position));
    }
    return false;
}

// The arguments a format names, for the check that numbered ones leave none out.
class CUsedArguments {
public:
    explicit CUsedArguments(size_t count)
    {
        if (count > 64)
            m_Many.assign(count, false);
    }
    void Mark(size_t index)
    {
        if (m_Many.empty())
            m_Few |= uint64_t(1) << index;
        else
            m_Many[index] = true;
    }
    bool IsMarked(size_t index) const { return m_Many.empty() ? (m_Few >> index) & 1 : m_Many[index]; }

private:
    uint64_t m_Few = 0;
    std::vector<bool> m_Many;
};

} // namespace

bool IsFormatSafe(const qvchar* format, const EFormatArg* kinds, size_t count)
{
    if (!format)
        return false;
    // One pass: every conversion is read and held against its argument as it comes.
    bool any = false, numbered = false;
    size_t next = 0;
    unsigned highest = 0;
    CUsedArguments used(count);
    for (const qvchar* p = format;;) {
        p = std::wcschr(p, L'%');
        if (!p)
            break;
        ++p;
        if (*p == L'%') {
            ++p;
            continue;
        }
        TConversion c;
        if (!ParseConversion(p, c))
            return false;
        if (!any) {
            any = true;
            numbered = c.position != 0;
        }
        if ((c.position != 0) != numbered)
            return false;
        const size_t index = numbered ? c.position - 1 : next++;
        if (index >= count || !Fits(c, kinds[index]))
            return false;
        used.Mark(index);
        highest = std::max(highest, static_cast<unsigned>(index + 1));
    }
    // Numbered arguments: the C library needs every argument up to the highest named one.
    for (unsigned i = 0; i < highest; ++i) {
        if (!used.IsMarked(i))
            return false;
    }
    return true;
}

bool IsFormatSafe(const qvchar* format, const std::vector<EFormatArg>& kinds)
{
    return IsFormatSafe(format, kinds.data(), kinds.size());
}

bool IsFormatSafe(const std::wstring& format, const std::vector<EFormatArg>& kinds)
{
    // A text with an embedded zero character would be cut there by the formatter; check what it sees.
    return IsFormatSafe(format.c_str(), kinds);
}

namespace formatdetail {

bool PutTexts(const qvchar* format, const qvchar* const* texts, size_t count, qvstring& out)
{
    // qv::strf's buffer holds 1023 characters and the closing zero.
    constexpr size_t Longest = 1023;
    // One pass appends as it reads; any other conversion takes back what was appended.
    const size_t start = out.size();
    size_t next = 0;
    for (const qvchar* p = format;;) {
        const qvchar* percent = p;
        while (*percent && *percent != L'%')
            ++percent;
        out.append(p, static_cast<size_t>(percent - p));
        if (!*percent)
            break;
        p = percent + 1;
        if (*p == L'%') {
            out.push_back(L'%');
            ++p;
            continue;
        }
        if (*p == L'l')
            ++p;
        if (*p != L's' || next >= count || !texts[next]) {
            out.resize(start);
            return false;
        }
        out.append(texts[next++]);
        ++p;
    }
    if (out.size() - start > Longest)
        out.resize(start + Longest);
    return true;
}

void ReportRefused(const std::wstring& format)
{
    static std::set<std::wstring> reported;
    if (!reported.insert(format).second)
        return;
    std::wcout << qv::yellow << L"Warning - format text refused, the built-in format is used: " << format
               << qv::eendl;
}

void ReportBadFallback(const qvchar* fallback)
{
    qvassert(L"Built-in format does not fit its arguments: " + std::wstring(fallback ? fallback : L""),
             qv::StrToUnicode(__FILE__), __LINE__);
}

} // namespace formatdetail
