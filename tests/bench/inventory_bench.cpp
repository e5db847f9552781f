// The inventory window's cost beside the game screen's, in the same run: the game object runs on
// a scratch copy of the shipped content with a created location, the hero carries a full
// inventory and a sack of 400 entries and stands on a cell with 200 stacks. Measured in turn:
// a frame of the game screen (the reference), opening the inventory window (made, first page
// worked out, taken away again) and a frame with the window open. Counters: "open_vs_frame" and
// "inv_frame_vs_frame", each the median of the measured times over the median game frame,
// "window_vs_frame", what the window adds to a frame over the game frame, and the three medians
// in microseconds. Runs on DISPLAY, or on a private Xvfb when none is set.

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CAutoMap.h"
#include "game/CGame.h"
#include "game/CInvShell.h"
#include "game/Game.h"
#include "items/CItem.h"
#include "windows/CInv.h"
#include "world/CLoc.h"

#include <benchmark/benchmark.h>

#include "common/BareGL.h"
#include "common/BenchGame.h"
#include "common/GameTestAccess.h"
#include "common/ScratchContent.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSackEntries = 400;
constexpr int kFloorStacks = 200;

struct SInvBench : bench::SBenchPlay {
    std::unique_ptr<CInvShell> shell;

    SInvBench() { SetUp([this] { Start(); }); }

    void Start()
    {
        if (!StartGame("inventory_bench", KESTRUNE_CONTENT_DIR))
            return;
        loc = bench::MakeField(L"Hollin", 40, 30);
        PlaceHero(20, 15);
        const uint16_t types = static_cast<uint16_t>(game->m_Info.items.size());
        // Stacks that differ from one another, so none merge.
        auto item = [&](int n) {
            CItem made(static_cast<uint16_t>(1 + n % (types - 1)), 1, false, 0, 0, MAT_NONE);
            made.m_Durability = static_cast<uint16_t>(1000 + n);
            return made;
        };
        CHero& hero = *game->m_pHero;
        for (unsigned k = 0; k < CHero::InvSlots; ++k)
            hero.m_Inv[k] = item(static_cast<int>(k));
        for (int n = 0; n < kSackEntries; ++n)
            hero.m_Sack.push_back(item(n));
        for (int n = 0; n < kFloorStacks; ++n)
            loc->AddItem(20, 15, item(n));
        Play(L"Welcome to Hollin.");
        shell = std::make_unique<CInvShell>(*game);
        eng::gui::CInv::SetHost(shell.get());
        ok = true;
    }

    // The shell goes before the game.
    ~SInvBench() { shell.reset(); }

    eng::gui::CInv* Open()
    {
        eng::gui::IGUIEnvironment* env = game->GetDevice()->getGUIEnvironment();
        return new eng::gui::CInv(INV_BROWSE, env, env->getRootGUIElement(), L"Inventory", 1025);
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F> double Time(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_InventoryWindow(benchmark::State& state)
{
    SInvBench bench;
    if (!bench.ok) {
        state.SkipWithError("no game");
        return;
    }
    CGame& game = *bench.game;
    game.DrawAll(true);
    std::vector<double> frame, open, invFrame;
    for (auto _ : state) {
        frame.push_back(Time([&] { game.DrawAll(true); }));
        eng::gui::CInv* window = nullptr;
        open.push_back(Time([&] {
            window = bench.Open();
            window->remove();
        }));
        window = bench.Open();
        invFrame.push_back(Time([&] { game.DrawAll(true); }));
        window->remove();
    }
    const double f = Median(frame), o = Median(open), i = Median(invFrame);
    state.counters["us_game_frame"] = f;
    state.counters["us_open"] = o;
    state.counters["us_inv_frame"] = i;
    state.counters["open_vs_frame"] = o / f;
    state.counters["inv_frame_vs_frame"] = i / f;
    // What the window adds to the frame, against the game screen's own frame.
    state.counters["window_vs_frame"] = (i - f) / f;
    std::printf("inventory window: open %.1f us, frame with the window %.1f us, game frame %.1f us; "
                "open/frame %.3f, window frame/frame %.3f, window's share/frame %.3f\n",
                o, i, f, o / f, i / f, (i - f) / f);
}

BENCHMARK(BM_InventoryWindow)->Iterations(60)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
