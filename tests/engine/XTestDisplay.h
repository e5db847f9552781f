#pragma once

// X server access for the window and drawing tests. When DISPLAY is unset, EnsureXDisplay starts a
// private Xvfb server on a free display number for this test process and stops it at exit.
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
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

} // namespace xdetail

// Keeps one connection with GLX set up for the life of the process, so that Mesa's driver stays
// loaded until the leak checker has symbolised its own allocations (which the suppressions cover);
// a driver unloaded at the last XCloseDisplay leaves frames the checker cannot name.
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
    const char* current = std::getenv("DISPLAY");
    if (current && *current) {
        if (xdetail::DisplayAnswers(current))
            return true;
        if (reason)
            *reason = std::string("DISPLAY ") + current + " does not answer";
        return false;
    }

    int number = 170 + static_cast<int>(getpid() % 500);
    for (int tries = 0; tries < 200; ++tries, ++number) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        struct stat info;
        if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0)
            break;
    }
    const std::string name = ":" + std::to_string(number);
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with this test process, even when the process is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(126);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        if (reason)
            *reason = "cannot start Xvfb";
        return false;
    }
    xdetail::ServerPid() = pid;
    std::atexit(xdetail::StopServer);
    for (int i = 0; i < 100; ++i) {
        if (xdetail::DisplayAnswers(name.c_str())) {
            setenv("DISPLAY", name.c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            return true;
        }
        usleep(50 * 1000);
    }
    if (reason)
        *reason = "Xvfb did not come up on " + name;
    return false;
}

class CXClient {
public:
    CXClient() : m_display(xdetail::OpenDisplay(nullptr)) {}
    ~CXClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    CXClient(const CXClient&) = delete;
    CXClient& operator=(const CXClient&) = delete;

    Display* display() const { return m_display; }
    bool hasXTest() const { return xdetail::XTest().fakeKey != nullptr; }

    // Name of the window, empty when it has none.
    std::string windowName(Window window) const
    {
        char* name = nullptr;
        std::string result;
        if (XFetchName(m_display, window, &name) && name) {
            result = name;
            XFree(name);
        }
        return result;
    }

    // The top-level window whose name is caption, or 0.
    Window findWindow(const std::string& caption) const
    {
        Window root, parent;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                if (windowName(children[i]) == caption)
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
        const KeyCode code = XKeysymToKeycode(m_display, keySym);
        xdetail::XTest().fakeKey(m_display, code, press ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    void tapKey(KeySym keySym) const
    {
        key(keySym, true);
        key(keySym, false);
    }
    void button(unsigned int number, bool press) const
    {
        xdetail::XTest().fakeButton(m_display, number, press ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    void movePointer(int rootX, int rootY) const
    {
        xdetail::XTest().fakeMotion(m_display, DefaultScreen(m_display), rootX, rootY, CurrentTime);
        XSync(m_display, False);
    }
    // Position of window's top-left corner on the root window.
    void windowOrigin(Window window, int& x, int& y) const
    {
        Window child;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    }

    bool numLockOn() const
    {
        XkbStateRec state;
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        const unsigned int mask = XkbKeysymToModifiers(m_display, XK_Num_Lock);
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
        event.xclient.message_type = XInternAtom(m_display, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, value, False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }

    Display* m_display;
};

} // namespace ktest
