#pragma once

// The record from which createDeviceEx builds the device. Every caller sets the driver type,
// the window size and the bits; the other fields have usable defaults.

#include "engine/EDriverTypes.h"
#include "engine/dimension2d.h"
#include "engine/engTypes.h"

namespace eng {

class IEventReceiver;

struct SEngineCreationParameters {
    video::E_DRIVER_TYPE DriverType = video::DT_OPENGL;
    core::dimension2d<u32> WindowSize = core::dimension2d<u32>(800, 600);
    u32 Bits = 32;
    // Depth-buffer bits; the device always asks its driver for 16.
    u8 DepthBits = 16;
    bool Fullscreen = false;
    // The device ignores it: the frame-buffer request always asks for no stencil.
    bool Stencil = false;
    // Carried into the driver's record; nothing acts on it.
    bool Vsync = false;
    bool AntiAlias = false;
    IEventReceiver* EventReceiver = nullptr;
    // The device always creates its own window; these three are not passed on.
    void* WindowId = nullptr;
    bool DoubleBuffer = true;
    bool StereoBuffer = false;
    // The version the application was built against, compared by checkVersion.
    const char* Version = "1.7.2";
};

} // namespace eng
