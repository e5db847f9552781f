/*
 * Checks the game clock, a single global count of seconds, and what is derived from it: calendar
 * fields, the wait until a time of day, and the date text. Tests set the clock with Reset and move
 * it with Pass, then compare the results with literal values. The date tests also install a string
 * table, since the date's format comes from there and is replaced by a built-in one when it
 * doesn't fit the arguments.
 */
#include "game/base/CTime.h"

#include "game/base/CStringResource.h"
#include "QVLib/qvstring.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// Every test starts on a clock of 0 and leaves the default string table installed.
class CTimeTest : public ::testing::Test {
protected:
    void SetUp() override { CTime::Reset(0); }
    void TearDown() override
    {
        CStringResource::SetGame(nullptr);
        CTime::Reset(0);
    }
};

TEST_F(CTimeTest, Calendar)
{
    struct Row {
        unsigned long long t;
        uint16_t year, month, day, hour, minute, second;
    };
    // A month has 30 days (2592000 s) and a year 12 months (31104000 s), and year, month and day
    // count from 1. So 41 years, 6 months and 14 days on the clock read as year 42, month 7, day
    // 15. After 65535 full years the year wraps to 0 while the other fields stay right.
    const Row rows[] = {
        {0, 1, 1, 1, 0, 0, 0},
        {59, 1, 1, 1, 0, 0, 59},
        {60, 1, 1, 1, 0, 1, 0},
        {3599, 1, 1, 1, 0, 59, 59},
        {86399, 1, 1, 1, 23, 59, 59},
        {86400, 1, 1, 2, 0, 0, 0},
        {2591999, 1, 1, 30, 23, 59, 59},
        {2592000, 1, 2, 1, 0, 0, 0},
        {31103999, 1, 12, 30, 23, 59, 59},
        {31104000, 2, 1, 1, 0, 0, 0},
        {31104000ull * 41 + 2592000 * 6 + 86400 * 14 + 3600 * 17 + 60 * 8 + 42, 42, 7, 15, 17, 8, 42},
        {31104000ull * 65534 + 31103999, 65535, 12, 30, 23, 59, 59},
        // The year is a 16-bit field.
        {31104000ull * 65535, 0, 1, 1, 0, 0, 0},
        {31104000ull * 65535 + 2592000 * 3 + 7, 0, 4, 1, 0, 0, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        CTime::Reset(row.t);
        TTimeStruct t;
        // A marker value, to show below that GetGameTime leaves this field alone.
        t.m_Unused = 0xBEEF;
        CTime::GetGameTime(&t);
        EXPECT_EQ(row.year, t.m_Year);
        EXPECT_EQ(row.month, t.m_Month);
        EXPECT_EQ(row.day, t.m_Day);
        EXPECT_EQ(row.hour, t.m_Hour);
        EXPECT_EQ(row.minute, t.m_Minute);
        EXPECT_EQ(row.second, t.m_Second);
        EXPECT_EQ(0xBEEF, t.m_Unused) << "the unused word is never filled";
        // The count itself is kept in full, even in the rows where the year has wrapped.
        EXPECT_EQ(row.t, CTime::GetGameTimeInSeconds());
        EXPECT_EQ(row.t % 86400, CTime::GetSecondsFromMidnight());
    }
}

TEST_F(CTimeTest, PassAdvances)
{
    CTime::Pass(1);
    CTime::Pass(1);
    EXPECT_EQ(2u, CTime::GetGameTimeInSeconds());
    // The second argument is the length of one unit in seconds: 3 * 3600 = 10800 on top of the 2
    // already passed.
    CTime::Pass(3, 3600);
    EXPECT_EQ(2u + 10800, CTime::GetGameTimeInSeconds());
    // The product is taken in 64 bits.
    CTime::Reset(0);
    CTime::Pass(4000000000u, 3600);
    EXPECT_EQ(4000000000ull * 3600, CTime::GetGameTimeInSeconds());
    CTime::Pass(0, 3600);
    CTime::Pass(0);
    EXPECT_EQ(4000000000ull * 3600, CTime::GetGameTimeInSeconds());
}

TEST_F(CTimeTest, ClockwiseDifference)
{
    const unsigned long long day5 = 4 * 86400ull;
    struct Row {
        unsigned long long now, timeOfDay, diff;
    };
    // The result runs from 0 to 86399 and wraps past midnight: at 7:00 (25200) the wait for 6:00
    // (21600) is 86400 - 3600 = 82800. When the time of day is now, the result is 0 and not a
    // whole day.
    const Row rows[] = {
        {3 * 3600, 21600, 10800},
        {7 * 3600, 21600, 82800},
        {6 * 3600, 21600, 0},
        {day5 + 3 * 3600, 21600, 10800},
        {10, 68400, 68390},
        {day5 + 10, 68400, 68390},
        {68401, 68400, 86399},
        {86399, 0, 1},
        {0, 0, 0},
        {0, 86399, 86399},
        // A time of day past midnight is taken modulo one day.
        {3 * 3600, 86400 + 21600, 10800},
        {5, 86400, 86395},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.now) + " to " + std::to_string(row.timeOfDay));
        CTime::Reset(row.now);
        EXPECT_EQ(row.diff, CTime::GetClockwiseDiff(row.timeOfDay));
    }
}

