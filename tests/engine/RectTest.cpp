/*
 * Compares rectangles, built from corners or from a corner and a size, with results written out by
 * hand. Each edge belongs to the rectangle in point tests, while width and height stay the plain
 * difference of the corners.
 */
#include "engine/rect.h"

#include <gtest/gtest.h>

namespace {

using eng::core::dimension2d;
using eng::core::rect;
using eng::core::vector2d;

typedef rect<int> R;

TEST(RectTest, ConstructionAndSize)
{
    // The size is added to the corner: 3 + 10 = 13 and 4 + 20 = 24.
    R a(vector2d<int>(3, 4), dimension2d<unsigned int>(10, 20));
    EXPECT_EQ(a, R(3, 4, 13, 24));
    EXPECT_EQ(a.getWidth(), 10);
    EXPECT_EQ(a.getHeight(), 20);
    EXPECT_EQ(a.getSize(), dimension2d<int>(10, 20));
    EXPECT_EQ(dimension2d<unsigned int>(7, 6).getArea(), 42u);
    EXPECT_EQ(dimension2d<int>(dimension2d<unsigned int>(7, 6)), dimension2d<int>(7, 6));
}

TEST(RectTest, ClipTo)
{
    // Without overlap the result shrinks to an empty rectangle on a corner instead of turning
    // inside out, so isValid still holds; 50..60 clipped to 0..40 becomes 40..40.
    struct Case {
        R r, clip, expected;
    } cases[] = {
        {R(10, 10, 20, 20), R(30, 30, 40, 40), R(20, 20, 20, 20)},
        {R(0, 0, 100, 50), R(10, -5, 60, 40), R(10, 0, 60, 40)},
        {R(50, 50, 60, 60), R(0, 0, 40, 40), R(40, 40, 40, 40)},
        {R(0, 0, 10, 10), R(-5, -5, 20, 20), R(0, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.upperLeft.x << "," << c.r.upperLeft.y);
        R r = c.r;
        r.clipTo(c.clip);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(r.isValid());
    }
}

TEST(RectTest, PointsValidityAndMoving)
{
    R r(10, 10, 20, 20);
    EXPECT_TRUE(r.containsPoint(vector2d<int>(20, 20)));
    EXPECT_TRUE(r.containsPoint(vector2d<int>(10, 10)));
    EXPECT_FALSE(r.containsPoint(vector2d<int>(21, 20)));
    EXPECT_FALSE(r.containsPoint(vector2d<int>(15, 9)));
    // Equal edges pass as valid; a left edge of 5 beyond a right edge of 4 does not.
    EXPECT_FALSE(R(5, 0, 4, 10).isValid());
    EXPECT_TRUE(R(5, 0, 5, 10).isValid());
    EXPECT_EQ(r + vector2d<int>(-3, 5), R(7, 15, 17, 25));
    r += vector2d<int>(1, 2);
    EXPECT_EQ(r, R(11, 12, 21, 22));
    vector2d<int> v(1, 2);
    v += vector2d<int>(3, 4);
    EXPECT_EQ(v, vector2d<int>(4, 6));
}

} // namespace
