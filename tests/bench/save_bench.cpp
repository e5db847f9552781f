// Save game speed as the player meets it: the program's game object with its device and window on
// a scratch copy of the shipped content, a new game played for a while (every location with a file
// entered, the barrow's dungeon site made by the start-up script, a few hundred creatures and item
// stacks about them). A save is Shift+S handed to the device as the window hands it on: the save
// builds the whole file in memory, draws its progress frames (one per percent), writes a temporary
// file, syncs it and renames it. A load is the load window's CGame::Load of that file, with its one
// frame of the loading screen. The frames (counted and timed from the driver's clear to the end of
// its swap, SwapCounter.h) and the disk's fsync (timed inside) are told apart from the rest, in wall
// time; the CPU time of the game's thread is shown beside it (medians over the iterations).
// Goals: the rest of a save under 20 ms, of a load under 10 ms; the file under 100 KB.
// The loads here are later loads of a process that has played and saved; the player's load, the
// first of a fresh program, is load_bench's.
// Counter "vs_memcpy": the rest / memcpy of the file's bytes as often, in the same run.

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "scripting/CGlobals.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include "engine/IEngineDevice.h"
#include "engine/SEvent.h"

#include <benchmark/benchmark.h>

#include "common/BenchGame.h"
#include "common/GameTestAccess.h"
#include "common/PlayedGame.h"
#include "common/ScratchContent.h"
#include "common/SwapCounter.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kCreatures = 250;
constexpr size_t kItemStacks = 300;

struct TFigures {
    double ms = 0;
    double ratio = 0;
    long bytes = 0;
};
TFigures g_Save, g_Load;
size_t g_Locations = 0, g_Creatures = 0, g_Stacks = 0;

double MemcpySeconds(size_t bytes, size_t rounds)
{
    if (bytes == 0)
        return 0;
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        from[i % bytes] ^= 1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double g_FsyncSeconds = 0;
unsigned long g_Fsyncs = 0;

} // namespace

// The disk's sync, timed apart: this program's fsync, called by the save's file writer in place of
// the C library's, adds up the time it takes.
extern "C" int fsync(int fd)
{
    using TSync = int (*)(int);
    static const TSync real = reinterpret_cast<TSync>(dlsym(RTLD_NEXT, "fsync"));
    const auto t0 = std::chrono::steady_clock::now();
    const int result = real ? real(fd) : 0;
    g_FsyncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++g_Fsyncs;
    return result;
}

