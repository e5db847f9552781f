/*
 * These tests create real engine devices on an X server and watch them from outside through a
 * separate test client. The client finds the window by its caption, then moves the pointer,
 * presses keys and sends window messages. Nothing reaches the recorder until the device is pumped
 * with run(), so tests inject input, pump until enough events have arrived, and then compare. The
 * remaining tests cover creation itself: full screen without video modes, other driver types, a
 * missing server, and the order in which a device releases its parts.
 */
#include "engine/CImage.h"
#include "engine/COpenGLTexture.h"
#include "engine/CreateDevice.h"
#include "engine/GUIEnvironmentLink.h"
#include "engine/ICursorControl.h"
#include "engine/IEventReceiver.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/IVideoModeList.h"
#include "engine/SEvent.h"

#include <gtest/gtest.h>

#include "common/XTestDisplay.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace eng;

// Receives what the device reports and keeps log lines apart from input, so a test can wait for
// one without the other getting in the way. Events stay in order of arrival until a test clears
// them.
class CRecorder : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override
    {
        // The text goes into a string of its own, so it can be compared after the event is gone.
        // Input events are answered with false, meaning not handled.
        if (event.Kind == EK_LOG_TEXT) {
            logs.push_back(event.Log.Text);
            return true;
        }
        events.push_back(event);
        return false;
    }
    // The whole line must match; a part of a message is not enough.
    bool logged(const std::string& text) const
    {
        for (const std::string& line : logs)
            if (line == text)
                return true;
        return false;
    }
    // Returns copies, so a result stays usable after the recorder has been cleared.
    std::vector<SEvent> ofKind(EEVENT_KIND kind) const
    {
        std::vector<SEvent> result;
        for (const SEvent& e : events)
            if (e.Kind == kind)
                result.push_back(e);
        return result;
    }

    std::vector<SEvent> events;
    std::vector<std::string> logs;
};

const wchar_t* const Caption = L"Kestrune window test";

class CEngineDeviceLinuxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
    }
    // The device goes here, before the fixture's members are destroyed, because it was given a
    // pointer to m_recorder. A test that drops the device itself must set m_device to null.
    void TearDown() override
    {
        if (m_device)
            m_device->drop();
    }

    // The game's parameters: OpenGL, 800 x 600, 32 bits, vertical sync asked.
    void open(bool fullscreen = false)
    {
        SEngineCreationParameters parameters;
        parameters.DriverType = video::DT_OPENGL;
        parameters.WindowSize = core::dimension2d<u32>(800, 600);
        parameters.Bits = 32;
        parameters.Vsync = true;
        parameters.Fullscreen = fullscreen;
        // Passing the receiver with the parameters lets the recorder catch messages logged while
        // the device is still being created.
        parameters.EventReceiver = &m_recorder;
        m_device = createDeviceEx(parameters);
        ASSERT_NE(nullptr, m_device);
        // The caption has to be set and the device pumped before the search, since the client
        // finds the window by this name.
        m_device->setWindowCaption(Caption);
        m_device->run();
        m_window = m_client.findWindow("Kestrune window test");
        ASSERT_NE(0u, m_window);
        // Pointer moves are given relative to this origin, so window position (x, y) is reached by
        // adding it.
        m_client.windowOrigin(m_window, m_originX, m_originY);
    }

    // Pumps the device until the condition holds; false when it never did.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return ktest::PollUntil(
            [&] {
                // Pumping comes before the check, so the condition sees the events of this very
                // round. The result of run() is ignored here; a condition that cares about it
                // calls run() itself.
                m_device->run();
                return condition();
            },
            std::chrono::milliseconds(10));
    }

    // Handles whatever is still arriving, for about 50 ms.
    void drain()
    {
        // Tests call this where there is no event count to wait for: before clearing the recorder,
        // so that late events of one row do not count for the next, or to let a message that
        // should have no effect arrive.
        for (int i = 0; i < 5; ++i) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Waits for at least this many key events and returns those recorded so far, which may be more
    // or, after a timeout, fewer. Callers therefore check the size. The count starts from the last
    // clear of the recorder, not from this call.
    std::vector<SEvent> keysAfter(size_t count)
    {
        pumpUntil([&] { return m_recorder.ofKind(EK_KEY_INPUT).size() >= count; });
        return m_recorder.ofKind(EK_KEY_INPUT);
    }

    // The middle of the 800 x 600 window. When the X focus follows the pointer, keys go to the
    // window under it, so the key tests call this first.
    void pointInside() { m_client.movePointer(m_originX + 400, m_originY + 300); }

    CRecorder m_recorder;
    ktest::CXClient m_client;
    IEngineDevice* m_device = nullptr;
    Window m_window = 0;
    int m_originX = 0;
    int m_originY = 0;
};

