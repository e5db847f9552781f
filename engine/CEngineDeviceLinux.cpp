/*
 * Runs the engine on X11: it opens the display, picks a GLX visual or configuration, creates the
 * window and its OpenGL context, and then builds the video driver on them. The constructor does
 * this in a fixed order; a failed step leaves the display, context or driver null, which later
 * methods and createDeviceEx test for. Afterwards repeated calls of run() drain the X queue, turn
 * input into SEvent objects and keep the window size, the mapped state and the close flag up to
 * date. The cursor control reads the display, window and size from the device. The destructor
 * releases the GLX and X resources before it closes the connection.
 */
#include "engine/CEngineDeviceLinux.h"

#include "engine/CNullDriver.h"
#include "engine/COSOperator.h"
#include "engine/COpenGLDriver.h"
#include "engine/CreateDevice.h"
#include "engine/IEventReceiver.h"
#include "engine/SEvent.h"
#include "engine/IVideoDriver.h"
#include "engine/os.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>
#include <GL/glx.h>

#include <poll.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <string>

#ifndef GLX_SAMPLE_BUFFERS_ARB
// Fallback for GLX headers that lack the multisample tokens, which chooseFBConfig puts in its
// attribute list.
#define GLX_SAMPLE_BUFFERS_ARB 100000
#endif
#ifndef GLX_SAMPLES_ARB
#define GLX_SAMPLES_ARB 100001
#endif

