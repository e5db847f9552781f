/*
 * Gives item windows their cell geometry and the rules for moving stacks. CellPos and CellAt
 * convert between a cell's number, counted row by row, and its place in a pane. MoveAmount settles
 * how many pieces go, JoinsOnto tests a target stack, and TakeKind prepares the target's kind. No
 * state is kept here; the hero and item table come from the game context at each call.
 */
#include "windows/WindowHelpers.h"

#include "creatures/CHero.h"
#include "engine/gui/IGUIElement.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "windows/IConstructHost.h"
#include "world/CGameContext.h"

#include <algorithm>

namespace eng {
namespace gui {
namespace windowhelpers {

namespace {

constexpr uint8_t ItemFlagSack = 0x02; // item types kept in the sack

} // namespace

core::rect<s32> Box(s32 x, s32 y, s32 width, s32 height)
{
    return core::rect<s32>(x, y, x + width, y + height);
}

core::rect<s32> Box(const qv::CRect& r)
{
    return Box(r.x, r.y, r.width, r.height);
}

qv::CPoint Corner(const IGUIElement& element)
{
    const core::rect<s32>& r = element.getAbsolutePosition();
    return qv::CPoint(r.upperLeft.x, r.upperLeft.y);
}

// With five columns, k = 7 lands in column 2 of row 1.
qv::CPoint CellPos(const qv::CRect& pane, int k)
{
    const int columns = pane.width / Cell;
    return qv::CPoint(pane.x + Cell * (k % columns), pane.y + Cell * (k / columns));
}

// The point must already lie inside the pane, since no bounds are checked.
int CellAt(const qv::CRect& pane, const qv::CPoint& point)
{
    return (point.x - pane.x) / Cell + pane.width / Cell * ((point.y - pane.y) / Cell);
}

std::wstring Text(const wchar_t* id)
{
    return CStringResource::Game().GetString(id);
}

CHero* Hero()
{
    CGameContext* context = GameContext();
    return context ? context->m_pHero : nullptr;
}

bool FitsOnto(const CItem& stack, const CItem& item)
{
    // Widened to 64 bits first, because a 32-bit sum would wrap and seem to fit.
    return uint64_t(stack.m_Count) + item.m_Count <= MaxCount;
}

bool JoinsOnto(const CItem& stack, const CItem& item)
{
    // An empty slot never counts as a join.
    return stack.m_Count != 0 && stack == item && FitsOnto(stack, item);
}

bool IsSackType(const CItem& item)
{
    const CGameContext* context = GameContext();
    return context && !item.IsCorpse() && item.m_Type < context->m_Info.items.size() &&
           (context->m_Info.items[item.m_Type].flags & ItemFlagSack) != 0;
}

void TakeKind(CItem& dst, const CItem& src)
{
    // Read before the assignment overwrites it; a different kind starts from 0.
    const uint32_t kept = dst.m_Count != 0 && dst == src ? dst.m_Count : 0;
    dst = src;
    dst.m_Count = kept;
}

uint32_t MoveAmount(IConstructHost* host, const CItem& src, uint32_t count, bool ask)
{
    // For a stack of 10, count 3 gives 3, while 0 or 25 gives 10.
    uint32_t amount = count != 0 && count < src.m_Count ? count : src.m_Count;
    if (ask && host && host->IsShiftDown()) {
        const std::wstring name = src.GetStatName(CASE_NA, false, false, false);
        const unsigned n = host->GetNumber(1, src.m_Count, 1,
                                           CheckedStrf(Text(L"STR_OTHER_DIVIDE_ITEMS"), L"How many of %s?", name));
        if (n != 0)
            amount = std::min<uint32_t>(n, src.m_Count);
    }
    return amount;
}

} // namespace windowhelpers
} // namespace gui
} // namespace eng
