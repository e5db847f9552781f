// NPC casting in a crowd: one game minute (60 seconds, every living, present creature's NextTurn
// each second) of 200 monsters around an NPC on a 60 x 40 location, with the NPC's CastSpell
// called once every second (the aimed spells at the enemy of the second, the others at itself),
// beside the same minute without the casts, built from the same seed, in the same run (building
// the scene is not timed). The
// animations run through a view that draws nothing and waits 0 ms, so their random draws and their
// drawing order are those of the game. Counters: "vs_no_casting" = the minute with casts / the
// minute without; "us_per_minute" and "us_without" absolute; "view_calls" the animation view calls per minute.

#include "QVLib/CRnd.h"
#include "common/CrowdBench.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "creatures/CSpell.h"
#include "world/CLoc.h"
#include "world/IAnimationView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr uint16_t Width = 60;
constexpr uint16_t Height = 40;
constexpr int Crowd = 200;
constexpr unsigned Minute = 60;
constexpr uint16_t Beast = 0, Caster = 1;

using bench::Clock;
using bench::OneSecond;
using bench::Place;
using bench::Seconds;

// Draws nothing and never waits; counts what the animations ask of it.
class CCountingView : public IAnimationView {
public:
    CBitmap* Sheet(ESheet) override { return nullptr; }
    void BeginOverlay() override { ++m_Calls; }
    void DrawPicture(CBitmap*, uint16_t, int, int) override { ++m_Calls; }
    void DrawViewCell(uint16_t, uint16_t) override { ++m_Calls; }
    void PostDraw(int, int, int, int) override { ++m_Calls; }
    void EndOverlay() override { ++m_Calls; }
    void Pause(uint32_t) override { ++m_Calls; }
    uint64_t m_Calls = 0;
};

class CBenchContext : public bench::CCrowdContext {
public:
    CBenchContext()
    {
        m_Info.objects.resize(2);
        m_Info.items.resize(10);
        SetBeasts(2, 1, 2);
        m_Info.monsters[Caster].family = 255;
        // The shipped table's aims: neutrality 0 at the enemy, 2 at itself, 1 none.
        const struct {
            uint16_t picstart, piccount;
            int32_t neutrality;
            bool needaim;
        } rows[] = {{4, 1, 0, true},  {5, 4, 0, true},  {9, 1, 1, true},   {12, 1, 1, false}, {1, 1, 0, true},
                    {13, 1, 2, true}, {14, 1, 2, true}, {15, 1, 2, true},  {16, 1, 1, true},  {10, 2, 0, true},
                    {17, 1, 1, false}, {18, 1, 0, true}, {19, 1, 0, true}, {20, 1, 1, true},  {21, 1, 0, true},
                    {22, 1, 2, true}, {23, 1, 2, true}};
        for (const auto& row : rows) {
            TSpellInfo info;
            info.picstart = row.picstart;
            info.piccount = row.piccount;
            info.neutrality = row.neutrality;
            info.needaim = row.needaim;
            info.focuscostbase = 1;
            m_Info.spells.push_back(info);
        }
        for (ESpellID spell : Casts)
            m_Info.monsters[Caster].AddSpell(static_cast<uint16_t>(spell), 40);
        m_Hero.m_HP = m_Hero.m_MaxHP = 30000;
    }
    IAnimationView* GetAnimationView() override { return &m_View; }

    // The spells the NPC casts, one a second in turn: blasts, bolts and states.
    static constexpr ESpellID Casts[] = {SP_FIREBALL, SP_SNOWBALL, SP_HOLYBOLT, SP_SHIELD, SP_HEAL, SP_FREEZE,
                                         SP_DELIRIUM, SP_SLOW,     SP_HASTE,    SP_RAGE,   SP_DISPELPOISON};

    CCountingView m_View;
};

// The crowd wanders around the NPC in the middle; the hero stands in a corner, the view on the
// NPC's part of the map. The same seed gives the same scene and the same draws.
CNpc* BuildScene(CBenchContext& game, CLoc& loc)
{
    qv::CRnd::Reset(4242);
    loc.DestroyLoc();
    loc.CreateLoc(L"Bench", Width, Height, 0, 0);
    for (uint16_t y = 0; y < Height; ++y)
        for (uint16_t x = 0; x < Width; ++x)
            loc.m_ExploredMap.At(x, y) = 1;
    game.m_Hero.m_PosX = 1;
    game.m_Hero.m_PosY = 1;
    game.m_Hero.m_ViewX = Width / 2 - 10;
    game.m_Hero.m_ViewY = Height / 2 - 7;
    loc.m_MonsterMap.At(1, 1) = HERO_MARKER;
    loc.m_PendingTarget = -1;
    game.m_pCurLoc = &loc;
    CNpc* npc = static_cast<CNpc*>(Place(loc, new CNpc, Caster, Width / 2, Height / 2, AI_IDLE));
    std::mt19937 rng(31);
    int placed = 0;
    while (placed < Crowd) {
        const int x = static_cast<int>(rng() % Width), y = static_cast<int>(rng() % Height);
        if (loc.m_MonsterMap.At(uint16_t(x), uint16_t(y)) != NO_MONSTER)
            continue;
        Place(loc, new CMonster, Beast, x, y, AI_WANDER);
        ++placed;
    }
    return npc;
}

// One minute; with casting the NPC casts at the start of each second, its enemy the creature of
// that second's index in the crowd.
void OneMinute(CBenchContext& game, CLoc& loc, CNpc* npc, bool casting)
{
    for (unsigned second = 0; second < Minute; ++second) {
        game.m_Time = second;
        if (casting) {
            npc->m_Focus = 1000;
            npc->m_Enemies.clear();
            npc->AddEnemy(loc.m_Monsters[1 + second % Crowd]->m_ID);
            const size_t count = sizeof CBenchContext::Casts / sizeof CBenchContext::Casts[0];
            npc->CastSpell(static_cast<uint16_t>(CBenchContext::Casts[second % count]));
        }
        OneSecond(game, loc);
    }
}

void BM_NpcCastingMinute(benchmark::State& state)
{
    CBenchContext game;
    CLoc loc;
    double casting = 0, plain = 0;
    uint64_t calls = 0;
    for (auto _ : state) {
        CNpc* npc = BuildScene(game, loc);
        const uint64_t before = game.m_View.m_Calls;
        const auto t0 = Clock::now();
        OneMinute(game, loc, npc, true);
        const auto t1 = Clock::now();
        calls += game.m_View.m_Calls - before;
        npc = BuildScene(game, loc);
        const auto t2 = Clock::now();
        OneMinute(game, loc, npc, false);
        const auto t3 = Clock::now();
        casting += Seconds(t0, t1);
        plain += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_minute"] = 1e6 * casting / n;
    state.counters["us_without"] = 1e6 * plain / n;
    state.counters["vs_no_casting"] = plain > 0 ? casting / plain : 0;
    state.counters["view_calls"] = static_cast<double>(calls) / n;
}
BENCHMARK(BM_NpcCastingMinute)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
