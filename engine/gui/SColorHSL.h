#pragma once

// A colour as hue (radians, taken modulo 2 pi), saturation and luminance (0 to 1 each), with its
// conversion to RGB, which paints the colour dialog's hue ring.

#include "engine/SColor.h"
#include "engine/engTypes.h"

namespace eng {
namespace video {

struct SColorHSL {
    SColorHSL() = default;
    SColorHSL(f32 h, f32 s, f32 l) : Hue(h), Saturation(s), Luminance(l) {}

    // Writes red, green and blue; alpha stays.
    void settoRGB(SColor& color) const;
    // Leaves this value unchanged: nothing needs the conversion.
    void setfromRGB(const SColor& color);
    // One channel, 0 to 255, for the angle h (any value).
    static u32 toRGB1(f32 rm1, f32 rm2, f32 h);

    f32 Hue = 0.f;
    f32 Saturation = 0.f;
    f32 Luminance = 0.f;
};

} // namespace video
} // namespace eng
