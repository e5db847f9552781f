#pragma once

// In-place ascending heap sort with T's operator<. Not stable.

namespace eng {
namespace core {

// Sinks element e of the one-based heap view (view[k] is a[k - 1]) below the bound max.
template <class T>
inline void heapsink(T* a, int e, int max)
{
    while ((e << 1) < max) {
        int j = e << 1;
        if (j + 1 < max && a[j - 1] < a[j])
            j = j + 1;
        if (a[e - 1] < a[j - 1]) {
            T t = a[j - 1];
            a[j - 1] = a[e - 1];
            a[e - 1] = t;
            e = j;
        } else {
            return;
        }
    }
}

// Sorts the size elements at a; a size below 2 leaves them as they are.
template <class T>
inline void heapsort(T* a, int size)
{
    if (size < 2)
        return;
    for (int k = (size - 1) / 2; k >= 0; --k)
        heapsink(a, k + 1, size + 1);
    for (int k = size; k >= 1; --k) {
        T t = a[0];
        a[0] = a[k - 1];
        a[k - 1] = t;
        if (k > 2)
            heapsink(a, 1, k);
    }
}

} // namespace core
} // namespace eng
