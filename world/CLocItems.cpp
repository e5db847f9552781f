/*
 * Keeps the stacks of items that lie on the cells of a location. The methods work on the vector
 * m_ItemMap holds for a cell, and a stack's index in it is its item number, so erasing one shifts
 * the numbers behind it. AddItem merges equal items, and on a gem site it calls GemTransformation,
 * which feeds its results back through AddItem until no three gems of an upgradable type are left.
 */
#include "world/CLoc.h"

#include "QVLib/CConsoleManager.h"
#include "items/CItem.h"
#include "items/CItemRef.h"
#include "script/TQuestItem.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace {

constexpr uint16_t FirstGem = 99;
constexpr uint16_t LastGem = 124;

// In the gem range this holds for 103, 108, 113, 118 and 123; they are not upgraded further.
bool IsTopGrade(uint16_t type)
{
    return type >= 103 && (type - 103) % 5 == 0;
}

// An item whose maximum durability is 0 does not wear, so its zero durability does not count as
// destroyed.
bool IsDestroyed(const CItem& item)
{
    return item.m_Durability == 0 && item.GetMaxDurability() != 0;
}

} // namespace

bool CLoc::AddItem(uint16_t x, uint16_t y, const CItem& item)
{
    std::vector<CItem>& cell = m_ItemMap.At(x, y);
    if (item.m_Count == 0)
        return false;
    const TSpecialObject& special = m_SpecialMap.At(x, y);
    const bool transform = special.m_Present && special.m_Type == SOT_GEMSITE && item.m_Type >= FirstGem &&
                           item.m_Type <= LastGem;
    auto equal = std::find(cell.begin(), cell.end(), item);
    if (equal != cell.end()) {
        // The sum is taken in 64 bits so that it cannot wrap: 4294967290 plus 10 is stored as
        // 4294967295.
        const uint64_t sum = uint64_t(equal->m_Count) + item.m_Count;
        equal->m_Count = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
    } else {
        cell.push_back(item);
    }
    if (transform)
        GemTransformation(x, y);
    return true;
}

// Three gems of type t become one of t + 1. Nine of type 99 give three of 100, and the AddItem
// call for those starts a nested run that turns them into one of 101.
void CLoc::GemTransformation(uint16_t x, uint16_t y)
{
    std::wcout << L"Gem transformation started." << qv::eendl;
    std::vector<uint16_t> candidates;
    {
        const std::vector<CItem>& cell = m_ItemMap.At(x, y);
        for (uint16_t t = FirstGem; t < LastGem; ++t) {
            if (IsTopGrade(t))
                continue;
            if (std::any_of(cell.begin(), cell.end(), [t](const CItem& i) { return i.m_Type == t; }))
                candidates.push_back(t);
        }
    }
    std::wcout << candidates.size() << L" type(s) on transformation list." << qv::eendl;
    for (uint16_t t : candidates) {
        // Nested runs may have changed the cell since the candidates were listed, so the stacks
        // are counted afresh.
        std::vector<CItem>& cell = m_ItemMap.At(x, y);
        uint64_t total = 0;
        for (const CItem& i : cell)
            if (i.m_Type == t)
                total += i.m_Count;
        std::wcout << L"Type 1 has " << total << L" total gem count." << qv::eendl;
        if (total < 3)
            continue;
        std::wcout << L"Transformation started, " << total / 3 << L" candidates, " << total % 3 << L" will remain."
                   << qv::eendl;
        // Stacks of the type go whatever their other fields; upgraded gems and remainder return as
        // plain stacks.
        cell.erase(std::remove_if(cell.begin(), cell.end(), [t](const CItem& i) { return i.m_Type == t; }),
                   cell.end());
        const uint64_t upgraded = total / 3;
        AddItem(x, y, CItem(static_cast<uint16_t>(t + 1), static_cast<uint32_t>(std::min<uint64_t>(upgraded, 0xFFFFFFFFu)),
                            0, 0, 0, 0, 0, 0, 0));
        if (total % 3)
            AddItem(x, y, CItem(t, static_cast<uint32_t>(total % 3), 0, 0, 0, 0, 0, 0, 0));
    }
}

CItem* CLoc::GetItem(uint16_t x, uint16_t y, uint16_t n)
{
    // Throws std::out_of_range for a bad n. The pointer holds only until the cell's vector
    // changes.
    return &m_ItemMap.At(x, y).at(n);
}

uint16_t CLoc::GetItemCount(uint16_t x, uint16_t y)
{
    return static_cast<uint16_t>(m_ItemMap.At(x, y).size());
}

bool CLoc::IsAnyItem(uint16_t x, uint16_t y)
{
    return !m_ItemMap.At(x, y).empty();
}

void CLoc::RemoveItem(uint16_t x, uint16_t y, uint16_t n, uint32_t count)
{
    std::vector<CItem>& cell = m_ItemMap.At(x, y);
    if (n >= cell.size())
        return;
    CItem& stack = cell[n];
    // 0xFFFFFFFF means the whole stack. Taking 5 of 12 leaves 7; taking 12 or more erases the
    // entry.
    if (count != 0xFFFFFFFFu && count < stack.m_Count)
        stack.m_Count -= count;
    else
        cell.erase(cell.begin() + n);
}

void CLoc::RemoveAllItems(uint16_t x, uint16_t y, bool destroyedOnly)
{
    std::vector<CItem>& cell = m_ItemMap.At(x, y);
    if (!destroyedOnly)
        cell.clear();
    else
        cell.erase(std::remove_if(cell.begin(), cell.end(), IsDestroyed), cell.end());
}

void CLoc::FindItem(uint16_t x, uint16_t y, const TQuestItem& query, std::vector<CItemRef>& refs, uint32_t& total)
{
    total = 0;
    std::vector<CItem>& cell = m_ItemMap.At(x, y);
    for (size_t i = 0; i < cell.size(); ++i) {
        CItem& item = cell[i];
        if (item.m_Count == 0 || !item.Matches(query))
            continue;
        CItemRef ref;
        ref.Set(&item, CItemRef::IRP_FLOOR, static_cast<uint32_t>(i), x, y);
        // Found stacks are appended to what refs already holds, while total starts again from 0.
        refs.push_back(ref);
        // The total stops at the largest count, as the other item totals do.
        total = item.m_Count > 0xFFFFFFFFu - total ? 0xFFFFFFFFu : total + item.m_Count;
    }
}
