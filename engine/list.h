#pragma once

// Doubly linked list of values or non-owning pointers; nodes are allocated one by one.
// Iterate from getFirst() along next, or from getLast() along prev. Pointer elements are
// never dropped or deleted by the list.

#include "engine/engTypes.h"

namespace eng {
namespace core {

template <class T>
class list {
public:
    struct SKListNode {
        SKListNode* next;
        SKListNode* prev;
        T element;
    };

    list() = default;
    list(const list& other) { *this = other; }
    ~list() { clear(); }

    list& operator=(const list& other)
    {
        if (this == &other)
            return *this;
        clear();
        for (SKListNode* n = other.first; n; n = n->next)
            pushBack(n->element);
        return *this;
    }

    void pushBack(const T& element)
    {
        SKListNode* node = new SKListNode{nullptr, nullptr, element};
        ++size_;
        if (!first)
            first = node;
        node->prev = last;
        if (last)
            last->next = node;
        last = node;
    }

    // Unlinks and frees node, which must belong to this list.
    void erase(SKListNode* node)
    {
        if (node == first)
            first = node->next;
        if (node == last)
            last = node->prev;
        if (node->prev)
            node->prev->next = node->next;
        if (node->next)
            node->next->prev = node->prev;
        delete node;
        --size_;
    }

    void clear()
    {
        SKListNode* n = first;
        while (n) {
            SKListNode* next = n->next;
            delete n;
            n = next;
        }
        first = nullptr;
        last = nullptr;
        size_ = 0;
    }

    u32 getSize() const { return size_; }
    u32 size() const { return size_; }
    bool empty() const { return size_ == 0; }

    SKListNode* getFirst() const { return first; }
    SKListNode* getLast() const { return last; }

private:
    SKListNode* first = nullptr;
    SKListNode* last = nullptr;
    u32 size_ = 0;
};

} // namespace core
} // namespace eng
