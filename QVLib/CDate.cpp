/*
 * Converts between a time_t and local calendar fields through mktime and localtime_r. The
 * formatters and field getters break the stored time down afresh through Local, so no calendar
 * field is cached that could disagree with m_Time.
 */
#include "QVLib/CDate.h"

namespace qv {

CDate::CDate(uint64_t seconds)
    : m_Time(static_cast<std::time_t>(seconds))
{
}

CDate::CDate(int year, int month, int day, int hour, int minute, int second)
{
    // tm counts years from 1900 and months from 0: 5 March 2024 is stored as tm_year 124, tm_mon
    // 2, tm_mday 5.
    std::tm t = std::tm();
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative flag lets mktime decide whether daylight saving applies; 0 would shift summer
    // times by an hour in zones that have it.
    t.tm_isdst = -1;
    m_Time = std::mktime(&t);
}

CDate CDate::Now()
{
    CDate d;
    d.m_Time = std::time(nullptr);
    return d;
}

void CDate::GetLocalTime_(std::tm& out) const
{
    // A time that localtime cannot convert gives the zero record.
    out = std::tm();
    localtime_r(&m_Time, &out);
}

namespace {
std::tm Local(const CDate& d)
{
    std::tm t;
    d.GetLocalTime_(t);
    return t;
}
} // namespace

qvstring CDate::GetString(bool shortTime) const
{
    return GetDateString() + L" " + GetTimeString(shortTime);
}

qvstring CDate::GetDateString() const
{
    const std::tm t = Local(*this);
    // Only the month is padded, so 5 March 2024 gives "5.03.2024".
    return strf(L"%i.%02i.%4i", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}

qvstring CDate::GetTimeString(bool shortTime) const
{
    const std::tm t = Local(*this);
    if (shortTime)
        return strf(L"%i:%02i", t.tm_hour, t.tm_min);
    return strf(L"%i:%02i:%02i", t.tm_hour, t.tm_min, t.tm_sec);
}

int CDate::GetYear() const { return Local(*this).tm_year + 1900; }
int CDate::GetMonth() const { return Local(*this).tm_mon + 1; }
int CDate::GetDay() const { return Local(*this).tm_mday; }
int CDate::GetHour() const { return Local(*this).tm_hour; }
int CDate::GetMinute() const { return Local(*this).tm_min; }
int CDate::GetSecond() const { return Local(*this).tm_sec; }
int CDate::GetDayOfYear() const { return Local(*this).tm_yday + 1; }

int CDate::GetDayOfWeek() const
{
    const int w = Local(*this).tm_wday; // 0 Sunday
    // Only Sunday has to move, from 0 to 7; 1 to 6 already run from Monday to Saturday.
    return w == 0 ? 7 : w;
}

int64_t CDate::operator-(const CDate& other) const
{
    // Negative when other is the later time.
    return static_cast<int64_t>(std::difftime(m_Time, other.m_Time));
}

} // namespace qv
