#pragma once

// Hierarchical profiler. Regions are timed under names; regions begun inside
// another form its children, each entry sums its time and counts its runs, and
// the tree is reported as indented lines of average times. CProfile is the
// scoped form. g_Profiler and its time base g_Timer exist from static
// initialisation to exit. One thread; nothing is guarded.

#include <cstdint>
#include <deque>
#include <vector>

#include "QVLib/qvstring.h"

namespace qv {

class CProfilerEntry {
public:
    explicit CProfilerEntry(const qvstring& name);

    // Seconds.
    double m_Total = 0;
    double m_Count = 0;
    // Seconds since g_Timer at which the open run began.
    double m_Start = 0;
    qvstring m_Name;
    // In the order the regions were first begun.
    std::vector<CProfilerEntry> m_Children;

    void Start();
    void Stop();
    // No finished run.
    bool Empty() const;
    // Seconds; 0 when Empty.
    double GetAvgTime() const;
    // The child of exactly that name (case-sensitive), appended when missing.
    CProfilerEntry& Begin(const qvstring& name);
    // Appends this entry's line when depth > 0, then the children's at depth + 1.
    void GetString(qvstring& text, unsigned depth) const;
};

class CProfiler {
public:
    CProfiler();
    explicit CProfiler(const qvstring& name);
    CProfiler(const CProfiler&) = delete;
    CProfiler& operator=(const CProfiler&) = delete;

    // Opens the region of that name under the most recent open one.
    void Begin(const qvstring& name);
    // Closes the most recent open region; ignored when none is open.
    void End();
    // The report: one line per region, top-level regions unindented.
    void GetString(qvstring& text) const;

    const CProfilerEntry& GetRoot() const { return m_Root; }

private:
    // Open entries, the root at the bottom. Only the top entry gets new
    // children, so the pointers below it stay valid.
    std::deque<CProfilerEntry*> m_Stack;
    CProfilerEntry m_Root;
};

// Begins a region on construction and ends it on destruction.
class CProfile {
public:
    explicit CProfile(const qvstring& name);
    CProfile(const qvstring& name, CProfiler* profiler);
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

private:
    CProfiler* m_pProfiler;
};

// Microseconds since the epoch, taken at static initialisation.
extern const uint64_t g_Timer;
extern CProfiler g_Profiler;

// Seconds since g_Timer.
double GetProfilerTime();

} // namespace qv
