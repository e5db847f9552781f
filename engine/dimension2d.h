#pragma once

// A size: width then height. The device and video layer uses dimension2d<unsigned int>,
// the GUI dimension2d<int>; one converts to the other member by member.

namespace eng {
namespace core {

template <class T>
class dimension2d {
public:
    dimension2d() = default;
    dimension2d(T w, T h) : width(w), height(h) {}

    template <class U>
    explicit dimension2d(const dimension2d<U>& other)
        : width(static_cast<T>(other.width)), height(static_cast<T>(other.height))
    {
    }

    bool operator==(const dimension2d& other) const { return width == other.width && height == other.height; }
    bool operator!=(const dimension2d& other) const { return !(*this == other); }

    T getArea() const { return width * height; }

    T width = 0;
    T height = 0;
};

} // namespace core
} // namespace eng
