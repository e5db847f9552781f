#pragma once

// Wide text of the library: the character and string types, conversions between
// 8-bit and wide text through the working locale, printf-style formatting,
// comparisons, number parsing and a few small helpers. Everything here is
// stateless except the formatting buffer of strf (one process-wide array).

#include <cstdarg>
#include <cstdint>
#include <stack>
#include <string>
#include <vector>

typedef wchar_t qvchar;
typedef std::wstring qvstring;
#define qvT(x) L##x

namespace qv {

namespace detail {
// Turns an argument of a variadic formatting call into something that may pass
// through "...": library strings become their C strings, anything else stays.
inline const qvchar* fmtarg(const qvstring& s) { return s.c_str(); }
inline const char* fmtarg(const std::string& s) { return s.c_str(); }
template <typename T> const T& fmtarg(const T& v) { return v; }
} // namespace detail

// 8-bit <-> wide through the working locale's codecvt facet; "" on a conversion error.
qvstring StrToUnicode(const std::string& text);
std::string UnicodeToStr(const qvstring& text);

// printf-style formatting of a wide format into a buffer of 1024 characters:
// a bare "%s" takes a wide string, "%ls" too; "%-20s" and other "%...s" forms
// with flags or width take 8-bit strings. Output beyond 1023 characters is cut.
qvstring strf_c(const qvchar* format, ...);
qvstring vstrf(const qvchar* format, va_list args);

template <typename... A> qvstring strf(const qvchar* format, const A&... args)
{
    return strf_c(format, detail::fmtarg(args)...);
}
template <typename... A> qvstring strf(const qvstring& format, const A&... args)
{
    return strf_c(format.c_str(), detail::fmtarg(args)...);
}

// Narrow formatted output on stdout; the wide format is narrowed first. Text of
// the caller's own goes through "%ls", never as the format. Returns what vfprintf returns.
int qvwprintf_c(const qvchar* format, ...);
template <typename... A> int qvwprintf(const qvchar* format, const A&... args)
{
    return qvwprintf_c(format, detail::fmtarg(args)...);
}

// Comparisons; the bool is true for a case-sensitive comparison. A null C string
// counts as "".
bool equals(const qvstring& a, const qvchar* b, bool caseSensitive);
bool equals(const qvchar* a, const qvstring& b, bool caseSensitive);
bool equals(const qvstring& a, const qvstring& b, bool caseSensitive);
bool equals(const qvchar* a, const qvchar* b, bool caseSensitive);
bool differs(const qvstring& a, const qvchar* b, bool caseSensitive);
bool differs(const qvchar* a, const qvstring& b, bool caseSensitive);
bool differs(const qvstring& a, const qvstring& b, bool caseSensitive);
bool differs(const qvchar* a, const qvchar* b, bool caseSensitive);

// Substring search; without case sensitivity both sides are lower-cased with the
// working locale. An empty needle is always found.
bool contains(const qvstring& haystack, const qvstring& needle, bool caseSensitive);
bool contains(const qvstring& haystack, const qvchar* needle, bool caseSensitive);
// Case-insensitive prefix and suffix tests; a null C string counts as "".
bool begins_with(const qvstring& s, const qvchar* prefix);
bool ends_with(const qvstring& s, const qvchar* suffix);
// True when s holds nothing but white space (also when it is empty).
bool is_blank(const qvstring& s);

// Number parsing; text without a number gives 0.
uint32_t val(const qvchar* text);         // saturates at 4294967295, '-' wraps modulo 2^32
uint64_t val64(const qvchar* text);       // saturates at 2^64-1, '-' wraps modulo 2^64
uint64_t ival64(const qvchar* text);      // low 32 bits of val64, zero-extended
uint64_t _qvwcstoui64(const qvchar* text, qvchar** end, int base); // decimal; end untouched
uint64_t _qvstrtoui64(const char* text, char** end, int base);
float _qvwtof(const qvchar* text);        // "C" numeric form, stops at the first bad character
float _qvatof(const char* text);

// The path with '/' appended unless it is empty or ends with a separator.
qvstring slash(const qvstring& path, bool unused = true);
// Plural form index: 0 for 1, 1 when n % 10 is 1..4, else 2.
int get_number_form(int n);
qvstring up_first(const qvstring& s);
qvstring ucase_impl(const qvstring& s);
qvstring lcase_impl(const qvstring& s);
template <typename S> S ucase(const S& s) { return ucase_impl(s); }
template <typename S> S lcase(const S& s) { return lcase_impl(s); }
// True for null, "" and white space only (codes 0..255).
bool is_string_empty(const qvchar* p);
bool isalpha(qvchar c);
bool isalnum(qvchar c);
// Every separator ends a piece; a trailing empty piece only when others came before.
std::vector<qvstring> divide_string(const qvstring& s, qvchar separator);

// Moves src onto dst in reverse order; src ends empty.
template <typename T> void swap_stacks(std::stack<T>& dst, std::stack<T>& src)
{
    while (!src.empty()) {
        dst.push(src.top());
        src.pop();
    }
}
// Pushes src's elements onto dst in src's bottom-to-top order; src is kept.
template <typename T> void copy_stacks(std::stack<T>& dst, std::stack<T>& src)
{
    std::stack<T> tmp;
    swap_stacks(tmp, src);
    while (!tmp.empty()) {
        dst.push(tmp.top());
        src.push(tmp.top());
        tmp.pop();
    }
}

// Rounded, saturated products of an integer and a non-negative factor.
void fmultiply(unsigned short* v, float f);
unsigned int fmultiply(unsigned int v, float f);

inline void qvusearg(const void*) {}

} // namespace qv
