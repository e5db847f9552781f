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
#include "common/BenchGame.h"
#include "common/CrowdBench.h"
#include "common/SwapCounter.h"
#include "game/CLog.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "world/CLoc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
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

// Rocks and wall segments (object wall) from a fixed seed; the hero in the middle.
void BuildMap(CGameContext& game, CLoc& loc, uint16_t wall = 0)
{
    std::mt19937 rng(17);
    loc.CreateLoc(L"Bench", Width, Height, 0, 0);
    for (int i = 0; i < 300; ++i) {
        const bool across = rng() % 2;
        const int length = 4 + static_cast<int>(rng() % 12);
        int x = static_cast<int>(rng() % Width), y = static_cast<int>(rng() % Height);
        for (int k = 0; k < length && x < Width && y < Height; ++k, across ? ++x : ++y)
            loc.m_ObjectMap.At(uint16_t(x), uint16_t(y)) = wall;
    }
    for (int i = 0; i < 1500; ++i)
        loc.m_ObjectMap.At(uint16_t(rng() % Width), uint16_t(rng() % Height)) = wall;
    game.m_pHero->m_PosX = Width / 2;
    game.m_pHero->m_PosY = Height / 2;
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

// The types of the three roles; the real game's scenes give each monster a type of its own.
struct SRoles {
    uint16_t pursuer = Pursuer, wanderer = Wanderer, fighter = Fighter;
    uint16_t wall = 0;
    std::vector<uint16_t> distinct; // when not empty: the type of the n-th monster placed
    bool huntHero = false;          // pursuers hunt the hero instead of a wanderer
};

void BuildScene(CGameContext& game, CLoc& loc, int count, const SRoles& roles = SRoles())
{
    loc.DestroyLoc();
    BuildMap(game, loc, roles.wall);
    std::mt19937 rng(static_cast<unsigned>(23 + count));
    int placed = 0;
    while (placed < count) {
        const int x = static_cast<int>(rng() % Width), y = static_cast<int>(rng() % Height);
        if (!FreeCell(loc, x, y))
            continue;
        int px = 0, py = 0;
        auto type = [&roles, &placed](uint16_t role, int offset) {
            return roles.distinct.empty() ? role
                                          : roles.distinct[static_cast<size_t>(placed + offset) % roles.distinct.size()];
        };
        if (placed % 3 == 0 && placed + 1 < count && Near(loc, rng, x, y, 5, 10, px, py)) {
            CMonster* quarry = Place(loc, type(roles.wanderer, 0), x, y, AI_WANDER);
            CMonster* hunter = Place(loc, type(roles.pursuer, 1), px, py, AI_ATTACK);
            if (roles.huntHero)
                hunter->AddEnemy(HERO_ID);
            else
                hunter->AddEnemy(quarry->m_ID);
            placed += 2;
        } else if (placed % 3 != 0 && placed + 1 < count && Near(loc, rng, x, y, 1, 1, px, py)) {
            CMonster* a = Place(loc, type(roles.fighter, 0), x, y, AI_ATTACK);
            CMonster* b = Place(loc, type(roles.fighter, 1), px, py, AI_ATTACK);
            a->AddEnemy(b->m_ID);
            b->AddEnemy(a->m_ID);
            placed += 2;
        } else if (placed + 1 == count) {
            Place(loc, type(roles.wanderer, 0), x, y, AI_WANDER);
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

// The real game object on a scratch copy of the shipped content (its tables, its log window, its
// frames): the scene of BM_MonsterSecond with monster types named as the shipped ones, one turn of
// the game's own turn cycle an iteration (CGame::EndTurn: the clock on second by second until the
// hero may act again, every creature each second, the log's trimming when the turn ends on a tenth
// second), the messages going to the log as in play. range(1): 0 all monsters of one type
// (repeated lines fold), 1 a type per monster (distinct lines); range(2): 1 the pursuers hunt the
// hero, whose every blow received draws a frame (their count and cost are told apart); range(3): 0
// the hero as a new game makes him (he acts every fifth second, so a turn holds five game seconds
// and every other turn ends in a trimming), 1 a hero hasted to act every second (a turn is one game
// second, the log grows for ten of them and the tenth trims it: the worst turn is the worst game
// second of the trim cycle). The log lays its new lines out when it is next drawn: after each turn
// its layout is run as the frame that follows the turn in play would run it, timed apart
// ("layout_*") and added to the turn ("total_*"). Counters: CPU and wall ms per game second (the
// turns' time over the game seconds they held; "game_seconds" a turn) beside the worst turn of the
// trim cycle (both without the frames of blows on the hero) in wall time, and in this thread's CPU
// time (the frames' share of it included; "rest_cpu_ms" without it;
// "worst_total_cpu_ms_after_first_trim" leaves out the turns before the one of the log's first
// trimming, whose layouts still make the log's lines, runs and glyphs for the first time;
// "worst_total_cpu_ms_in_fight" also the turns of each new scene before its first trimming, in
// which the pursuers search their first ways to their quarries: the worst of the trim cycles of a
// fight under way), the
// log's messages per game second (those of a turn that trims counted too), the frames per game
// second and their cost (wall and this thread's CPU), and a frame of the game screen with the log
// as the fight leaves it beside one with a short log. The scene's first frame, drawn before the
// fight, is timed apart ("first_frame_ms"): it makes the glyph textures and Mesa compiles its
// shaders, and a frame after the fight that came first would pay that instead of showing the log's
// share.
struct SGameCrowd {
    bench::SBenchPlay play;
    SRoles roles;
};

// CPU seconds of this thread: on a machine shared with others the wall time counts their work too.
double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

uint16_t AddType(CGame& game, const TMonsterInfo& shipped)
{
    TMonsterInfo m;
    m.name = shipped.name;
    m.nameb = shipped.nameb;
    m.named = shipped.named;
    m.namem = shipped.namem;
    m.namemd = shipped.namemd;
    m.flags = shipped.flags;
    m.picindex = shipped.picindex;
    m.hp = 30000;
    m.dmg1 = 2;
    m.dmg2 = 6;
    m.dexterity = 92;
    m.weight = 30;
    game.m_Info.monsters.push_back(m);
    return static_cast<uint16_t>(game.m_Info.monsters.size() - 1);
}

bool StartCrowd(SGameCrowd& crowd, bool distinct, bool huntHero, bool quickHero)
{
    bench::SBenchPlay& play = crowd.play;
    play.SetUp([&] {
        if (!play.StartGame("monster_bench", KESTRUNE_CONTENT_DIR))
            return;
        CGame& game = *play.game;
        const size_t shipped = game.m_Info.monsters.size();
        if (shipped == 0)
            return;
        // The monsters' own types (no brain, no spells, sturdy), named as the shipped ones.
        std::vector<uint16_t> types;
        for (size_t t = 0; t < shipped; ++t)
            if (game.m_Info.monsters[t].family != 255 && !game.m_Info.monsters[t].name.empty())
                types.push_back(AddType(game, game.m_Info.monsters[t]));
        if (types.size() < 3)
            return;
        crowd.roles.pursuer = types[0];
        crowd.roles.wanderer = types[0];
        crowd.roles.fighter = types[0];
        if (distinct)
            crowd.roles.distinct = types;
        crowd.roles.huntHero = huntHero;
        for (size_t i = 0; i < game.m_Info.objects.size(); ++i)
            if ((game.m_Info.objects[i].flags & 1) == 0) {
                crowd.roles.wall = static_cast<uint16_t>(i);
                break;
            }
        play.loc = std::make_unique<CLoc>();
        play.loc->CreateLoc(L"Bench", Width, Height, 0, 0);
        play.PlaceHero(Width / 2, Height / 2);
        game.m_pHero->m_HP = 60000;
        if (quickHero) {
            // Speed 5 x 30 + 40, half again hasted: 285, which acts every second.
            game.m_pHero->SetAttr(ATTR_DEX, CHero::MaxAttrLevel);
            game.m_pHero->m_States.Add(ST_HASTED, 60000, false, 0);
        }
        play.Play(L"The fight begins.");
        play.ok = true;
    });
    return play.ok;
}

void BM_GameMonsterSecond(benchmark::State& state)
{
    SGameCrowd crowd;
    if (!StartCrowd(crowd, state.range(1) != 0, state.range(2) != 0, state.range(3) != 0)) {
        state.SkipWithError("no X server, no scratch content or no game");
        return;
    }
    CGame& game = *crowd.play.game;
    CLoc& loc = *crowd.play.loc;
    const int count = static_cast<int>(state.range(0));
    double ours = 0, worst = 0, frames = 0, frameSeconds = 0, cpuTotal = 0, worstCpu = 0, messages = 0;
    double layoutCpu = 0, worstLayoutCpu = 0, worstTotalCpu = 0, worstTrimmedCpu = 0, frameCpu = 0;
    double worstFightCpu = 0;
    bool trimmed = false, sceneTrimmed = false;
    unsigned second = 0;
    double gameSeconds = 0;
    for (auto _ : state) {
        if (second % SceneSeconds == 0) {
            state.PauseTiming();
            game.m_pCurLoc = nullptr;
            BuildScene(game, loc, count, crowd.roles);
            loc.m_MonsterMap.At(Width / 2, Height / 2) = HERO_MARKER;
            game.m_pCurLoc = &loc;
            game.m_pHero->m_HP = 60000;
            sceneTrimmed = false;
            if (second == 0) {
                const auto first = Clock::now();
                game.DrawAll(true);
                state.counters["first_frame_ms"] = 1e3 * Seconds(first, Clock::now());
            }
            state.ResumeTiming();
        }
        ++second;
        // The frames drawn in the turn (blows on the hero), counted and timed apart.
        const unsigned long swaps = bench::SwapCount();
        const double inFrames = bench::FrameSeconds();
        const double inFramesCpu = bench::FrameCpuSeconds();
        const size_t logged = game.GetLog()->GetMessages().size();
        const size_t given = game.GetLog()->GetMessagesGiven();
        const uint64_t gs0 = game.GetGameTimeInSeconds();
        const double cpu0 = ThreadCpu();
        const auto t0 = Clock::now();
        game.EndTurn();
        const auto t1 = Clock::now();
        double spent = Seconds(t0, t1);
        double cpu = ThreadCpu() - cpu0;
        gameSeconds += static_cast<double>(game.GetGameTimeInSeconds() - gs0);
        messages += static_cast<double>(game.GetLog()->GetMessagesGiven() - given);
        const bool trims = game.GetLog()->GetMessages().size() < logged;
        if (const unsigned long drawn = bench::SwapCount() - swaps) {
            const double inFrame = bench::FrameSeconds() - inFrames;
            frames += static_cast<double>(drawn);
            frameSeconds += inFrame;
            frameCpu += bench::FrameCpuSeconds() - inFramesCpu;
            spent = std::max(0.0, spent - inFrame);
        }
        // The next frame's share: laying out what the second added to the log.
        const double layout0 = ThreadCpu();
        game.GetLog()->GetTextElement();
        const double layout = ThreadCpu() - layout0;
        cpuTotal += cpu;
        worstCpu = std::max(worstCpu, cpu);
        layoutCpu += layout;
        worstLayoutCpu = std::max(worstLayoutCpu, layout);
        worstTotalCpu = std::max(worstTotalCpu, cpu + layout);
        trimmed = trimmed || trims;
        sceneTrimmed = sceneTrimmed || trims;
        if (trimmed)
            worstTrimmedCpu = std::max(worstTrimmedCpu, cpu + layout);
        if (sceneTrimmed)
            worstFightCpu = std::max(worstFightCpu, cpu + layout);
        if (game.m_pHero->m_HP < 30000)
            game.m_pHero->m_HP = 60000;
        ours += spent;
        worst = std::max(worst, spent);
        state.SetIterationTime(spent);
    }
    // Per game second: a turn holds as many as the hero waits.
    const double n = std::max(1.0, gameSeconds);
    state.counters["game_seconds"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["ms_per_second"] = 1e3 * ours / n;
    state.counters["worst_ms"] = 1e3 * worst;
    state.counters["cpu_ms_per_second"] = 1e3 * cpuTotal / n;
    state.counters["worst_cpu_ms"] = 1e3 * worstCpu;
    state.counters["layout_cpu_ms"] = 1e3 * layoutCpu / n;
    state.counters["worst_layout_cpu_ms"] = 1e3 * worstLayoutCpu;
    state.counters["total_cpu_ms"] = 1e3 * (cpuTotal + layoutCpu) / n;
    state.counters["worst_total_cpu_ms"] = 1e3 * worstTotalCpu;
    state.counters["worst_total_cpu_ms_after_first_trim"] = 1e3 * worstTrimmedCpu;
    state.counters["worst_total_cpu_ms_in_fight"] = 1e3 * worstFightCpu;
    state.counters["messages_per_second"] = messages / n;
    state.counters["hero_frames"] = frames / n;
    state.counters["hero_frame_ms"] = frames > 0 ? 1e3 * frameSeconds / frames : 0;
    state.counters["hero_frame_cpu_ms"] = frames > 0 ? 1e3 * frameCpu / frames : 0;
    // The second without the frames of blows on the hero, in CPU time.
    state.counters["rest_cpu_ms"] = 1e3 * (cpuTotal + layoutCpu - frameCpu) / n;
    state.counters["log_lines"] = static_cast<double>(game.GetLog()->GetMessages().size());
    const auto f0 = Clock::now();
    for (int i = 0; i < 5; ++i)
        game.DrawAll(true);
    state.counters["frame_ms_long_log"] = 1e3 * Seconds(f0, Clock::now()) / 5;
    game.GetLog()->Clear();
    game.LogMsg(L"A short log.", LMT_INFO, false);
    const auto f1 = Clock::now();
    for (int i = 0; i < 5; ++i)
        game.DrawAll(true);
    state.counters["frame_ms_short_log"] = 1e3 * Seconds(f1, Clock::now()) / 5;
}
BENCHMARK(BM_GameMonsterSecond)
    ->ArgNames({"monsters", "distinct", "hunt_hero", "quick_hero"})
    ->Args({500, 0, 0, 0})
    ->Args({500, 1, 0, 0})
    ->Args({500, 0, 1, 0})
    ->Args({500, 0, 0, 1})
    ->Args({500, 1, 0, 1})
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