namespace eng {

// Wraps the Xf86vm mode so that the class can hold a pointer to it. The one instance keeps the
// mode that the destructor switches back to.
struct CEngineDeviceLinux::SModeLine {
    XF86VidModeModeInfo mode;
};

// What the window creation settled on: the visual (freed at its end), the frame-buffer
// configuration when GLX 1.3 found one, and whether the server answered the GLX version query.
struct CEngineDeviceLinux::SVisualChoice {
    XVisualInfo* visual = nullptr;
    GLXFBConfig fbConfig = nullptr;
    // Also set when the version query was made but failed. createWindow then still tries to create
    // a context, on the visual that chooseAnyVisual finds.
    bool glxAnswered = false;
};

CEngineDeviceLinux::CEngineDeviceLinux(video::E_DRIVER_TYPE driverType, const core::dimension2d<u32>& windowSize,
                                       u32 bits, bool fullscreen, bool /*stencil*/, bool vsync, bool antiAlias,
                                       IEventReceiver* receiver, const char* version)
    : CEngineDeviceStub(version, receiver)
    , m_fullscreen(fullscreen)
    , m_antiAlias(antiAlias)
    , m_driverType(driverType)
{
    // If uname fails, the text stays empty, and the operator and the log get an empty string.
    struct utsname info;
    std::string osText;
    if (uname(&info) == 0) {
        osText = info.sysname;
        osText += " ";
        osText += info.release;
        osText += " ";
        osText += info.version;
        osText += " ";
        osText += info.machine;
    }
    m_pOperator = new COSOperator(osText.c_str());
    os::Printer::log(osText.c_str(), LL_INFORMATION);

    // Must come before run() handles input, because postKeyEvent translates key symbols while
    // events are processed.
    createKeyMap();

    // The null driver needs no X server: no display is opened, and the methods that use X return
    // early. If the window fails for another driver type, the constructor stops here without a
    // driver, and createDeviceEx then returns null.
    if (m_driverType != video::DT_NULL) {
        if (!createWindow(windowSize, bits))
            return;
    }

    // Comes after createWindow because the cursor control creates its pixmaps on the new window.
    m_pCursorControl = new CCursorControl(this, m_driverType == video::DT_NULL);

    createDriver(windowSize, bits, vsync);

    // The GUI and scene are built on the driver, so they are skipped when createDriver produced
    // none.
    if (m_pVideoDriver)
        createGUIAndScene();
}

CEngineDeviceLinux::~CEngineDeviceLinux()
{
    // A null display means that the null driver was chosen or that createWindow failed and closed
    // or never got the connection. There are then no X resources to release.
    if (m_display) {
        // The GUI and the driver hold textures: delete them while the context is still current.
        dropGUIAndDriver();
        if (m_context) {
            // The context is released first because GLX puts off destroying a context for as long
            // as it is current.
            if (!glXMakeCurrent(m_display, None, nullptr))
                os::Printer::log("Could not release glx context.", LL_WARNING);
            glXDestroyContext(m_display, m_context);
            // The GLX window exists only on the frame-buffer configuration path of createContext.
            // It goes before the X window it was made from.
            if (m_useFBConfig)
                glXDestroyWindow(m_display, m_glxWindow);
            m_context = nullptr;
        }
        // Needs all three conditions: the mode was really switched, the device is still fullscreen
        // and the old mode was saved. Without this the desktop would keep the game's resolution
        // after exit.
        if (m_useVidMode && m_fullscreen && m_pOldVideoMode) {
            XF86VidModeSwitchToMode(m_display, m_screen, &m_pOldVideoMode->mode);
            XF86VidModeSetViewPort(m_display, m_screen, 0, 0);
        }
        if (m_softwareImage)
            XDestroyImage(m_softwareImage); // frees its pixel block too
        m_softwareImage = nullptr;
        XDestroyWindow(m_display, m_window);
        if (m_colormap)
            XFreeColormap(m_display, m_colormap);
        // Comes last, as the calls above still need the connection.
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    delete m_pOldVideoMode;
    m_keyMap.clear();
}

// The order matters. Switching to fullscreen may clear m_fullscreen, which createXWindow reads.
// The visual must be known before the window exists, since a window keeps its visual for life, and
// the context needs the finished window. Returns false only without a display or a visual; a
// failed context still returns true and shows up later as a missing driver.
bool CEngineDeviceLinux::createWindow(const core::dimension2d<u32>& windowSize, u32 /*bits*/)
{
    m_width = windowSize.width;
    m_height = windowSize.height;
    if (!openDisplay())
        return false;
    if (m_fullscreen)
        switchToFullscreen();

    m_context = nullptr;
    SVisualChoice choice;
    if (m_driverType == video::DT_OPENGL)
        chooseGLXVisual(choice);
    // Reached for drivers other than OpenGL, and for OpenGL when GLX gave no visual. On failure
    // chooseAnyVisual has already closed the display.
    if (!choice.visual && !chooseAnyVisual(choice))
        return false;
    createXWindow(choice);
    if (choice.glxAnswered && m_driverType == video::DT_OPENGL)
        createContext(choice);
    readWindowSize();
    if (m_driverType == 1 || m_driverType == 2)
        createSoftwareImage(choice);
    // Freed last because createXWindow, createContext and createSoftwareImage read it. Xlib
    // allocated it, so XFree releases it.
    XFree(choice.visual);
    return true;
}

bool CEngineDeviceLinux::openDisplay()
{
    // A null name makes Xlib use the DISPLAY environment variable.
    m_display = XOpenDisplay(nullptr);
    // A busy server may refuse or reset a connection for a moment: ask again
    // briefly before giving up. Any other failure (no server at all) is final at once.
    for (int retry = 0; !m_display && (errno == EAGAIN || errno == ECONNRESET) && retry < 50; ++retry) {
        // 50 retries with 10 ms between them add up to about half a second of waiting before the
        // error is reported.
        usleep(10 * 1000);
        m_display = XOpenDisplay(nullptr);
    }
    if (!m_display) {
        os::Printer::log("Error: Need running XServer to start the engine.", LL_ERROR);
        return false;
    }
    m_screen = DefaultScreen(m_display);
    return true;
}

// Picks a small mode that still holds the requested size, and switches to it. When the extension
// or a fitting mode is missing, it clears m_fullscreen, so that createXWindow makes an ordinary
// window instead of failing.
void CEngineDeviceLinux::switchToFullscreen()
{
    int eventBase, errorBase;
    if (!XF86VidModeQueryExtension(m_display, &eventBase, &errorBase)) {
        os::Printer::log("VidMode extension must be installed to allow the engine to switch to fullscreen "
                         "mode. Running in windowed mode instead.",
                         LL_WARNING);
        m_fullscreen = false;
        return;
    }
    int modeCount = 0;
    XF86VidModeModeInfo** modes = nullptr;
    XF86VidModeGetAllModeLines(m_display, m_screen, &modeCount, &modes);
    int bestMode = -1;
    if (modes && modeCount > 0) {
        // The first mode line is the one in use now. It is copied because the list is freed at the
        // end of this method, while the destructor needs the mode much later.
        m_pOldVideoMode = new SModeLine;
        m_pOldVideoMode->mode = *modes[0];
        const s32 depth = DefaultDepth(m_display, m_screen);
        m_videoModeList.setDesktop(depth, core::dimension2d<u32>(modes[0]->hdisplay, modes[0]->vdisplay));
        for (int i = 0; i < modeCount; ++i) {
            m_videoModeList.addMode(core::dimension2d<u32>(modes[i]->hdisplay, modes[i]->vdisplay), depth);
            // Modes too small for the request are still listed in m_videoModeList but cannot be
            // chosen.
            if (modes[i]->hdisplay < m_width || modes[i]->vdisplay < m_height)
                continue;
            // A candidate replaces the best one only if it is smaller in both directions. For a
            // request of 800x600 and the modes 1920x1080, 1280x1024 and 1024x768, the choice moves
            // through all three and ends at 1024x768. A 1280x960 mode following 1280x1024 would
            // not replace it, since the widths are equal.
            if (bestMode == -1
                || (modes[i]->hdisplay < modes[bestMode]->hdisplay
                    && modes[i]->vdisplay < modes[bestMode]->vdisplay))
                bestMode = i;
        }
    }
    if (bestMode != -1) {
        os::Printer::log("Starting fullscreen mode...", LL_INFORMATION);
        XF86VidModeSwitchToMode(m_display, m_screen, modes[bestMode]);
        // Moves the visible part of the screen to the top left corner, where the fullscreen window
        // is placed.
        XF86VidModeSetViewPort(m_display, m_screen, 0, 0);
        m_useVidMode = true;
    } else {
        os::Printer::log("Could not find specified video mode, running windowed.", LL_WARNING);
        m_fullscreen = false;
    }
    if (modes)
        XFree(modes);
}

// Fills choice.visual, and choice.fbConfig with GLX 1.3 or later. It leaves the visual null on
// failure, so createWindow falls back to chooseAnyVisual.
void CEngineDeviceLinux::chooseGLXVisual(SVisualChoice& choice)
{
    int errorBase, eventBase;
    int major = 0, minor = 0;
    if (!glXQueryExtension(m_display, &errorBase, &eventBase)) {
        os::Printer::log("No GLX support available. OpenGL driver will not work.", LL_WARNING);
        return;
    }
    if (!glXQueryVersion(m_display, &major, &minor)) {
        os::Printer::log("No GLX support available. OpenGL driver will not work.", LL_WARNING);
        choice.glxAnswered = true;
        return;
    }
    choice.glxAnswered = true;
    // Frame-buffer configurations came with GLX 1.3: version 1.4 takes this branch, 1.2 the older
    // one.
    if (major == 1 && minor > 2)
        chooseFBConfig(choice);
    else
        chooseVisualBeforeGLX13(choice);
}

// Asks for the best configuration first and gives up features step by step: fewer samples, no
// multisampling, then a single buffer with the same sampling steps again. Without anti-aliasing it
// makes at most two attempts, one with a double and one with a single buffer.
void CEngineDeviceLinux::chooseFBConfig(SVisualChoice& choice)
{
    // Name and value pairs, closed by a 0. The sizes are minimums, so 4 bits per colour also
    // accepts visuals with 8.
    int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4,
                        GLX_BLUE_SIZE, 4, GLX_ALPHA_SIZE, 4, GLX_DEPTH_SIZE, 16,
                        GLX_DOUBLEBUFFER, 1, GLX_STENCIL_SIZE, 0, GLX_SAMPLE_BUFFERS_ARB, 1,
                        GLX_SAMPLES_ARB, 16, 0};
    // These pointers address values inside the list by index. Adding or removing a pair in front
    // of them means adjusting 13, 17 and 19.
    int* const doubleBuffer = &attributes[13];
    int* const sampleBuffers = &attributes[17];
    int* const samples = &attributes[19];
    if (!m_antiAlias) {
        *sampleBuffers = 0;
        *samples = 0;
    }
    GLXFBConfig* configs = nullptr;
    int configCount = 0;
    auto tryChoose = [&]() {
        configs = glXChooseFBConfig(m_display, m_screen, attributes, &configCount);
        // An empty list is freed and turned into null, so that a non-null configs holds at least
        // one entry and configs[0] can be read below.
        if (configs && configCount == 0) {
            XFree(configs);
            configs = nullptr;
        }
        return configs != nullptr;
    };
    // Fewer samples, then none; restores the request when even that fails.
    auto tryLessSampling = [&]() {
        // Halves before trying: from 16 it asks for 8, 4, 2 and 1 samples, and stops at the first
        // that works.
        while (*samples > 1) {
            *samples >>= 1;
            if (tryChoose())
                return true;
        }
        *sampleBuffers = 0;
        *samples = 0;
        if (tryChoose()) {
            os::Printer::log("No FSAA available.", LL_WARNING);
            // Records that the window has no multisampling. It also keeps the later m_antiAlias
            // test from starting another round.
            m_antiAlias = false;
            return true;
        }
        *sampleBuffers = 1;
        *samples = 16;
        return false;
    };

    bool found = tryChoose();
    if (!found && m_antiAlias)
        found = tryLessSampling();
    // The single-buffer attempt starts with the full sample request again, because tryLessSampling
    // put 16 back before it returned false.
    if (!found) {
        os::Printer::log("No doublebuffering available.", LL_WARNING);
        *doubleBuffer = 0;
        found = tryChoose();
    }
    if (!found && m_antiAlias)
        found = tryLessSampling();
    if (found) {
        // GLX sorts the best match first. XFree releases just the array; the configuration handle
        // stays valid and is used again in createContext.
        choice.fbConfig = configs[0];
        XFree(configs);
        // Makes createContext use the GLX 1.3 calls and tells the destructor that there is a GLX
        // window to destroy.
        m_useFBConfig = true;
        choice.visual = glXGetVisualFromFBConfig(m_display, choice.fbConfig);
    }
}

// In this older list GLX_RGBA and GLX_DOUBLEBUFFER are flags without a value. Double buffering
// therefore cannot be switched off by writing a 0, and the second attempt needs its own list
// without the flag.
void CEngineDeviceLinux::chooseVisualBeforeGLX13(SVisualChoice& choice)
{
    int attributes[] = {GLX_RGBA, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4,
                        GLX_ALPHA_SIZE, 4, GLX_DEPTH_SIZE, 16, GLX_DOUBLEBUFFER,
                        GLX_STENCIL_SIZE, 0, None};
    choice.visual = glXChooseVisual(m_display, m_screen, attributes);
    if (!choice.visual) {
        os::Printer::log("No doublebuffering available.", LL_WARNING);
        int single[] = {GLX_RGBA, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4,
                        GLX_ALPHA_SIZE, 4, GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 0, None};
        choice.visual = glXChooseVisual(m_display, m_screen, single);
    }
}

bool CEngineDeviceLinux::chooseAnyVisual(SVisualChoice& choice)
{
    // Any visual of depth 16, 24 or 32.
    XVisualInfo templ;
    std::memset(&templ, 0, sizeof(templ));
    templ.screen = m_screen;
    const int depths[] = {16, 24, 32};
    for (int depth : depths) {
        templ.depth = depth;
        int count = 0;
        // Returns an array of matches on this screen; the callers use its first entry. Depth 16 is
        // tried first, so it wins over 24 and 32 where the server offers it.
        choice.visual = XGetVisualInfo(m_display, VisualScreenMask | VisualDepthMask, &templ, &count);
        if (choice.visual)
            return true;
    }
    os::Printer::log("Fatal error, could not get visual.", LL_ERROR);
    XCloseDisplay(m_display);
    // Set to null so that the destructor and the other methods treat the device as one without a
    // window.
    m_display = nullptr;
    return false;
}

void CEngineDeviceLinux::createXWindow(const SVisualChoice& choice)
{
    const XVisualInfo* visual = choice.visual;
    // The window's visual may differ from that of the root window, so it needs a colormap made for
    // that visual.
    m_colormap = XCreateColormap(m_display, RootWindow(m_display, visual->screen), visual->visual, AllocNone);
    // Interned, not only looked up: a fresh server without a window manager has no such atom yet,
    // and the window must still take part in the close protocol.
    m_deleteWindowAtom = XInternAtom(m_display, "WM_DELETE_WINDOW", False);

    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    attributes.colormap = m_colormap;
    // Needed although the border is 0 wide: without a border pixel or pixmap, X rejects a window
    // whose depth differs from its parent's.
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
                            | PointerMotionMask | StructureNotifyMask;

    if (m_fullscreen) {
        // Keeps the window manager from moving or decorating the window.
        attributes.override_redirect = True;
        m_window = XCreateWindow(m_display, RootWindow(m_display, visual->screen), 0, 0, m_width, m_height, 0,
                                 visual->depth, InputOutput, visual->visual,
                                 CWBorderPixel | CWEventMask | CWOverrideRedirect | CWColormap, &attributes);
        XWarpPointer(m_display, None, m_window, 0, 0, 0, 0, 0, 0);
        XMapRaised(m_display, m_window);
        // A window that the window manager ignores is not given the keyboard focus by it, so the
        // keyboard is grabbed. The pointer grab also confines the pointer to the window.
        XGrabKeyboard(m_display, m_window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        XGrabPointer(m_display, m_window, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, m_window, None,
                     CurrentTime);
    } else {
        attributes.event_mask |= ExposureMask;
        m_window = XCreateWindow(m_display, RootWindow(m_display, visual->screen), 0, 0, m_width, m_height, 0,
                                 visual->depth, InputOutput, visual->visual,
                                 CWBorderPixel | CWEventMask | CWColormap, &attributes);
        Atom deleteAtom = m_deleteWindowAtom;
        // Makes the window manager send a ClientMessage when the user closes the window, which
        // run() turns into m_close. Without it the manager would cut the connection instead.
        XSetWMProtocols(m_display, m_window, &deleteAtom, 1);
        XMapRaised(m_display, m_window);
    }
    m_windowActive = true;
}

// Creates a direct context if possible and makes it current, which the OpenGL driver needs. Any
// failure leaves m_context null; createDriver then builds no driver. The configuration path draws
// to a GLX window, the older path straight to the X window.
void CEngineDeviceLinux::createContext(const SVisualChoice& choice)
{
    if (m_useFBConfig) {
        m_glxWindow = glXCreateWindow(m_display, choice.fbConfig, m_window, nullptr);
        if (!m_glxWindow) {
            os::Printer::log("Could not create GLX window.", LL_WARNING);
            return;
        }
        m_context = glXCreateNewContext(m_display, choice.fbConfig, GLX_RGBA_TYPE, nullptr, True);
        if (!m_context) {
            os::Printer::log("Could not create GLX rendering context.", LL_WARNING);
        } else if (!glXMakeContextCurrent(m_display, m_glxWindow, m_glxWindow, m_context)) {
            os::Printer::log("Could not make context current.", LL_WARNING);
            glXDestroyContext(m_display, m_context);
            m_context = nullptr;
        }
        return;
    }
    m_context = glXCreateContext(m_display, choice.visual, nullptr, True);
    if (!m_context) {
        os::Printer::log("Could not create GLX rendering context.", LL_WARNING);
    } else if (!glXMakeCurrent(m_display, m_window, m_context)) {
        os::Printer::log("Could not make context current.", LL_WARNING);
        glXDestroyContext(m_display, m_context);
        m_context = nullptr;
    }
}

// Replaces the requested size with the one the server reports, so that cursor scaling and the
// resize test in run() start from the real size.
void CEngineDeviceLinux::readWindowSize()
{
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    XGetGeometry(m_display, m_window, &root, &x, &y, &width, &height, &border, &depth);
    m_width = width;
    m_height = height;
}

void CEngineDeviceLinux::createSoftwareImage(const SVisualChoice& choice)
{
    // The last 0 lets Xlib work out the bytes per line from the width and padding. The data
    // pointer is null at first, because the block can be sized only once that value is known.
    m_softwareImage = XCreateImage(m_display, choice.visual->visual, choice.visual->depth, ZPixmap, 0, nullptr,
                                   m_width, m_height, BitmapPad(m_display), 0);
    if (m_softwareImage) {
        // Comes from malloc because XDestroyImage releases the pixel block with free.
        m_softwareImage->data = static_cast<char*>(
            std::malloc(static_cast<size_t>(m_softwareImage->bytes_per_line) * m_softwareImage->height));
    }
}

void CEngineDeviceLinux::createDriver(const core::dimension2d<u32>& windowSize, u32 bits, bool vsync)
{
    // Compared as an int since some cases are plain numbers.
    switch (static_cast<int>(m_driverType)) {
    case 3:
    case 4:
        os::Printer::log("This driver is not available in Linux. Try OpenGL or Software renderer.", LL_WARNING);
        break;
    case video::DT_OPENGL:
        // Without a current context no driver is made, and createDeviceEx reports the failure by
        // returning null.
        if (m_context) {
            SEngineCreationParameters parameters;
            parameters.DriverType = video::DT_OPENGL;
            parameters.WindowSize = windowSize;
            parameters.Bits = bits;
            parameters.DepthBits = 16;
            // Fullscreen, stencil and anti-aliasing are passed as false whatever the device was
            // asked for; the window and context were already made by createWindow.
            parameters.Fullscreen = false;
            parameters.Stencil = false;
            parameters.Vsync = vsync;
            parameters.AntiAlias = false;
            parameters.EventReceiver = nullptr;
            // The driver learns the X window so that screenshots can read what the window shows.
            parameters.WindowId = reinterpret_cast<void*>(m_window);
            parameters.DoubleBuffer = true;
            parameters.StereoBuffer = false;
            parameters.Version = "1.7.2";
            m_pVideoDriver = video::createOpenGLDriver(parameters, m_pFileSystem, this);
        }
        break;
    default:
        // Serves the null type and the types without a case above, such as 1 and 2.
        m_pVideoDriver = video::createNullDriver(m_pFileSystem, windowSize);
        break;
    }
}

void CEngineDeviceLinux::postKeyEvent(void* xKeyEvent, bool pressed)
{
    XKeyEvent* key = static_cast<XKeyEvent*>(xKeyEvent);
    char text[4] = {0, 0, 0, 0};
    KeySym keySym = 0;
    // Gives both the typed text and the key symbol. Keys without text, such as the arrows, return
    // length 0 and are posted with character 0.
    const int length = XLookupString(key, text, sizeof(text), &keySym, nullptr);

    SEvent event;
    event.Kind = EK_KEY_INPUT;
    wchar_t character = 0;
    if (length > 0) {
        // Resets the decoder's shift state, so that an earlier incomplete sequence cannot affect
        // this key.
        std::mbtowc(nullptr, nullptr, 0);
        if (std::mbtowc(&character, text, static_cast<size_t>(length)) < 0)
            character = 0;
    }
    event.Key.Char = character;
    s32 virtualKey = 0;
    // A key without a translation is still posted, with key code 0, so the receiver can use its
    // character.
    if (!translateKeySym(static_cast<u32>(keySym), virtualKey)) {
        os::Printer::log("Could not find win32 key for x11 key.", LL_WARNING);
        virtualKey = 0;
    }
    event.Key.KeyCode = static_cast<EVIRTUAL_KEY>(virtualKey);
    event.Key.Pressed = pressed;
    // X gives the modifier state from before the event; a press of a shift or control key itself
    // reports the modifier as held, so that holding Shift and clicking reads as a shift click.
    event.Key.Shift = (key->state & ShiftMask) != 0 || (pressed && (keySym == XK_Shift_L || keySym == XK_Shift_R));
    event.Key.Control =
        (key->state & ControlMask) != 0 || (pressed && (keySym == XK_Control_L || keySym == XK_Control_R));
    postEventFromUser(event);
}

bool CEngineDeviceLinux::run()
{
    // Advances the engine clock even for the null driver, so it comes before the early return.
    os::Timer::tick();

    if (m_driverType == video::DT_NULL || !m_display)
        return !m_close;

    while (XPending(m_display) > 0) {
        // Checked before each event: once the device is closed, by a handler or by a close
        // message, the events still queued are not delivered.
        if (m_close)
            return false;
        XEvent xEvent;
        XNextEvent(m_display, &xEvent);
        switch (xEvent.type) {
        case KeyPress:
        case KeyRelease:
            postKeyEvent(&xEvent.xkey, xEvent.type == KeyPress);
            break;
        case ButtonPress:
        case ButtonRelease: {
            SEvent event;
            event.Kind = EK_MOUSE_INPUT;
            event.Mouse.X = xEvent.xbutton.x;
            event.Mouse.Y = xEvent.xbutton.y;
            const bool down = xEvent.type == ButtonPress;
            bool post = true;
            switch (xEvent.xbutton.button) {
            case Button1:
                event.Mouse.Event = down ? MK_LEFT_DOWN : MK_LEFT_UP;
                break;
            case Button2:
                event.Mouse.Event = down ? MK_MIDDLE_DOWN : MK_MIDDLE_UP;
                break;
            case Button3:
                event.Mouse.Event = down ? MK_RIGHT_DOWN : MK_RIGHT_UP;
                break;
            case Button4:
                event.Mouse.Event = MK_WHEEL;
                event.Mouse.Wheel = 1.0f;
                break;
            case Button5:
                event.Mouse.Event = MK_WHEEL;
                event.Mouse.Wheel = -1.0f;
                break;
            default:
                // Buttons beyond the fifth have no engine event and are dropped.
                post = false;
                break;
            }
            if (post)
                postEventFromUser(event);
            break;
        }
        case MotionNotify: {
            SEvent event;
            event.Kind = EK_MOUSE_INPUT;
            event.Mouse.Event = MK_MOVED;
            event.Mouse.X = xEvent.xmotion.x;
            event.Mouse.Y = xEvent.xmotion.y;
            postEventFromUser(event);
            break;
        }
        case UnmapNotify:
            m_windowActive = false;
            break;
        case MapNotify:
            m_windowActive = true;
            break;
        case ConfigureNotify:
            // X sends this event for moves as well, so the driver is told only when the size
            // really changed. The new size is stored first, as the cursor control scales by it.
            if (static_cast<u32>(xEvent.xconfigure.width) != m_width
                || static_cast<u32>(xEvent.xconfigure.height) != m_height) {
                m_width = static_cast<u32>(xEvent.xconfigure.width);
                m_height = static_cast<u32>(xEvent.xconfigure.height);
                if (m_pVideoDriver)
                    m_pVideoDriver->OnResize(core::dimension2d<u32>(m_width, m_height));
            }
            break;
        case ClientMessage:
            if (xEvent.xclient.format == 32
                && static_cast<unsigned long>(xEvent.xclient.data.l[0]) == m_deleteWindowAtom
                && m_deleteWindowAtom != 0) {
                os::Printer::log("Quit message received.", LL_INFORMATION);
                m_close = true;
            }
            break;
        case MappingNotify:
            // Updates Xlib's cached keyboard layout; otherwise XLookupString would go on using the
            // old one.
            XRefreshKeyboardMapping(&xEvent.xmapping);
            break;
        default:
            break;
        }
    }
    return !m_close;
}

void CEngineDeviceLinux::setWindowCaption(const wchar_t* text)
{
    if (m_driverType == video::DT_NULL || !m_display)
        return;
    std::string caption;
    if (text) {
        // Keeps the low 8 bits of a character: U+00E9 becomes byte 0xE9, and U+20AC becomes 0xAC.
        // A null text sets an empty caption.
        for (const wchar_t* c = text; *c; ++c)
            caption += static_cast<char>(static_cast<unsigned char>(static_cast<u32>(*c) & 0xFFu));
    }
    XSetStandardProperties(m_display, m_window, caption.c_str(), caption.c_str(), None, nullptr, 0, nullptr);
}

// Sleeps until the server sends something or the time is up, so that an idle loop need not spin.
// It reads no events itself; the next run() does that.
void CEngineDeviceLinux::waitForEvent(unsigned milliseconds)
{
    if (milliseconds == 0 || m_close || m_driverType == video::DT_NULL || !m_display)
        return;
    // Events Xlib has read already, or that arrived with the flush of the requests made so far.
    if (XEventsQueued(m_display, QueuedAfterFlush) > 0)
        return;
    pollfd connection = {ConnectionNumber(m_display), POLLIN, 0};
    // The limit of 60000 ms keeps the value well inside int, where a negative timeout would mean
    // waiting forever. A request for 120000 ms returns after 60000 at the latest.
    poll(&connection, 1, static_cast<int>(std::min(milliseconds, 1000u * 60u)));
}

bool CEngineDeviceLinux::isWindowActive()
{
    // Reflects whether the window is mapped, not whether it has the focus, and changes only while
    // run() handles events.
    return m_windowActive;
}

void CEngineDeviceLinux::closeDevice()
{
    // Just sets the flag: run() returns false from then on, and the window stays until the device
    // is destroyed.
    m_close = true;
}

void CEngineDeviceLinux::setCloseAble(bool)
{
}

// Cursor control.

CEngineDeviceLinux::CCursorControl::CCursorControl(CEngineDeviceLinux* device, bool null)
    : m_pDevice(device)
    , m_null(null)
{
    if (m_null || !m_pDevice->m_display)
        return;
    Display* display = m_pDevice->m_display;
    const Window window = m_pDevice->m_window;
    // X has no call to hide the pointer, so an invisible cursor is built from two 1-bit pixmaps, a
    // shape and a mask. Where the mask is 0 nothing is drawn; with a black pixel value of 0 that
    // holds for the whole 32x32 area.
    m_cursorPixmap = XCreatePixmap(display, window, 32, 32, 1);
    m_maskPixmap = XCreatePixmap(display, window, 32, 32, 1);
    const Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    XColor black, white, exact;
    XAllocNamedColor(display, colormap, "black", &black, &exact);
    XAllocNamedColor(display, colormap, "white", &white, &exact);
    XGCValues values;
    std::memset(&values, 0, sizeof(values));
    values.foreground = BlackPixel(display, DefaultScreen(display));
    GC gc = XCreateGC(display, m_cursorPixmap, GCForeground, &values);
    XFillRectangle(display, m_cursorPixmap, gc, 0, 0, 32, 32);
    XFillRectangle(display, m_maskPixmap, gc, 0, 0, 32, 32);
    // The cursor is made from the pixmaps, so the graphics context is no longer needed once both
    // are filled.
    XFreeGC(display, gc);
    m_invisibleCursor = XCreatePixmapCursor(display, m_cursorPixmap, m_maskPixmap, &black, &white, 1, 1);
}

void CEngineDeviceLinux::CCursorControl::setVisible(bool visible)
{
    // Stored before the early return, so isVisible() gives the last requested state even without a
    // window.
    m_isVisible = visible;
    if (m_null || !m_pDevice->m_display)
        return;
    if (visible)
        XUndefineCursor(m_pDevice->m_display, m_pDevice->m_window);
    else
        XDefineCursor(m_pDevice->m_display, m_pDevice->m_window, m_invisibleCursor);
}

bool CEngineDeviceLinux::CCursorControl::isVisible() const
{
    return m_isVisible;
}

void CEngineDeviceLinux::CCursorControl::setPosition(const core::vector2d<float>& pos)
{
    setPosition(pos.x, pos.y);
}

void CEngineDeviceLinux::CCursorControl::setPosition(float x, float y)
{
    // Takes fractions of the window size: 0.5 and 0.25 in an 800x600 window become pixel 400, 150.
    // The cast drops any fraction of a pixel.
    setPosition(static_cast<int>(x * static_cast<float>(m_pDevice->m_width)),
                static_cast<int>(y * static_cast<float>(m_pDevice->m_height)));
}

void CEngineDeviceLinux::CCursorControl::setPosition(const core::vector2d<int>& pos)
{
    setPosition(pos.x, pos.y);
}

void CEngineDeviceLinux::CCursorControl::setPosition(int x, int y)
{
    if (m_null || !m_pDevice->m_display)
        return;
    // With None as the source window the pointer moves from wherever it is, and x and y count from
    // the window's top left corner.
    XWarpPointer(m_pDevice->m_display, None, m_pDevice->m_window, 0, 0, m_pDevice->m_width, m_pDevice->m_height,
                 x, y);
    // Sends the request now instead of leaving it in Xlib's buffer until a later call.
    XFlush(m_pDevice->m_display);
}

void CEngineDeviceLinux::CCursorControl::updateCursorPos()
{
    if (m_null || !m_pDevice->m_display)
        return;
    Window root, child;
    int rootX, rootY, winX, winY;
    unsigned int mask;
    XQueryPointer(m_pDevice->m_display, m_pDevice->m_window, &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    const int width = static_cast<int>(m_pDevice->m_width);
    const int height = static_cast<int>(m_pDevice->m_height);
    // The pointer may be outside the window, so the position is clamped to 0 up to and including
    // the size. In an 800 pixel wide window -20 becomes 0 and 900 becomes 800, which
    // getRelativePosition reports as 1.0.
    m_cursorPos.x = winX < 0 ? 0 : (winX > width ? width : winX);
    m_cursorPos.y = winY < 0 ? 0 : (winY > height ? height : winY);
}

core::vector2d<int> CEngineDeviceLinux::CCursorControl::getPosition()
{
    // Asks the server on each call, so the result does not depend on run() having seen the latest
    // motion events.
    updateCursorPos();
    return m_cursorPos;
}

core::vector2d<float> CEngineDeviceLinux::CCursorControl::getRelativePosition()
{
    updateCursorPos();
    return core::vector2d<float>(static_cast<float>(m_cursorPos.x) / static_cast<float>(m_pDevice->m_width),
                                 static_cast<float>(m_cursorPos.y) / static_cast<float>(m_pDevice->m_height));
}

// Creation.

IEngineDevice* createDeviceEx(const SEngineCreationParameters& parameters)
{
    CEngineDeviceLinux* device = new CEngineDeviceLinux(
        parameters.DriverType, parameters.WindowSize, parameters.Bits, parameters.Fullscreen, parameters.Stencil,
        parameters.Vsync, parameters.AntiAlias, parameters.EventReceiver, parameters.Version);
    // Success means that a driver exists, except for the null type, which is accepted as it is.
    // Otherwise the device is dropped and the caller gets null.
    if (device->getVideoDriver() || parameters.DriverType == video::DT_NULL)
        return device;
    device->drop();
    return nullptr;
}

IEngineDevice* createDevice(video::E_DRIVER_TYPE driverType, const core::dimension2d<u32>& windowSize, u32 bits,
                            bool fullscreen, bool stencil, bool vsync, IEventReceiver* receiver, const char* version)
{
    // AntiAlias is not among this function's arguments, so it keeps the value the structure starts
    // with.
    SEngineCreationParameters parameters;
    parameters.DriverType = driverType;
    parameters.WindowSize = windowSize;
    parameters.Bits = bits;
    parameters.Fullscreen = fullscreen;
    parameters.Stencil = stencil;
    parameters.Vsync = vsync;
    parameters.EventReceiver = receiver;
    parameters.Version = version;
    return createDeviceEx(parameters);
}

} // namespace eng
