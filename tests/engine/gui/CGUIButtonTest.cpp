/*
 * Checks the standard button and the check box without a screen: a recording driver keeps the
 * fills, text batches and images drawn, and a game receiver keeps the events that climb past the
 * root. Input is mostly posted through the environment, which routes it by focus and pointer
 * position as it would for a device. Where routing would pick another element, a test calls
 * OnEvent on the widget itself. Drawing tests reset the driver first, so that the recorded lists
 * hold one pass only.
 */
#include "engine/gui/CGUIButton.h"
#include "engine/gui/CGUICheckBox.h"

#include "engine/gui/CGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"

namespace {

using namespace eng;
using namespace eng::gui;
using core::rect;
using ktest::Key;
using ktest::Mouse;

// Key codes the button answers to; code 65 in the key table stands for one it ignores.
constexpr u32 Enter = 13;
constexpr u32 Space = 32;

// A button (or check box) on the root at (100, 100) - (200, 130); what reaches the game is
// what the widget reported to its parent, the root.
class CGUIButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_driver = new ktest::CRecordingDriver();
        m_env = static_cast<CGUIEnvironment*>(createGUIEnvironment(nullptr, m_driver, nullptr));
        // Events nobody in the element tree takes end up here, so the receiver must exist as long
        // as the environment does. It is a member, and TearDown drops the environment before
        // members are destroyed.
        m_env->setUserEventReceiver(&m_game);
        m_button = m_env->addButton(m_area, nullptr, 1, L"Go");
    }
    void TearDown() override
    {
        // The environment goes first, because it works with the driver.
        m_env->drop();
        m_driver->drop();
    }

    void post(const SEvent& event) { m_env->postEventFromUser(event); }
    void click(s32 x, s32 y)
    {
        post(Mouse(MK_LEFT_DOWN, x, y));
        post(Mouse(MK_LEFT_UP, x, y));
    }
    // Counts reports from whichever element sent them; the click test also checks that the sender
    // is the button.
    size_t clicks() const { return m_game.callersOf(EGET_BUTTON_CLICKED).size(); }

    const rect<s32> m_area = rect<s32>(100, 100, 200, 130);
    ktest::CRecordingDriver* m_driver = nullptr;
    CGUIEnvironment* m_env = nullptr;
    ktest::CGameReceiver m_game;
    IGUIButton* m_button = nullptr;
};

TEST_F(CGUIButtonTest, MouseClickReportsOnceOnRelease)
{
    post(Mouse(MK_LEFT_DOWN, 150, 115));
    // A press alone marks the button and takes the focus. The release undoes both and sends the
    // report.
    EXPECT_TRUE(m_button->isPressed());
    EXPECT_TRUE(m_env->hasFocus(m_button));
    EXPECT_EQ(0u, clicks());
    post(Mouse(MK_LEFT_UP, 150, 115));
    EXPECT_FALSE(m_button->isPressed());
    EXPECT_FALSE(m_env->hasFocus(m_button));
    EXPECT_EQ(std::vector<IGUIElement*>{m_button}, m_game.callersOf(EGET_BUTTON_CLICKED));

    // A release without a press reports nothing.
    post(Mouse(MK_LEFT_UP, 150, 115));
    // The count is still that of the first click.
    EXPECT_EQ(1u, clicks());
}

