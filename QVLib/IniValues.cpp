// The typed readers of CIniFile: every reader turns its default into text
// first, so a missing key goes through the same checks as a stored value.

#include "QVLib/IniFile.h"

#include <charconv>
#include <cwchar>
#include <limits>
#include <locale>

#include "QVLib/CException.h"
#include "QVLib/CVariant.h"
#include "QVLib/StringSettings.h"

namespace qv {

namespace {

// FailType appends one of these to the key when the characters are valid but the number is out of
// range; wrong characters get no such suffix.
constexpr const qvchar* kTooHighUChar = qvT(" (too high numeric value for unsigned char variable");
constexpr const qvchar* kTooHighUShort = qvT(" (too high numeric value for unsigned short variable");
constexpr const qvchar* kTooHighUInt = qvT(" (too high numeric value for unsigned int variable");
constexpr const qvchar* kTooHighInt = qvT(" (too high numeric value for signed int variable");
constexpr const qvchar* kTooLowInt = qvT(" (too low numeric value for signed int variable");

bool IsDigit(qvchar c) { return c >= qvT('0') && c <= qvT('9'); }

// Digits only, or digits and "|" with flags.
bool IsUnsignedText(const qvstring& text, bool flags)
{
    for (qvchar c : text) {
        // The test is per character, so "1|2" passes with flags and fails without them, while a
        // sign, a blank or a quotation mark fails in both modes.
        if (!IsDigit(c) && !(flags && c == qvT('|')))
            return false;
    }
    return true;
}

// Digits, saturating well above every 32-bit bound.
uint64_t ParseDigits(const qvstring& text, size_t from)
{
    uint64_t n = 0;
    for (size_t i = from; i < text.size(); ++i) {
        // The callers have already checked the characters; anything but a digit would give a
        // meaningless number here.
        n = n * 10u + static_cast<uint64_t>(text[i] - qvT('0'));
        // Stopping at 2^40 keeps the multiplication far from 64-bit overflow, so a text of any
        // length still ends up above the int range and is refused instead of wrapping into it.
        if (n > (uint64_t(1) << 40))
            return uint64_t(1) << 40;
    }
    return n;
}

// The defaults are turned into text for every value read: written here without a stream (one
// stream per value was most of a table's loading time), exactly as the classic locale writes them.
qvstring Widened(const char* first, const char* last)
{
    // Each char becomes one wide character, which is correct for the plain ASCII that to_chars
    // writes but not for encoded text.
    return qvstring(first, last);
}

// Numbers are always written with "." as the decimal point.
qvstring FormatFloat(float value)
{
    // The largest float has 39 digits before the point, so the sign, the point and two decimals
    // fit easily; the result code is therefore not tested.
    char text[64];
    // Two decimals are kept, so a missing key returns its default rounded: 0.333 becomes "0.33"
    // and is read back as 0.33.
    const std::to_chars_result end = std::to_chars(text, text + sizeof(text), static_cast<double>(value),
                                                   std::chars_format::fixed, 2);
    return Widened(text, end.ptr);
}

template <typename T> qvstring FormatInteger(T value, int base = 10)
{
    // Enough for 64 bits in base 10 (20 characters) or 16; base 2 could need 64 and would not fit.
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof(text), value, base);
    return Widened(text, end.ptr);
}

template <typename T> qvstring FormatUnsigned(T value)
{
    // Widening first lets one FormatInteger instantiation serve the unsigned types of every size.
    return FormatInteger(static_cast<unsigned long long>(value));
}

} // namespace

void CIniFile::FailType(const qvstring& key, const qvchar* rangeText, const qvchar* function) const
{
    qvstring message = qvT("Invalid type: ") + key;
    if (rangeText)
        message += rangeText;
    // The position comes from the last lookup, so a reader must fail before it looks up another
    // key.
    FailAtValue(message, __LINE__, function);
}

