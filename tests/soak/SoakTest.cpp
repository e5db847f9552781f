// The short soak of the program: random keys, clicks, drags and close requests on the shipped
// content under a private Xvfb server, with the watchdog of SoakDriver. scripts/soak.sh runs the
// long one.

#include <gtest/gtest.h>

#include "common/SoakDriver.h"

#include <cstdio>
#include <unistd.h>

namespace {

TEST(SoakTest, TheProgramLivesThroughRandomInput)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no Xvfb";
    soak::SSoakOptions options;
    options.program = KESTRUNE_PROGRAM;
    options.content = KESTRUNE_CONTENT_DIR;
    options.seed = 2326;
    options.events = 20000;
    const soak::SSoakResult result = soak::RunSoak(options);
    std::printf("%s", soak::Report(options, result).c_str());
    EXPECT_TRUE(result.passed) << result.failure;
    EXPECT_EQ(options.events, result.sent);
}

} // namespace