TEST_F(CEngineDeviceLinuxTest, OpensTheCaptionedWindowAndPumps)
{
    open();
    EXPECT_EQ("Kestrune window test", m_client.windowName(m_window));
    XWindowAttributes attributes;
    // Size and name are asked of the server through the client, so they show the real window and
    // not what the device believes about it.
    ASSERT_TRUE(XGetWindowAttributes(m_client.display(), m_window, &attributes));
    EXPECT_EQ(800, attributes.width);
    EXPECT_EQ(600, attributes.height);
    EXPECT_TRUE(m_device->isWindowActive());
    EXPECT_EQ(video::DT_OPENGL, m_device->getVideoDriver()->getDriverType());
    EXPECT_TRUE(m_device->run());
    // A windowed device leaves the mode list empty.
    EXPECT_EQ(0, m_device->getVideoModeList()->getVideoModeCount());
    EXPECT_EQ(core::dimension2d<u32>(0, 0), m_device->getVideoModeList()->getDesktopResolution());
}

TEST_F(CEngineDeviceLinuxTest, WindowManagerCloseRequestStopsTheDevice)
{
    // On a fresh server without a window manager (each test process under CTest has its own) the
    // delete atom does not exist yet: the device must make it to take part in the close protocol.
    // When the whole suite runs in one process, an earlier device has made it already.
    open();
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(m_client.display(), m_window, &protocols, &count));
    ASSERT_EQ(1, count);
    // With True as the last argument XInternAtom looks the atom up without creating it, so the
    // test itself cannot bring it into being.
    EXPECT_EQ(XInternAtom(m_client.display(), "WM_DELETE_WINDOW", True), protocols[0]);
    XFree(protocols);

    // A client message that is not the delete request must leave the device running.
    m_client.sendOtherClientMessage(m_window);
    drain();
    EXPECT_TRUE(m_device->run());

    m_client.sendDeleteRequest(m_window);
    EXPECT_TRUE(pumpUntil([&] { return m_recorder.logged("Quit message received."); }));
    // Asked twice, because a closed device must stay closed and not report false just once.
    EXPECT_FALSE(m_device->run());
    EXPECT_FALSE(m_device->run());
}

TEST_F(CEngineDeviceLinuxTest, ClosedDeviceLeavesEventsPending)
{
    open();
    ASSERT_TRUE(m_client.hasXTest());
    pointInside();
    // The key is tapped after closing, so it is still waiting when run() is called. That call must
    // return false without handing the key on. Pointer motion recorded earlier does not matter, as
    // only key events are counted.
    m_device->closeDevice();
    m_client.tapKey(XK_a);
    EXPECT_FALSE(m_device->run());
    EXPECT_TRUE(m_recorder.ofKind(EK_KEY_INPUT).empty());
}

