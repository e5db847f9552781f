// Script language speed against Lua 5.4 on the same programs, in the same run:
// a 10,000,000-step for loop doing incr; the same loop with an if of three
// comparisons joined by && and ||; 1,000,000 calls of a user function doing incr
// on a script variable; a tape-machine program of about 10,000,000 cell
// operations (nested icmp/iloop) against a Lua loop updating table cells the same
// way; and parsing a generated 10,000-line script against compiling an equivalent
// Lua chunk.
//
// The Lua programs are written the way Lua is written: locals, upvalues and local
// functions, not globals. Each program runs kRuns times on each side, alternating,
// every run on a freshly parsed script and a fresh Lua state; a benchmark reports
// the median time of each side and "vs_lua" (our median / Lua's median), and the
// ratios are printed again at the end. After every run the script's variables are
// compared with what the Lua chunk returns; a difference (or a Lua error) marks the
// benchmark as failed and makes the program exit with 1.

#include "game/base/CStringResource.h"
#include "script/CScriptBase.h"

#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 9; // per side and program; odd, so the median is one run

struct TSummary {
    double m_Ours = 0; // median seconds
    double m_Lua = 0;
};

std::map<std::string, TSummary>& Summaries()
{
    static std::map<std::string, TSummary> summaries;
    return summaries;
}

bool g_Failed = false;

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string Join(const std::vector<long long>& values)
{
    std::string s;
    for (long long v : values)
        s += (s.empty() ? "" : ", ") + std::to_string(v);
    return s;
}

// Marks the benchmark and the whole program as failed; returns false.
bool Fail(benchmark::State& state, const std::string& message)
{
    std::fprintf(stderr, "script_bench: %s\n", message.c_str());
    g_Failed = true;
    state.SkipWithError(message.c_str());
    return false;
}

// Runs a Lua chunk once, in seconds (compile excluded); its integer results go to
// values. False on a Lua error or a result that is not an integer.
bool RunLua(const char* code, double& seconds, std::vector<long long>& values, std::string& error)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    bool ok = luaL_loadstring(L, code) == LUA_OK;
    if (ok) {
        const auto t0 = std::chrono::steady_clock::now();
        ok = lua_pcall(L, 0, LUA_MULTRET, 0) == LUA_OK;
        seconds = Seconds(t0);
    }
    if (!ok) {
        error = std::string("lua: ") + lua_tostring(L, -1);
    } else {
        values.clear();
        for (int i = 1; i <= lua_gettop(L) && ok; ++i) {
            int isInteger = 0;
            values.push_back(static_cast<long long>(lua_tointegerx(L, i, &isInteger)));
            ok = isInteger != 0;
        }
        if (!ok)
            error = "lua: a result is not an integer";
    }
    lua_close(L);
    return ok;
}

// What a script program leaves behind that its Lua twin returns.
using TReadResult = std::vector<long long> (*)(CScriptBase& script);

std::vector<long long> ReadX(CScriptBase& script)
{
    const CVariable* x = script.GetVariable(L"x", false);
    return {x ? static_cast<long long>(x->GetValue()) : -1};
}

std::vector<long long> ReadTape(CScriptBase& script)
{
    return {script.GetTapeCell(0), script.GetTapeCell(1), script.GetTapeCell(2), script.GetTapePos()};
}

// Parses outside the timing, then times InitExecution + Execute.
double RunScript(const std::wstring& text, TReadResult read, std::vector<long long>& values)
{
    CScriptBase script(L"");
    script.SetBuffer(text);
    script.SetFileName(L"bench.k");
    script.SetLoaded(true);
    script.Parse();
    const auto t0 = std::chrono::steady_clock::now();
    script.InitExecution();
    script.Execute();
    const double s = Seconds(t0);
    values = read(script);
    return s;
}

