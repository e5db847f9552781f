#pragma once

#include <string_view>
#include <unordered_map>

namespace qv {

// A hash index over names its owner keeps (the keys are views into the owner's own strings),
// made again at the first look-up after the owner marks it stale. A copy of the owner starts
// without it: the copied keys would point into the strings of the instance copied from.
template <typename Value, typename Hash, typename Equal = std::equal_to<std::wstring_view>>
struct TViewIndex {
    TViewIndex() = default;
    TViewIndex(const TViewIndex&) {}
    TViewIndex& operator=(const TViewIndex&)
    {
        entries.clear();
        valid = false;
        return *this;
    }

    std::unordered_map<std::wstring_view, Value, Hash, Equal> entries;
    bool valid = false;
};

} // namespace qv
