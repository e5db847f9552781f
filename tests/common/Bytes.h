#pragma once

// Byte strings written as lists of byte values, for tests of binary images.

#include <initializer_list>
#include <string>

namespace ktest {

inline std::string Bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
        s += static_cast<char>(v);
    return s;
}

} // namespace ktest
