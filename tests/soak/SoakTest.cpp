// The short soak of the program: random keys, clicks, drags and close requests on the shipped
// content under a private Xvfb server, with the watchdog of SoakDriver; and the replay of a failed
// run's last program start. scripts/soak.sh runs the long one.

#include <gtest/gtest.h>

#include "common/SoakDriver.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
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

// A run that fails (a frame time no program meets) keeps its last program start: the game folder
// without the pictures, the home and the record of the event sequence. The replay sends only that
// start's events, the same ones, against that copy, in one program start.
TEST(SoakTest, AFailedRunKeepsItsLastStartAndTheReplaySendsOnlyItsEvents)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no Xvfb";
    soak::SSoakOptions options;
    options.program = KESTRUNE_PROGRAM;
    options.content = KESTRUNE_CONTENT_DIR;
    options.seed = 4711;
    options.events = 4000;
    options.frameTimeoutMs = 1;
    const soak::SSoakResult failed = soak::RunSoak(options);
    ASSERT_FALSE(failed.passed);
    ASSERT_FALSE(failed.workDir.empty());
    const std::string kept = failed.workDir + "/start";
    EXPECT_EQ(0, access((kept + "/replay.txt").c_str(), R_OK));
    EXPECT_EQ(0, access((kept + "/game/Data/game.ini").c_str(), R_OK));
    EXPECT_NE(0, access((kept + "/game/Graphics").c_str(), F_OK));
    const std::string report = soak::Report(options, failed);
    EXPECT_NE(std::string::npos, report.find("scripts/soak.sh --replay " + failed.workDir)) << report;

    soak::SSoakOptions replay;
    replay.program = KESTRUNE_PROGRAM;
    replay.content = KESTRUNE_CONTENT_DIR;
    replay.replayDir = failed.workDir;
    const soak::SSoakResult again = soak::RunSoak(replay);
    EXPECT_EQ(options.seed, again.seed);
    EXPECT_EQ(failed.startEvent, again.startEvent);
    EXPECT_EQ(1, again.starts);
    EXPECT_LE(again.sent, failed.sent);
    // The events both runs sent under the same number are the same events.
    std::map<std::string, std::string> sent;
    for (const std::string& line : failed.lastEvents)
        sent[line.substr(0, line.find(' '))] = line;
    size_t same = 0;
    for (const std::string& line : again.lastEvents) {
        const auto it = sent.find(line.substr(0, line.find(' ')));
        if (it != sent.end()) {
            EXPECT_EQ(it->second, line);
            ++same;
        }
    }
    std::printf("%s%zu events sent by both runs compared\n", soak::Report(replay, again).c_str(), same);
    EXPECT_EQ(0, std::system(("rm -rf '" + failed.workDir + "'").c_str()));
    if (!again.workDir.empty()) {
        EXPECT_EQ(0, std::system(("rm -rf '" + again.workDir + "'").c_str()));
    }
}

} // namespace