TEST_F(CEngineDeviceLinuxTest, KeysArriveWithVirtualKeysAndCharacters)
{
    open();
    ASSERT_TRUE(m_client.hasXTest());
    pointInside();
    m_client.setNumLock(false);

    // The key code names the key and ignores Shift, so a and A both give 65, while the character
    // follows the modifiers. Control with z gives 0x1A, the 26th control character. Keys without a
    // character give 0.
    struct Row {
        KeySym keySym;
        bool shift, control;
        u32 keyCode;
        wchar_t character;
    };
    const Row rows[] = {
        {XK_a, false, false, 65, L'a'},       {XK_a, true, false, 65, L'A'},       {XK_z, false, true, 90, 0x1A},
        {XK_0, false, false, 48, L'0'},       {XK_9, false, false, 57, L'9'},      {XK_comma, false, false, 188, L','},
        {XK_period, false, false, 190, L'.'}, {XK_slash, false, false, 191, L'/'},   {XK_Return, false, false, 13, L'\r'},
        {XK_Escape, false, false, 27, 0x1B},  {XK_F1, false, false, 112, 0},       {XK_F12, false, false, 123, 0},
        {XK_Left, false, false, 37, 0},       {XK_Up, false, false, 38, 0},        {XK_Right, false, false, 39, 0},
        {XK_Down, false, false, 40, 0},       {XK_KP_Add, false, false, 107, L'+'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(XKeysymToString(row.keySym));
        m_recorder.events.clear();
        // Modifiers go down before the key and come up after it, so both its press and its release
        // happen while they are held.
        if (row.shift)
            m_client.key(XK_Shift_L, true);
        if (row.control)
            m_client.key(XK_Control_L, true);
        m_client.key(row.keySym, true);
        m_client.key(row.keySym, false);
        if (row.control)
            m_client.key(XK_Control_L, false);
        if (row.shift)
            m_client.key(XK_Shift_L, false);
        // Each key used adds a press and a release. For Shift with a that makes four events: Shift
        // down, a down, a up, Shift up. Waiting for all of them also keeps the releases out of the
        // next row.
        const size_t expected = 2 + (row.shift ? 2 : 0) + (row.control ? 2 : 0);
        std::vector<SEvent> keys = keysAfter(expected);
        ASSERT_EQ(expected, keys.size());
        // The modifiers' own presses come first, so the key's press sits at index 1 with one
        // modifier and at 0 with none; its release follows directly.
        const size_t press = (row.shift ? 1 : 0) + (row.control ? 1 : 0);
        EXPECT_EQ(row.keyCode, static_cast<u32>(keys[press].Key.KeyCode));
        EXPECT_EQ(row.character, keys[press].Key.Char);
        EXPECT_TRUE(keys[press].Key.Pressed);
        EXPECT_EQ(row.shift, keys[press].Key.Shift);
        EXPECT_EQ(row.control, keys[press].Key.Control);
        EXPECT_FALSE(keys[press + 1].Key.Pressed);
        EXPECT_EQ(row.keyCode, static_cast<u32>(keys[press + 1].Key.KeyCode));
    }
}

TEST_F(CEngineDeviceLinuxTest, KeysOutsideTheKeyMapWarnAndStillArrive)
{
    open();
    ASSERT_TRUE(m_client.hasXTest());
    pointInside();
    m_client.setNumLock(false);
    // An unlisted key must still deliver its press and release, with code 0, and log the warning.
    // A listed key must not log it.
    struct Row {
        KeySym key;
        bool listed;
        u32 keyCode; // 0 for a key the map does not know
    };
    const Row rows[] = {
        {XK_Insert, false, 0},
        {XK_Print, false, 0},
        {XK_KP_0, true, 45}, // KP_Insert with Num Lock off
    };
    const char* const warning = "Could not find win32 key for x11 key.";
    for (const Row& row : rows) {
        SCOPED_TRACE(XKeysymToString(row.key));
        // Leftover events and log lines of the previous row are taken in before both lists are
        // cleared, or an old warning could be counted for this key.
        drain();
        m_recorder.events.clear();
        m_recorder.logs.clear();
        m_client.tapKey(row.key);
        std::vector<SEvent> keys = keysAfter(2);
        ASSERT_EQ(2u, keys.size());
        EXPECT_TRUE(keys[0].Key.Pressed);
        EXPECT_FALSE(keys[1].Key.Pressed);
        EXPECT_EQ(row.keyCode, static_cast<u32>(keys[0].Key.KeyCode));
        EXPECT_EQ(!row.listed, m_recorder.logged(warning));
    }
}

// Holding a modifier alone counts as held (a shift click needs no other key), and its release ends it.
TEST_F(CEngineDeviceLinuxTest, ModifierAloneIsReportedAsHeld)
{
    open();
    ASSERT_TRUE(m_client.hasXTest());
    pointInside();
    m_client.key(XK_Control_R, true);
    m_client.key(XK_Control_R, false);
    std::vector<SEvent> keys = keysAfter(2);
    ASSERT_EQ(2u, keys.size());
    // X describes the modifiers as they were just before an event, so the state sent with the
    // press of Control does not yet include it. The device has to add the key itself for this to
    // be true.
    EXPECT_TRUE(keys[0].Key.Control);
    EXPECT_FALSE(m_device->isCtrlDown());
    // Clearing starts the counts again: Shift down is event 1, b down 2, and the two releases
    // bring the total to 4.
    m_recorder.events.clear();
    m_client.key(XK_Shift_L, true);
    keys = keysAfter(1);
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ(160u, static_cast<u32>(keys[0].Key.KeyCode));
    EXPECT_TRUE(keys[0].Key.Shift);
    EXPECT_TRUE(m_device->isShiftDown());
    m_client.key(XK_b, true);
    keys = keysAfter(2);
    ASSERT_EQ(2u, keys.size());
    EXPECT_TRUE(keys[1].Key.Shift);
    EXPECT_TRUE(m_device->isShiftDown());
    m_client.key(XK_b, false);
    m_client.key(XK_Shift_L, false);
    // Called only to pump until both releases are in; without that isShiftDown() would still
    // answer from the earlier state.
    keysAfter(4);
    EXPECT_FALSE(m_device->isShiftDown());
}

// The eight directions of the keypad, with Num Lock on and off.
TEST_F(CEngineDeviceLinuxTest, KeypadGivesAllEightDirections)
{
    open();
    ASSERT_TRUE(m_client.hasXTest());
    pointInside();
    struct Row {
        KeySym key;  // the keypad key pressed (named by its Num Lock keysym)
        u32 numLockOn;
        u32 numLockOff;
    };
    // With Num Lock off the four straight directions turn into arrow keys, such as keypad 8 from
    // 0x68 to 38, but the diagonals keep their keypad codes. That way a diagonal stays distinct in
    // both modes. Keypad 5 has no direction and is not listed.
    const Row rows[] = {
        {XK_KP_1, 0x61, 0x61}, {XK_KP_2, 0x62, 40}, {XK_KP_3, 0x63, 0x63}, {XK_KP_4, 0x64, 37},
        {XK_KP_6, 0x66, 39},   {XK_KP_7, 0x67, 0x67}, {XK_KP_8, 0x68, 38}, {XK_KP_9, 0x69, 0x69},
    };
    for (bool numLock : {true, false}) {
        m_client.setNumLock(numLock);
        // Checks that the lock really changed, since the expected codes below depend on it.
        ASSERT_EQ(numLock, m_client.numLockOn());
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(XKeysymToString(row.key)) + (numLock ? " on" : " off"));
            drain();
            m_recorder.events.clear();
            m_client.tapKey(row.key);
            std::vector<SEvent> keys = keysAfter(2);
            ASSERT_EQ(2u, keys.size());
            EXPECT_EQ(numLock ? row.numLockOn : row.numLockOff, static_cast<u32>(keys[0].Key.KeyCode));
            if (numLock) {
                // The keypad codes run on from 0x60 for zero, so 0x67 gives the character 7.
                EXPECT_EQ(static_cast<wchar_t>(L'0' + (row.numLockOn - 0x60)), keys[0].Key.Char);
            }
        }
    }
    // Num Lock belongs to the server and not to this window, so it would carry over to a later
    // test on the same server.
    m_client.setNumLock(false);
}

