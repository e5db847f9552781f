#pragma once

// String of the device, video, file and GUI layer: string<char> for file names and paths,
// string<wchar_t> for GUI texts. It owns one block that always holds the text and a
// terminating zero; used counts that zero too. Growth is exact. Elements compare as signed
// integers; the case-insensitive operations fold only the ASCII letters A-Z.

#include "engine/engAllocator.h"
#include "engine/engTypes.h"

#include <algorithm>
#include <functional>
#include <type_traits>

namespace eng {
namespace core {

template <class T>
class string {
public:
    string()
    {
        array = allocator.allocate(1);
        array[0] = 0;
        allocated = 1;
        used = 1;
    }

    string(const string& other) { *this = other; }

    template <class B>
    string(const B* c) : string()
    {
        *this = c;
    }

    ~string() { allocator.deallocate(array); }

    string& operator=(const string& other)
    {
        if (this == &other)
            return *this;
        used = other.used;
        if (used > allocated) {
            allocator.deallocate(array);
            allocated = used;
            array = allocator.allocate(used);
        }
        for (u32 i = 0; i < used; ++i)
            array[i] = other.array[i];
        return *this;
    }

    // A C string of either width; each element is converted as a signed integer, so the bytes
    // 0x80-0xFF become -128..-1 in a wide string. c may point into this string's own text.
    template <class B>
    string& operator=(const B* c)
    {
        if (!c) {
            if (!array) {
                array = allocator.allocate(1);
                allocated = 1;
            }
            used = 1;
            array[0] = 0;
            return *this;
        }
        if (static_cast<const void*>(c) == static_cast<const void*>(array))
            return *this;
        u32 len = 0;
        while (c[len])
            ++len;
        ++len;
        T* old = array;
        used = len;
        if (used > allocated) {
            allocated = used;
            array = allocator.allocate(used);
        }
        for (u32 i = 0; i < len; ++i)
            array[i] = static_cast<T>(signedValue(c[i]));
        if (old != array)
            allocator.deallocate(old);
        return *this;
    }

    // Length of the text, without the terminator.
    u32 size() const { return used - 1; }
    const T* c_str() const { return array; }

    T& operator[](u32 index) { return array[index]; }
    const T& operator[](u32 index) const { return array[index]; }

    // The last character, or 0 for an empty text.
    T lastChar() const { return used > 1 ? array[used - 2] : 0; }

    // Room for count characters (without the terminator) before the next growth.
    u32 capacity() const { return allocated - 1; }
    void reserve(u32 count)
    {
        if (count + 1 > allocated)
            reallocate(count + 1);
    }
    // Keeps the first length characters; a longer length changes nothing.
    void truncate(u32 length)
    {
        if (length + 1 < used) {
            used = length + 1;
            array[length] = 0;
        }
    }

    void reallocate(u32 n)
    {
        T* old = array;
        array = allocator.allocate(n);
        allocated = n;
        const u32 amount = used < n ? used : n;
        for (u32 i = 0; i < amount; ++i)
            array[i] = old[i];
        if (allocated < used)
            used = allocated;
        allocator.deallocate(old);
    }

    void append(T c)
    {
        if (used + 1 > allocated)
            reallocate(used + 1);
        used += 1;
        array[used - 2] = c;
        array[used - 1] = 0;
    }

    void append(const string& other)
    {
        if (&other == this) {
            const string copy(other);
            append(copy);
            return;
        }
        --used;
        const u32 len = other.used;
        if (used + len > allocated)
            reallocate(used + len);
        for (u32 i = 0; i < len; ++i)
            array[used + i] = other.array[i];
        used += len;
    }

    void append(const T* c)
    {
        if (!c)
            return;
        if (!std::less<const T*>()(c, array) && std::less<const T*>()(c, array + allocated)) {
            const string copy(c);
            append(copy);
            return;
        }
        u32 len = 0;
        while (c[len])
            ++len;
        ++len;
        --used;
        if (used + len > allocated)
            reallocate(used + len);
        for (u32 i = 0; i < len; ++i)
            array[used + i] = c[i];
        used += len;
    }

    // Appends the length elements from c on (c needs no terminator and must not point into this
    // string's own block).
    void append(const T* c, u32 length)
    {
        if (used + length > allocated)
            reallocate(used + length);
        std::copy_n(c, length, array + used - 1);
        used += length;
        array[used - 1] = 0;
    }

