#pragma once

// Small maps for the placement and stocking tests, drawn as text: '#' a wall (object 0), '.' an
// open floor, 'o' an open door (special object showing the passable object 32), 'd' a closed door
// (special object showing object 30), 'p' a portal (special object kind 1 showing the passable
// object 18). Object types as in wtest::CWorldContext.

#include "world/CLoc.h"

#include <string>
#include <vector>

namespace wtest {

// A width x height location with open floor everywhere.
inline void OpenMap(CLoc& loc, uint16_t width, uint16_t height)
{
    loc.DestroyLoc();
    loc.CreateLoc(L"Test", width, height, 0, 0);
}

inline void PaintCell(CLoc& loc, uint16_t x, uint16_t y, char c)
{
    switch (c) {
    case '#': loc.m_ObjectMap.At(x, y) = 0; break;
    case 'o': loc.AddDoor(x, y, 32, 0xFFFE, false, false, false, TT_EXPLODE); break;
    case 'd': loc.AddDoor(x, y, 30, 0xFFFE, true, false, false, TT_EXPLODE); break;
    case 'p': loc.AddPortal(18, x, y, L"Elsewhere", 0); break;
    default: break;
    }
}

// The map is as large as the text: one string per row, top to bottom.
inline void PaintMap(CLoc& loc, const std::vector<std::string>& rows)
{
    OpenMap(loc, static_cast<uint16_t>(rows[0].size()), static_cast<uint16_t>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            PaintCell(loc, static_cast<uint16_t>(x), static_cast<uint16_t>(y), rows[y][x]);
}

// Every cell a wall except the listed ones.
inline void WallsBut(CLoc& loc, const std::vector<std::pair<uint16_t, uint16_t>>& open)
{
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x)
            loc.m_ObjectMap.At(x, y) = 0;
    for (const auto& c : open)
        loc.m_ObjectMap.At(c.first, c.second) = NO_OBJECT;
}

} // namespace wtest
