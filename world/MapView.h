#pragma once

// Where the game window shows the map and which cells of the location it shows: 20 columns and
// 15 rows of 32 x 32 pixel cells, the top-left one at window pixel (5, 20). The hero's view cell
// (CHero::m_ViewX, m_ViewY) is the location cell in view column 0, row 0.

#include "QVLib/CPoint.h"

#include <cstdint>

namespace mapview {

constexpr int Left = 5; // window pixels
constexpr int Top = 20;
constexpr int CellSize = 32;
constexpr int Columns = 20;
constexpr int Rows = 15;

// Whether the view whose top-left cell is (viewX, viewY) shows the location cell; its view column
// and row are set only then.
inline bool Shows(int32_t viewX, int32_t viewY, const qv::CPoint& cell, uint16_t& column, uint16_t& row)
{
    const int64_t x = int64_t(cell.x) - viewX, y = int64_t(cell.y) - viewY;
    if (x < 0 || y < 0 || x >= Columns || y >= Rows)
        return false;
    column = static_cast<uint16_t>(x);
    row = static_cast<uint16_t>(y);
    return true;
}

// The window pixel of the left edge of a view column, and of the top edge of a view row.
inline int ScreenX(int column)
{
    return Left + CellSize * column;
}
inline int ScreenY(int row)
{
    return Top + CellSize * row;
}

} // namespace mapview
