// Frames of the game screen through the game object and its OpenGL driver, beside a bare OpenGL
// loop drawing the same textured quads of the map view. The game object runs on a scratch copy of
// the shipped content with Odrenholm current, the hero in the market street, the HUD and a log
// line; the bare loop draws the frame picture and, cell by cell, the same sheet cells the map view
// draws (fog, terrain, object, item, hero, creature), binding a sheet only when it changes and
// opening one glBegin per run of quads of the same sheet, blended and alpha-tested as the driver
// draws sheets. Prints the ratios of the medians of five runs of each, then the median ratios of
// the drawings taken in turn (whole frame, map view, and the game screen without the GUI).
// --frame_dump=FILE writes one whole frame as a BMP picture first, for comparing two builds.
// Runs on DISPLAY, or on a private Xvfb when none is set.

#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/COpenGLTexture.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "game/CAutoMap.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "items/CItem.h"
#include "world/CLoc.h"

#include <benchmark/benchmark.h>

#include "common/BareGL.h"
#include "common/BenchGame.h"
#include "common/ScratchContent.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// One textured quad of the map view: a sheet, its cell and the screen point.
struct TQuad {
    CBitmap* sheet;
    int cell;
    int x, y;
};

struct SShell : bench::SBenchPlay {
    std::vector<TQuad> quads;

    SShell()
    {
        if (!StartGame("shell_bench", KESTRUNE_CONTENT_DIR))
            return;
        loc = std::make_unique<CLoc>();
        loc->LoadFromFile(L"Data/Locations/", L"odrenholm.map", true, false, false, true);
        loc->Reveal();
        PlaceHero(20, 9);
        Play(L"Welcome to Odrenholm.");
        CollectQuads();
        ok = true;
    }

    // The sheet cells the map view draws for the current view, in drawing order.
    void CollectQuads()
    {
        const CHero& hero = *game->m_pHero;
        quads.push_back({&game->GetBitmap(BMP_INTERFACE), -1, 0, 0});
        for (int row = 0; row < 15; ++row)
            for (int column = 0; column < 20; ++column) {
                const int x = 5 + 32 * column;
                const int y = 20 + 32 * row;
                const uint16_t mx = static_cast<uint16_t>(hero.m_ViewX + column);
                const uint16_t my = static_cast<uint16_t>(hero.m_ViewY + row);
                quads.push_back({&game->GetBitmap(BMP_TERRAIN),
                                 game->m_Info.terrains[loc->m_TerrainMap.At(mx, my)].picindex, x, y});
                const uint16_t object = loc->m_ObjectMap.At(mx, my);
                if (object < game->m_Info.objects.size())
                    quads.push_back({&game->GetBitmap(BMP_OBJECTS), game->m_Info.objects[object].picindex, x, y});
                if (loc->GetItemCount(mx, my) == 1) {
                    const CItem& item = *loc->GetItem(mx, my, 0);
                    if (item.m_Type < game->m_Info.items.size())
                        quads.push_back({&game->GetBitmap(BMP_ITEMS), game->m_Info.items[item.m_Type].invpicindex - 1,
                                         x, y});
                }
                if (hero.m_PosX == mx && hero.m_PosY == my)
                    quads.push_back({&game->GetBitmap(BMP_HERO), game->m_HeroInfo[0].pic, x, y});
                if (const CMonster* creature = loc->GetMonster(mx, my))
                    quads.push_back({&game->GetBitmap(creature->Class() == CLASS_NPC ? BMP_NPC : BMP_MONSTERS),
                                     game->m_Info.monsters[creature->m_MonType].picindex - 1, x, y});
            }
    }

