// Dungeon speed: random dungeon levels of 20 x 15 (a tower floor) and 80 x 60 (a large dungeon
// site) made as the game's callers make them (a created location, then GenerateDungeon with one
// generator until it succeeds), over a fixed cycle of seeds. The reference is the same location
// created and its terrain and object of every cell written by a plain loop. Counters:
// "vs_fill" our time / the reference's time, "us_per_level" the time of one level in
// microseconds, "attempts" the calls per level.

#include "QVLib/CRandomGenerator.h"
#include "world/CNoGameContext.h"
#include "world/CLoc.h"

#include <benchmark/benchmark.h>

#include "common/QuietBenchContext.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using CBenchContext = bench::CQuietContext;

constexpr int kSeeds = 100;

// One level: returns the number of GenerateDungeon calls it took.
int MakeLevel(CLoc& loc, uint16_t width, uint16_t height, qv::CRandomGeneratorBase& generator)
{
    loc.CreateLoc(L"Deep", width, height, 4, LF_GENERATED | LF_LOADED);
    int attempts = 0;
    bool ok = false;
    while (!ok) {
        ++attempts;
        loc.GenerateDungeon(false, ok, &generator, nullptr);
    }
    return attempts;
}

void FillLevel(CLoc& loc, uint16_t width, uint16_t height)
{
    loc.CreateLoc(L"Deep", width, height, 4, LF_GENERATED | LF_LOADED);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            loc.m_TerrainMap.At(x, y) = 4;
            loc.m_ObjectMap.At(x, y) = static_cast<uint16_t>(20 + (x + y) % 10);
        }
}

// Arguments: width, height, generator (0 the C library's, 1 the twister).
void BM_Dungeon(benchmark::State& state)
{
    CBenchContext game;
    const uint16_t width = static_cast<uint16_t>(state.range(0));
    const uint16_t height = static_cast<uint16_t>(state.range(1));
    std::unique_ptr<qv::CRandomGeneratorBase> generator;
    if (state.range(2))
        generator = std::make_unique<qv::CMersenneTwister>();
    else
        generator = std::make_unique<qv::CStdRand>();
    double seconds = 0;
    int64_t attempts = 0;
    int64_t level = 0;
    for (auto _ : state) {
        generator->Reset(static_cast<int32_t>(1000 + level % kSeeds));
        ++level;
        CLoc loc;
        const auto t0 = std::chrono::steady_clock::now();
        attempts += MakeLevel(loc, width, height, *generator);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(loc.m_ObjectMap.At(0, 0));
    }
    const int64_t rounds = state.iterations();
    double reference = 0;
    for (int64_t i = 0; i < rounds; ++i) {
        CLoc loc;
        const auto t0 = std::chrono::steady_clock::now();
        FillLevel(loc, width, height);
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(loc.m_ObjectMap.At(0, 0));
    }
    state.counters["vs_fill"] = reference > 0 ? seconds / reference : 0;
    state.counters["us_per_level"] = rounds ? seconds * 1e6 / static_cast<double>(rounds) : 0;
    state.counters["attempts"] = rounds ? static_cast<double>(attempts) / static_cast<double>(rounds) : 0;
    state.SetItemsProcessed(rounds);
}
BENCHMARK(BM_Dungeon)
    ->Args({20, 15, 0})
    ->Args({20, 15, 1})
    ->Args({80, 60, 0})
    ->Args({80, 60, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