namespace {

// The game once per process, as a player has it (PlayedGame.h).
CGame& PlayedGame()
{
    static CGame* game = nullptr;
    static bench::CScratchContent copy;
    if (game)
        return *game;
    if (!bench::HaveXServer() || !copy.Make("save_bench", KESTRUNE_CONTENT_DIR))
        std::abort();
    mkdir("Save", 0700);
    bench::SPlayedWorld world;
    game = bench::StartPlayedGame(world, kCreatures, kItemStacks);
    if (!game)
        std::abort();
    g_Locations = world.locations;
    g_Creatures = world.creatures;
    g_Stacks = world.stacks;
    return *game;
}

// The save file of the hero's name (the default name for a hero without one).
std::string SaveFile()
{
    return qv::UnicodeToStr(Game->SaveFileName(false));
}

long FileSize(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// The counters of one side: our time per run, the ratio to memcpy of the file's bytes as often.
void Report(benchmark::State& state, double seconds, TFigures& out)
{
    const long bytes = FileSize(SaveFile().c_str());
    const double ref = MemcpySeconds(static_cast<size_t>(bytes), static_cast<size_t>(state.iterations()));
    out.ms = 1000 * seconds / static_cast<double>(state.iterations());
    out.ratio = ref > 0 ? seconds / ref : 0;
    out.bytes = bytes;
    state.counters["vs_memcpy"] = out.ratio;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ms_each"] = out.ms;
}

// CPU seconds of this thread: the save's own work runs here, while the frames' rasterising runs
// on Mesa's threads too; on a machine shared with others the wall time counts their work as well.
double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The parts of a save or a load, medians over the iterations: all of it, the frames drawn in it
// (count and mean time), the sync and the rest, in wall time; and this thread's CPU time.
struct TParts {
    double total = 0, frames = 0, frameMs = 0, fsync = 0, rest = 0;
    double cpuTotal = 0, cpuFrameMs = 0, cpuRest = 0;
};
TParts g_SaveParts, g_LoadParts;

struct SSamples {
    std::vector<double> total, frames, frameMs, fsync, rest, cpuTotal, cpuFrameMs, cpuRest;
    void Add(double t, double n, double f, double sync, double ct, double cf)
    {
        total.push_back(t);
        frames.push_back(n);
        frameMs.push_back(f);
        fsync.push_back(sync);
        rest.push_back(t - n * f - sync);
        cpuTotal.push_back(ct);
        cpuFrameMs.push_back(cf);
        cpuRest.push_back(ct - n * cf);
    }
};

void Parts(benchmark::State& state, const SSamples& s, TParts& out)
{
    out = {Median(s.total), Median(s.frames), Median(s.frameMs), Median(s.fsync), Median(s.rest),
           Median(s.cpuTotal), Median(s.cpuFrameMs), Median(s.cpuRest)};
    state.counters["frames"] = out.frames;
    state.counters["frame_ms"] = out.frameMs;
    state.counters["fsync_ms"] = out.fsync;
    state.counters["rest_ms"] = out.rest;
    state.counters["cpu_ms"] = out.cpuTotal;
}

void BM_SaveGame(benchmark::State& state)
{
    CGame& game = PlayedGame();
    SSamples samples;
    double rest = 0;
    for (auto _ : state) {
        const unsigned long swaps = bench::SwapCount();
        const double inFrames = bench::FrameSeconds();
        const double sync0 = g_FsyncSeconds;
        const double c0 = ThreadCpu();
        const auto t0 = std::chrono::steady_clock::now();
        bench::PressShiftS(game);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = 1000 * (ThreadCpu() - c0);
        const double frames = static_cast<double>(bench::SwapCount() - swaps);
        const double frameMs = frames > 0 ? 1000 * (bench::FrameSeconds() - inFrames) / frames : 0;
        const double sync = 1000 * (g_FsyncSeconds - sync0);
        samples.Add(ms, frames, frameMs, sync, cpu, 0);
        rest += std::max(0.0, ms - frames * frameMs - sync) / 1000;
        if (FileSize(SaveFile().c_str()) == 0)
            state.SkipWithError("Shift+S saved nothing");
    }
    Report(state, rest, g_Save);
    Parts(state, samples, g_SaveParts);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_LoadGame(benchmark::State& state)
{
    CGame& game = PlayedGame();
    if (FileSize(SaveFile().c_str()) == 0)
        bench::PressShiftS(game);
    const std::string file = SaveFile();
    const qvstring name = qv::StrToUnicode(file.substr(file.find('/') + 1).c_str());
    SSamples samples;
    double rest = 0;
    for (auto _ : state) {
        const unsigned long swaps = bench::SwapCount();
        const double inFrames = bench::FrameSeconds();
        const double c0 = ThreadCpu();
        const auto t0 = std::chrono::steady_clock::now();
        if (!game.Load(name))
            state.SkipWithError("the load failed");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = 1000 * (ThreadCpu() - c0);
        const double frames = static_cast<double>(bench::SwapCount() - swaps);
        const double frameMs = frames > 0 ? 1000 * (bench::FrameSeconds() - inFrames) / frames : 0;
        samples.Add(ms, frames, frameMs, 0, cpu, 0);
        rest += std::max(0.0, ms - frames * frameMs) / 1000;
    }
    Report(state, rest, g_Load);
    Parts(state, samples, g_LoadParts);
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nA world of %zu saved locations, %zu creatures, %zu item stacks; the file %ld bytes (goal: under "
                "100 KB)\n",
                g_Locations, g_Creatures, g_Stacks, g_Save.bytes);
    std::printf("  Shift+S save %7.2f ms: %.0f frames x %.2f ms, fsync %.2f ms, the rest %.2f ms (goal: under 20 ms), "
                "%.1f x memcpy of the file\n",
                g_SaveParts.total, g_SaveParts.frames, g_SaveParts.frameMs, g_SaveParts.fsync, g_SaveParts.rest,
                g_Save.ratio);
    std::printf("               CPU of the game's thread %.2f ms, frames included\n", g_SaveParts.cpuTotal);
    std::printf("  load         %7.2f ms: %.0f frame x %.2f ms, the rest %.2f ms (goal: under 10 ms), %.1f x memcpy of "
                "the file\n",
                g_LoadParts.total, g_LoadParts.frames, g_LoadParts.frameMs, g_LoadParts.rest, g_Load.ratio);
    std::printf("               CPU of the game's thread %.2f ms, its frame included\n", g_LoadParts.cpuTotal);
    std::printf("(medians over the iterations)\n");
    return 0;
}
