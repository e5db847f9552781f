// Location speed: saving and loading a 200 x 150 location with 200 creatures and
// 2,000 item stacks through the serialization stream, timed beside memcpy of the
// same bytes (counter "vs_memcpy"), and the path search across a 200 x 150 maze,
// timed beside a plain breadth-first search over the same grid written here
// (counter "vs_bfs"). Both counters are our time / the reference's time.

#include "QVLib/CRnd.h"
#include "QVLib/Serialization.h"
#include "creatures/CMonster.h"
#include "items/CItem.h"
#include "world/CNoGameContext.h"
#include "world/CLoc.h"

#include <benchmark/benchmark.h>

#include "common/QuietBenchContext.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <random>
#include <stack>
#include <vector>

namespace {

constexpr uint16_t Width = 200;
constexpr uint16_t Height = 150;

// The table sizes bound the ids BuildLocation() may draw: with 3 terrains its rng() % 3 stays
// within 0 to 2, and i % 5 fits the 5 monsters. A wider draw there needs a larger table here.
class CBenchContext : public bench::CQuietContext {
public:
    CBenchContext()
    {
        m_Info.terrains.resize(3);
        m_Info.objects.resize(10);
        m_Info.objects[1].flags = 1;
        m_Info.items.resize(100);
        m_Info.monsters.resize(5);
        for (auto& m : m_Info.monsters)
            m.hp = 20;
        m_Info.materials.resize(10);
    }
};

// All contents come from one generator with a fixed seed, so runs of the same build time the same
// location. Adding or reordering a draw shifts every value drawn after it, and timings no longer
// compare with earlier ones.
void BuildLocation(CLoc& loc)
{
    std::mt19937 rng(7);
    loc.CreateLoc(L"Bench", Width, Height, 0, 0);
    for (uint16_t y = 0; y < Height; ++y)
        for (uint16_t x = 0; x < Width; ++x) {
            loc.m_TerrainMap.At(x, y) = static_cast<uint16_t>(rng() % 3);
            if (rng() % 7 == 0)
                loc.m_ObjectMap.At(x, y) = static_cast<uint16_t>(rng() % 2);
        }
    for (int i = 0; i < 2000; ++i) {
        CItem item;
        item.m_Type = static_cast<uint16_t>(rng() % 100);
        item.m_Count = 1 + rng() % 20;
        item.m_Durability = static_cast<uint16_t>(rng() % 50);
        loc.m_ItemMap.At(static_cast<uint16_t>(rng() % Width), static_cast<uint16_t>(rng() % Height)).push_back(item);
    }
    for (uint16_t i = 0; i < 200; ++i) {
        CMonster* creature = new CMonster;
        creature->Create(static_cast<uint16_t>(i % 5), static_cast<uint16_t>(rng() % Width),
                         static_cast<uint16_t>(rng() % Height));
        creature->m_LocalIndex = i;
        creature->m_ID = i;
        creature->AddEnemy(HERO_ID);
        loc.m_Monsters.push_back(creature);
    }
    loc.CreateMonsterMap(true);
}

// Returns the total for all rounds, not the time of one copy. bytes must not be zero, since the
// loop takes i % bytes.
double MemcpySeconds(size_t bytes, size_t rounds)
{
    std::vector<unsigned char> src(bytes, 0x5A), dst(bytes);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < rounds; ++i) {
        // One source byte changes per round, and the two calls after the copy make its result
        // count as used, so the compiler cannot drop or merge the copies.
        src[i % bytes] = static_cast<unsigned char>(i);
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The location is built once, outside the timing. The sum in seconds covers only the span between
// the two clock reads, so destroying back at the end of a pass stays out of vs_memcpy, though the
// library's own time includes it.
void BM_LocationSaveLoad(benchmark::State& state)
{
    CBenchContext game;
    CLoc loc;
    BuildLocation(loc);
    double seconds = 0;
    uint32_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        qv::ISerializable::Start();
        loc.SaveToFile(L"", false);
        bytes = qv::ISerializable::GetStreamSize();
        // The saved bytes move to a buffer of their own before the second Start() begins the
        // process-wide stream anew; SetStream() then makes them the input of the load.
        unsigned char* copy = new unsigned char[bytes];
        std::memcpy(copy, qv::ISerializable::GetStream(), bytes);
        qv::ISerializable::Start();
        qv::ISerializable::SetStream(copy, bytes);
        CLoc back;
        back.LoadFromFile(L"", L"bench.map", false, false, false, true);
        qv::ISerializable::End();
        benchmark::DoNotOptimize(back.m_Monsters.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const size_t rounds = static_cast<size_t>(state.iterations());
    // Reference: the location's bytes copied out and back once each.
    const double ref = MemcpySeconds(2u * bytes, rounds);
    // Both totals cover the same number of rounds, so the quotient is the ratio per round: 0.6 s
    // against 0.02 s gives 30. A reference time of zero yields 0 instead of a division by zero.
    state.counters["vs_memcpy"] = ref > 0 ? seconds / ref : 0;
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_LocationSaveLoad)->Unit(benchmark::kMillisecond);

// A maze of corridors one cell wide between walls, carved from a fixed seed.
std::vector<uint8_t> MakeMaze()
{
    // Every cell starts as wall, and a depth-first walk with an explicit stack opens them. Rooms
    // lie on odd coordinates, because the walk starts at (1, 1) and moves by two.
    std::vector<uint8_t> wall(size_t(Width) * Height, 1);
    std::mt19937 rng(11);
    std::vector<std::pair<int, int>> stack{{1, 1}};
    wall[Width + 1] = 0;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        int options[4][2];
        int n = 0;
        const int steps[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
        for (const auto& s : steps) {
            const int nx = x + s[0], ny = y + s[1];
            // The outer border stays wall, and only a still closed cell qualifies, so each room is
            // opened once.
            if (nx > 0 && ny > 0 && nx < Width - 1 && ny < Height - 1 && wall[size_t(ny) * Width + nx]) {
                options[n][0] = nx;
                options[n][1] = ny;
                ++n;
            }
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const int pick = static_cast<int>(rng() % n);
        const int nx = options[pick][0], ny = options[pick][1];
        // Opens the wall between the two rooms: from (1, 1) to (3, 1) that is (2, 1).
        wall[size_t((y + ny) / 2) * Width + (x + nx) / 2] = 0;
        wall[size_t(ny) * Width + nx] = 0;
        stack.emplace_back(nx, ny);
    }
    return wall;
}

// The plain reference: an 8-neighbour breadth-first search with a parent per cell
// and the path traced back.
size_t PlainBfs(const std::vector<uint8_t>& wall, int sx, int sy, int tx, int ty)
{
    // -1 marks a cell not reached yet. The start is its own parent, which marks it reached and
    // gives the trace back its stopping point.
    std::vector<int> parent(wall.size(), -1);
    std::deque<int> queue{sy * Width + sx};
    parent[size_t(sy) * Width + sx] = sy * Width + sx;
    const int target = ty * Width + tx;
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop_front();
        if (at == target)
            break;
        const int x = at % Width, y = at / Width;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < Width && ny < Height) {
                    const int next = ny * Width + nx;
                    if (!wall[size_t(next)] && parent[size_t(next)] < 0) {
                        // Set on queuing, not on removal, so a cell enters the queue at most once.
                        parent[size_t(next)] = at;
                        queue.push_back(next);
                    }
                }
            }
    }
    size_t length = 0;
    // Counts moves, not cells: a target two moves from the start gives 2. An unreached target
    // still has parent -1 and gives 0, as does a target equal to the start.
    for (int at = target; parent[size_t(at)] >= 0 && at != parent[size_t(at)]; at = parent[size_t(at)])
        ++length;
    return length;
}

void BM_PathAcrossMaze(benchmark::State& state)
{
    CBenchContext game;
    qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
    qv::CRnd::Reset(5);
    const std::vector<uint8_t> wall = MakeMaze();
    CLoc loc;
    loc.CreateLoc(L"Maze", Width, Height, 0, 0);
    for (uint16_t y = 0; y < Height; ++y)
        for (uint16_t x = 0; x < Width; ++x)
            if (wall[size_t(y) * Width + x])
                loc.m_ObjectMap.At(x, y) = 0;
    // The target (197, 147) has odd coordinates and is the farthest room MakeMaze() can open. An
    // odd Width or Height would move it off the rooms, possibly into a wall.
    const qv::CPoint from(1, 1), to(Width - 3, Height - 3);
    double seconds = 0;
    size_t steps = 0;
    for (auto _ : state) {
        std::stack<qv::CPoint> path;
        const auto t0 = std::chrono::steady_clock::now();
        loc.FindWay(from, to, MM_TEMPLATE, WAY_IGNORE_CREATURES, nullptr, path, false, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        steps = path.size();
    }
    const size_t rounds = static_cast<size_t>(state.iterations());
    size_t reference = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // The reference runs as often as FindWay() did; the summed lengths go to DoNotOptimize() so
    // that the searches are not removed.
    for (size_t i = 0; i < rounds; ++i)
        reference += PlainBfs(wall, from.x, from.y, to.x, to.y);
    const double ref = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(reference);
    state.counters["vs_bfs"] = ref > 0 ? seconds / ref : 0;
    state.counters["steps"] = static_cast<double>(steps);
    qv::CRnd::Release();
}
BENCHMARK(BM_PathAcrossMaze)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
