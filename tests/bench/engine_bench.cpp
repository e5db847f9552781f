// Library speed of the device layer's picture routines, each on its own and repeated in one process
// (not the game's paths: the start-up's pictures, read from their files and made into textures
// the first time in a process, are pictures_bench's): decoding one 800 x 600 24-bit BMP from
// memory as createImageFromFile does, converting 800 x 600 pixels A8R8G8B8 -> R5G6B5 and back
// (a conversion the game's textures do not use), and a full 800 x 600 alpha blit of A8R8G8B8
// images (which nothing in the game calls). Each benchmark times memcpy of the same bytes in the
// same run and reports the ratio as the counter "vs_memcpy" (our time / memcpy time) beside
// memcpy's own bandwidth.

#include "engine/CColorConverter.h"
#include "engine/CImage.h"
#include "engine/CImageLoaderBMP.h"
#include "engine/IReadFile.h"
#include "common/BmpBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace eng;
using namespace eng::video;

const u32 kW = 800, kH = 600;

// Seconds for `rounds` memcpy calls of `bytes` bytes.
double memcpySeconds(size_t bytes, size_t rounds)
{
    std::vector<unsigned char> src(bytes, 0x5A), dst(bytes);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < rounds; ++i) {
        src[i % bytes] = static_cast<unsigned char>(i);
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void reportRatio(benchmark::State& state, double ourSeconds, size_t bytesPerRound)
{
    const size_t rounds = static_cast<size_t>(state.iterations());
    const double ref = memcpySeconds(bytesPerRound, rounds);
    state.counters["vs_memcpy"] = ref > 0 ? ourSeconds / ref : 0;
    state.counters["memcpy_GB/s"] = ref > 0 ? double(bytesPerRound) * double(rounds) / ref / 1e9 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(bytesPerRound * rounds));
}

u32 nextRandom(u32& seed) { return seed = seed * 1664525u + 1013904223u; }

void BM_LibraryDecodeBmp24FromMemory(benchmark::State& state)
{
    ktest::BmpFields fields;
    fields.width = kW;
    fields.height = kH;
    fields.pixels.resize(size_t(kW) * 3 * kH);
    u32 seed = 1;
    for (char& c : fields.pixels)
        c = static_cast<char>(nextRandom(seed) >> 24);
    std::string file = ktest::makeBmp(fields);
    IImageLoader* loader = createImageLoaderBMP();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        io::IReadFile* f = io::createMemoryReadFile(&file[0], long(file.size()), "bench.bmp", false);
        IImage* image = loader->loadImage(f);
        benchmark::DoNotOptimize(image);
        image->drop();
        f->drop();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    loader->drop();
    reportRatio(state, seconds, file.size());
}

void BM_LibraryConvert8888To565AndBack(benchmark::State& state)
{
    std::vector<u32> argb(size_t(kW) * kH), back(argb.size());
    std::vector<u16> rgb565(argb.size());
    u32 seed = 2;
    for (u32& p : argb)
        p = nextRandom(seed);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CColorConverter::convert_A8R8G8B8toR5G6B5(argb.data(), s32(argb.size()), rgb565.data());
        CColorConverter::convert_R5G6B5toA8R8G8B8(rgb565.data(), s32(rgb565.size()), back.data());
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The two passes read 4 + 2 and write 2 + 4 bytes a pixel: the traffic of one memcpy of
    // 6 bytes a pixel.
    reportRatio(state, seconds, argb.size() * (4 + 2));
}

void BM_LibraryAlphaBlit8888(benchmark::State& state)
{
    const core::dimension2d<u32> size(kW, kH);
    CImage* src = new CImage(CF_A8R8G8B8, size);
    CImage* dst = new CImage(CF_A8R8G8B8, size);
    u32 seed = 3;
    u32* s = static_cast<u32*>(src->lock());
    u32* d = static_cast<u32*>(dst->lock());
    for (size_t i = 0; i < size_t(kW) * kH; ++i) {
        s[i] = nextRandom(seed);
        d[i] = nextRandom(seed) | 0xFF000000u;
    }
    const core::rect<s32> area(0, 0, s32(kW), s32(kH));
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        src->copyToWithAlpha(dst, core::vector2d<s32>(0, 0), area, SColor(0xFFFFFFFFu));
        benchmark::DoNotOptimize(dst->lock());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    src->drop();
    dst->drop();
    reportRatio(state, seconds, size_t(kW) * kH * 4);
}

BENCHMARK(BM_LibraryDecodeBmp24FromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryConvert8888To565AndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryAlphaBlit8888)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
