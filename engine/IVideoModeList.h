#pragma once

// The full-screen video modes of the screen and the desktop mode at start. The device holds
// one list and hands it out; a device with a normal window leaves it empty.

#include "engine/IReferenceCounted.h"
#include "engine/dimension2d.h"
#include "engine/engTypes.h"

namespace eng {
namespace video {

class IVideoModeList : public virtual IReferenceCounted {
public:
    // Number of listed modes.
    virtual s32 getVideoModeCount() const = 0;
    // Size of the i-th mode in ascending order; 0 x 0 for an index out of range.
    virtual core::dimension2d<u32> getVideoModeResolution(s32 modeNumber) const = 0;
    // Largest mode between the two sizes, else the one whose area is nearest to either.
    virtual core::dimension2d<u32> getVideoModeResolution(const core::dimension2d<u32>& minSize,
                                                          const core::dimension2d<u32>& maxSize) const = 0;
    // Bits per pixel of the i-th mode; 0 for an index out of range.
    virtual s32 getVideoModeDepth(s32 modeNumber) const = 0;
    virtual const core::dimension2d<u32>& getDesktopResolution() const = 0;
    virtual s32 getDesktopDepth() const = 0;
    virtual ~IVideoModeList() = default;
};

} // namespace video
} // namespace eng
