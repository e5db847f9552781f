#pragma once

// The X11 device: it opens the display, switches the screen mode for full screen, chooses a GLX
// frame-buffer configuration or visual, creates the window and the OpenGL context and the video
// driver, and in run turns every pending X event into an SEvent routed through postEventFromUser.
// A DT_NULL device opens no display: it has the null driver and a run that only ticks the clock.
// X11 and GLX types stay out of this header; the handles are kept as opaque pointers and ids.

#include "engine/CEngineDeviceStub.h"
#include "engine/EDriverTypes.h"
#include "engine/ICursorControl.h"
#include "engine/array.h"
#include "engine/dimension2d.h"
#include "engine/engTypes.h"

struct _XDisplay;
struct _XImage;
struct __GLXcontextRec;

namespace eng {

class CEngineDeviceLinux : public CEngineDeviceStub {
public:
    CEngineDeviceLinux(video::E_DRIVER_TYPE driverType, const core::dimension2d<u32>& windowSize, u32 bits,
                       bool fullscreen, bool stencil, bool vsync, bool antiAlias, IEventReceiver* receiver,
                       const char* version);
    ~CEngineDeviceLinux() override;

    bool run() override;
    void waitForEvent(unsigned milliseconds) override;
    void setWindowCaption(const wchar_t* text) override;
    bool isWindowActive() override;
    void closeDevice() override;
    void setCloseAble(bool close) override;

    // One entry of the key map: an X keysym and the virtual-key number its events carry.
    struct SKeyMap {
        SKeyMap() = default;
        SKeyMap(s32 keySym, s32 virtualKey) : KeySym(keySym), VirtualKey(virtualKey) {}
        bool operator<(const SKeyMap& other) const
        {
            return static_cast<u32>(KeySym) < static_cast<u32>(other.KeySym);
        }
        bool operator==(const SKeyMap& other) const { return KeySym == other.KeySym; }
        s32 KeySym = 0;
        s32 VirtualKey = 0;
    };

    // Looks keySym up in the key map; false when it is not listed.
    bool translateKeySym(u32 keySym, s32& virtualKey) const;
    u32 getKeyMapSize() const { return m_keyMap.size(); }

    class CCursorControl : public gui::ICursorControl {
    public:
        CCursorControl(CEngineDeviceLinux* device, bool null);
        void setVisible(bool visible) override;
        bool isVisible() const override;
        void setPosition(const core::vector2d<float>& pos) override;
        void setPosition(float x, float y) override;
        void setPosition(const core::vector2d<int>& pos) override;
        void setPosition(int x, int y) override;
        core::vector2d<int> getPosition() override;
        core::vector2d<float> getRelativePosition() override;

    private:
        void updateCursorPos();

        core::vector2d<int> m_cursorPos;
        bool m_isVisible = true;
        CEngineDeviceLinux* m_pDevice; // the owner, not referenced
        unsigned long m_invisibleCursor = 0;
        unsigned long m_cursorPixmap = 0;
        unsigned long m_maskPixmap = 0;
        bool m_null;
    };

private:
    struct SModeLine;
    struct SVisualChoice;

    // Opens the display, switches the screen mode for full screen, chooses a visual, makes the
    // window and (for OpenGL) the GLX context; false when no display or no visual is there.
    bool createWindow(const core::dimension2d<u32>& windowSize, u32 bits);
    // The steps of createWindow, in order. openDisplay retries briefly while the server is busy.
    bool openDisplay();
    // Falls back to a window (m_fullscreen cleared) without XFree86-VidMode or a large enough mode.
    void switchToFullscreen();
    // GLX 1.3 frame-buffer configurations, with fewer samples and then single buffering when the
    // request finds none; older GLX asks for a visual directly.
    void chooseGLXVisual(SVisualChoice& choice);
    void chooseFBConfig(SVisualChoice& choice);
    void chooseVisualBeforeGLX13(SVisualChoice& choice);
    // Any visual of depth 16, 24 or 32; without one the display is closed and false returned.
    bool chooseAnyVisual(SVisualChoice& choice);
    void createXWindow(const SVisualChoice& choice);
    // Leaves m_context null (with a warning) when any step fails.
    void createContext(const SVisualChoice& choice);
    // The window's size as the server made it.
    void readWindowSize();
    void createSoftwareImage(const SVisualChoice& choice);
    void createDriver(const core::dimension2d<u32>& windowSize, u32 bits, bool vsync);
    void createKeyMap();
    void postKeyEvent(void* xKeyEvent, bool pressed);

    _XDisplay* m_display = nullptr;
    int m_screen = 0;
    unsigned long m_window = 0;
    unsigned long m_glxWindow = 0;
    __GLXcontextRec* m_context = nullptr;
    unsigned long m_colormap = 0;
    _XImage* m_softwareImage = nullptr;
    bool m_fullscreen;
    bool m_antiAlias;
    video::E_DRIVER_TYPE m_driverType;
    u32 m_width = 0;
    u32 m_height = 0;
    bool m_close = false;
    bool m_windowActive = false;
    bool m_useVidMode = false;
    bool m_useFBConfig = false;
    SModeLine* m_pOldVideoMode = nullptr;
    unsigned long m_deleteWindowAtom = 0;
    core::array<SKeyMap> m_keyMap;
};

} // namespace eng
