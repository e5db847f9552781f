#pragma once

// A merchant's trade terms: whether the character trades at all, the two price factors, whether
// the stock is renewed every day at 06:00, the gold range, the stock template the goods are renewed
// from and the item categories the merchant buys. Every NPC owns one, rebuilt from its script when
// the script is parsed; a script's extra data owns another while the script declares a profile.
//
// Stored form (little-endian): a 24-byte block (u8 can trade, 3 padding bytes, float buy factor,
// float sell factor, u8 daily restock, 3 padding bytes, u32 gold minimum, u32 gold maximum), then
// u32 n and n 12-byte TTradeItem entries, then u32 m and m u16 categories.

#include "QVLib/Serialization.h"

#include <cstdint>
#include <vector>

// One entry of a stock template.
struct TTradeItem {
    static constexpr uint16_t RandomType = 0xFFFF; // a random item type
    static constexpr uint32_t StoredSize = 12;

    uint16_t m_Type = 0;
    uint16_t m_Period = 0; // in days; 0 never
    uint32_t m_Min = 0;    // least pieces; 0 for a random entry
    uint32_t m_Max = 0;    // most pieces; for a random entry the highest item value allowed
};

class TTradeInfo : public qv::ISerializable {
public:
    static constexpr uint32_t BlockSize = 24;
    static constexpr uint16_t GoldType = 9;
    static constexpr uint16_t GoldPeriod = 7;

    TTradeInfo() = default;
    TTradeInfo(const TTradeInfo&) = default;
    TTradeInfo& operator=(const TTradeInfo&) = default;
    ~TTradeInfo() override = default;

    using qv::ISerializable::Serialize;
    void Deserialize() override;
    virtual void Serialize();

    // Zeroes the 24-byte block and empties both lists.
    void Clear();
    // Zeroes the 24-byte block; the lists stay.
    void ClearBlock();

    uint8_t m_CanTrade = 0;
    float m_BuyFactor = 0.0f;
    float m_SellFactor = 0.0f;
    uint8_t m_DailyRestock = 0;
    uint32_t m_GoldMin = 0;
    uint32_t m_GoldMax = 0;
    std::vector<TTradeItem> m_Stock;
    std::vector<uint16_t> m_Categories;
};