    // Elements begin .. begin + length - 1, cut at the end of the text; empty when length <= 0
    // or begin is at or past the end.
    string subString(u32 begin, s32 length) const
    {
        if (length <= 0 || begin >= size())
            return string();
        u32 len = static_cast<u32>(length);
        if (static_cast<u64>(begin) + len > size())
            len = size() - begin;
        string o;
        o.reallocate(len + 1);
        for (u32 i = 0; i < len; ++i)
            o.array[i] = array[begin + i];
        o.array[len] = 0;
        o.used = len + 1;
        return o;
    }

    // First index >= start holding c (the terminator included), or -1.
    s32 findFrom(T c, u32 start) const
    {
        for (u32 i = start; i < used; ++i)
            if (array[i] == c)
                return static_cast<s32>(i);
        return -1;
    }

    // Last index holding c, or -1.
    s32 findLastOf(T c) const
    {
        for (s32 i = static_cast<s32>(used) - 1; i >= 0; --i)
            if (array[i] == c)
                return i;
        return -1;
    }

    bool operator==(const string& other) const { return equals(other, false); }
    bool operator!=(const string& other) const { return !equals(other, false); }

    bool operator==(const T* c) const
    {
        if (!c)
            return false;
        for (u32 i = 0;; ++i) {
            if (array[i] != c[i])
                return false;
            if (!c[i])
                return true;
        }
    }
    bool operator!=(const T* c) const { return !(*this == c); }

    bool operator<(const string& other) const { return less(other, false); }

    bool equalsNoCase(const string& other) const { return equals(other, true); }
    bool lessNoCase(const string& other) const { return less(other, true); }

    // True when the first n elements agree, or both texts agree and are shorter than n.
    bool equalsPrefix(const string& other, u32 n) const
    {
        u32 i = 0;
        for (; array[i] && other.array[i] && i < n; ++i)
            if (array[i] != other.array[i])
                return false;
        return i == n || used == other.used;
    }

    void toLowerAscii()
    {
        for (u32 i = 0; i < used; ++i)
            array[i] = fold(array[i]);
    }

    void replaceChar(T from, T to)
    {
        for (u32 i = 0; i < used; ++i)
            if (array[i] == from)
                array[i] = to;
    }

    // Recomputes used after a zero was written into the text.
    void recount()
    {
        if (!allocated) {
            used = 0;
            return;
        }
        for (u32 i = 0; i < allocated; ++i)
            if (array[i] == 0) {
                used = i + 1;
                return;
            }
        used = allocated;
        array[allocated - 1] = 0;
    }

    // Capacity in elements.
    u32 allocatedSize() const { return allocated; }

private:
    template <class B>
    static s32 signedValue(B c)
    {
        return static_cast<s32>(static_cast<typename std::make_signed<B>::type>(c));
    }

    static T fold(T c) { return (c >= 'A' && c <= 'Z') ? static_cast<T>(c + 32) : c; }

    bool equals(const string& other, bool noCase) const
    {
        u32 i = 0;
        for (; array[i] && other.array[i]; ++i) {
            const T a = noCase ? fold(array[i]) : array[i];
            const T b = noCase ? fold(other.array[i]) : other.array[i];
            if (a != b)
                return false;
        }
        return used == other.used;
    }

    bool less(const string& other, bool noCase) const
    {
        for (u32 i = 0; array[i] && other.array[i]; ++i) {
            const s32 a = signedValue(noCase ? fold(array[i]) : array[i]);
            const s32 b = signedValue(noCase ? fold(other.array[i]) : other.array[i]);
            if (a != b)
                return a < b;
        }
        return used < other.used;
    }

    T* array = nullptr;
    u32 allocated = 0;
    u32 used = 0;
    engAllocator<T> allocator;
};

// Keeps only the part behind the last '/' or '\'. Unchanged when there is no separator or
// the only one is the first character ("/name" stays).
inline void stripDirectory(string<char>& s)
{
    s32 i = static_cast<s32>(s.size());
    while (i > 0 && s[i] != '/' && s[i] != '\\')
        --i;
    if (i > 0)
        s = &s.c_str()[i + 1];
}

// Removes the last directory of a path whose pieces end with a separator: "a/b/" becomes "a/";
// "a/" and "/a/" become empty.
inline void stripLastDirectory(string<char>& s)
{
    s32 i = static_cast<s32>(s.size());
    int found = 0;
    for (; i >= 0; --i) {
        if (s[i] == '/' || s[i] == '\\') {
            if (++found == 2)
                break;
        }
    }
    if (found == 2 && i > 0) {
        s[i + 1] = 0;
        s.recount();
    } else {
        s = static_cast<const char*>(nullptr);
    }
}

} // namespace core
} // namespace eng