TEST_F(CGUIButtonTest, KeySequences)
{
    struct SCase {
        const char* name;
        bool push;
        std::vector<std::pair<u32, bool>> keys; // key, pressed
        size_t clicks;
        bool pressedAfter;
    };
    // Either key may end what the other began. In push mode the press flips the state and the
    // release reports only if the button is now on: in the last row the first pair switches on and
    // reports, the second switches off silently, which gives one click in all.
    const SCase cases[] = {
        {"Enter down and up", false, {{Enter, true}, {Enter, false}}, 1, false},
        {"Enter down, space up", false, {{Enter, true}, {Space, false}}, 1, false},
        {"release alone", false, {{Enter, false}}, 0, false},
        {"other keys", false, {{65, true}, {65, false}}, 0, false},
        {"push: on and report", true, {{Enter, true}, {Enter, false}}, 1, true},
        {"push: on, then off without report", true, {{Enter, true}, {Enter, false}, {Enter, true}, {Enter, false}},
         1, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one button, so events and state left by the row before are cleared.
        m_game.seen.clear();
        m_button->setPressed(false);
        m_button->setIsPushButton(c.push);
        for (const auto& k : c.keys) {
            m_env->setFocus(m_button); // a reported release gives the focus up
            post(Key(k.first, k.second));
        }
        EXPECT_EQ(c.clicks, clicks());
        EXPECT_EQ(c.pressedAfter, m_button->isPressed());
    }
}

TEST_F(CGUIButtonTest, PushButtonTogglesOnReleaseInside)
{
    m_button->setIsPushButton(true);
    // With the mouse a push button changes on release, and both directions are reported: two
    // clicks, two events.
    click(150, 115);
    EXPECT_TRUE(m_button->isPressed());
    click(150, 115);
    EXPECT_FALSE(m_button->isPressed());
    EXPECT_EQ(2u, clicks());

    // Pressed inside, released outside under the capture of nobody: the release reaches the
    // element under the pointer, not the button; a release that does reach it outside changes nothing.
    post(Mouse(MK_LEFT_DOWN, 150, 115));
    // Called directly, because posting it would send it to whatever lies at (300, 300).
    m_button->OnEvent(Mouse(MK_LEFT_UP, 300, 300));
    EXPECT_FALSE(m_button->isPressed());
    EXPECT_EQ(2u, clicks());
}

TEST_F(CGUIButtonTest, PressOutsideWhileFocusedGivesFocusUp)
{
    m_env->setFocus(m_button);
    // False means the button did not take the press, though it did let go of the focus.
    EXPECT_FALSE(m_button->OnEvent(Mouse(MK_LEFT_DOWN, 10, 10)));
    EXPECT_FALSE(m_env->hasFocus(m_button));
    EXPECT_FALSE(m_button->isPressed());

    // Losing the focus un-presses a normal button.
    post(Mouse(MK_LEFT_DOWN, 150, 115));
    m_env->setFocus(nullptr);
    EXPECT_FALSE(m_button->isPressed());
}

TEST_F(CGUIButtonTest, DisabledButtonPassesClicksAndDrawsGreyCaption)
{
    m_button->setEnabled(false);
    // The root answers false for input that climbs to it, so the device hands it to the game.
    EXPECT_FALSE(m_env->postEventFromUser(Mouse(MK_LEFT_DOWN, 150, 115)));
    EXPECT_FALSE(m_env->postEventFromUser(Mouse(MK_LEFT_UP, 150, 115)));
    EXPECT_FALSE(m_button->isPressed());
    EXPECT_EQ(0u, clicks());

    // Clears earlier recordings, so that batch 0 is the caption of this drawing.
    m_driver->reset();
    m_env->drawAll();
    ASSERT_EQ(1u, m_driver->batches.size());
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_GRAY_TEXT), m_driver->batches[0].color);

    m_button->setEnabled(true);
    // Set by code, not by a click, so no event is involved.
    m_button->setPressed(true);
    m_driver->reset();
    m_env->drawAll();
    ASSERT_EQ(1u, m_driver->batches.size());
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_BUTTON_TEXT), m_driver->batches[0].color);
    // The pressed pane comes first: highlight over the whole rectangle.
    EXPECT_EQ(m_env->getSkin()->getColor(EGDC_3D_HIGH_LIGHT), m_driver->fills[0].color);
    // "Go" is 12 x 10; centred in (100, 102) - (200, 130): x 144, y 111.
    EXPECT_EQ(core::vector2d<s32>(144, 111), m_driver->batches[0].pos);
}

TEST_F(CGUIButtonTest, ImageAlsoServesAsPressedImageUntilOneIsSet)
{
    CGUIButton* button = static_cast<CGUIButton*>(m_button);
    video::ITexture* a = m_driver->addTexture(core::dimension2d<u32>(8, 8), "a");
    video::ITexture* b = m_driver->addTexture(core::dimension2d<u32>(8, 8), "b");
    ASSERT_NE(nullptr, a);
    // Counts are compared with this starting value, since the driver may hold references of its
    // own.
    const int before = a->getReferenceCount();
    button->setImage(a);
    EXPECT_EQ(before + 2, a->getReferenceCount()); // as image and as pressed image
    // Replaces the borrowed pressed picture, so one of the two references to the first texture
    // goes.
    button->setPressedImage(b);
    EXPECT_EQ(before + 1, a->getReferenceCount());
    // The last reference to the first texture goes here; nothing of it may remain in the button.
    button->setImage(b);
    EXPECT_EQ(before, a->getReferenceCount());
    button->setImage(nullptr);
    button->setPressedImage(nullptr);
}

