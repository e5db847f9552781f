/*
 * Converts, formats, compares and parses the library's wide text. Conversions and case mapping
 * fetch their facets from the StringSettings locale at each call, while the isw functions and
 * wcscasecmp follow the C library's own locale, so the two can disagree when set differently. strf
 * and strf_c end in vstrf, which writes into one static buffer and copies the result out, so
 * formatting must stay on one thread at a time.
 */
#include "QVLib/qvstring.h"

#include "QVLib/StringSettings.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <locale>
#include <sstream>

namespace qv {

namespace {

typedef std::codecvt<wchar_t, char, std::mbstate_t> WideCodecvt;

const WideCodecvt& Codecvt()
{
    return std::use_facet<WideCodecvt>(StringSettings::Get().GetLocale());
}

const std::ctype<wchar_t>& Ctype()
{
    return std::use_facet<std::ctype<wchar_t>>(StringSettings::Get().GetLocale());
}

qvchar g_FormatBuffer[1024];

bool IsNarrowSpace(qvchar c)
{
    // std::isspace is defined only for unsigned char values and EOF, so the range is tested first.
    // A wide space above 255 thus counts as text for is_string_empty.
    return c >= 0 && c <= 255 && std::isspace(static_cast<int>(c)) != 0;
}

} // namespace

qvstring StrToUnicode(const std::string& text)
{
    if (text.empty())
        return qvstring();
    const WideCodecvt& cvt = Codecvt();
    // One character per byte is the most any locale can give.
    qvstring out(text.size(), L'\0');
    std::mbstate_t state = std::mbstate_t();
    const char* fromNext = nullptr;
    wchar_t* toNext = nullptr;
    std::codecvt_base::result r = cvt.in(state, text.data(), text.data() + text.size(), fromNext,
                                         &out[0], &out[0] + out.size(), toNext);
    if (r == std::codecvt_base::noconv)
        return qvstring(text.begin(), text.end());
    // Text that ends inside a multi-byte character does not give ok and is refused as a whole
    // rather than returned cut short.
    if (r != std::codecvt_base::ok || fromNext != text.data() + text.size())
        return qvstring();
    // Multi-byte text fills fewer characters than it has bytes: a UTF-8 letter of two bytes leaves
    // toNext one past the start, and the size shrinks from 2 to 1.
    out.resize(static_cast<size_t>(toNext - out.data()));
    return out;
}

std::string UnicodeToStr(const qvstring& text)
{
    if (text.empty())
        return std::string();
    const WideCodecvt& cvt = Codecvt();
    std::string out(text.size(), '\0');
    std::mbstate_t state = std::mbstate_t();
    const wchar_t* from = text.data();
    const wchar_t* fromEnd = text.data() + text.size();
    size_t done = 0;
    // Each round resumes where the last one stopped, with the same conversion state. Three
    // characters of two bytes each start with 3 bytes of room: the first round writes one
    // character, done becomes 2, the buffer grows to 3 * 2 + 16 = 22, and the next round brings
    // done to 6.
    for (;;) {
        const wchar_t* fromNext = nullptr;
        char* toNext = nullptr;
        std::codecvt_base::result r =
            cvt.out(state, from, fromEnd, fromNext, &out[0] + done, &out[0] + out.size(), toNext);
        if (r == std::codecvt_base::noconv) {
            std::string narrow;
            narrow.reserve(text.size());
            for (wchar_t c : text)
                narrow.push_back(static_cast<char>(c));
            return narrow;
        }
        const bool progress = fromNext != from || toNext != out.data() + done;
        done = static_cast<size_t>(toNext - out.data());
        from = fromNext;
        if (r == std::codecvt_base::error)
            return std::string();
        if (from == fromEnd && r == std::codecvt_base::ok)
            break;
        // Each enlargement leaves at least 16 bytes free, so a second round in a row without
        // progress ends the loop.
        if (!progress && out.size() - done >= 16)
            return std::string(); // stuck with ample room: not convertible
        // Multi-byte locales need more room than one byte per character.
        out.resize(out.size() * 2 + 16);
    }
    out.resize(done);
    return out;
}

qvstring vstrf(const qvchar* format, va_list args)
{
    qvstring rewritten;
    const size_t len = std::wcslen(format);
    rewritten.reserve(len * 2);
    for (size_t i = 0; i < len; ++i) {
        // A wide printf reads a plain "%s" as 8-bit text, so "ls" replaces an "s" right after a
        // '%', which is already copied: "%s: %5s" becomes "%ls: %5s".
        if (format[i] == L's' && i > 0 && format[i - 1] == L'%')
            rewritten += L"ls";
        else
            rewritten += format[i];
    }
    const size_t size = sizeof(g_FormatBuffer) / sizeof(g_FormatBuffer[0]);
    // The zeros at both ends keep the buffer terminated whether vswprintf writes nothing, fits its
    // text or runs out of room.
    g_FormatBuffer[0] = 0;
    std::vswprintf(g_FormatBuffer, size, rewritten.c_str(), args);
    g_FormatBuffer[size - 1] = 0;
    return qvstring(g_FormatBuffer);
}

qvstring strf_c(const qvchar* format, ...)
{
    va_list args;
    va_start(args, format);
    qvstring result = vstrf(format, args);
    va_end(args);
    return result;
}

int qvwprintf_c(const qvchar* format, ...)
{
    // This format skips the rewriting in vstrf and goes to the narrow vfprintf, where a bare "%s"
    // takes 8-bit text and wide text needs "%ls". A format the locale cannot convert becomes ""
    // and prints nothing.
    const std::string narrow = UnicodeToStr(format);
    va_list args;
    va_start(args, format);
    const int r = std::vfprintf(stdout, narrow.c_str(), args);
    va_end(args);
    return r;
}

bool equals(const qvchar* a, const qvchar* b, bool caseSensitive)
{
    if (!a)
        a = L"";
    if (!b)
        b = L"";
    return caseSensitive ? std::wcscmp(a, b) == 0 : ::wcscasecmp(a, b) == 0;
}

// The string overloads compare C strings, so two texts that differ only after an embedded null are
// equal.
bool equals(const qvstring& a, const qvchar* b, bool caseSensitive) { return equals(a.c_str(), b, caseSensitive); }
bool equals(const qvchar* a, const qvstring& b, bool caseSensitive) { return equals(a, b.c_str(), caseSensitive); }
bool equals(const qvstring& a, const qvstring& b, bool caseSensitive)
{
    return equals(a.c_str(), b.c_str(), caseSensitive);
}
bool differs(const qvstring& a, const qvchar* b, bool caseSensitive) { return !equals(a, b, caseSensitive); }
bool differs(const qvchar* a, const qvstring& b, bool caseSensitive) { return !equals(a, b, caseSensitive); }
bool differs(const qvstring& a, const qvstring& b, bool caseSensitive) { return !equals(a, b, caseSensitive); }
bool differs(const qvchar* a, const qvchar* b, bool caseSensitive) { return !equals(a, b, caseSensitive); }

bool contains(const qvstring& haystack, const qvstring& needle, bool caseSensitive)
{
    if (needle.empty())
        return true;
    if (caseSensitive)
        return haystack.find(needle) != qvstring::npos;
    return lcase_impl(haystack).find(lcase_impl(needle)) != qvstring::npos;
}

bool contains(const qvstring& haystack, const qvchar* needle, bool caseSensitive)
{
    return contains(haystack, qvstring(needle ? needle : L""), caseSensitive);
}

namespace {
bool SameCharNoCase(qvchar a, qvchar b)
{
    const qvchar sa[2] = {a, 0};
    const qvchar sb[2] = {b, 0};
    return ::wcscasecmp(sa, sb) == 0;
}

// Whether s holds the text at the start (atEnd false) or at the end, compared
// character by character without case; a null text counts as "".
bool HasAffix(const qvstring& s, const qvchar* text, bool atEnd)
{
    if (!text)
        return true;
    const size_t n = std::wcslen(text);
    if (s.size() < n)
        return false;
    // The length test above keeps this subtraction from wrapping below zero. For "save.XML" and
    // ".xml" base is 8 - 4 = 4, and the last four characters are compared.
    const size_t base = atEnd ? s.size() - n : 0;
    for (size_t i = 0; i < n; ++i)
        if (!SameCharNoCase(s[base + i], text[i]))
            return false;
    return true;
}
} // namespace

bool begins_with(const qvstring& s, const qvchar* prefix) { return HasAffix(s, prefix, false); }

bool ends_with(const qvstring& s, const qvchar* suffix) { return HasAffix(s, suffix, true); }

bool is_blank(const qvstring& s)
{
    for (qvchar c : s)
        if (!std::iswspace(static_cast<wint_t>(c)))
            return false;
    return true;
}

uint32_t val(const qvchar* text)
{
    if (!text)
        return 0;
    const qvchar* p = text;
    while (std::iswspace(static_cast<wint_t>(*p)))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        ++p;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        magnitude = magnitude * 10u + static_cast<uint64_t>(*p - L'0');
        // The clamp keeps magnitude within 32 bits, so the next multiplication by 10 fits in 64
        // bits however many digits follow.
        if (magnitude > 0xFFFFFFFFu) {
            overflow = true;
            magnitude = 0xFFFFFFFFu;
        }
    }
    // Tested before the sign, so "-99999999999" gives 4294967295 too; negating the clamped value
    // would give 1. Without overflow "-5" gives 4294967291.
    if (overflow)
        return 0xFFFFFFFFu;
    const uint32_t v = static_cast<uint32_t>(magnitude);
    return negative ? 0u - v : v;
}

