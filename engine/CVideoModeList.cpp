/*
 * Keeps the display modes in one sorted array and answers queries on it by index or by size range.
 * Adding a mode re-sorts the array, and the range search relies on that order to prefer larger
 * modes. The desktop mode is stored apart and takes no part in the searches.
 */
#include "engine/CVideoModeList.h"

namespace eng {
namespace video {

void CVideoModeList::setDesktop(s32 depth, const core::dimension2d<u32>& size)
{
    m_desktop.Depth = depth;
    m_desktop.Size = size;
}

void CVideoModeList::addMode(const core::dimension2d<u32>& size, s32 depth)
{
    SVideoMode mode;
    mode.Size = size;
    mode.Depth = depth;
    // Equality covers size and depth, so 1024x768 at 16 bits and at 24 bits are two entries.
    for (u32 i = 0; i < m_videoModes.size(); ++i) {
        if (m_videoModes[i] == mode)
            return;
    }
    m_videoModes.pushBack(mode);
    // Sorting can shift entries, so a mode number obtained before an add may name another mode
    // afterwards.
    m_videoModes.sort();
}

s32 CVideoModeList::getVideoModeCount() const
{
    return static_cast<s32>(m_videoModes.size());
}

core::dimension2d<u32> CVideoModeList::getVideoModeResolution(s32 modeNumber) const
{
    if (modeNumber < 0 || modeNumber >= getVideoModeCount())
        return core::dimension2d<u32>(0, 0);
    return m_videoModes[modeNumber].Size;
}

core::dimension2d<u32> CVideoModeList::getVideoModeResolution(const core::dimension2d<u32>& minSize,
                                                              const core::dimension2d<u32>& maxSize) const
{
    // With one mode there is nothing to choose, and with none the lookup by number yields 0x0.
    // Past this point index 0 exists.
    if (m_videoModes.size() < 2)
        return getVideoModeResolution(0);

    s32 best = -1;
    // The loop runs on after a match, so the last fit in ascending order wins: for 640x480 to
    // 1280x1024, 1024x768 beats 800x600.
    for (u32 i = 0; i < m_videoModes.size(); ++i) {
        const core::dimension2d<u32>& size = m_videoModes[i].Size;
        if (size.width >= minSize.width && size.height >= minSize.height && size.width <= maxSize.width
            && size.height <= maxSize.height)
            best = static_cast<s32>(i);
    }
    if (best >= 0)
        return m_videoModes[best].Size;

    // No mode in the range: the one whose area is nearest to either bound, the first on ties.
    // Areas are taken in 64 bits so that large modes do not wrap.
    const u64 minArea = static_cast<u64>(minSize.width) * minSize.height;
    const u64 maxArea = static_cast<u64>(maxSize.width) * maxSize.height;
    u64 bestDistance = ~static_cast<u64>(0);
    best = 0;
    for (u32 i = 0; i < m_videoModes.size(); ++i) {
        const u64 area = static_cast<u64>(m_videoModes[i].Size.width) * m_videoModes[i].Size.height;
        const u64 toMin = area > minArea ? area - minArea : minArea - area;
        const u64 toMax = area > maxArea ? area - maxArea : maxArea - area;
        // For bounds 640x480 (307200) and 800x600 (480000), 320x240 is 230400 away and 1024x768 is
        // 306432 away, so 320x240 is taken.
        const u64 distance = toMin < toMax ? toMin : toMax;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<s32>(i);
        }
    }
    return m_videoModes[best].Size;
}

s32 CVideoModeList::getVideoModeDepth(s32 modeNumber) const
{
    if (modeNumber < 0 || modeNumber >= getVideoModeCount())
        return 0;
    return m_videoModes[modeNumber].Depth;
}

const core::dimension2d<u32>& CVideoModeList::getDesktopResolution() const
{
    return m_desktop.Size;
}

s32 CVideoModeList::getDesktopDepth() const
{
    return m_desktop.Depth;
}

} // namespace video
} // namespace eng
