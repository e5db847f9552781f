/*
 * Creates devices on the null video driver and checks what they offer: services, the run loop,
 * event routing, logging and an optional GUI layer. A CRecorder serves as the event receiver, and
 * because log lines reach it as events too, the tests read both routing and logging from its
 * lists. Each test owns the device it creates and drops it while the recorder is still alive. The
 * printer's logger and the GUI link are shared by the whole process, so whatever a test leaves in
 * them would carry over into the next one.
 */
#include "engine/CreateDevice.h"
#include "engine/GUIEnvironmentLink.h"
#include "engine/IVideoModeList.h"
#include "engine/ICursorControl.h"
#include "engine/IEventReceiver.h"
#include "engine/ILogger.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace eng;

// Records what reaches it; absorbs key events when told to.
class CRecorder : public IEventReceiver {
public:
    // Log events go into both lists and are reported as handled whatever absorb says; absorb
    // decides the answer for the other kinds.
    bool OnEvent(const SEvent& event) override
    {
        events.push_back(event);
        if (event.Kind == EK_LOG_TEXT) {
            logs.push_back(event.Log.Text);
            return true;
        }
        return absorb;
    }
    int count(EEVENT_KIND kind) const
    {
        int n = 0;
        for (const SEvent& e : events)
            n += e.Kind == kind;
        return n;
    }
    // Compares whole lines, so a message with extra text around it does not count.
    int countLogs(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : logs)
            n += line == text;
        return n;
    }

    // Also receives the log events of device creation, so a test clears it to start from an empty
    // record.
    std::vector<SEvent> events;
    std::vector<std::string> logs;
    bool absorb = false;
};

// The caller receives a reference and must drop it. The default version matches the engine's own,
// so the mismatch warning appears only when a test passes another one.
IEngineDevice* NullDevice(IEventReceiver* receiver, const char* version = "1.7.2")
{
    SEngineCreationParameters parameters;
    parameters.DriverType = video::DT_NULL;
    parameters.WindowSize = core::dimension2d<u32>(320, 200);
    parameters.EventReceiver = receiver;
    parameters.Version = version;
    return createDeviceEx(parameters);
}

SEvent KeyEvent(bool pressed, bool shift, bool control)
{
    SEvent event;
    event.Kind = EK_KEY_INPUT;
    event.Key.Char = L'a';
    event.Key.KeyCode = static_cast<EVIRTUAL_KEY>(65);
    event.Key.Pressed = pressed;
    event.Key.Shift = shift;
    event.Key.Control = control;
    return event;
}

SEvent MouseEvent()
{
    SEvent event;
    event.Kind = EK_MOUSE_INPUT;
    event.Mouse.X = 3;
    event.Mouse.Y = 4;
    event.Mouse.Event = MK_MOVED;
    return event;
}

TEST(CEngineDeviceStubTest, NullDeviceHasItsServices)
{
    CRecorder recorder;
    IEngineDevice* device = NullDevice(&recorder);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(1, device->getReferenceCount());
    ASSERT_NE(nullptr, device->getVideoDriver());
    EXPECT_EQ(video::DT_NULL, device->getVideoDriver()->getDriverType());
    EXPECT_NE(nullptr, device->getFileSystem());
    EXPECT_NE(nullptr, device->getTimer());
    EXPECT_NE(nullptr, device->getLogger());
    EXPECT_NE(nullptr, device->getOSOperator());
    EXPECT_NE(nullptr, device->getCursorControl());
    // No GUI link is installed while this device is made, so it has no GUI environment.
    EXPECT_EQ(nullptr, device->getGUIEnvironment());
    EXPECT_STREQ("1.7.2", device->getVersion());
    EXPECT_EQ(0, device->getVideoModeList()->getVideoModeCount());
    // The banner and the operating-system line went to the receiver as log events.
    ASSERT_GE(recorder.logs.size(), 2u);
    // find gives 0 only if the line begins with this text, so whatever follows it is left open.
    EXPECT_EQ(0u, recorder.logs[0].find("Tavrine 1.34b"));
    device->drop();
}

TEST(CEngineDeviceStubTest, NullDeviceRunsUntilClosed)
{
    IEngineDevice* device = NullDevice(nullptr);
    ASSERT_NE(nullptr, device);
    EXPECT_TRUE(device->run());
    EXPECT_TRUE(device->run());
    device->setWindowCaption(L"ignored");
    device->closeDevice();
    // Closing is final: a second run after closeDevice must fail as well.
    EXPECT_FALSE(device->run());
    EXPECT_FALSE(device->run());

    gui::ICursorControl* cursor = device->getCursorControl();
    EXPECT_EQ(core::vector2d<int>(0, 0), cursor->getPosition());
    cursor->setPosition(10, 20);
    // The null device's cursor stays at the origin whatever position is set, but it does remember
    // its visibility.
    EXPECT_EQ(core::vector2d<int>(0, 0), cursor->getPosition());
    EXPECT_TRUE(cursor->isVisible());
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
    device->drop();
}

