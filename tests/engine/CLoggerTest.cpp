/*
 * Drives the logger with a sink that records each event and answers whether it absorbed it. A
 * message first has to pass the level filter, then goes to the receiver, and is printed to
 * standard output if the receiver declines it or there is none. The last test goes through the
 * static os::Printer, whose Logger pointer is global state, so it is set back to null before the
 * logger is dropped.
 */
#include "engine/CLogger.h"
#include "engine/IEventReceiver.h"
#include "engine/engString.h"
#include "engine/os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace eng;

class CLogSink : public IEventReceiver {
public:
    explicit CLogSink(bool absorb) : m_absorb(absorb) {}
    bool OnEvent(const SEvent& e) override
    {
        EXPECT_EQ(e.Kind, EK_LOG_TEXT);
        texts.push_back(e.Log.Text);
        levels.push_back(e.Log.Level);
        // Returning true keeps the message off standard output; false lets the logger print it as
        // well.
        return m_absorb;
    }
    std::vector<std::string> texts;
    std::vector<ELOG_LEVEL> levels;

private:
    bool m_absorb;
};

TEST(CLoggerTest, LevelFilter)
{
    struct Row {
        ELOG_LEVEL loggerLevel;
        ELOG_LEVEL messageLevel;
        bool passes;
    };
    // A message passes when its level is not below the logger's, so LL_WARNING is stopped at
    // LL_ERROR. LL_NONE ranks highest: as a message level it passes even a logger set to LL_NONE,
    // which stops LL_ERROR.
    const Row rows[] = {
        {LL_INFORMATION, LL_INFORMATION, true}, {LL_ERROR, LL_WARNING, false}, {LL_ERROR, LL_ERROR, true},
        {LL_NONE, LL_ERROR, false},             {LL_NONE, LL_NONE, true},       {LL_WARNING, LL_NONE, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.loggerLevel << " " << r.messageLevel);
        CLogSink sink(true);
        CLogger* logger = new CLogger(&sink);
        EXPECT_EQ(logger->getLogLevel(), LL_INFORMATION);
        logger->setLogLevel(r.loggerLevel);
        testing::internal::CaptureStdout();
        logger->log("a", r.messageLevel);
        logger->log("a", "b", r.messageLevel);
        logger->log("a", L"b", r.messageLevel);
        logger->log(L"a", L"b", r.messageLevel);
        logger->log(L"a", r.messageLevel);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The five calls above use different overloads, and a blocked level has to stop them all.
        EXPECT_EQ(sink.texts.size(), r.passes ? 5u : 0u);
        logger->drop();
    }
}

TEST(CLoggerTest, UnabsorbedMessagesArePrinted)
{
    CLogSink sink(false);
    CLogger* logger = new CLogger(&sink);
    testing::internal::CaptureStdout();
    logger->log("Error in bzip2 handling", "7", LL_ERROR);
    logger->log(L"w\x0141x", LL_WARNING); // U+0141 keeps its low byte 0x41
    // A null text or hint counts as empty. The two-part form still writes its separator, giving ":
    // ", while the one-part form gives a blank line.
    logger->log(static_cast<const char*>(nullptr), static_cast<const char*>(nullptr), LL_ERROR);
    logger->log(static_cast<const char*>(nullptr), LL_ERROR);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Error in bzip2 handling: 7\nwAx\n: \n\n");
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"Error in bzip2 handling: 7", "wAx", ": ", ""}));
    EXPECT_EQ(sink.levels[0], LL_ERROR);
    EXPECT_EQ(sink.levels[1], LL_WARNING);

    // Without a receiver everything is printed.
    logger->setReceiver(nullptr);
    testing::internal::CaptureStdout();
    logger->log(L"x", L"y", LL_INFORMATION);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x: y\n");
    logger->drop();
}

TEST(CLoggerTest, PrinterForwardsToTheInstalledLogger)
{
    CLogSink sink(true);
    CLogger* logger = new CLogger(&sink);
    os::Printer::log("ignored without a logger", LL_ERROR);
    os::Printer::Logger = logger;
    os::Printer::log("one", LL_INFORMATION);
    os::Printer::log(L"two", LL_WARNING);
    os::Printer::log("three", "hint", LL_ERROR);
    os::Printer::log("four", core::string<char>("file.bmp"), LL_ERROR);
    os::Printer::Logger = nullptr;
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"one", "two", "three: hint", "four: file.bmp"}));
    logger->drop();
}

} // namespace
