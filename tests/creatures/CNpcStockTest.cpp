/*
 * Checks an NPC's two stores, the money in its bank variables and the goods in its stock. The bank
 * calls keep their state in script variables, which Banker has to add before a deposit or
 * withdrawal can work. Supply reads the trade template for a given day and tops up or adds stacks,
 * while InvAdd joins an item to an equal stack. The generator is seeded in the fixture, so tests
 * on random amounts repeat exactly.
 */
#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "common/CreatureTestSupport.h"
#include "creatures/CNpc.h"
#include "script/CVariable.h"

#include <string>

namespace {

using namespace creature_test;

class CNpcStockTest : public ::testing::Test {
protected:
    CNpcStockTest() : m_Npc(L"Hubert", L"", 2, 1, 1, AI_IDLE)
    {
        qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
        qv::CRnd::Reset(99);
    }
    void Banker(bool withTime)
    {
        m_Npc.GetScript().AddGlobalVariable(L"bank_deposit", 0);
        // The deposit is made a 64-bit variable because the tests take it past what 32 bits hold.
        m_Npc.GetScript().GetVariable(L"bank_deposit", false)->SetType(CVariable::VT_64);
        if (withTime)
            m_Npc.GetScript().AddGlobalVariable(L"bank_deposit_time", 0);
    }
    // Needs Banker first: without the variable GetVariable gives null.
    uint64_t Deposit() { return m_Npc.GetScript().GetVariable(L"bank_deposit", false)->GetValue(); }

