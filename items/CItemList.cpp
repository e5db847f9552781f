/*
 * Appends items to a list, either one piece of each type in a fixed table or a random draw of
 * loot; what the list already holds stays in front.
 */
#include "items/CItemList.h"

#include "QVLib/CRnd.h"
#include "world/GameStruct.h"

#include <cstdint>

namespace {

constexpr uint16_t JunkTypes[] = {4, 6, 9, 10, 41, 46, 73, 84, 85, 132, 137, 138, 139, 153};

// Only types of occurrence 3, 4 or 5 can be picked; when no category of the chosen list has one,
// the pick comes back as gold.
constexpr uint16_t LootOccurrenceMin = 3;
constexpr uint16_t LootOccurrenceMax = 5;

} // namespace

void CItemList::CreateJunkList()
{
    for (uint16_t type : JunkTypes)
        m_Items.push_back(CItem(type, 1, 0, 0, 0, 0, 0, 0, 0));
}

void CItemList::CreateMonsterFirecampList()
{
    static const std::vector<uint8_t> provisions = {IT_FOOD, IT_POTION};
    static const std::vector<uint8_t> valuables = {IT_WPN_HAMMER, IT_WPN_KNIFE, IT_WPN_THROWN,
                                                   IT_RING,       IT_AMULET,    IT_SCROLL};
    if (qv::CRnd::Chance(1, 3)) {
        const int32_t gold = qv::CRnd::Rand(3, 30);
        m_Items.push_back(CItem(CItem::Gold, static_cast<uint32_t>(gold), 0, 0, 0, 0, 0, 0, 0));
    }
    // A roll of 0 adds nothing, so a camp without gold can leave the list unchanged.
    const int32_t pieces = qv::CRnd::Rand(0, 4);
    for (int32_t i = 0; i < pieces; ++i) {
        const std::vector<uint8_t>& categories = qv::CRnd::Rand(1, 12) <= 8 ? provisions : valuables;
        const uint16_t type = CItem::GetRndItemFromCategory(categories, LootOccurrenceMin, LootOccurrenceMax);
        m_Items.push_back(CItem(type, 1, 0, 0, 0, 0, 0, 0, 0));
    }
}
