// Start-up of the game to its first main-menu frame, beside a bare program that opens an OpenGL
// window of the game's size and swaps it once. Both run in this process, each iteration from
// nothing to nothing: the game object is built on a scratch copy of the shipped content, reads an
// empty command line, starts up (device, window, strings, pictures, fonts, skin, game tables,
// scripts, menu), draws and swaps its first main-menu frame and is torn down again through its
// own exit; the bare program opens the display, picks a visual, makes a context and an 800 x 600
// window, maps it, clears, swaps, waits for the GL to finish and closes everything.
// Runs on DISPLAY, or on a private Xvfb when none is set.

#include "engine/IEngineDevice.h"
#include "game/CGame.h"
#include "game/Game.h"

#include <benchmark/benchmark.h>

#include "common/BareGL.h"
#include "common/ScratchContent.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The scratch copy of the content, made once for the whole run.
struct SContent {
    bool ok = false;
    bench::CScratchContent m_copy;

    SContent() { ok = bench::HaveXServer() && m_copy.Make("startup_bench", KESTRUNE_CONTENT_DIR); }
};

SContent& Content()
{
    static SContent content;
    return content;
}

// Where the time of one start-up goes: construction and start-up, the first frame, the exit.
struct SPhases {
    double init = 0, frame = 0, exit = 0;
};

double Since(std::chrono::steady_clock::time_point& mark)
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - mark).count();
    mark = now;
    return seconds;
}

// One start-up of the game to its first swapped main-menu frame, then its exit.
bool RunGameOnce(SPhases& phases)
{
    std::chrono::steady_clock::time_point mark = std::chrono::steady_clock::now();
    CGame* game = new CGame;
    Game = game;
    std::vector<qvstring> args = {L"kestrune"};
    bool quit = false;
    int exitCode = 0;
    game->ParseCmdLine(args, quit, exitCode);
    if (quit) {
        delete game;
        Game = nullptr;
        return false;
    }
    game->Init();
    if (game->GetGameState() != GS_MAINMENU) {
        delete game;
        Game = nullptr;
        return false;
    }
    phases.init += Since(mark);
    // The frame the main loop draws first: the main menu, swapped at the end of the scene.
    game->GetDevice()->run();
    game->DrawAll(true);
    glFinish();
    phases.frame += Since(mark);
    game->Exit();
    quit = false;
    for (int i = 0; i < 100 && !quit; ++i)
        game->TheLoop(&quit);
    Game = nullptr;
    phases.exit += Since(mark);
    return quit;
}

// What a first menu frame asks of the GL beyond a clear, drawn by hand: a picture with an alpha
// channel blended and alpha-tested as the driver draws pictures and glyphs, flat opaque
// rectangles and a corner-coloured one as the skin draws button panes. A software GL compiles its
// shader variants for these states here as it does for the game's first frame.
void DrawMenuStates()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewport[2], viewport[3], 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0.0f);

    std::vector<GLuint> texels(64 * 64, 0xFF808080u);
    for (size_t i = 0; i < texels.size(); i += 3)
        texels[i] = 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    bench::TexturedQuad(0, 0, 800, 600, 0, 0, 1, 1);
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glColor4ub(40, 40, 40, 255);
    glRectf(300, 200, 500, 230);
    glBegin(GL_QUADS);
    glColor4ub(100, 100, 40, 255);
    glVertex2f(301, 201);
    glVertex2f(499, 201);
    glColor4ub(160, 160, 80, 255);
    glVertex2f(499, 229);
    glVertex2f(301, 229);
    glEnd();
    glDeleteTextures(1, &texture);
}

// The bare reference: a GL window of the game's size, one cleared frame swapped (with the menu's
// drawing states when asked), closed again.
bool RunBareOnce(bool menuStates)
{
    bench::CBareGLWindow window(800, 600);
    if (!window.Ok())
        return false;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (menuStates)
        DrawMenuStates();
    window.Swap();
    glFinish();
    return true;
}

double GameSeconds = 0;
double BareSeconds = 0;
double BareStatesSeconds = 0;

void BM_GameStartUpToMainMenu(benchmark::State& state)
{
    if (!Content().ok) {
        state.SkipWithError("no scratch content or X server");
        return;
    }
    SPhases phases;
    for (auto _ : state) {
        if (!RunGameOnce(phases)) {
            state.SkipWithError("the game did not reach its main menu or did not end");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["init_ms"] = phases.init * 1000.0 / n;
    state.counters["frame_ms"] = phases.frame * 1000.0 / n;
    state.counters["exit_ms"] = phases.exit * 1000.0 / n;
}

void BM_BareGLWindowSwap(benchmark::State& state)
{
    if (!Content().ok) {
        state.SkipWithError("no X server");
        return;
    }
    for (auto _ : state) {
        if (!RunBareOnce(false)) {
            state.SkipWithError("no GL window");
            return;
        }
    }
}

void BM_BareGLWindowMenuStates(benchmark::State& state)
{
    if (!Content().ok) {
        state.SkipWithError("no X server");
        return;
    }
    for (auto _ : state) {
        if (!RunBareOnce(true)) {
            state.SkipWithError("no GL window");
            return;
        }
    }
}

BENCHMARK(BM_GameStartUpToMainMenu)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BareGLWindowSwap)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BareGLWindowMenuStates)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratio printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double seconds = run.GetAdjustedRealTime() / 1000.0;
            const std::string name = run.benchmark_name();
            if (name.find("GameStartUpToMainMenu") != std::string::npos)
                GameSeconds = seconds;
            else if (name.find("BareGLWindowSwap") != std::string::npos)
                BareSeconds = seconds;
            else if (name.find("BareGLWindowMenuStates") != std::string::npos)
                BareStatesSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (GameSeconds > 0 && BareSeconds > 0) {
        std::printf("start-up to the first main-menu frame: %.1f ms, bare GL window swapped once: %.1f ms\n",
                    GameSeconds * 1000.0, BareSeconds * 1000.0);
        std::printf("start-up / bare GL window time %.2f\n", GameSeconds / BareSeconds);
    }
    if (GameSeconds > 0 && BareStatesSeconds > 0)
        std::printf("bare GL window with the menu's drawing states: %.1f ms; start-up / that time %.2f\n",
                    BareStatesSeconds * 1000.0, GameSeconds / BareStatesSeconds);
    benchmark::Shutdown();
    return 0;
}
