#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "world/CGameContext.h"

#include <algorithm>
#include <vector>

namespace {

bool ObjectPassable(uint16_t object, const std::vector<TObjectInfo>& objects)
{
    if (object >= 0xFFFE)
        return true;
    return object < objects.size() && (objects[object].flags & 1) != 0;
}

} // namespace

void CLoc::GenerateWayTemplate()
{
    static const std::vector<TObjectInfo> none;
    CGameContext* game = GameContext();
    const std::vector<TObjectInfo>& objects = game ? game->m_Info.objects : none;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            const TSpecialObject& special = m_SpecialMap.At(x, y);
            const bool passable = ObjectPassable(m_ObjectMap.At(x, y), objects) &&
                                  (!special.m_Present || ObjectPassable(special.m_Value, objects));
            uint16_t cell = 1;
            if (passable)
                cell = (m_WayTemplateMask & WAY_IGNORE_CREATURES) || m_MonsterMap.At(x, y) == NO_MONSTER ? 0 : 1;
            m_WayTemplate.At(x, y) = cell;
        }
    m_WayTemplateValid = 1;
}

void CLoc::UpdateWayTemplate(uint32_t mask)
{
    if (!m_WayTemplateValid || mask != m_WayGridMask) {
        m_WayTemplateMask = mask;
        GenerateWayTemplate();
    }
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            m_WayGrid.At(x, y) = m_WayTemplate.At(x, y);
    m_WayGridMask = m_WayTemplateMask;
}

namespace {

// The work storage of a search on the way template: a cell's wave number is valid while its stamp
// equals the search's number, and a cell without one reads as its template value. So a search costs
// the cells it reaches, not the whole map. One thread: every location shares it.
struct TWaveScratch {
    std::vector<uint16_t> wave;
    std::vector<uint32_t> stamp;
    uint32_t search = 0;
    std::vector<qv::CPoint> level, next;

    void Begin(size_t cells)
    {
        if (stamp.size() < cells) {
            stamp.assign(cells, 0);
            wave.assign(cells, 0);
            search = 0;
        }
        if (++search == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            search = 1;
        }
    }
};

TWaveScratch& Scratch()
{
    static TWaveScratch scratch;
    return scratch;
}

// The wave search over a grid read with get and marked with set: 0 free, 1 blocked, 2 the start,
// 3 and up the wave (one more than the distance from the start). The path is traced back from the
// target along falling wave numbers, a random one among equals; its top is the first step.
template <typename Get, typename Set>
bool WaveSearch(const qv::CPoint& from, const qv::CPoint& to, uint16_t width, uint16_t height, Get get, Set set,
                std::stack<qv::CPoint>& path, bool reachOnly, bool endsMustBeFree)
{
    const auto inside = [width, height](const qv::CPoint& p) {
        return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
    };
    if (endsMustBeFree && (get(from) != 0 || get(to) != 0))
        return false;

    TWaveScratch& scratch = Scratch();
    std::vector<qv::CPoint>& level = scratch.level;
    std::vector<qv::CPoint>& next = scratch.next;
    level.clear();
    level.push_back(from);
    set(from, 2);
    uint16_t wave = 3;
    bool found = false;
    while (!found) {
        next.clear();
        for (size_t i = 0; i < level.size() && !found; ++i) {
            const qv::CPoint current = level[i];
            for (uint8_t direction = 1; direction <= 8; ++direction) {
                const qv::CPoint n = current.GetNeighbor(direction);
                if (!inside(n))
                    continue;
                if (n == to) {
                    found = true;
                    break;
                }
                if (get(n) != 0)
                    continue;
                set(n, wave);
                next.push_back(n);
            }
        }
        if (found)
            break;
        if (next.empty())
            return false;
        level.swap(next);
        ++wave;
    }
    if (reachOnly)
        return true;

    qv::CPoint current = to;
    uint16_t w = static_cast<uint16_t>(wave - 1);
    for (;;) {
        bool candidate[9] = {};
        bool any = false;
        for (uint8_t direction = 1; direction <= 8; ++direction) {
            const qv::CPoint n = current.GetNeighbor(direction);
            if (inside(n) && get(n) == w) {
                candidate[direction] = true;
                any = true;
            }
        }
        if (!any)
            break;
        // Draws until one names a candidate; a source that keeps missing (none
        // installed gives 0 every time) ends with the first candidate.
        int direction = 0;
        for (int draw = 0; draw < 256; ++draw) {
            direction = qv::CRnd::Rand(0, 7) + 1;
            if (direction >= 1 && direction <= 8 && candidate[direction])
                break;
            direction = 0;
        }
        for (int d = 1; direction == 0 && d <= 8; ++d)
            if (candidate[d])
                direction = d;
        current = current.GetNeighbor(static_cast<uint8_t>(direction));
        path.push(current);
        if (w <= 3)
            break;
        --w;
    }
    return true;
}

} // namespace

bool CLoc::FindWay(qv::CPoint from, qv::CPoint to, EMapMode mode, uint32_t mask, unsigned char** grid,
                   std::stack<qv::CPoint>& path, bool reachOnly, bool endsMustBeFree)
{
    while (!path.empty())
        path.pop();
    if (from == to)
        return true;
    const auto at = [](qv::CMap<uint16_t>& map, const qv::CPoint& p) -> uint16_t& {
        return map.At(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
    };
    if (mode == MM_GRID) {
        if (!grid)
            throw qv::CException(L"Incorrect function argument ", __LINE__, L"Loc", L"FindWay", true);
        for (uint16_t y = 0; y < m_Height; ++y)
            for (uint16_t x = 0; x < m_Width; ++x)
                m_WayGrid.At(x, y) = grid[y][x];
        return WaveSearch(
            from, to, m_Width, m_Height, [&](const qv::CPoint& p) { return at(m_WayGrid, p); },
            [&](const qv::CPoint& p, uint16_t v) { at(m_WayGrid, p) = v; }, path, reachOnly, endsMustBeFree);
    }
    if (mode != MM_TEMPLATE)
        throw qv::CException(L"Incorrect function argument ", __LINE__, L"Loc", L"FindWay", true);

    // The template for the mask, as UpdateWayTemplate makes it; the search marks its own storage
    // over it instead of a copy of the whole template in m_WayGrid.
    if (!m_WayTemplateValid || mask != m_WayGridMask) {
        m_WayTemplateMask = mask;
        GenerateWayTemplate();
        m_WayGridMask = m_WayTemplateMask;
    }
    TWaveScratch& scratch = Scratch();
    scratch.Begin(size_t(m_Width) * m_Height);
    const uint32_t search = scratch.search;
    const size_t width = m_Width;
    return WaveSearch(
        from, to, m_Width, m_Height,
        [&](const qv::CPoint& p) -> uint16_t {
            const size_t i = size_t(p.y) * width + size_t(p.x);
            return scratch.stamp[i] == search ? scratch.wave[i] : at(m_WayTemplate, p);
        },
        [&](const qv::CPoint& p, uint16_t v) {
            const size_t i = size_t(p.y) * width + size_t(p.x);
            scratch.stamp[i] = search;
            scratch.wave[i] = v;
        },
        path, reachOnly, endsMustBeFree);
}
