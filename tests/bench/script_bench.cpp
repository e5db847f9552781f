// Script language speed against Lua 5.4 on the same programs, in the same run:
// a 10,000,000-step for loop doing incr; the same loop with an if of three
// comparisons joined by && and ||; 1,000,000 calls of a user function doing incr
// on a script variable; a tape-machine program of about 10,000,000 cell
// operations (nested icmp/iloop) against a Lua loop updating table cells the same
// way; and parsing a generated 10,000-line script against compiling an equivalent
// Lua chunk. Two more programs show that a step does not grow with the rest of the
// script: the incr loop with 20 variables declared before the one it counts, and
// the user-function calls with a function of 500 commands defined beside the one
// called.
//
// The Lua programs are written the way Lua is written: locals, upvalues and local
// functions, not globals. Each program runs kRuns times on each side, alternating,
// every run on a freshly parsed script and a fresh Lua state; a benchmark reports
// the median time of each side and "vs_lua" (our median / Lua's median), and the
// ratios are printed again at the end. After every run the script's variables are
// compared with what the Lua chunk returns; a difference (or a Lua error) marks the
// benchmark as failed and makes the program exit with 1.
//
// Where valgrind is installed (and unless "--no-callgrind" is given), the program then runs itself under callgrind, each
// program once at two sizes on each side, and reports instructions per step (the
// difference of the two totals over the difference of the sizes, so start-up and
// parsing cancel out): the stable figure, free of the machine's noise.

#include "game/base/CStringResource.h"
#include "script/CScriptBase.h"

#include <benchmark/benchmark.h>
#include <lua5.4/lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// One program on both sides, at a given number of steps.
struct TProgram {
    const char* m_Name;
    std::wstring (*m_Script)(long steps);
    std::string (*m_Lua)(long steps);
    TReadResult m_Read;
    long m_Steps;        // timed runs
    long m_CountSteps;   // the smaller callgrind run; the larger one has three times as many
    const char* m_Step;  // what one step is
};

std::wstring ForIncrScript(long n)
{
    return L"var x = 0\nfor i = 1 to " + std::to_wstring(n) + L" {\nincr x\n}\n";
}

std::string ForIncrLua(long n)
{
    return "local x = 0\n"
           "for i = 1, " + std::to_string(n) + " do x = x + 1 end\n"
           "return x\n";
}

// The same loop after 20 other variables: a lookup that scans cannot hide here.
std::wstring ForIncr20Script(long n)
{
    std::wstring s;
    for (int k = 1; k <= 20; ++k)
        s += L"var a" + std::to_wstring(k) + L" = " + std::to_wstring(k) + L"\n";
    std::wstring used;
    for (int k = 1; k <= 20; ++k)
        used += L"println a" + std::to_wstring(k) + L"\n";
    return s + ForIncrScript(n) + used;
}

std::string ForIncr20Lua(long n)
{
    std::string s;
    for (int k = 1; k <= 20; ++k)
        s += "local a" + std::to_string(k) + " = " + std::to_string(k) + "\n";
    return s + ForIncrLua(n);
}

std::wstring ForIfScript(long n)
{
    return L"var x = 0\nfor i = 1 to " + std::to_wstring(n) +
           L" {\nif (i > 5 && x < 4000000000 || i == 3) {\nincr x\n}\n}\n";
}

std::string ForIfLua(long n)
{
    return "local x = 0\n"
           "for i = 1, " + std::to_string(n) + " do\n"
           "  if i > 5 and x < 4000000000 or i == 3 then x = x + 1 end\n"
           "end\n"
           "return x\n";
}

std::wstring CallsScript(long n)
{
    return L"var x = 0\nfunction F() {\nincr x\n}\nfor i = 1 to " + std::to_wstring(n) + L" {\nF()\n}\n";
}

std::string CallsLua(long n)
{
    return "local x = 0\n"
           "local function F() x = x + 1 end\n"
           "for i = 1, " + std::to_string(n) + " do F() end\n"
           "return x\n";
}

// The same calls with a function of 500 commands defined before the one called; it
// never runs, so the Lua side is the plain calls.
std::wstring CallsLongScript(long n)
{
    std::wstring s = L"var y = 0\nfunction Long() {\n";
    for (int k = 0; k < 498; ++k)
        s += L"incr y\n";
    s += L"}\nLong()\n";
    return s + CallsScript(n);
}