TEST_F(CGUIButtonTest, PicturesAreCentredAndShiftWhenPressedWithTheSameTexture)
{
    video::ITexture* a = m_driver->addTexture(core::dimension2d<u32>(8, 8), "a");
    video::ITexture* b = m_driver->addTexture(core::dimension2d<u32>(8, 8), "b");
    struct SCase {
        const char* name;
        bool pressed;
        bool ownPressedImage;
        core::vector2d<s32> pos;
        const video::ITexture* texture;
    };
    // The button's middle is (150, 115), so a picture of 8 x 8 starts at (146, 111). Pressing
    // moves it by one pixel each way, but only while both states show the same texture.
    const SCase cases[] = {
        {"normal", false, false, {146, 111}, a},
        {"pressed with the same picture", true, false, {147, 112}, a},
        {"pressed with a picture of its own", true, true, {146, 111}, b},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each row, so that a pressed picture set in one row can't carry over to
        // another.
        CGUIButton* button = new CGUIButton(m_env, m_env->getRootGUIElement(), 9, m_area);
        button->setImage(a, rect<s32>(0, 0, 8, 8));
        if (c.ownPressedImage)
            button->setPressedImage(b, rect<s32>(0, 0, 8, 8));
        button->setPressed(c.pressed);
        m_driver->reset();
        // Draws this button alone; the fixture's button occupies the same place and would add to
        // the recordings.
        button->draw();
        ASSERT_EQ(1u, m_driver->images.size());
        EXPECT_EQ(c.pos, m_driver->images[0].pos);
        EXPECT_EQ(c.texture, m_driver->images[0].texture);
        // Takes the button off the root, then gives back the reference from its creation.
        button->remove();
        button->drop();
    }
}

// Reuses the button fixture's driver, environment and receiver, and puts a check box where the
// button was.
class CGUICheckBoxTest : public CGUIButtonTest {
protected:
    void SetUp() override
    {
        CGUIButtonTest::SetUp();
        // The button would overlap the check box and could take its clicks. Tests of this class
        // must not use m_button after this.
        m_button->remove();
        m_box = m_env->addCheckBox(false, rect<s32>(100, 100, 200, 125), nullptr, 2, L"Option");
    }
    size_t changes() const { return m_game.callersOf(EGET_CHECKBOX_CHANGED).size(); }
    IGUICheckBox* m_box = nullptr;
};

TEST_F(CGUICheckBoxTest, ClickFlipsAndReportsEvenWhenDisabled)
{
    click(150, 110);
    EXPECT_TRUE(m_box->isChecked());
    EXPECT_EQ(1u, changes());
    // Disabling does not stop the check box: the next click flips it back and reports again.
    m_box->setEnabled(false);
    click(150, 110);
    EXPECT_FALSE(m_box->isChecked());
    EXPECT_EQ(2u, changes());
    m_box->setChecked(true);
    // Changing the state by code sends no event, so the game hears of user clicks only.
    EXPECT_EQ(2u, changes());

    // A release alone, and focus loss between press and release, flip nothing.
    post(Mouse(MK_LEFT_UP, 150, 110));
    post(Mouse(MK_LEFT_DOWN, 150, 110));
    m_env->setFocus(nullptr);
    post(Mouse(MK_LEFT_UP, 150, 110));
    // A flip needs a press and a release with the focus kept in between. The first release has no
    // press, and the second comes after the focus was taken away.
    EXPECT_TRUE(m_box->isChecked());
    EXPECT_EQ(2u, changes());

    // Without a parent nothing flips.
    CGUICheckBox* orphan = new CGUICheckBox(false, m_env, nullptr, 3, rect<s32>(0, 0, 10, 10));
    // Sent directly, as an element outside the tree gets nothing from the environment.
    orphan->OnEvent(Mouse(MK_LEFT_DOWN, 5, 5));
    orphan->OnEvent(Mouse(MK_LEFT_UP, 5, 5));
    // Press and release were both inside, so the missing parent is what prevents the flip.
    EXPECT_FALSE(orphan->isChecked());
    orphan->drop();
}

TEST_F(CGUICheckBoxTest, BoxPlacementAndMark)
{
    m_box->setChecked(true);
    m_driver->reset();
    m_env->drawAll();
    ASSERT_FALSE(m_driver->fills.empty());
    // (25 - 18) / 2 = 3: the 18 x 18 box at (100, 103).
    EXPECT_EQ(rect<s32>(100, 103, 118, 121), m_driver->fills[0].rect);
    // The mark is drawn first, as a single glyph, and the caption second; the checks below rely on
    // that order.
    ASSERT_EQ(2u, m_driver->batches.size());
    EXPECT_EQ(std::vector<s32>{0x109 - 32}, m_driver->batches[0].indices);
    // 100 + 18 + 5 = 123: the box's width and a gap of 5 pixels after the left edge.
    EXPECT_EQ(123, m_driver->batches[1].pos.x); // caption 18 + 5 to the right
}

} // namespace