TEST_F(CTimeTest, DateTextFromTheStringTable)
{
    std::wostringstream out;
    // Refused formats are reported on std::wcout. The buffer has to be put back before out is
    // destroyed.
    std::wstreambuf* old = std::wcout.rdbuf(out.rdbuf());
    struct Row {
        const wchar_t* format;
        const wchar_t* text;
    };
    // Five unsigned numbers are passed: year, month, day, hour and minute. A format may use fewer,
    // or reorder them by number, as 15.07.42 does by naming 3, 2 and 1. A sixth conversion,
    // another kind or %n is refused.
    const Row rows[] = {
        {L"%u-%02u-%02u %02u:%02u", L"42-07-15 17:08"},
        {L"%u.%02u.%02u %02u:%02u", L"42.07.15 17:08"},
        {L"%3$02u.%2$02u.%1$u", L"15.07.42"},
        // Refused: the built-in format stands in.
        {L"day %3$u", L"42-07-15 17:08"}, // numbered, but the year and month are never named
        {L"%s-%02u-%02u %02u:%02u", L"42-07-15 17:08"},
        {L"%u-%02u-%02u %02u:%02u:%02u", L"42-07-15 17:08"},
        {L"%u-%02u-%02u %02u:%02u%n", L"42-07-15 17:08"},
        {L"%u.%lu", L"42-07-15 17:08"},
    };
    CTime::Reset(31104000ull * 41 + 2592000 * 6 + 86400 * 14 + 3600 * 17 + 60 * 8 + 42);
    for (const Row& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.format));
        CStringResource table;
        table.AddString(row.format, L"STR_GAME_DATE");
        CStringResource::SetGame(&table);
        EXPECT_EQ(row.text, CTime::GetGameTimeStr());
        // Taken out in each round, because the table is destroyed at the end of it.
        CStringResource::SetGame(nullptr);
    }
    std::wcout.rdbuf(old);
}

TEST_F(CTimeTest, ShippedDateFormatsAreAccepted)
{
    std::wostringstream out;
    std::wstreambuf* old = std::wcout.rdbuf(out.rdbuf());
    // One year, two days, 9 hours and 5 minutes on the clock read as year 2, month 1, day 3,
    // 09:05.
    CTime::Reset(31104000ull + 86400 * 2 + 3600 * 9 + 60 * 5);
    const struct {
        const char* file;
        const wchar_t* text;
    } rows[] = {{"strings.en.txt", L"2-01-03 09:05"}, {"strings.pl.txt", L"2.01.03 09:05"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        CStringResource table;
        table.LoadFile(qv::StrToUnicode(std::string(KESTRUNE_CONTENT_DIR) + "/Data/" + row.file), nullptr);
        CStringResource::SetGame(&table);
        EXPECT_EQ(row.text, CTime::GetGameTimeStr());
        CStringResource::SetGame(nullptr);
    }
    std::wcout.rdbuf(old);
    // The text alone can't prove the English format was accepted, as the built-in format would
    // give the same 2-01-03 09:05. The missing report does.
    EXPECT_EQ(L"", out.str()) << "no refusal reported";
}

} // namespace
