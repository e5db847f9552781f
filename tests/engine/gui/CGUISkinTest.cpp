/*
 * Draws single skin elements on a recording driver and compares the fills with expected colours
 * and rectangles. The skin builds its edges by painting ever smaller rectangles over each other,
 * so the order of the fills matters as much as their size, and changing it changes the picture.
 * The driver keeps adding to its list, which is why it is reset between two drawings in the same
 * test. No environment is needed, since skins are built directly from a type and a driver.
 */
#include "engine/gui/CGUISkin.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;
using video::SColor;

class CGUISkinTest : public ::testing::Test {
protected:
    void SetUp() override { m_driver = new ktest::CRecordingDriver(); }
    // Skins are locals of the test bodies and therefore gone by now, so the driver is released
    // after its users.
    void TearDown() override { m_driver->drop(); }

    // The fills recorded so far as (colour, rectangle, gradient).
    void expectFills(const std::vector<std::tuple<u32, rect<s32>, bool>>& expected)
    {
        // Stops before the loop can read past the shorter list. It returns only from this helper,
        // so the calling test goes on.
        ASSERT_EQ(expected.size(), m_driver->fills.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::get<0>(expected[i]), m_driver->fills[i].color.color);
            EXPECT_EQ(std::get<1>(expected[i]), m_driver->fills[i].rect);
            EXPECT_EQ(std::get<2>(expected[i]), m_driver->fills[i].gradient);
        }
    }

    ktest::CRecordingDriver* m_driver = nullptr;
};

TEST_F(CGUISkinTest, DerivedColours)
{
    struct SCase {
        const char* name;
        SColor got;
        u32 expected;
    };
    // The expected values can be worked out per channel. For light10, 0.9 * 255 and 0.1 * 255
    // truncate to 229 and 25, which make 254. For dark80 a colour channel falls to a fifth, 0x73 =
    // 115 to 23 = 0x17, while alpha rises from 0x65 to 0xE0. For mix, 0.6 * 50 + 0.4 * 210 = 114 =
    // 0x72.
    const SCase cases[] = {
        {"light10 of white is not white", CGUISkin::light10(SColor(0xFFFFFFFF)), 0xFEFEFEFE},
        {"light10 keeps 245", CGUISkin::light10(SColor(0xF5F5F5F5)), 0xF5F5F5F5},
        {"light20 of black", CGUISkin::light20(SColor(0x00000000)), 0x32323232},
        {"dark80 of the title colour", CGUISkin::dark80(SColor(0x65100E73)), 0xE0030217},
        {"mix of dark shadow and face", CGUISkin::mix(SColor(0x65323232), SColor(0x65D2D2D2)), 0x65727272},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.got.color);
    }
}

TEST_F(CGUISkinTest, TablesByTypeAndIgnoredIndices)
{
    CGUISkin metallic(EGST_WINDOWS_METALLIC, m_driver);
    CGUISkin other(EGST_UNKNOWN, m_driver);
    EXPECT_EQ(0x65100E73u, metallic.getColor(EGDC_ACTIVE_BORDER).color);
    EXPECT_EQ(0x80404040u, other.getColor(EGDC_ACTIVE_BORDER).color);
    EXPECT_EQ(30, metallic.getSize(EGDS_MENU_HEIGHT));
    EXPECT_EQ(28, other.getSize(EGDS_MENU_HEIGHT));
    EXPECT_EQ(0, metallic.getSize(EGDS_TEXT_DISTANCE_Y));
    EXPECT_STREQ(L"Ignore", other.getDefaultText(EGDT_MSG_BOX_IGNORE));

    // The casts force in indices 17 and 10; these two writes must leave the entries read below as
    // they are.
    metallic.setColor(static_cast<EGUI_DEFAULT_COLOR>(17), SColor(1));
    metallic.setSize(static_cast<EGUI_DEFAULT_SIZE>(10), 99);
    metallic.setColor(EGDC_WINDOW, SColor(0xFF123456));
    metallic.setSize(EGDS_BUTTON_WIDTH, 90);
    // A null text is stored as an empty string, so getDefaultText still returns something that can
    // be compared; the tag below behaves the same way.
    metallic.setDefaultText(EGDT_MSG_BOX_OK, nullptr);
    EXPECT_EQ(0xFF123456u, metallic.getColor(EGDC_WINDOW).color);
    EXPECT_EQ(90, metallic.getSize(EGDS_BUTTON_WIDTH));
    EXPECT_STREQ(L"", metallic.getDefaultText(EGDT_MSG_BOX_OK));
    EXPECT_EQ(0x65FFFFFFu, metallic.getColor(EGDC_3D_HIGH_LIGHT).color);

    EXPECT_STREQ(L"", metallic.getTag());
    metallic.setTag(L"KestruneSkin");
    EXPECT_STREQ(L"KestruneSkin", metallic.getTag());
    metallic.setTag(nullptr);
    EXPECT_STREQ(L"", metallic.getTag());
}

