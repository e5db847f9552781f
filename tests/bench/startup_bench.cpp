// Start-up as a player meets it: the program (kestrune) started as a separate process on a scratch
// copy of the shipped content, timed from the start of the process to its first main-menu frame
// reaching the window, beside a bare program (this benchmark started again with "--bare-window")
// that opens an OpenGL window of the game's size with nothing but Xlib and GLX, clears it and
// swaps once. A frame is seen when the X server reports the window's first damage (the DAMAGE
// extension, watched from here). Each runs with a cold shader cache (a fresh, empty cache folder)
// and a warm one (the folder of an earlier run of the same program); Mesa keeps its threads. The
// runs alternate, so that both sides meet the same load of the machine; each ratio is taken
// within one round. The game's console lines are timed too: the share of the start-up from the
// first loading step ("Loading localized resources...") to "Displaying menu." is the loading's share,
// and within it the pictures ("Loading graphics..." to "Initializing fonts...") and the tables with
// the scripts ("Loading game data..." to "Displaying menu.") are told apart.
// Beside the wall times, the CPU time of each warm run (all threads, until the program is ended at
// its frame) holds better on a loaded machine.
// Arguments: the number of rounds (default 7).

#include "common/BareGL.h"
#include "common/ScratchContent.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The bare program: the window, one cleared frame swapped and finished, then it waits to be ended.
int BareWindow()
{
    bench::CBareGLWindow window(800, 600);
    if (!window.Ok())
        return 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window.Swap();
    glFinish();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    return 0;
}

struct SDamage {
    Bool (*query)(Display*, int*, int*) = nullptr;
    XID (*create)(Display*, Drawable, int) = nullptr;
    bool Load()
    {
        void* library = dlopen("libXdamage.so.1", RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            return false;
        query = reinterpret_cast<decltype(query)>(dlsym(library, "XDamageQueryExtension"));
        create = reinterpret_cast<decltype(create)>(dlsym(library, "XDamageCreate"));
        return query && create;
    }
};
constexpr int DamageReportNonEmpty = 3;
constexpr int DamageNotifyOffset = 0;

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

struct SRun {
    bool ok = false;
    double frameMs = 0;   // start to the first frame
    double loadingMs = 0; // "Loading localized resources..." to "Displaying menu."
    double deviceMs = 0;  // the start to "Loading localized resources..." (process, device, window, GL)
    double firstFrameMs = 0; // "Displaying menu." to the frame
    double picturesMs = 0; // "Loading graphics..." to "Initializing fonts..."
    double tablesMs = 0;   // "Loading game data..." to "Displaying menu." (the tables and the scripts)
    double cpuMs = 0;     // the CPU time of all the program's threads, up to its end at the frame
};

// Starts program (args) with the shader cache in cacheDir and watches for its first window's first
// frame; the program is ended then.
SRun RunOnce(Display* display, const SDamage& damage, int damageEvent, const std::vector<std::string>& argv,
             const std::string& cacheDir)
{
    SRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        setenv("MESA_SHADER_CACHE_DIR", cacheDir.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    std::string lines;
    double loadingFrom = -1, menuAt = -1, picturesFrom = -1, fontsAt = -1, tablesFrom = -1;
    const Clock::time_point limit = start + std::chrono::seconds(60);
    while (!run.ok && Clock::now() < limit) {
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {out[0], POLLIN, 0}};
        if (!XPending(display))
            poll(fds, 2, 100);
        char buffer[4096];
        ssize_t got;
        while ((got = read(out[0], buffer, sizeof(buffer))) > 0) {
            lines.append(buffer, static_cast<size_t>(got));
            const double now = Ms(start, Clock::now());
            const auto seen = [&](double& at, const char* line) {
                if (at < 0 && lines.find(line) != std::string::npos)
                    at = now;
            };
            seen(loadingFrom, "Loading localized resources...");
            seen(picturesFrom, "Loading graphics...");
            seen(fontsAt, "Initializing fonts...");
            seen(tablesFrom, "Loading game data...");
            seen(menuAt, "Displaying menu.");
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display))
                damage.create(display, event.xcreatewindow.window, DamageReportNonEmpty);
            else if (event.type == damageEvent + DamageNotifyOffset) {
                run.frameMs = Ms(start, Clock::now());
                run.ok = true;
            }
        }
    }
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
                + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    close(out[0]);
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    XSync(display, True);
    if (argv.size() == 1 && (loadingFrom < 0 || menuAt < 0 || picturesFrom < 0 || fontsAt < 0 || tablesFrom < 0))
        run.ok = false;
    run.loadingMs = menuAt - loadingFrom;
    run.deviceMs = loadingFrom;
    run.firstFrameMs = run.frameMs - menuAt;
    run.picturesMs = fontsAt - picturesFrom;
    run.tablesMs = menuAt - tablesFrom;
    return run;
}

std::string FreshDir(const std::string& base, const char* name)
{
    std::string dir = base + "/" + name + ".XXXXXX";
    return mkdtemp(dir.data()) ? dir : std::string();
}