// Shared body of the unsigned readers. The characters are checked before the conversion, and the
// range before the narrowing cast, so the cast cannot drop bits. The bound is exclusive; 0 means
// no range test and selects the 64-bit conversion.
template <typename T>
T CIniFile::ReadUnsigned(const qvstring& key, const qvstring& section, T defaultValue, bool flags, uint64_t bound,
                         const qvchar* rangeText)
{
    qvstring raw;
    GetValue(key, section, raw, FormatUnsigned(defaultValue));
    if (!IsUnsignedText(raw, flags))
        FailType(key, nullptr);
    const uint64_t n = flags ? GetFlagsValue(raw) : (bound ? val(raw.c_str()) : val64(raw.c_str()));
    if (bound && n >= bound)
        FailType(key, rangeText);
    return static_cast<T>(n);
}

bool CIniFile::GetValue(const qvstring& key, const qvstring& section, bool defaultValue)
{
    qvstring raw;
    GetValue(key, section, raw, defaultValue ? qvT("1") : qvT("0"));
    // The raw text is compared whole, so "true" or "01" is an invalid type.
    if (raw == qvT("1"))
        return true;
    if (raw == qvT("0"))
        return false;
    FailType(key, nullptr);
}

unsigned char CIniFile::GetValue(const qvstring& key, const qvstring& section, unsigned char defaultValue, bool flags)
{
    return ReadUnsigned(key, section, defaultValue, flags, 255u, kTooHighUChar);
}

unsigned short CIniFile::GetValue(const qvstring& key, const qvstring& section, unsigned short defaultValue,
                                  bool flags)
{
    return ReadUnsigned(key, section, defaultValue, flags, 65535u, kTooHighUShort);
}

unsigned int CIniFile::GetValue(const qvstring& key, const qvstring& section, unsigned int defaultValue, bool flags)
{
    return ReadUnsigned(key, section, defaultValue, flags, 4294967295u, kTooHighUInt);
}

unsigned long long CIniFile::GetValue(const qvstring& key, const qvstring& section, unsigned long long defaultValue,
                                      bool flags)
{
    // The plain form reads the full 64-bit range; there is no range test.
    return ReadUnsigned(key, section, defaultValue, flags, 0u, nullptr);
}

int CIniFile::GetValue(const qvstring& key, const qvstring& section, int defaultValue, bool flags)
{
    qvstring raw;
    GetValue(key, section, raw, FormatInteger(defaultValue));

    int64_t n = 0;
    if (flags) {
        if (!IsUnsignedText(raw, true))
            FailType(key, nullptr);
        const uint64_t sum = GetFlagsValue(raw);
        // The clamp keeps a huge sum from turning negative in the signed cast; the test below then
        // refuses it.
        n = sum >= 2147483647u ? int64_t(2147483647) : static_cast<int64_t>(sum);
    } else {
        // A minus sign is accepted only as the first character and only without flags.
        const bool negative = !raw.empty() && raw[0] == qvT('-');
        for (size_t i = negative ? 1 : 0; i < raw.size(); ++i) {
            if (!IsDigit(raw[i]))
                FailType(key, nullptr);
        }
        const int64_t magnitude = static_cast<int64_t>(ParseDigits(raw, negative ? 1 : 0));
        n = negative ? -magnitude : magnitude;
    }
    if (n >= 2147483647)
        FailType(key, kTooHighInt);
    // Both limits are themselves refused, so the values read run from -2147483646 or, on the low
    // side, -2147483647 up to 2147483646.
    if (n <= -2147483647 - int64_t(1))
        FailType(key, kTooLowInt);
    return static_cast<int>(n);
}

