#pragma once

// Stateless pixel converters: row converters between the integer pixel formats, a dispatcher
// for a pair of formats, and the image converters that turn BMP pixel rows into image pixels.
// Row converters take a pixel count; a count of 0 or less does nothing. Multi-byte pixels are
// native little-endian words; the buffers need no particular alignment.

#include "engine/ECOLOR_FORMAT.h"
#include "engine/engTypes.h"

namespace eng {
namespace video {

class CColorConverter {
public:
    // Image converters: width x height pixels; linepad is the padding in bytes after each
    // source row; with flip the first source row becomes the last target row. Target rows
    // are packed. A null buffer (or palette) does nothing.
    static void convert1BitTo16Bit(const u8* in, s16* out, s32 width, s32 height, s32 linepad = 0, bool flip = false);
    static void convert4BitTo16Bit(const u8* in, s16* out, s32 width, s32 height, const s32* palette, s32 linepad = 0,
                                   bool flip = false);
    static void convert8BitTo16Bit(const u8* in, s16* out, s32 width, s32 height, const s32* palette, s32 linepad = 0,
                                   bool flip = false);
    static void convert16BitTo16Bit(const s16* in, s16* out, s32 width, s32 height, s32 linepad = 0,
                                    bool flip = false);
    // in may equal out when flip is false.
    static void convert24BitTo24Bit(const u8* in, u8* out, s32 width, s32 height, s32 linepad = 0, bool flip = false,
                                    bool bgr = false);
    static void convert32BitTo32Bit(const s32* in, s32* out, s32 width, s32 height, s32 linepad = 0,
                                    bool flip = false);

    // Nearest-neighbour scaling of an A1R5G5B5 image into 32-bit pixels; an opaque source
    // pixel gets alpha 0x80, a transparent one 0.
    static void convert16bitToA8R8G8B8andResize(const s16* in, s32* out, s32 newWidth, s32 newHeight,
                                                s32 currentWidth, s32 currentHeight);

    static void convert_A1R5G5B5toR8G8B8(const void* sP, s32 sN, void* dP); // writes blue first
    static void convert_A1R5G5B5toB8G8R8(const void* sP, s32 sN, void* dP); // writes red first
    static void convert_A1R5G5B5toA8R8G8B8(const void* sP, s32 sN, void* dP);
    static void convert_A1R5G5B5toA1R5G5B5(const void* sP, s32 sN, void* dP);
    static void convert_A1R5G5B5toR5G6B5(const void* sP, s32 sN, void* dP);

    static void convert_A8R8G8B8toR8G8B8(const void* sP, s32 sN, void* dP);
    static void convert_A8R8G8B8toB8G8R8(const void* sP, s32 sN, void* dP);
    static void convert_A8R8G8B8toA8R8G8B8(const void* sP, s32 sN, void* dP);
    static void convert_A8R8G8B8toA1R5G5B5(const void* sP, s32 sN, void* dP);
    static void convert_A8R8G8B8toR5G6B5(const void* sP, s32 sN, void* dP);
    static void convert_A8R8G8B8toR3G3B2(const void* sP, s32 sN, void* dP);

    static void convert_R8G8B8toR8G8B8(const void* sP, s32 sN, void* dP);
    static void convert_R8G8B8toA8R8G8B8(const void* sP, s32 sN, void* dP);
    static void convert_R8G8B8toA1R5G5B5(const void* sP, s32 sN, void* dP);
    static void convert_R8G8B8toR5G6B5(const void* sP, s32 sN, void* dP);

    static void convert_B8G8R8toA8R8G8B8(const void* sP, s32 sN, void* dP);
    // Blue, green, red bytes to opaque A1R5G5B5: what convert_R8G8B8toA1R5G5B5 makes of them in red,
    // green, blue order.
    static void convert_B8G8R8toA1R5G5B5(const void* sP, s32 sN, void* dP);
    static void convert_B8G8R8A8toA8R8G8B8(const void* sP, s32 sN, void* dP);

    static void convert_R5G6B5toR5G6B5(const void* sP, s32 sN, void* dP);
    static void convert_R5G6B5toR8G8B8(const void* sP, s32 sN, void* dP);
    static void convert_R5G6B5toB8G8R8(const void* sP, s32 sN, void* dP);
    static void convert_R5G6B5toA8R8G8B8(const void* sP, s32 sN, void* dP);
    static void convert_R5G6B5toA1R5G5B5(const void* sP, s32 sN, void* dP);

    // Converts sN pixels between two of the formats 0-3; any other format leaves the target
    // untouched.
    static void convert_viaFormat(const void* sP, ECOLOR_FORMAT sF, s32 sN, void* dP, ECOLOR_FORMAT dF);
};

} // namespace video
} // namespace eng
