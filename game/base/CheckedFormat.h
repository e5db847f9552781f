#pragma once

// Checked use of a text from the string files as a printf-style format. Such a text is data, not
// code: a stray "%s", "%n" or "%*d" in a translation would make qv::strf read or write memory the
// caller never passed. IsFormatSafe tells whether every conversion of a format takes exactly the
// kind of argument the caller passes at that place; CheckedStrf formats with the text when it
// passes and with the caller's own built-in format when it does not.
//
// Accepted, for an argument of the kind listed:
//   FA_INT     d, i                 (no length, or h, hh)
//   FA_UINT    u, o, x, X           (no length, or h, hh)
//   FA_UINT64  u, o, x, X           (length ll)
//   FA_DOUBLE  f, F, e, E, g, G, a, A (no length, or l)
//   FA_WSTRING a bare "%s" (qv::strf reads it as a wide string), or s with the length l and any
//              flags, width and precision
// with the flags "-+ #0'" and widths and precisions written as numbers below 1024. "%%" is a
// literal percent sign. Everything else is refused: "%n", "*" widths, other lengths and
// conversions, a "%" at the end. A format may use fewer conversions than there are arguments;
// with numbered conversions ("%2$u") every number from 1 to the highest used must appear, all
// conversions must be numbered, and one number may be used more than once with the same kind.

#include "QVLib/qvstring.h"
#include "game/base/CStringResource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

enum EFormatArg : unsigned char {
    FA_INT,
    FA_UINT,
    FA_UINT64,
    FA_DOUBLE,
    FA_WSTRING,
};

// True when format may be handed to qv::strf with arguments of these kinds, in this order.
bool IsFormatSafe(const qvchar* format, const EFormatArg* kinds, size_t count);
bool IsFormatSafe(const qvchar* format, const std::vector<EFormatArg>& kinds);
bool IsFormatSafe(const std::wstring& format, const std::vector<EFormatArg>& kinds);

namespace formatdetail {

template <typename T> constexpr EFormatArg KindOf()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, std::wstring> || std::is_same_v<U, const wchar_t*> ||
                  std::is_same_v<U, wchar_t*>)
        return FA_WSTRING;
    else if constexpr (std::is_floating_point_v<U>)
        return FA_DOUBLE;
    else if constexpr (std::is_same_v<U, unsigned long long> || std::is_same_v<U, unsigned long>) {
        static_assert(sizeof(U) == 8, "64-bit arguments only");
        return FA_UINT64;
    } else if constexpr (std::is_same_v<U, unsigned int> || std::is_same_v<U, unsigned short> ||
                         std::is_same_v<U, unsigned char>)
        return FA_UINT;
    else {
        static_assert(std::is_same_v<U, int> || std::is_same_v<U, short> || std::is_same_v<U, signed char>,
                      "CheckedStrf takes int, unsigned, 64-bit unsigned, floating and wide-string arguments");
        return FA_INT;
    }
}

template <typename T> constexpr bool IsText()
{
    return KindOf<T>() == FA_WSTRING;
}

// The characters a "%ls" conversion takes from a text argument: up to its first zero.
inline const qvchar* TextOf(const std::wstring& text)
{
    return text.c_str();
}
inline const qvchar* TextOf(const qvchar* text)
{
    return text;
}

// What qv::strf gives for a checked format whose every conversion is a plain "%s" or "%ls" (and
// "%%"), each taking the next of texts: the format with the texts put in, cut at 1023 characters.
// Appended to out without the C library's formatter; false (out untouched) when the format holds any other
// conversion or a text is null, and qv::strf must do it.
bool PutTexts(const qvchar* format, const qvchar* const* texts, size_t count, qvstring& out);

// Reports a format text that was refused, once per distinct text, on the console.
void ReportRefused(const std::wstring& format);
// Programmer error: the built-in format does not fit its own arguments.
void ReportBadFallback(const qvchar* fallback);

} // namespace formatdetail

namespace formatdetail {

// Appends the checked format with its arguments put in.
template <typename... A> void AppendChecked(qvstring& out, const qvchar* chosen, const A&... args)
{
    if constexpr (sizeof...(A) > 0 && (IsText<A>() && ...)) {
        const qvchar* const texts[] = {TextOf(args)...};
        if (PutTexts(chosen, texts, sizeof...(A), out))
            return;
    }
    out += qv::strf(chosen, args...);
}

} // namespace formatdetail

// What CheckedStrf gives, appended to out (a message built in one string of the caller's).
template <typename... A>
void AppendCheckedStrf(qvstring& out, const std::wstring& format, const qvchar* fallback, const A&... args)
{
    static constexpr EFormatArg kinds[sizeof...(A) + 1] = {formatdetail::KindOf<A>()..., FA_INT};
    const qvchar* chosen = format.c_str();
    if (!IsFormatSafe(chosen, kinds, sizeof...(A))) {
        formatdetail::ReportRefused(format);
        if (!IsFormatSafe(fallback, kinds, sizeof...(A))) {
            formatdetail::ReportBadFallback(fallback);
            return;
        }
        chosen = fallback;
    }
    formatdetail::AppendChecked(out, chosen, args...);
}

// A table text used as a format at one place of the code, every time with arguments of the same
// kinds: the text is looked up and checked again only when the table has changed since it passed.
class CTableFormat {
public:
    explicit CTableFormat(const wchar_t* id) : m_Text(id) {}

    template <typename... A>
    void Append(qvstring& out, CStringResource& table, const qvchar* fallback, const A&... args)
    {
        static constexpr EFormatArg kinds[sizeof...(A) + 1] = {formatdetail::KindOf<A>()..., FA_INT};
        const std::wstring& format = m_Text.Get(table);
        if (m_Passed != &format || m_Kinds != kinds || m_Generation != table.GetGeneration()) {
            m_Passed = nullptr;
            if (!m_Text.IsEntry() || !IsFormatSafe(format.c_str(), kinds, sizeof...(A))) {
                AppendCheckedStrf(out, format, fallback, args...);
                return;
            }
            m_Passed = &format;
            m_Kinds = kinds;
            m_Generation = table.GetGeneration();
        }
        formatdetail::AppendChecked(out, format.c_str(), args...);
    }

private:
    CTableText m_Text;
    // The text that passed for those kinds while the table had that generation.
    const std::wstring* m_Passed = nullptr;
    const EFormatArg* m_Kinds = nullptr;
    uint64_t m_Generation = 0;
};

// qv::strf with format when its conversions fit the arguments' types, else with fallback (the
// caller's built-in format, which must fit them; a refused format is reported once on the console).
// Messages made only of texts are put together directly, with the same result.
template <typename... A> qvstring CheckedStrf(const std::wstring& format, const qvchar* fallback, const A&... args)
{
    qvstring out;
    AppendCheckedStrf(out, format, fallback, args...);
    return out;
}
