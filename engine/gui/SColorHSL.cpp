#include "engine/gui/SColorHSL.h"

#include <cmath>

namespace eng {
namespace video {

namespace {

constexpr f32 TwoPi = 6.2831855f;
constexpr f32 Pi = 3.1415927f;
constexpr f32 PiThird = 1.0471976f;
constexpr f32 TwoPiThird = 2.0943952f;
constexpr f32 FourPiThird = 4.1887903f;

} // namespace

u32 SColorHSL::toRGB1(f32 rm1, f32 rm2, f32 h)
{
    // An infinite angle, or one so large that a step of 2 pi no longer changes it, would never
    // come into range: infinity counts as 0, a large angle is reduced by fmod first.
    if (std::isinf(h))
        h = 0.f;
    else if (std::fabs(h) > 1.0e6f)
        h = std::fmod(h, TwoPi);
    while (h > TwoPi)
        h -= TwoPi;
    while (h < 0.f)
        h += TwoPi;
    f32 v;
    if (h < PiThird)
        v = rm1 + (rm2 - rm1) * h / PiThird;
    else if (h < Pi)
        v = rm2;
    else if (h < FourPiThird)
        v = rm1 + (rm2 - rm1) * (FourPiThird - h) / PiThird;
    else
        v = rm1;
    // Truncated toward zero, then the low 8 bits; the cast goes through a signed value so that a
    // negative channel stays defined.
    return static_cast<u32>(static_cast<s32>(v * 255.f)) & 0xFFu;
}

void SColorHSL::settoRGB(SColor& color) const
{
    if (Saturation == 0.f) {
        const u32 grey = static_cast<u32>(static_cast<s32>(Luminance * 255.f)) & 0xFFu;
        color = SColor(color.getAlpha(), grey, grey, grey);
        return;
    }
    const f32 rm2 = (Luminance <= 0.5f) ? Luminance * (1.f + Saturation)
                                        : Luminance + Saturation - Luminance * Saturation;
    const f32 rm1 = 2.f * Luminance - rm2;
    const f32 hue = std::isinf(Hue) ? 0.f : Hue;
    color = SColor(color.getAlpha(), toRGB1(rm1, rm2, hue + TwoPiThird), toRGB1(rm1, rm2, hue),
                   toRGB1(rm1, rm2, hue - TwoPiThird));
}

void SColorHSL::setfromRGB(const SColor&)
{
}

} // namespace video
} // namespace eng
