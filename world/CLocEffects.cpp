// Location effects, the upkeep of the floor items when the hero comes back, and the one location
// where spells fail.

#include "world/CLoc.h"

#include "creatures/CHero.h"
#include "items/CItem.h"
#include "items/CItemRef.h"
#include "world/CGameContext.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <climits>
#include <stack>

namespace {

constexpr uint8_t kFoodCategory = 19;
// Valuables lying about in a village are taken after the hero was away this long.
constexpr uint32_t kValuablesGoneAfter = 3600;

// Gold counts whatever its value. Other items count when amount times table value is above 9: ten
// pieces worth 1 each qualify, nine do not. Without a game, or with a type beyond the item table,
// only gold is valuable.
bool IsValuable(const CItem& item)
{
    if (item.m_Type == CItem::Gold)
        return true;
    const CGameContext* game = GameContext();
    if (!game || item.m_Type >= game->m_Info.items.size())
        return false;
    // Widened to 64 bits before multiplying, so a huge stack cannot wrap round to a small value.
    return uint64_t(item.m_Count) * game->m_Info.items[item.m_Type].value > 9;
}

} // namespace

void CLoc::AddLocEffect(const TLocEffect& effect)
{
    // At most one effect of a type stays in the list; the newcomer replaces the older one and goes
    // to the end.
    m_Effects.erase(std::remove_if(m_Effects.begin(), m_Effects.end(),
                                   [&](const TLocEffect& e) { return e.m_Type == effect.m_Type; }),
                    m_Effects.end());
    m_Effects.push_back(effect);
}

bool CLoc::IsAntiMagicalAuraPresent() const
{
    return m_pWorldLoc && m_pWorldLoc->m_UID == L"tower_5";
}

// Works cell by cell: first the theft, then the ageing of the food that is left, then
// RemoveAllItems. It reads the hero's position, so he must already be placed here.
void CLoc::TimeEffects()
{
    CGameContext* game = GameContext();
    const uint32_t away = game ? game->GetLastVisitTimeDiff() : 0;
    // CItem::TimeEffects takes an int; an absence beyond that spoils any food all the same.
    const int ageing = static_cast<int>(std::min<uint32_t>(away, INT_MAX));
    const bool village = m_pWorldLoc && (m_pWorldLoc->m_Flags & WLF_VILLAGE);
    const CHero* hero = game ? game->m_pHero : nullptr;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            std::vector<CItem>& cell = m_ItemMap.At(x, y);
            if (away > kValuablesGoneAfter && village && hero && !cell.empty()) {
                // Looks for something worth taking first, so that the path search runs only for
                // cells that hold it.
                const auto first = std::find_if(cell.begin(), cell.end(),
                                                [](const CItem& i) { return i.m_Count != 0 && IsValuable(i); });
                if (first != cell.end()) {
                    const qv::CPoint from(x, y), to(hero->m_PosX, hero->m_PosY);
                    std::stack<qv::CPoint> path;
                    // Valuables the hero cannot reach stay where they are. His own cell counts as
                    // reached without a search.
                    const bool reached =
                        from == to || FindWay(from, to, MM_TEMPLATE, WAY_IGNORE_CREATURES, nullptr, path, true, true);
                    if (reached)
                        cell.erase(std::remove_if(cell.begin(), cell.end(),
                                                  [](const CItem& i) { return i.m_Count != 0 && IsValuable(i); }),
                                   cell.end());
                }
            }
            for (CItem& item : cell)
                if (item.GetCateg() == kFoodCategory)
                    item.TimeEffects(ageing, 0, CItemRef::IRP_FLOOR, nullptr, false);
            RemoveAllItems(x, y, true);
        }
}
