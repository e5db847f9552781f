/*
 * Pins the number sequences of the three generators, the formulas that turn a raw result into a
 * range, float or chance, and the static CRnd front end that draws from a selected generator. The
 * formulas are tested with a scripted source, which makes the expected values computable by hand.
 * Since callers may depend on repeatable sequences, a change to any listed number is a change in
 * behaviour. CRnd keeps its generator in static state, which the fixture releases after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "QVLib/CRandomGenerator.h"
#include "QVLib/CRnd.h"

namespace {

using qv::CRandomGeneratorBase;

// Hands out a fixed list of results, to test the range formulas exactly.
class CScriptedRand : public CRandomGeneratorBase {
public:
    explicit CScriptedRand(std::vector<int32_t> values) : m_Values(std::move(values)) {}
    // Starts over at the end of the list, so the list must not be empty. This override would hide
    // the range overloads of GetInt in the base, which is why the using-declaration below brings
    // them back.
    int32_t GetInt() override { return m_Values[m_Next++ % m_Values.size()]; }
    void Reset(int32_t) override { m_Next = 0; }
    int32_t GetState() override { return 0; }
    using CRandomGeneratorBase::GetInt;

private:
    std::vector<int32_t> m_Values;
    size_t m_Next = 0;
};

TEST(CSimpleRandTest, KnownSequence)
{
    // A result is the previous one times 40692, wrapped to 32 signed bits: seed 1 gives 40692,
    // then 1655838864, then the wrapped -51885760. Seed 0 can never leave 0.
    struct Row { int32_t seed; std::vector<int32_t> values; };
    const Row rows[] = {
        {1, {40692, 1655838864, -51885760, 1788563712, 2013737984}},
        {12345, {502342740, 1581414416, -579580096, -607844096}},
        {0, {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seed);
        qv::CSimpleRand g;
        g.Reset(r.seed);
        EXPECT_EQ(g.GetState(), r.seed);
        for (int32_t v : r.values)
            EXPECT_EQ(g.GetInt(), v);
        // Here the state is simply the last result, so passing it to Reset would continue the
        // sequence.
        EXPECT_EQ(g.GetState(), r.values.back());
    }
}

TEST(CMersenneTwisterTest, KnownSequence)
{
    struct Row { int32_t seed; std::vector<int32_t> values; };
    const Row rows[] = {
        {5489, {1336643961, 930529519, 471243030, 758227212, 2091518919}},
        {1, {372185800, 659548913, 2107846603}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seed);
        qv::CMersenneTwister g;
        g.Reset(r.seed);
        EXPECT_EQ(g.GetState(), r.seed);
        for (int32_t v : r.values)
            EXPECT_EQ(g.GetInt(), v);
    }
    qv::CMersenneTwister g;
    g.Reset(5489);
    g.GetInt();
    // Unlike the simple generator, the state after a draw differs from the number returned, which
    // was 1336643961.
    EXPECT_EQ(g.GetState(), 1316654193);
}

TEST(CMersenneTwisterTest, RegeneratesAfterAFullTableAndStaysNonNegative)
{
    qv::CMersenneTwister g;
    g.Reset(1);
    int32_t last = 0, next = 0;
    // The table holds 624 words. This loop uses them up, so the draw after it is the first from a
    // regenerated table.
    for (int i = 0; i < 624; ++i) {
        last = g.GetInt();
        ASSERT_GE(last, 0);
    }
    next = g.GetInt();
    EXPECT_EQ(last, 2096968209);
    EXPECT_EQ(next, 968434014);
}

TEST(CStdRandTest, FollowsTheCLibrarySequence)
{
    qv::CStdRand g;
    g.Reset(5);
    EXPECT_EQ(g.GetState(), 5);
    std::vector<int32_t> ours;
    // All five are collected before std::srand restarts the sequence; std::rand has one state for
    // the whole process, so drawing in turns could mix the two.
    for (int i = 0; i < 5; ++i)
        ours.push_back(g.GetInt());
    std::srand(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ours[i], std::rand());
}

TEST(CRandomGeneratorBaseTest, RangesFromKnownResults)
{
    // The result is a + r % (b - a + 1) with both ends included. For 7 in -10..10 the span is 21,
    // so the result is -10 + 7 = -3. A span of 0 must be caught before the division, and
    // INT32_MIN..INT32_MAX reaches it by wrapping.
    struct Row { int32_t r, a, b, expected; };
    const Row rows[] = {
        {17, 1, 6, 1 + 17 % 6},
        {-17, 1, 6, 1 - 17 % 6}, // the remainder keeps the sign of r
        {12345, 3, 3, 3},
        {12345, 5, 4, 5},        // empty range gives a
        {7, INT32_MIN, INT32_MAX, INT32_MIN}, // b = a - 1 in 32 bits as well
        {7, -10, 10, -3},
        {100, 10, 7, 10},        // b below a - 1: span -2, remainder 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << " in " << row.a << ".." << row.b);
        CScriptedRand g({row.r});
        EXPECT_EQ(g.GetInt(row.a, row.b), row.expected);
    }
}

TEST(CRandomGeneratorBaseTest, UnsignedRangesExcludeTheTop)
{
    // Here b is excluded and r is read as unsigned: a + r % (b - a). For r = -1 in 10..20 that is
    // 10 + 4294967295 % 10 = 15.
    struct Row { int32_t r; uint32_t a, b, expected; };
    const Row rows[] = {
        {10, 10, 20, 10},
        {19, 10, 20, 19},
        {-1, 10, 20, 10 + 4294967295u % 10},
        {5, 7, 7, 7}, // empty range gives a
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.r);
        CScriptedRand g({row.r});
        EXPECT_EQ(g.GetUInt(row.a, row.b), row.expected);
    }
    CScriptedRand g({-1});
    EXPECT_EQ(g.GetUInt(), 4294967295u);
}

TEST(CRandomGeneratorBaseTest, Floats)
{
    // The divisor is 2 to the power 23, so 0x7FFFFF gives the largest value below 1 and 0x400000
    // gives 0.5, which maps to 2 + 0.5 * 2 = 3.
    CScriptedRand g({0, 0x7FFFFF, 0x400000, -1});
    EXPECT_EQ(g.GetFloat(), 0.0f);
    EXPECT_EQ(g.GetFloat(), 1.0f - 1.0f / 8388608.0f);
    EXPECT_EQ(g.GetFloat(2.0f, 4.0f), 3.0f);
    EXPECT_LT(g.GetFloat(), 1.0f);

    qv::CMersenneTwister mt;
    mt.Reset(77);
    for (int i = 0; i < 1000; ++i) {
        const float f = mt.GetFloat(2.0f, 4.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LT(f, 4.0f);
    }
}

TEST(CRandomGeneratorBaseTest, Chance)
{
    // A hit means r % (b + 1) <= a: with a = 2 and b = 9, 12 leaves 2 and hits while 7 misses. For
    // the largest b the sum wraps to 0, so r itself is compared with a.
    struct Row { int32_t r; uint32_t a, b; bool expected; };
    const Row rows[] = {
        {0, 0, 0, true}, {12345, 0, 0, true}, {12345, 5, 5, true},
        {4, 0, 1, true}, {5, 0, 1, false},
        {7, 2, 9, false}, {12, 2, 9, true},
        {-5, 0, 1, true},                      // remainder -1 counts as a hit
        {2000000000, 10, 4294967295u, false}, // no division by zero
        {3, 10, 4294967295u, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << " " << row.a << "/" << row.b);
        CScriptedRand g({row.r});
        EXPECT_EQ(g.Chance(row.a, row.b), row.expected);
    }
}

class CRndTest : public testing::Test {
protected:
    void TearDown() override { qv::CRnd::Release(); }
};

TEST_F(CRndTest, WithoutAGeneratorGivesZeroAndFalse)
{
    qv::CRnd::Release();
    EXPECT_EQ(qv::CRnd::Rand(1, 6), 0);
    EXPECT_FALSE(qv::CRnd::Chance(1, 2));
    // A value that names no generator leaves none selected, so Reset has nothing to act on and the
    // draws still give zero and false.
    qv::CRnd::SetGenerator(static_cast<qv::CRnd::ERandomGenerator>(7));
    qv::CRnd::Reset(3);
    EXPECT_EQ(qv::CRnd::Rand(1, 6), 0);
    EXPECT_FALSE(qv::CRnd::Chance(1, 2));
}

TEST_F(CRndTest, DrawsFromTheSelectedGenerator)
{
    qv::CRnd::SetGenerator(qv::CRnd::SIMPLE);
    qv::CRnd::Reset(1);
    EXPECT_EQ(qv::CRnd::Rand(0, 99), 40692 % 100);
    EXPECT_EQ(qv::CRnd::Rand(0, 99), 1655838864 % 100);
    // The remainder keeps the sign of the raw result, so this draw is -60 although the range
    // starts at 0.
    EXPECT_EQ(qv::CRnd::Rand(0, 99), -51885760 % 100);

    qv::CRnd::SetGenerator(qv::CRnd::MERSENNE_TWISTER);
    qv::CRnd::Reset(5489);
    // Chance uses up one number, so the Rand call after it sees the second of the sequence.
    EXPECT_TRUE(qv::CRnd::Chance(1336643961 % 10, 9));
    EXPECT_EQ(qv::CRnd::Rand(1, 1000), 1 + 930529519 % 1000);

    qv::CRnd::SetGenerator(qv::CRnd::STD);
    qv::CRnd::Reset(9);
    for (int i = 0; i < 200; ++i) {
        const int32_t v = qv::CRnd::Rand(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        // These draws have one possible result: a span of 1 leaves remainder 0, and an empty range
        // returns its lower end.
        ASSERT_EQ(qv::CRnd::Rand(3, 3), 3);
        ASSERT_EQ(qv::CRnd::Rand(3, 2), 3);
    }
}

} // namespace
