#pragma once

// What the crafting window needs of the game shell beyond the game context: the empty cell
// picture, the item pictures, the window frame, the number prompt and the keyboard's Shift
// state. The game object provides it; a test provides its own. Coordinates are screen
// coordinates.

#include "QVLib/CPoint.h"

#include <string>

class CItem;

namespace eng {
namespace gui {

class IConstructHost {
public:
    virtual ~IConstructHost() = default;

    // Cell 0 of the game's "cell.bmp": an empty item cell, top-left corner at at.
    virtual void DrawCell(const qv::CPoint& at) = 0;
    // The item's picture, with the count on stacks of more than one when showCount.
    virtual void DrawItem(const CItem& item, const qv::CPoint& at, bool showCount) = 0;
    // The two-tone frame of the game's windows around the rectangle.
    virtual void DrawFrame(int x, int y, int width, int height) = 0;
    // The modal number prompt: a number from minimum to maximum, 0 when it was not confirmed.
    virtual unsigned GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const std::wstring& prompt) = 0;
    virtual bool IsShiftDown() const = 0;
};

} // namespace gui
} // namespace eng
