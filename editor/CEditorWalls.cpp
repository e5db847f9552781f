// The layouts of the editor's 2x2 objects and walls.

#include "editor/CEditor.h"

#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/GameStruct.h"

namespace {

// Wall pieces are numbered 20 to 29; a wall set's object type first + (P - 20) is piece P.
constexpr int FirstPiece = 20;
// The base of the empty cell's set under the eraser: pieces become object types 3 to 12.
constexpr int EmptyCellBase = -17;

bool IsWallGroup(uint16_t group)
{
    return group >= 300 && group < 400;
}

// The piece of a wall cell by the wall state of its neighbours; NW, NE and SW are never looked at.
int WallPiece(bool n, bool e, bool s, bool w, bool se)
{
    int piece = 0;
    if (!e && n && s)
        piece = 20;
    if (!s && w)
        piece = 21;
    if (e && s && !se)
        piece = 22;
    if (!n && !e)
        piece = 23;
    if (!e && !s && w && n)
        piece = 24;
    if (!w && !s && e)
        piece = 25;
    if (e && s && se)
        piece = 26;
    if (!w && !e && !n && !s)
        piece = 29;
    if (!w && !e && !s && n)
        piece = 28;
    if (!n && !s && !e && w)
        piece = 27;
    return piece;
}

} // namespace

void CEditor::SetUp_Big(uint16_t x, uint16_t y)
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    if (!loc || x + 1 >= loc->m_Width || y + 1 >= loc->m_Height)
        return;
    const uint16_t first = m_SelectedObject;
    loc->m_ObjectMap.At(x, y) = first;
    loc->m_ObjectMap.At(x + 1, y) = static_cast<uint16_t>(first + 1);
    loc->m_ObjectMap.At(x, y + 1) = static_cast<uint16_t>(first + 2);
    loc->m_ObjectMap.At(x + 1, y + 1) = static_cast<uint16_t>(first + 3);
}

void CEditor::SetUp_Wall(const qv::CRect& rect)
{
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    if (!loc)
        return;
    const std::vector<TObjectInfo>& objects = game->m_Info.objects;
    const bool eraser = m_SelectedObject == EDITOR_ERASER;

    int base = EmptyCellBase;
    if (m_SelectedObject < NO_OBJECT) {
        base = m_SelectedObject - FirstPiece;
    } else {
        const bool inside = m_CurrentCell.x >= 0 && m_CurrentCell.y >= 0 && m_CurrentCell.x < loc->m_Width &&
                            m_CurrentCell.y < loc->m_Height;
        const uint16_t found = inside ? loc->m_ObjectMap.At(m_CurrentCell.x, m_CurrentCell.y) : NO_OBJECT;
        if (found < NO_OBJECT)
            base = found - FirstPiece;
    }

    // The grid covers rect with a border of one cell; cells off the location count as wall.
    const int gx = rect.x - 1, gy = rect.y - 1, gw = rect.width + 2, gh = rect.height + 2;
    std::vector<char> grid(static_cast<size_t>(gw) * gh, 1);
    const auto at = [&](int x, int y) -> char& { return grid[static_cast<size_t>(y - gy) * gw + (x - gx)]; };
    const auto onMap = [&](int x, int y) { return x >= 0 && y >= 0 && x < loc->m_Width && y < loc->m_Height; };
    for (int y = gy; y < gy + gh; ++y)
        for (int x = gx; x < gx + gw; ++x)
            if (onMap(x, y)) {
                const uint16_t object = loc->m_ObjectMap.At(x, y);
                at(x, y) = object != NO_OBJECT && object < objects.size() && IsWallGroup(objects[object].group);
            }
    for (const qv::CPoint& c : m_DragCells)
        if (c.x >= gx && c.y >= gy && c.x < gx + gw && c.y < gy + gh)
            at(c.x, c.y) = !eraser;

    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (!onMap(x, y) || !at(x, y))
                continue;
            const int piece = WallPiece(at(x, y - 1), at(x + 1, y), at(x, y + 1), at(x - 1, y), at(x + 1, y + 1));
            loc->m_ObjectMap.At(x, y) = static_cast<uint16_t>(base + piece);
        }
    if (eraser)
        for (const qv::CPoint& c : m_DragCells)
            if (onMap(c.x, c.y))
                loc->m_ObjectMap.At(c.x, c.y) = NO_OBJECT;
    m_DragCells.clear();
}
