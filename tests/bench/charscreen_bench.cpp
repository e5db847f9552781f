// The character screen's cost beside the game screen's, in the same run: the game object runs on
// a scratch copy of the shipped content with a created location and a dressed hero. Measured in
// turn, in ten rounds of 100 frames each: frames of the bare game screen (the reference) and
// frames with the character screen open over it, which works out every value of the sheet anew
// in each frame. Counters: "sheet_vs_game", the time of the 1,000 frames with the window over the
// time of the 1,000 bare frames (goal: below 1.2), both totals in milliseconds, and
// "ms_sheet_values", the time of working out the sheet's values 1,000 times without drawing. Runs on
// DISPLAY, or on a private Xvfb when none is set.

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CAutoMap.h"
#include "game/CCharacterScreen.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "items/CItem.h"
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

constexpr int kRounds = 10;
constexpr int kFramesPerRound = 100;

struct SSheetBench : bench::SBenchPlay {
    SSheetBench() { SetUp([this] { Start(); }); }

    void Start()
    {
        if (!StartGame("charscreen_bench", KESTRUNE_CONTENT_DIR))
            return;
        loc = bench::MakeField(L"Hollin", 40, 30);
        PlaceHero(20, 15);
        CHero& hero = *game->m_pHero;
        // A weapon, a helmet, a mail and a shield: every line of the combat summary has work.
        const std::vector<TItemInfo>& items = game->m_Info.items;
        auto wear = [&](uint16_t slot, uint8_t category) {
            for (uint16_t t = 1; t < items.size(); ++t)
                if (items[t].category == category) {
                    hero.m_Equip[slot] = CItem(t, 1, false, 0, 0, MAT_NONE);
                    return;
                }
        };
        wear(CHero::SlotRightHand, 1);
        wear(CHero::SlotHead, 10);
        wear(CHero::SlotBody, 11);
        wear(CHero::SlotLeftHand, 9);
        Play(L"Welcome to Hollin.");
        ok = true;
    }
};

void BM_CharacterScreenFrames(benchmark::State& state)
{
    SSheetBench bench;
    if (!bench.ok) {
        state.SkipWithError("no game");
        return;
    }
    CGame& game = *bench.game;
    eng::gui::IGUIEnvironment* env = game.GetDevice()->getGUIEnvironment();
    game.DrawAll(true);
    double bare = 0, sheet = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare += bench::FrameTime(game, kFramesPerRound);
            auto* window = new eng::gui::CCharacterScreen(env, env->getRootGUIElement(), L"Character", 1026,
                                                          &game.GetBitmap(BMP_HERO));
            sheet += bench::FrameTime(game, kFramesPerRound);
            window->remove();
        }
    }
    // The sheet's values alone (every lookup and formatting of a frame), 1,000 times: what of the
    // window's share is its values and what is the drawing.
    const auto start = std::chrono::steady_clock::now();
    size_t rows = 0;
    for (int i = 0; i < kRounds * kFramesPerRound; ++i)
        rows += eng::gui::CCharacterScreen::SheetRows(*game.m_pHero).size();
    const double values = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(rows);
    state.counters["ms_sheet_values"] = values;
    state.counters["ms_bare_frames"] = bare;
    state.counters["ms_sheet_frames"] = sheet;
    state.counters["sheet_vs_game"] = sheet / bare;
    std::printf("character screen: %d frames with the sheet %.1f ms, %d bare game frames %.1f ms; ratio %.3f "
                "(goal below 1.2); the sheet's values of those frames alone %.2f ms\n",
                kRounds * kFramesPerRound, sheet, kRounds * kFramesPerRound, bare, sheet / bare, values);
}

BENCHMARK(BM_CharacterScreenFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
