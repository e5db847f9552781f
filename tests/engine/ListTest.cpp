/*
 * Checks the doubly linked list by walking it from both ends after pushes, erasures, a clear and a
 * copy. Comparing the two walks exposes a node whose next link was updated but whose prev link was
 * not.
 */
#include "engine/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using List = eng::core::list<int>;

std::vector<int> forward(const List& l)
{
    std::vector<int> out;
    for (auto* n = l.getFirst(); n; n = n->next)
        out.push_back(n->element);
    return out;
}

// Follows the prev links from the last node but inserts each value at the front, so an intact list
// gives the same vector as forward().
std::vector<int> backward(const List& l)
{
    std::vector<int> out;
    for (auto* n = l.getLast(); n; n = n->prev)
        out.insert(out.begin(), n->element);
    return out;
}

TEST(ListTest, PushBackLinksBothWays)
{
    List l;
    for (int v : {1, 2, 3})
        l.pushBack(v);
    EXPECT_EQ(l.size(), 3u);
    EXPECT_EQ(forward(l), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(backward(l), forward(l));
}

TEST(ListTest, EraseFirstMiddleLastAndOnly)
{
    struct Row {
        int erased;
        std::vector<int> expected;
    };
    const Row rows[] = {{1, {2, 3}}, {2, {1, 3}}, {3, {1, 2}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.erased);
        List l;
        for (int v : {1, 2, 3})
            l.pushBack(v);
        auto* n = l.getFirst();
        // The loop has no end check and relies on the value being in the list.
        while (n->element != r.erased)
            n = n->next;
        l.erase(n);
        EXPECT_EQ(forward(l), r.expected);
        EXPECT_EQ(backward(l), r.expected);
        EXPECT_EQ(l.size(), 2u);
    }
    List only;
    only.pushBack(5);
    only.erase(only.getFirst());
    EXPECT_EQ(only.getFirst(), nullptr);
    EXPECT_EQ(only.getLast(), nullptr);
    EXPECT_EQ(only.size(), 0u);
    // Erasing the only node must reset both ends. A stale last pointer would make this push link
    // to the removed node.
    only.pushBack(6);
    EXPECT_EQ(forward(only), std::vector<int>{6});
}

TEST(ListTest, ClearAndCopy)
{
    List l;
    for (int v : {4, 5})
        l.pushBack(v);
    List c(l);
    // Clearing the source before reading the copy proves that the copy has nodes of its own.
    l.clear();
    EXPECT_EQ(l.getFirst(), nullptr);
    EXPECT_EQ(l.getLast(), nullptr);
    EXPECT_EQ(l.size(), 0u);
    EXPECT_EQ(forward(c), (std::vector<int>{4, 5}));
}

} // namespace
