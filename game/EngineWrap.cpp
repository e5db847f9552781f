/*
 * Brings up the engine device with fixed settings and converts plain geometry and colours into
 * engine types. CreateEngineDevice fills in the parameters, creates the device, and sets caption,
 * log level and texture flags before handing it over. The conversions are pure functions without
 * shared state, callable in any order.
 */
#include "game/EngineWrap.h"

#include "QVLib/CException.h"
#include "engine/CreateDevice.h"
#include "engine/IEngineDevice.h"
#include "engine/ILogger.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/SEngineCreationParameters.h"

eng::IEngineDevice* CreateEngineDevice(eng::video::E_DRIVER_TYPE)
{
    eng::SEngineCreationParameters parameters;
    parameters.DriverType = eng::video::DT_OPENGL;
    parameters.WindowSize = eng::core::dimension2d<eng::u32>(800, 600);
    parameters.Bits = 32;
    parameters.DepthBits = 16;
    parameters.Fullscreen = false;
    parameters.Stencil = false;
    parameters.Vsync = true;
    parameters.AntiAlias = false;
    parameters.EventReceiver = nullptr;
    parameters.WindowId = nullptr;
    parameters.DoubleBuffer = true;
    parameters.StereoBuffer = false;
    parameters.Version = "1.7.2";

    eng::IEngineDevice* device = eng::createDeviceEx(parameters);
    // Thrown before the first use of the pointer, so a caller that gets a result need not test it
    // for null.
    if (!device)
        throw qv::CException(L"Engine device not created.", __LINE__, L"EngineWrap", L"CreateEngineDevice", true);

    device->setWindowCaption(L"Kestrune");
    if (eng::ILogger* logger = device->getLogger())
        logger->setLogLevel(eng::LL_ERROR);
    // Set before the device is returned, so the textures callers create later come under these
    // flags.
    if (eng::video::IVideoDriver* driver = device->getVideoDriver()) {
        driver->setTextureCreationFlag(eng::video::TCF_PREFER_SPEED, true);
        driver->setTextureCreationFlag(eng::video::TCF_MIP_MAPS, false);
    }
    return device;
}

eng::video::SColor MakeTVColor(unsigned int rgb, unsigned char alpha)
{
    // Bits of rgb above the low 24 are dropped and alpha takes their place: 0xFF102030 with alpha
    // 0x80 gives 0x80102030.
    return eng::video::SColor((static_cast<eng::u32>(alpha) << 24) | (rgb & 0xFFFFFFu));
}

eng::core::rect<int> MakeTVRect(const qv::CRect& r)
{
    return MakeTVRect(r.x, r.y, r.width, r.height);
}

eng::core::rect<int> MakeTVRect(int x, int y, int width, int height)
{
    // For example, (10, 20, 30, 40) becomes the corners (10, 20) and (40, 60).
    return eng::core::rect<int>(x, y, x + width, y + height);
}

eng::core::vector2d<int> MakeTVPos(const qv::CPoint& p)
{
    return eng::core::vector2d<int>(p.x, p.y);
}

eng::core::dimension2d<int> MakeTVSize(const qv::CSize& s)
{
    return eng::core::dimension2d<int>(s.width, s.height);
}
