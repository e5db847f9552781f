// The idle game: the program itself (kestrune, a separate process as a player starts it) on a
// scratch copy of the shipped content, left alone on its main menu and in a new game ("-new")
// without any input, at "fps_limit" 30 and 1. For each, the CPU time of the whole process (every
// thread, Mesa's workers included, from /proc) over a few seconds of wall time, beside the CPU
// cost of one frame of the same screen measured in this process in the same run (the game object
// drawing forced frames; CPU time of this process's threads). Goal: idle CPU at most the frame
// rate times the frame's cost plus 2 % of a core. Mesa runs with its threads and shader cache.
// Prints, per case, the CPU share, the frames' share, the bound and the ratio of the two.

#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "game/CGame.h"
#include "game/Game.h"

#include "common/BareGL.h"
#include "common/ProgramRun.h"
#include "common/ScratchContent.h"

#include <GL/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// User and system CPU seconds of every thread of the process.
double ProcessCpu(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double SelfCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

bool FileHas(const std::string& file, const std::string& text)
{
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

// "fps_limit" of the scratch copy's game.ini set to fps.
void SetFpsLimit(int fps)
{
    std::ifstream in("Data/game.ini");
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    const size_t at = text.find("fps_limit");
    const size_t end = text.find('\n', at);
    text.replace(at, end - at, "fps_limit = " + std::to_string(fps));
    std::ofstream("Data/game.ini") << text;
}

struct SIdle {
    double cpu = 0, wall = 0;
    bool ok = false;
};

// The program started with args, given time to settle once its screen is up (ready is the last
// console line of its start), then watched for seconds.
SIdle WatchProgram(const std::vector<std::string>& args, const std::string& ready, double seconds)
{
    SIdle result;
    const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, args, "idle_output.txt", true);
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
    while (!FileHas(run.outputFile, ready) && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (FileHas(run.outputFile, ready)) {
        // Past the tool tip's second and the first frames' shader compiles.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        const double cpu0 = ProcessCpu(run.pid);
        const Clock::time_point t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double cpu1 = ProcessCpu(run.pid);
        result.wall = Seconds(t0, Clock::now());
        result.cpu = cpu1 - cpu0;
        result.ok = cpu0 >= 0 && cpu1 >= 0;
    }
    kill(run.pid, SIGTERM);
    ktest::WaitProgram(run, 10000);
    return result;
}

// CPU seconds of one forced frame of the game started with args, in this process.
double FrameCpu(const std::vector<std::string>& argv, int frames)
{
    CGame* game = new CGame;
    Game = game;
    std::vector<qvstring> args;
    for (const std::string& a : argv)
        args.push_back(qv::StrToUnicode(a.c_str()));
    bool quit = false;
    int exitCode = 0;
    game->ParseCmdLine(args, quit, exitCode);
    game->Init();
    for (int i = 0; i < 10; ++i) {
        game->GetDevice()->run();
        game->DrawAll(true);
    }
    glFinish();
    const double cpu0 = SelfCpu();
    for (int i = 0; i < frames; ++i) {
        game->GetDevice()->run();
        game->DrawAll(true);
    }
    glFinish();
    const double cpu = (SelfCpu() - cpu0) / frames;
    game->Exit();
    quit = false;
    for (int i = 0; i < 100 && !quit; ++i)
        game->TheLoop(&quit);
    Game = nullptr;
    return cpu;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 4;
    if (argc > 1)
        seconds = std::max(1.0, std::atof(argv[1]));
    bench::CScratchContent copy;
    if (!bench::HaveXServer() || !copy.Make("idle_bench", KESTRUNE_CONTENT_DIR)) {
        std::fprintf(stderr, "no X server or no scratch content\n");
        return 1;
    }
    struct SCase {
        const char* name;
        std::vector<std::string> args;
        const char* ready;
    };
    const SCase cases[] = {
        {"main menu", {"kestrune"}, "Displaying menu."},
        {"play, no input", {"kestrune", "-new"}, "Game started."},
    };
    std::printf("Idle CPU of the whole program (all threads) over %.0f s, beside the CPU of one frame of the same "
                "screen measured in this run; goal: idle <= fps x frame + 2 %% of a core\n",
                seconds);
    bool met = true;
    for (const SCase& c : cases) {
        const double frame = FrameCpu(c.args, 60);
        for (int fps : {30, 1}) {
            SetFpsLimit(fps);
            const SIdle idle = WatchProgram(c.args, c.ready, seconds);
            if (!idle.ok) {
                std::printf("  %-15s fps %2d: the program did not come up\n", c.name, fps);
                met = false;
                continue;
            }
            const double share = 100 * idle.cpu / idle.wall;
            const double frames = 100 * fps * frame;
            const double bound = frames + 2;
            met = met && share <= bound;
            std::printf("  %-15s fps %2d: idle %6.2f %% of a core (%.3f s CPU in %.2f s); frame %.2f ms CPU, "
                        "frames %.2f %%; bound %.2f %%; idle / bound %.2f\n",
                        c.name, fps, share, idle.cpu, idle.wall, 1000 * frame, frames, bound, share / bound);
        }
        SetFpsLimit(30);
    }
    std::printf("goal %s\n", met ? "met" : "NOT met");
    return 0;
}