TEST(CEngineDeviceStubTest, RoutesToTheReceiverAndTracksModifiers)
{
    IEngineDevice* alone = NullDevice(nullptr);
    // With neither a receiver nor a GUI environment there is nobody to absorb an event, so posting
    // reports false.
    EXPECT_FALSE(alone->postEventFromUser(KeyEvent(true, true, false)));
    EXPECT_FALSE(alone->postEventFromUser(MouseEvent()));
    alone->drop();

    CRecorder recorder;
    IEngineDevice* device = NullDevice(&recorder);
    recorder.events.clear();
    // The recorder does not absorb the key, yet the device must still take over its shift and
    // control flags.
    EXPECT_FALSE(device->postEventFromUser(KeyEvent(true, true, true)));
    EXPECT_TRUE(device->isShiftDown());
    EXPECT_TRUE(device->isCtrlDown());
    // Releasing the key while shift is still held clears the state.
    device->postEventFromUser(KeyEvent(false, true, true));
    EXPECT_FALSE(device->isShiftDown());
    EXPECT_FALSE(device->isCtrlDown());
    // Mouse events leave the modifier state alone.
    device->postEventFromUser(KeyEvent(true, true, false));
    device->postEventFromUser(MouseEvent());
    EXPECT_TRUE(device->isShiftDown());
    EXPECT_FALSE(device->isCtrlDown());
    EXPECT_EQ(3, recorder.count(EK_KEY_INPUT));
    EXPECT_EQ(1, recorder.count(EK_MOUSE_INPUT));

    // The receiver's answer becomes the result of postEventFromUser.
    recorder.absorb = true;
    EXPECT_TRUE(device->postEventFromUser(MouseEvent()));
    device->drop();
}

TEST(CEngineDeviceStubTest, SetEventReceiverReachesTheLogger)
{
    CRecorder first, second;
    IEngineDevice* device = NullDevice(&first);
    EXPECT_EQ(&first, device->getEventReceiver());
    device->setEventReceiver(&second);
    EXPECT_EQ(&second, device->getEventReceiver());
    // The static printer writes through the device's logger, so this shows that changing the
    // receiver redirects the logger as well as the posted events.
    os::Printer::log("routed", LL_ERROR);
    EXPECT_EQ(0, first.countLogs("routed"));
    EXPECT_EQ(1, second.countLogs("routed"));
    device->drop();
    // Without a device the printer has no logger and logs nothing.
    EXPECT_EQ(nullptr, os::Printer::Logger);
    os::Printer::log("after", LL_ERROR);
    EXPECT_EQ(0, second.countLogs("after"));
}

TEST(CEngineDeviceStubTest, VersionMismatchIsOnlyLogged)
{
    // The engine's version comes first, then the one passed at creation. The text must be
    // complete, as countLogs compares whole lines.
    const std::string warning = "Warning: The library version of the engine (1.7.2) does not match the version the "
                                "application was compiled with (1.0). This may cause problems.";
    CRecorder matching;
    IEngineDevice* device = NullDevice(&matching);
    EXPECT_EQ(0, matching.countLogs(warning));
    device->drop();

    CRecorder other;
    device = NullDevice(&other, "1.0");
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(1, other.countLogs(warning));
    device->drop();
}

// A stand-in GUI layer installed through the link: it absorbs mouse events.
struct SFakeGUI {
    // Counters for the calls that arrive through the link, and the receiver last handed to the GUI
    // layer.
    int created = 0;
    int dropped = 0;
    int seen = 0;
    IEventReceiver* receiver = nullptr;
};
// Global because the link holds plain functions, which cannot carry a pointer to a test's own
// state.
SFakeGUI FakeGUI;

// The result is only a non-null token: it points at FakeGUI, not at a real environment. The other
// fake functions ignore it, and nobody may call a method on it. Without a driver the fake refuses
// by returning null.
gui::IGUIEnvironment* FakeCreate(io::IFileSystem*, video::IVideoDriver* driver, IOSOperator*)
{
    ++FakeGUI.created;
    return driver ? reinterpret_cast<gui::IGUIEnvironment*>(&FakeGUI) : nullptr;
}
bool FakePost(gui::IGUIEnvironment*, const SEvent& event)
{
    ++FakeGUI.seen;
    return event.Kind == EK_MOUSE_INPUT;
}
void FakeSetReceiver(gui::IGUIEnvironment*, IEventReceiver* receiver)
{
    FakeGUI.receiver = receiver;
}
void FakeDrop(gui::IGUIEnvironment*)
{
    ++FakeGUI.dropped;
}

TEST(CEngineDeviceStubTest, GUIEnvironmentSeesEventsFirst)
{
    const gui::SGUIEnvironmentLink link = {FakeCreate, FakePost, FakeSetReceiver, FakeDrop};
    // The link has to be in place while the device is created. It is taken out right afterwards,
    // before the first assertion can end the test, so later devices get no GUI; this device goes
    // on using the fake functions.
    gui::installGUIEnvironmentLink(&link);
    FakeGUI = SFakeGUI();
    CRecorder recorder, later;
    IEngineDevice* device = NullDevice(&recorder);
    gui::installGUIEnvironmentLink(nullptr);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(1, FakeGUI.created);
    EXPECT_NE(nullptr, device->getGUIEnvironment());
    EXPECT_EQ(&recorder, FakeGUI.receiver);

    recorder.events.clear();
    EXPECT_TRUE(device->postEventFromUser(MouseEvent()));
    EXPECT_EQ(0, recorder.count(EK_MOUSE_INPUT));
    EXPECT_FALSE(device->postEventFromUser(KeyEvent(true, false, false)));
    EXPECT_EQ(1, recorder.count(EK_KEY_INPUT));
    // The mouse event and the key event. The counter was reset before the device was made, so
    // startup log lines did not pass through FakePost.
    EXPECT_EQ(2, FakeGUI.seen);

    // The GUI layer has to learn of the new receiver, or it would keep sending its own events to
    // the old one.
    device->setEventReceiver(&later);
    EXPECT_EQ(&later, FakeGUI.receiver);
    device->drop();
    EXPECT_EQ(1, FakeGUI.dropped);
}

} // namespace
