// Save game speed: a game on the shipped world with every location visited (the fixed ones from
// their files, the random ones generated, the barrow's dungeon site made as the start-up script
// makes it) and stocked to a few hundred creatures and item stacks is saved to "Save/" (the whole
// file built in memory, written to a temporary file, synced and renamed) and loaded back (the
// brains' Init included), each timed beside memcpy of the same bytes in the same run (counter
// "vs_memcpy", our time / memcpy's) with the file size (counter "bytes"); the figures are printed
// at the end. Goal: each under 10 ms, the file under 100 KB. The game object runs without a device
// on a scratch copy of the shipped content.

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "scripting/CGlobals.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kCreatures = 250;
constexpr size_t kItemStacks = 300;

struct TFigures {
    double ms = 0;
    double ratio = 0;
    long bytes = 0;
};
TFigures g_Save, g_Load;
size_t g_Locations = 0, g_Creatures = 0, g_Stacks = 0;

double MemcpySeconds(size_t bytes, size_t rounds)
{
    std::vector<unsigned char> from(bytes, 7), to(bytes);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        from[i % bytes] ^= 1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The game once per process, with the hero having entered every location that has a file.
CGame& PlayedGame()
{
    static CGame* game = nullptr;
    if (game)
        return *game;
    const std::string dir = "/tmp/kestrune_save_bench_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    if (chdir(dir.c_str()) != 0 || std::system((std::string("cp -r ") + KESTRUNE_CONTENT_DIR + "/Data .").c_str()) != 0)
        std::abort();
    mkdir("Save", 0700);
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    qv::CRnd::Reset(56576);
    game = new CGame;
    Game = game;
    SetGameContext(game);
    game->m_Strings.LoadFile(L"Data/strings.en.txt", nullptr);
    game->LoadGameDataForScripts(false);
    game->m_pHero = new CHero();
    game->m_pHero->DefaultAttr();
    game->m_pHero->Reset(0);
    game->m_pHero->m_Name = L"Bench";
    TheGlobals.Reload(L"Data/Scripts/_global.k", false);
    game->m_pWorld = new CWorld;
    game->m_pWorld->Load(game->m_Config.GetValue(L"world").ConvertToString(), false);
    CWorld& world = *game->m_pWorld;
    world.CreateDungeonSite(qv::CSize(20, 15), 4, L"barrow.map", qv::CPoint(10, 7));
    std::vector<qvstring> uids;
    for (uint16_t y = 0; y < world.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Width; ++x) {
            const TWorldLocInfo& cell = world.m_Cells.At(x, y);
            // A tower's floors are built only when the hero climbs them through the tower's gate.
            if (!cell.m_UID.empty() && cell.m_UID.compare(0, 5, L"tower") != 0 &&
                (uids.empty() || uids.back() != cell.m_UID))
                uids.push_back(cell.m_UID);
        }
    for (const qvstring& uid : uids) {
        bool entered = false;
        try {
            world.Enter(uid, entered, 0xFFFF, 0xFFFF);
        } catch (const qv::CException& e) {
            std::wcerr << L"not entered: " << uid << L": " << e.GetShortMessage() << std::endl;
        }
    }
    std::set<CLoc*> seen;
    std::vector<CLoc*> visited;
    for (uint16_t y = 0; y < world.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Width; ++x) {
            CLoc* loc = world.m_Cells.At(x, y).m_pLoc;
            if (loc && (loc->m_Flags & LF_LOADED) && (loc->m_Flags & (LF_VISITED | LF_DUNGEONSITE)) &&
                seen.insert(loc).second)
                visited.push_back(loc);
        }
    auto count = [&visited](bool creatures) {
        size_t n = 0;
        for (CLoc* loc : visited)
            if (creatures) {
                for (CMonster* m : loc->m_Monsters)
                    n += m != nullptr;
            } else {
                for (uint16_t y = 0; y < loc->m_Height; ++y)
                    for (uint16_t x = 0; x < loc->m_Width; ++x)
                        n += loc->m_ItemMap.At(x, y).size();
            }
        return n;
    };
    // The beasts of the fens (the types of the monster brain), spread over the locations in turn.
    std::vector<uint16_t> beasts;
    for (size_t t = 0; t < game->m_Info.monsters.size(); ++t)
        if (game->m_Info.monsters[t].brain == L"monbase.k")
            beasts.push_back(static_cast<uint16_t>(t));
    for (size_t i = 0, misses = 0; !beasts.empty() && count(true) < kCreatures && misses < visited.size(); ++i) {
        const bool added = visited[i % visited.size()]->AddMonsterSomewhere(beasts[i % beasts.size()], false);
        misses = added ? 0 : misses + 1;
    }
    for (int round = 0; round < 200 && count(false) < kItemStacks; ++round)
        for (CLoc* loc : visited)
            loc->GenerateItems(0.3f);
    g_Locations = visited.size();
    g_Creatures = count(true);
    g_Stacks = count(false);
    game->ChangeState(GS_PLAYING);
    return *game;
}

long FileSize(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// The counters of one side: our time per run, the ratio to memcpy of the file's bytes as often.
void Report(benchmark::State& state, double seconds, TFigures& out)
{
    const long bytes = FileSize("Save/Bench.sav");
    const double ref = MemcpySeconds(static_cast<size_t>(bytes), static_cast<size_t>(state.iterations()));
    out.ms = 1000 * seconds / static_cast<double>(state.iterations());
    out.ratio = ref > 0 ? seconds / ref : 0;
    out.bytes = bytes;
    state.counters["vs_memcpy"] = out.ratio;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ms_each"] = out.ms;
}

void BM_SaveGame(benchmark::State& state)
{
    CGame& game = PlayedGame();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!game.Save(false))
            state.SkipWithError("the save failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Report(state, seconds, g_Save);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state)
{
    CGame& game = PlayedGame();
    if (FileSize("Save/Bench.sav") == 0 && !game.Save(false))
        state.SkipWithError("the save failed");
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!game.Load(L"Bench.sav"))
            state.SkipWithError("the load failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        game.ChangeState(GS_MAINMENU);
        state.ResumeTiming();
    }
    Report(state, seconds, g_Load);
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nA world of %zu saved locations, %zu creatures, %zu item stacks; the file %ld bytes (goal: under "
                "100 KB)\n",
                g_Locations, g_Creatures, g_Stacks, g_Save.bytes);
    std::printf("  save %7.3f ms, %.1f x memcpy of the file (goal: under 10 ms)\n", g_Save.ms, g_Save.ratio);
    std::printf("  load %7.3f ms, %.1f x memcpy of the file (goal: under 10 ms)\n", g_Load.ms, g_Load.ratio);
    return 0;
}
