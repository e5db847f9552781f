/*
 * Checks what qv::CLogger writes to a file and to the standard streams. The file tests work inside
 * a ScratchDir because the logs use bare file names: a logger prints, then Lines splits the file
 * into decoded records, or Record builds the exact bytes to compare with. The closing session line
 * appears only when the logger is destroyed, so the test that expects it ends the logger's scope
 * before reading the file.
 */
#include "QVLib/CLogger.h"

#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <vector>

namespace {

// The file form of one line: FF FE, then 32-bit little-endian characters.
std::string Record(const std::wstring& line)
{
    std::string b = "\xFF\xFE";
    for (wchar_t c : line) {
        const uint32_t u = static_cast<uint32_t>(c);
        // Lowest byte first, so L'a' (0x61) is stored as 61 00 00 00.
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((u >> (8 * i)) & 0xFFu);
    }
    return b;
}

// Splits a log file into its lines (the FF FE records), decoded.
std::vector<std::wstring> Lines(const std::string& bytes, bool* wellFormed)
{
    std::vector<std::wstring> lines;
    *wellFormed = true;
    size_t i = 0;
    while (i < bytes.size()) {
        // A single leftover byte fails here too, since compare then sees a shorter string.
        if (bytes.compare(i, 2, "\xFF\xFE") != 0) {
            *wellFormed = false;
            return lines;
        }
        i += 2;
        std::wstring line;
        // A tail of fewer than four bytes ends this loop and goes back to the FF FE check above.
        while (i + 4 <= bytes.size()) {
            // The unsigned char casts stop bytes of 0x80 and up from being sign-extended over the
            // others; the top byte is widened first so that the shift by 24 cannot reach the sign
            // bit of an int.
            const uint32_t u = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               (static_cast<unsigned char>(bytes[i + 2]) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24);
            i += 4;
            line += static_cast<wchar_t>(u);
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, L"\r\n") == 0)
                break;
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(CLoggerTest, SessionInTheErrorLog)
{
    ktest::ScratchDir dir;
    {
        qv::CLogger log(L"error.log", qv::CLogger::LO_FILE, true);
        EXPECT_EQ(100u, log.GetLimit());
        // The percent signs must come out unchanged: the text is data, not a format string.
        log.Print(L"Broken %s 100%", true);
    }
    bool ok = false;
    const std::vector<std::wstring> lines = Lines(ktest::ReadBytes("error.log"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(3u, lines.size());
    // "*** Session started: d.mm.yyyy h:mm"
    EXPECT_EQ(0u, lines[0].find(L"*** Session started: "));
    EXPECT_NE(std::wstring::npos, lines[0].find(L'.'));
    EXPECT_EQ(L"\r\n", lines[0].substr(lines[0].size() - 2));
    // "h:mm:ss  text"
    const size_t gap = lines[1].find(L"  ");
    ASSERT_NE(std::wstring::npos, gap);
    EXPECT_EQ(L"Broken %s 100%\r\n", lines[1].substr(gap + 2));
    EXPECT_EQ(2, std::count(lines[1].begin(), lines[1].begin() + gap, L':'));
    EXPECT_EQ(L"*** Session closed.\r\n", lines[2]);
}

TEST(CLoggerTest, StampRules)
{
    ktest::ScratchDir dir;
    qv::CLogger log(L"plain.log", qv::CLogger::LO_FILE, false);
    log.Print(L"a", true);            // tracking off: stamped
    log.Print(L"b", false);
    log.ToggleSessionTracking(true, true);
    log.Print(L"c", true);            // tracking on without stamps
    log.ToggleSessionTracking(false, true);
    bool ok = false;
    // The logger is still alive here, so printed lines must reach the file without waiting for its
    // destructor. Three lines also mean that neither toggle wrote a session line.
    const std::vector<std::wstring> lines = Lines(ktest::ReadBytes("plain.log"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(L"a\r\n", lines[0]);
    EXPECT_EQ(L"a\r\n", lines[0].substr(lines[0].size() - 3));
    EXPECT_EQ(L"b\r\n", lines[1]);
    EXPECT_EQ(L"c\r\n", lines[2]);
}

TEST(CLoggerTest, FileRestartsAtTheLimit)
{
    ktest::ScratchDir dir;
    // The default limit of 100 stands for 100 * 1024 = 102400. With 102390 bytes present, 10
    // characters reach it and the file starts over, while 9 give 102399 and are appended. The
    // characters of the text count, not the record's bytes: the 9-character record takes 2 + 4 *
    // 11 = 46 bytes and still goes in.
    struct Row {
        size_t textLength;
        bool restarted;
    } rows[] = {{10, true}, {9, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.textLength);
        ASSERT_TRUE(ktest::WriteBytes("big.log", std::string(102390, 'z')));
        qv::CLogger log(L"big.log", qv::CLogger::LO_FILE, false);
        const std::wstring text(r.textLength, L't');
        log.Print(text, false);
        const std::string bytes = ktest::ReadBytes("big.log");
        const std::string record = Record(text + L"\r\n");
        if (r.restarted)
            EXPECT_EQ(record, bytes);
        else
            EXPECT_EQ(102390 + record.size(), bytes.size());
    }
}

TEST(CLoggerTest, OutputsAndLimit)
{
    ktest::ScratchDir dir;
    {
        // Tracking is on, yet LO_NONE must suppress the session lines as well as the text.
        qv::CLogger none(L"none.log", qv::CLogger::LO_NONE, true);
        none.Print(L"x", true);
    }
    EXPECT_EQ("", ktest::ReadBytes("none.log"));

    qv::CLogger log(L"x.log", qv::CLogger::LO_FILE, false);
    log.SetOutput(qv::CLogger::LO_STDOUT);
    EXPECT_EQ(0u, log.GetLimit());
    log.SetOutput(qv::CLogger::LO_FILE);
    // Leaving file output drops the limit to 0 and coming back does not restore 100, so a caller
    // has to set it again.
    EXPECT_EQ(0u, log.GetLimit());
    log.SetLimit(5);
    EXPECT_EQ(5u, log.GetLimit());

    qv::CLogger out(L"", qv::CLogger::LO_STDOUT, false);
    testing::internal::CaptureStdout();
    out.Print(L"100%s", false);
    std::fflush(stdout);
    // Console output is plain narrow text, without the FF FE mark or the 32-bit characters of the
    // file form.
    EXPECT_EQ("100%s\r\n", testing::internal::GetCapturedStdout());

    qv::CLogger err(L"", qv::CLogger::LO_STDERR, false);
    testing::internal::CaptureStderr();
    err.Print(L"to %s stderr", false);
    std::fflush(stderr);
    EXPECT_EQ("to %s stderr\r\n", testing::internal::GetCapturedStderr());
}

} // namespace
