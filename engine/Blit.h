#pragma once

// The software blitter: clips a rectangle of a source image (or a colour) against a
// destination image and runs the one routine of the table that fits the operation and the
// two formats.

#include "engine/engTypes.h"
#include "engine/rect.h"
#include "engine/vector2d.h"

namespace eng {

namespace video {
class IImage;
}

enum eBlitter {
    BLIT_END = 0,             // no operation; ends the table
    BLIT_COLOR,               // fill with a colour
    BLIT_COLOR_ALPHA,         // blend a colour over the destination
    BLIT_TEXTURE_COPY,        // copy and convert source pixels
    BLIT_TEXTURE_BLEND,       // blend source pixels by their alpha
    BLIT_TEXTURE_BLEND_COLOR, // modulate source pixels by a colour, then blend
};

// One clipped blit, handed to a routine. Rectangles are x0, y0, x1, y1 with x1, y1 exclusive.
struct SBlitJob {
    struct Rect {
        s32 x0, y0, x1, y1;
    };
    Rect Dest;
    Rect Source;
    u32 argb;
    const void* src;  // first source pixel; unset for the colour operations
    void* dst;        // first destination pixel
    u32 width;
    u32 height;
    u32 srcPitch;     // bytes; for the colour operations the row length in bytes
    u32 dstPitch;
    u32 srcPixelMul;  // bytes per pixel
    u32 dstPixelMul;
};

typedef void (*tExecuteBlit)(const SBlitJob* job);

struct blitterTable {
    eBlitter operation;
    s32 destFormat; // -1 any format, -2 the source's format
    s32 sourceFormat;
    tExecuteBlit func;
};

extern const blitterTable blitTable[];

// Returns 1 when a routine ran, 0 when there was none for the operation and formats or the
// clipped area was empty. Clips and the position may be null; source is null for the colour
// operations.
s32 Blit(eBlitter operation, video::IImage* dest, const core::rect<s32>* destClipping,
         const core::vector2d<s32>* destPos, video::IImage* source, const core::rect<s32>* sourceClipping, u32 argb);

} // namespace eng