// Prints the least and the median value of the rounds (times the scale) through the format.
void PrintMinMedian(const char* format, std::vector<double> v, double scale = 1)
{
    std::sort(v.begin(), v.end());
    const double min = v.empty() ? 0 : v.front();
    const double median = v.empty() ? 0 : v[v.size() / 2];
    std::printf(format, scale * min, scale * median);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return BareWindow();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return 1;
    bench::CScratchContent copy;
    if (!bench::HaveXServer() || !copy.Make("startup_bench", KESTRUNE_CONTENT_DIR)) {
        std::fprintf(stderr, "no X server or no scratch content\n");
        return 1;
    }
    char here[4096] = {};
    if (!getcwd(here, sizeof(here)))
        return 1;
    Display* display = XOpenDisplay(nullptr);
    SDamage damage;
    int damageEvent = 0, damageError = 0;
    if (!display || !damage.Load() || !damage.query(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::vector<std::string> game = {KESTRUNE_PROGRAM};
    const std::vector<std::string> bare = {self, "--bare-window"};
    const std::string gameWarm = FreshDir(here, "cache-game"), bareWarm = FreshDir(here, "cache-bare");
    RunOnce(display, damage, damageEvent, game, gameWarm);
    RunOnce(display, damage, damageEvent, bare, bareWarm);

    std::vector<double> gameCold, gameHot, bareCold, bareHot, ratioCold, ratioHot, loading, loadingShare, device,
        firstFrame, gameCpu, bareCpu, ratioCpu, pictures, tables;
    for (int round = 0; round < rounds; ++round) {
        const SRun gc = RunOnce(display, damage, damageEvent, game, FreshDir(here, "cold"));
        const SRun bc = RunOnce(display, damage, damageEvent, bare, FreshDir(here, "cold"));
        const SRun gw = RunOnce(display, damage, damageEvent, game, gameWarm);
        const SRun bw = RunOnce(display, damage, damageEvent, bare, bareWarm);
        if (!gc.ok || !bc.ok || !gw.ok || !bw.ok) {
            std::fprintf(stderr, "round %d: a program showed no frame\n", round);
            continue;
        }
        gameCold.push_back(gc.frameMs);
        bareCold.push_back(bc.frameMs);
        gameHot.push_back(gw.frameMs);
        bareHot.push_back(bw.frameMs);
        ratioCold.push_back(gc.frameMs / bc.frameMs);
        ratioHot.push_back(gw.frameMs / bw.frameMs);
        loading.push_back(gw.loadingMs);
        loadingShare.push_back(gw.loadingMs / gw.frameMs);
        device.push_back(gw.deviceMs);
        firstFrame.push_back(gw.firstFrameMs);
        pictures.push_back(gw.picturesMs);
        tables.push_back(gw.tablesMs);
        gameCpu.push_back(gw.cpuMs);
        bareCpu.push_back(bw.cpuMs);
        ratioCpu.push_back(gw.cpuMs / bw.cpuMs);
        std::printf("round %d: cold game %.1f ms, bare %.1f ms (%.2f x); warm game %.1f ms, bare %.1f ms (%.2f x), "
                    "loading %.1f ms\n",
                    round, gc.frameMs, bc.frameMs, gc.frameMs / bc.frameMs, gw.frameMs, bw.frameMs,
                    gw.frameMs / bw.frameMs, gw.loadingMs);
        std::fflush(stdout);
    }
    std::printf("\nStart-up to the first frame, separate processes, %zu rounds (min / median):\n", gameHot.size());
    PrintMinMedian("  game, cold shader cache   %7.1f / %7.1f ms\n", gameCold);
    PrintMinMedian("  bare GLX window, cold     %7.1f / %7.1f ms\n", bareCold);
    PrintMinMedian("  game / bare, cold         %7.2f / %7.2f\n", ratioCold);
    PrintMinMedian("  game, warm shader cache   %7.1f / %7.1f ms\n", gameHot);
    PrintMinMedian("  bare GLX window, warm     %7.1f / %7.1f ms\n", bareHot);
    PrintMinMedian("  game / bare, warm         %7.2f / %7.2f (goal: at most 1.3)\n", ratioHot);
    PrintMinMedian("  CPU time, game, warm      %7.1f / %7.1f ms (all its threads, up to the frame)\n", gameCpu);
    PrintMinMedian("  CPU time, bare, warm      %7.1f / %7.1f ms\n", bareCpu);
    PrintMinMedian("  CPU game / bare, warm     %7.2f / %7.2f\n", ratioCpu);
    PrintMinMedian("  the game's loading (pictures, fonts, skin, tables, scripts) %.1f / %.1f ms", loading);
    PrintMinMedian(", %.0f %% / %.0f %% of its warm start-up\n", loadingShare, 100);
    PrintMinMedian("    of it the pictures                             %.1f / %.1f ms\n", pictures);
    PrintMinMedian("    of it the tables and the scripts                %.1f / %.1f ms\n", tables);
    PrintMinMedian("  before it (process, device, window, GL context)  %.1f / %.1f ms\n", device);
    PrintMinMedian("  after it, the first menu frame                   %.1f / %.1f ms\n", firstFrame);
    XCloseDisplay(display);
    return 0;
}
