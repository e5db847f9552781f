/*
 * Builds the image in memory as a byte string, filling in a zeroed 54-byte header before appending
 * the pixel rows.
 */
#pragma once

// A 24-bit uncompressed BMP file, bottom row first, painted by rgbAt(x, y) (0xRRGGBB).

#include <cstddef>
#include <functional>
#include <string>

namespace ktest {

inline std::string PaintedBmp(int width, int height, const std::function<unsigned(int, int)>& rgbAt)
{
    // BMP rows end on a four-byte boundary: width 3 gives 9 bytes and pad 3, while width 4 gives
    // 12, where the outer % 4 turns 4 into 0.
    const int pad = (4 - (width * 3) % 4) % 4;
    const unsigned dataSize = static_cast<unsigned>((width * 3 + pad) * height);
    std::string f(54, '\0');
    // Stores the low byte first, as BMP requires, whatever the host's byte order.
    auto put = [&f](size_t at, unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            f[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, 54 + dataSize, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(width), 4);
    put(22, static_cast<unsigned>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, dataSize, 4);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const unsigned c = rgbAt(x, y);
            // Pixels are stored blue, green, red.
            f += static_cast<char>(c & 0xFF);
            f += static_cast<char>((c >> 8) & 0xFF);
            f += static_cast<char>((c >> 16) & 0xFF);
        }
        f.append(static_cast<size_t>(pad), '\0');
    }
    return f;
}

} // namespace ktest
