#pragma once

// Creation of the one device of the program.

#include "engine/IEngineDevice.h"
#include "engine/SEngineCreationParameters.h"

namespace eng {

// Builds the X11 device. Returns it with a count of 1 when it has a video driver or when the
// driver type is DT_NULL; otherwise null (the reasons are in the engine log).
IEngineDevice* createDeviceEx(const SEngineCreationParameters& parameters);

// Fills a creation record with the defaults plus these values and calls createDeviceEx.
IEngineDevice* createDevice(video::E_DRIVER_TYPE driverType, const core::dimension2d<u32>& windowSize, u32 bits,
                            bool fullscreen, bool stencil, bool vsync, IEventReceiver* receiver,
                            const char* version = "1.7.2");

} // namespace eng
