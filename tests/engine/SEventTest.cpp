/*
 * Pins the numeric values and sizes of the event enumerations, then sends key, mouse, log and user
 * events through the receiver interface. The recorder stores what arrives, and the test reads it
 * back after the senders' data may be gone.
 */
#include "engine/IEventReceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace eng;

TEST(SEventTest, EnumerationValues)
{
    // Enumerators of several enumerations convert to u32 here, so one table can hold them all.
    const std::pair<u32, u32> rows[] = {
        {EK_GUI_EVENT, 0}, {EK_MOUSE_INPUT, 1}, {EK_KEY_INPUT, 2}, {EK_LOG_TEXT, 5}, {EK_USER_EVENT, 7},
        {MK_LEFT_DOWN, 0}, {MK_RIGHT_DOWN, 1}, {MK_MIDDLE_DOWN, 2}, {MK_LEFT_UP, 3}, {MK_RIGHT_UP, 4},
        {MK_MIDDLE_UP, 5}, {MK_MOVED, 6}, {MK_WHEEL, 8}, {LL_INFORMATION, 0}, {LL_WARNING, 1},
        {LL_ERROR, 2}, {LL_NONE, 3},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.first, r.second);
    EXPECT_EQ(sizeof(EEVENT_KIND), 4u);
    EXPECT_EQ(sizeof(EVIRTUAL_KEY), 4u);
    EXPECT_EQ(sizeof(gui::EGUI_EVENT_CODE), 4u);
}

// Keeps copies of what it receives and absorbs key events only.
class CRecorder : public IEventReceiver {
public:
    bool OnEvent(const SEvent& e) override
    {
        // The copy is shallow: Log.Text in the stored event still points at the sender's
        // characters. Read texts for the content.
        events.push_back(e);
        if (e.Kind == EK_LOG_TEXT)
            texts.push_back(e.Log.Text); // copied: the pointer dies after delivery
        return e.Kind == EK_KEY_INPUT;
    }
    std::vector<SEvent> events;
    std::vector<std::string> texts;
};

TEST(SEventTest, ReceiverGetsEachVariant)
{
    CRecorder r;
    IEventReceiver& receiver = r;

    // Each event fills the member that matches its Kind, and the checks at the end read that same
    // member.
    SEvent key;
    key.Kind = EK_KEY_INPUT;
    key.Key.Char = 0;
    key.Key.KeyCode = static_cast<EVIRTUAL_KEY>(27);
    key.Key.Pressed = true;
    key.Key.Shift = false;
    key.Key.Control = true;
    EXPECT_TRUE(receiver.OnEvent(key));

    SEvent mouse;
    mouse.Kind = EK_MOUSE_INPUT;
    mouse.Mouse.X = -3;
    mouse.Mouse.Y = 599;
    mouse.Mouse.Wheel = -1.0f;
    mouse.Mouse.Event = MK_WHEEL;
    EXPECT_FALSE(receiver.OnEvent(mouse));

    {
        // The string ends with this block, so events[2].Log.Text dangles afterwards and is not
        // read again.
        std::string text = "Loaded texture";
        SEvent log;
        log.Kind = EK_LOG_TEXT;
        log.Log.Text = text.c_str();
        log.Log.Level = LL_WARNING;
        EXPECT_FALSE(receiver.OnEvent(log));
    }

    SEvent user;
    user.Kind = EK_USER_EVENT;
    user.User.Data1 = 21;
    user.User.Data2 = -7;
    EXPECT_FALSE(receiver.OnEvent(user));

    // Fatal on purpose: the indexing below would run past the vector if an event were lost.
    ASSERT_EQ(r.events.size(), 4u);
    EXPECT_EQ(r.events[0].Key.KeyCode, static_cast<EVIRTUAL_KEY>(27));
    EXPECT_EQ(r.events[0].Key.Char, 0);
    EXPECT_TRUE(r.events[0].Key.Control);
    EXPECT_EQ(r.events[1].Mouse.Y, 599);
    EXPECT_EQ(r.events[1].Mouse.Wheel, -1.0f);
    EXPECT_EQ(r.events[2].Log.Level, LL_WARNING);
    EXPECT_EQ(r.texts, std::vector<std::string>{"Loaded texture"});
    EXPECT_EQ(r.events[3].User.Data1, 21);
    EXPECT_EQ(r.events[3].User.Data2, -7);
}

} // namespace
