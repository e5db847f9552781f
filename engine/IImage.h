#pragma once

// A software image: a plain block of pixels in memory, row 0 at the top, rows packed without
// gaps. Images never touch the graphics hardware; textures are built from them. Created with
// one reference; the last drop deletes the image.

#include "engine/ECOLOR_FORMAT.h"
#include "engine/IReferenceCounted.h"
#include "engine/SColor.h"
#include "engine/dimension2d.h"
#include "engine/engTypes.h"
#include "engine/rect.h"
#include "engine/vector2d.h"

namespace eng {
namespace video {

class IImage : public virtual IReferenceCounted {
public:
    // The pixel block; nothing is actually locked and the image stays usable.
    virtual void* lock() = 0;
    virtual void unlock() = 0;
    virtual const core::dimension2d<u32>& getDimension() const = 0;
    virtual u32 getBitsPerPixel() const = 0;
    virtual u32 getBytesPerPixel() const = 0;
    // Pitch x height.
    virtual u32 getImageDataSizeInBytes() const = 0;
    // Width x height.
    virtual u32 getImageDataSizeInPixels() const = 0;
    // 0 outside the image or for a float format; otherwise the pixel as 0xAARRGGBB.
    virtual SColor getPixel(u32 x, u32 y) const = 0;
    // Ignored outside the image and for float formats; blend has no effect.
    virtual void setPixel(u32 x, u32 y, const SColor& color, bool blend = false) = 0;
    virtual ECOLOR_FORMAT getColorFormat() const = 0;
    virtual u32 getRedMask() const = 0;
    virtual u32 getGreenMask() const = 0;
    virtual u32 getBlueMask() const = 0;
    virtual u32 getAlphaMask() const = 0;
    // Bytes per row.
    virtual u32 getPitch() const = 0;
    // Nearest-neighbour copy into raw pixels; a pitch of 0 means packed rows.
    virtual void copyToScaling(void* target, u32 width, u32 height, ECOLOR_FORMAT format = CF_A8R8G8B8,
                               u32 pitch = 0) = 0;
    virtual void copyToScaling(IImage* target) = 0;
    virtual void copyTo(IImage* target, const core::vector2d<s32>& pos = core::vector2d<s32>(0, 0)) = 0;
    virtual void copyTo(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                        const core::rect<s32>* clipRect = nullptr) = 0;
    // Blends by the source alpha; a colour other than 0xFFFFFFFF modulates the source first.
    virtual void copyToWithAlpha(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                                 const SColor& color, const core::rect<s32>* clipRect = nullptr) = 0;
    // Averages boxes of source pixels into the target; bias is added to every channel.
    virtual void copyToScalingBoxFilter(IImage* target, s32 bias = 0, bool blend = false) = 0;
    virtual void fill(const SColor& color) = 0;
    virtual ~IImage() = default;

    // Properties of the pixel formats: bits per pixel (0 for an unknown format) and the
    // channel masks (0 for the float formats).
    static u32 getBitsPerPixelFromFormat(ECOLOR_FORMAT format);
    static u32 getRedMask(ECOLOR_FORMAT format);
    static u32 getGreenMask(ECOLOR_FORMAT format);
    static u32 getBlueMask(ECOLOR_FORMAT format);
    static u32 getAlphaMask(ECOLOR_FORMAT format);
};

} // namespace video
} // namespace eng
