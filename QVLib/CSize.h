#pragma once

// Integer extent (width, height) of windows, pictures and maps.

#include <cstdint>
#include <ostream>

namespace qv {

class CSize {
public:
    int32_t width = 0;
    int32_t height = 0;

    CSize() = default;
    CSize(int32_t w, int32_t h) : width(w), height(h) {}
    explicit CSize(const int32_t* wh) : width(wh[0]), height(wh[1]) {}

    void Set(int32_t w, int32_t h) { width = w; height = h; }
    void Set(const int32_t* wh) { width = wh[0]; height = wh[1]; }

    bool operator==(const CSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const CSize& o) const { return !(*this == o); }
    CSize operator*(int32_t k) const;
    // Truncates toward zero; k must not be 0.
    CSize operator/(int32_t k) const { return {width / k, height / k}; }
    CSize operator+(const CSize& o) const;
    CSize operator-(const CSize& o) const;
};

// Writes widthxheight, e.g. 800x600.
std::wostream& operator<<(std::wostream& os, const CSize& s);

} // namespace qv
