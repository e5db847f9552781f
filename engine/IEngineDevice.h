#pragma once

// The root object of the device layer, held by the application: it owns the window, the video
// driver, the file system, the GUI environment, the timer, the logger, the cursor control, the OS
// services and the video mode list, and routes every window event first to the GUI environment and
// then to the application's receiver. Getters hand out pointers without taking a reference.

#include "engine/IReferenceCounted.h"

namespace eng {

class IEventReceiver;
class ILogger;
class IOSOperator;
class ITimer;
struct SEvent;
namespace io {
class IFileSystem;
}
namespace video {
class IVideoDriver;
class IVideoModeList;
}
namespace gui {
class IGUIEnvironment;
class ICursorControl;
}

class IEngineDevice : public virtual IReferenceCounted {
public:
    ~IEngineDevice() override = default;

    // Handles the pending window events without waiting; false once the device was closed.
    virtual bool run() = 0;
    // Waits until a window event is pending or milliseconds have passed, whichever comes first;
    // returns at once for 0, a closed device or a device without a window (as this default does).
    virtual void waitForEvent(unsigned milliseconds) { (void)milliseconds; }
    // Null when no driver was created.
    virtual video::IVideoDriver* getVideoDriver() = 0;
    virtual io::IFileSystem* getFileSystem() = 0;
    // Null when no driver came up (or no GUI layer is linked in).
    virtual gui::IGUIEnvironment* getGUIEnvironment() = 0;
    virtual gui::ICursorControl* getCursorControl() = 0;
    virtual ILogger* getLogger() = 0;
    virtual video::IVideoModeList* getVideoModeList() = 0;
    virtual IOSOperator* getOSOperator() = 0;
    virtual ITimer* getTimer() = 0;
    // Each character is narrowed to its low byte.
    virtual void setWindowCaption(const wchar_t* text) = 0;
    // The window is mapped.
    virtual bool isWindowActive() = 0;
    // The next run returns false.
    virtual void closeDevice() = 0;
    virtual const char* getVersion() const = 0;
    // Replaces the application's receiver (not owned) for the device, the logger and the GUI.
    virtual void setEventReceiver(IEventReceiver* receiver) = 0;
    virtual IEventReceiver* getEventReceiver() = 0;
    // Routes one event: the GUI environment first, then the application; true when absorbed.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    // Accepted and ignored.
    virtual void setResizeAble(bool resize) = 0;
    // Accepted and ignored: the window manager's close request is always honoured.
    virtual void setCloseAble(bool close) = 0;
    // Modifier state of the last routed key event.
    virtual bool isShiftDown() const = 0;
    virtual bool isCtrlDown() const = 0;
};

} // namespace eng
