/*
 * Holds one picture handle: Load fetches a texture through the shared driver, the clip setters
 * choose which part of it counts, and Draw and Blend both end in DrawWith, which hands that part
 * to the driver. Device and driver are static, so Init must come first; until then Load finds
 * nothing and drawing does nothing. The calls usually run Load, then SetClipSize, then
 * SetClipIndex for each cell, because the last two work from the size of the loaded texture and
 * the stored cell size.
 */
#include "game/CBitmap.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CLogger.h"
#include "QVLib/qvstring.h"
#include "engine/IEngineDevice.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "game/EngineWrap.h"
#include "game/base/KestruneDefs.h"

#include <iostream>

eng::IEngineDevice* CBitmap::m_Device = nullptr;
eng::video::IVideoDriver* CBitmap::m_Driver = nullptr;

void CBitmap::Init(eng::IEngineDevice* device)
{
    // A null device clears both pointers, which turns later loads and draws into no-ops instead of
    // leaving an old driver in use.
    m_Device = device;
    m_Driver = device ? device->getVideoDriver() : nullptr;
}

void CBitmap::Load(const std::wstring& file, bool colourKey)
{
    // The texture already held stays in the driver's cache, where other bitmaps may share it.
    m_pTexture = nullptr;
    if (!m_Driver)
        return;
    const std::string path = qv::UnicodeToStr(std::wstring(Dir_Gfx) + file);
    m_pTexture = m_Driver->getTexture(eng::core::string<char>(path.c_str()));
    if (!m_pTexture) {
        // No error: the game goes on without the picture, but the player is told where it is missing.
        const std::wstring text = L"Warning: the picture " + std::wstring(Dir_Gfx) + file +
                                  L" is missing or cannot be read; the game goes on without it.";
        std::wcout << qv::yellow << text << qv::eendl;
        qv::CLogger logger(L"error.log", qv::CLogger::LO_FILE, true);
        logger.Print(text, true);
    }
    // Keying is applied to the driver's texture, so it shows in every bitmap that shares this
    // file, even one loaded without colourKey.
    if (m_pTexture && colourKey)
        m_Driver->makeColorKeyTexture(m_pTexture, eng::video::SColor(0xFFFF00FFu));
}

void CBitmap::SetClip(int x, int y, int width, int height)
{
    // One bad dimension replaces both, while x and y are kept: SetClip(0, 0, 50, 0) on a 200 x 100
    // picture gives 200 x 100, not 50 x 100.
    if (width <= 0 || height <= 0) {
        width = 0;
        height = 0;
        if (m_pTexture) {
            width = static_cast<int>(m_pTexture->getSize().width);
            height = static_cast<int>(m_pTexture->getSize().height);
        }
    }
    m_Clip = qv::CRect(x, y, width, height);
}

void CBitmap::SetClip(const qv::CRect& clip)
{
    m_Clip = clip;
}

void CBitmap::SetClipSize(qv::CSize size)
{
    m_CellSize = size;
}

void CBitmap::SetClipIndex(int index)
{
    if (!m_pTexture)
        return;
    const int tw = static_cast<int>(m_pTexture->getSize().width);
    const int th = static_cast<int>(m_pTexture->getSize().height);
    // The size taken here stays in m_CellSize for later calls.
    if (m_CellSize.width == 0 || m_CellSize.height == 0 || index < 0)
        m_CellSize = qv::CSize(tw, th);
    const int cw = m_CellSize.width;
    const int ch = m_CellSize.height;
    int columns = cw > 0 ? tw / cw : 0;
    // A cell wider than the picture still makes one column.
    if (columns < 1)
        columns = 1;
    // With a 96 x 64 sheet and 32 x 32 cells there are 3 columns, so index 4 is row 1, column 1
    // and the clip starts at (32, 32). Index -1 gives row -1 and a negative y, which DrawWith
    // refuses.
    const long long row = index / columns;
    const long long y = static_cast<long long>(ch) * row;
    m_Clip = qv::CRect(cw * (index % columns), static_cast<int>(y), cw, ch);
}

void CBitmap::Draw(int x, int y, const eng::core::rect<int>* clipRect) const
{
    DrawWith(x, y, 0xFFFFFFFFu, clipRect);
}

void CBitmap::Blend(int x, int y, unsigned char alpha, const eng::core::rect<int>* clipRect) const
{
    // Alpha goes into the top byte above a white tint that leaves the colours alone: 128 becomes
    // 0x80FFFFFF.
    DrawWith(x, y, (static_cast<unsigned int>(alpha) << 24) | 0xFFFFFFu, clipRect);
}

void CBitmap::DrawWith(int x, int y, unsigned int colour, const eng::core::rect<int>* clipRect) const
{
    if (!m_pTexture || !m_Driver)
        return;
    // A clip above or left of the picture (a negative cell index) names no picture.
    if (m_Clip.x < 0 || m_Clip.y < 0)
        return;
    m_Driver->draw2DImage(m_pTexture, eng::core::vector2d<int>(x, y), MakeTVRect(m_Clip), clipRect,
                          eng::video::SColor(colour), true);
}

int GetTheHandle()
{
    if (!CBitmap::m_Driver)
        return 0;
    return static_cast<int>(CBitmap::m_Driver->getExposedVideoData().X11Window);
}
