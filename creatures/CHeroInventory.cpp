// The hero's carried items: their weight, the carrying limit and the gold.

#include "creatures/CHero.h"

#include "items/CItemRef.h"
#include "script/TQuestItem.h"
#include "world/CLoc.h"

namespace {

constexpr uint32_t MinLoadLimit = 8;   // the limit below STR level 1
constexpr uint32_t MaxLoadLimit = 255; // the limit above STR level 30
constexpr uint8_t ItemFlagSack = 0x02;  // item types kept in the sack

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

bool CHero::HasItem(const TQuestItem& query) const
{
    uint32_t total = 0;
    for (const CItem& item : m_Inv)
        if (item.m_Count != 0 && item.Matches(query))
            total += item.m_Count;
    const CGameContext* game = GameContext();
    const bool sackType = game && query.m_Type < SpellBase && query.m_Type < game->m_Info.items.size() &&
                          (game->m_Info.items[query.m_Type].flags & ItemFlagSack) != 0;
    if (sackType)
        for (const CItem& item : m_Sack)
            if (item.Matches(query))
                total += item.m_Count;
    if (game && game->m_pCurLoc && m_PosX < game->m_pCurLoc->m_Width && m_PosY < game->m_pCurLoc->m_Height) {
        std::vector<CItemRef> refs;
        uint32_t floor = 0;
        game->m_pCurLoc->FindItem(m_PosX, m_PosY, query, refs, floor);
        total += floor;
    }
    return query.m_Count == -1 ? total > 0 : total >= static_cast<uint32_t>(query.m_Count);
}
