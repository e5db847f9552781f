#pragma once

// A point or an offset in two dimensions. Positions of the layer are vector2d<int>;
// the cursor control also uses vector2d<float> as fractions of the window size.

namespace eng {
namespace core {

template <class T>
class vector2d {
public:
    vector2d() = default;
    vector2d(T nx, T ny) : x(nx), y(ny) {}

    vector2d operator+(const vector2d& other) const { return vector2d(x + other.x, y + other.y); }
    vector2d& operator+=(const vector2d& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }

    bool operator==(const vector2d& other) const { return x == other.x && y == other.y; }
    bool operator!=(const vector2d& other) const { return !(*this == other); }

    T x = 0;
    T y = 0;
};

} // namespace core
} // namespace eng
