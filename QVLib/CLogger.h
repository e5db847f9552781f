#pragma once

// The diagnostic log: lines to stdout, stderr or a log file, optionally framed
// by session-start and session-close lines (written by the constructor and the
// destructor) and stamped with the time of day. No file stays open between
// lines. A file line is FF FE, the line in 32-bit little-endian characters and
// CR LF; a file that would reach the size limit is emptied first.

#include "QVLib/qvstring.h"

#include <cstdint>

namespace qv {

class CLogger {
public:
    enum ELogOutput {
        LO_STDOUT = 0,
        LO_STDERR = 1,
        LO_FILE = 2,
        LO_CONSOLE = 3, // standard output as well
        LO_NONE = 4,
    };

    // Session tracking and stamps both take the flag; the limit is 100 (KiB)
    // for file output, else none.
    CLogger(const qvstring& fileName, ELogOutput output, bool sessionTracking);
    ~CLogger();
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

    void Print(const qvstring& text, bool stamp);
    // Any output but the file removes the limit.
    void SetOutput(ELogOutput output);
    // In units of 1024 bytes; 0 removes the limit.
    void SetLimit(uint32_t units) { m_Limit = units; }
    void ToggleSessionTracking(bool tracking, bool noStamps);

    ELogOutput GetOutput() const { return m_Output; }
    uint32_t GetLimit() const { return m_Limit; }

private:
    qvstring m_FileName;
    ELogOutput m_Output;
    bool m_SessionTracking;
    bool m_StampLines;
    uint32_t m_Limit;
};

} // namespace qv
