#pragma once

// How the device reaches the GUI environment, which lives in the layer above it (engine/gui).
// The GUI layer installs its four functions (gui::registerGUIEnvironmentLink) before a device is
// created; without them (as in the tests of this layer that install none) a device runs without a
// GUI environment.

namespace eng {

class IEventReceiver;
class IOSOperator;
struct SEvent;
namespace io {
class IFileSystem;
}
namespace video {
class IVideoDriver;
}

namespace gui {

class IGUIEnvironment;

struct SGUIEnvironmentLink {
    // gui::createGUIEnvironment: a new environment with a count of 1.
    IGUIEnvironment* (*create)(io::IFileSystem* fileSystem, video::IVideoDriver* driver, IOSOperator* op);
    // IGUIEnvironment::postEventFromUser: true when an element absorbed the event.
    bool (*postEventFromUser)(IGUIEnvironment* environment, const SEvent& event);
    // IGUIEnvironment::setUserEventReceiver.
    void (*setUserEventReceiver)(IGUIEnvironment* environment, IEventReceiver* receiver);
    // Releases the device's reference.
    void (*drop)(IGUIEnvironment* environment);
};

// The link is copied; null removes it. Devices created afterwards use it.
void installGUIEnvironmentLink(const SGUIEnvironmentLink* link);
// The installed link, or null.
const SGUIEnvironmentLink* getGUIEnvironmentLink();

} // namespace gui
} // namespace eng
