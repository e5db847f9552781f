#pragma once

// The mouse pointer of the device window: shown or hidden, warped, and read back. Integer
// positions are window pixels; float positions are fractions of the window size.

#include "engine/IReferenceCounted.h"
#include "engine/vector2d.h"

namespace eng {
namespace gui {

class ICursorControl : public virtual IReferenceCounted {
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setPosition(const core::vector2d<float>& pos) = 0;
    virtual void setPosition(float x, float y) = 0;
    virtual void setPosition(const core::vector2d<int>& pos) = 0;
    virtual void setPosition(int x, int y) = 0;
    // Last pointer position, clamped to 0 .. window size (both ends included).
    virtual core::vector2d<int> getPosition() = 0;
    virtual core::vector2d<float> getRelativePosition() = 0;
    ~ICursorControl() override = default;
};

} // namespace gui
} // namespace eng
