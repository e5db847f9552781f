/*
 * Checks the list of timed states a creature carries: adding and stacking, lookup by type and
 * parameter, the countdown, and the stored form. Fill loads a CState in a known order and Entries
 * copies it back out, so a test can compare the whole list, order included, in one step. Turns of
 * 0xFFFF mark a permanent entry, and several tests guard the border between that value and a long
 * but finite state.
 */
#include <gtest/gtest.h>

#include "common/CreatureTestSupport.h"
#include "creatures/CModuleTestState.h"
#include "creatures/CState.h"

#include <sstream>

namespace {

using namespace creature_test;

struct TEntry {
    uint16_t type;
    uint16_t turns;
    uint32_t param;
};

// Adds without stacking, so each pair of type and parameter may appear once. A refused entry ends
// Fill alone; the calling test is marked failed but runs on.
void Fill(CState& s, std::initializer_list<TEntry> entries)
{
    for (const TEntry& e : entries)
        ASSERT_TRUE(s.Add(static_cast<EStateType>(e.type), e.turns, false, e.param));
}

std::vector<TEntry> Entries(const CState& s)
{
    std::vector<TEntry> out;
    for (uint16_t i = 0; i < s.GetStateCount(); ++i)
        out.push_back({s.GetState(i).Type, s.GetState(i).Turns, s.GetState(i).Param});
    return out;
}

// Has to stay in the namespace of TEntry: the comparison of two vectors finds it through the type
// of its arguments, as gtest does with PrintTo.
bool operator==(const TEntry& a, const TEntry& b)
{
    return a.type == b.type && a.turns == b.turns && a.param == b.param;
}

void PrintTo(const TEntry& e, std::ostream* os)
{
    *os << "{" << e.type << ", " << e.turns << ", " << e.param << "}";
}

TEST(CStateTest, ModuleTestPasses)
{
    std::wostringstream out;
    CModuleTestState test(&out);
    test.Run();
    EXPECT_EQ(test.GetNumFailed(), 0) << std::string(out.str().begin(), out.str().end());
    // Guards against a run that reports no failures because it did hardly anything.
    EXPECT_GT(test.GetNumPassed(), 25);
    EXPECT_EQ(test.GetName(), "State");
}

TEST(CStateTest, StackingSaturatesAndKeepsPermanentEntries)
{
    // 65530 + 10 would wrap to 4 in 16 bits, so the sum is held at 0xFFFE. The limit is one below
    // 0xFFFF because reaching that value, as 0xFFFE + 1 would, turns a finite state into a
    // permanent one.
    const struct {
        uint16_t before;
        uint16_t added;
        uint16_t after;
    } rows[] = {
        {5, 2, 7},
        {0xFFFF - 5, 10, 0xFFFE}, // a long state is not cut short by a wrapped sum
        {0xFFFE, 1, 0xFFFE},
        {0xFFFF, 10, 0xFFFF},     // a permanent state stays permanent
        {0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before);
        CState s;
        s.Add(ST_RAGE, row.before, false, 0);
        EXPECT_TRUE(s.Add(ST_RAGE, row.added, true, 0));
        EXPECT_EQ(s.GetState(0).Turns, row.after);
        EXPECT_EQ(s.GetStateCount(), 1);
    }
}

TEST(CStateTest, ParamsSeparateEntriesOfOneType)
{
    CState s;
    Fill(s, {{ST_SPELL_COOLDOWN, 3, 2}, {ST_SPELL_COOLDOWN, 4, 5}, {ST_BURNING, 1, 0}});
    // Without stacking, a second entry with the same type and parameter is refused, and the old
    // one keeps its 4 turns, as checked below.
    EXPECT_FALSE(s.Add(ST_SPELL_COOLDOWN, 9, false, 5));
    TStateInfo* info = nullptr;
    // Find ignores the parameter and gives the first entry of the type, index 0; FindEx needs both
    // to match and gives index 1.
    EXPECT_EQ(s.Find(ST_SPELL_COOLDOWN, &info), 0);
    EXPECT_EQ(info->Param, 2u);
    EXPECT_EQ(s.FindEx(ST_SPELL_COOLDOWN, 5, &info), 1);
    EXPECT_EQ(info->Turns, 4);
    EXPECT_TRUE(s.DeleteMatching(ST_SPELL_COOLDOWN));
    EXPECT_EQ(Entries(s), (std::vector<TEntry>{{ST_BURNING, 1, 0}}));
    EXPECT_FALSE(s.DeleteMatching(ST_SPELL_COOLDOWN));

    CState empty;
    // Loads the pointer with a known address, so the check below can tell that a failed Find
    // leaves it untouched.
    info = reinterpret_cast<TStateInfo*>(&empty);
    EXPECT_EQ(empty.Find(ST_BURNING, &info), NOSTATE);
    EXPECT_EQ(info, reinterpret_cast<TStateInfo*>(&empty));
    EXPECT_EQ(empty.GetStateType(0), NOSTATE);
    EXPECT_FALSE(empty.Remove(0, 1));
    EXPECT_EQ(s.GetStateType(0), ST_BURNING);
    EXPECT_EQ(s.GetStateType(1), NOSTATE);
}

TEST(CStateTest, TimerCountsDownAndExaminesEveryEntryOnce)
{
    CState s;
    // Two entries that end together stand side by side: a loop that steps on after a removal would
    // miss the second. The entry with 0 turns must go as well, without wrapping below zero.
    Fill(s, {{ST_BLEEDING, 1, 0}, {ST_BURNING, 1, 0}, {ST_VAMPIRE, 0xFFFF, 0}, {ST_HASTED, 3, 0}, {ST_RAGE, 0, 0}});
    EXPECT_TRUE(s.Timer(1));
    EXPECT_EQ(Entries(s), (std::vector<TEntry>{{ST_VAMPIRE, 0xFFFF, 0}, {ST_HASTED, 2, 0}}));
    EXPECT_FALSE(s.Timer(0));
    // ST_HASTED has 2 turns left, fewer than the 5 that pass, so it ends instead of wrapping
    // around.
    EXPECT_TRUE(s.Timer(5));
    EXPECT_EQ(Entries(s), (std::vector<TEntry>{{ST_VAMPIRE, 0xFFFF, 0}}));
    for (int i = 0; i < 100; ++i)
        s.Timer(0xFFFE);
    EXPECT_TRUE(s.IsState(ST_VAMPIRE));

    // A permanent entry shortened by Remove counts down like any other.
    EXPECT_FALSE(s.Remove(0, 5));
    EXPECT_EQ(s.GetState(0).Turns, 0xFFFF - 5);
    EXPECT_TRUE(s.Timer(0xFFFF - 5));
    EXPECT_EQ(s.GetStateCount(), 0);
}

TEST(CStateTest, StoredFormRoundTrip)
{
    CState s;
    Fill(s, {{ST_POISONED, 12, 0}, {ST_SPELL_COOLDOWN, 10, 0x12345678}, {ST_VAMPIRE, 0xFFFF, 0}});
    const Bytes b = Store(s);
    // A 4-byte count, then 8 bytes for each entry: type, turns and a 4-byte parameter. The second
    // entry therefore starts at 4 + 8 = 12.
    ASSERT_EQ(b.size(), 4u + 3u * 8u);
    EXPECT_EQ(GetU32(b, 0), 3u);
    EXPECT_EQ(GetU16(b, 12), ST_SPELL_COOLDOWN);
    EXPECT_EQ(GetU16(b, 14), 10);
    EXPECT_EQ(GetU32(b, 16), 0x12345678u);

    int owner = 0;
    CState back(reinterpret_cast<IStateOwner*>(&owner));
    // Four entries against the three stored ones, so leftovers would show if Restore did not
    // replace the list. Their parameters differ because Add would refuse equal ones.
    Fill(back, {{ST_RAGE, 1, 0}, {ST_RAGE, 1, 1}, {ST_RAGE, 1, 2}, {ST_RAGE, 1, 3}});
    // Restore reports failure with true, so false means the list was read.
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(Entries(back), Entries(s));
    EXPECT_EQ(back.GetOwner(), reinterpret_cast<IStateOwner*>(&owner));

    CState empty;
    EXPECT_EQ(Store(empty), (Bytes{0, 0, 0, 0}));
}

TEST(CStateTest, TruncatedOrOversizedCountIsRefused)
{
    CState s;
    Fill(s, {{ST_POISONED, 12, 0}, {ST_FROZEN, 3, 0}});
    const Bytes full = Store(s);
    // Cuts before the count, inside it, right after it, after the first of two entries, and one
    // byte short of the end. Even the cut at 12, with one whole entry readable, must leave the
    // list empty.
    for (size_t cut : {size_t(0), size_t(3), size_t(4), size_t(12), full.size() - 1}) {
        SCOPED_TRACE(cut);
        CState back;
        EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.begin() + cut)));
        EXPECT_EQ(back.GetStateCount(), 0);
    }
    Bytes huge(4 + 8);
    // 0x20000000 entries of 8 bytes make 2^32 bytes, which is 0 in 32-bit arithmetic. A size check
    // done that way would accept this count although the data holds room for one entry.
    PutU32(huge, 0, 0x20000000u);
    CState back;
    EXPECT_TRUE(Restore(back, huge));
    EXPECT_EQ(back.GetStateCount(), 0);
}

} // namespace