    // Declared ahead of the NPC, so the context exists while the NPC is constructed and outlives
    // it.
    CCreatureContext m_Context;
    CNpc m_Npc;
};

TEST_F(CNpcStockTest, DepositsAndWithdrawalsPastTwoToThe32)
{
    Banker(true);
    m_Context.m_Time = 123456789012ull;
    m_Npc.BankDeposit(0xFFFFFFFFu);
    m_Npc.BankDeposit(0xFFFFFFFFu);
    // Two deposits of 4294967295 make 8589934590, which a 32-bit sum would have wrapped.
    EXPECT_EQ(Deposit(), 2ull * 0xFFFFFFFFu);
    EXPECT_EQ(m_Npc.BankBalance(), 2ull * 0xFFFFFFFFu);
    uint32_t amount = 0;
    uint64_t time = 0;
    m_Npc.BankGetDepositValue(amount, time);
    EXPECT_EQ(amount, 0xFFFFFFFFu); // reported clamped, kept whole
    EXPECT_EQ(time, 123456789012ull);

    // The rows work on one account in order, each starting from what the last one left.
    // BankWithdraw overwrites its argument with the sum paid out: the last row asks for
    // 4294967295, finds 4294967265 and takes just that.
    const struct {
        uint32_t ask;
        uint32_t taken;
        uint64_t left;
    } rows[] = {{0, 0, 2ull * 0xFFFFFFFFu - 0},
                {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFull},
                {30, 30, 0xFFFFFFFFull - 30},
                {0xFFFFFFFFu, 0xFFFFFFFFu - 30, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ask);
        uint32_t ask = row.ask;
        m_Npc.BankWithdraw(ask);
        EXPECT_EQ(ask, row.taken);
        EXPECT_EQ(Deposit(), row.left);
    }
    // The withdrawal leaves the time of the last deposit.
    m_Npc.BankGetDepositValue(amount, time);
    EXPECT_EQ(time, 123456789012ull);
}

TEST_F(CNpcStockTest, MissingVariablesChangeNothing)
{
    uint32_t amount = 5;
    uint64_t time = 0;
    // Caught by hand instead of with EXPECT_THROW because the message must name the variable that
    // is missing.
    try {
        m_Npc.BankDeposit(5);
        FAIL();
    } catch (const qv::CException& e) {
        EXPECT_NE(e.GetShortMessage().find(L"Cannot find variable bank_deposit."), std::wstring::npos);
    }
    EXPECT_THROW(m_Npc.BankWithdraw(amount), qv::CException);
    EXPECT_THROW(m_Npc.BankGetDepositValue(amount, time), qv::CException);

    Banker(false);
    try {
        m_Npc.BankDeposit(40);
        FAIL();
    } catch (const qv::CException& e) {
        EXPECT_NE(e.GetShortMessage().find(L"Cannot find variable bank_deposit_time."), std::wstring::npos);
    }
    // The deposit variable existed and still holds 0, so BankDeposit must find both variables
    // before it changes either; otherwise 40 would be booked without a time.
    EXPECT_EQ(Deposit(), 0u);
}

TEST_F(CNpcStockTest, InvAddJoinsEqualStacks)
{
    const CItem sword(1, 2, 0, 0, 0, 0, 0, 0, 0);
    CItem blessed = sword;
    // Same type but other flags, so it has to stay a stack of its own while the two plain swords
    // join to 2 + 2 = 4.
    blessed.m_Flags = 1;
    m_Npc.InvAdd(sword);
    m_Npc.InvAdd(blessed);
    m_Npc.InvAdd(sword);
    ASSERT_EQ(m_Npc.m_Stock.size(), 2u);
    EXPECT_EQ(m_Npc.m_Stock[0].m_Count, 4u);
    EXPECT_EQ(m_Npc.m_Stock[1].m_Count, 2u);

    // A join past 32 bits keeps the most a stack holds instead of wrapping round.
    CItem heap = sword;
    heap.m_Count = 0xFFFFFFF0u;
    m_Npc.InvAdd(heap);
    m_Npc.InvAdd(heap);
    // The first heap still fits, 4 + 0xFFFFFFF0 = 0xFFFFFFF4; the second would pass 32 bits and is
    // held at the limit.
    EXPECT_EQ(m_Npc.m_Stock[0].m_Count, 0xFFFFFFFFu);
}

TEST_F(CNpcStockTest, SupplyByPeriod)
{
    // Entries are type, period, minimum, maximum, and one is due when the day is a multiple of its
    // period. On day 17 that holds for periods 1 and 17, not for 7 or 40, and period 0 is never
    // due.
    m_Npc.m_TradeInfo.m_Stock = {{1, 1, 2, 2}, {5, 17, 3, 3}, {7, 7, 4, 4}, {8, 0, 5, 5}, {3, 40, 1, 1}};
    m_Npc.Supply(17);
    ASSERT_EQ(m_Npc.m_Stock.size(), 2u);
    EXPECT_EQ(m_Npc.m_Stock[0].m_Type, 1);
    EXPECT_EQ(m_Npc.m_Stock[0].m_Count, 2u);
    EXPECT_EQ(m_Npc.m_Stock[1].m_Type, 5);
    m_Npc.m_Stock.clear();
    m_Npc.Supply(0); // every period but 0 counts on day 0
    EXPECT_EQ(m_Npc.m_Stock.size(), 4u);
}

TEST_F(CNpcStockTest, SupplyRefillsSlots)
{
    m_Npc.m_TradeInfo.m_Stock = {{1, 1, 2, 6}, {5, 1, 3, 4}};
    CItem sold(8, 0, 0, 0, 0, 0, 0, 0, 0);
    // Type 1 has 5 pieces, one below its maximum of 6. The second slot is sold out with a count of
    // 0, so type 5 has to move into it and the stock stays at two slots.
    m_Npc.m_Stock = {CItem(1, 5, 0, 0, 0, 0, 0, 0, 0), sold};
    m_Npc.m_Stock[0].m_Flags = 1; // a marked stack shows whether it was replaced
    m_Npc.Supply(3);
    ASSERT_EQ(m_Npc.m_Stock.size(), 2u);
    EXPECT_EQ(m_Npc.m_Stock[0].m_Flags, 1);
    EXPECT_GE(m_Npc.m_Stock[0].m_Count, 2u);
    EXPECT_LE(m_Npc.m_Stock[0].m_Count, 6u);
    // The empty slot holds the restocked type with its defaults.
    EXPECT_EQ(m_Npc.m_Stock[1].m_Type, 5);
    EXPECT_GE(m_Npc.m_Stock[1].m_Count, 3u);
    EXPECT_EQ(m_Npc.m_Stock[1].m_Dmg1, m_Context.m_Info.items[5].dmg1);

    // At or above the maximum nothing changes.
    m_Npc.m_Stock = {CItem(1, 9, 0, 0, 0, 0, 0, 0, 0), CItem(5, 4, 0, 0, 0, 0, 0, 0, 0)};
    m_Npc.Supply(3);
    EXPECT_EQ(m_Npc.m_Stock[0].m_Count, 9u);
    EXPECT_EQ(m_Npc.m_Stock[1].m_Count, 4u);
}

TEST_F(CNpcStockTest, MinimumZeroSuppliesOneOrNothing)
{
    m_Npc.m_TradeInfo.m_Stock = {{1, 1, 0, 9}};
    int supplied = 0;
    for (int day = 0; day < 300; ++day) {
        // Emptied each round so that every Supply call decides anew; a stack left over would hide
        // the rounds that supply nothing.
        m_Npc.m_Stock.clear();
        m_Npc.Supply(1);
        ASSERT_LE(m_Npc.m_Stock.size(), 1u);
        if (!m_Npc.m_Stock.empty()) {
            EXPECT_EQ(m_Npc.m_Stock[0].m_Count, 1u);
            ++supplied;
        }
    }
    // One in three on average.
    EXPECT_GT(supplied, 60);
    EXPECT_LT(supplied, 140);
}

TEST_F(CNpcStockTest, RandomSecondEntryGrowsOnlyAtTheInitialStocking)
{
    // Type 0xFFFF stands for a randomly drawn item, not for an entry of the item table.
    m_Npc.m_TradeInfo.m_Stock = {{9, 7, 10, 10}, {0xFFFF, 1, 0, 1000}};
    m_Npc.Supply(0);
    const size_t initial = m_Npc.m_Stock.size();
    // Some 40 to 60 more draws than the template holds reach most of the item table.
    EXPECT_GT(initial, 4u);
    m_Npc.m_Stock.clear();
    m_Npc.Supply(1);
    // On day 1 type 9 with its period of 7 is not due, so the single stack comes from the random
    // entry and counts 1 despite that entry's maximum of 1000.
    ASSERT_EQ(m_Npc.m_Stock.size(), 1u);
    EXPECT_EQ(m_Npc.m_Stock[0].m_Count, 1u);
}

} // namespace
