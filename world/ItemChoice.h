#pragma once

// Helpers of the random choice of floor items on a generated level (CLoc::GenerateItems): the
// order of (item type, record) pairs by occurrence class, and the item types that a cast (146)
// or a mould (158) can make.

#include "world/GameStruct.h"

#include <utility>

// True when the first record's occurrence class is smaller than the second's.
bool IndexedItemCmp(const std::pair<unsigned, TItemInfo>& a, const std::pair<unsigned, TItemInfo>& b);
// A weapon of category 1 or 7 that occurs at random (occurrence class not 0).
bool IsCastableItem(const TItemInfo& info);
