#pragma once

// A rectangle given by its upper-left and lower-right corners. The lower-right corner is
// exclusive for sizes (width = right - left) and inclusive for containsPoint.

#include "engine/dimension2d.h"
#include "engine/vector2d.h"

namespace eng {
namespace core {

template <class T>
class rect {
public:
    rect() = default;
    rect(T left, T top, T right, T bottom) : upperLeft(left, top), lowerRight(right, bottom) {}

    template <class U>
    rect(const vector2d<T>& pos, const dimension2d<U>& size)
        : upperLeft(pos), lowerRight(pos.x + static_cast<T>(size.width), pos.y + static_cast<T>(size.height))
    {
    }

    T getWidth() const { return lowerRight.x - upperLeft.x; }
    T getHeight() const { return lowerRight.y - upperLeft.y; }
    dimension2d<T> getSize() const { return dimension2d<T>(getWidth(), getHeight()); }

    // A rectangle of width or height 0 is valid.
    bool isValid() const { return lowerRight.x >= upperLeft.x && lowerRight.y >= upperLeft.y; }

    // All four edges count as inside.
    bool containsPoint(const vector2d<T>& p) const
    {
        return p.x >= upperLeft.x && p.y >= upperLeft.y && p.x <= lowerRight.x && p.y <= lowerRight.y;
    }

    rect& operator+=(const vector2d<T>& offset)
    {
        upperLeft += offset;
        lowerRight += offset;
        return *this;
    }
    rect operator+(const vector2d<T>& offset) const
    {
        rect r(*this);
        r += offset;
        return r;
    }

    bool operator==(const rect& other) const { return upperLeft == other.upperLeft && lowerRight == other.lowerRight; }
    bool operator!=(const rect& other) const { return !(*this == other); }

    // Cuts this rectangle to other. A rectangle clipped away entirely ends with width or
    // height 0 on the clip edge, never inverted.
    void clipTo(const rect& other)
    {
        if (other.lowerRight.x < lowerRight.x)
            lowerRight.x = other.lowerRight.x;
        if (other.lowerRight.y < lowerRight.y)
            lowerRight.y = other.lowerRight.y;
        if (other.upperLeft.x > upperLeft.x)
            upperLeft.x = other.upperLeft.x;
        if (other.upperLeft.y > upperLeft.y)
            upperLeft.y = other.upperLeft.y;
        if (upperLeft.y > lowerRight.y)
            upperLeft.y = lowerRight.y;
        if (upperLeft.x > lowerRight.x)
            upperLeft.x = lowerRight.x;
    }

    vector2d<T> upperLeft;
    vector2d<T> lowerRight;
};

} // namespace core
} // namespace eng
