#pragma once

// A suite of the self-test harness: its own tests (owned, released by Free)
// and child suites (not owned), run in a fixed order, with the report text
// the "-test" runner prints. Children run and report before the suite's own
// tests; a suite's stored counts cover its own tests only.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace qv {

class CTest;

class CSuite {
public:
    CSuite(const std::string& name, std::wostream* stream);
    ~CSuite() = default;
    CSuite(const CSuite&) = delete;
    CSuite& operator=(const CSuite&) = delete;

    // Takes ownership; a test without a stream gets the suite's. Null throws
    // CTestSuiteError.
    void AddTest(CTest* test);
    // The child stays owned by its creator.
    void AddSuite(CSuite* suite);
    void Reset();
    // Resets, runs the child suites, then the own tests.
    void Run();
    // Counts of the whole subtree.
    int GetNumPassed() const;
    int GetNumFailed() const;
    // The suite's block; returns the own tests' failures.
    int ReportInternal() const;
    // The blocks of the child suites and the grand total; with breakOnFailure
    // a failure ends in the debug trap.
    void Report(bool breakOnFailure) const;
    // Deletes the own tests and frees the child suites; entries become null.
    void Free();

    const std::string& GetName() const { return m_Name; }
    int GetStoredPassed() const { return m_Passed; }
    int GetStoredFailed() const { return m_Failed; }

private:
    // The count of every child suite and own test, added up.
    int SumOverTree(int (CSuite::*ofSuite)() const, int (CTest::*ofTest)() const) const;

    std::string m_Name;
    std::wostream* m_pStream;
    std::vector<CTest*> m_Tests;
    std::vector<CSuite*> m_Suites;
    int32_t m_Passed = 0;
    int32_t m_Failed = 0;
};

} // namespace qv
