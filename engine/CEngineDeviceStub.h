#pragma once

// The part of the device that does not depend on the window system: it builds the shared
// services (logger, timer, file system), keeps the receiver, checks the version, routes events
// (GUI environment first, then the application) and releases everything in order. The X11 device
// derives from it and adds the window, the context and the event pump.

#include "engine/CVideoModeList.h"
#include "engine/GUIEnvironmentLink.h"
#include "engine/IEngineDevice.h"

namespace eng {

class CLogger;
class CTimer;

class CEngineDeviceStub : public IEngineDevice {
public:
    CEngineDeviceStub(const char* version, IEventReceiver* receiver);
    ~CEngineDeviceStub() override;

    video::IVideoDriver* getVideoDriver() override;
    io::IFileSystem* getFileSystem() override;
    gui::IGUIEnvironment* getGUIEnvironment() override;
    gui::ICursorControl* getCursorControl() override;
    ILogger* getLogger() override;
    video::IVideoModeList* getVideoModeList() override;
    IOSOperator* getOSOperator() override;
    ITimer* getTimer() override;
    const char* getVersion() const override;
    void setEventReceiver(IEventReceiver* receiver) override;
    IEventReceiver* getEventReceiver() override;
    bool postEventFromUser(const SEvent& event) override;
    void setResizeAble(bool resize) override;
    bool isShiftDown() const override;
    bool isCtrlDown() const override;

protected:
    // Creates the GUI environment over the file system, the driver and the OS operator and gives it
    // the application's receiver. Called once, only when a video driver exists.
    void createGUIAndScene();
    // True when version equals getVersion(); otherwise logs a warning.
    bool checkVersion(const char* version);

    // Drops the GUI environment and the video driver now. The X11 device does so while its GL
    // context is still current, so that textures are deleted in a live context.
    void dropGUIAndDriver();

    bool m_shiftDown = false;
    bool m_ctrlDown = false;
    io::IFileSystem* m_pFileSystem = nullptr;
    video::IVideoDriver* m_pVideoDriver = nullptr;
    gui::IGUIEnvironment* m_pGUIEnvironment = nullptr;
    CTimer* m_pTimer = nullptr;
    gui::ICursorControl* m_pCursorControl = nullptr;
    video::CVideoModeList m_videoModeList;
    IEventReceiver* m_pUserReceiver = nullptr;
    CLogger* m_pLogger = nullptr;
    IOSOperator* m_pOperator = nullptr;

private:
    gui::SGUIEnvironmentLink m_guiLink = {};
};

} // namespace eng
