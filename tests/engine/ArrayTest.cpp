/*
 * Checks the engine's growable array and its heapsort against results worked out by hand or by
 * std::sort. The array cases follow what must stay consistent while elements come and go:
 * capacity, element order, the sorted flag and the number of live objects. The flag links
 * appending, sorting and searching: a search on a modifiable array sorts it first, while one on a
 * const array leaves the order alone.
 */
#include "engine/array.h"
#include "engine/heapsort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::core::array;

// Counts live instances so tests can see every element destroyed exactly once.
struct Counted {
    static int live;
    int v = 0;
    Counted(int x = 0) : v(x) { ++live; }
    // Copies must count too, or destroying them would push the balance below zero. Declaring this
    // constructor also suppresses the implicit move constructor, so moves land here.
    Counted(const Counted& o) : v(o.v) { ++live; }
    Counted& operator=(const Counted& o) = default;
    ~Counted() { --live; }
    bool operator<(const Counted& o) const { return v < o.v; }
    bool operator==(const Counted& o) const { return v == o.v; }
};
int Counted::live = 0;

std::vector<int> values(const array<int>& a)
{
    std::vector<int> out;
    for (eng::u32 i = 0; i < a.size(); ++i)
        out.push_back(a[i]);
    return out;
}

TEST(ArrayTest, NewArrayIsEmptyAndSorted)
{
    array<int> a;
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocatedSize(), 0u);
    EXPECT_EQ(a.pointer(), nullptr);
    EXPECT_TRUE(a.sorted());
    a.clear();
    EXPECT_TRUE(a.sorted());
    EXPECT_EQ(a.pointer(), nullptr);
}

TEST(ArrayTest, CapacitiesWhenAppendingWithSlack)
{
    // Up to 447 a full array grows to twice its capacity plus one, as 6 to 13; from 895 on it adds
    // one plus a quarter, 895 + 1 + 223 = 1119. The 2187 appends fill the last capacity exactly.
    const eng::u32 expected[] = {6, 13, 27, 55, 111, 223, 447, 895, 1119, 1399, 1749, 2187};
    array<int> a;
    std::vector<eng::u32> seen;
    for (int i = 0; i < 2187; ++i) {
        const eng::u32 before = a.allocatedSize();
        a.pushBack(i);
        if (a.allocatedSize() != before)
            seen.push_back(a.allocatedSize());
    }
    EXPECT_EQ(seen, std::vector<eng::u32>(std::begin(expected), std::end(expected)));
    for (int i = 0; i < 2187; ++i)
        ASSERT_EQ(a[i], i);
}

TEST(ArrayTest, ExactStrategyGrowsByOne)
{
    array<int> a;
    a.setAllocationStrategy(0);
    for (eng::u32 i = 1; i <= 20; ++i) {
        a.pushBack(static_cast<int>(i));
        EXPECT_EQ(a.allocatedSize(), i);
    }
}

TEST(ArrayTest, InsertShiftsAndClearsSortedFlag)
{
    struct Row {
        std::vector<int> start;
        int value;
        eng::u32 index;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {{1, 2, 3}, 0, 0, {0, 1, 2, 3}},      // not full: shift all up
        {{1, 2, 3}, 9, 1, {1, 9, 2, 3}},
        {{1, 2, 3}, 9, 3, {1, 2, 3, 9}},
        {{1, 2, 3, 4, 5, 6}, 0, 0, {0, 1, 2, 3, 4, 5, 6}}, // full: reallocate while inserting
        {{1, 2, 3, 4, 5, 6}, 9, 4, {1, 2, 3, 4, 9, 5, 6}},
        {{}, 7, 0, {7}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "value " << r.value << " at " << r.index);
        array<int> a;
        for (int v : r.start)
            a.pushBack(v);
        // Sets the flag, so the check below shows that the insert cleared it, even where the
        // result is still in order, as with 0 put before 1, 2, 3.
        a.sort();
        a.insert(r.value, r.index);
        EXPECT_FALSE(a.sorted());
        EXPECT_EQ(values(a), r.expected);
    }
}

