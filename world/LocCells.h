#pragma once

// The cell predicates that the generators and the placement routines of a location share. Open: the
// object is none (0xFFFE and above) or passable (object flag bit 0), and so is the object a
// special object shows, when there is one. Free: no creature and not the hero (occupant
// 0xFFFE). A large creature (monster flag 2) stands on the 4 x 3 block right and below its cell.
// Cells are read through qv::CMap::At; callers test Inside first where a cell may lie off the map.

#include "QVLib/CPoint.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/GameStruct.h"

#include <cstdint>

namespace loccells {

constexpr uint8_t ObjectPassableFlag = 0x1;
constexpr uint8_t LargeMonsterFlag = 0x2;
constexpr uint16_t LargeWidth = 4;
constexpr uint16_t LargeHeight = 3;

inline bool ObjectPassable(uint16_t object)
{
    if (object >= NO_OBJECT)
        return true;
    const CGameContext* game = GameContext();
    return game && object < game->m_Info.objects.size() &&
           (game->m_Info.objects[object].flags & ObjectPassableFlag) != 0;
}

inline bool Inside(const CLoc& loc, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < loc.m_Width && y < loc.m_Height;
}

inline bool Inside(const CLoc& loc, const qv::CPoint& p)
{
    return Inside(loc, p.x, p.y);
}

inline bool IsOpen(CLoc& loc, uint16_t x, uint16_t y)
{
    if (!ObjectPassable(loc.m_ObjectMap.At(x, y)))
        return false;
    const TSpecialObject& special = loc.m_SpecialMap.At(x, y);
    return !special.m_Present || ObjectPassable(special.m_Value);
}

inline bool IsFree(CLoc& loc, uint16_t x, uint16_t y)
{
    return loc.m_MonsterMap.At(x, y) == NO_MONSTER;
}

inline bool IsLargeType(uint16_t type)
{
    const CGameContext* game = GameContext();
    return game && type < game->m_Info.monsters.size() &&
           (game->m_Info.monsters[type].flags & LargeMonsterFlag) != 0;
}

// Every cell of the block at (x, y) lies inside the map.
inline bool BlockInside(const CLoc& loc, int64_t x, int64_t y, bool large)
{
    return Inside(loc, x, y) && (!large || Inside(loc, x + LargeWidth - 1, y + LargeHeight - 1));
}

// Every cell of the block at (x, y) lies inside the map and is open and free.
inline bool BlockFree(CLoc& loc, int64_t x, int64_t y, bool large)
{
    if (!BlockInside(loc, x, y, large))
        return false;
    const uint16_t w = large ? LargeWidth : 1, h = large ? LargeHeight : 1;
    for (uint16_t dy = 0; dy < h; ++dy)
        for (uint16_t dx = 0; dx < w; ++dx) {
            const uint16_t cx = static_cast<uint16_t>(x + dx), cy = static_cast<uint16_t>(y + dy);
            if (!IsOpen(loc, cx, cy) || !IsFree(loc, cx, cy))
                return false;
        }
    return true;
}

// A creature of the type may be put on the cell, which the caller has found open and free: a
// large type needs the rest of its block inside, open and free as well.
inline bool RoomFor(CLoc& loc, uint16_t type, uint16_t x, uint16_t y)
{
    return !IsLargeType(type) || BlockFree(loc, x, y, true);
}

} // namespace loccells
