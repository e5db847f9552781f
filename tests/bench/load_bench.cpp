// Loading a save as the player does: the program itself (kestrune, a separate process as a player
// starts it) on a scratch copy of the shipped content, whose "Save/" holds the save of a played game
// (PlayedGame.h: every location with a file visited, a few hundred creatures and item stacks; made
// and saved by this benchmark's own game object first). In each fresh process the player's keys
// and clicks go in through XTest: the main menu's Load game, then Return on the save in the load
// window. Measured on the program's main thread (the probe, ProgramProbe.h, preloaded into it):
// from the key press of that Return to the end of the swap of the first frame drawn in play, the
// CPU time without the frames drawn in between (the loading screen's and that first frame), which
// are timed and reported apart. The same process then goes back to the main menu (Q, Control+Y)
// and loads again, a few times: those later loads are reported apart. Mesa runs with its threads
// and shader cache, as for a player. Goal: the first load's CPU without its frames at most 10 ms.
// Arguments: the number of processes (rounds, default 7) and of later loads in each (default 3).

#include "common/BareGL.h"
#include "common/BenchGame.h"
#include "common/PlayedGame.h"
#include "common/ProgramProbe.h"
#include "common/ProgramRun.h"
#include "common/ScratchContent.h"
#include "common/XTestDisplay.h"

#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The console lines watched: the menu, and the load's own lines, which mark its phases.
enum { LineMenu, LineGlobals, LineWorld, LineBrains, LineLoaded };
const std::vector<std::string> Lines = {"Displaying menu.", "Loading global declarations...", "Loading...",
                                        "Loading monster brains...", "Game loaded successfully."};

// The phases of a load, each from the note of its start to the start of the next.
constexpr int PhaseCount = 5;
const char* const PhaseNames[PhaseCount] = {
    "the key to the global script (the window, the file, the header)",
    "the global script reloaded, its values kept",
    "the world and the locations (their NPCs' scripts)",
    "the tables read, the monster brains parsed and run",
    "the end of the load to the first frame in play"};

// The main menu's Load game button, its centre in the window.
constexpr int LoadButtonX = 590, LoadButtonY = 255;

struct SLoad {
    bool ok = false;
    double cpuMs = 0;      // main thread, Return to the end of the first play frame, frames left out
    double wallMs = 0;     // the same in wall time (the frame limiter's wait before the frame included)
    int loadingFrames = 0; // frames drawn before the load ended
    double loadingCpuMs = 0, loadingWallMs = 0;
    double playCpuMs = 0, playWallMs = 0; // the first frame in play
    double phaseCpuMs[PhaseCount] = {};    // CPU of each phase, frames left out
};

double Ms(int64_t from, int64_t to)
{
    return static_cast<double>(to - from) / 1e6;
}

// The CPU of the notes from to to, without the frames begun between them.
double CpuWithoutFrames(const probe::CProbeNotes& notes, uint32_t from, uint32_t to)
{
    double cpu = Ms(notes[from].cpuNs, notes[to].cpuNs);
    for (uint32_t i = from; i < to; ++i)
        if (notes[i].kind == probe::PK_FRAME_BEGIN)
            cpu -= Ms(notes[i].cpuNs, notes[notes.Find(i, probe::PK_FRAME_END)].cpuNs);
    return cpu;
}

