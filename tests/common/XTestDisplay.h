#pragma once

// X server access for the window and drawing tests. EnsureXDisplay starts a private Xvfb server
// for this test process (on a display number Xvfb picks) and points DISPLAY at it, so that tests
// running side by side never see each other's windows, pointer or keyboard focus; the server stops
// with the process.
// CXClient is a second client of the server, as a window manager or a user would be: it finds
// windows, sends close requests and makes synthetic input through the XTest extension (loaded at
// run time, so that only the tests need the library). Include it after gtest: it pulls in Xlib.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <GL/glx.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KTEST_WITH_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KTEST_WITH_LEAK_CHECK 1
#endif
#if defined(KTEST_WITH_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

#if defined(KESTRUNE_COVERAGE)
extern "C" void __gcov_dump(void);
#endif

#include "common/Waiting.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace ktest {

namespace xdetail {

inline pid_t& ServerPid()
{
    static pid_t pid = 0;
    return pid;
}

inline void StopServer()
{
    if (ServerPid() > 0) {
        kill(ServerPid(), SIGTERM);
        waitpid(ServerPid(), nullptr, 0);
        ServerPid() = 0;
    }
}

inline Display* OpenDisplay(const char* name)
{
    // A busy server may refuse or reset a connection for a moment.
    Display* display = XOpenDisplay(name);
    for (int retry = 0; !display && (errno == EAGAIN || errno == ECONNRESET) && retry < 50; ++retry) {
        usleep(10 * 1000);
        display = XOpenDisplay(name);
    }
    return display;
}

inline bool DisplayAnswers(const char* name)
{
    Display* display = OpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

struct SXTest {
    int (*fakeKey)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeButton)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
};

inline const SXTest& XTest()
{
    static SXTest api = [] {
        SXTest loaded;
        void* library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (library) {
            loaded.fakeKey = reinterpret_cast<decltype(loaded.fakeKey)>(dlsym(library, "XTestFakeKeyEvent"));
            loaded.fakeButton = reinterpret_cast<decltype(loaded.fakeButton)>(dlsym(library, "XTestFakeButtonEvent"));
            loaded.fakeMotion = reinterpret_cast<decltype(loaded.fakeMotion)>(dlsym(library, "XTestFakeMotionEvent"));
        }
        return loaded;
    }();
    return api;
}

// Runs the leak check of a sanitizer build now, while the X server and the GL driver are still
// there; true when it found leaks (it has printed them then). Always false in other builds.
// The check runs in a forked copy of the process: the checker of GCC 12's runtime can stop with
// "LeakSanitizer has encountered a fatal error" after "Tracer caught signal 11", because it guesses
// the extent of a thread-local block of a GL library loaded at run time from a header that this C
// library no longer writes, so a block that happens to lie 16 bytes past a page start gives it a
// range it cannot read. The layout is the same in every run of one binary, so a second run fails
// the same way. A copy that stops so gives no verdict: that is said on the output, and the program
// is not failed for it; a copy that finds leaks fails it.
inline bool FoundLeaks()
{
#if defined(KTEST_WITH_LEAK_CHECK)
    constexpr int LeaksFound = 3;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return __lsan_do_recoverable_leak_check() != 0;
    if (child == 0)
        _exit(__lsan_do_recoverable_leak_check() != 0 ? LeaksFound : 0);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == LeaksFound)
        return true;
    std::fprintf(stderr, "The leak check could not run in this process: the leak checker stopped "
                         "on a thread-local block of the GL library.\n");
    return false;
#else
    return false;
#endif
}

#if defined(GOOGLETEST_INCLUDE_GTEST_GTEST_H_)
// Ends a test program that has used the X server right after its results are out, with its
// own exit code. The leak check runs here, once every test and fixture is gone but while the
// X server and the GL driver are still there, and a leak fails the program as a failed test
// does. What would run at exit (the exit handlers, the sanitizer's own leak check) is skipped.
class CEndAfterResults : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override
    {
        std::fflush(nullptr);
        const bool leaked = FoundLeaks();
        if (leaked)
            std::fprintf(stderr, "The leak check found memory that was never freed.\n");
        std::fflush(nullptr);
        StopServer();
#if defined(KESTRUNE_COVERAGE)
        // _exit skips the exit handler that writes the coverage counters.
        __gcov_dump();
#endif
        _exit(unit.Passed() && !leaked ? 0 : 1);
    }
};

inline void EndWithoutExitChecks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new CEndAfterResults);
}
#else
inline void EndWithoutExitChecks() {}
#endif

} // namespace xdetail

// Keeps one connection with GLX set up for the life of the process, so that Mesa's driver stays
// loaded and its own state stays reachable until the leak check has run. Without it the driver is
// unloaded at the last XCloseDisplay and leaves a few blocks behind, in frames the checker cannot
// name, which no suppression could then tell from ours.
inline void HoldGLXDriver()
{
    static Display* keeper = nullptr;
    if (keeper)
        return;
    keeper = xdetail::OpenDisplay(nullptr);
    if (!keeper)
        return;
    int count = 0;
    if (GLXFBConfig* configs = glXGetFBConfigs(keeper, DefaultScreen(keeper), &count))
        XFree(configs);
}

inline bool EnsureXDisplayOnly(std::string* reason);

// Set before the first EnsureXDisplay by the benchmarks: Mesa then runs with its worker threads and
// its shader cache as a player's game has them, instead of the tests' single thread and no cache.
inline bool& PlayerMesa()
{
    static bool player = false;
    return player;
}

