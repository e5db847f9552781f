/*
 * Runs the library's built-in suite inside this test program and checks the text report and the
 * failure count it yields. A helper plays the part of the test runner and turns the debug trap
 * into a flag, so a failing suite can be observed without ending the process. The tests cover a
 * clean run, a run under a foreign time zone, and a run made to fail through a changed locale.
 * Time zone and locale are global to the process, so they are reset after use.
 */
#include "QVLib/CQVLibSuite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <sstream>
#include <string>

#include "QVLib/CSuite.h"
#include "QVLib/StringSettings.h"

namespace {

// Written from a signal handler, for which volatile sig_atomic_t is the type the language permits.
volatile std::sig_atomic_t g_Trapped = 0;
void OnTrap(int) { g_Trapped = 1; }

// Runs the library suite the way the "-test" runner does, with the debug
// trap turned into a flag, and returns the report.
std::wstring RunAsTestRunner(bool& trapped, int& failed)
{
    // Declared outside the inner scope because both suites keep a pointer to it and must be gone
    // before it is.
    std::wostringstream out;
    g_Trapped = 0;
    // Must be installed before Report(true), which raises the trap when checks have failed; the
    // default action of SIGTRAP would end the process.
    void (*previous)(int) = std::signal(SIGTRAP, OnTrap);
    {
        qv::CSuite top("Kestrune", &out);
        qv::CQVLibSuite library(&out);
        top.AddSuite(&library);
        top.Run();
        top.Report(true);
        // Read before Free, while the tests that hold the counts still exist.
        failed = top.GetNumFailed();
        top.Free();
    }
    std::signal(SIGTRAP, previous);
    trapped = g_Trapped != 0;
    return out.str();
}

TEST(CQVLibSuiteTest, LibrarySuitePassesEverywhere)
{
    bool trapped = false;
    int failed = 0;
    const std::wstring report = RunAsTestRunner(trapped, failed);
    // Narrowed character by character for the failure messages, which suits plain ASCII text.
    const std::string narrow(report.begin(), report.end());
    EXPECT_FALSE(trapped) << narrow;
    EXPECT_EQ(failed, 0) << narrow;
    EXPECT_NE(report.find(L"Test \"Files\":\n\tPassed: 14\tFailed: 0\n"), std::wstring::npos) << narrow;
    EXPECT_NE(report.find(L"Test \"Strings\":\n\tPassed: 20\tFailed: 0\n"), std::wstring::npos) << narrow;
    EXPECT_NE(report.find(L"Test \"Date\":\n\tPassed: 20\tFailed: 0\n"), std::wstring::npos) << narrow;
    // The suite total is the sum of its three tests: 14 + 20 + 20 = 54.
    EXPECT_NE(report.find(L"\"QVLib\" Total:\n\tPassed: 54\tFailed: 0\n"), std::wstring::npos) << narrow;
    EXPECT_NE(report.find(L"All Suites Total:\n\tPassed: 54\tFailed: 0\n"), std::wstring::npos) << narrow;
}

TEST(CQVLibSuiteTest, DateTestKeepsTheCallersZone)
{
    // A zone far from the one the date texts assume, and which must survive the run.
    setenv("TZ", "JST-9", 1);
    // The C library takes up a changed TZ for its local time functions through this call.
    tzset();
    bool trapped = false;
    int failed = 0;
    const std::wstring report = RunAsTestRunner(trapped, failed);
    const char* zone = std::getenv("TZ");
    ASSERT_NE(zone, nullptr);
    EXPECT_STREQ(zone, "JST-9");
    EXPECT_EQ(failed, 0) << std::string(report.begin(), report.end());
    EXPECT_FALSE(trapped);
    unsetenv("TZ");
    tzset();
}

// A wide ctype facet without case mapping, to make the suite's case checks fail.
class CNoCaseCtype : public std::ctype<wchar_t> {
protected:
    wchar_t do_toupper(wchar_t c) const override { return c; }
    // The range form works in place and returns the end, so returning it at once leaves the text
    // as it was. Both forms are overridden because callers may use either.
    const wchar_t* do_toupper(wchar_t*, const wchar_t* end) const override { return end; }
    wchar_t do_tolower(wchar_t c) const override { return c; }
    const wchar_t* do_tolower(wchar_t*, const wchar_t* end) const override { return end; }
};

TEST(CQVLibSuiteTest, FailedCheckNamesItsSourceAndEndsInTheTrap)
{
    const std::locale previous = qv::StringSettings::Instance.GetLocale();
    // The locale takes ownership of the facet and deletes it with its last copy, so there is no
    // delete here.
    qv::StringSettings::Instance.SetLocale(std::locale(std::locale::classic(), new CNoCaseCtype));
    bool trapped = false;
    int failed = 0;
    const std::wstring report = RunAsTestRunner(trapped, failed);
    qv::StringSettings::Instance.SetLocale(previous);

    const std::string narrow(report.begin(), report.end());
    EXPECT_TRUE(trapped);
    EXPECT_EQ(failed, 2) << narrow;
    // The match stops before the line number, so edits to the suite's source do not break it.
    EXPECT_NE(report.find(L"Strings failure: (equals(ucase(qvstring(qvT(\"a word\"))), qvT(\"A WORD\"), true)) , "
                          L"UnitTests (line "),
              std::wstring::npos)
        << narrow;
    // The two failures come out of the same 20 checks, leaving 18 here and 52 of 54 in the grand
    // total.
    EXPECT_NE(report.find(L"Test \"Strings\":\n\tPassed: 18\tFailed: 2\n"), std::wstring::npos) << narrow;
    EXPECT_NE(report.find(L"All Suites Total:\n\tPassed: 52\tFailed: 2\n"), std::wstring::npos) << narrow;
}

} // namespace
