/*
 * Keeps one counter of seconds and derives the time of day, the calendar date and waiting times
 * from it by division and remainder. Nothing else is stored, so a change through Reset or Pass
 * shows in the next query.
 */
#include "game/base/CTime.h"

#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"

unsigned long long CTime::m_Time = 0;

void CTime::Reset(unsigned long long seconds)
{
    m_Time = seconds;
}

void CTime::Pass(unsigned seconds)
{
    m_Time += seconds;
}

void CTime::Pass(unsigned count, unsigned unit)
{
    // Widened before multiplying: 50000 days of 86400 seconds make 4320000000, more than 32 bits
    // hold.
    m_Time += static_cast<unsigned long long>(count) * unit;
}

unsigned long long CTime::GetGameTimeInSeconds()
{
    return m_Time;
}

unsigned long long CTime::GetSecondsFromMidnight()
{
    return m_Time % Day;
}

void CTime::GetGameTime(TTimeStruct* out)
{
    // Each field is kept in 16 bits and the rest is taken with the kept value, so a year count
    // beyond 65535 wraps as the stored field does.
    unsigned long long r = m_Time;
    // For 34000000 seconds the steps give year 2, month 2, day 4, 12:26:40, each unit taken from
    // what the larger ones left.
    out->m_Year = static_cast<uint16_t>(r / Year + 1);
    r -= static_cast<uint16_t>(out->m_Year - 1) * Year;
    out->m_Month = static_cast<uint16_t>(r / Month + 1);
    r -= static_cast<uint16_t>(out->m_Month - 1) * Month;
    out->m_Day = static_cast<uint16_t>(r / Day + 1);
    r -= static_cast<uint16_t>(out->m_Day - 1) * Day;
    out->m_Hour = static_cast<uint16_t>(r / Hour);
    r -= out->m_Hour * Hour;
    out->m_Minute = static_cast<uint16_t>(r / Minute);
    out->m_Second = static_cast<uint16_t>(r - out->m_Minute * Minute);
}

std::wstring CTime::GetGameTimeStr()
{
    TTimeStruct t;
    GetGameTime(&t);
    return CheckedStrf(CStringResource::Game().GetString(L"STR_GAME_DATE"), DefaultDateFormat,
                       static_cast<unsigned>(t.m_Year), static_cast<unsigned>(t.m_Month),
                       static_cast<unsigned>(t.m_Day), static_cast<unsigned>(t.m_Hour),
                       static_cast<unsigned>(t.m_Minute));
}

unsigned long long CTime::GetClockwiseDiff(unsigned long long timeOfDay)
{
    timeOfDay %= Day;
    const unsigned long long s = m_Time % Day;
    // At 23:00 the wait for 06:00 is 86400 - 82800 + 21600 = 25200 seconds; the split keeps the
    // unsigned difference from going below zero.
    return s <= timeOfDay ? timeOfDay - s : Day - s + timeOfDay;
}
