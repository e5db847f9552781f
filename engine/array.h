#pragma once

// Growable array of values or non-owning pointers. It grows with slack, marks itself unsorted
// on every insertion and sorts itself (heapsort) before a binary search. Elements are compared
// only with T's < and ==. Indexes passed in are the caller's responsibility.

#include "engine/engAllocator.h"
#include "engine/engTypes.h"
#include "engine/heapsort.h"

#include <functional>

namespace eng {
namespace core {

template <class T>
class array {
public:
    array() : strategy(1), freeWhenDestroyed(1), isSorted(1) {}

    array(const array& other) : strategy(1), freeWhenDestroyed(1), isSorted(1) { *this = other; }

    ~array()
    {
        clear();
    }

    // Deep copy: the elements are copy-constructed into a block of exactly other.size().
    array& operator=(const array& other)
    {
        if (this == &other)
            return *this;
        clear();
        strategy = other.strategy;
        if (other.used) {
            data = allocator.allocate(other.used);
            for (u32 i = 0; i < other.used; ++i)
                allocator.construct(&data[i], other.data[i]);
        }
        allocated = other.used;
        used = other.used;
        isSorted = other.isSorted;
        return *this;
    }

    // 0: grow to exactly the size needed; 1: grow with slack (the default).
    void setAllocationStrategy(u32 s) { strategy = s & 0xFu; }

    // Inserts a copy of e before index (index == size() appends).
    void insert(const T& e, u32 index)
    {
        if (used + 1 > allocated) {
            // e may live inside the block that is about to be replaced.
            const T copy(e);
            u32 capacity = used + 1;
            if (strategy == 1) {
                if (allocated < 5)
                    capacity += 5;
                else if (allocated < 500)
                    capacity += used;
                else
                    capacity += used / 4;
            }
            reallocate(capacity);
            for (u32 j = used; j > index; --j) {
                if (j < used)
                    allocator.destruct(&data[j]);
                allocator.construct(&data[j], data[j - 1]);
            }
            if (used > index)
                allocator.destruct(&data[index]);
            allocator.construct(&data[index], copy);
        } else if (index < used) {
            // When e is an element of this array the shift below would overwrite it.
            if (!std::less<const T*>()(&e, data) && std::less<const T*>()(&e, data + used)) {
                const T copy(e);
                shiftUp(index);
                data[index] = copy;
            } else {
                shiftUp(index);
                data[index] = e;
            }
        } else {
            allocator.construct(&data[index], e);
        }
        isSorted = 0;
        ++used;
    }

    void pushBack(const T& e) { insert(e, used); }

    // Later elements move one place down; the capacity and the sorted flag stay.
    void erase(u32 index)
    {
        for (u32 i = index + 1; i < used; ++i)
            data[i - 1] = data[i];
        allocator.destruct(&data[used - 1]);
        --used;
    }

    void clear()
    {
        if (freeWhenDestroyed) {
            for (u32 i = 0; i < used; ++i)
                allocator.destruct(&data[i]);
            allocator.deallocate(data);
        }
        data = nullptr;
        used = 0;
        allocated = 0;
        isSorted = 1;
    }

    u32 size() const { return used; }
    bool empty() const { return used == 0; }
    u32 allocatedSize() const { return allocated; }
    bool sorted() const { return isSorted != 0; }

    T& operator[](u32 index) { return data[index]; }
    const T& operator[](u32 index) const { return data[index]; }

    // Null while the array has no block.
    T* pointer() { return data; }
    const T* pointer() const { return data; }

    void sort()
    {
        if (!isSorted && used > 1)
            heapsort(data, static_cast<int>(used));
        isSorted = 1;
    }

    // Sorts first; returns an index of an element equal to e, or -1.
    s32 binarySearch(const T& e)
    {
        sort();
        return binarySearch(e, 0, static_cast<s32>(used) - 1);
    }

    // Binary search when known to be sorted, otherwise a linear one.
    s32 binarySearch(const T& e) const
    {
        if (isSorted)
            return binarySearch(e, 0, static_cast<s32>(used) - 1);
        return linearSearch(e);
    }

    // Binary search over the indexes left .. right (inclusive).
    s32 binarySearch(const T& e, s32 left, s32 right) const
    {
        if (!used)
            return -1;
        s32 m;
        do {
            m = (left + right) >> 1;
            if (e < data[m])
                right = m - 1;
            else
                left = m + 1;
        } while (((e < data[m]) || (data[m] < e)) && left <= right);
        if (!(e < data[m]) && !(data[m] < e))
            return m;
        return -1;
    }

    // The first index whose element equals e, or -1.
    s32 linearSearch(const T& e) const
    {
        for (u32 i = 0; i < used; ++i)
            if (data[i] == e)
                return static_cast<s32>(i);
        return -1;
    }

private:
    // Opens a gap at index < used by moving the elements from index on up by one.
    void shiftUp(u32 index)
    {
        allocator.construct(&data[used], data[used - 1]);
        for (u32 j = used - 1; j > index; --j)
            data[j] = data[j - 1];
    }

    void reallocate(u32 capacity)
    {
        T* old = data;
        data = allocator.allocate(capacity);
        allocated = capacity;
        const s32 count = static_cast<s32>(used < capacity ? used : capacity);
        for (s32 i = 0; i < count; ++i)
            allocator.construct(&data[i], old[i]);
        for (u32 i = 0; i < used; ++i)
            allocator.destruct(&old[i]);
        if (allocated < used)
            used = allocated;
        allocator.deallocate(old);
    }

    T* data = nullptr;
    u32 allocated = 0;
    u32 used = 0;
    engAllocator<T> allocator;
    u8 strategy : 4;
    u8 freeWhenDestroyed : 1;
    u8 isSorted : 1;
};

} // namespace core
} // namespace eng
