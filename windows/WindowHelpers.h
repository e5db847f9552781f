#pragma once

// Small pieces that the game's windows and dialogs share: widget rectangles, the game's texts and
// the game context's hero; and for the item windows (the crafting window, the trade window) the
// rules of a move between item cells. Stacks join only while their count stays within MaxCount
// pieces; sack-type items (flag 2 of their item type) go to the hero's sack; with Shift held a move
// asks how many.

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "engine/engTypes.h"
#include "engine/rect.h"

#include <cstdint>
#include <string>

class CHero;
class CItem;

namespace eng {
namespace gui {

class IConstructHost;
class IGUIElement;

namespace windowhelpers {

constexpr int Cell = 32;                   // the side of an item cell, in pixels
constexpr uint32_t MaxCount = 0xFFFFFFFFu; // the most pieces a stack holds

// The widget rectangle width x height with its top-left corner at (x, y).
core::rect<s32> Box(s32 x, s32 y, s32 width, s32 height);
core::rect<s32> Box(const qv::CRect& r);

// The top-left corner of an element on the screen.
qv::CPoint Corner(const IGUIElement& element);

// The top-left corner of cell k of a pane of item cells: Cell pixels square, row by row, as many
// in a row as the pane's width holds.
qv::CPoint CellPos(const qv::CRect& pane, int k);
// The pane's cell under a point inside the pane.
int CellAt(const qv::CRect& pane, const qv::CPoint& point);

// The game string of an id.
std::wstring Text(const wchar_t* id);

// The game context's hero; null without a context.
CHero* Hero();

// Whether the whole of item can join stack without passing MaxCount.
bool FitsOnto(const CItem& stack, const CItem& item);
// Whether item joins stack: a stack of its kind (not empty) that can take all of it.
bool JoinsOnto(const CItem& stack, const CItem& item);

// Whether the hero keeps the item in his sack: flag 2 of its type in the game's item table
// (never a corpse).
bool IsSackType(const CItem& item);

// Makes dst ready to take pieces of src: of src's kind, keeping its count when it held that kind
// already, else with none.
void TakeKind(CItem& dst, const CItem& src);

// The pieces a move of src takes: count, or the whole stack for 0 and for more than it holds.
// With ask set and Shift held on host, the number prompt asks (up to the stack); its 0 keeps that
// amount. host may be null (nothing is asked).
uint32_t MoveAmount(IConstructHost* host, const CItem& src, uint32_t count, bool ask);

} // namespace windowhelpers
} // namespace gui
} // namespace eng
