#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "world/CGameContext.h"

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

bool CLoc::FindWay(qv::CPoint from, qv::CPoint to, EMapMode mode, uint32_t mask, unsigned char** grid,
                   std::stack<qv::CPoint>& path, bool reachOnly, bool endsMustBeFree)
{
    while (!path.empty())
        path.pop();
    if (from == to)
        return true;
    if (mode != MM_GRID && mode != MM_TEMPLATE)
        throw qv::CException(L"Incorrect function argument ", __LINE__, L"Loc", L"FindWay", true);
    if (mode == MM_GRID && !grid)
        throw qv::CException(L"Incorrect function argument ", __LINE__, L"Loc", L"FindWay", true);
    if (mode == MM_TEMPLATE)
        UpdateWayTemplate(mask);

    // The wave reads and writes the way grid through its rows; the checked access of its last
    // cell raises the map's range error when the grid is smaller than the location.
    const int width = m_Width;
    const int height = m_Height;
    if (width > 0 && height > 0)
        m_WayGrid.At(static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1));
    std::vector<uint16_t*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[y] = &m_WayGrid.At(0, static_cast<uint16_t>(y));
    if (mode == MM_GRID)
        for (int y = 0; y < height; ++y) {
            const unsigned char* source = grid[y];
            uint16_t* target = rows[y];
            for (int x = 0; x < width; ++x)
                target[x] = source[x];
        }

    const auto cell = [this](const qv::CPoint& p) -> uint16_t& {
        return m_WayGrid.At(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
    };
    const auto inside = [this](const qv::CPoint& p) {
        return p.x >= 0 && p.y >= 0 && p.x < m_Width && p.y < m_Height;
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

    // Back from the target along falling wave numbers, a random one among equals.
    qv::CPoint current = to;
    uint16_t w = static_cast<uint16_t>(wave - 1);
    for (;;) {
        bool candidate[9] = {};
        bool any = false;
        for (uint8_t direction = 1; direction <= 8; ++direction) {
            const qv::CPoint next = current.GetNeighbor(direction);
            if (inside(next) && cell(next) == w) {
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
