// Generator speed with population: levels per second of every outdoor family (CGenesis::Start on
// a 40 x 30 random cell), of a complete 20 x 15 dungeon level (carved until it succeeds, then
// GenerateMonsters and GenerateItems), of a tower floor (CreateLocForTower, floor 2 of 6) and of
// a site level (GenerateLocForSite, level 1 of 3, 40 x 30), each on a fixed cycle of seeds with
// the shipped game-data tables. The reference is the same location created and the terrain and
// object of every cell written by a plain loop, measured in the same run. Counters: "vs_fill"
// our time / the reference's time, "us_per_level" the time of one level in microseconds. The
// carving alone is measured by dungeon_bench.

#include "QVLib/CRandomGenerator.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "world/CNoGameContext.h"
#include "world/CGenesis.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/GameTables.h"
#include "world/TimeSeed.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace {

class CBenchContext : public CNoGameContext {
public:
    CBenchContext()
    {
        TGameTables tables;
        LoadGameTables(tables, qv::StrToUnicode(KESTRUNE_CONTENT_DIR "/Data/"), L"en", L"en");
        m_Info = std::move(tables.info);
        m_MonStrength = std::move(tables.strengths);
        m_pWorld = &m_World;
        // A tower of six random floors "tower0".."tower5" in the first row.
        m_World.Resize(6, 1);
        for (uint16_t f = 0; f < 6; ++f) {
            TWorldLocInfo& cell = m_World.m_Cells.At(f, 0);
            cell.m_UID = L"tower" + std::to_wstring(f);
            cell.m_RandomKind = 1;
            cell.m_Terrain = TER_DUNGEON;
        }
        SetGameContext(this);
    }
    ~CBenchContext() override
    {
        m_World.Reset();
        SetGameContext(nullptr);
    }
    void LogMsg(const wchar_t*, ELogMsgType, bool) override {}
    void ImportantMsg(const qvstring&, bool) override {}
    uint64_t GetGameTimeInSeconds() const override { return 0; }

    CWorld m_World;
};

CBenchContext& Game()
{
    static CBenchContext game;
    return game;
}

constexpr int kSeeds = 100;

void FillLevel(CLoc& loc, uint16_t width, uint16_t height)
{
    loc.CreateLoc(L"Deep", width, height, 4, LF_GENERATED | LF_LOADED);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            loc.m_TerrainMap.At(x, y) = 4;
            loc.m_ObjectMap.At(x, y) = static_cast<uint16_t>(20 + (x + y) % 10);
        }
}

// Times make(loc, seed) over the seed cycle, then as many plain fills of width x height.
void Measure(benchmark::State& state, uint16_t width, uint16_t height,
             const std::function<void(CLoc&, int32_t)>& make)
{
    Game();
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    double seconds = 0;
    int64_t level = 0;
    for (auto _ : state) {
        const int32_t seed = static_cast<int32_t>(1000 + level % kSeeds);
        ++level;
        qv::CRnd::Reset(seed);
        FixTimeSeed(true, static_cast<uint32_t>(seed));
        CLoc loc;
        const auto t0 = std::chrono::steady_clock::now();
        make(loc, seed);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(loc.m_ObjectMap.At(0, 0));
    }
    FixTimeSeed(false, 0);
    const int64_t rounds = state.iterations();
    double reference = 0;
    for (int64_t i = 0; i < rounds; ++i) {
        CLoc loc;
        const auto t0 = std::chrono::steady_clock::now();
        FillLevel(loc, width, height);
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(loc.m_ObjectMap.At(0, 0));
    }
    qv::CRnd::Release();
    state.counters["vs_fill"] = reference > 0 ? seconds / reference : 0;
    state.counters["us_per_level"] = rounds ? seconds * 1e6 / static_cast<double>(rounds) : 0;
    state.SetItemsProcessed(rounds);
}

// Argument: the terrain type of the cell, the first of its family.
void BM_Outdoor(benchmark::State& state)
{
    TWorldLocInfo cell;
    cell.m_Name = L"Wilds";
    cell.m_Width = 40;
    cell.m_Height = 30;
    cell.m_Terrain = static_cast<uint16_t>(state.range(0));
    cell.m_RandomKind = 1;
    Measure(state, 40, 30, [&cell](CLoc& loc, int32_t) { CGenesis::Start(&loc, &cell); });
}
BENCHMARK(BM_Outdoor)
    ->ArgName("terrain")
    ->Arg(TER_MEADOW)
    ->Arg(TER_FOREST)
    ->Arg(TER_WASTELAND)
    ->Arg(TER_BURNED)
    ->Arg(TER_DESERT)
    ->Arg(TER_SEA)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_DungeonLevel(benchmark::State& state)
{
    Measure(state, 20, 15, [](CLoc& loc, int32_t seed) {
        loc.CreateLoc(L"Deep", 20, 15, 4, LF_GENERATED | LF_LOADED);
        qv::CStdRand generator;
        generator.Reset(seed);
        bool ok = false;
        while (!ok)
            loc.GenerateDungeon(false, ok, &generator, nullptr);
        loc.GenerateMonsters(0.5f);
        loc.GenerateItems(0.5f);
    });
}
BENCHMARK(BM_DungeonLevel)->Unit(benchmark::kMicrosecond);

void BM_TowerFloor(benchmark::State& state)
{
    Measure(state, 20, 15, [](CLoc& loc, int32_t) {
        loc.m_pWorldLoc = &Game().m_World.m_Cells.At(2, 0);
        TPrevLocInfo prev;
        prev.m_Target = L"tower1";
        unsigned short x = 0, y = 0;
        loc.CreateLocForTower(2, 6, prev, x, y, L"tower2");
    });
}
BENCHMARK(BM_TowerFloor)->Unit(benchmark::kMicrosecond);

void BM_SiteLevel(benchmark::State& state)
{
    Measure(state, 40, 30, [](CLoc& loc, int32_t) {
        qv::CPoint arrival;
        loc.GenerateLocForSite(40, 30, 1, 3, arrival, false, L"", qv::CPoint(0, 0), L"Deep 1");
    });
}
BENCHMARK(BM_SiteLevel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
