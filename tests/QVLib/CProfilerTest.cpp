/*
 * Checks how timed regions are collected into a tree and printed as average times. The first tests
 * build entries by hand and set totals and counts, so that the printed numbers are exact. The
 * later ones drive CProfiler and the scoped CProfile with the real clock, and therefore check
 * names, counts and layout rather than durations.
 */
#include <gtest/gtest.h>

#include "QVLib/CProfiler.h"

namespace {

using qv::CProfiler;
using qv::CProfilerEntry;

// Fills the name up to 20 columns, so "Draw" gets 16 blanks. Longer names stay whole; the test on
// the size keeps the unsigned subtraction from wrapping round to a huge count.
qvstring Padded(const qvstring& name) { return name + qvstring(name.size() < 20 ? 20 - name.size() : 0, L' '); }

TEST(CProfilerTest, ReportLinesFromKnownTotals)
{
    CProfilerEntry root(L"");
    root.Begin(L"Draw");
    root.Begin(L"A name of 25 characters!!").m_Count = 0.05; // counts as no run
    // Taken after both children of the root exist, so the reference does not depend on m_Children
    // keeping its elements in place while it grows.
    CProfilerEntry& draw = root.m_Children[0];
    draw.m_Total = 0.060;
    draw.m_Count = 3;
    draw.Begin(L"Map");
    draw.Begin(L"Open"); // never finished
    CProfilerEntry& map = draw.m_Children[0];
    map.m_Total = 0.005;
    map.m_Count = 2;
    qvstring text;
    // Totals are in seconds and lines in milliseconds: 0.060 over 3 runs gives 20.00 ms, and 0.005
    // over 2 gives 2.50 ms.
    root.GetString(text, 0);
    EXPECT_EQ(text, Padded(L"Draw") + L" : 20.00 ms\n" +
                    L"  " + Padded(L"Map") + L" : 2.50 ms\n" +
                    L"  " + Padded(L"Open") + L" : 0.00 ms\n" +
                    L"A name of 25 characters!! : 0.00 ms\n");
    EXPECT_DOUBLE_EQ(draw.GetAvgTime(), 0.020);
    EXPECT_TRUE(root.m_Children.back().Empty());

    // Depth counts from the entry the report starts at; the root line is skipped only at 0.
    qvstring deep;
    // Indentation is two blanks for each level below depth 1, so depth 3 gives four.
    map.GetString(deep, 3);
    EXPECT_EQ(deep, L"    " + Padded(L"Map") + L" : 2.50 ms\n");
}

TEST(CProfilerTest, EntriesAreFoundByExactName)
{
    CProfilerEntry root(L"");
    CProfilerEntry* a = &root.Begin(L"A");
    EXPECT_EQ(&root.Begin(L"A"), a);
    root.Begin(L"a");
    root.Begin(L"AB");
    ASSERT_EQ(root.m_Children.size(), 3u);
    EXPECT_EQ(root.m_Children[1].m_Name, L"a");
    EXPECT_EQ(root.m_Children[2].m_Name, L"AB");

    CProfilerEntry copy(root);
    root.m_Children.clear();
    EXPECT_EQ(copy.m_Children.size(), 3u);
}

TEST(CProfilerTest, BeginAndEndBuildTheTree)
{
    CProfiler p(L"root");
    qvstring text = L"stale";
    p.GetString(text);
    EXPECT_EQ(text, L"");

    p.End(); // nothing open: ignored
    p.Begin(L"A");
    p.Begin(L"B");
    p.End();
    p.End();
    p.Begin(L"A");
    p.End();
    // One End more than there were Begins; the next region must still land directly under the
    // root.
    p.End();
    {
        // Locals are destroyed in reverse order, so D closes before C and ends up as its child.
        qv::CProfile scoped(L"C", &p);
        qv::CProfile inner(L"D", &p);
    }
    const CProfilerEntry& root = p.GetRoot();
    EXPECT_EQ(root.m_Name, L"root");
    EXPECT_EQ(root.m_Count, 0);
    ASSERT_EQ(root.m_Children.size(), 2u);
    const CProfilerEntry& a = root.m_Children[0];
    EXPECT_EQ(a.m_Name, L"A");
    EXPECT_EQ(a.m_Count, 2);
    ASSERT_EQ(a.m_Children.size(), 1u);
    EXPECT_EQ(a.m_Children[0].m_Count, 1);
    const CProfilerEntry& c = root.m_Children[1];
    EXPECT_EQ(c.m_Name, L"C");
    EXPECT_EQ(c.m_Count, 1);
    ASSERT_EQ(c.m_Children.size(), 1u);
    EXPECT_EQ(c.m_Children[0].m_Name, L"D");
    EXPECT_GE(a.m_Total, 0);

    p.GetString(text);
    // The 23 characters are the 20 of the padded name and the 3 of the separator; the time after
    // them varies.
    EXPECT_EQ(text.substr(0, 23), Padded(L"A") + L" : ");
    EXPECT_NE(text.find(L"\n  " + Padded(L"B") + L" : "), qvstring::npos);
}

TEST(CProfilerTest, OpenRunReportsZeroAndGlobalProfilerWorks)
{
    CProfiler p;
    p.Begin(L"Open");
    qvstring text;
    p.GetString(text);
    EXPECT_EQ(text, Padded(L"Open") + L" : 0.00 ms\n");

    // The global profiler may already hold entries, so growth is measured. The region name must be
    // new to it, as Begin reuses an entry with an equal name.
    const size_t before = qv::g_Profiler.GetRoot().m_Children.size();
    { qv::CProfile scoped(L"GlobalRegion"); }
    ASSERT_EQ(qv::g_Profiler.GetRoot().m_Children.size(), before + 1);
    EXPECT_EQ(qv::g_Profiler.GetRoot().m_Children.back().m_Count, 1);
    EXPECT_GT(qv::g_Timer, 0u);
    EXPECT_GE(qv::GetProfilerTime(), 0.0);
}

} // namespace
