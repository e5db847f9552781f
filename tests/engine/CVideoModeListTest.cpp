/*
 * Checks a list of video modes that stays sorted and free of duplicates, and its two ways of
 * looking up a resolution: by index, and by a minimum and maximum size. Most tests share three
 * modes that are added out of order, so the expected indices depend on the sorting. The desktop
 * mode is set and read separately and starts as zero.
 */
#include "engine/CVideoModeList.h"

#include <gtest/gtest.h>

namespace {

using eng::core::dimension2d;
using eng::video::CVideoModeList;
typedef dimension2d<eng::u32> Size;

void AddThreeModes(CVideoModeList& list)
{
    list.addMode(Size(1024, 768), 24);
    list.addMode(Size(640, 480), 24);
    list.addMode(Size(800, 600), 24);
}

TEST(CVideoModeListTest, KeepsModesSortedAndUnique)
{
    CVideoModeList list;
    list.addMode(Size(800, 600), 24);
    list.addMode(Size(800, 600), 24);
    EXPECT_EQ(1, list.getVideoModeCount());
    list.addMode(Size(800, 600), 16);
    // Depth is part of a mode's identity and breaks ties between equal sizes, so the 16-bit mode
    // added last comes out at index 0.
    ASSERT_EQ(2, list.getVideoModeCount());
    EXPECT_EQ(16, list.getVideoModeDepth(0));
    EXPECT_EQ(24, list.getVideoModeDepth(1));

    CVideoModeList three;
    AddThreeModes(three);
    const Size expected[] = {Size(640, 480), Size(800, 600), Size(1024, 768)};
    ASSERT_EQ(3, three.getVideoModeCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expected[i], three.getVideoModeResolution(i)) << i;
}

TEST(CVideoModeListTest, OutOfRangeIndexGivesZero)
{
    CVideoModeList list;
    AddThreeModes(list);
    EXPECT_EQ(Size(0, 0), list.getVideoModeResolution(-1));
    // With three modes the valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(Size(0, 0), list.getVideoModeResolution(3));
    EXPECT_EQ(0, list.getVideoModeDepth(-1));
    EXPECT_EQ(0, list.getVideoModeDepth(3));
}

TEST(CVideoModeListTest, BestModeBetweenTwoSizes)
{
    struct Row {
        Size minSize, maxSize, expected;
    };
    // Both 640x480 and 800x600 fit the second range, and the larger one wins. When nothing fits,
    // the mode with the closest area is returned, so a request far too small gets the smallest
    // mode and one far too large gets the biggest.
    const Row rows[] = {
        {Size(700, 500), Size(1100, 800), Size(1024, 768)}, // largest inside the range
        {Size(600, 400), Size(900, 700), Size(800, 600)},
        {Size(100, 100), Size(200, 200), Size(640, 480)},   // none inside: nearest area
        {Size(2000, 2000), Size(4000, 4000), Size(1024, 768)},
    };
    CVideoModeList list;
    AddThreeModes(list);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.minSize.width);
        EXPECT_EQ(row.expected, list.getVideoModeResolution(row.minSize, row.maxSize));
    }

    // Only an empty list yields 0x0. A single mode is returned even when it lies far outside the
    // range.
    CVideoModeList empty;
    EXPECT_EQ(Size(0, 0), empty.getVideoModeResolution(Size(1, 1), Size(10, 10)));
    CVideoModeList one;
    one.addMode(Size(320, 200), 8);
    EXPECT_EQ(Size(320, 200), one.getVideoModeResolution(Size(1, 1), Size(10, 10)));
}

TEST(CVideoModeListTest, DesktopStartsZero)
{
    CVideoModeList list;
    EXPECT_EQ(Size(0, 0), list.getDesktopResolution());
    EXPECT_EQ(0, list.getDesktopDepth());
    // Depth comes first here, the reverse of addMode().
    list.setDesktop(24, Size(1920, 1080));
    EXPECT_EQ(Size(1920, 1080), list.getDesktopResolution());
    EXPECT_EQ(24, list.getDesktopDepth());
}

} // namespace
