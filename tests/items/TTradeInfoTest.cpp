/*
 * Pins down the stored form of a trade profile: its exact bytes, its return through a load and its
 * refusal of cut input. Profile builds one filled value, Store turns it into bytes, and the tests
 * read those at fixed offsets or hand them to Restore. Restore answers true when the input ended
 * too early, so a good load is the false case.
 */
#include <gtest/gtest.h>

#include "common/CreatureTestSupport.h"
#include "items/TTradeInfo.h"

#include <cstring>

namespace {

using namespace creature_test;

TTradeInfo Profile()
{
    TTradeInfo info;
    info.m_CanTrade = 1;
    info.m_BuyFactor = 1.5f;
    info.m_SellFactor = 0.25f;
    info.m_DailyRestock = 1;
    info.m_GoldMin = 100;
    info.m_GoldMax = 0xFFFFFFF0u;
    info.m_Stock = {{9, 7, 100, 0xFFFFFFF0u}, {0xFFFF, 3, 0, 500}};
    info.m_Categories = {1, 0xFFFE, 22};
    return info;
}

TEST(TTradeInfoTest, StoredLayout)
{
    TTradeInfo empty;
    const Bytes e = Store(empty);
    ASSERT_EQ(e.size(), 32u);
    EXPECT_EQ(e, Bytes(32, 0));

    TTradeInfo info = Profile();
    const Bytes b = Store(info);
    // The fixed part takes 24 bytes. Each list then adds a four-byte count and its entries, 12
    // bytes per stock entry and 2 per category: 24 + 4 + 24 + 4 + 6 = 62.
    ASSERT_EQ(b.size(), 24u + 4 + 2 * 12 + 4 + 3 * 2);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1] | b[2] | b[3] | b[13] | b[14] | b[15], 0);
    float buy = 0, sell = 0;
    std::memcpy(&buy, &b[4], 4);
    std::memcpy(&sell, &b[8], 4);
    EXPECT_EQ(buy, 1.5f);
    EXPECT_EQ(sell, 0.25f);
    EXPECT_EQ(b[12], 1);
    EXPECT_EQ(GetU32(b, 16), 100u);
    EXPECT_EQ(GetU32(b, 20), 0xFFFFFFF0u);
    EXPECT_EQ(GetU32(b, 24), 2u);
    EXPECT_EQ(GetU16(b, 28 + 12), 0xFFFF);
    EXPECT_EQ(GetU16(b, 28 + 14), 3);
    EXPECT_EQ(GetU32(b, 28 + 20), 500u);
    EXPECT_EQ(GetU32(b, 52), 3u);
    EXPECT_EQ(GetU16(b, 58), 0xFFFE);
    EXPECT_EQ(GetU16(b, 60), 22);
}

TEST(TTradeInfoTest, RoundTripShrinksTheLists)
{
    TTradeInfo info = Profile();
    const Bytes b = Store(info);
    TTradeInfo back;
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(Store(back), b);

    // A stored profile with fewer entries than the object held replaces its lists.
    TTradeInfo small;
    small.m_Stock = {{3, 1, 1, 2}};
    TTradeInfo target = Profile();
    EXPECT_FALSE(Restore(target, Store(small)));
    ASSERT_EQ(target.m_Stock.size(), 1u);
    EXPECT_EQ(target.m_Stock[0].m_Type, 3);
    EXPECT_TRUE(target.m_Categories.empty());
    EXPECT_EQ(target.m_CanTrade, 0);
}

TEST(TTradeInfoTest, TruncatedInputIsAShortRead)
{
    TTradeInfo info = Profile();
    const Bytes full = Store(info);
    // Every proper prefix has to fail, from no bytes at all up to 61 of the 62, where only half of
    // the last category is lost.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        TTradeInfo back;
        EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.begin() + cut)));
    }
    // A count larger than the bytes left is refused before anything is allocated.
    Bytes huge = full;
    PutU32(huge, 24, 0x7FFFFFFFu);
    TTradeInfo back;
    EXPECT_TRUE(Restore(back, huge));
    EXPECT_TRUE(back.m_Stock.empty());
}

} // namespace
