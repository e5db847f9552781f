#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "world/CGameContext.h"

#include <deque>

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
    if (mode == MM_GRID) {
        if (!grid)
            throw qv::CException(L"Incorrect function argument ", __LINE__, L"Loc", L"FindWay", true);
        for (uint16_t y = 0; y < m_Height; ++y)
            for (uint16_t x = 0; x < m_Width; ++x)
                m_WayGrid.At(x, y) = grid[y][x];
    } else if (mode == MM_TEMPLATE) {
        UpdateWayTemplate(mask);
    } else {
        throw qv::CException(L"Incorrect function argument ", __LINE__, L"Loc", L"FindWay", true);
    }
    const auto cell = [this](const qv::CPoint& p) -> uint16_t& {
        return m_WayGrid.At(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
    };
    const auto inside = [this](const qv::CPoint& p) {
        return p.x >= 0 && p.y >= 0 && p.x < m_Width && p.y < m_Height;
    };
    if (endsMustBeFree && (cell(from) != 0 || cell(to) != 0))
        return false;

    // The wave: one separator (x = -1) ends each wave.
    const qv::CPoint separator(-1, -1);
    std::deque<qv::CPoint> queue;
    queue.push_back(from);
    queue.push_back(separator);
    cell(from) = 2;
    uint16_t wave = 3;
    bool found = false;
    while (!found) {
        const qv::CPoint current = queue.front();
        queue.pop_front();
        if (current.x == -1) {
            if (queue.empty())
                return false;
            ++wave;
            queue.push_back(separator);
            continue;
        }
        for (uint8_t direction = 1; direction <= 8; ++direction) {
            const qv::CPoint next = current.GetNeighbor(direction);
            if (!inside(next))
                continue;
            if (next == to) {
                found = true;
                break;
            }
            uint16_t& value = cell(next);
            if (value != 0)
                continue;
            value = wave;
            queue.push_back(next);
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