uint64_t val64(const qvchar* text)
{
    if (!text)
        return 0;
    return std::wcstoull(text, nullptr, 10);
}

// Wraps where val saturates: "4294967297" gives 1 here and 4294967295 there.
uint64_t ival64(const qvchar* text) { return val64(text) & 0xFFFFFFFFull; }

uint64_t _qvwcstoui64(const qvchar* text, qvchar**, int) { return val64(text); }

uint64_t _qvstrtoui64(const char* text, char**, int)
{
    if (!text)
        return 0;
    return std::strtoull(text, nullptr, 10);
}

float _qvwtof(const qvchar* text)
{
    std::wistringstream in(text ? text : L"");
    // The classic locale fixes the point as the decimal sign whatever the global locale says;
    // otherwise "1.5" could read as 1.
    in.imbue(std::locale::classic());
    float v = 0;
    in >> v;
    return v;
}

float _qvatof(const char* text)
{
    std::istringstream in(text ? text : "");
    in.imbue(std::locale::classic());
    float v = 0;
    in >> v;
    return v;
}

qvstring slash(const qvstring& path, bool)
{
    if (path.empty() || path.back() == L'/' || path.back() == L'\\')
        return path;
    return path + L'/';
}

int get_number_form(int n)
{
    if (n == 1)
        return 0;
    const int r = n % 10;
    // A plain 1 has returned above; here 3 and 21 give 1, while 5 and 10 give 2.
    return (r >= 1 && r <= 4) ? 1 : 2;
}

