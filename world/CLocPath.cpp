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

// Back from the target along falling wave numbers (the last wave is wave - 1), a random one among
// equals; the path's top is the first step.
template <typename Get>
void TraceBack(const qv::CPoint& to, uint16_t wave, uint16_t width, uint16_t height, Get get,
               std::stack<qv::CPoint>& path)
{
    const auto inside = [width, height](const qv::CPoint& p) {
        return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
    };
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
    TraceBack(to, wave, width, height, get, path);
    return true;
}

} // namespace

// The wave over the caller's byte grid, copied into the way grid and walked through its rows.
bool CLoc::FindWayOnGrid(const qv::CPoint& from, const qv::CPoint& to, unsigned char** grid,
                         std::stack<qv::CPoint>& path, bool reachOnly, bool endsMustBeFree)
{
    // The wave reads and writes the way grid through its rows; the checked access of its last
    // cell raises the map's range error when the grid is smaller than the location.
    const int width = m_Width;
    const int height = m_Height;
    if (width > 0 && height > 0)
        m_WayGrid.At(static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1));
    std::vector<uint16_t*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = &m_WayGrid.At(0, static_cast<uint16_t>(y));
    for (int y = 0; y < height; ++y) {
        const unsigned char* source = grid[y];
        uint16_t* target = rows[y];
        for (int x = 0; x < width; ++x)
            target[x] = source[x];
    }

    const auto cell = [this](const qv::CPoint& p) -> uint16_t& {
        return m_WayGrid.At(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
    };
    if (endsMustBeFree && (cell(from) != 0 || cell(to) != 0))
        return false;

    // The wave, one wave after the other: the cells of the current wave are the queue entries
    // from head up to waveEnd, and the cells they reach get the next wave number. Cells are
    // queued as x | y << 16.
    int dx[9];
    int dy[9];
    for (uint8_t direction = 1; direction <= 8; ++direction) {
        const qv::CPoint offset = qv::CPoint::GetNH(direction);
        dx[direction] = offset.x;
        dy[direction] = offset.y;
    }
    std::vector<uint32_t> queue;
    queue.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) / 2 + 1);
    cell(from) = 2;
    queue.push_back(static_cast<uint32_t>(from.x) | static_cast<uint32_t>(from.y) << 16);
    size_t head = 0;
    size_t waveEnd = 1;
    uint16_t wave = 3;
    bool found = false;
    while (!found) {
        if (head == waveEnd) {
            if (head == queue.size())
                return false;
            ++wave;
            waveEnd = queue.size();
            continue;
        }
        const uint32_t current = queue[head++];
        const int cx = static_cast<int>(current & 0xFFFFu);
        const int cy = static_cast<int>(current >> 16);
        // A cell off the edge whose neighbours are all inside and none of them the target: the
        // same visits without the checks.
        if (cx > 0 && cy > 0 && cx < width - 1 && cy < height - 1 &&
            (cx - to.x > 1 || to.x - cx > 1 || cy - to.y > 1 || to.y - cy > 1)) {
            uint16_t* above = rows[cy - 1] + cx;
            uint16_t* level = rows[cy] + cx;
            uint16_t* below = rows[cy + 1] + cx;
            const auto visit = [&](uint16_t* value, int nx, int ny) {
                if (*value != 0)
                    return;
                *value = wave;
                queue.push_back(static_cast<uint32_t>(nx) | static_cast<uint32_t>(ny) << 16);
            };
            visit(above - 1, cx - 1, cy - 1);
            visit(above, cx, cy - 1);
            visit(above + 1, cx + 1, cy - 1);
            visit(level + 1, cx + 1, cy);
            visit(below + 1, cx + 1, cy + 1);
            visit(below, cx, cy + 1);
            visit(below - 1, cx - 1, cy + 1);
            visit(level - 1, cx - 1, cy);
            continue;
        }
        for (uint8_t direction = 1; direction <= 8; ++direction) {
            const int nx = cx + dx[direction];
            const int ny = cy + dy[direction];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            if (nx == to.x && ny == to.y) {
                found = true;
                break;
            }
            uint16_t& value = rows[ny][nx];
            if (value != 0)
                continue;
            value = wave;
            queue.push_back(static_cast<uint32_t>(nx) | static_cast<uint32_t>(ny) << 16);
        }
    }
    if (reachOnly)
        return true;
    TraceBack(to, wave, m_Width, m_Height, [&](const qv::CPoint& p) { return cell(p); }, path);
    return true;
}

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
        return FindWayOnGrid(from, to, grid, path, reachOnly, endsMustBeFree);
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
