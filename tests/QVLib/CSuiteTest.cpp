/*
 * Checks how CSuite collects tests and child suites, runs them, counts the results and writes the
 * report. A configurable test with a fixed number of passes and failures supplies known counts, so
 * whole reports can be compared as text. The usual order is to add tests and suites, Run, Report
 * and then Free, which deletes the tests. Suites are added by pointer and stay owned by the
 * caller, here as locals. One test also catches the debug trap that a failing report can raise.
 */
#include "QVLib/CSuite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "QVLib/CTest.h"
#include "QVLib/CTestSuiteError.h"

namespace {

using qv::CSuite;
using qv::CTest;

// Passes `pass` checks and fails `fail` checks named "bad<i>" at line 7+i.
class CCountingTest : public CTest {
public:
    // A null stream lets the test take over the stream of the suite it is added to.
    CCountingTest(const std::string& name, std::wostream* stream, int pass, int fail, bool* deleted = nullptr)
        : CTest(name, stream), m_Pass(pass), m_Fail(fail), m_pDeleted(deleted)
    {
    }
    ~CCountingTest() override
    {
        // Lets a test observe the deletion from outside, through a flag that must outlive this
        // object.
        if (m_pDeleted)
            *m_pDeleted = true;
    }
    void Run() override
    {
        for (int i = 0; i < m_Pass; ++i)
            DoTest(true, "good", "dir/sub\\Checks.cpp", 1);
        for (int i = 0; i < m_Fail; ++i)
            DoTest(false, "bad" + std::to_string(i), "dir/sub\\Checks.cpp", 7 + i);
    }

private:
    int m_Pass;
    int m_Fail;
    bool* m_pDeleted;
};

volatile std::sig_atomic_t g_Trapped = 0;
void OnTrap(int) { g_Trapped = 1; }

// Turns the debug trap into a flag for the lifetime of the object.
class CTrapCatcher {
public:
    CTrapCatcher()
    {
        g_Trapped = 0;
        // The old handler is kept and put back by the destructor, so the trap behaves as before
        // once the catcher goes out of scope.
        m_Previous = std::signal(SIGTRAP, OnTrap);
    }
    ~CTrapCatcher() { std::signal(SIGTRAP, m_Previous); }
    bool Trapped() const { return g_Trapped != 0; }

private:
    void (*m_Previous)(int);
};

TEST(CSuiteTest, ReportPrintsChildBlocksAndGrandTotal)
{
    std::wostringstream out;
    CSuite top("Top", &out);
    CSuite child("QVLib", &out);
    child.AddTest(new CCountingTest("Alpha", nullptr, 2, 1));
    child.AddTest(new CCountingTest("Beta", nullptr, 3, 0));
    // Tests of the reporting suite itself are neither printed nor counted.
    top.AddTest(new CCountingTest("Own", nullptr, 0, 5));
    top.AddSuite(&child);

    // Child suites run before the suite's own tests, which is why Alpha's failure comes before
    // those of Own in the expected text.
    top.Run();
    top.Report(false);
    top.Free();

    // Rules are as long as the heading for the name, which is the name plus 8 characters: 13 for
    // "QVLib" and 11 for "Top". The grand total shows 1 failure, leaving out the 5 of Own.
    const std::wstring expected =
        L"Alpha failure: (bad0) , Checks.cpp (line 7)\n"
        L"Own failure: (bad0) , Checks.cpp (line 7)\n"
        L"Own failure: (bad1) , Checks.cpp (line 8)\n"
        L"Own failure: (bad2) , Checks.cpp (line 9)\n"
        L"Own failure: (bad3) , Checks.cpp (line 10)\n"
        L"Own failure: (bad4) , Checks.cpp (line 11)\n"
        L"\nSuite \"QVLib\"\n=============\n"
        L"Test \"Alpha\":\n\tPassed: 2\tFailed: 1\n"
        L"Test \"Beta\":\n\tPassed: 3\tFailed: 0\n"
        L"=============\n\"QVLib\" Total:\n\tPassed: 5\tFailed: 1\n"
        L"===========\n===========\nAll Suites Total:\n\tPassed: 5\tFailed: 1\n";
    EXPECT_EQ(out.str(), expected);
}

TEST(CSuiteTest, EmptySuiteAndStreamlessSuites)
{
    std::wostringstream out;
    CSuite top("", &out);
    top.Run();
    top.Report(false);
    // An empty name leaves just the 8 fixed characters of the rule.
    EXPECT_EQ(out.str(), L"========\n========\nAll Suites Total:\n\tPassed: 0\tFailed: 0\n");

    CSuite quiet("Quiet", nullptr);
    quiet.AddTest(new CCountingTest("T", nullptr, 1, 2));
    quiet.Run();
    EXPECT_EQ(quiet.ReportInternal(), 2);
    // Reporting without a stream prints nothing and does not crash.
    CSuite quietTop("QuietTop", nullptr);
    quietTop.AddSuite(&quiet);
    quietTop.Report(false);
    quietTop.Free();
}

TEST(CSuiteTest, StreamsCountsAndReruns)
{
    std::wostringstream suiteOut;
    std::wostringstream ownOut;
    CSuite parent("P", &suiteOut);
    CSuite child("C", &suiteOut);
    CCountingTest* inherits = new CCountingTest("In", nullptr, 1, 1);
    CCountingTest* keeps = new CCountingTest("Own", &ownOut, 0, 1);
    child.AddTest(inherits);
    child.AddTest(keeps);
    parent.AddTest(new CCountingTest("Top", nullptr, 4, 0));
    parent.AddSuite(&child);
    // Adding a test to a suite supplies a stream where there was none but does not replace one the
    // test already has.
    EXPECT_EQ(inherits->GetStream(), &suiteOut);
    EXPECT_EQ(keeps->GetStream(), &ownOut);

    parent.Run();
    // Counters start afresh with each run, so the numbers below are those of one run. The stream
    // is not cleared, and the failure line appears in it twice.
    parent.Run();
    EXPECT_EQ(child.GetNumPassed(), 1);
    EXPECT_EQ(child.GetNumFailed(), 2);
    // The totals include child suites, 4 + 1 = 5, while the stored counts below cover the suite's
    // own tests alone.
    EXPECT_EQ(parent.GetNumPassed(), 5);
    EXPECT_EQ(parent.GetNumFailed(), 2);
    EXPECT_EQ(parent.GetStoredPassed(), 4);
    EXPECT_EQ(parent.GetStoredFailed(), 0);
    EXPECT_EQ(ownOut.str(), L"Own failure: (bad0) , Checks.cpp (line 7)\n"
                            L"Own failure: (bad0) , Checks.cpp (line 7)\n");
    EXPECT_EQ(keeps->Report(), 1);
    parent.Free();
}

TEST(CSuiteTest, NullTestIsRefusedAndFreeDeletesTests)
{
    CSuite suite("S", nullptr);
    try {
        suite.AddTest(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const qv::CTestSuiteError& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Null test in CSuite::AddTest");
        // The error carries no source position, so its line is 0 and the file and function fields
        // stay blank in the full message.
        EXPECT_EQ(e.GetLine(), 0);
        EXPECT_EQ(e.GetMesage(), L"Details: Null test in CSuite::AddTest\r\nSource file: \r\nFunction: \r\nLine: 0");
    }
    bool deleted = false;
    suite.AddTest(new CCountingTest("T", nullptr, 1, 0, &deleted));
    suite.Free();
    EXPECT_TRUE(deleted);
    suite.Free(); // entries are null now
}

TEST(CSuiteTest, FailingReportRaisesTheDebugTrap)
{
    std::wostringstream out;
    CSuite top("Top", &out);
    CSuite good("Good", &out);
    good.AddTest(new CCountingTest("T", nullptr, 1, 0));
    top.AddSuite(&good);
    {
        CTrapCatcher trap;
        top.Run();
        top.Report(true);
        EXPECT_FALSE(trap.Trapped());
    }
    CSuite bad("Bad", &out);
    bad.AddTest(new CCountingTest("T", nullptr, 0, 1));
    top.AddSuite(&bad);
    {
        CTrapCatcher trap;
        top.Run();
        // Failures alone do not raise the trap; the argument must be true as well. Reporting twice
        // from the same run shows that the flag makes the difference.
        top.Report(false);
        EXPECT_FALSE(trap.Trapped());
        top.Report(true);
        EXPECT_TRUE(trap.Trapped());
    }
    top.Free();
}

} // namespace
