// The animation view of the game: what the blasts and spells of the current location draw with.

#include "game/CGameAnimation.h"

#include "QVLib/CSystem.h"
#include "engine/IEngineDevice.h"
#include "engine/IVideoDriver.h"
#include "game/CGame.h"
#include "game/EngineWrap.h"

// Passes an animation's drawing on to the game's bitmaps, map view and video driver. Pictures and
// redrawn map cells belong between BeginOverlay and EndOverlay, which open and close one driver
// scene over the last frame. Sheet hands out bitmaps the game keeps, and DrawPicture takes one of
// them back.
CBitmap* CGameAnimation::Sheet(ESheet sheet)
{
    switch (sheet) {
    case SHEET_ITEMS: return &m_Game.GetBitmap(BMP_ITEMS);
    case SHEET_MONSTERS: return &m_Game.GetBitmap(BMP_MONSTERS);
    case SHEET_NPC: return &m_Game.GetBitmap(BMP_NPC);
    // The spells sheet is also the answer for a value outside the enum, so the result is never
    // null.
    case SHEET_SPELLS: break;
    }
    return &m_Game.GetBitmap(BMP_SPELLS);
}

void CGameAnimation::BeginOverlay()
{
    if (eng::IEngineDevice* device = m_Game.GetDevice())
        device->getVideoDriver()->beginScene(false, eng::video::SColor(0xFF000000u));
}

void CGameAnimation::DrawPicture(CBitmap* sheet, uint16_t picture, int x, int y)
{
    // A picture outside the sheet would change nothing but show a stray part of the texture.
    if (!sheet || !sheet->GetTexture())
        return;
    const qv::CSize& size = sheet->GetClipSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    // A texture 320 wide with cells 32 wide has 10 columns; with 4 rows, pictures 0 to 39 pass.
    const int columns = static_cast<int>(sheet->GetTexture()->getSize().width) / size.width;
    const int rows = static_cast<int>(sheet->GetTexture()->getSize().height) / size.height;
    if (columns <= 0 || picture >= columns * rows)
        return;
    sheet->SetClipIndex(picture);
    sheet->Draw(x, y, nullptr);
}

void CGameAnimation::DrawViewCell(uint16_t column, uint16_t row)
{
    m_Game.DrawCell(column, row);
}

void CGameAnimation::PostDraw(int x, int y, int width, int height)
{
    m_Game.PostDraw(MakeTVRect(x, y, width, height));
}

void CGameAnimation::EndOverlay()
{
    if (eng::IEngineDevice* device = m_Game.GetDevice())
        device->getVideoDriver()->endScene();
}

void CGameAnimation::Pause(uint32_t ms)
{
    if (m_bWaits)
        qv::CSystem::Sleep(ms);
}

IAnimationView* CGame::GetAnimationView()
{
    // Null without a device, so callers must check; the game keeps ownership.
    return m_pDevice ? m_pAnimation.get() : nullptr;
}
