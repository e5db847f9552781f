#pragma once

// Allocator embedded in every core container: raw blocks come from the plain global
// allocation functions; elements are built and destroyed in place.

#include <cstddef>
#include <new>

namespace eng {
namespace core {

template <class T>
class engAllocator {
public:
    virtual ~engAllocator() {}

    // Raw storage for cnt elements; no constructor runs.
    T* allocate(std::size_t cnt) { return static_cast<T*>(internal_new(cnt * sizeof(T))); }

    // ptr may be null.
    void deallocate(T* ptr) { internal_delete(ptr); }

    // Copy-constructs a T at ptr; nothing happens when ptr is null.
    void construct(T* ptr, const T& e)
    {
        if (ptr)
            new (static_cast<void*>(ptr)) T(e);
    }

    void destruct(T* ptr) { ptr->~T(); }

protected:
    virtual void* internal_new(std::size_t cnt) { return operator new(cnt); }
    virtual void internal_delete(void* ptr) { operator delete(ptr); }
};

} // namespace core
} // namespace eng