std::wstring TapeScript(long rounds)
{
    // Cell 0 = rounds outer rounds; cells 1 and 2 wrap from 0 to 255 and count down:
    // rounds x (255 x 257 + 2) cell updates.
    std::wstring s;
    for (long i = 0; i < rounds; ++i)
        s += L"i+\n";
    s += L"icmp\nishr\ni-\nicmp\nishr\ni-\nicmp\ni-\niloop\nishl\ni-\niloop\nishl\ni-\niloop\n";
    return s;
}

std::string TapeLua(long rounds)
{
    // Lua's cells are t[1] to t[3]; it returns the position counted from 0, like the tape's.
    return "local t = {0, 0, 0}\n"
           "local p = 1\n"
           "for i = 1, " + std::to_string(rounds) + " do t[p] = (t[p] + 1) % 256 end\n"
           "while t[p] ~= 0 do\n"
           "  p = p + 1 t[p] = (t[p] - 1) % 256\n"
           "  while t[p] ~= 0 do\n"
           "    p = p + 1 t[p] = (t[p] - 1) % 256\n"
           "    while t[p] ~= 0 do t[p] = (t[p] - 1) % 256 end\n"
           "    p = p - 1 t[p] = (t[p] - 1) % 256\n"
           "  end\n"
           "  p = p - 1 t[p] = (t[p] - 1) % 256\n"
           "end\n"
           "return t[1], t[2], t[3], p - 1\n";
}

// The Long() call at the top level runs the long function once, so y is 498.
std::vector<long long> ReadXY(CScriptBase& script)
{
    const CVariable* y = script.GetVariable(L"y", false);
    std::vector<long long> v = ReadX(script);
    v.push_back(y ? static_cast<long long>(y->GetValue()) : -1);
    return v;
}

std::string CallsLongLua(long n)
{
    std::string s = CallsLua(n);
    return s.substr(0, s.size() - std::string("return x\n").size()) + "return x, 498\n";
}

const TProgram kPrograms[] = {
    {"for loop with incr", ForIncrScript, ForIncrLua, ReadX, 10000000, 100000, "loop step"},
    {"for loop, 20 vars before", ForIncr20Script, ForIncr20Lua, ReadX, 10000000, 100000, "loop step"},
    {"for loop with if", ForIfScript, ForIfLua, ReadX, 10000000, 100000, "loop step"},
    {"user function calls", CallsScript, CallsLua, ReadX, 1000000, 20000, "call"},
    {"calls beside 500 cmds", CallsLongScript, CallsLongLua, ReadXY, 1000000, 20000, "call"},
    // Steps are outer rounds of 65,537 cell updates each.
    {"tape machine", TapeScript, TapeLua, ReadTape, 150, 1, "65,537 cell updates"},
};

void BM_Program(benchmark::State& state, const TProgram* p)
{
    Compare(state, p->m_Name, p->m_Script(p->m_Steps), p->m_Read, p->m_Lua(p->m_Steps).c_str());
}

const bool kRegistered = [] {
    for (const TProgram& p : kPrograms)
        benchmark::RegisterBenchmark(p.m_Name, BM_Program, &p)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kRuns)
            ->UseManualTime();
    return true;
}();

// Runs one program once, untimed, at the given size: the body of a callgrind run.
int RunOnce(int program, bool lua, long steps)
{
    if (program < 0 || program >= static_cast<int>(std::size(kPrograms)))
        return 2;
    const TProgram& p = kPrograms[program];
    std::vector<long long> values;
    if (lua) {
        double seconds = 0;
        std::string error;
        return RunLua(p.m_Lua(steps).c_str(), seconds, values, error) ? 0 : 1;
    }
    RunScript(p.m_Script(steps), p.m_Read, values);
    return 0;
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// Total instructions of one run of this program under callgrind, its profile written
// into dir (a directory of this process's own); -1 when it fails.
long long CountInstructions(const std::string& self, const std::string& dir, int program, bool lua, long steps)
{
    const std::string out = dir + "/callgrind.out";
    const std::string outArg = "--callgrind-out-file=" + out;
    const std::string runArg = "--run-once=" + std::to_string(program) + "," + (lua ? "lua" : "script") + "," +
                               std::to_string(steps);
    std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--quiet", outArg, self, runArg};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "valgrind", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::remove(out.c_str());
        return -1;
    }
    long long total = -1;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            total = std::atoll(line.c_str() + line.find(':') + 1);
    std::remove(out.c_str());
    return total;
}

