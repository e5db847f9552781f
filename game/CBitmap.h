#pragma once

// The game's handle to one picture of "Graphics/": a texture of the video driver's cache, the
// part of it that is drawn (the clip) and the cell size of a sprite sheet. A plain value, copied
// freely; the texture belongs to the driver's cache, which hands the same texture to every bitmap
// loading that file. CBitmap::Init must run once, with the game's device, before any Load or Draw.
// A bitmap whose file could not be loaded holds no texture: it then draws nothing, and its clip
// operations that need the picture's size leave the clip empty.

#include "QVLib/CRect.h"
#include "QVLib/CSize.h"
#include "engine/rect.h"

#include <string>

namespace eng {
class IEngineDevice;
namespace video {
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace eng

class CBitmap {
public:
    CBitmap() = default;

    // Stores the device and its video driver for every bitmap; the device is not grabbed.
    static void Init(eng::IEngineDevice* device);

    // Loads "Graphics/" + file through the driver's cache; with colourKey, magenta (FFFF00FF)
    // becomes transparent. A file the driver cannot load leaves no texture and raises nothing.
    // Clip and cell size stay as they were.
    void Load(const std::wstring& file, bool colourKey);

    // Width or height 0 or less: the whole picture's size is taken for both (0 x 0 without a texture).
    void SetClip(int x, int y, int width, int height);
    void SetClip(const qv::CRect& clip);
    void SetClipSize(qv::CSize size);
    // Selects cell index, counted row by row from the top-left cell 0. Without a cell size, or for a
    // negative index, the cell is the whole picture. Nothing happens without a texture.
    void SetClipIndex(int index);

    // The clip of the picture with its top-left corner at (x, y), in the picture's own colours with
    // its alpha channel, cut to clipRect (screen coordinates) when that is not null.
    void Draw(int x, int y, const eng::core::rect<int>* clipRect) const;
    // The same, drawn with the given opacity (0 invisible, 255 opaque).
    void Blend(int x, int y, unsigned char alpha, const eng::core::rect<int>* clipRect) const;

    eng::video::ITexture* GetTexture() const { return m_pTexture; }
    const qv::CRect& GetClip() const { return m_Clip; }
    const qv::CSize& GetClipSize() const { return m_CellSize; }

    static eng::IEngineDevice* GetDevice() { return m_Device; }
    static eng::video::IVideoDriver* GetDriver() { return m_Driver; }

    eng::video::ITexture* m_pTexture = nullptr;
    qv::CRect m_Clip;
    qv::CSize m_CellSize;

    static eng::IEngineDevice* m_Device;
    static eng::video::IVideoDriver* m_Driver;

private:
    void DrawWith(int x, int y, unsigned int colour, const eng::core::rect<int>* clipRect) const;
};

// The native window handle of the game's device (the X window of the driver's video data); 0
// before CBitmap::Init or without a driver.
int GetTheHandle();
