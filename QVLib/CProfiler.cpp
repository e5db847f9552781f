/*
 * Times named regions as a tree and prints their average times. The profiler keeps a stack of open
 * entries: Begin finds or adds a child under the top entry, starts its clock and pushes it, and
 * End stops the top entry and pops it. Begin and End must therefore nest, which CProfile ensures
 * by tying the pair to a scope. A region still open adds nothing to its total until it is stopped.
 */
#include "QVLib/CProfiler.h"

#include <sys/time.h>

#include <iomanip>
#include <locale>
#include <sstream>

namespace qv {

namespace {

uint64_t NowMicroseconds()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
}

constexpr size_t kNameWidth = 20;

} // namespace

// Defined in this order so that the time base exists before the profiler.
const uint64_t g_Timer = NowMicroseconds();
CProfiler g_Profiler;

double GetProfilerTime()
{
    return static_cast<double>(NowMicroseconds() - g_Timer) * 1e-6;
}

CProfilerEntry::CProfilerEntry(const qvstring& name) : m_Name(name) {}

void CProfilerEntry::Start() { m_Start = GetProfilerTime(); }

void CProfilerEntry::Stop()
{
    m_Total += GetProfilerTime() - m_Start;
    m_Count += 1;
}

bool CProfilerEntry::Empty() const { return m_Count < 0.1 && m_Count > -0.1; }

double CProfilerEntry::GetAvgTime() const { return Empty() ? 0.0 : m_Total / m_Count; }

CProfilerEntry& CProfilerEntry::Begin(const qvstring& name)
{
    for (CProfilerEntry& child : m_Children)
        if (child.m_Name == name)
            return child;
    // Appending may move the earlier children, so a reference returned for one of them holds only
    // until this entry gets its next new child.
    m_Children.emplace_back(name);
    return m_Children.back();
}

void CProfilerEntry::GetString(qvstring& text, unsigned depth) const
{
    if (depth > 0) {
        std::wostringstream line;
        // Keeps the decimal point a '.' whatever the global locale is.
        line.imbue(std::locale::classic());
        // Depth 1 has no indent and depth 2 has two blanks. A name of 5 characters gets 15 blanks
        // after it; one longer than 20 is printed whole.
        line << qvstring(2 * depth - 2, L' ') << m_Name;
        if (m_Name.size() < kNameWidth)
            line << qvstring(kNameWidth - m_Name.size(), L' ');
        // A total of 0.05 s over 4 runs prints as 12.50 ms.
        line << L" : " << std::fixed << std::setprecision(2) << GetAvgTime() * 1000.0 << L" ms\n";
        text += line.str();
    }
    for (const CProfilerEntry& child : m_Children)
        child.GetString(text, depth + 1);
}

CProfiler::CProfiler() : CProfiler(qvstring()) {}

CProfiler::CProfiler(const qvstring& name) : m_Root(name) { m_Stack.push_back(&m_Root); }

void CProfiler::Begin(const qvstring& name)
{
    CProfilerEntry& child = m_Stack.back()->Begin(name);
    child.Start();
    m_Stack.push_back(&child);
}

void CProfiler::End()
{
    // The root is never popped, so Begin always finds an entry to put the child under.
    if (m_Stack.size() < 2)
        return;
    m_Stack.back()->Stop();
    m_Stack.pop_back();
}

void CProfiler::GetString(qvstring& text) const
{
    text.clear();
    m_Root.GetString(text, 0);
}

CProfile::CProfile(const qvstring& name) : CProfile(name, &g_Profiler) {}

CProfile::CProfile(const qvstring& name, CProfiler* profiler) : m_pProfiler(profiler)
{
    m_pProfiler->Begin(name);
}

CProfile::~CProfile() { m_pProfiler->End(); }

} // namespace qv