// The load whose Return is note key, once its first frame in play has ended.
SLoad Measure(const probe::CProbeNotes& notes, uint32_t key)
{
    SLoad load;
    const uint32_t loaded = notes.WaitFor(key, probe::PK_LINE, LineLoaded);
    const uint32_t begin = notes.WaitFor(loaded, probe::PK_FRAME_BEGIN);
    const uint32_t end = notes.WaitFor(begin, probe::PK_FRAME_END);
    if (end >= notes.Count())
        return load;
    const uint32_t bounds[PhaseCount + 1] = {key, notes.Find(key, probe::PK_LINE, LineGlobals),
                                             notes.Find(key, probe::PK_LINE, LineWorld),
                                             notes.Find(key, probe::PK_LINE, LineBrains), loaded, end};
    for (int k = 0; k < PhaseCount; ++k)
        if (bounds[k] > bounds[k + 1] || bounds[k + 1] > end)
            return load;
    for (int k = 0; k < PhaseCount; ++k)
        load.phaseCpuMs[k] = CpuWithoutFrames(notes, bounds[k], bounds[k + 1]);
    double framesWall = 0;
    for (uint32_t i = key; i < end; ++i) {
        if (notes[i].kind != probe::PK_FRAME_BEGIN)
            continue;
        const uint32_t close = notes.Find(i, probe::PK_FRAME_END);
        const double cpu = Ms(notes[i].cpuNs, notes[close].cpuNs);
        const double wall = Ms(notes[i].wallNs, notes[close].wallNs);
        framesWall += wall;
        if (i < loaded) {
            ++load.loadingFrames;
            load.loadingCpuMs += cpu;
            load.loadingWallMs += wall;
        } else {
            load.playCpuMs = cpu;
            load.playWallMs = wall;
        }
    }
    load.cpuMs = CpuWithoutFrames(notes, key, end);
    load.wallMs = Ms(notes[key].wallNs, notes[end].wallNs) - framesWall;
    load.ok = true;
    return load;
}

