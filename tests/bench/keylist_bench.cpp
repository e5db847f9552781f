// The key list's cost beside the game screen's, in the same run: the game object runs on a scratch
// copy of the shipped content with a created location; 1,000 frames of the bare game screen (the
// reference) and 1,000 frames with the key list open, which looks up its 30 texts and draws its
// table in every frame, taken in alternating blocks of 100; and, to tell the table from the
// window it sits in, as many frames with a bare game window of the key list's place and size.
// Counters: "keys_vs_game", the time of the key list's frames over the game screen's,
// "window_vs_game", the bare window's over the game screen's, and the totals in milliseconds.
// Runs on DISPLAY, or on a private Xvfb when none is set.

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CAutoMap.h"
#include "game/CGame.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "game/CKeyList.h"
#include "game/base/EWindowID.h"
#include "game/Game.h"
#include "world/CLoc.h"

#include <benchmark/benchmark.h>

#include "common/BareGL.h"
#include "common/BenchGame.h"
#include "common/GameTestAccess.h"
#include "common/ScratchContent.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kFrames = 1000;
constexpr int kBlock = 100;

struct SKeyListBench : bench::SBenchPlay {
    SKeyListBench() { SetUp([this] { Start(); }); }

    void Start()
    {
        if (!StartGame("keylist_bench", KESTRUNE_CONTENT_DIR))
            return;
        loc = bench::MakeField(L"Hollin", 40, 30);
        PlaceHero(20, 15);
        Play(L"Welcome to Hollin.");
        ok = true;
    }
};

void BM_KeyList(benchmark::State& state)
{
    SKeyListBench bench;
    if (!bench.ok) {
        state.SkipWithError("no game");
        return;
    }
    CGame& game = *bench.game;
    eng::gui::IGUIEnvironment* env = game.GetDevice()->getGUIEnvironment();
    const std::wstring caption = game.m_Strings.GetString(L"STR_DLG_TITLE_KEYS");
    bench::FrameTime(game, 20);
    double bare = 0, keys = 0, window = 0;
    for (auto _ : state) {
        bare = keys = window = 0;
        for (int done = 0; done < kFrames; done += kBlock) {
            bare += bench::FrameTime(game, kBlock);
            auto* list = new eng::gui::CKeyList(env, env->getRootGUIElement(), caption.c_str(), WND_KEYS);
            keys += bench::FrameTime(game, kBlock);
            list->remove();
            // The base window draws its children itself when it is not modal; the key list has one.
            auto* empty = new eng::gui::CGUIKestruneWindow(env, env->getRootGUIElement(), caption.c_str(),
                                                           eng::core::rect<int>(100, 10, 430, 550), WND_KEYS, false);
            window += bench::FrameTime(game, kBlock);
            empty->remove();
        }
    }
    state.counters["ms_game_frames"] = bare;
    state.counters["ms_keys_frames"] = keys;
    state.counters["ms_window_frames"] = window;
    state.counters["keys_vs_game"] = keys / bare;
    state.counters["window_vs_game"] = window / bare;
    std::printf("key list: %d frames %.1f ms, bare game screen: %d frames %.1f ms; ratio %.3f (goal under 1.2); "
                "an empty window of the same size: %.1f ms, ratio %.3f\n",
                kFrames, keys, kFrames, bare, keys / bare, window, window / bare);
}

BENCHMARK(BM_KeyList)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
