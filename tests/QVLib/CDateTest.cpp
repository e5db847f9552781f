/*
 * Checks date text, single fields and differences in a fixed time zone, so the expected strings do
 * not depend on the machine. The fixture sets the zone before each test.
 */
#include "QVLib/CDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// One hour east of UTC, no daylight saving.
class CDateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // POSIX counts the offset westward, so -1 means one hour east; tzset makes the C library
        // take up the change.
        setenv("TZ", "XXX-1", 1);
        tzset();
    }
};

TEST_F(CDateTest, EpochInTheLocalZone)
{
    const qv::CDate d;
    EXPECT_EQ(L"1.01.1970 1:00", d.GetString());
    EXPECT_EQ(L"1.01.1970 1:00:00", d.GetString(false));
    EXPECT_EQ(L"1:00", d.GetTimeString());
    // A Thursday: days count from Monday as 1, so Sunday is 7 and not the 0 of tm_wday.
    EXPECT_EQ(4, d.GetDayOfWeek());
    EXPECT_EQ(1, d.GetDayOfYear());
    EXPECT_EQ(0, d.GetRaw());
    EXPECT_EQ(1970, d.GetYear());
    EXPECT_EQ(1, d.GetHour());
}

TEST_F(CDateTest, FieldsRoundTrip)
{
    const qv::CDate d(2012, 1, 30, 21, 3, 0);
    EXPECT_EQ(L"30.01.2012 21:03:00", d.GetString(false));
    EXPECT_EQ(2012, d.GetYear());
    EXPECT_EQ(1, d.GetMonth());
    EXPECT_EQ(30, d.GetDay());
    EXPECT_EQ(21, d.GetHour());
    EXPECT_EQ(3, d.GetMinute());
    EXPECT_EQ(0, d.GetSecond());
    EXPECT_EQ(30, d.GetDayOfYear());
    EXPECT_EQ(1, d.GetDayOfWeek()); // a Monday
    EXPECT_EQ(7, qv::CDate(2012, 1, 29, 12, 0, 0).GetDayOfWeek());
    // Out-of-range fields are normalised.
    EXPECT_EQ(L"1.02.2012", qv::CDate(2012, 1, 32, 0, 0, 0).GetDateString());
    std::tm t;
    d.GetLocalTime_(t);
    // tm_year counts from 1900: 2012 - 1900 = 112.
    EXPECT_EQ(112, t.tm_year);
}

TEST_F(CDateTest, DifferenceAndRawSeconds)
{
    const qv::CDate a(86400ull);
    const qv::CDate b(3600ull);
    EXPECT_EQ(82800, a - b);
    EXPECT_EQ(-82800, b - a);
    // 86400 seconds is midnight UTC on 2 January, one o'clock here.
    EXPECT_EQ(L"2.01.1970 1:00", a.GetString());
    const qv::CDate now = qv::CDate::Now();
    EXPECT_GT(now.GetRaw(), 1600000000);
}

} // namespace
