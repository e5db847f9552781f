/*
 * Stores and restores the trading data as one fixed block of values, then the stock entries, then
 * the categories, each list behind its own count. Reading must take the fields in the order in
 * which writing put them, gaps included. The base class's part comes last in both directions, also
 * when the read is cut short.
 */
#include "items/TTradeInfo.h"

#include "creatures/RawBlock.h"
#include "creatures/StoredCount.h"

void TTradeInfo::Clear()
{
    ClearBlock();
    m_Stock.clear();
    m_Categories.clear();
}

// Resets the single values only; the stock and the categories stay.
void TTradeInfo::ClearBlock()
{
    m_CanTrade = 0;
    m_BuyFactor = 0.0f;
    m_SellFactor = 0.0f;
    m_DailyRestock = 0;
    m_GoldMin = 0;
    m_GoldMax = 0;
}

void TTradeInfo::Serialize()
{
    unsigned char block[BlockSize];
    CRawBlockWriter out(block);
    out.Put(m_CanTrade);
    out.Skip(3);
    out.Put(m_BuyFactor);
    out.Put(m_SellFactor);
    out.Put(m_DailyRestock);
    out.Skip(3);
    out.Put(m_GoldMin);
    out.Put(m_GoldMax);
    Reserve(BlockSize);
    SerializeAddress(block, BlockSize);

    const uint32_t n = static_cast<uint32_t>(m_Stock.size());
    Reserve(4 + TTradeItem::StoredSize * n);
    SerializeAddress(&n, 4);
    for (const TTradeItem& item : m_Stock) {
        unsigned char entry[TTradeItem::StoredSize];
        CRawBlockWriter e(entry);
        e.Put(item.m_Type);
        e.Put(item.m_Period);
        e.Put(item.m_Min);
        e.Put(item.m_Max);
        SerializeAddress(entry, TTradeItem::StoredSize);
    }
    const uint32_t m = static_cast<uint32_t>(m_Categories.size());
    // The count takes 4 bytes and each category 2, so three categories reserve 10.
    Reserve(4 + 2 * m);
    SerializeAddress(&m, 4);
    for (uint16_t category : m_Categories)
        SerializeAddress(&category, 2);
    qv::ISerializable::Serialize();
}

void TTradeInfo::Deserialize()
{
    // Checked before anything is read: if the block does not fit, the values and both lists are
    // emptied, so nothing from before the call remains.
    if (GetBytesLeft() < BlockSize) {
        MarkShortRead();
        Clear();
        qv::ISerializable::Deserialize();
        return;
    }
    unsigned char block[BlockSize];
    DeserializeAddress(block, BlockSize);
    CRawBlockReader in(block);
    in.Get(m_CanTrade);
    in.Skip(3);
    in.Get(m_BuyFactor);
    in.Get(m_SellFactor);
    in.Get(m_DailyRestock);
    in.Skip(3);
    in.Get(m_GoldMin);
    in.Get(m_GoldMax);

    const uint32_t n = CStoredCount::Read(*this, TTradeItem::StoredSize);
    // Entries beyond the new count are dropped and the rest overwritten, so no old stock is left.
    m_Stock.resize(n);
    for (TTradeItem& item : m_Stock) {
        unsigned char entry[TTradeItem::StoredSize];
        DeserializeAddress(entry, TTradeItem::StoredSize);
        CRawBlockReader e(entry);
        e.Get(item.m_Type);
        e.Get(item.m_Period);
        e.Get(item.m_Min);
        e.Get(item.m_Max);
    }
    const uint32_t m = CStoredCount::Read(*this, 2);
    m_Categories.resize(m);
    for (uint16_t& category : m_Categories)
        DeserializeAddress(&category, 2);
    qv::ISerializable::Deserialize();
}
