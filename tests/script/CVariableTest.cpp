/*
 * Checks how script variables store values, either in themselves or in memory bound from outside,
 * and how scopes given as a first and last index contain each other.
 */
#include "script/CVariable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CVariableTest, BoundValuesUseTheWidthOfTheirType)
{
    struct {
        CVariable::EType type;
        unsigned long long set;
        unsigned long long read;
        unsigned long long memory; // the 8 bytes after SetValue, starting all ones
    } rows[] = {
        {CVariable::VT_8, 0x1234, 0x34, 0xFFFFFFFFFFFFFF34ULL},
        {CVariable::VT_16, 0xABCD0005, 5, 0xFFFFFFFFFFFF0005ULL},
        {CVariable::VT_32, 0x1111222233334444ULL, 0x33334444, 0xFFFFFFFF33334444ULL},
        {CVariable::VT_64, 0x1111222233334444ULL, 0x1111222233334444ULL, 0x1111222233334444ULL},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        // All bits start set, so a write that is too wide shows up: storing 0x1234 as VT_8 may
        // change only the lowest byte to 34.
        unsigned long long memory = ~0ULL;
        CVariable v(L"g", &memory, r.type);
        v.SetValue(r.set);
        EXPECT_EQ(v.GetValue(), r.read);
        EXPECT_EQ(memory, r.memory);
        EXPECT_TRUE(v.IsBound());
    }
}

TEST(CVariableTest, OwnValueIgnoresType)
{
    // The type limits bound memory only; 300 would be 44 in 8 bits but is kept whole here.
    CVariable v(L"x", 300ULL, CVariable::VT_8);
    EXPECT_EQ(v.GetValue(), 300u);
    v.SetValue(1ULL << 63);
    EXPECT_EQ(v.GetValue(), 1ULL << 63);
    CVariable d;
    EXPECT_EQ(d.GetType(), CVariable::VT_64);
    EXPECT_TRUE(d.GetScope().IsGlobal());
    v.SetScope(CScope(2, 4));
    // Clear resets name and value but leaves the scope as it was.
    v.Clear();
    EXPECT_EQ(v.GetName(), L"");
    EXPECT_EQ(v.GetValue(), 0u);
    EXPECT_EQ(v.GetScope(), CScope(2, 4));
}

TEST(CVariableTest, NamesIgnoreCase)
{
    CVariable v(L"Gold", 1ULL, CVariable::VT_64);
    EXPECT_TRUE(v.NameEqualTo(L"gOLD"));
    EXPECT_FALSE(v.NameEqualTo(L"Gold2"));
}

// Both ends belong to a scope, so (3, 3) lies in itself. The default scope is global: it contains
// (1, 12) but lies in no block.
TEST(CScopeTest, Containment)
{
    struct {
        CScope inner, outer;
        bool in;
    } rows[] = {
        {CScope(3, 10), CScope(1, 12), true},
        {CScope(1, 12), CScope(3, 10), false},
        {CScope(1, 12), CScope(), true},
        {CScope(), CScope(1, 2), false},
        {CScope(3, 3), CScope(3, 3), true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.inner.m_First);
        EXPECT_EQ(r.inner.IsIn(r.outer), r.in);
    }
    CVariable v;
    v.SetScope(CScope(1, 12));
    EXPECT_TRUE(CScope(3, 10).IsIn(v));
    EXPECT_NE(CScope(1, 2), CScope(1, 3));
}

} // namespace
