#pragma once

// The game clock: one process-wide count of game seconds since the start of the game, set when a
// game starts or is loaded and advanced by the turn cycle. It has a calendar of its own: minutes
// of 60 seconds, hours of 60 minutes, days of 24 hours, months of 30 days, years of 12 months
// (360 days). Time 0 is year 1, month 1, day 1, 00:00:00. Only static operations; the clock lives
// as long as the process.

#include <cstdint>
#include <string>

// The calendar form of the clock. Year, month and day count from 1; hour, minute and second from 0.
struct TTimeStruct {
    uint16_t m_Year = 0;
    uint16_t m_Month = 0;
    uint16_t m_Unused = 0; // never filled
    uint16_t m_Day = 0;
    uint16_t m_Hour = 0;
    uint16_t m_Minute = 0;
    uint16_t m_Second = 0;
};

class CTime {
public:
    static constexpr uint64_t Minute = 60;
    static constexpr uint64_t Hour = 3600;
    static constexpr uint64_t Day = 86400;
    static constexpr uint64_t Month = 30 * Day;
    static constexpr uint64_t Year = 12 * Month;
    // The date format used when the string table's "STR_GAME_DATE" does not fit five unsigned numbers.
    static constexpr const wchar_t* DefaultDateFormat = L"%u-%02u-%02u %02u:%02u";

    CTime() = delete;

    static void Reset(unsigned long long seconds);
    static void Pass(unsigned seconds);
    // Advances by count x unit, the product taken in 64 bits.
    static void Pass(unsigned count, unsigned unit);

    static unsigned long long GetGameTimeInSeconds();
    // 0 .. 86399.
    static unsigned long long GetSecondsFromMidnight();
    // Fills every field but m_Unused. The year is kept in 16 bits.
    static void GetGameTime(TTimeStruct* out);
    // Year, month, day, hour and minute through the text of "STR_GAME_DATE" of the game's string
    // table (CStringResource::Game()); a text whose conversions do not fit those five unsigned
    // numbers is refused and DefaultDateFormat used instead.
    static std::wstring GetGameTimeStr();
    // Seconds from now until the next moment at the time of day (seconds after midnight; 0 at the
    // very moment). A time of day of 86400 or more is taken modulo 86400.
    static unsigned long long GetClockwiseDiff(unsigned long long timeOfDay);

private:
    static unsigned long long m_Time;
};