// Waits until frames more frames have ended after note from (at most 15 s).
void WaitFrames(const probe::CProbeNotes& notes, uint32_t from, uint32_t frames)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (notes.FramesSince(from) < frames && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct SRound {
    bool ok = false;
    SLoad first;
    std::vector<SLoad> later;
};

// One process: the menu, then the first load and the later ones.
SRound RunOnce(int laterLoads)
{
    SRound round;
    probe::CProbeNotes notes("load_probe.bin");
    if (!notes.Ok())
        return round;
    const std::vector<std::string> env = probe::ProbeEnvironment(KESTRUNE_PROBE, notes, Lines);
    const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, {}, "load_output.txt", true, env);
    ktest::CXClient client;
    uint32_t menu = notes.WaitFor(0, probe::PK_LINE, LineMenu);
    Window window = 0;
    for (int i = 0; i < 500 && !window; ++i) {
        window = client.findWindow("Kestrune");
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int x = 0, y = 0;
    if (window)
        client.windowOrigin(window, x, y);
    for (int load = 0; menu < notes.Count() && window && load <= laterLoads; ++load) {
        // The menu shown for a while, then Load game; the load window is up once frames follow.
        WaitFrames(notes, menu, 10);
        uint32_t mark = notes.Count();
        client.movePointer(x + LoadButtonX, y + LoadButtonY);
        client.button(1, true);
        client.button(1, false);
        // Out of the way, but inside the window: the keys go to the window under the pointer.
        client.movePointer(x + 2, y + 2);
        WaitFrames(notes, mark, 10);
        mark = notes.Count();
        client.tapKey(XK_Return);
        const uint32_t key = notes.WaitFor(mark, probe::PK_KEY, XK_Return);
        if (key >= notes.Count())
            break;
        const SLoad measured = Measure(notes, key);
        if (!measured.ok)
            break;
        if (load == 0)
            round.first = measured;
        else
            round.later.push_back(measured);
        round.ok = true;
        if (load == laterLoads)
            break;
        // Back to the main menu: Q, then Control+Y for its question.
        WaitFrames(notes, key, 10);
        mark = notes.Count();
        client.tapKey(XK_q);
        WaitFrames(notes, mark, 5);
        mark = notes.Count();
        client.key(XK_Control_L, true);
        client.tapKey(XK_y);
        client.key(XK_Control_L, false);
        menu = notes.WaitFor(mark, probe::PK_LINE, LineMenu);
    }
    kill(run.pid, SIGKILL);
    ktest::WaitProgram(run, 10000);
    if (notes.Count() >= probe::NoteCapacity)
        round.ok = false;
    return round;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void PrintMinMedian(const char* format, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf(format, v.empty() ? 0 : v.front(), v.empty() ? 0 : v[v.size() / 2]);
}

// The played game's save in "Save/", made by this process's own game object; its size, 0 when none.
long MakeSave(bench::SPlayedWorld& world)
{
    mkdir("Save", 0700);
    CGame* game = bench::StartPlayedGame(world);
    if (!game)
        return 0;
    bench::PressShiftS(*game);
    const std::string file = qv::UnicodeToStr(game->SaveFileName(false));
    bench::EndGame(game);
    struct stat info {};
    return stat(file.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int laterLoads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    bench::CScratchContent copy;
    if (!bench::HaveXServer() || !copy.Make("load_bench", KESTRUNE_CONTENT_DIR)) {
        std::fprintf(stderr, "no X server or no scratch content\n");
        return 1;
    }
    bench::SPlayedWorld world;
    const long bytes = MakeSave(world);
    if (bytes == 0) {
        std::fprintf(stderr, "no save was made\n");
        return 1;
    }
    // The first process fills the shader cache and brings the files into the system's cache.
    RunOnce(1);

    std::vector<double> firstPhases[PhaseCount], laterPhases[PhaseCount];
    std::vector<double> first, firstWall, loadingFrames, loadingCpu, loadingWall, playCpu, playWall, later, laterWall,
        ratio;
    for (int r = 0; r < rounds; ++r) {
        const SRound s = RunOnce(laterLoads);
        if (!s.ok || s.later.empty()) {
            std::fprintf(stderr, "round %d: the loads did not come through\n", r);
            continue;
        }
        std::vector<double> cpu, wall;
        for (const SLoad& l : s.later) {
            cpu.push_back(l.cpuMs);
            wall.push_back(l.wallMs);
        }
        const double laterCpu = Median(cpu);
        for (int k = 0; k < PhaseCount; ++k) {
            std::vector<double> phase;
            for (const SLoad& l : s.later)
                phase.push_back(l.phaseCpuMs[k]);
            firstPhases[k].push_back(s.first.phaseCpuMs[k]);
            laterPhases[k].push_back(Median(phase));
        }
        first.push_back(s.first.cpuMs);
        firstWall.push_back(s.first.wallMs);
        loadingFrames.push_back(s.first.loadingFrames);
        loadingCpu.push_back(s.first.loadingCpuMs);
        loadingWall.push_back(s.first.loadingWallMs);
        playCpu.push_back(s.first.playCpuMs);
        playWall.push_back(s.first.playWallMs);
        later.push_back(laterCpu);
        laterWall.push_back(Median(wall));
        ratio.push_back(s.first.cpuMs / laterCpu);
        std::printf("round %d: first load %.2f ms CPU (%.2f ms wall), %d loading frame(s) %.2f ms CPU, first frame "
                    "in play %.2f ms CPU; later loads %.2f ms CPU (median of %zu)\n",
                    r, s.first.cpuMs, s.first.wallMs, s.first.loadingFrames, s.first.loadingCpuMs,
                    s.first.playCpuMs, laterCpu, s.later.size());
        std::fflush(stdout);
    }
    std::printf("\nThe save of a world of %zu saved locations, %zu creatures, %zu item stacks, %ld bytes;\n"
                "Return in the load window to the end of the first frame in play, main thread, %zu processes "
                "(min / median):\n",
                world.locations, world.creatures, world.stacks, bytes, first.size());
    PrintMinMedian("  first load of the process, CPU without its frames  %7.2f / %7.2f ms (goal: at most 10)\n",
                   first);
    PrintMinMedian("    the same in wall time, the frame limiter's wait in it %4.2f / %7.2f ms\n", firstWall);
    PrintMinMedian("    the loading screen's frames                     %7.0f / %7.0f\n", loadingFrames);
    PrintMinMedian("      their CPU                                     %7.2f / %7.2f ms\n", loadingCpu);
    PrintMinMedian("      their wall time                               %7.2f / %7.2f ms\n", loadingWall);
    PrintMinMedian("    the first frame in play, CPU                    %7.2f / %7.2f ms\n", playCpu);
    PrintMinMedian("      its wall time                                 %7.2f / %7.2f ms\n", playWall);
    PrintMinMedian("  later loads of the same process, CPU without frames %6.2f / %7.2f ms\n", later);
    PrintMinMedian("    the same in wall time, the frame limiter's wait in it %4.2f / %7.2f ms\n", laterWall);
    PrintMinMedian("  first / later                                     %7.2f / %7.2f\n", ratio);
    std::printf("  its phases, CPU without frames (medians): first load / later loads\n");
    for (int k = 0; k < PhaseCount; ++k)
        std::printf("    %-66s %6.2f / %6.2f ms\n", PhaseNames[k], Median(firstPhases[k]), Median(laterPhases[k]));
    return 0;
}
