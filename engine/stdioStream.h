#pragma once

// The C stream operations that the read and the write file share. A null stream answers
// every operation as a closed file does.

#include "engine/engString.h"

#include <cstdio>

namespace eng {
namespace io {

// Opens name with mode (an empty name opens nothing); on success size is the end position
// and the stream is put back at the start.
inline std::FILE* openStream(const core::string<char>& name, const char* mode, long& size)
{
    if (name.size() == 0)
        return nullptr;
    std::FILE* file = std::fopen(name.c_str(), mode);
    if (file) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
    }
    return file;
}

inline void closeStream(std::FILE* file)
{
    if (file)
        std::fclose(file);
}

// From the start, or from the current position when relative; positions past the end pass.
inline bool seekStream(std::FILE* file, long pos, bool relative)
{
    return file && std::fseek(file, pos, relative ? SEEK_CUR : SEEK_SET) == 0;
}

inline long streamPos(std::FILE* file)
{
    return file ? std::ftell(file) : 0;
}

} // namespace io
} // namespace eng
