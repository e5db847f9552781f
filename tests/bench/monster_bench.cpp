// Monster turns: one game second (every living, present creature's NextTurn once, as the turn
// cycle calls them) on a 200 x 150 location with walls, with 50, 500 and 5,000 monsters: a third
// pursue a quarry each (path searches at distance 7 to 10, straight steps closer, blows when
// adjacent), a third wander (and fight back once caught), a third fight in adjacent pairs. Every
// monster has speed 500, so each acts in every second (the most work a second can hold). The scene
// is built anew every 50 seconds. Timed beside a bare loop over the same creature records in the
// same run (counter "vs_bare" = our time / the bare loop's time; "us_per_second" absolute;
// "searches" and "failed_searches" per second: a search that finds no way floods the whole
// reachable area, and walls and crowds make those more frequent as the crowd grows).
//
// BM_MonsterDeath: one death (remains, the map, every creature told) among N creatures, beside the
// bare loop over the same records: a death costs one pass over the creature list.

#include "QVLib/CRnd.h"
#include "common/CrowdBench.h"
#include "creatures/CMonster.h"
#include "world/CLoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

constexpr uint16_t Width = 200;
constexpr uint16_t Height = 150;
constexpr uint16_t Pursuer = 0, Wanderer = 1, Fighter = 2;
constexpr unsigned SceneSeconds = 50;

using bench::Clock;
using bench::OneSecond;
using bench::Seconds;

class CBenchContext : public bench::CCrowdContext {
public:
    CBenchContext()
    {
        m_Info.objects.resize(100);
        for (uint16_t passable : {1, 95, 96, 97, 98})
            m_Info.objects[passable].flags = 1;
        m_Info.items.resize(60);
        SetBeasts(3, 2, 6);
        const wchar_t* texts[][2] = {
            {L"STR_GAME_MSG_ATTACK_CRIT_DMG", L"You deal %s a terrible blow!"},
            {L"STR_GAME_MSG_ATTACK_LITTLE_DMG", L"You graze %s."},
            {L"STR_GAME_MSG_ATTACK_MOD_DMG", L"You wound %s."},
            {L"STR_GAME_MSG_ATTACK_NO_DMG", L"Your blow fails to hurt "},
            {L"STR_GAME_MSG_ATTACK_SER_DMG", L"You wound %s badly."},
            {L"STR_GAME_MSG_MON_ATTACKS", L"%s attacks %s."},
            {L"STR_GAME_MSG_MON_DEATH", L"%s dies."},
            {L"STR_GAME_MSG_MON_ESCAPES", L"%s flees."},
            {L"STR_PRONOUN_IT", L"it"},
        };
        for (const auto& t : texts)
            m_Strings.AddString(t[1], t[0]);
        m_Hero.m_HP = 100;
        qv::CRnd::Reset(99);
    }
};

// Rocks and wall segments from a fixed seed; the hero in the middle.
void BuildMap(CBenchContext& game, CLoc& loc)
{
    std::mt19937 rng(17);
    loc.CreateLoc(L"Bench", Width, Height, 0, 0);
    for (int i = 0; i < 300; ++i) {
        const bool across = rng() % 2;
        const int length = 4 + static_cast<int>(rng() % 12);
        int x = static_cast<int>(rng() % Width), y = static_cast<int>(rng() % Height);
        for (int k = 0; k < length && x < Width && y < Height; ++k, across ? ++x : ++y)
            loc.m_ObjectMap.At(uint16_t(x), uint16_t(y)) = 0;
    }
    for (int i = 0; i < 1500; ++i)
        loc.m_ObjectMap.At(uint16_t(rng() % Width), uint16_t(rng() % Height)) = 0;
    game.m_Hero.m_PosX = Width / 2;
    game.m_Hero.m_PosY = Height / 2;
    loc.m_ObjectMap.At(Width / 2, Height / 2) = NO_OBJECT;
    loc.m_MonsterMap.At(Width / 2, Height / 2) = HERO_MARKER;
    game.m_pCurLoc = &loc;
}

bool FreeCell(CLoc& loc, int x, int y)
{
    return x >= 0 && y >= 0 && x < Width && y < Height && loc.m_ObjectMap.At(uint16_t(x), uint16_t(y)) == NO_OBJECT &&
           loc.m_MonsterMap.At(uint16_t(x), uint16_t(y)) == NO_MONSTER;
}

CMonster* Place(CLoc& loc, uint16_t type, int x, int y, uint32_t activity)
{
    return bench::Place(loc, new CMonster, type, x, y, activity);
}

