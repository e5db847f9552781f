#pragma once

// Builds Windows bitmap files in memory for the tests, the fuzz corpus and the benchmark.

#include <cstdint>
#include <string>
#include <vector>

namespace ktest {

struct BmpFields {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t bpp = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB entries
    std::string pixels;            // stored rows, bottom-up, padded as in the file
    // Header fields to force, when set (otherwise derived).
    int64_t dataOffset = -1;
    int64_t dataSize = -1;
    int64_t fileSize = -1;
};

inline void putLE(std::string& s, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string makeBmp(const BmpFields& b)
{
    std::string f(54, '\0');
    f[0] = 'B';
    f[1] = 'M';
    const uint32_t offset = b.dataOffset >= 0 ? uint32_t(b.dataOffset) : uint32_t(54 + 4 * b.palette.size());
    const uint32_t dataSize = b.dataSize >= 0 ? uint32_t(b.dataSize) : uint32_t(b.pixels.size());
    for (uint32_t p : b.palette) {
        std::string e(4, '\0');
        putLE(e, 0, p, 4);
        f += e;
    }
    f += b.pixels;
    putLE(f, 2, b.fileSize >= 0 ? uint32_t(b.fileSize) : uint32_t(f.size()), 4);
    putLE(f, 10, offset, 4);
    putLE(f, 14, 40, 4);
    putLE(f, 18, b.width, 4);
    putLE(f, 22, b.height, 4);
    putLE(f, 26, 1, 2);
    putLE(f, 28, b.bpp, 2);
    putLE(f, 30, b.compression, 4);
    putLE(f, 34, dataSize, 4);
    return f;
}

inline std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int v : list)
        s += static_cast<char>(v);
    return s;
}

} // namespace ktest
