// Script language speed against Lua 5.4 on the same programs, in the same run:
// a 10,000,000-step for loop doing incr; the same loop with an if of three
// comparisons joined by && and ||; the loop with an if / else taking each branch every
// other step; 1,000,000 calls of a user function without arguments doing incr on a
// script variable; 1,000,000 calls with one argument doing the same; 1,000,000 calls
// with two arguments whose body is an if on a script variable and both parameters and
// two returns; a script shaped like a game's (five state variables, conditions joined
// by && and ||, two user functions, one with a parameter, an if / else on each result),
// 1,000,000 rounds of two calls; a tape-machine program of about 10,000,000 cell
// operations (nested icmp/iloop) against a Lua loop updating table cells the same
// way; and parsing a generated 10,000-line script against compiling an equivalent
// Lua chunk. Two more programs show that a step does not grow with the rest of the
// script: the incr loop with 20 variables declared before the one it counts, and
// the user-function calls with a function of 500 commands defined beside the one
// called.
//
// The scripts run as the game runs a script given on its command line: the game's own
// script class CScript, with the batch flag, the shell and the console allowed, in the
// game object's context as "-exec" sets it up (the game made on a scratch copy of the
// content, its command line "-exec" on an empty script), and run by ExecuteScript. The Lua
// programs are written the way Lua is written: locals, upvalues and local functions, not
// globals.
//
// In process, against the linked Lua 5.4 library: each program runs kRuns times on each
// side, alternating, every run on a freshly parsed script and a fresh Lua state; a
// benchmark reports the median time of each side and "vs_lua" (our median / Lua's
// median), and the ratios are printed again at the end. After every run the script's
// variables are compared with what the Lua chunk returns; a difference (or a Lua error)
// marks the benchmark as failed and makes the program exit with 1.
//
// As separate programs, against the lua5.4 program: the loop, the loop with the if, the
// loop with the if / else, the calls without and with two arguments and the game-shaped
// script, each printing its result, run by "kestrune -exec" and by "lua5.4" in alternating
// rounds of four (each side on an empty program and on the program); a round's ratio is
// (kestrune on the program - kestrune on the empty one) / (the same for lua5.4), so the
// start-up of both programs cancels out; min / median over kProcessRuns rounds, wall time
// (and the children's CPU time beside it). Goals: the loop 2.2 x, with the if 2 x, with
// the if / else 2 x, the calls without arguments 2.5 x, with two arguments 2.5 x, the
// game-shaped script 3 x. A printed result that differs from the expected one fails the
// benchmark.
//
// Where valgrind is installed (and unless "--no-callgrind" is given), the program then
// counts instructions under callgrind: itself, each program once at two sizes on each side,
// and the two programs ("kestrune -exec" and "lua5.4") on the three programs likewise. It
// reports instructions per step (the difference of the two totals over the difference of
// the sizes, so start-up and parsing cancel out): the stable figure, free of the machine's
// noise. Goals through "kestrune -exec": the calls without arguments 2.3 x the lua5.4
// program's, with two arguments 2.5 x.

#include "QVLib/qvstring.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "scripting/CScript.h"

#include "common/ScratchContent.h"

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
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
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
using TReadResult = std::vector<long long> (*)(CScript& script);

std::vector<long long> ReadX(CScript& script)
{
    const CVariable* x = script.GetVariable(L"x", false);
    return {x ? static_cast<long long>(x->GetValue()) : -1};
}

std::vector<long long> ReadTape(CScript& script)
{
    return {script.GetTapeCell(0), script.GetTapeCell(1), script.GetTapeCell(2), script.GetTapePos()};
}

// The game object as "kestrune -exec" sets it up for a script: made in the working directory (a
// scratch copy of the content), its command line "-exec" on an empty script, which installs
// it as the scripts' context with the tables the script language reads. False when it fails.
CGame* g_Game = nullptr;

bool StartScriptGame()
{
    {
        std::ofstream empty("Data/Scripts/bench_empty.k");
    }
    g_Game = new CGame;
    Game = g_Game;
    std::vector<qvstring> args = {L"kestrune", L"-exec", L"bench_empty.k"};
    bool quit = false;
    int exitCode = 0;
    g_Game->ParseCmdLine(args, quit, exitCode);
    return quit && exitCode == 0 && GameContext() == g_Game;
}