bool HaveValgrind()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t from = 0;
    while (from <= dirs.size()) {
        const size_t to = std::min(dirs.find(':', from), dirs.size());
        const std::string file = dirs.substr(from, to - from) + "/valgrind";
        if (to > from && access(file.c_str(), X_OK) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

void ReportInstructions()
{
    if (!HaveValgrind()) {
        std::printf("\nvalgrind not found: no instruction counts.\n");
        return;
    }
    const std::string self = SelfPath();
    char dirName[] = "/tmp/script_bench.XXXXXX";
    if (!mkdtemp(dirName)) {
        std::printf("\nno scratch directory for callgrind: no instruction counts.\n");
        return;
    }
    const std::string dir = dirName;
    std::printf("\nInstructions per step under callgrind (runs of n and 3n steps, difference / 2n):\n");
    std::printf("  %-26s %-20s %12s %12s %8s\n", "", "step", "script", "Lua", "ratio");
    for (int i = 0; i < static_cast<int>(std::size(kPrograms)); ++i) {
        const TProgram& p = kPrograms[i];
        const long n = p.m_CountSteps;
        double perStep[2] = {-1, -1};
        for (int side = 0; side < 2; ++side) {
            const long long small = CountInstructions(self, dir, i, side == 1, n);
            const long long large = CountInstructions(self, dir, i, side == 1, 3 * n);
            if (small >= 0 && large >= 0)
                perStep[side] = static_cast<double>(large - small) / static_cast<double>(2 * n);
        }
        if (perStep[0] < 0 || perStep[1] <= 0) {
            std::printf("  %-26s %-20s   callgrind run failed\n", p.m_Name, p.m_Step);
            continue;
        }
        std::printf("  %-26s %-20s %12.1f %12.1f %8.2f\n", p.m_Name, p.m_Step, perStep[0], perStep[1],
                    perStep[0] / perStep[1]);
    }
    rmdir(dir.c_str());
}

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
    // "--run-once=<program>,<script|lua>,<steps>": one untimed run, for callgrind.
    if (argc == 2 && std::strncmp(argv[1], "--run-once=", 11) == 0) {
        int program = -1;
        char side[8] = {};
        long steps = 0;
        if (std::sscanf(argv[1] + 11, "%d,%7[a-z],%ld", &program, side, &steps) != 3 || steps <= 0)
            return 2;
        return RunOnce(program, std::strcmp(side, "lua") == 0, steps);
    }
    // "--no-callgrind" leaves the instruction counts out.
    bool counts = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-callgrind") == 0) {
            counts = false;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMedians of %d runs each; script time / Lua 5.4 time:\n", kRuns);
    std::printf("  %-26s %10s %10s %8s\n", "", "script ms", "Lua ms", "ratio");
    for (const auto& r : Summaries()) {
        const TSummary& m = r.second;
        std::printf("  %-26s %10.2f %10.2f %8.2f\n", r.first.c_str(), m.m_Ours * 1000, m.m_Lua * 1000,
                    m.m_Lua > 0 ? m.m_Ours / m.m_Lua : 0);
    }
    // A step must not grow with the rest of the script.
    const auto perStep = [](const char* name, long steps) {
        const auto it = Summaries().find(name);
        return it == Summaries().end() ? 0.0 : it->second.m_Ours * 1e9 / static_cast<double>(steps);
    };
    std::printf("\nScript time per step (ns):\n");
    std::printf("  loop step %.2f, with 20 variables declared before %.2f\n", perStep("for loop with incr", 10000000),
                perStep("for loop, 20 vars before", 10000000));
    std::printf("  call %.2f, beside a function of 500 commands %.2f\n", perStep("user function calls", 1000000),
                perStep("calls beside 500 cmds", 1000000));
    if (!g_Failed && counts)
        ReportInstructions();
    if (g_Failed) {
        std::printf("\nFAILED: a program's check failed, see the messages above.\n");
        return 1;
    }
    return 0;
}
