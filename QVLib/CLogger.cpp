/*
 * Builds a complete line in each Print and sends it to the chosen output; for a file, the size
 * check, opening, encoding, writing and closing all happen within that call. The session lines go
 * through Print too, so they follow the output set at that moment: after a switch to LO_NONE the
 * closing line is dropped.
 */
#include "QVLib/CLogger.h"

#include "QVLib/CDate.h"
#include "QVLib/FileNames.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace qv {

CLogger::CLogger(const qvstring& fileName, ELogOutput output, bool sessionTracking)
    : m_FileName(fileName)
    , m_Output(output)
    , m_SessionTracking(sessionTracking)
    , m_StampLines(sessionTracking)
    , m_Limit(output == LO_FILE ? 100u : 0u)
{
    if (m_SessionTracking) {
        // One reading of the clock serves both date and time, so they cannot fall on different
        // sides of midnight.
        const CDate now = CDate::Now();
        Print(L"*** Session started: " + now.GetDateString() + L" " + now.GetTimeString(true), false);
    }
}

CLogger::~CLogger()
{
    if (m_SessionTracking)
        Print(L"*** Session closed.", false);
}

void CLogger::SetOutput(ELogOutput output)
{
    m_Output = output;
    // Switching back to LO_FILE later does not restore a limit; SetLimit has to be called again.
    if (output != LO_FILE)
        m_Limit = 0;
}

void CLogger::ToggleSessionTracking(bool tracking, bool noStamps)
{
    m_SessionTracking = tracking;
    m_StampLines = !noStamps;
}

void CLogger::Print(const qvstring& text, bool stamp)
{
    if (m_Output == LO_NONE)
        return;
    qvstring line;
    // A requested stamp is left out only while a session is tracked with stamps off; without
    // tracking, noStamps has no effect.
    if (stamp && (m_StampLines || !m_SessionTracking))
        line = CDate::Now().GetTimeString(false) + L"  ";
    line += text;
    line += L"\r\n";

    switch (m_Output) {
    case LO_STDOUT:
    case LO_CONSOLE:
        qvwprintf(L"%ls", line);
        std::fflush(stdout);
        return;
    case LO_STDERR:
        // Wide output only on a stream that is wide already: it would make
        // stderr wide for good, and every later narrow write would be lost.
        if (std::fwide(stderr, 0) > 0)
            std::fputws(line.c_str(), stderr);
        else
            std::fprintf(stderr, "%ls", line.c_str());
        return;
    case LO_FILE:
        break;
    default:
        return;
    }

    const uint64_t size = FileSize(m_FileName.c_str());
    // The cast comes before the multiplication because a 32-bit product would wrap from 4194304
    // units on. Mode "wb" empties the file, "ab" adds to it.
    const bool restart = m_Limit != 0 && size + text.size() >= static_cast<uint64_t>(m_Limit) * 1024u;
    std::FILE* f = std::fopen(UnicodeToStr(m_FileName).c_str(), restart ? "wb" : "ab");
    // A file that cannot be opened loses the line silently; the caller is not told.
    if (!f)
        return;
    std::vector<unsigned char> bytes;
    bytes.reserve(2 + line.size() * 4);
    bytes.push_back(0xFF);
    bytes.push_back(0xFE);
    // Least significant byte first whatever the machine's byte order: 'A' becomes 41 00 00 00.
    for (qvchar c : line) {
        const uint32_t u = static_cast<uint32_t>(c);
        bytes.push_back(static_cast<unsigned char>(u & 0xFFu));
        bytes.push_back(static_cast<unsigned char>((u >> 8) & 0xFFu));
        bytes.push_back(static_cast<unsigned char>((u >> 16) & 0xFFu));
        bytes.push_back(static_cast<unsigned char>((u >> 24) & 0xFFu));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace qv
