// The batch location tools over a world of 200 fixed locations of 100 x 100 cells (terrain,
// objects, item stacks and portals) written into a scratch folder: one "-qc" run (every location
// loaded and its ".qcf" copy written) timed beside reading and writing the same files with plain
// stdio (counter "vs_stdio", our time / the reference's time). The counters "peak_rss_kb" (the
// process's peak resident size after the runs) and "rss_growth_kb" (resident size after the last
// run minus after the first) show the memory the run needs and that runs do not pile up.

#include "QVLib/CRnd.h"
#include "editor/CQCTools.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/CNoGameContext.h"
#include "world/CWorld.h"

#include <benchmark/benchmark.h>

#include "common/QuietBenchContext.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Locations = 200;
constexpr uint16_t Size = 100;

class CBenchContext : public bench::CQuietContext {
public:
    CBenchContext()
    {
        m_Info.terrains.resize(3);
        m_Info.objects.resize(10);
        m_Info.items.resize(100);
        m_Info.materials.resize(10);
    }
};

std::wstring MapName(int i)
{
    return L"loc" + std::to_wstring(i) + L".map";
}

// The scratch folder with Data/Locations/ and its 200 location files, and the world of 200
// cells naming them, the working directory while it lives.
class CBenchWorld {
public:
    CBenchWorld()
    {
        char dir[] = "/tmp/qc_bench.XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0)
            std::abort();
        m_Dir = dir;
        mkdir("Data", 0755);
        mkdir("Data/Locations", 0755);
        std::mt19937 rng(5);
        for (int i = 0; i < Locations; ++i) {
            CLoc loc;
            loc.CreateLoc(L"Bench", Size, Size, 0, 0);
            for (uint16_t y = 0; y < Size; ++y)
                for (uint16_t x = 0; x < Size; ++x) {
                    loc.m_TerrainMap.At(x, y) = static_cast<uint16_t>(rng() % 3);
                    if (rng() % 7 == 0)
                        loc.m_ObjectMap.At(x, y) = static_cast<uint16_t>(rng() % 10);
                }
            for (int k = 0; k < 200; ++k) {
                CItem item;
                item.m_Type = static_cast<uint16_t>(rng() % 100);
                item.m_Count = 1 + rng() % 5;
                loc.AddItem(static_cast<uint16_t>(rng() % Size), static_cast<uint16_t>(rng() % Size), item);
            }
            for (int k = 0; k < 4; ++k)
                loc.AddPortal(18, static_cast<uint16_t>(10 + k), 10, MapName((i + 1) % Locations), 0x00050005u);
            loc.SaveToFile(L"Data/Locations/" + MapName(i), true);
        }
        m_World.Resize(20, 10);
        for (int i = 0; i < Locations; ++i) {
            TWorldLocInfo& cell = m_World.m_Cells.At(static_cast<uint16_t>(i % 20), static_cast<uint16_t>(i / 20));
            cell.m_UID = L"loc" + std::to_wstring(i);
            cell.m_FileName = MapName(i);
            cell.m_X = static_cast<uint16_t>(i % 20);
            cell.m_Y = static_cast<uint16_t>(i / 20);
        }
    }
    ~CBenchWorld()
    {
        if (chdir("/") == 0)
            std::system(("rm -rf " + m_Dir).c_str());
    }

    CWorld m_World;
    std::string m_Dir;
};

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The reference: each location file read whole and written to its copy with stdio.
double StdioSeconds()
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<char> bytes;
    for (int i = 0; i < Locations; ++i) {
        const std::string name = "Data/Locations/loc" + std::to_string(i) + ".map";
        FILE* in = std::fopen(name.c_str(), "rb");
        if (!in)
            std::abort();
        std::fseek(in, 0, SEEK_END);
        bytes.resize(static_cast<size_t>(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        FILE* out = std::fopen((name + ".ref").c_str(), "wb");
        if (!out)
            std::abort();
        std::fwrite(bytes.data(), 1, got, out);
        std::fclose(out);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_QuickChangeRun(benchmark::State& state)
{
    CBenchContext game;
    CBenchWorld world;
    game.m_pWorld = &world.m_World;
    const long setupRss = ResidentKb();
    CQCTools tools;
    // The tools' and the saver's console lines go nowhere while the runs are timed.
    std::wstringstream sink;
    std::wstreambuf* console = std::wcout.rdbuf(sink.rdbuf());
    double seconds = 0;
    long firstRss = -1, lastRss = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        tools.Launch();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        lastRss = ResidentKb();
        if (firstRss < 0)
            firstRss = lastRss;
        sink.str(std::wstring());
    }
    std::wcout.rdbuf(console);
    game.m_pWorld = nullptr;

    const size_t rounds = static_cast<size_t>(state.iterations());
    double ref = 0;
    for (size_t i = 0; i < rounds; ++i)
        ref += StdioSeconds();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["vs_stdio"] = ref > 0 ? seconds / ref : 0;
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
    state.counters["setup_rss_kb"] = static_cast<double>(setupRss);
    state.counters["rss_growth_kb"] = static_cast<double>(lastRss - firstRss);
    state.counters["skipped"] = tools.GetSkippedCount();
    qv::CRnd::Release();
}
BENCHMARK(BM_QuickChangeRun)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