    // The quads with bare OpenGL in the driver's 2D projection: alpha test for the sprite sheets.
    void DrawBare()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_ALPHA_TEST);
        glColor4ub(255, 255, 255, 255);
        // The sheets have alpha channels: blended over what lies below, as the driver draws them.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        eng::video::ITexture* bound = nullptr;
        bool open = false;
        for (const TQuad& q : quads) {
            eng::video::ITexture* texture = q.sheet->GetTexture();
            if (!texture)
                continue;
            if (texture != bound) {
                if (open)
                    glEnd();
                glBindTexture(GL_TEXTURE_2D, static_cast<eng::video::COpenGLTexture*>(texture)->getOpenGLTextureName());
                glBegin(GL_QUADS);
                open = true;
                bound = texture;
            }
            const float tw = static_cast<float>(texture->getSize().width);
            const float th = static_cast<float>(texture->getSize().height);
            const int columns = static_cast<int>(tw) / 32;
            const int w = q.cell < 0 ? 800 : 32;
            const int h = q.cell < 0 ? 600 : 32;
            const int sx = q.cell < 0 ? 0 : 32 * (q.cell % columns);
            const int sy = q.cell < 0 ? 0 : 32 * (q.cell / columns);
            const float u0 = sx / tw, v0 = sy / th, u1 = (sx + w) / tw, v1 = (sy + h) / th;
            bench::TexturedQuad(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.x + w),
                                static_cast<float>(q.y + h), u0, v0, u1, v1);
        }
        if (open)
            glEnd();
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
        bench::FlushAndSwapCurrent();
        // The driver's cached texture binding no longer holds.
        game->GetDevice()->getVideoDriver()->setMaterial(eng::video::SMaterial());
    }
};

// Made by the first benchmark; main ends it while its device still runs.
SShell* TheShell = nullptr;

SShell& Shell()
{
    if (!TheShell)
        TheShell = new SShell;
    return *TheShell;
}

double FrameSeconds = 0;
double MapSeconds = 0;
double BareSeconds = 0;

void BM_GameScreenFrame(benchmark::State& state)
{
    SShell& shell = Shell();
    if (!shell.ok) {
        state.SkipWithError("no game object");
        return;
    }
    // Untimed frames first: the GL compiles its shader variants for the states a frame uses.
    for (int i = 0; i < 5; ++i)
        shell.game->DrawAll(true);
    for (auto _ : state) {
        shell.game->GetDevice()->run();
        shell.game->DrawAll(true);
    }
    glFinish();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MapViewThroughDriver(benchmark::State& state)
{
    SShell& shell = Shell();
    if (!shell.ok) {
        state.SkipWithError("no game object");
        return;
    }
    eng::video::IVideoDriver* driver = shell.game->GetDevice()->getVideoDriver();
    for (int i = 0; i < 5; ++i)
        shell.game->DrawAll(true);
    for (auto _ : state) {
        shell.game->GetDevice()->run();
        driver->beginScene(true, eng::video::SColor(0xFF000000u));
        shell.game->GetBitmap(BMP_INTERFACE).Draw(0, 0, nullptr);
        shell.game->DrawField();
        driver->endScene();
    }
    glFinish();
    state.counters["quads/frame"] = static_cast<double>(shell.quads.size());
}

void BM_MapViewBareGL(benchmark::State& state)
{
    SShell& shell = Shell();
    if (!shell.ok) {
        state.SkipWithError("no game object");
        return;
    }
    // The driver sets up its 2D projection in the first frame.
    shell.game->DrawAll(true);
    for (int i = 0; i < 5; ++i)
        shell.DrawBare();
    for (auto _ : state) {
        shell.game->GetDevice()->run();
        shell.DrawBare();
    }
    glFinish();
    state.counters["quads/frame"] = static_cast<double>(shell.quads.size());
}

// The three drawings in turn, a few frames of each per round, so that the load of a shared machine
// falls on all three alike; the ratios kept are the medians over the rounds.
double InterleavedFrameRatio = 0;
double InterleavedMapRatio = 0;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_InterleavedRatios(benchmark::State& state)
{
    SShell& shell = Shell();
    if (!shell.ok) {
        state.SkipWithError("no game object");
        return;
    }
    eng::video::IVideoDriver* driver = shell.game->GetDevice()->getVideoDriver();
    const auto draw = [&](int kind) {
        shell.game->GetDevice()->run();
        if (kind == 0) {
            shell.game->DrawAll(true);
        } else if (kind == 1) {
            driver->beginScene(true, eng::video::SColor(0xFF000000u));
            shell.game->GetBitmap(BMP_INTERFACE).Draw(0, 0, nullptr);
            shell.game->DrawField();
            driver->endScene();
        } else if (kind == 3) {
            // The game screen without the GUI: the map view and the HUD gadgets.
            driver->beginScene(true, eng::video::SColor(0xFF000000u));
            CGameTestAccess::DrawGameScreen(*shell.game);
            driver->endScene();
        } else {
            shell.DrawBare();
        }
    };
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 3; ++i)
            draw(kind);
    std::vector<double> frameRatios, mapRatios, screenRatios;
    for (auto _ : state) {
        double seconds[4];
        for (int kind = 0; kind < 4; ++kind) {
            const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            for (int i = 0; i < 4; ++i)
                draw(kind);
            glFinish();
            seconds[kind] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        frameRatios.push_back(seconds[0] / seconds[2]);
        mapRatios.push_back(seconds[1] / seconds[2]);
        screenRatios.push_back(seconds[3] / seconds[2]);
    }
    InterleavedFrameRatio = Median(frameRatios);
    InterleavedMapRatio = Median(mapRatios);
    state.counters["frame/bare"] = InterleavedFrameRatio;
    state.counters["map/bare"] = InterleavedMapRatio;
    state.counters["hud/bare"] = Median(screenRatios);
}

// Each is run five times and the median kept: a shared machine makes single runs of a software
// GL wander by tens of percent.
BENCHMARK(BM_GameScreenFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_MapViewThroughDriver)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_MapViewBareGL)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_InterleavedRatios)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const double seconds = run.GetAdjustedRealTime() / 1000.0;
            const std::string name = run.benchmark_name();
            if (name.find("GameScreenFrame") != std::string::npos)
                FrameSeconds = seconds;
            else if (name.find("MapViewThroughDriver") != std::string::npos)
                MapSeconds = seconds;
            else if (name.find("MapViewBareGL") != std::string::npos)
                BareSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// With --frame_dump=FILE: one whole game-screen frame is written to FILE as a BMP picture of the
