#pragma once

// The video mode list of the device: modes kept sorted ascending (width, height, depth) without
// duplicates, and the desktop mode. The X11 device fills it while switching to full screen.

#include "engine/IVideoModeList.h"
#include "engine/array.h"

namespace eng {
namespace video {

class CVideoModeList : public IVideoModeList {
public:
    struct SVideoMode {
        core::dimension2d<u32> Size;
        s32 Depth = 0;

        bool operator==(const SVideoMode& other) const { return Size == other.Size && Depth == other.Depth; }
        bool operator<(const SVideoMode& other) const
        {
            if (Size.width != other.Size.width)
                return Size.width < other.Size.width;
            if (Size.height != other.Size.height)
                return Size.height < other.Size.height;
            return Depth < other.Depth;
        }
    };

    CVideoModeList() = default;

    void setDesktop(s32 depth, const core::dimension2d<u32>& size);
    // Adds a mode unless an equal one is listed; the list stays sorted.
    void addMode(const core::dimension2d<u32>& size, s32 depth);

    s32 getVideoModeCount() const override;
    core::dimension2d<u32> getVideoModeResolution(s32 modeNumber) const override;
    core::dimension2d<u32> getVideoModeResolution(const core::dimension2d<u32>& minSize,
                                                  const core::dimension2d<u32>& maxSize) const override;
    s32 getVideoModeDepth(s32 modeNumber) const override;
    const core::dimension2d<u32>& getDesktopResolution() const override;
    s32 getDesktopDepth() const override;

private:
    core::array<SVideoMode> m_videoModes;
    SVideoMode m_desktop;
};

} // namespace video
} // namespace eng
