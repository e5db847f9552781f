/*
 * Runs a tree of tests and prints the results. Tests and child suites are added first, then Run
 * fills the counts, Report reads them, and Free ends the suite's use. Two sets of counts exist:
 * the stored ones are filled by Run from the suite's own tests, while GetNumPassed and
 * GetNumFailed add up the live counts of the whole subtree on each call.
 */
#include "QVLib/CSuite.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CTest.h"
#include "QVLib/CTestSuiteError.h"
#include "QVLib/qvassert.h"
#include "QVLib/qvstring.h"

namespace qv {

namespace {

// As long as the heading line: "Suite", a space and the quoted name.
qvstring Rule(const std::string& name) { return qvstring(StrToUnicode(name).size() + 8, qvT('=')); }

} // namespace

CSuite::CSuite(const std::string& name, std::wostream* stream) : m_Name(name), m_pStream(stream) {}

void CSuite::AddTest(CTest* test)
{
    if (!test)
        throw CTestSuiteError(qvT("Null test in CSuite::AddTest"), 0, qvstring(), qvstring(), true);
    if (m_pStream && !test->GetStream())
        test->SetStream(m_pStream);
    m_Tests.push_back(test);
    // Drops any counts the test already had before it joined the suite.
    test->Reset();
}

// The child must not be null, since Run and Reset call it directly, and it keeps its own stream.
void CSuite::AddSuite(CSuite* suite) { m_Suites.push_back(suite); }

void CSuite::Reset()
{
    for (CSuite* suite : m_Suites)
        suite->Reset();
    for (CTest* test : m_Tests)
        test->Reset();
    m_Passed = 0;
    m_Failed = 0;
}

void CSuite::Run()
{
    // Clears the tests as well as the stored counts, so a second Run does not add to the results
    // of the first.
    Reset();
    for (CSuite* suite : m_Suites)
        suite->Run();
    for (CTest* test : m_Tests) {
        test->Run();
        m_Passed += test->GetNumPassed();
        m_Failed += test->GetNumFailed();
    }
}

int CSuite::SumOverTree(int (CSuite::*ofSuite)() const, int (CTest::*ofTest)() const) const
{
    // The member pointers pick passed or failed for one shared walk. A child's getter calls this
    // method again, which makes the sum recursive: a child with 3 and own tests with 2 and 4 give
    // 9.
    int n = 0;
    for (const CSuite* suite : m_Suites)
        n += (suite->*ofSuite)();
    for (const CTest* test : m_Tests)
        n += (test->*ofTest)();
    return n;
}

int CSuite::GetNumPassed() const { return SumOverTree(&CSuite::GetNumPassed, &CTest::GetNumPassed); }

int CSuite::GetNumFailed() const { return SumOverTree(&CSuite::GetNumFailed, &CTest::GetNumFailed); }

int CSuite::ReportInternal() const
{
    if (!m_pStream)
        return GetNumFailed();
    std::wostream& out = *m_pStream;
    const qvstring name = StrToUnicode(m_Name);
    const qvstring rule = Rule(m_Name);

    out << white << qvT("\nSuite \"") << name << normal << qvT("\"\n") << rule << qvT("\n");
    int failed = 0;
    for (const CTest* test : m_Tests) {
        if (test->GetStream())
            test->Report();
        // A test without a stream prints no line but still counts here.
        failed += test->GetNumFailed();
    }
    out << rule << qvT("\n");
    out << qvT("\"") << name << qvT("\" Total:\n");
    out << yellow << qvT("\tPassed: ") << m_Passed << qvT("\tFailed: ") << m_Failed << eendl;
    return failed;
}

void CSuite::Report(bool breakOnFailure) const
{
    int passed = 0;
    int failed = 0;
    // Child suites print their own blocks, and their totals include deeper suites, which get no
    // block here. This suite's own tests are not part of the grand total.
    for (const CSuite* suite : m_Suites) {
        suite->ReportInternal();
        passed += suite->GetNumPassed();
        failed += suite->GetNumFailed();
    }
    // A suite without a stream prints no total of its own.
    if (m_pStream) {
        std::wostream& out = *m_pStream;
        const qvstring rule = Rule(m_Name);
        out << rule << qvT("\n") << rule << qvT("\n");
        out << qvT("All Suites Total:\n");
        out << (failed != 0 ? red : green) << qvT("\tPassed: ") << passed << qvT("\tFailed: ") << failed << eendl;
    }
    // The trap comes last, after the totals have been written.
    if (breakOnFailure && failed > 0)
        qvdebugbreak();
}

void CSuite::Free()
{
    // The null entries stay in the lists, so a second Free finds nothing to delete, but Run, Reset
    // and Report must not be called any more. A child suite is freed and not deleted, as its
    // creator owns it.
    for (CTest*& test : m_Tests) {
        delete test;
        test = nullptr;
    }
    for (CSuite*& suite : m_Suites) {
        if (suite)
            suite->Free();
        suite = nullptr;
    }
}

} // namespace qv
