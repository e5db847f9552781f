// Script language speed against Lua 5.4 on the same programs, in the same run:
// a 10,000,000-step for loop doing incr; the same loop with an if of three
// comparisons joined by && and ||; 1,000,000 calls of a user function doing incr
// on a script variable; a tape-machine program of about 10,000,000 cell
// operations (nested icmp/iloop) against a Lua loop updating table cells the same
// way; and parsing a generated 10,000-line script against compiling an equivalent
// Lua chunk. Each benchmark reports "vs_lua" (our time / Lua's time); the ratios
// are printed again at the end. Lua code uses globals for the script's variables,
// since script variables are looked up by name.

#include "game/base/CStringResource.h"
#include "script/CScriptBase.h"

#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

namespace {

std::map<std::string, double>& Ratios()
{
    static std::map<std::string, double> ratios;
    return ratios;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs a Lua chunk once, in seconds (compile excluded).
double RunLua(const char* code)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, code) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        lua_close(L);
        return 0;
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (lua_pcall(L, 0, 0, 0) != LUA_OK)
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    const double s = Seconds(t0);
    lua_close(L);
    return s;
}

// Parses once outside the timing, then times InitExecution + Execute.
double RunScript(const std::wstring& text)
{
    CScriptBase script(L"");
    script.SetBuffer(text);
    script.SetFileName(L"bench.k");
    script.SetLoaded(true);
    script.Parse();
    const auto t0 = std::chrono::steady_clock::now();
    script.InitExecution();
    script.Execute();
    return Seconds(t0);
}

void Compare(benchmark::State& state, const char* name, const std::wstring& script, const char* lua)
{
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        ours += RunScript(script);
        theirs += RunLua(lua);
    }
    const double ratio = theirs > 0 ? ours / theirs : 0;
    state.counters["vs_lua"] = ratio;
    state.counters["lua_ms"] = theirs * 1000 / static_cast<double>(state.iterations());
    Ratios()[name] = ratio;
}

void BM_ForIncr(benchmark::State& state)
{
    Compare(state, "for loop with incr", L"var x = 0\nfor i = 1 to 10000000 {\nincr x\n}\n",
            "x = 0 for i = 1, 10000000 do x = x + 1 end");
}
BENCHMARK(BM_ForIncr)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ForIf(benchmark::State& state)
{
    Compare(state, "for loop with if",
            L"var x = 0\nfor i = 1 to 10000000 {\nif (i > 5 && x < 4000000000 || i == 3) {\nincr x\n}\n}\n",
            "x = 0 for i = 1, 10000000 do if i > 5 and x < 4000000000 or i == 3 then x = x + 1 end end");
}
BENCHMARK(BM_ForIf)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UserCalls(benchmark::State& state)
{
    Compare(state, "user function calls",
            L"var x = 0\nfunction F() {\nincr x\n}\nfor i = 1 to 1000000 {\nF()\n}\n",
            "x = 0 function F() x = x + 1 end for i = 1, 1000000 do F() end");
}
BENCHMARK(BM_UserCalls)->Unit(benchmark::kMillisecond)->Iterations(2);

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
    Compare(state, "tape machine", TapeProgram(),
            "t = {} for k = 0, 2 do t[k] = 0 end p = 0 "
            "for i = 1, 150 do t[p] = (t[p] + 1) % 256 end "
            "while t[p] ~= 0 do "
            "  p = p + 1 t[p] = (t[p] - 1) % 256 "
            "  while t[p] ~= 0 do "
            "    p = p + 1 t[p] = (t[p] - 1) % 256 "
            "    while t[p] ~= 0 do t[p] = (t[p] - 1) % 256 end "
            "    p = p - 1 t[p] = (t[p] - 1) % 256 "
            "  end "
            "  p = p - 1 t[p] = (t[p] - 1) % 256 "
            "end");
}
BENCHMARK(BM_Tape)->Unit(benchmark::kMillisecond)->Iterations(2);

// 10,000 lines: blocks of seven lines around one variable each, plus a loop.
void MakeParseSources(std::wstring& script, std::string& lua, int& lines)
{
    script.clear();
    lua.clear();
    lines = 0;
    for (int k = 0; lines + 7 <= 10000; ++k) {
        const std::wstring v = L"v" + std::to_wstring(k);
        const std::string lv = "v" + std::to_string(k);
        script += L"var " + v + L" = " + std::to_wstring(k) + L"\nif (" + v + L" > 3 && " + v +
                  L" < 100000) {\nincr " + v + L"\n} else {\ndecr " + v + L"\n}\nprintln " + v + L"\n";
        lua += lv + " = " + std::to_string(k) + "\nif " + lv + " > 3 and " + lv + " < 100000 then\n" + lv + " = " +
               lv + " + 1\nelse\n" + lv + " = " + lv + " - 1\nend\nprint(" + lv + ")\n";
        lines += 7;
    }
}

void BM_Parse(benchmark::State& state)
{
    std::wstring script;
    std::string lua;
    int lines = 0;
    MakeParseSources(script, lua, lines);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        CScriptBase s(L"");
        s.SetBuffer(script);
        s.SetFileName(L"_global.k");
        s.SetLoaded(true);
        auto t0 = std::chrono::steady_clock::now();
        s.Parse();
        ours += Seconds(t0);
        lua_State* L = luaL_newstate();
        t0 = std::chrono::steady_clock::now();
        if (luaL_loadstring(L, lua.c_str()) != LUA_OK)
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        theirs += Seconds(t0);
        lua_close(L);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lines_per_s"] = ours > 0 ? lines * n / ours : 0;
    state.counters["lua_lines_per_s"] = theirs > 0 ? lines * n / theirs : 0;
    state.counters["vs_lua"] = theirs > 0 ? ours / theirs : 0;
    Ratios()["parse 10,000 lines"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    std::printf("\nScript time / Lua 5.4 time:\n");
    for (const auto& r : Ratios())
        std::printf("  %-22s %8.2f\n", r.first.c_str(), r.second);
    return 0;
}