void Compare(benchmark::State& state, const char* name, const std::wstring& script, TReadResult read,
             const char* lua)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    bool ok = true;
    for (auto _ : state) {
        std::vector<long long> ourValues;
        std::vector<long long> luaValues;
        const double s = RunScript(script, read, ourValues);
        double l = 0;
        std::string error;
        if (!RunLua(lua, l, luaValues, error)) {
            ok = Fail(state, std::string(name) + ": " + error);
            break;
        }
        if (ourValues != luaValues) {
            ok = Fail(state, std::string(name) + ": results differ, script " + Join(ourValues) + ", Lua " +
                                 Join(luaValues));
            break;
        }
        ours.push_back(s);
        theirs.push_back(l);
        state.SetIterationTime(s);
    }
    if (!ok)
        return;
    const TSummary m{Median(ours), Median(theirs)};
    state.counters["ours_ms"] = m.m_Ours * 1000;
    state.counters["lua_ms"] = m.m_Lua * 1000;
    state.counters["vs_lua"] = m.m_Lua > 0 ? m.m_Ours / m.m_Lua : 0;
    Summaries()[name] = m;
}

void BM_ForIncr(benchmark::State& state)
{
    Compare(state, "for loop with incr", L"var x = 0\nfor i = 1 to 10000000 {\nincr x\n}\n", ReadX,
            "local x = 0\n"
            "for i = 1, 10000000 do x = x + 1 end\n"
            "return x\n");
}
BENCHMARK(BM_ForIncr)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

void BM_ForIf(benchmark::State& state)
{
    Compare(state, "for loop with if",
            L"var x = 0\nfor i = 1 to 10000000 {\nif (i > 5 && x < 4000000000 || i == 3) {\nincr x\n}\n}\n", ReadX,
            "local x = 0\n"
            "for i = 1, 10000000 do\n"
            "  if i > 5 and x < 4000000000 or i == 3 then x = x + 1 end\n"
            "end\n"
            "return x\n");
}
BENCHMARK(BM_ForIf)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

void BM_UserCalls(benchmark::State& state)
{
    Compare(state, "user function calls", L"var x = 0\nfunction F() {\nincr x\n}\nfor i = 1 to 1000000 {\nF()\n}\n",
            ReadX,
            "local x = 0\n"
            "local function F() x = x + 1 end\n"
            "for i = 1, 1000000 do F() end\n"
            "return x\n");
}
BENCHMARK(BM_UserCalls)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

std::wstring TapeProgram()
{
    // Cell 0 = 150 outer rounds; cells 1 and 2 wrap from 0 to 255 and count down:
    // 150 x (255 x 257 + 2) = about 9.8 million cell updates.
    std::wstring s;
    for (int i = 0; i < 150; ++i)
        s += L"i+\n";
    s += L"icmp\nishr\ni-\nicmp\nishr\ni-\nicmp\ni-\niloop\nishl\ni-\niloop\nishl\ni-\niloop\n";
    return s;
}

void BM_Tape(benchmark::State& state)
{
    // Lua's cells are t[1] to t[3]; it returns the position counted from 0, like the tape's.
    Compare(state, "tape machine", TapeProgram(), ReadTape,
            "local t = {0, 0, 0}\n"
            "local p = 1\n"
            "for i = 1, 150 do t[p] = (t[p] + 1) % 256 end\n"
            "while t[p] ~= 0 do\n"
            "  p = p + 1 t[p] = (t[p] - 1) % 256\n"
            "  while t[p] ~= 0 do\n"
            "    p = p + 1 t[p] = (t[p] - 1) % 256\n"
            "    while t[p] ~= 0 do t[p] = (t[p] - 1) % 256 end\n"
            "    p = p - 1 t[p] = (t[p] - 1) % 256\n"
            "  end\n"
            "  p = p - 1 t[p] = (t[p] - 1) % 256\n"
            "end\n"
            "return t[1], t[2], t[3], p - 1\n");
}
BENCHMARK(BM_Tape)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

