// The portal dialog's reading of its target: a location of 200 x 200 cells with 20 NPCs and 50
// portals, read for its portals (CEditor::EnumLocationPortals) beside a plain load of the same
// file into a location that is then deleted (counter "vs_plain_load", our time / the
// reference's). The counter "npc_list_change" is the length of the game's NPC list after the
// runs minus before them: the target's NPCs must leave no entries behind.

#include "creatures/CNpc.h"
#include "editor/CEditor.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/CNoGameContext.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint16_t Size = 200;

class CBenchContext : public CNoGameContext {
public:
    CBenchContext()
    {
        m_Info.terrains.resize(3);
        m_Info.objects.resize(20);
        m_Info.items.resize(100);
        m_Info.materials.resize(10);
        m_Info.monsters.resize(3);
        for (TMonsterInfo& monster : m_Info.monsters) {
            monster.name = L"villager";
            monster.family = 255;
        }
        SetGameContext(this);
    }
    ~CBenchContext() override { SetGameContext(nullptr); }
    void LogMsg(const wchar_t*, ELogMsgType, bool) override {}
    void ImportantMsg(const qvstring&, bool) override {}
    uint64_t GetGameTimeInSeconds() const override { return 0; }
};

// The scratch folder with the target file, the working directory while it lives.
class CBenchTarget {
public:
    CBenchTarget()
    {
        char dir[] = "/tmp/portal_bench.XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0)
            std::abort();
        m_Dir = dir;
        mkdir("Data", 0755);
        mkdir("Data/Locations", 0755);
        std::mt19937 rng(11);
        CLoc loc;
        loc.CreateLoc(L"Target", Size, Size, 0, 0);
        for (uint16_t y = 0; y < Size; ++y)
            for (uint16_t x = 0; x < Size; ++x) {
                loc.m_TerrainMap.At(x, y) = static_cast<uint16_t>(rng() % 3);
                if (rng() % 7 == 0)
                    loc.m_ObjectMap.At(x, y) = static_cast<uint16_t>(rng() % 20);
            }
        for (int k = 0; k < 300; ++k) {
            CItem item;
            item.m_Type = static_cast<uint16_t>(rng() % 100);
            item.m_Count = 1 + rng() % 5;
            loc.AddItem(static_cast<uint16_t>(rng() % Size), static_cast<uint16_t>(rng() % Size), item);
        }
        for (int k = 0; k < 50; ++k)
            loc.AddPortal(18, static_cast<uint16_t>(4 * k), static_cast<uint16_t>(3 * k + 1), L"elsewhere.map",
                          0xFFFFFFFFu);
        for (uint16_t k = 0; k < 20; ++k) {
            CNpc npc(L"villager", L"", static_cast<uint16_t>(k % 3), static_cast<uint16_t>(5 + k), 190, AI_IDLE);
            loc.AddNPC(npc);
        }
        loc.SaveToFile(L"Data/Locations/target.map", true);
    }
    ~CBenchTarget()
    {
        if (chdir("/") == 0)
            std::system(("rm -rf " + m_Dir).c_str());
    }

    std::string m_Dir;
};

void BM_PortalTargetRead(benchmark::State& state)
{
    CBenchContext game;
    CBenchTarget target;
    // The list as the editor has it: the target's NPCs written above left only null entries.
    while (!game.m_NPCs.empty() && !game.m_NPCs.back())
        game.m_NPCs.pop_back();
    const size_t before = game.m_NPCs.size();
    std::wstringstream sink;
    std::wstreambuf* console = std::wcout.rdbuf(sink.rdbuf());
    std::vector<TSpecialObject> portals;
    std::vector<qv::CPoint> cells;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CEditor::EnumLocationPortals(L"Data/Locations/target.map", portals, cells);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(portals.data());
        sink.str(std::wstring());
    }
    const size_t after = game.m_NPCs.size();

    // The reference: the same file loaded and the location deleted, nothing else.
    const size_t rounds = static_cast<size_t>(state.iterations());
    double ref = 0;
    for (size_t i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        CLoc* loc = new CLoc;
        loc->LoadFromFile(L"", L"Data/Locations/target.map", true, false, true, false);
        delete loc;
        ref += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        sink.str(std::wstring());
    }
    std::wcout.rdbuf(console);
    state.counters["vs_plain_load"] = ref > 0 ? seconds / ref : 0;
    state.counters["portals"] = static_cast<double>(portals.size());
    state.counters["npc_list_change"] = static_cast<double>(after) - static_cast<double>(before);
}
BENCHMARK(BM_PortalTargetRead)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