void EndScriptGame()
{
    delete g_Game;
    g_Game = nullptr;
    Game = nullptr;
}

// A script as CGame::ParseScript makes one for "-exec": the game's script class, the batch flag.
void MakeExecScript(CScript& script, const std::wstring& text, const std::wstring& name)
{
    script.SetBatch(true);
    script.SetBuffer(text);
    script.SetFileName(name);
    script.SetLoaded(true);
}

// Parses outside the timing, then times the run as "-exec" makes it (ExecuteScript with
// STYPE_NORMAL: InitExecution and the run loop).
double RunScript(const std::wstring& text, TReadResult read, std::vector<long long>& values)
{
    CScript script(L"");
    MakeExecScript(script, text, L"bench.k");
    script.Parse();
    script.SetSystemAllowed(true);
    const auto t0 = std::chrono::steady_clock::now();
    script.ExecuteScript(STYPE_NORMAL);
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

std::wstring ForIfElseScript(long n)
{
    return L"var x = 0\nvar a = 0\nfor i = 1 to " + std::to_wstring(n) +
           L" {\nif (a == 0) {\nincr a\nincr x\n} else {\ndecr a\n}\n}\n";
}

std::string ForIfElseLua(long n)
{
    return "local x = 0\n"
           "local a = 0\n"
           "for i = 1, " + std::to_string(n) + " do\n"
           "  if a == 0 then a = a + 1 x = x + 1 else a = a - 1 end\n"
           "end\n"
           "return x\n";
}

std::wstring CallsOneArgScript(long n)
{
    return L"var x = 0\nfunction F(a) {\nincr x\n}\nfor i = 1 to " + std::to_wstring(n) + L" {\nF(1)\n}\n";
}

std::string CallsOneArgLua(long n)
{
    return "local x = 0\n"
           "local function F(a) x = x + 1 end\n"
           "for i = 1, " + std::to_string(n) + " do F(1) end\n"
           "return x\n";
}

std::wstring CallsTwoArgsScript(long n)
{
    return L"var Gold = 50\nvar x = 0\nfunction Greet(kind, n) {\nif (Gold > 100 || kind > n) {\nreturn 2\n}\n"
           L"return 3\n}\nfor t = 1 to " + std::to_wstring(n) + L" {\nx = Greet(1, 2)\n}\n";
}

std::string CallsTwoArgsLua(long n)
{
    return "local Gold = 50\n"
           "local x = 0\n"
           "local function Greet(kind, n)\n"
           "  if Gold > 100 or kind > n then return 2 end\n"
           "  return 3\n"
           "end\n"
           "for t = 1, " + std::to_string(n) + " do x = Greet(1, 2) end\n"
           "return x\n";
}

// x counts the days.
std::wstring GameShapedScript(long n)
{
    return L"var Gold = 50\nvar Rep = 3\nvar Met = 0\nvar Quest = 2\nvar x = 0\nvar r = 0\nvar g = 0\n"
           L"function CanTrade() {\nif (Gold > 20 && Rep > 1 || Met == 1) {\nreturn 1\n}\nreturn 0\n}\n"
           L"function Greet(kind) {\nif (kind == 1 && Quest > 1 || x > 4000000000) {\nreturn 2\n}\nreturn 3\n}\n"
           L"for t = 1 to " + std::to_wstring(n) +
           L" {\nr = CanTrade()\nif (r == 1) {\ng = Greet(1)\n} else {\ng = Greet(2)\n}\n"
           L"if (g == 2 || Met > 5) {\nincr x\n} else {\nincr Met\n}\n}\n";
}

std::string GameShapedLua(long n)
{
    return "local Gold = 50\n"
           "local Rep = 3\n"
           "local Met = 0\n"
           "local Quest = 2\n"
           "local x = 0\n"
           "local r = 0\n"
           "local g = 0\n"
           "local function CanTrade()\n"
           "  if Gold > 20 and Rep > 1 or Met == 1 then return 1 end\n"
           "  return 0\n"
           "end\n"
           "local function Greet(kind)\n"
           "  if kind == 1 and Quest > 1 or x > 4000000000 then return 2 end\n"
           "  return 3\n"
           "end\n"
           "for t = 1, " + std::to_string(n) + " do\n"
           "  r = CanTrade()\n"
           "  if r == 1 then g = Greet(1) else g = Greet(2) end\n"
           "  if g == 2 or Met > 5 then x = x + 1 else Met = Met + 1 end\n"
           "end\n"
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
std::vector<long long> ReadXY(CScript& script)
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
    {"for loop with if/else", ForIfElseScript, ForIfElseLua, ReadX, 10000000, 100000, "loop step"},
    {"user function calls", CallsScript, CallsLua, ReadX, 1000000, 20000, "call"},
    {"calls, one argument", CallsOneArgScript, CallsOneArgLua, ReadX, 1000000, 20000, "call"},
    {"calls, two args, if", CallsTwoArgsScript, CallsTwoArgsLua, ReadX, 1000000, 20000, "call"},
    {"game-shaped script", GameShapedScript, GameShapedLua, ReadX, 1000000, 20000, "round of two calls"},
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

// Total instructions of one run of command under callgrind, its profile written into dir (a
// directory of this process's own), its output dropped; -1 when it fails.
long long CountInstructions(const std::vector<std::string>& command, const std::string& dir)
{
    const std::string out = dir + "/callgrind.out";
    std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--quiet", "--callgrind-out-file=" + out};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "valgrind", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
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

// This program's own run of one program, for callgrind.
std::vector<std::string> RunOnceCommand(const std::string& self, int program, bool lua, long steps)
{
    return {self, "--run-once=" + std::to_string(program) + "," + (lua ? "lua" : "script") + "," +
                      std::to_string(steps)};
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

void ReportProgramInstructions(const std::string& dir);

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
    std::printf("\nInstructions per step under callgrind (runs of n and 3n steps, difference / 2n), in this "
                "process,\nagainst the linked Lua 5.4 library:\n");
    std::printf("  %-26s %-20s %12s %12s %8s\n", "", "step", "script", "Lua lib", "ratio");
    for (int i = 0; i < static_cast<int>(std::size(kPrograms)); ++i) {
        const TProgram& p = kPrograms[i];
        const long n = p.m_CountSteps;
        double perStep[2] = {-1, -1};
        for (int side = 0; side < 2; ++side) {
            const long long small = CountInstructions(RunOnceCommand(self, i, side == 1, n), dir);
            const long long large = CountInstructions(RunOnceCommand(self, i, side == 1, 3 * n), dir);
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
    ReportProgramInstructions(dir);
    rmdir(dir.c_str());
}

// The programs of the goals as separate programs: kPrograms' index, the goal for the time ratio.
// m_Instructions: the goal for the instruction ratio, 0 when there is none.
struct TGoalProgram {
    int m_Program;
    double m_Goal;
    double m_Instructions;
};
const TGoalProgram kGoalPrograms[] = {{0, 2.2, 0}, {2, 2.0, 0}, {3, 2.0, 0}, {4, 2.5, 2.3}, {6, 2.5, 2.5}, {7, 3.0, 0}};
constexpr int kProcessRuns = 7; // rounds; odd, so the median is one round

// A program's script and Lua twin as files of the scratch content, each printing its result;
// the result the Lua chunk gives in this process. False when Lua fails.
bool WriteProgramFiles(const TProgram& p, long steps, const std::string& stem, long long& expected)
{
    std::string lua = p.m_Lua(steps);
    const std::string ret = "return x\n";
    if (lua.size() < ret.size() || lua.compare(lua.size() - ret.size(), ret.size(), ret) != 0)
        return false;
    double seconds = 0;
    std::vector<long long> values;
    std::string error;
    if (!RunLua(lua.c_str(), seconds, values, error) || values.size() != 1)
        return false;
    expected = values[0];
    lua.replace(lua.size() - ret.size(), ret.size(), "print(x)\n");
    const std::wstring script = p.m_Script(steps) + L"println x\n";
    std::ofstream(stem + ".lua") << lua;
    std::ofstream("Data/Scripts/" + stem + ".k") << qv::UnicodeToStr(script);
    return true;
}

struct TChildRun {
    double m_Wall = 0; // seconds from the start to the end of the process
    double m_Cpu = 0;  // its user and system time
    std::string m_Output;
};

// Runs command (the first word looked up in PATH) in the working directory, its output into a
// file; false when it cannot start or does not end with exit code 0.
bool RunChild(const std::vector<std::string>& command, TChildRun& run)
{
    const char* outFile = "bench_child_output.txt";
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    struct rusage usage = {};
    const pid_t done = wait4(pid, &status, 0, &usage);
    run.m_Wall = Seconds(t0);
    run.m_Cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    std::ifstream in(outFile);
    run.m_Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> KestruneCommand(const std::string& stem)
{
    return {KESTRUNE_PROGRAM, "-exec", stem + ".k"};
}

std::vector<std::string> LuaCommand(const std::string& stem)
{
    return {"lua5.4", stem + ".lua"};
}

// Whether output holds the line text (the program prints other lines around it).
bool HasLine(const std::string& output, const std::string& text)
{
    return ("\n" + output).find("\n" + text + "\n") != std::string::npos;
}

struct TMinMedian {
    double m_Min = 0;
    double m_Median = 0;
};

TMinMedian MinMedian(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? TMinMedian() : TMinMedian{v.front(), v[v.size() / 2]};
}

// The programs of the goals run by "kestrune -exec" and by the lua5.4 program, in alternating
// rounds; prints the ratios. False when a program fails or prints a wrong result.
bool ReportPrograms()
{
    std::printf("\nAs separate programs, against the lua5.4 program: (kestrune -exec on the program - on an "
                "empty one)\n/ (the same for lua5.4), min / median of %d alternating rounds:\n",
                kProcessRuns);
    std::ofstream("bench_empty.lua") << "";
    std::vector<long long> expected(std::size(kGoalPrograms));
    for (size_t g = 0; g < std::size(kGoalPrograms); ++g) {
        const TProgram& p = kPrograms[kGoalPrograms[g].m_Program];
        if (!WriteProgramFiles(p, p.m_Steps, "bench_" + std::to_string(g), expected[g])) {
            std::printf("  %s: the program files could not be made\n", p.m_Name);
            return false;
        }
    }
    const size_t count = std::size(kGoalPrograms);
    std::vector<std::vector<double>> wall(count), cpu(count), ours(count), theirs(count);
    for (int round = 0; round < kProcessRuns; ++round) {
        for (size_t g = 0; g < count; ++g) {
            const std::string stem = "bench_" + std::to_string(g);
            TChildRun ke, kp, le, lp;
            const bool ran = RunChild(KestruneCommand("bench_empty"), ke) && RunChild(KestruneCommand(stem), kp) &&
                             RunChild(LuaCommand("bench_empty"), le) && RunChild(LuaCommand(stem), lp);
            const std::string result = std::to_string(expected[g]);
            if (!ran || !HasLine(kp.m_Output, result) || !HasLine(lp.m_Output, result)) {
                std::printf("  %s: a program failed or printed another result than %s:\n%s\n%s\n",
                            kPrograms[kGoalPrograms[g].m_Program].m_Name, result.c_str(), kp.m_Output.c_str(),
                            lp.m_Output.c_str());
                return false;
            }
            ours[g].push_back(kp.m_Wall - ke.m_Wall);
            theirs[g].push_back(lp.m_Wall - le.m_Wall);
            wall[g].push_back((kp.m_Wall - ke.m_Wall) / (lp.m_Wall - le.m_Wall));
            cpu[g].push_back((kp.m_Cpu - ke.m_Cpu) / (lp.m_Cpu - le.m_Cpu));
        }
    }
    std::printf("  %-22s %11s %11s %16s %16s %6s\n", "", "kestrune ms", "lua5.4 ms", "time ratio",
                "CPU time ratio", "goal");
    for (size_t g = 0; g < count; ++g) {
        const TMinMedian w = MinMedian(wall[g]);
        const TMinMedian c = MinMedian(cpu[g]);
        std::printf("  %-22s %11.1f %11.1f %7.2f / %-6.2f %7.2f / %-6.2f %5.1f x\n",
                    kPrograms[kGoalPrograms[g].m_Program].m_Name, MinMedian(ours[g]).m_Median * 1000,
                    MinMedian(theirs[g]).m_Median * 1000, w.m_Min, w.m_Median, c.m_Min, c.m_Median,
                    kGoalPrograms[g].m_Goal);
    }
    return true;
}

// Instructions per step of "kestrune -exec" and of the lua5.4 program on the programs of the
// goals, at the callgrind sizes; the files of the larger size are left in place.
void ReportProgramInstructions(const std::string& dir)
{
    std::printf("\nInstructions per step under callgrind, as separate programs, against the lua5.4 program:\n");
    std::printf("  %-26s %-20s %12s %12s %8s\n", "", "step", "kestrune", "lua5.4", "ratio");
    for (size_t g = 0; g < std::size(kGoalPrograms); ++g) {
        const TProgram& p = kPrograms[kGoalPrograms[g].m_Program];
        const std::string stem = "bench_count_" + std::to_string(g);
        long long small[2] = {-1, -1};
        long long large[2] = {-1, -1};
        long long expected = 0;
        for (int size = 0; size < 2; ++size) {
            const long steps = size == 0 ? p.m_CountSteps : 3 * p.m_CountSteps;
            long long* totals = size == 0 ? small : large;
            if (!WriteProgramFiles(p, steps, stem, expected))
                break;
            totals[0] = CountInstructions(KestruneCommand(stem), dir);
            totals[1] = CountInstructions(LuaCommand(stem), dir);
        }
        if (small[0] < 0 || small[1] < 0 || large[0] < 0 || large[1] <= small[1]) {
            std::printf("  %-26s %-20s   callgrind run failed\n", p.m_Name, p.m_Step);
            continue;
        }
        const double n2 = 2.0 * static_cast<double>(p.m_CountSteps);
        const double ours = static_cast<double>(large[0] - small[0]) / n2;
        const double theirs = static_cast<double>(large[1] - small[1]) / n2;
        if (kGoalPrograms[g].m_Instructions > 0)
            std::printf("  %-26s %-20s %12.1f %12.1f %8.2f  (goal %.1f x)\n", p.m_Name, p.m_Step, ours, theirs,
                        ours / theirs, kGoalPrograms[g].m_Instructions);
        else
            std::printf("  %-26s %-20s %12.1f %12.1f %8.2f\n", p.m_Name, p.m_Step, ours, theirs, ours / theirs);
    }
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
bool SameParseResults(CScript& script, const std::string& lua, int variables, std::string& error)
{
    script.ExecuteScript(STYPE_NORMAL);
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
        CScript s(L"");
        MakeExecScript(s, script, L"_global.k");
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
    // "--run-once=<program>,<script|lua>,<steps>": one untimed run, for callgrind, in the
    // scratch content the parent made (its working directory).
    if (argc == 2 && std::strncmp(argv[1], "--run-once=", 11) == 0) {
        int program = -1;
        char side[8] = {};
        long steps = 0;
        if (std::sscanf(argv[1] + 11, "%d,%7[a-z],%ld", &program, side, &steps) != 3 || steps <= 0)
            return 2;
        if (!StartScriptGame())
            return 2;
        const int rc = RunOnce(program, std::strcmp(side, "lua") == 0, steps);
        EndScriptGame();
        return rc;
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
    bench::CScratchContent content;
    if (!content.Make("script_bench", KESTRUNE_CONTENT_DIR) || !StartScriptGame()) {
        std::printf("script_bench: the game could not be set up on a scratch copy of the content\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndScriptGame();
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
    if (!g_Failed && !ReportPrograms())
        g_Failed = true;
    if (!g_Failed && counts)
        ReportInstructions();
    if (g_Failed) {
        std::printf("\nFAILED: a program's check failed, see the messages above.\n");
        return 1;
    }
    return 0;
}
