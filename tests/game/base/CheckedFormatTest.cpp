#include "game/base/CheckedFormat.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

class CaptureOut {
public:
    CaptureOut() : m_Old(std::wcout.rdbuf(m_Buffer.rdbuf())) {}
    ~CaptureOut() { std::wcout.rdbuf(m_Old); }
    std::wstring Text() const { return m_Buffer.str(); }

private:
    std::wostringstream m_Buffer;
    std::wstreambuf* m_Old;
};

const std::vector<EFormatArg> Date = {FA_UINT, FA_UINT, FA_UINT, FA_UINT, FA_UINT};

TEST(CheckedFormatTest, ConversionsAgainstKinds)
{
    struct Row {
        const wchar_t* format;
        std::vector<EFormatArg> kinds;
        bool safe;
    };
    const Row rows[] = {
        // The shipped date formats, and flags, widths and short lengths on the expected conversion.
        {L"%u-%02u-%02u %02u:%02u", Date, true},
        {L"%u.%02u.%02u %02u:%02u", Date, true},
        {L"%-5u|%+3u|% u|%#x|%'10u", Date, true},
        {L"%hu %hhu %o %X %.3u", Date, true},
        {L"no conversions at all, 100%% sure", Date, true},
        {L"", {}, true},
        {L"%u", Date, true}, // fewer conversions than arguments
        {L"%d %i", {FA_INT, FA_INT}, true},
        {L"%llu %llx", {FA_UINT64, FA_UINT64}, true},
        {L"%.2f %e %lg", {FA_DOUBLE, FA_DOUBLE, FA_DOUBLE}, true},
        {L"%s and %ls, %-20ls, %.3ls", {FA_WSTRING, FA_WSTRING, FA_WSTRING, FA_WSTRING}, true},
        // Numbered conversions may put the arguments in another order.
        {L"%3$02u.%2$02u.%1$u %4$02u:%5$02u", Date, true},
        {L"%2$ls %1$d %2$ls", {FA_INT, FA_WSTRING}, true},

        // More conversions than arguments, or kinds in the wrong order.
        {L"%u-%u-%u %u:%u:%u", Date, false},
        {L"%u", {}, false},
        {L"%u %ls", {FA_WSTRING, FA_UINT}, false},
        // Conversions that read or write what was never passed.
        {L"%u-%02u-%02u %02u:%02u%n", Date, false},
        {L"%n", {FA_INT}, false},
        {L"%s-%02u-%02u %02u:%02u", Date, false},
        {L"%u-%02u-%02u %02u:%p", Date, false},
        {L"%*u", Date, false},
        {L"%.*u", Date, false},
        {L"%lu %u", Date, false},
        {L"%llu", Date, false},
        {L"%zu %ju %Lu", Date, false},
        {L"%c", Date, false},
        {L"%f", Date, false},
        {L"%d", {FA_UINT}, false},
        {L"%u", {FA_INT}, false},
        {L"%u", {FA_UINT64}, false},
        {L"%lf", {FA_INT}, false},
        // Wide texts: only a bare "%s" is widened by qv::strf; "%-20s" would read the text as narrow.
        {L"%-20s", {FA_WSTRING}, false},
        {L"%.3s", {FA_WSTRING}, false},
        {L"%1$s", {FA_WSTRING}, false},
        {L"%hs", {FA_WSTRING}, false},
        {L"%S", {FA_WSTRING}, false},
        // Malformed or unbounded conversions.
        {L"50%", Date, false},
        {L"%02", Date, false},
        {L"%l", Date, false},
        {L"%99999u", Date, false},
        {L"%1024u", Date, false},
        {L"%1023u", Date, true},
        {L"%.5000u", Date, false},
        {L"%0$u", Date, false},
        {L"%6$u", Date, false},
        {L"%2$u", Date, false},         // the first argument is never named
        {L"%1$u %u", Date, false},      // numbered and plain mixed
        {L"%u %2$u", Date, false},
        {L"%m", Date, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.format));
        EXPECT_EQ(row.safe, IsFormatSafe(row.format, row.kinds));
        EXPECT_EQ(row.safe, IsFormatSafe(std::wstring(row.format), row.kinds));
    }
    EXPECT_FALSE(IsFormatSafe(static_cast<const qvchar*>(nullptr), Date));
}

TEST(CheckedFormatTest, FormatsWithTheTextOrTheFallback)
{
    CaptureOut out;
    EXPECT_EQ(L"7/03", CheckedStrf(L"%u/%02u", L"%u-%u", 7u, 3u));
    EXPECT_EQ(L"03.7", CheckedStrf(L"%2$02u.%1$u", L"%u-%u", 7u, 3u));
    EXPECT_EQ(L"hero: -4 1.5 18446744073709551615",
              CheckedStrf(L"%ls: %d %.1f %llu", L"", std::wstring(L"hero"), -4, 1.5, ~0ull));
    EXPECT_EQ(L"", out.Text()) << "accepted formats are not reported";

    EXPECT_EQ(L"7-3", CheckedStrf(L"%s/%n", L"%u-%u", 7u, 3u));
    EXPECT_EQ(L"7-3", CheckedStrf(L"%s/%n", L"%u-%u", 7u, 3u));
    // Small unsigned types are passed as unsigned numbers, signed ones as int.
    EXPECT_EQ(L"65535 -1", CheckedStrf(L"%u %d", L"", static_cast<uint16_t>(65535), static_cast<short>(-1)));
    EXPECT_EQ(L"x", CheckedStrf(L"%d", L"x", static_cast<unsigned char>(1)));
    const std::wstring text = out.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"%s/%n")) << qv::UnicodeToStr(text);
    EXPECT_EQ(text.find(L"%s/%n"), text.rfind(L"%s/%n")) << "a refused text is reported once";
}

