#pragma once

// A list of items by value, filled by the builders of fixed kinds of lists: the junk that
// telekinesis can pull from nowhere, and the loot of a monster firecamp. The builders append;
// the list has no other state. Its owner is whoever builds it, usually for one use.

#include "items/CItem.h"

#include <vector>

class CItemList {
public:
    // Appends one piece of each junk type, in the order of the junk table (14 items, one of them
    // gold).
    void CreateJunkList();
    // Appends the loot of a monster firecamp, drawn from qv::CRnd: with a chance of 2 in 4 first
    // 3..30 gold, then 0..4 single items, two in three of food or potions, the others weapons
    // (hammer, knife, thrown), rings, amulets or scrolls, all of occurrence 3..5.
    void CreateMonsterFirecampList();

    std::vector<CItem> m_Items;
};
