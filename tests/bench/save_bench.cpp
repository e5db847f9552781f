// Save game speed: a game on the shipped world with every fixed location visited is saved to
// "Save/" (the whole file built in memory, written to a temporary file, synced and renamed) and
// loaded back, each timed beside memcpy of the same bytes in the same run (counter "vs_memcpy",
// our time / memcpy's) with the file size (counter "bytes"). Goal: each under 10 ms, the file under
// 100 KB. The game object runs without a device on a scratch copy of the shipped content.

#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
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
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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
    if (access("Data/Scripts/_global.k", R_OK) != 0)
        if (FILE* f = fopen("Data/Scripts/_global.k", "wb")) {
            fputs("var Counter = 0\n", f);
            fclose(f);
        }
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
    std::vector<qvstring> uids;
    for (uint16_t y = 0; y < game->m_pWorld->m_Height; ++y)
        for (uint16_t x = 0; x < game->m_pWorld->m_Width; ++x) {
            const TWorldLocInfo& cell = game->m_pWorld->m_Cells.At(x, y);
            if (!cell.m_FileName.empty() && (uids.empty() || uids.back() != cell.m_UID))
                uids.push_back(cell.m_UID);
        }
    for (const qvstring& uid : uids) {
        bool entered = false;
        game->m_pWorld->Enter(uid, entered, 0xFFFF, 0xFFFF);
    }
    game->ChangeState(GS_PLAYING);
    return *game;
}

long FileSize(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0 ? static_cast<long>(info.st_size) : 0;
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
    const long bytes = FileSize("Save/Bench.sav");
    const double ref = MemcpySeconds(static_cast<size_t>(bytes), static_cast<size_t>(state.iterations()));
    state.counters["vs_memcpy"] = ref > 0 ? seconds / ref : 0;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ms_each"] = 1000 * seconds / static_cast<double>(state.iterations());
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
    const long bytes = FileSize("Save/Bench.sav");
    const double ref = MemcpySeconds(static_cast<size_t>(bytes), static_cast<size_t>(state.iterations()));
    state.counters["vs_memcpy"] = ref > 0 ? seconds / ref : 0;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ms_each"] = 1000 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
