#pragma once

// A reference to an item where it lies: the item's address, its place, its index there and, on the
// floor, its cell. A plain value; the address is not owned and stays valid only while the list that
// holds the item is neither resized nor erased, so every user takes a fresh reference after
// changing the list.

#include <cstdint>

class CItem;

class CItemRef {
public:
    enum EItemRefPlace : uint32_t {
        IRP_NONE = 0,
        IRP_INVENTORY = 1, // the hero's 30 slots
        IRP_SACK = 2,
        IRP_EQUIPMENT = 3,
        IRP_FLOOR = 4, // a cell of the current location
    };

    static constexpr uint32_t NoIndex = 0xFFFFFFFFu;

    CItemRef() = default;
    // The cell stays at (0, 0).
    CItemRef(CItem* item, EItemRefPlace place, uint32_t index) : m_pItem(item), m_Place(place), m_Index(index) {}

    void Set(CItem* item, EItemRefPlace place, uint32_t index, uint16_t x, uint16_t y)
    {
        m_pItem = item;
        m_Place = place;
        m_Index = index;
        m_X = x;
        m_Y = y;
    }
    void Clear() { *this = CItemRef(); }
    bool IsValid() const { return m_Place != IRP_NONE && m_pItem && m_Index != NoIndex; }

    CItem* m_pItem = nullptr;
    EItemRefPlace m_Place = IRP_NONE;
    uint32_t m_Index = NoIndex;
    uint16_t m_X = 0;
    uint16_t m_Y = 0;
};
