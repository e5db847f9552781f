/*
 * Checks path splitting, file name clean-up, string helpers and CDate against fixed expected
 * values. Each Run is a flat list of checks that hand their result, source text and line to DoTest
 * of the base class. The string and path checks depend on nothing but their literals, whereas the
 * date checks need a known time zone, which a scope object sets in the environment for the length
 * of that Run.
 */
#include "QVLib/UnitTests.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "QVLib/CDate.h"
#include "QVLib/FileNames.h"
#include "QVLib/qvstring.h"

// One check; its text is the source text of the condition, its place this
// source file under its name "UnitTests" and the line.
#define QVLIB_CHECK(condition) DoTest((condition), #condition, "UnitTests", __LINE__)

namespace qv {

namespace {

// Sets TZ for the lifetime of the object and restores the previous value.
class CTimeZoneScope {
public:
    // Changes the environment of the whole process, so no other thread should be using local time
    // or the environment while the object lives.
    explicit CTimeZoneScope(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        m_HadZone = previous != nullptr;
        // The text is copied because the pointer from getenv may become invalid once setenv
        // replaces the value.
        if (m_HadZone)
            m_Previous = previous;
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ value at once.
        tzset();
    }
    ~CTimeZoneScope()
    {
        // An unset TZ and an empty one mean different things to the C library, so an absent
        // variable is removed again instead of being set to "".
        if (m_HadZone)
            setenv("TZ", m_Previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, possibly while the original is still in use.
    CTimeZoneScope(const CTimeZoneScope&) = delete;
    CTimeZoneScope& operator=(const CTimeZoneScope&) = delete;

private:
    bool m_HadZone = false;
    std::string m_Previous;
};

} // namespace

void CModuleTestFiles::Run()
{
    // The path keeps its final separator, so path plus file name gives the input back; a name
    // without a separator gives an empty path.
    QVLIB_CHECK(equals(GetFilePath(qvT("c:\\dir\\file.dat")), qvT("c:\\dir\\"), false));
    QVLIB_CHECK(equals(GetFilePath(qvT("dir\\file.dat")), qvT("dir\\"), false));
    QVLIB_CHECK(equals(GetFilePath(qvT("file.dat")), qvT(""), false));
    QVLIB_CHECK(equals(GetFilePath(qvT("")), qvT(""), false));
    QVLIB_CHECK(equals(GetFilePath(qvT("a")), qvT(""), false));
    QVLIB_CHECK(equals(GetFilePath(qvT("\\")), qvT("\\"), false));
    QVLIB_CHECK(equals(GetFilePath(qvT("/home/dir/file.dat")), qvT("/home/dir/"), false));
    // Only the part after the last separator is cut off, and the doubled one stays as it is.
    QVLIB_CHECK(equals(GetFilePath(qvT("c:\\dir\\\\file.dat")), qvT("c:\\dir\\\\"), false));
    QVLIB_CHECK(equals(NormalizeFileName(qvT("Gha>an?")), qvT("Gha_an_"), false));
    QVLIB_CHECK(equals(NormalizeFileName(qvT("?")), qvT("_"), false));
    QVLIB_CHECK(equals(NormalizeFileName(qvT("\\")), qvT("_"), false));
    QVLIB_CHECK(equals(NormalizeFileName(qvT("/")), qvT("_"), false));
    // Nine forbidden characters give nine underscores: each is replaced on its own and runs are
    // not merged.
    QVLIB_CHECK(equals(NormalizeFileName(qvT("/\\:*?\"<>|")), qvT("_________"), false));
    QVLIB_CHECK(is_string_empty(NormalizeFileName(qvT("")).c_str()));
}

void CModuleTestStrings::Run()
{
    const qvstring emptyStr;
    const qvstring spacesStr(qvT("   "));
    QVLIB_CHECK(is_string_empty(emptyStr.c_str()));
    // Text of blanks, tabs and line ends alone counts as empty, as does a null pointer below.
    QVLIB_CHECK(is_string_empty(spacesStr.c_str()));
    QVLIB_CHECK(is_string_empty(qvT("   ")));
    QVLIB_CHECK(is_string_empty(qvT("\t\r\n")));
    QVLIB_CHECK(is_string_empty(qvT("")));
    QVLIB_CHECK(is_string_empty(nullptr));

    QVLIB_CHECK(equals(ucase(qvstring(qvT("a word"))), qvT("A WORD"), true));
    QVLIB_CHECK(equals(lcase(qvstring(qvT("A WORD"))), qvT("a word"), true));
    QVLIB_CHECK(equals(ucase(qvstring(qvT(""))), qvT(""), true));
    QVLIB_CHECK(equals(lcase(qvstring(qvT(""))), qvT(""), true));

    std::vector<qvstring> vec = divide_string(qvT("abc/def"), qvT('/'));
    bool vecSizeOK = vec.size() == 2;
    QVLIB_CHECK(vecSizeOK);
    // Guards the indexing: with a wrong size the check above reports it and the elements are not
    // touched.
    if (vecSizeOK) {
        QVLIB_CHECK(equals(vec[0], qvT("abc"), false));
        QVLIB_CHECK(equals(vec[1], qvT("def"), false));
    }

    vec = divide_string(qvT("/"), qvT('/'));
    if (vec.size() == 1)
        QVLIB_CHECK(equals(vec[0], qvT(""), false));

    vec = divide_string(qvT("abcdef"), qvT('/'));
    if (vec.size() == 1)
        QVLIB_CHECK(equals(vec[0], qvT("abcdef"), false));

    // A separator at the end yields an empty last piece, and one at the start an empty first
    // piece.
    vec = divide_string(qvT("abc/"), qvT('/'));
    vecSizeOK = vec.size() == 2;
    QVLIB_CHECK(vecSizeOK);
    if (vecSizeOK) {
        QVLIB_CHECK(equals(vec[0], qvT("abc"), false));
        QVLIB_CHECK(equals(vec[1], qvT(""), false));
    }

    vec = divide_string(qvT("/abc"), qvT('/'));
    vecSizeOK = vec.size() == 2;
    QVLIB_CHECK(vecSizeOK);
    if (vecSizeOK) {
        QVLIB_CHECK(equals(vec[0], qvT(""), false));
        QVLIB_CHECK(equals(vec[1], qvT("abc"), false));
    }
}

void CModuleTestDate::Run()
{
    // Central European time without daylight saving: UTC+1 all year.
    CTimeZoneScope zone("CET-1");

    // The dates are made after the zone object, since their local fields depend on TZ.
    const CDate date1;
    const CDate date2(0);
    const CDate date3(2012, 1, 30, 21, 3, 0);
    const CDate date4 = CDate::Now();

    QVLIB_CHECK(date1.GetYear() == 1970);
    QVLIB_CHECK(date1.GetMonth() == 1);
    QVLIB_CHECK(date1.GetDay() == 1);
    // Raw time 0 is midnight UTC, which is 1:00 in this zone; in UTC itself this check would fail.
    QVLIB_CHECK(date1.GetHour() == 1);
    QVLIB_CHECK(date1.GetMinute() == 0);
    QVLIB_CHECK(date1.GetSecond() == 0);
    QVLIB_CHECK(date1.GetDayOfYear() == 1);
    // 1 January 1970 was a Thursday, day 4 when Monday is 1.
    QVLIB_CHECK(date1.GetDayOfWeek() == 4);
    QVLIB_CHECK(date1.GetRaw() == 0);
    // Day and hour are written without a leading zero, month and minute with one; passing false
    // adds the seconds.
    QVLIB_CHECK(equals(date1.GetString(), qvT("1.01.1970 1:00"), false));
    QVLIB_CHECK(equals(date1.GetString(false), qvT("1.01.1970 1:00:00"), false));
    QVLIB_CHECK(equals(date1.GetTimeString(), qvT("1:00"), false));
    QVLIB_CHECK(equals(date1.GetTimeString(false), qvT("1:00:00"), false));
    QVLIB_CHECK(date2.GetRaw() == date1.GetRaw());
    QVLIB_CHECK(date3.GetYear() == 2012);
    QVLIB_CHECK(date3.GetHour() == 21);
    QVLIB_CHECK(date3.GetSecond() == 0);
    QVLIB_CHECK(equals(date3.GetString(false), qvT("30.01.2012 21:03:00"), false));
    // The current time has no fixed expected value, so only loose bounds are tested.
    QVLIB_CHECK(date4.GetRaw() != 0);
    QVLIB_CHECK(date4.GetYear() > date1.GetYear());
}

} // namespace qv
