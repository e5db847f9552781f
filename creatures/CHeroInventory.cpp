// The hero's carried items: their weight, the carrying limit and the gold.

#include "creatures/CHero.h"

#include "script/TQuestItem.h"

namespace {

constexpr uint32_t MinLoadLimit = 8;   // the limit below STR level 1
constexpr uint32_t MaxLoadLimit = 255; // the limit above STR level 30

uint32_t StackWeight(const CItem& item)
{
    return item.m_Count * static_cast<uint32_t>(item.m_Weight);
}

} // namespace

uint32_t CHero::CurLoad() const
{
    uint32_t load = 0;
    for (const CItem& item : m_Equip)
        if (item.m_Count != 0)
            load += StackWeight(item);
    for (const CItem& item : m_Inv)
        if (item.m_Count != 0)
            load += StackWeight(item);
    for (const CItem& item : m_Sack)
        if (item.m_Count != 0)
            load += StackWeight(item);
    return load;
}

uint32_t CHero::MaxLoad() const
{
    const uint32_t level = GetAttr(ATTR_STR);
    if (level < 1)
        return MinLoadLimit;
    if (level > MaxAttrLevel)
        return MaxLoadLimit;
    return level * 17 / 2;
}

uint32_t CHero::GetTotalGoldAmount() const
{
    // The scripts' item query for gold: any count, any condition.
    TQuestItem gold(CItem::Gold);
    gold.m_Count = -1;
    gold.m_Condition = 0;
    uint32_t total = 0;
    for (const CItem& item : m_Sack)
        if (item.Matches(gold))
            total += item.m_Count;
    for (const CItem& item : m_Inv)
        if (item.m_Count != 0 && item.Matches(gold))
            total += item.m_Count;
    return total;
}