// A free cell near (x, y), within radius r (a random one first, then a search outward).
bool Near(CLoc& loc, std::mt19937& rng, int x, int y, int lo, int hi, int& ox, int& oy)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int r = lo + static_cast<int>(rng() % unsigned(hi - lo + 1));
        const int dx = static_cast<int>(rng() % unsigned(2 * r + 1)) - r;
        const int dy = (rng() % 2 ? 1 : -1) * (r - std::abs(dx) / 2);
        if (FreeCell(loc, x + dx, y + dy)) {
            ox = x + dx;
            oy = y + dy;
            return true;
        }
    }
    return false;
}

void BuildScene(CBenchContext& game, CLoc& loc, int count)
{
    loc.DestroyLoc();
    BuildMap(game, loc);
    std::mt19937 rng(static_cast<unsigned>(23 + count));
    int placed = 0;
    while (placed < count) {
        const int x = static_cast<int>(rng() % Width), y = static_cast<int>(rng() % Height);
        if (!FreeCell(loc, x, y))
            continue;
        int px = 0, py = 0;
        if (placed % 3 == 0 && placed + 1 < count && Near(loc, rng, x, y, 5, 10, px, py)) {
            CMonster* quarry = Place(loc, Wanderer, x, y, AI_WANDER);
            CMonster* hunter = Place(loc, Pursuer, px, py, AI_ATTACK);
            hunter->AddEnemy(quarry->m_ID);
            placed += 2;
        } else if (placed % 3 != 0 && placed + 1 < count && Near(loc, rng, x, y, 1, 1, px, py)) {
            CMonster* a = Place(loc, Fighter, x, y, AI_ATTACK);
            CMonster* b = Place(loc, Fighter, px, py, AI_ATTACK);
            a->AddEnemy(b->m_ID);
            b->AddEnemy(a->m_ID);
            placed += 2;
        } else if (placed + 1 == count) {
            Place(loc, Wanderer, x, y, AI_WANDER);
            ++placed;
        }
    }
}

// The reference: the same records and their state lists read, one field written.
uint64_t BareSecond(CLoc& loc)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < loc.m_Monsters.size(); ++i) {
        CMonster* m = loc.m_Monsters[i];
        if (m && m->m_HP != 0 && (m->m_Present & 1)) {
            sum += uint64_t(m->m_Pos.x) + uint64_t(m->m_Pos.y) + m->m_Activity + m->m_States.GetStateCount() +
                   m->m_Enemies.size();
            ++m->m_Reserved2;
        }
    }
    return sum;
}

void BM_MonsterSecond(benchmark::State& state)
{
    CBenchContext game;
    CLoc loc;
    const int count = static_cast<int>(state.range(0));
    double ours = 0, bare = 0, searches = 0, failed = 0;
    unsigned second = 0;
    for (auto _ : state) {
        if (second % SceneSeconds == 0)
            BuildScene(game, loc, count);
        game.m_Time = second++;
        const auto t0 = Clock::now();
        OneSecond(game, loc);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(BareSecond(loc));
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        bare += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
        // Every monster acts every second: a count of 0 after the turn means a path search in it.
        for (CMonster* m : loc.m_Monsters)
            if (m->m_TurnCount == 0) {
                ++searches;
                failed += m->m_HasPath == 0;
            }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["searches"] = searches / n;
    state.counters["failed_searches"] = failed / n;
    state.counters["us_per_second"] = 1e6 * ours / n;
    state.counters["bare_us"] = 1e6 * bare / n;
    state.counters["vs_bare"] = bare > 0 ? ours / bare : 0;
    size_t alive = 0;
    for (CMonster* m : loc.m_Monsters)
        alive += m && m->m_HP != 0;
    state.counters["alive"] = static_cast<double>(alive);
}
BENCHMARK(BM_MonsterSecond)->Arg(50)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MonsterDeath(benchmark::State& state)
{
    CBenchContext game;
    CLoc loc;
    const int count = static_cast<int>(state.range(0));
    BuildScene(game, loc, count);
    double ours = 0, bare = 0;
    size_t next = 0;
    for (auto _ : state) {
        CMonster* victim = loc.m_Monsters[next++ % loc.m_Monsters.size()];
        const std::vector<uint32_t> enemies = victim->m_Enemies;
        const auto t0 = Clock::now();
        victim->LoseHP(65535, nullptr, nullptr);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(BareSecond(loc));
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        bare += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
        // Back to life, off the clock: hit points, its cell, its relations, the floor.
        victim->m_HP = 30000;
        loc.m_MonsterMap.At(uint16_t(victim->m_Pos.x), uint16_t(victim->m_Pos.y)) = victim->m_LocalIndex;
        loc.RemoveAllItems(uint16_t(victim->m_Pos.x), uint16_t(victim->m_Pos.y), false);
        for (uint32_t id : enemies)
            if (CMonster* partner = CMonster::CreatureOf(&loc, id))
                partner->AddEnemy(victim->m_ID);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_death"] = 1e6 * ours / n;
    state.counters["vs_bare"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(BM_MonsterDeath)->Arg(50)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
