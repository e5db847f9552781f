#pragma once

// One self-test of the harness: a name, an output stream (not owned; null
// prints nothing) and the counts of passed and failed checks. A derived test
// performs its checks in Run; a failed check is counted and printed, and the
// test goes on. A suite that receives the test owns it (see CSuite::Free).

#include <cstdint>
#include <ostream>
#include <string>

namespace qv {

class CTest {
public:
    CTest(const std::string& name, std::wostream* stream);
    virtual ~CTest() = default;

    virtual void Run() = 0;
    // Both counts back to 0.
    virtual void Reset();

    // One check: a pass is counted silently, a failure goes to DoFail.
    void DoTest(bool ok, const std::string& expression, const char* file, int line);
    // Counts a failure and prints one line naming the test, the check and its
    // place (file title and line). The line is not flushed.
    void DoFail(const std::string& expression, const char* file, int line);
    // Prints the test's counts when it has a stream; returns the failed count.
    int Report() const;

    const std::string& GetName() const { return m_Name; }
    std::wostream* GetStream() const { return m_pStream; }
    void SetStream(std::wostream* stream) { m_pStream = stream; }
    int GetNumPassed() const { return m_Passed; }
    int GetNumFailed() const { return m_Failed; }

protected:
    std::wostream* m_pStream;
    int32_t m_Passed = 0;
    int32_t m_Failed = 0;
    std::string m_Name;
};

} // namespace qv
