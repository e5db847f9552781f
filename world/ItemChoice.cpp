/*
 * Both tests read the item record alone; pairs of equal occurrence compare as equivalent.
 */
#include "world/ItemChoice.h"

bool IndexedItemCmp(const std::pair<unsigned, TItemInfo>& a, const std::pair<unsigned, TItemInfo>& b)
{
    return a.second.occurrence < b.second.occurrence;
}

bool IsCastableItem(const TItemInfo& info)
{
    return (info.category == 1 || info.category == 7) && info.occurrence != 0;
}
