#pragma once

// The game's thin layer over the device: creation of the one device with the game's fixed window
// and driver settings, and the conversions from the foundation library's geometry and plain
// colours to the device layer's types.

#include "QVLib/CPoint.h"
#include "QVLib/CRect.h"
#include "QVLib/CSize.h"
#include "engine/EDriverTypes.h"
#include "engine/SColor.h"
#include "engine/dimension2d.h"
#include "engine/rect.h"
#include "engine/vector2d.h"

namespace eng {
class IEngineDevice;
}

// The OpenGL device, 800 x 600, 32 bits, caption "Kestrune", logging errors only. The argument is
// not used. The caller holds the creation reference. Throws qv::CException when no device comes up.
eng::IEngineDevice* CreateEngineDevice(eng::video::E_DRIVER_TYPE driverType);

// (alpha << 24) | (rgb & 0xFFFFFF).
eng::video::SColor MakeTVColor(unsigned int rgb, unsigned char alpha);

// The corner rectangle (x, y, x + width, y + height); the lower-right corner is one past the last pixel.
eng::core::rect<int> MakeTVRect(const qv::CRect& r);
eng::core::rect<int> MakeTVRect(int x, int y, int width, int height);

eng::core::vector2d<int> MakeTVPos(const qv::CPoint& p);
eng::core::dimension2d<int> MakeTVSize(const qv::CSize& s);