qvstring up_first(const qvstring& s)
{
    qvstring r = s;
    if (!r.empty())
        r[0] = Ctype().toupper(r[0]);
    return r;
}

qvstring ucase_impl(const qvstring& s)
{
    qvstring r = s;
    if (!r.empty())
        Ctype().toupper(&r[0], &r[0] + r.size());
    return r;
}

qvstring lcase_impl(const qvstring& s)
{
    qvstring r = s;
    if (!r.empty())
        Ctype().tolower(&r[0], &r[0] + r.size());
    return r;
}

bool is_string_empty(const qvchar* p)
{
    if (!p)
        return true;
    for (; *p; ++p)
        if (!IsNarrowSpace(*p))
            return false;
    return true;
}

bool isalpha(qvchar c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool isalnum(qvchar c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }

std::vector<qvstring> divide_string(const qvstring& s, qvchar separator)
{
    std::vector<qvstring> pieces;
    qvstring current;
    for (qvchar c : s) {
        if (c == separator) {
            pieces.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // An empty text gives no pieces, "a" gives one, and "a,b," split at ',' gives "a", "b" and "",
    // because the separators have already stored pieces.
    if (!current.empty() || !pieces.empty())
        pieces.push_back(current);
    return pieces;
}

namespace {
// Truncates a non-negative single-precision value to 64 bits; negative or
// out-of-range values saturate.
uint64_t TruncToU64(float r)
{
    // Written as a negated comparison so that NaN also gives 0.
    if (!(r > 0.0f))
        return 0;
    // The limit is 2^64; converting a float that large to uint64_t is undefined, so it saturates
    // first.
    if (r >= 18446744073709551616.0f)
        return UINT64_MAX;
    return static_cast<uint64_t>(r);
}
} // namespace

void fmultiply(unsigned short* v, float f)
{
    // Adding 0.5 before truncation rounds halves up: 3 * 1.5 + 0.5 gives 5. A product such as
    // 65535 * 2 is stored as 65535.
    const float r = static_cast<float>(*v) * f + 0.5f;
    const uint64_t t = TruncToU64(r);
    *v = t > 65535u ? 65535u : static_cast<unsigned short>(t);
}

unsigned int fmultiply(unsigned int v, float f)
{
    const float r = static_cast<float>(v) * f + 0.5f;
    const uint64_t t = TruncToU64(r);
    return t > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(t);
}

} // namespace qv