// window before the benchmarks run, so that two builds can be compared pixel for pixel.
bool DumpFrame(const std::string& file)
{
    SShell& shell = Shell();
    if (!shell.ok)
        return false;
    eng::video::IVideoDriver* driver = shell.game->GetDevice()->getVideoDriver();
    shell.game->GetDevice()->run();
    shell.game->DrawAll(true);
    glFinish();
    eng::video::IImage* shot = driver->createScreenShot();
    if (!shot)
        return false;
    const bool written = driver->writeImageToFile(shot, eng::core::string<char>(file.c_str()));
    shot->drop();
    return written;
}

int main(int argc, char** argv)
{
    std::string dump;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--frame_dump=", 0) == 0) {
            dump = arg.substr(13);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    if (!dump.empty() && !DumpFrame(dump)) {
        std::fprintf(stderr, "could not write the frame to %s\n", dump.c_str());
        delete TheShell;
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (FrameSeconds > 0 && MapSeconds > 0 && BareSeconds > 0) {
        std::printf("game screen: %.1f fps for the whole frame (map view, HUD, log, GUI), %.1f fps for the map view "
                    "through the game object, %.1f fps for its quads in bare OpenGL\n",
                    1.0 / FrameSeconds, 1.0 / MapSeconds, 1.0 / BareSeconds);
        std::printf("map view / bare time %.2f, whole frame / bare map time %.2f\n", MapSeconds / BareSeconds,
                    FrameSeconds / BareSeconds);
    }
    if (InterleavedFrameRatio > 0)
        std::printf("taken in turn: map view / bare time %.2f, whole frame / bare map time %.2f\n",
                    InterleavedMapRatio, InterleavedFrameRatio);
    delete TheShell;
    benchmark::Shutdown();
    return 0;
}
