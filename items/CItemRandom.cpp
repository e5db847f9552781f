/*
 * Picks random item types by scanning the item table of the game context. One way draws a category
 * from a list and takes its first row within an occurrence range; the other starts at a random row
 * and searches to both sides for one that meets its limits. Without a context the table is empty,
 * and they end in their fixed answers, gold and 0. The number and order of the draws matter, since
 * each one moves the shared generator on for whatever draws next.
 */
#include "items/CItem.h"

#include "QVLib/CRnd.h"
#include "world/CGameContext.h"
#include "world/GameStruct.h"

#include <cstdint>
#include <map>

namespace {

constexpr int CategoryRounds = 1000;
constexpr uint8_t UniqueType = 0x01;
// Marks a category without a fitting row. The scans from row 0 stop before this index, so it can
// never be a type they found.
constexpr uint16_t NoType = 0xFFFE;

const std::vector<TItemInfo>& ItemTable()
{
    static const std::vector<TItemInfo> none;
    CGameContext* context = GameContext();
    return context ? context->m_Info.items : none;
}

// The first type of the table in the category whose occurrence lies in min..max, or NoType.
uint16_t FirstOfCategory(const std::vector<TItemInfo>& items, uint8_t category, uint16_t min, uint16_t max)
{
    for (size_t t = 0; t < items.size() && t < NoType; ++t)
        if (items[t].category == category && items[t].occurrence >= min && items[t].occurrence <= max)
            return static_cast<uint16_t>(t);
    return NoType;
}

} // namespace

uint16_t CItem::GetRndItemFromCategory(const std::vector<uint8_t>& categories, uint16_t minOccurrence,
                                       uint16_t maxOccurrence)
{
    if (categories.empty())
        return Gold;
    const std::vector<TItemInfo>& items = ItemTable();
    // The answer for a category never changes, so each is looked up once; the draws stay as many.
    std::map<uint8_t, uint16_t> first;
    for (uint8_t category : categories)
        if (!first.count(category))
            first[category] = FirstOfCategory(items, category, minOccurrence, maxOccurrence);
    const int32_t last = static_cast<int32_t>(categories.size() - 1);
    for (int round = 0; round < CategoryRounds; ++round) {
        const uint16_t k = static_cast<uint16_t>(qv::CRnd::Rand(0, last));
        if (k >= categories.size())
            continue;
        const uint16_t type = first[categories[k]];
        if (type != NoType)
            return type;
    }
    // Goes by table order, not list order. It finds a row only when the draws kept missing a
    // category that has one, because the test is the same as the one behind the map.
    for (size_t t = 0; t < items.size() && t < NoType; ++t) {
        const TItemInfo& info = items[t];
        if (info.occurrence < minOccurrence || info.occurrence > maxOccurrence)
            continue;
        for (uint8_t category : categories)
            if (info.category == category)
                return static_cast<uint16_t>(t);
    }
    return Gold;
}

uint16_t CItem::GetRndItemFromCategory(uint8_t category, uint16_t minOccurrence, uint16_t maxOccurrence)
{
    return GetRndItemFromCategory(std::vector<uint8_t>{category}, minOccurrence, maxOccurrence);
}

uint16_t CItem::GetRndItem(const std::vector<uint8_t>& categories, uint32_t maxValue, bool preferUpper)
{
    const std::vector<TItemInfo>& items = ItemTable();
    const int64_t count = static_cast<int64_t>(items.size());

    // Drawn even when a given list replaces the result below; skipping it would shift the later
    // draws.
    int32_t category = qv::CRnd::Rand(1, 22);
    if (preferUpper && !qv::CRnd::Chance(1, 6))
        category = qv::CRnd::Rand(12, 22);
    if (!categories.empty())
        category = categories[static_cast<size_t>(qv::CRnd::Rand(0, static_cast<int32_t>(categories.size() - 1)))];
    // With an empty table no start lies below count, so no row is read and the result is 0.
    const int64_t start = static_cast<uint16_t>(qv::CRnd::Rand(0, static_cast<int32_t>(count - 1)));

    const auto fits = [&](int64_t t) {
        const TItemInfo& info = items[static_cast<size_t>(t)];
        return info.category == category && info.value <= maxValue && info.occurrence != 0 &&
               (info.flags & UniqueType) == 0 && t != NoType;
    };
    // Outward from the start: s, s + 1, s - 1, s + 2, s - 2, ...; past one end only the other
    // side is left, and each index is examined once.
    if (start < count && fits(start))
        return static_cast<uint16_t>(start);
    // With 10 rows and start 8 the order is 8, 9, 7, 6 and so on down to 0.
    for (int64_t d = 1; start + d < count || start - d >= 0; ++d) {
        if (start + d < count && fits(start + d))
            return static_cast<uint16_t>(start + d);
        if (start - d >= 0 && start - d < count && fits(start - d))
            return static_cast<uint16_t>(start - d);
    }
    return 0;
}