// A table format kept at one place of the code is checked again whenever its table changes: a text
// replaced by a bad one is refused at once, and the kinds of another place are checked for themselves.
TEST(CheckedFormatTest, KeptTableFormatIsCheckedAgainAfterAChange)
{
    CaptureOut out;
    CStringResource table;
    table.AddString(L"%s hits %s", L"STR_GAME_MSG_MON_ATTACKS");
    CTableFormat kept(L"STR_GAME_MSG_MON_ATTACKS");
    const std::wstring bat = L"Bat", rat = L"rat";
    const auto put = [&](auto... args) {
        std::wstring message = L"> ";
        kept.Append(message, table, L"[%s|%s]", args...);
        return message;
    };
    EXPECT_EQ(put(bat, rat), L"> Bat hits rat");
    EXPECT_EQ(put(rat, bat), L"> rat hits Bat");
    table.GetStrings()[0] = L"%s hits %n";
    EXPECT_EQ(put(bat, rat), L"> [Bat|rat]");
    table.GetStrings()[0] = L"%u bats hit %s";
    EXPECT_EQ(put(bat, rat), L"> [Bat|rat]");
    std::wstring numbered = L"> ";
    kept.Append(numbered, table, L"[%u|%s]", 3u, rat);
    EXPECT_EQ(numbered, L"> 3 bats hit rat");
    EXPECT_EQ(put(bat, rat), L"> [Bat|rat]") << "a verdict for other kinds is not taken";
    table.GetStrings()[0] = L"%s bites %s";
    EXPECT_EQ(put(bat, rat), L"> Bat bites rat");
    table.Remove(0);
    EXPECT_EQ(put(bat, rat), L"> STR_GAME_MSG_MON_ATTACKS");
    const std::wstring text = out.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"%s hits %n")) << qv::UnicodeToStr(text);
    EXPECT_NE(std::wstring::npos, text.find(L"%u bats hit %s")) << qv::UnicodeToStr(text);
    EXPECT_EQ(std::wstring::npos, text.find(L"%s bites %s")) << qv::UnicodeToStr(text);
}

// Formats of texts only are put together without the C library: the result must be what
// qv::strf gives for every shape of such a format, cut at the same 1023 characters, appended
// after what the string already holds, and a refused format still takes the fallback.
TEST(CheckedFormatTest, TextsArePutInAsTheFormatterPutsThem)
{
    const std::wstring longText(1500, L'w');
    const std::wstring withZero(L"ab\0cd", 5);
    const wchar_t* const formats[] = {
        L"%s attacks %s.", L"%s%s", L"%ls and %s", L"100%% %s %%", L"no conversion", L"", L"%s",
        L"%s %ls, %-20ls", L"%.1ls|%s", L"%2$ls %1$ls", L"tail %s tail",
    };
    const std::wstring firsts[] = {L"Wolf", L"", L"\x142\xF3d\x17A", longText, withZero};
    CaptureOut out;
    for (const wchar_t* format : formats)
        for (const std::wstring& first : firsts) {
            SCOPED_TRACE(qv::UnicodeToStr(format));
            const std::wstring second = L"the bear";
            EXPECT_EQ(qv::strf(format, first, second, second), CheckedStrf(format, L"", first, second, second));
            std::wstring appended = L"Before: ";
            AppendCheckedStrf(appended, format, L"", first, second, second);
            EXPECT_EQ(L"Before: " + qv::strf(format, first, second, second), appended);
        }
    // Exactly at the formatter's limit, one over it, and a text passed as a C string.
    const std::wstring exact(1021, L'e');
    EXPECT_EQ(qv::strf(L"<%s>", exact), CheckedStrf(L"<%s>", L"", exact));
    EXPECT_EQ(1023u, CheckedStrf(L"<%s>!", L"", exact).size());
    EXPECT_EQ(L"a wolf", CheckedStrf(L"a %s", L"", L"wolf"));
    EXPECT_EQ(L"", out.Text());

    // Refused texts: the fallback, put together the same way; nothing appended for a bad fallback.
    EXPECT_EQ(L"wolf-bear", CheckedStrf(L"%s %d", L"%s-%s", std::wstring(L"wolf"), std::wstring(L"bear")));
    EXPECT_EQ(L"wolf-bear", CheckedStrf(L"%n%s", L"%s-%ls", L"wolf", L"bear"));
    EXPECT_NE(std::wstring::npos, out.Text().find(L"%n%s"));
}

} // namespace
