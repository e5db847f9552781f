/*
 * Checks that the map keeps the first value stored under a key and stays a valid red-black tree as
 * it grows. A recursive helper verifies the links, colours and key order of a subtree, and the
 * tests run it on the root after insertions. Lookups then confirm that the stored keys can still
 * be reached.
 */
#include "engine/SColor.h"
#include "engine/map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ColorMap = eng::core::map<std::wstring, eng::video::SColor>;

// Returns the black height of the subtree, or -1 when a red-black rule is broken.
int checkTree(const ColorMap::Node* n, const ColorMap::Node* parent)
{
    // An empty subtree counts as one black level, so a valid tree never returns 0 and callers can
    // test for a result above 0.
    if (!n)
        return 1;
    if (n->parent != parent)
        return -1;
    // A red node may not have a red child.
    if (n->isRed && ((n->left && n->left->isRed) || (n->right && n->right->isRed)))
        return -1;
    if (n->left && !(n->left->key < n->key))
        return -1;
    if (n->right && !(n->key < n->right->key))
        return -1;
    const int l = checkTree(n->left, n);
    const int r = checkTree(n->right, n);
    // A failure below is passed up, and both sides must hold the same number of black levels.
    if (l < 0 || r < 0 || l != r)
        return -1;
    return l + (n->isRed ? 0 : 1);
}

int depth(const ColorMap::Node* n)
{
    return n ? 1 + std::max(depth(n->left), depth(n->right)) : 0;
}

TEST(MapTest, InsertKeepsFirstValue)
{
    ColorMap m;
    EXPECT_TRUE(m.insert(L"red", eng::video::SColor(0xFFFF0000u)));
    EXPECT_FALSE(m.insert(L"red", eng::video::SColor(0xFF00FF00u)));
    EXPECT_EQ(m.size(), 1u);
    ASSERT_NE(m.find(L"red"), nullptr);
    EXPECT_EQ(m.find(L"red")->value.color, 0xFFFF0000u);
    EXPECT_EQ(m.find(L"green"), nullptr);
    EXPECT_EQ(m.find(L"re"), nullptr);
}

TEST(MapTest, StaysBalancedForEveryInsertOrder)
{
    // Ascending, descending and interleaved orders of 200 keys.
    for (int order = 0; order < 3; ++order) {
        SCOPED_TRACE(order);
        ColorMap m;
        for (int i = 0; i < 200; ++i) {
            // 37 and 200 share no factor, so the third order visits each key once while jumping
            // about: 0, 37, 74, 111, 148, 185, 22.
            int k = order == 0 ? i : order == 1 ? 199 - i : (i * 37) % 200;
            wchar_t key[8];
            // Zero padding makes the text order match the numeric order, and five digits plus the
            // terminator fit in the 8 characters.
            swprintf(key, 8, L"%05d", k);
            ASSERT_TRUE(m.insert(key, eng::video::SColor(static_cast<eng::u32>(k))));
            // Checked apart from checkTree(), which accepts a red node at the top.
            ASSERT_FALSE(m.getRoot()->isRed);
            ASSERT_GT(checkTree(m.getRoot(), nullptr), 0);
        }
        EXPECT_EQ(m.size(), 200u);
        // A red-black tree of n keys is at most 2 log2(n + 1) deep, here about 15.3, rounded up.
        EXPECT_LE(depth(m.getRoot()), 16); // 2 log2(201)
        for (int k = 0; k < 200; ++k) {
            wchar_t key[8];
            swprintf(key, 8, L"%05d", k);
            ASSERT_NE(m.find(key), nullptr);
            EXPECT_EQ(m.find(key)->value.color, static_cast<eng::u32>(k));
        }
        m.clear();
        EXPECT_EQ(m.getRoot(), nullptr);
        EXPECT_EQ(m.size(), 0u);
    }
}

TEST(MapTest, ShorterPrefixIsLess)
{
    ColorMap m;
    // The empty string is a valid key and sorts before the others.
    for (const wchar_t* k : {L"ab", L"a", L"abc", L""})
        m.insert(k, eng::video::SColor());
    EXPECT_GT(checkTree(m.getRoot(), nullptr), 0);
    for (const wchar_t* k : {L"ab", L"a", L"abc", L""})
        EXPECT_NE(m.find(k), nullptr);
}

} // namespace