// 10,000 lines: blocks of seven lines around one variable each. The Lua chunk keeps
// the variables global: one Lua function holds at most 200 locals. Values start at 1,
// so no decrement goes below 0, where script variables stop and Lua's go on.
void MakeParseSources(std::wstring& script, std::string& lua, int& lines, int& variables)
{
    script.clear();
    lua.clear();
    lines = 0;
    variables = 0;
    for (int k = 1; lines + 7 <= 10000; ++k) {
        const std::wstring v = L"v" + std::to_wstring(k);
        const std::string lv = "v" + std::to_string(k);
        script += L"var " + v + L" = " + std::to_wstring(k) + L"\nif (" + v + L" > 3 && " + v +
                  L" < 100000) {\nincr " + v + L"\n} else {\ndecr " + v + L"\n}\nprintln " + v + L"\n";
        lua += lv + " = " + std::to_string(k) + "\nif " + lv + " > 3 and " + lv + " < 100000 then\n" + lv + " = " +
               lv + " + 1\nelse\n" + lv + " = " + lv + " - 1\nend\nprint(" + lv + ")\n";
        lines += 7;
        variables = k;
    }
}

// Runs both parsed programs once, untimed, and compares every variable.
bool SameParseResults(CScriptBase& script, const std::string& lua, int variables, std::string& error)
{
    script.InitExecution();
    script.Execute();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The chunk's printing goes nowhere, like the script's.
    lua_register(L, "print", [](lua_State*) { return 0; });
    bool ok = luaL_loadstring(L, lua.c_str()) == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK;
    if (!ok)
        error = std::string("lua: ") + lua_tostring(L, -1);
    for (int k = 1; ok && k <= variables; ++k) {
        const std::string name = "v" + std::to_string(k);
        lua_getglobal(L, name.c_str());
        const long long theirs = static_cast<long long>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        const CVariable* v = script.GetVariable(std::wstring(name.begin(), name.end()), false);
        const long long ours = v ? static_cast<long long>(v->GetValue()) : -1;
        if (ours != theirs) {
            error = name + " differs: script " + std::to_string(ours) + ", Lua " + std::to_string(theirs);
            ok = false;
        }
    }
    lua_close(L);
    return ok;
}

void BM_Parse(benchmark::State& state)
{
    std::wstring script;
    std::string lua;
    int lines = 0;
    int variables = 0;
    MakeParseSources(script, lua, lines, variables);
    std::vector<double> ours;
    std::vector<double> theirs;
    bool ok = true;
    for (auto _ : state) {
        CScriptBase s(L"");
        s.SetBuffer(script);
        s.SetFileName(L"_global.k");
        s.SetLoaded(true);
        auto t0 = std::chrono::steady_clock::now();
        s.Parse();
        ours.push_back(Seconds(t0));
        lua_State* L = luaL_newstate();
        t0 = std::chrono::steady_clock::now();
        const bool compiled = luaL_loadstring(L, lua.c_str()) == LUA_OK;
        theirs.push_back(Seconds(t0));
        const std::string luaError = compiled ? "" : std::string("lua: ") + lua_tostring(L, -1);
        lua_close(L);
        std::string error;
        if (!compiled || !SameParseResults(s, lua, variables, error)) {
            ok = Fail(state, "parse 10,000 lines: " + (compiled ? error : luaError));
            break;
        }
        state.SetIterationTime(ours.back());
    }
    if (!ok)
        return;
    const TSummary m{Median(ours), Median(theirs)};
    state.counters["lines_per_s"] = m.m_Ours > 0 ? lines / m.m_Ours : 0;
    state.counters["lua_lines_per_s"] = m.m_Lua > 0 ? lines / m.m_Lua : 0;
    state.counters["vs_lua"] = m.m_Lua > 0 ? m.m_Ours / m.m_Lua : 0;
    Summaries()["parse 10,000 lines"] = m;
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // Parse lines and warnings go nowhere.
    std::wcout.rdbuf(nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMedians of %d runs each; script time / Lua 5.4 time:\n", kRuns);
    std::printf("  %-22s %10s %10s %8s\n", "", "script ms", "Lua ms", "ratio");
    for (const auto& r : Summaries()) {
        const TSummary& m = r.second;
        std::printf("  %-22s %10.2f %10.2f %8.2f\n", r.first.c_str(), m.m_Ours * 1000, m.m_Lua * 1000,
                    m.m_Lua > 0 ? m.m_Ours / m.m_Lua : 0);
    }
    if (g_Failed) {
        std::printf("\nFAILED: a program's check failed, see the messages above.\n");
        return 1;
    }
    return 0;
}
