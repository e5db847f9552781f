/*
 * Checks that the colour manipulators add no bytes to the text, that wide stream and qvwprintf
 * output appear in call order, and that Pause prints its line and takes one character. Output goes
 * through gtest's stdout capture, so stdout is flushed before the captured text is fetched. Pause
 * reads from a pipe put in place of descriptor 0.
 */
#include "QVLib/CConsoleManager.h"
#include "QVLib/qvstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

TEST(CConsoleManagerTest, ManipulatorsWriteNoCodes)
{
    testing::internal::CaptureStdout();
    std::wcout << qv::red << L"Error line" << qv::eendl;
    std::wcout << qv::cyan << L"progress" << qv::normal << qv::eendl;
    std::fflush(stdout);
    EXPECT_EQ("Error line\nprogress\n", testing::internal::GetCapturedStdout());
}

TEST(CConsoleManagerTest, WideAndNarrowOutputKeepTheirOrder)
{
    testing::internal::CaptureStdout();
    std::wcout << qv::yellow << L"one";
    qv::qvwprintf(L"%ls", L" two");
    std::wcout << L" three" << qv::eendl;
    qv::qvwprintf(L"four\n");
    std::fflush(stdout);
    EXPECT_EQ("one two three\nfour\n", testing::internal::GetCapturedStdout());
}

TEST(CConsoleManagerTest, ManipulatorsOnOtherStreams)
{
    std::wostringstream s;
    s << L"a" << qv::red << qv::green << qv::white << qv::dred << qv::dgreen << qv::dblue << qv::dmagenta
      << qv::dyellow << qv::dcyan << qv::blue << qv::magenta << qv::yellow << qv::cyan << qv::normal << L"b"
      << qv::eendl;
    EXPECT_EQ(L"ab\n", s.str());
}

TEST(CConsoleManagerTest, PauseWritesItsTextAndReadsOneCharacter)
{
    struct Row {
        const qvchar* text;
        // A null text selects the built-in prompt, and a percent sign must be printed as it is,
        // not read as a format.
        const char* expected;
    } rows[] = {{nullptr, "Press ENTER to continue...\n"}, {L"100% sure", "100% sure\n"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        ASSERT_EQ(2, write(fds[1], "xy", 2));
        // With the write end closed, a read past "xy" meets the end of input and does not block.
        close(fds[1]);
        const int savedIn = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
        std::clearerr(stdin);
        testing::internal::CaptureStdout();
        qv::CConsoleManager::m_Inst.Pause(r.text);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        // Must run before descriptor 0 is restored, while the rest of the piped input can still be
        // reached.
        const int next = std::getchar();
        dup2(savedIn, 0);
        close(savedIn);
        std::clearerr(stdin);
        EXPECT_EQ(r.expected, out);
        EXPECT_EQ('y', next); // exactly one character was consumed
    }
}

} // namespace