TEST_F(CGUISkinTest, RaisedAndPressedButtons)
{
    CGUISkin skin(EGST_WINDOWS_METALLIC, m_driver);
    const rect<s32> clip(0, 0, 50, 50);
    skin.draw3DButtonPaneStandard(nullptr, rect<s32>(10, 10, 90, 40), &clip);
    // Each fill leaves a one-pixel strip of the one before it. The second ends one pixel short at
    // the right and bottom, where the dark shadow stays; the third starts one pixel in, where the
    // highlight stays at the left and top; the fourth leaves the shadow inside the dark edge.
    expectFills({{0x65323232, {10, 10, 90, 40}, false},
                 {0x65FFFFFF, {10, 10, 89, 39}, false},
                 {0x65828282, {11, 11, 89, 39}, false},
                 {0x65D2D2D2, {11, 11, 88, 38}, true}});
    const ktest::SFill& face = m_driver->fills[3];
    EXPECT_EQ(0x65D2D2D2u, face.corners[1].color);
    // 0x65727272 is the mix of dark shadow and face worked out in DerivedColours, so the face
    // darkens from its own colour towards these corners.
    EXPECT_EQ(0x65727272u, face.corners[2].color);
    EXPECT_EQ(0x65727272u, face.corners[3].color);
    EXPECT_TRUE(face.clipped);
    EXPECT_EQ(clip, face.clip);

    m_driver->reset();
    CGUISkin classic(EGST_WINDOWS_CLASSIC, m_driver);
    classic.draw3DButtonPanePressed(nullptr, rect<s32>(10, 10, 90, 40));
    // The first two colours are swapped against the raised button, and the face starts at 12 and
    // not 11, which makes it look pushed in. The classic type paints that face in one colour, the
    // metallic one as a gradient.
    expectFills({{0x65FFFFFF, {10, 10, 90, 40}, false},
                 {0x65323232, {10, 10, 89, 39}, false},
                 {0x65828282, {11, 11, 89, 39}, false},
                 {0x65D2D2D2, {12, 12, 89, 39}, false}});

    m_driver->reset();
    CGUISkin burning(EGST_BURNING_SKIN, m_driver);
    burning.draw3DButtonPaneStandard(nullptr, rect<s32>(10, 10, 90, 40), &clip);
    ASSERT_EQ(5u, m_driver->fills.size()); // a filled, not flat sunken pane one pixel larger
    EXPECT_EQ(rect<s32>(9, 9, 91, 41), m_driver->fills[0].rect);
    // The clip rectangle was passed in, yet the first fill of the enlarged pane is drawn without
    // it.
    EXPECT_FALSE(m_driver->fills[0].clipped);
    EXPECT_EQ(CGUISkin::light10(burning.getColor(EGDC_WINDOW)), m_driver->fills[4].color);
}

TEST_F(CGUISkinTest, SunkenPanes)
{
    CGUISkin skin(EGST_WINDOWS_METALLIC, m_driver);
    // A flat pane is four separate one-pixel edges and nothing inside, so with the last flag false
    // the blue background does not appear.
    skin.draw3DSunkenPane(nullptr, SColor(0xFF0000FF), true, false, rect<s32>(0, 0, 20, 10));
    expectFills({{0x65828282, {0, 0, 20, 1}, false},
                 {0x65828282, {0, 0, 1, 10}, false},
                 {0x65FFFFFF, {19, 0, 20, 10}, false},
                 {0x65FFFFFF, {0, 9, 20, 10}, false}});
    m_driver->reset();
    skin.draw3DSunkenPane(nullptr, SColor(0xFF0000FF), false, false, rect<s32>(0, 0, 20, 10));
    // A pane that is not flat paints nested rectangles and ends with the background, here blue,
    // even though the last flag is false.
    expectFills({{0x65828282, {0, 0, 19, 9}, false},
                 {0x65D2D2D2, {1, 1, 19, 9}, false},
                 {0x65323232, {1, 1, 18, 8}, false},
                 {0xFF0000FF, {2, 2, 18, 8}, false}});
    m_driver->reset();
    skin.draw3DSunkenPane(nullptr, SColor(0xFF0000FF), false, true, rect<s32>(0, 0, 20, 10));
    // The last flag puts one more fill, in the highlight colour, in front of the four seen above.
    EXPECT_EQ(5u, m_driver->fills.size());
    EXPECT_EQ(0x65FFFFFFu, m_driver->fills[0].color.color);
}

