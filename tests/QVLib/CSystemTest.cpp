/*
 * Tests the Linux side of the system helpers: directory lookup, message output, the start-up
 * banner and failing assertions. Output is checked by capturing stdout. Calls that end the process
 * run in the child process of a death test, so the test program itself survives.
 */
#include "QVLib/CSystem.h"
#include "QVLib/QVLib.h"
#include "QVLib/qvassert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

TEST(CSystemTest, Directories)
{
    EXPECT_EQ(L"/usr/share/fonts/ttf/", qv::CSystem::GetDir(qv::ESD_FONTS));
    EXPECT_EQ(L"/usr/bin/", qv::CSystem::GetDir(qv::ESD_PROGRAMS));
    // A value outside the enumeration gives an empty path rather than an error.
    EXPECT_EQ(L"", qv::CSystem::GetDir(static_cast<qv::ESystemDirectory>(7)));

    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(L"/home/u/", qv::CSystem::GetDir(qv::ESD_HOME));
    // The variable is read anew at each call, so removing it shows at once and just the closing
    // slash is left.
    unsetenv("HOME");
    EXPECT_EQ(L"/", qv::CSystem::GetDir(qv::ESD_HOME));
}

TEST(CSystemTest, MessagePrintsTextLiterallyAndAnswersAbort)
{
    testing::internal::CaptureStdout();
    // The text must not be used as a format string: %s and %i have no arguments here. The caption
    // is not printed.
    const int answer = qv::CSystem::Message(L"100%s done %i", L"Caption");
    std::fflush(stdout);
    EXPECT_EQ("100%s done %i\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, answer);
}

TEST(CSystemTest, InitPrintsBanner)
{
    for (bool enabled : {true, false}) {
        testing::internal::CaptureStdout();
        InitQVLib(enabled);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string expected = std::string("\nDetecting memory leaks: ") + (enabled ? "enabled\n" : "disabled\n");
        // Guards the subtraction below, which would wrap if the output were shorter than the
        // expected end.
        ASSERT_GE(out.size(), expected.size());
        EXPECT_EQ(expected, out.substr(out.size() - expected.size()));
        EXPECT_EQ(out.find('\n'), out.size() - expected.size()); // one banner line first
    }
}

TEST(CSystemDeathTest, FailedAssertionPrintsAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            qvassert(1 + 1 == 3);
        },
        testing::ExitedWithCode(1), "");
    // The text goes to stdout; check it in a child that redirects stdout to stderr.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            qvassert(L"x > 0", L"Map.cpp", 12u);
        },
        testing::ExitedWithCode(1),
        "Assertion failed:\n\nx > 0\n\nFile: Map.cpp\nLine: 12\n\nPress Abort to terminate, Retry to debug or Ignore");
}

TEST(CSystemDeathTest, PassingAssertionDoesNothing)
{
    int evaluated = 0;
    // The side effect shows that the condition is evaluated exactly once.
    qvassert(++evaluated == 1);
    EXPECT_EQ(1, evaluated);
}

TEST(CSystemDeathTest, Terminate)
{
    EXPECT_EXIT(qv::qvterminate(), testing::ExitedWithCode(1), "");
}

} // namespace
