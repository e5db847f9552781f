/*
 * Exercises an option group through simulated mouse input, a hand-built key event and a captured
 * frame. Each test starts from the fixture's three options, acts on them, then reads the result in
 * three places: the group's own state, the events its recording parent received, and pixels of the
 * drawn screen. Mouse positions are screen coordinates, so an option's square starts at the
 * group's corner plus the option's offset.
 */
#include "engine/gui-ext/CGUIOptionGroup.h"

#include <gtest/gtest.h>

#include "common/GuiTestDevice.h"

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// Three options at (10, 10), (10, 40), (10, 70) in a group at (100, 100): squares of 18 pixels.
class CGUIOptionGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(gui.open(reason)) << reason;
        parent = new ktest::CRecordingParent(gui.env, gui.env->getRootGUIElement(), core::rect<s32>(0, 0, 800, 600));
        parent->drop();
        // The fixture keeps its creation reference to the group, unlike the parent, which it drops
        // at once; TearDown gives that reference back.
        group = new CGUIOptionGroup(false, gui.env, parent, 21, core::rect<s32>(100, 100, 300, 200));
        group->addButton(L"Alpha", true, core::vector2d<s32>(10, 10));
        group->addButton(L"Beta", true, core::vector2d<s32>(10, 40));
        group->addButton(nullptr, false, core::vector2d<s32>(10, 70));
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, and then no group exists yet.
        if (group)
            group->drop();
    }
    int changes() const { return parent->count(EGET_CHECKBOX_CHANGED, group); }

    CGuiTestDevice gui;
    ktest::CRecordingParent* parent = nullptr;
    CGUIOptionGroup* group = nullptr;
};

TEST_F(CGUIOptionGroupTest, ClickChecksOneOption)
{
    EXPECT_TRUE(group->hasGameLook());
    EXPECT_EQ(EGUIET_OPTION_GROUP, group->getType());
    EXPECT_EQ(0, group->getChecked()) << "both added checked: the first counts";
    // Beta's square covers x 110 to 127 and y 140 to 157: 100 + 10 and 100 + 40, each 18 pixels
    // long.
    gui.press(115, 145);
    gui.release(115, 145);
    EXPECT_EQ(1, group->getChecked());
    EXPECT_FALSE(group->isChecked(0));
    EXPECT_TRUE(group->isChecked(1));
    EXPECT_EQ(1, changes());
    gui.click(115, 145);
    EXPECT_EQ(2, changes()) << "clicking the checked option reports again";
    // The square's far edges are outside.
    gui.click(128, 158);
    EXPECT_EQ(2, changes());
    gui.click(127, 157);
    EXPECT_EQ(3, changes());
}

TEST_F(CGUIOptionGroupTest, PressAndReleaseElsewhere)
{
    gui.press(115, 115);
    // Row 175 lies in the third option's square, which starts at 170, so press and release hit
    // different options.
    gui.release(115, 175);
    EXPECT_EQ(0, changes()) << "released over another option";
    EXPECT_EQ(0, group->getChecked());
    gui.press(115, 115);
    // Still inside the group but over no square: the first option stays marked as pressed until
    // the focus is taken away.
    gui.release(250, 180);
    EXPECT_TRUE(group->getButtons()[0].pressed);
    gui.env->setFocus(nullptr);
    EXPECT_FALSE(group->getButtons()[0].pressed);
    // On the caption, outside the square: absorbed, nothing happens.
    parent->events.clear();
    gui.click(160, 118);
    EXPECT_EQ(0, changes());
    // Moves may still reach the parent; presses and releases may not.
    for (const SEvent& e : parent->events)
        EXPECT_FALSE(e.Kind == EK_MOUSE_INPUT && e.Mouse.Event != MK_MOVED) << "button events are absorbed";
    EXPECT_FALSE(group->getButtons()[0].pressed);
}

TEST_F(CGUIOptionGroupTest, SetCheckedAndKeys)
{
    group->setChecked(2);
    EXPECT_EQ(2, group->getChecked());
    // An index past the last option clears the choice instead of keeping the old one.
    group->setChecked(7);
    EXPECT_EQ(-1, group->getChecked());
    EXPECT_FALSE(group->isChecked(9));
    SEvent key;
    key.Kind = EK_KEY_INPUT;
    key.Key.Char = L'x';
    key.Key.KeyCode = static_cast<EVIRTUAL_KEY>(88);
    key.Key.Pressed = true;
    key.Key.Shift = key.Key.Control = false;
    EXPECT_TRUE(group->OnEvent(key));
    // One event in total: the key went up to the parent, and the two setChecked calls before it
    // reported nothing.
    ASSERT_EQ(1u, parent->events.size());
    EXPECT_EQ(EK_KEY_INPUT, parent->events[0].Kind);
}

TEST_F(CGUIOptionGroupTest, DrawsSquaresMarkAndYellowCaptions)
{
    group->setChecked(0);
    video::IImage* shot = gui.frame("CGUIOptionGroupTest");
    ASSERT_NE(nullptr, shot);
    // Checked square: the mark in colour 8 (0xF00A0A0A) over the pane's background (colour 6, 0xF0FFFFFF).
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 119, 119), 0x181818, 6))
        << std::hex << CGuiTestDevice::rgb(shot, 119, 119);
    // Inside the same square but off the mark, so just the pane shows: white at alpha 0xF0 over
    // black gives 0xF0.
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 113, 113), 0xF0F0F0, 16))
        << std::hex << CGuiTestDevice::rgb(shot, 113, 113);
    EXPECT_TRUE(CGuiTestDevice::near(CGuiTestDevice::rgb(shot, 119, 149), 0xF0F0F0, 16)) << "unchecked";
    int yellow = 0, black = 0;
    // The first option's rows, from 5 pixels right of its square on, where the caption stands.
    for (int y = 110; y < 128; ++y)
        for (int x = 133; x < 180; ++x) {
            const unsigned c = CGuiTestDevice::rgb(shot, x, y);
            yellow += (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0x40;
            black += c == 0;
        }
    EXPECT_GT(yellow, 10);
    EXPECT_GT(black, 10);
    shot->drop();
}

} // namespace
