#pragma once

// The 32-bit colour 0xAARRGGBB (alpha 255 is opaque) and the conversions between it and
// the two 16-bit pixel layouts. Widening from 5 or 6 bits only shifts: the low bits stay 0.

#include "engine/engTypes.h"

namespace eng {
namespace video {

inline u16 A8R8G8B8toA1R5G5B5(u32 c)
{
    return static_cast<u16>((c & 0x80000000u) >> 16 | (c & 0x00F80000u) >> 9 | (c & 0x0000F800u) >> 6
                            | (c & 0x000000F8u) >> 3);
}

inline u16 A8R8G8B8toR5G6B5(u32 c)
{
    return static_cast<u16>((c & 0x00F80000u) >> 8 | (c & 0x0000FC00u) >> 5 | (c & 0x000000F8u) >> 3);
}

inline u32 A1R5G5B5toA8R8G8B8(u16 c)
{
    return ((c & 0x8000u) ? 0xFF000000u : 0u) | (c & 0x7C00u) << 9 | (c & 0x03E0u) << 6 | (c & 0x001Fu) << 3;
}

inline u32 R5G6B5toA8R8G8B8(u16 c)
{
    return 0xFF000000u | (c & 0xF800u) << 8 | (c & 0x07E0u) << 5 | (c & 0x001Fu) << 3;
}

inline u16 R5G6B5toA1R5G5B5(u16 c)
{
    return static_cast<u16>(0x8000u | (static_cast<u32>(c) >> 6) << 5 | (c & 0x001Fu));
}

// The alpha bit is dropped.
inline u16 A1R5G5B5toR5G6B5(u16 c)
{
    return static_cast<u16>((static_cast<u32>(c) >> 5) << 6 | (c & 0x001Fu));
}

inline u16 R8G8B8toA1R5G5B5(u8 r, u8 g, u8 b)
{
    return static_cast<u16>(0x8000u | static_cast<u32>(r >> 3) << 10 | static_cast<u32>(g >> 3) << 5 | (b >> 3));
}

class SColor {
public:
    SColor() = default;
    SColor(u32 packed) : color(packed) {}
    SColor(u32 a, u32 r, u32 g, u32 b)
        : color((a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu))
    {
    }

    u32 getAlpha() const { return color >> 24; }
    u32 getRed() const { return (color >> 16) & 0xFFu; }
    u32 getGreen() const { return (color >> 8) & 0xFFu; }
    u32 getBlue() const { return color & 0xFFu; }

    // Alpha below 255: the drivers switch blending on for such a colour.
    bool isTranslucent() const { return color < 0xFF000000u; }

    // Each channel becomes other * (1 - d) + this * d, truncated toward zero; d is kept to 0..1.
    SColor interpolate(const SColor& other, f32 d) const
    {
        if (!(d >= 0.0f))
            d = 0.0f;
        else if (d > 1.0f)
            d = 1.0f;
        const f32 inv = 1.0f - d;
        auto mix = [&](u32 mine, u32 theirs) { return static_cast<u32>(theirs * inv + mine * d); };
        return SColor(mix(getAlpha(), other.getAlpha()), mix(getRed(), other.getRed()),
                      mix(getGreen(), other.getGreen()), mix(getBlue(), other.getBlue()));
    }

    bool operator==(const SColor& other) const { return color == other.color; }
    bool operator!=(const SColor& other) const { return color != other.color; }

    u32 color = 0;
};

} // namespace video
} // namespace eng