TEST_F(CGUISkinTest, WindowBodyAnswersTitleBar)
{
    CGUISkin skin(EGST_WINDOWS_METALLIC, m_driver);
    const rect<s32> r(100, 50, 300, 200);
    // The title bar's rectangle is returned even when the bar is not drawn, so a caller can place
    // its caption and buttons from it in both cases.
    EXPECT_EQ(rect<s32>(102, 52, 298, 69), skin.draw3DWindowBackground(nullptr, false, SColor(0xFF0000FF), r));
    EXPECT_EQ(7u, m_driver->fills.size()); // frame and body only
    const ktest::SFill& body = m_driver->fills[6];
    EXPECT_EQ(rect<s32>(101, 51, 298, 198), body.rect);
    EXPECT_EQ(0x65828282u, body.corners[3].color); // only the lower-right corner darkens

    m_driver->reset();
    skin.draw3DWindowBackground(nullptr, true, SColor(0x65100E73), r);
    ASSERT_EQ(8u, m_driver->fills.size());
    const ktest::SFill& title = m_driver->fills[7];
    EXPECT_EQ(rect<s32>(102, 52, 298, 69), title.rect);
    EXPECT_EQ(0x65100E73u, title.corners[0].color);
    // This is dark80 of the title colour, as in DerivedColours; corners 0 and 2 keep the plain
    // colour, so the bar fades from one side to the other.
    EXPECT_EQ(0xE0030217u, title.corners[1].color);
    EXPECT_EQ(0x65100E73u, title.corners[2].color);

    CGUISkin driverless(EGST_WINDOWS_METALLIC, nullptr);
    // Without a driver nothing can be drawn, and the rectangle comes back unchanged.
    EXPECT_EQ(r, driverless.draw3DWindowBackground(nullptr, true, SColor(0), r));
}

TEST_F(CGUISkinTest, TabsMenusAndToolBars)
{
    CGUISkin skin(EGST_WINDOWS_METALLIC, m_driver);
    skin.draw3DTabButton(nullptr, true, rect<s32>(0, 0, 40, 20));
    // Copied because the reset below empties the driver's list. The comparison shows that active
    // and inactive tabs are drawn alike.
    const std::vector<ktest::SFill> active = m_driver->fills;
    m_driver->reset();
    skin.draw3DTabButton(nullptr, false, rect<s32>(0, 0, 40, 20));
    ASSERT_EQ(active.size(), m_driver->fills.size());
    for (size_t i = 0; i < active.size(); ++i) {
        EXPECT_EQ(active[i].rect, m_driver->fills[i].rect);
        EXPECT_EQ(active[i].color, m_driver->fills[i].color);
    }

    m_driver->reset();
    skin.draw3DTabBody(nullptr, true, true, rect<s32>(0, 0, 100, 100));
    ASSERT_EQ(4u, m_driver->fills.size());
    // The body begins 32 px below the top of the given rectangle. The inside starts at that same
    // height, so no line is drawn between it and the tab buttons.
    EXPECT_EQ(rect<s32>(0, 32, 1, 100), m_driver->fills[0].rect);
    EXPECT_EQ(rect<s32>(1, 32, 99, 99), m_driver->fills[3].rect);

    m_driver->reset();
    skin.draw3DToolBar(nullptr, rect<s32>(0, 0, 100, 30));
    ASSERT_EQ(2u, m_driver->fills.size());
    // One line along the bottom, and the bar itself fills the 29 rows above it without
    // overlapping.
    EXPECT_EQ(rect<s32>(0, 29, 100, 30), m_driver->fills[0].rect);
    EXPECT_EQ(rect<s32>(0, 0, 100, 29), m_driver->fills[1].rect);

    m_driver->reset();
    skin.draw3DMenuPane(nullptr, rect<s32>(0, 0, 100, 30));
    EXPECT_EQ(7u, m_driver->fills.size());
    EXPECT_EQ(rect<s32>(1, 1, 98, 28), m_driver->fills[6].rect);
}

} // namespace
