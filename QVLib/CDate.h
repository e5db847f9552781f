#pragma once

// A point in time as seconds since the epoch, shown and taken apart in the
// local time zone. A value type.

#include "QVLib/qvstring.h"

#include <cstdint>
#include <ctime>

namespace qv {

class CDate {
public:
    CDate() = default;
    explicit CDate(uint64_t seconds);
    // Local date and time, month 1..12; out-of-range fields are normalised.
    CDate(int year, int month, int day, int hour, int minute, int second);

    static CDate Now();

    // "d.mm.yyyy h:mm" (or with seconds when shortTime is false).
    qvstring GetString(bool shortTime = true) const;
    qvstring GetDateString() const;
    qvstring GetTimeString(bool shortTime = true) const;

    int GetYear() const;
    int GetMonth() const;      // 1..12
    int GetDay() const;        // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfYear() const;  // 1..366
    int GetDayOfWeek() const;  // 1 Monday .. 7 Sunday
    int64_t GetRaw() const { return static_cast<int64_t>(m_Time); }

    // Seconds from other to this.
    int64_t operator-(const CDate& other) const;
    void GetLocalTime_(std::tm& out) const;

private:
    std::time_t m_Time = 0;
};

} // namespace qv
