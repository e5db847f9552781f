/*
 * Counts the checks of one test and writes its results to an optional stream. A derived Run calls
 * DoTest for each check; the counts add up until Reset, so a repeated run needs a Reset first.
 */
#include "QVLib/CTest.h"

#include "QVLib/FileNames.h"
#include "QVLib/qvstring.h"

namespace qv {

CTest::CTest(const std::string& name, std::wostream* stream) : m_pStream(stream), m_Name(name) {}

void CTest::Reset()
{
    m_Passed = 0;
    m_Failed = 0;
}

void CTest::DoTest(bool ok, const std::string& expression, const char* file, int line)
{
    if (ok)
        ++m_Passed;
    else
        DoFail(expression, file, line);
}

void CTest::DoFail(const std::string& expression, const char* file, int line)
{
    // Counted before the stream is looked at, so a silent test still reports its failures through
    // the counts.
    ++m_Failed;
    if (!m_pStream)
        return;
    *m_pStream << StrToUnicode(m_Name) << qvT(" failure: (") << StrToUnicode(expression) << qvT(") , ")
               << GetFileTitleExt(StrToUnicode(file ? file : "")) << qvT(" (line ") << line << qvT(")\n");
}

int CTest::Report() const
{
    // std::endl flushes the stream, which also pushes out the failure lines written before.
    if (m_pStream) {
        *m_pStream << qvT("Test \"") << StrToUnicode(m_Name) << qvT("\":\n\tPassed: ") << m_Passed
                   << qvT("\tFailed: ") << m_Failed << std::endl;
    }
    return m_Failed;
}

} // namespace qv
