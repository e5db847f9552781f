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

struct SInvBench {
    CGame* game = nullptr;
    std::unique_ptr<CLoc> loc;
    std::unique_ptr<CInvShell> shell;
    bool ok = false;
    bench::CScratchContent m_copy;

    SInvBench()
    {
        try {
            Start();
        } catch (const qv::CException& e) {
            const std::wstring text = e.GetMesage();
            std::fprintf(stderr, "set-up failed: %ls\n", text.c_str());
        }
    }

    void Start()
    {
        if (!bench::HaveXServer() || !m_copy.Make("inventory_bench", KESTRUNE_CONTENT_DIR))
            return;
        game = bench::StartGame();

        loc = std::make_unique<CLoc>();
        loc->CreateLoc(L"Hollin", 40, 30, 0, 0);
        for (uint16_t y = 0; y < 30; ++y)
            for (uint16_t x = 0; x < 40; ++x) {
                loc->m_TerrainMap.At(x, y) = 0;
                loc->m_ObjectMap.At(x, y) = NO_OBJECT;
            }
        loc->Reveal();
        CHero& hero = *game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        hero.m_Name = L"Aldric";
        hero.m_PosX = 20;
        hero.m_PosY = 15;
        loc->m_MonsterMap.At(20, 15) = HERO_MARKER;
        const uint16_t types = static_cast<uint16_t>(game->m_Info.items.size());
        // Stacks that differ from one another, so none merge.
        auto item = [&](int n) {
            CItem made(static_cast<uint16_t>(1 + n % (types - 1)), 1, false, 0, 0, MAT_NONE);
            made.m_Durability = static_cast<uint16_t>(1000 + n);
            return made;
        };
        for (unsigned k = 0; k < CHero::InvSlots; ++k)
            hero.m_Inv[k] = item(static_cast<int>(k));
        for (int n = 0; n < kSackEntries; ++n)
            hero.m_Sack.push_back(item(n));
        for (int n = 0; n < kFloorStacks; ++n)
            loc->AddItem(20, 15, item(n));
        game->m_pCurLoc = loc.get();
        game->CenterView();
        game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*game, true);
        CGameTestAccess::AutoMap(*game)->SetUp(loc->m_Width, loc->m_Height);
        game->LogMsg(L"Welcome to Hollin.", LMT_INFO, false);
        shell = std::make_unique<CInvShell>(*game);
        eng::gui::CInv::SetHost(shell.get());
        ok = true;
    }

    ~SInvBench()
    {
        if (game) {
            shell.reset();
            game->m_pCurLoc = nullptr;
            loc.reset();
            bench::EndGame(game);
        }
    }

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
