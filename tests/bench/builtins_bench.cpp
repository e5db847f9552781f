// The cost of a game built-in call and of a global variable read in a script loop: 100,000 calls
// of HeroGetStrength assigned to a local variable, beside the same loop doing incr on that local
// variable; 100,000 reads of the last of 200 global variables (declared in a "_global.k" of the
// benchmark's own) in a condition, beside the same loop reading a local variable there. Each side
// runs kRuns times on a freshly parsed script in the same run; the medians and their ratios are
// printed at the end.

#include "common/TestGameContext.h"
#include "creatures/CHero.h"
#include "scripting/CGameplayInterface.h"
#include "script/CScriptException.h"
#include "scripting/CGlobals.h"
#include "scripting/CScript.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kLoop = 100000;

constexpr int kGlobals = 200;

double g_Calls = 0;
double g_Local = 0;
double g_Global = 0;
double g_LocalRead = 0;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds for one whole run of the freshly parsed script.
double RunOnce(const std::wstring& text)
{
    CScript s(L"");
    s.SetBuffer(text);
    s.SetFileName(L"bench.k");
    s.SetLoaded(true);
    s.Parse();
    const auto t0 = std::chrono::steady_clock::now();
    s.ExecuteScript(STYPE_NORMAL);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_BuiltInCalls(benchmark::State& state)
{
    CTestGameContext game;
    CHero hero;
    CGameplayInterface ops;
    game.m_pHero = &hero;
    game.m_pGameplayInterface = &ops;
    const std::wstring n = std::to_wstring(kLoop);
    const std::wstring calls = L"var r = 0\nfor i = 1 to " + n + L" {\nr = HeroGetStrength()\n}\n";
    const std::wstring local = L"var r = 0\nfor i = 1 to " + n + L" {\nincr r\n}\n";
    std::vector<double> a, b;
    for (auto _ : state) {
        const double s = RunOnce(calls);
        b.push_back(RunOnce(local));
        a.push_back(s);
        state.SetIterationTime(s);
    }
    g_Calls = Median(a);
    g_Local = Median(b);
    state.counters["calls_ms"] = g_Calls * 1000;
    state.counters["local_ms"] = g_Local * 1000;
    state.counters["ratio"] = g_Local > 0 ? g_Calls / g_Local : 0;
    game.m_pHero = nullptr;
    game.m_pGameplayInterface = nullptr;
}
BENCHMARK(BM_BuiltInCalls)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

void BM_GlobalReads(benchmark::State& state)
{
    CTestGameContext game;
    const std::string file = "/tmp/kestrune_builtins_bench_" + std::to_string(getpid()) + "_global.k";
    {
        std::ofstream out(file);
        for (int i = 0; i < kGlobals; ++i)
            out << "var G" << i << " = " << i << "\n";
    }
    TheGlobals.Reload(std::wstring(file.begin(), file.end()), false);
    std::remove(file.c_str());
    const std::wstring n = std::to_wstring(kLoop);
    const std::wstring last = L"G" + std::to_wstring(kGlobals - 1);
    // A script reads a variable in a condition; the condition never holds, so each step is one read.
    const std::wstring global = L"var r = 0\nfor i = 1 to " + n + L" {\nif (" + last + L" > 1000) {\nincr r\n}\n}\n";
    const std::wstring local = L"var l = 7\nvar r = 0\nfor i = 1 to " + n + L" {\nif (l > 1000) {\nincr r\n}\n}\n";
    std::vector<double> a, b;
    for (auto _ : state) {
        const double s = RunOnce(global);
        b.push_back(RunOnce(local));
        a.push_back(s);
        state.SetIterationTime(s);
    }
    TheGlobals.Reset();
    g_Global = Median(a);
    g_LocalRead = Median(b);
    state.counters["global_ms"] = g_Global * 1000;
    state.counters["local_ms"] = g_LocalRead * 1000;
    state.counters["ratio"] = g_LocalRead > 0 ? g_Global / g_LocalRead : 0;
}
BENCHMARK(BM_GlobalReads)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    std::wcout.rdbuf(nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const CScriptException& e) {
        std::fprintf(stderr, "script error: %ls\n", e.GetShortMessage().c_str());
        return 1;
    }
    benchmark::Shutdown();
    std::printf("\nMedians of %d runs, %d loop steps each:\n", kRuns, kLoop);
    std::printf("  built-in calls %8.2f ms, incr of a local %8.2f ms, ratio %.2f\n", g_Calls * 1000,
                g_Local * 1000, g_Local > 0 ? g_Calls / g_Local : 0);
    std::printf("  reads of the last of %d globals %8.2f ms, reads of a local %8.2f ms, ratio %.2f\n", kGlobals,
                g_Global * 1000, g_LocalRead * 1000, g_LocalRead > 0 ? g_Global / g_LocalRead : 0);
    return 0;
}
