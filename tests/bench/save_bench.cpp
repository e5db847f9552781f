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

// The game once per process, as a player has it: the program's game object with its device and
// window on a scratch copy of the shipped content, a new game started ("-new": the world made, its
// start-up scripts run, the barrow's dungeon site among them), then every location with a file
// entered, creatures added and items dropped about them; back in the location the hero stands in.
CGame& PlayedGame()
{
    static CGame* game = nullptr;
    static bench::CScratchContent copy;
    if (game)
        return *game;
    if (!bench::HaveXServer() || !copy.Make("save_bench", KESTRUNE_CONTENT_DIR))
        std::abort();
    mkdir("Save", 0700);
    game = new CGame;
    Game = game;
    std::vector<qvstring> args = {L"kestrune", L"-new"};
    bool quit = false;
    int exitCode = 0;
    game->ParseCmdLine(args, quit, exitCode);
    game->Init();
    if (game->GetGameState() != GS_PLAYING || !game->m_pWorld)
        std::abort();
    CLoc* here = game->m_pCurLoc;
    CWorld& world = *game->m_pWorld;
    std::vector<qvstring> uids;
    for (uint16_t y = 0; y < world.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Width; ++x) {
            const TWorldLocInfo& cell = world.m_Cells.At(x, y);
            // A tower's floors are built only when the hero climbs them through the tower's gate.
            if (!cell.m_UID.empty() && cell.m_UID.compare(0, 5, L"tower") != 0 &&
                (uids.empty() || uids.back() != cell.m_UID))
                uids.push_back(cell.m_UID);
        }
    // No random encounter on the way: its message box would wait for a player.
    const std::vector<TEncounterInfo> encounters = std::move(game->m_Info.encounters);
    game->m_Info.encounters.clear();
    for (const qvstring& uid : uids) {
        bool entered = false;
        try {
            world.Enter(uid, entered, 0xFFFF, 0xFFFF);
        } catch (const qv::CException& e) {
            std::wcerr << L"not entered: " << uid << L": " << e.GetShortMessage() << std::endl;
        }
    }
    game->m_Info.encounters = encounters;
    game->m_pCurLoc = here;
    std::set<CLoc*> seen;
    std::vector<CLoc*> visited;
    for (uint16_t y = 0; y < world.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Width; ++x) {
            CLoc* loc = world.m_Cells.At(x, y).m_pLoc;
            if (loc && (loc->m_Flags & LF_LOADED) && (loc->m_Flags & (LF_VISITED | LF_DUNGEONSITE)) &&
                seen.insert(loc).second)
                visited.push_back(loc);
        }
    auto count = [&visited](bool creatures) {
        size_t n = 0;
        for (CLoc* loc : visited)
            if (creatures) {
                for (CMonster* m : loc->m_Monsters)
                    n += m != nullptr;
            } else {
                for (uint16_t y = 0; y < loc->m_Height; ++y)
                    for (uint16_t x = 0; x < loc->m_Width; ++x)
                        n += loc->m_ItemMap.At(x, y).size();
            }
        return n;
    };
    // The beasts of the fens (the types of the monster brain), spread over the locations in turn.
    std::vector<uint16_t> beasts;
    for (size_t t = 0; t < game->m_Info.monsters.size(); ++t)
        if (game->m_Info.monsters[t].brain == L"monbase.k")
            beasts.push_back(static_cast<uint16_t>(t));
    for (size_t i = 0, misses = 0; !beasts.empty() && count(true) < kCreatures && misses < visited.size(); ++i) {
        const bool added = visited[i % visited.size()]->AddMonsterSomewhere(beasts[i % beasts.size()], false);
        misses = added ? 0 : misses + 1;
    }
    for (int round = 0; round < 200 && count(false) < kItemStacks; ++round)
        for (CLoc* loc : visited)
            loc->GenerateItems(0.3f);
    g_Locations = visited.size();
    g_Creatures = count(true);
    g_Stacks = count(false);
    return *game;
}

// The save file of the hero's name (the default name for a hero without one).
std::string SaveFile()
{
    return qv::UnicodeToStr(Game->SaveFileName(false));
}

// Shift+S as the window hands it on: the GUI first, then the game's key commands.
void PressShiftS(CGame& game)
{
    eng::SEvent event{};
    event.Kind = eng::EK_KEY_INPUT;
    event.Key.Char = L'S';
    event.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(0x53);
    event.Key.Pressed = true;
    event.Key.Shift = true;
    game.GetDevice()->postEventFromUser(event);
    event.Key.Pressed = false;
    game.GetDevice()->postEventFromUser(event);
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
        PressShiftS(game);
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
        PressShiftS(game);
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
