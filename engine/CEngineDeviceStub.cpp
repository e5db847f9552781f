/*
 * Sets up the services every device needs and routes events between the GUI environment and the
 * application. The GUI is reached only through a table of function hooks:
 * installGUIEnvironmentLink stores one for the process, and each device copies it when
 * constructed, so a link has to be installed before the device is created. The constructor leaves
 * the driver, the cursor control and the OS operator null; createGUIAndScene expects the deriving
 * device to have filled in what the GUI needs.
 */
#include "engine/CEngineDeviceStub.h"

#include "engine/ICursorControl.h"
#include "engine/IFileSystem.h"
#include "engine/CLogger.h"
#include "engine/CTimer.h"
#include "engine/IEventReceiver.h"
#include "engine/SEvent.h"
#include "engine/IOSOperator.h"
#include "engine/IVideoDriver.h"
#include "engine/os.h"

#include <cstring>
#include <string>

namespace eng {

namespace {

constexpr const char* EngineVersion = "1.7.2";

gui::SGUIEnvironmentLink InstalledLink = {};
bool LinkInstalled = false;

} // namespace

namespace gui {

void installGUIEnvironmentLink(const SGUIEnvironmentLink* link)
{
    // The struct is copied, so the caller need not keep it; null uninstalls the link. Devices
    // already built keep their own copy.
    LinkInstalled = link != nullptr;
    InstalledLink = link ? *link : SGUIEnvironmentLink{};
}

const SGUIEnvironmentLink* getGUIEnvironmentLink()
{
    return LinkInstalled ? &InstalledLink : nullptr;
}

} // namespace gui

CEngineDeviceStub::CEngineDeviceStub(const char* version, IEventReceiver* receiver)
    : m_pUserReceiver(receiver)
{
    if (const gui::SGUIEnvironmentLink* link = gui::getGUIEnvironmentLink())
        m_guiLink = *link;

    // The logger comes first because the two messages below go through os::Printer, which needs
    // its Logger set.
    m_pLogger = new CLogger(m_pUserReceiver);
    os::Printer::Logger = m_pLogger;

    os::Printer::log("Tavrine 1.34b, the Kestrune device layer", LL_NONE);
    checkVersion(version);

    m_shiftDown = false;
    m_ctrlDown = false;

    m_pTimer = new CTimer();
    os::Timer::initTimer();

    m_pFileSystem = io::createFileSystem();
}

CEngineDeviceStub::~CEngineDeviceStub()
{
    if (m_pFileSystem)
        m_pFileSystem->drop();
    // Does nothing if the deriving device has already called it, since both pointers are nulled
    // there.
    dropGUIAndDriver();
    if (m_pCursorControl)
        m_pCursorControl->drop();
    if (m_pOperator)
        m_pOperator->drop();
    m_pCursorControl = nullptr;
    if (m_pTimer)
        m_pTimer->drop();
    if (m_pLogger) {
        // Another device created later may have put its own logger here; only this device's
        // pointer is cleared.
        if (os::Printer::Logger == m_pLogger)
            os::Printer::Logger = nullptr;
        m_pLogger->drop();
    }
}

void CEngineDeviceStub::dropGUIAndDriver()
{
    // The GUI was created over the driver, so it is released before it.
    if (m_pGUIEnvironment && m_guiLink.drop)
        m_guiLink.drop(m_pGUIEnvironment);
    m_pGUIEnvironment = nullptr;
    if (m_pVideoDriver) {
        m_pVideoDriver->drop();
        m_pVideoDriver = nullptr;
    }
}

void CEngineDeviceStub::createGUIAndScene()
{
    if (m_guiLink.create)
        m_pGUIEnvironment = m_guiLink.create(m_pFileSystem, m_pVideoDriver, m_pOperator);
    // Runs after the creation so that the new environment learns the receiver; until now only the
    // logger had it.
    setEventReceiver(m_pUserReceiver);
}

bool CEngineDeviceStub::checkVersion(const char* version)
{
    const char* own = getVersion();
    // A null version counts as a mismatch and appears as an empty text in the warning.
    if (version && std::strcmp(own, version) == 0)
        return true;
    std::string text = "Warning: The library version of the engine (";
    text += own;
    text += ") does not match the version the application was compiled with (";
    text += version ? version : "";
    text += "). This may cause problems.";
    os::Printer::log(text.c_str(), LL_WARNING);
    return false;
}

video::IVideoDriver* CEngineDeviceStub::getVideoDriver()
{
    return m_pVideoDriver;
}

io::IFileSystem* CEngineDeviceStub::getFileSystem()
{
    return m_pFileSystem;
}

gui::IGUIEnvironment* CEngineDeviceStub::getGUIEnvironment()
{
    return m_pGUIEnvironment;
}

gui::ICursorControl* CEngineDeviceStub::getCursorControl()
{
    return m_pCursorControl;
}

ILogger* CEngineDeviceStub::getLogger()
{
    return m_pLogger;
}

video::IVideoModeList* CEngineDeviceStub::getVideoModeList()
{
    return &m_videoModeList;
}

IOSOperator* CEngineDeviceStub::getOSOperator()
{
    return m_pOperator;
}

ITimer* CEngineDeviceStub::getTimer()
{
    return m_pTimer;
}

const char* CEngineDeviceStub::getVersion() const
{
    return EngineVersion;
}

void CEngineDeviceStub::setEventReceiver(IEventReceiver* receiver)
{
    m_pUserReceiver = receiver;
    m_pLogger->setReceiver(receiver);
    if (m_pGUIEnvironment && m_guiLink.setUserEventReceiver)
        m_guiLink.setUserEventReceiver(m_pGUIEnvironment, receiver);
}

IEventReceiver* CEngineDeviceStub::getEventReceiver()
{
    return m_pUserReceiver;
}

bool CEngineDeviceStub::postEventFromUser(const SEvent& event)
{
    // Updated before the routing, so a handler that calls isShiftDown or isCtrlDown sees the state
    // of the event it is handling. Other kinds of event leave both flags alone.
    if (event.Kind == EK_KEY_INPUT) {
        m_shiftDown = event.Key.Shift && event.Key.Pressed;
        m_ctrlDown = event.Key.Control && event.Key.Pressed;
    }
    // An event the GUI reports as handled stops here and the application's receiver does not see
    // it.
    if (m_pGUIEnvironment && m_guiLink.postEventFromUser && m_guiLink.postEventFromUser(m_pGUIEnvironment, event))
        return true;
    if (m_pUserReceiver)
        return m_pUserReceiver->OnEvent(event);
    return false;
}

void CEngineDeviceStub::setResizeAble(bool)
{
}

bool CEngineDeviceStub::isShiftDown() const
{
    return m_shiftDown;
}

bool CEngineDeviceStub::isCtrlDown() const
{
    return m_ctrlDown;
}

} // namespace eng