float CIniFile::GetValue(const qvstring& key, const qvstring& section, float defaultValue, bool localePoint)
{
    qvchar point = qvT('.');
    // This is the monetary decimal point of the working locale, which can differ from the numeric
    // one.
    if (localePoint)
        point = std::use_facet<std::moneypunct<qvchar>>(StringSettings::Get().GetLocale()).decimal_point();

    // The default is written with the point the reader accepts, so that a
    // missing key reads as its default.
    qvstring defaultText = FormatFloat(defaultValue);
    // FormatFloat writes ".", which the check below would refuse under a locale whose point is
    // ",".
    for (qvchar& c : defaultText) {
        if (c == qvT('.'))
            c = point;
    }
    qvstring raw;
    GetValue(key, section, raw, defaultText);

    qvstring text = raw;
    for (qvchar& c : text) {
        if (IsDigit(c))
            continue;
        const bool allowed = localePoint ? c == point : (c == qvT('.') || c == qvT(','));
        if (!allowed)
            FailType(key, nullptr);
        // Whichever point was accepted becomes "." before the conversion: "1,5" turns into "1.5".
        c = qvT('.');
    }
    return _qvwtof(text.c_str());
}

unsigned int CIniFile::GetHexColorValue(const qvstring& key, const qvstring& section, unsigned int defaultValue)
{
    qvstring raw;
    // The default takes the "#" form, so it goes through the hexadecimal branch: 255 is written as
    // "#ff".
    GetValue(key, section, raw, qvT('#') + FormatInteger(defaultValue, 16));

    unsigned long n = 0;
    // The prefix alone chooses the base: "#10" gives 16 and "10" gives 10. Conversion stops at the
    // first character that is no digit of that base.
    if (!raw.empty() && raw[0] == qvT('#'))
        n = std::wcstoul(raw.c_str() + 1, nullptr, 16);
    else
        n = std::wcstoul(raw.c_str(), nullptr, 10);
    // The reader's own name is passed because FailType would otherwise report GetValue.
    if (n >= 4294967295ul)
        FailType(key, kTooHighUInt, qvT("GetHexColorValue"));
    return static_cast<unsigned int>(n);
}

uint64_t CIniFile::GetFlagsValue(const qvstring& text)
{
    uint64_t sum = 0;
    bool first = true;
    uint64_t previous = 0;
    for (const qvstring& piece : divide_string(text, qvT('|'))) {
        const uint64_t n = val64(piece.c_str());
        // The numbers are added, not combined bitwise, and only neighbours are compared: "1|2|2|4"
        // gives 7, but "1|2|1" gives 4.
        if (first || n != previous)
            sum += n;
        previous = n;
        first = false;
    }
    return sum;
}

void CIniFile::ReadValue(const qvstring& key, const qvstring& section, CVariant& value, bool flags)
{
    // The type of the converted default selects the GetValue overload, so each conversion must
    // match its case. The variant is assigned only after the reader returns; if it throws, the old
    // value stays.
    switch (value.GetType()) {
    case 0:
    case 1:
        value = CVariant(GetValue(key, section, value.ToString()));
        break;
    case 2:
        value = CVariant(GetValue(key, section, value.ToBool()));
        break;
    case 3:
        value = CVariant(GetValue(key, section, value.ToInt(), flags));
        break;
    case 4:
        value = CVariant(GetValue(key, section, value.ToUChar(), flags));
        break;
    case 5:
        value = CVariant(GetValue(key, section, value.ToWord(), flags));
        break;
    case 6:
        value = CVariant(GetValue(key, section, value.ToDWord(), flags));
        break;
    case 7:
        // The cast names the overload's exact type, since a 64-bit integer may be a different type
        // of the same size and match no overload exactly.
        value = CVariant(GetValue(key, section, static_cast<unsigned long long>(value.ToDWord64()), flags));
        break;
    case 8:
        // The last argument is localePoint, not flags: both "." and "," are accepted here whatever
        // the locale.
        value = CVariant(GetValue(key, section, value.ToFloat(), false));
        break;
    // Other types are left unchanged, without a lookup or an error.
    default:
        break;
    }
}

} // namespace qv