TEST_F(CEngineDeviceLinuxTest, MouseButtonsWheelAndMotionCarryPositions)
{
    open();
    ASSERT_TRUE(m_client.hasXTest());
    m_client.movePointer(m_originX + 120, m_originY + 45);
    // Waits for this exact move, so that the motion is already recorded, and is then cleared,
    // before the buttons are counted.
    ASSERT_TRUE(pumpUntil([&] {
        for (const SEvent& e : m_recorder.ofKind(EK_MOUSE_INPUT))
            if (e.Mouse.Event == MK_MOVED && e.Mouse.X == 120 && e.Mouse.Y == 45)
                return true;
        return false;
    }));

    struct Row {
        unsigned int button;
        EMOUSE_EVENT_KIND press, release;
        f32 wheel;
    };
    // X reports the wheel as buttons 4 and 5. Their press and release each arrive as a wheel event
    // with the same amount, so one click of button 4 gives two events of +1.
    const Row rows[] = {
        {1, MK_LEFT_DOWN, MK_LEFT_UP, 0.0f},
        {2, MK_MIDDLE_DOWN, MK_MIDDLE_UP, 0.0f},
        {3, MK_RIGHT_DOWN, MK_RIGHT_UP, 0.0f},
        {4, MK_WHEEL, MK_WHEEL, 1.0f},
        {5, MK_WHEEL, MK_WHEEL, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        m_recorder.events.clear();
        m_client.button(row.button, true);
        m_client.button(row.button, false);
        pumpUntil([&] { return m_recorder.ofKind(EK_MOUSE_INPUT).size() >= 2; });
        std::vector<SEvent> mouse = m_recorder.ofKind(EK_MOUSE_INPUT);
        ASSERT_EQ(2u, mouse.size());
        EXPECT_EQ(row.press, mouse[0].Mouse.Event);
        EXPECT_EQ(row.release, mouse[1].Mouse.Event);
        for (const SEvent& e : mouse) {
            // Buttons carry the pointer position relative to the window, here still the one set
            // before the loop.
            EXPECT_EQ(120, e.Mouse.X);
            EXPECT_EQ(45, e.Mouse.Y);
            if (e.Mouse.Event == MK_WHEEL) {
                EXPECT_EQ(row.wheel, e.Mouse.Wheel);
            }
        }
    }
}

TEST_F(CEngineDeviceLinuxTest, CursorControlWarpsAndClamps)
{
    open();
    ASSERT_TRUE(m_client.hasXTest());
    gui::ICursorControl* cursor = m_device->getCursorControl();
    ASSERT_NE(nullptr, cursor);
    cursor->setPosition(10, 20);
    EXPECT_EQ(core::vector2d<int>(10, 20), cursor->getPosition());
    // The float version takes fractions of the window size: 0.5 of 800 is 400 and 0.25 of 600 is
    // 150. Reading the relative position divides them back.
    cursor->setPosition(0.5f, 0.25f);
    EXPECT_EQ(core::vector2d<int>(400, 150), cursor->getPosition());
    const core::vector2d<float> relative = cursor->getRelativePosition();
    EXPECT_FLOAT_EQ(0.5f, relative.x);
    EXPECT_FLOAT_EQ(0.25f, relative.y);

    // Outside the window the position is clamped to 0 .. size, both ends included.
    m_client.movePointer(m_originX + 1000, m_originY + 700);
    // The device is not pumped after the move, so the position must be current without a call to
    // run().
    EXPECT_EQ(core::vector2d<int>(800, 600), cursor->getPosition());
    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
    cursor->setVisible(true);
    EXPECT_TRUE(cursor->isVisible());
}

TEST_F(CEngineDeviceLinuxTest, FullScreenWithoutVideoModesFallsBackToAWindow)
{
    open(true);
    EXPECT_TRUE(m_recorder.logged("VidMode extension must be installed to allow the engine to switch to fullscreen "
                                  "mode. Running in windowed mode instead."));
    EXPECT_TRUE(m_device->isWindowActive());
    // A normal window with the close protocol.
    m_client.sendDeleteRequest(m_window);
    // The condition calls run() as well, because pumpUntil() ignores the result of its own call.
    EXPECT_TRUE(pumpUntil([&] { return !m_device->run(); }));
}

// A stand-in GUI environment that looks at the GL context when the device releases it, just
// before the driver and its textures go.
struct SContextProbe {
    GLuint texture = 0;
    bool dropped = false;
    bool contextCurrent = false;
    bool textureLive = false;
};
// Global because the link consists of plain function pointers, which leave no room for passing a
// test object along.
SContextProbe Probe;

gui::IGUIEnvironment* ProbeCreate(io::IFileSystem*, video::IVideoDriver*, IOSOperator*)
{
    // Just a non-null marker, not a real environment: it may be handed back to the probe
    // functions, which ignore it, but nothing may call a method on it.
    return reinterpret_cast<gui::IGUIEnvironment*>(&Probe);
}
bool ProbePost(gui::IGUIEnvironment*, const SEvent&)
{
    return false;
}
void ProbeSetReceiver(gui::IGUIEnvironment*, IEventReceiver*)
{
}
void ProbeDrop(gui::IGUIEnvironment*)
{
    Probe.dropped = true;
    Probe.contextCurrent = glXGetCurrentContext() != nullptr;
    // glIsTexture needs a current context, so it is asked only when there is one. A true answer
    // means the driver has not yet deleted its textures.
    Probe.textureLive = Probe.contextCurrent && glIsTexture(Probe.texture) == GL_TRUE;
}

TEST_F(CEngineDeviceLinuxTest, DriverGoesWhileTheContextIsCurrent)
{
    const gui::SGUIEnvironmentLink* installed = gui::getGUIEnvironmentLink();
    // A copy of the link in place before, to put it back after the probe has been used.
    const gui::SGUIEnvironmentLink previous = installed ? *installed : gui::SGUIEnvironmentLink{};
    const gui::SGUIEnvironmentLink probe = {ProbeCreate, ProbePost, ProbeSetReceiver, ProbeDrop};
    gui::installGUIEnvironmentLink(&probe);
    // Clears what an earlier run in the same process may have left behind.
    Probe = SContextProbe();
    open();
    // The old link returns as soon as the device exists. The checks below therefore also need the
    // device to release its environment through the link it was created with.
    gui::installGUIEnvironmentLink(installed ? &previous : nullptr);

    video::CImage* image = new video::CImage(video::CF_A8R8G8B8, core::dimension2d<u32>(4, 4));
    video::ITexture* texture = m_device->getVideoDriver()->addTexture("probe", image);
    image->drop();
    ASSERT_NE(nullptr, texture);
    // The cast holds because open() asks for the OpenGL driver. The name has to be stored before
    // the device is dropped, as ProbeDrop() reads it during that call.
    Probe.texture = static_cast<video::COpenGLTexture*>(texture)->getOpenGLTextureName();
    ASSERT_NE(0u, Probe.texture);

    m_device->drop();
    // Keeps TearDown() from dropping the device a second time.
    m_device = nullptr;
    EXPECT_TRUE(Probe.dropped);
    EXPECT_TRUE(Probe.contextCurrent);
    EXPECT_TRUE(Probe.textureLive);
    // Afterwards the context is released.
    EXPECT_EQ(nullptr, glXGetCurrentContext());
}

TEST_F(CEngineDeviceLinuxTest, DriverTypesOtherThanOpenGL)
{
    struct Row {
        int type;
        bool device; // a device with the null driver comes back
    };
    // The types fall into two groups: some give a working device whose driver is the null one, the
    // others give no device and log the warning. No row may do both.
    const Row rows[] = {{1, true}, {2, true}, {3, false}, {4, false}, {6, true}};
    const char* const warning = "This driver is not available in Linux. Try OpenGL or Software renderer.";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        m_recorder.logs.clear();
        SEngineCreationParameters parameters;
        parameters.DriverType = static_cast<video::E_DRIVER_TYPE>(row.type);
        parameters.WindowSize = core::dimension2d<u32>(320, 200);
        parameters.EventReceiver = &m_recorder;
        // Held in a local and dropped at the end of each pass, so the devices of different rows
        // never exist together.
        IEngineDevice* device = createDeviceEx(parameters);
        EXPECT_EQ(row.device, device != nullptr);
        EXPECT_EQ(!row.device, m_recorder.logged(warning));
        if (!device)
            continue;
        ASSERT_NE(nullptr, device->getVideoDriver());
        EXPECT_EQ(video::DT_NULL, device->getVideoDriver()->getDriverType());
        // Even without drawing, the null driver reports the window size that was asked for.
        EXPECT_EQ(core::dimension2d<u32>(320, 200), device->getVideoDriver()->getScreenSize());
        // The window exists and pumps.
        EXPECT_TRUE(device->isWindowActive());
        EXPECT_TRUE(device->run());
        device->drop();
    }
}

TEST(CEngineDeviceLinuxNoServerTest, FailsWithAMessageAndNoDevice)
{
    const char* previous = std::getenv("DISPLAY");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("DISPLAY", ":4097", 1);
    CRecorder recorder;
    SEngineCreationParameters parameters;
    parameters.DriverType = video::DT_OPENGL;
    parameters.EventReceiver = &recorder;
    IEngineDevice* device = createDeviceEx(parameters);
    // DISPLAY is restored before the checks, so later tests in this process find their server even
    // if one fails. A variable that was not set is removed again and not left empty.
    if (previous)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_EQ(nullptr, device);
    EXPECT_TRUE(recorder.logged("Error: Need running XServer to start the engine."));
    // A device that was created against expectation is still released.
    if (device)
        device->drop();
}

} // namespace