TEST(ArrayTest, AppendingOwnElementWhileFull)
{
    array<std::string> a;
    for (int i = 0; i < 6; ++i)
        a.pushBack(std::string(40, static_cast<char>('a' + i)));
    ASSERT_EQ(a.size(), a.allocatedSize());
    // The argument refers into the storage this append has to replace, so its value must be taken
    // before the old block goes.
    a.pushBack(a[0]);
    // Now there is room and the elements shift up by one: read after the shift, slot 6 would give
    // the 'f' string from slot 5.
    a.insert(a[6], 0);
    EXPECT_EQ(a[7], std::string(40, 'a'));
    EXPECT_EQ(a[0], std::string(40, 'a'));
    EXPECT_EQ(a[1], std::string(40, 'a'));
}

TEST(ArrayTest, EraseKeepsCapacityAndFlag)
{
    array<int> a;
    for (int v : {4, 5, 6, 7})
        a.pushBack(v);
    a.sort();
    a.erase(1);
    EXPECT_EQ(values(a), (std::vector<int>{4, 6, 7}));
    EXPECT_EQ(a.allocatedSize(), 6u);
    EXPECT_TRUE(a.sorted());
}

TEST(ArrayTest, EveryElementDestroyedOnce)
{
    ASSERT_EQ(Counted::live, 0);
    {
        array<Counted> a;
        for (int i = 0; i < 50; ++i)
            a.insert(Counted(i), static_cast<eng::u32>(i / 2));
        a.erase(3);
        a.erase(a.size() - 1);
        // 50 inserted less 2 erased; the copy doubles that to 96, and clearing one array leaves
        // the other's 48.
        EXPECT_EQ(Counted::live, 48);
        array<Counted> b(a);
        EXPECT_EQ(Counted::live, 96);
        a.clear();
        EXPECT_EQ(Counted::live, 48);
        a = b;
        EXPECT_EQ(a.size(), 48u);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(ArrayTest, ModifyingBinarySearchSortsFirst)
{
    array<int> a;
    for (int v : {9, 3, 7, 1, 5})
        a.pushBack(v);
    EXPECT_FALSE(a.sorted());
    // The sort happens in place, so the index belongs to the new order: 7 was appended at index 2
    // and is found at 3.
    EXPECT_EQ(a.binarySearch(7), 3);
    EXPECT_TRUE(a.sorted());
    EXPECT_EQ(values(a), (std::vector<int>{1, 3, 5, 7, 9}));
    for (int missing : {0, 2, 10})
        EXPECT_EQ(a.binarySearch(missing), -1);
}

TEST(ArrayTest, ReadOnlySearchFallsBackToLinear)
{
    array<int> a;
    for (int v : {9, 3, 7, 3})
        a.pushBack(v);
    const array<int>& ro = a;
    EXPECT_EQ(ro.binarySearch(3), 1); // first equal element
    EXPECT_EQ(ro.binarySearch(4), -1);
    EXPECT_FALSE(a.sorted());

    array<int> empty;
    EXPECT_EQ(empty.binarySearch(1), -1);
    // The cast picks the const overload, which a modifiable array would not choose by itself.
    EXPECT_EQ(static_cast<const array<int>&>(empty).binarySearch(1), -1);
}

TEST(ArrayTest, BinarySearchFindsOneOfEqualElements)
{
    array<int> a;
    for (int v : {2, 5, 5, 8})
        a.pushBack(v);
    // Which of the equal elements is hit depends on the halving, so both indices are accepted.
    const eng::s32 i = a.binarySearch(5);
    ASSERT_TRUE(i == 1 || i == 2);
}

TEST(HeapsortTest, SortsAscending)
{
    const std::vector<std::vector<int>> rows = {
        {}, {1}, {2, 1}, {1, 2}, {3, 1, 2}, {5, 5, 1, 5}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        {4, -1, 17, 3, 3, 0, 12, -8, 6, 1, 2},
    };
    for (std::vector<int> r : rows) {
        SCOPED_TRACE(testing::PrintToString(r));
        std::vector<int> expected = r;
        std::sort(expected.begin(), expected.end());
        eng::core::heapsort(r.data(), static_cast<int>(r.size()));
        EXPECT_EQ(r, expected);
    }
    // Larger pseudo-random input.
    std::vector<int> big;
    unsigned x = 12345;
    for (int i = 0; i < 1000; ++i) {
        // A fixed seed and wrapping unsigned arithmetic give the same input on each run; the
        // remainder by 97 forces many duplicates among the 1000 values.
        x = x * 1103515245u + 12345u;
        big.push_back(static_cast<int>(x >> 16) % 97);
    }
    std::vector<int> expected = big;
    std::sort(expected.begin(), expected.end());
    eng::core::heapsort(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(big, expected);
}

} // namespace