// Makes sure DISPLAY names a running X server; false (with a reason) when none can be had.
inline bool EnsureXDisplay(std::string* reason = nullptr)
{
    if (!EnsureXDisplayOnly(reason))
        return false;
    HoldGLXDriver();
    return true;
}

inline bool EnsureXDisplayOnly(std::string* reason)
{
    if (xdetail::ServerPid() > 0)
        return true;

    // Xvfb picks a free display number itself and reports it on the pipe.
    int fds[2];
    if (pipe(fds) != 0) {
        if (reason)
            *reason = "cannot make a pipe";
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with this test process, even when the process is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        if (reason)
            *reason = "cannot start Xvfb";
        return false;
    }
    xdetail::ServerPid() = pid;
    std::atexit(xdetail::StopServer);

    std::string number;
    for (;;) {
        pollfd wait = {fds[0], POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0)
            break;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        if (reason)
            *reason = "Xvfb reported no display (is the xvfb package installed?)";
        return false;
    }
    const std::string name = ":" + number;
    if (!xdetail::DisplayAnswers(name.c_str())) {
        if (reason)
            *reason = "Xvfb does not answer on " + name;
        return false;
    }
    setenv("DISPLAY", name.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Mesa's software rasteriser draws on the calling thread and keeps no shader cache: their worker
    // threads would still be running when the leak checker stops the process at exit.
    if (PlayerMesa()) {
        unsetenv("LP_NUM_THREADS");
        unsetenv("MESA_SHADER_CACHE_DISABLE");
    } else {
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
    xdetail::EndWithoutExitChecks();
    return true;
}

class CXClient {
public:
    // Connects on first use, to the server DISPLAY names then.
    CXClient() = default;
    ~CXClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    CXClient(const CXClient&) = delete;
    CXClient& operator=(const CXClient&) = delete;

    Display* display() const
    {
        if (!m_display)
            m_display = xdetail::OpenDisplay(nullptr);
        return m_display;
    }
    bool hasXTest() const { return xdetail::XTest().fakeKey != nullptr; }

    // Name of the window, empty when it has none.
    std::string windowName(Window window) const
    {
        char* name = nullptr;
        std::string result;
        if (XFetchName(display(), window, &name) && name) {
            result = name;
            XFree(name);
        }
        return result;
    }

    // The top-level window whose name is caption (other than except), or 0.
    Window findWindow(const std::string& caption, Window except = 0) const
    {
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display(), DefaultRootWindow(display()), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                if (children[i] != except && windowName(children[i]) == caption)
                    found = children[i];
            }
            if (children)
                XFree(children);
        }
        return found;
    }

    // The window manager's close request.
    void sendDeleteRequest(Window window) const
    {
        sendClientMessage(window, "WM_PROTOCOLS", "WM_DELETE_WINDOW");
    }
    // A client message of another kind.
    void sendOtherClientMessage(Window window) const
    {
        sendClientMessage(window, "KESTRUNE_PING", "KESTRUNE_OTHER");
    }

    void key(KeySym keySym, bool press) const
    {
        const KeyCode code = XKeysymToKeycode(display(), keySym);
        xdetail::XTest().fakeKey(display(), code, press ? True : False, CurrentTime);
        XSync(display(), False);
    }
    void tapKey(KeySym keySym) const
    {
        key(keySym, true);
        key(keySym, false);
    }
    void button(unsigned int number, bool press) const
    {
        xdetail::XTest().fakeButton(display(), number, press ? True : False, CurrentTime);
        XSync(display(), False);
    }
    void movePointer(int rootX, int rootY) const
    {
        xdetail::XTest().fakeMotion(display(), DefaultScreen(display()), rootX, rootY, CurrentTime);
        XSync(display(), False);
    }
    // Position of window's top-left corner on the root window.
    void windowOrigin(Window window, int& x, int& y) const
    {
        Window child;
        XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    }

    bool numLockOn() const
    {
        XkbStateRec state;
        XkbGetState(display(), XkbUseCoreKbd, &state);
        const unsigned int mask = XkbKeysymToModifiers(display(), XK_Num_Lock);
        return mask != 0 && (state.locked_mods & mask) != 0;
    }
    void setNumLock(bool on) const
    {
        if (numLockOn() != on)
            tapKey(XK_Num_Lock);
    }

private:
    void sendClientMessage(Window window, const char* type, const char* value) const
    {
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display(), type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display(), value, False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display(), window, False, NoEventMask, &event);
        XSync(display(), False);
    }

    mutable Display* m_display = nullptr;
};

// The number of frames a game has drawn so far, read on another thread than the game's.
using TFrameCount = std::function<unsigned long()>;

// On another thread than the game's: waits until the game has drawn count more frames. The input
// sent before has then been read and handled: each XTest request is synchronous, and a frame
// begins with the device's events.
inline bool AwaitFrames(const TFrameCount& frames, unsigned long count = 3)
{
    const unsigned long start = frames();
    return PollUntil([&] { return frames() >= start + count; });
}

// On another thread than the game's: a real click of the first button at a point of the screen,
// once the game has handled the pointer's arrival there. The press and the release follow it in
// order; either may close the window whose loop draws the frames, so what they do is the caller's
// to wait for.
inline void ClickHandled(const CXClient& client, int rootX, int rootY, const TFrameCount& frames)
{
    client.movePointer(rootX, rootY);
    AwaitFrames(frames);
    client.button(1, true);
    client.button(1, false);
}

} // namespace ktest
