#pragma once

// Pixel formats of images and textures. Only the four integer formats 0-3 have pixel
// operations; the float formats exist only as texture formats.

namespace eng {
namespace video {

enum ECOLOR_FORMAT {
    CF_A1R5G5B5 = 0, // 16 bits: alpha bit 15, red 10-14, green 5-9, blue 0-4
    CF_R5G6B5,       // 16 bits: red 11-15, green 5-10, blue 0-4
    CF_R8G8B8,       // 3 bytes in memory order red, green, blue
    CF_A8R8G8B8,     // 32-bit word 0xAARRGGBB
    CF_R16F,
    CF_RG16F,
    CF_RGBA16F,
    CF_R32F,
    CF_RG32F,
    CF_RGBA32F
};

} // namespace video
} // namespace eng
