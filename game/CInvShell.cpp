/*
 * Connects the inventory window to the running game by passing its requests on to m_Game, to Gfx
 * or to the game's device. The shell keeps no state beyond the reference to the game, so the game
 * must outlive it. Pictures, fonts and the hero are looked up on each call, and the window
 * therefore gets what the game holds at that moment.
 */
#include "game/CInvShell.h"

#include "creatures/CHero.h"
#include "engine/IEngineDevice.h"
#include "engine/ITimer.h"
#include "engine/gui/CGUITTFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "game/CBitmap.h"
#include "game/CGame.h"
#include "game/Gfx.h"
#include "items/CItem.h"
#include "windows/CInv.h"

CInvShell::~CInvShell()
{
    // Another shell may have been installed since; clearing the host without this test would
    // detach that one.
    if (eng::gui::CInv::Host() == this)
        eng::gui::CInv::SetHost(nullptr);
}

void CInvShell::ChangeCursor(int state)
{
    // The cast does no range check, so state must be a value of ECursorState.
    m_Game.ChangeCursor(static_cast<ECursorState>(state), nullptr, 0);
}

void CInvShell::ShowItemCursor(const CItem& item)
{
    // DrawItem reports the item's sheet and cell through the two pointers. If it leaves sheet
    // null, the cursor stays as it was.
    CBitmap* sheet = nullptr;
    unsigned short cell = 0;
    m_Game.DrawItem(item, qv::CPoint(0, 0), false, &sheet, &cell);
    if (sheet)
        m_Game.ChangeCursor(CS_PICTURE, sheet, cell);
}

void CInvShell::DrawPicture(eng::gui::EInvPicture which, int x, int y)
{
    // GetBitmap gives the game's own picture, not a copy, so the clip index set below stays on it
    // after the call. Every value other than INVPIC_CELL selects the equipment picture.
    CBitmap& bitmap = m_Game.GetBitmap(which == eng::gui::INVPIC_CELL ? BMP_CELL : BMP_EQUIPM);
    if (which == eng::gui::INVPIC_CELL)
        bitmap.SetClipIndex(0);
    bitmap.Draw(x, y, nullptr);
}

void CInvShell::DrawItem(const CItem& item, const qv::CPoint& at, bool showCount)
{
    m_Game.DrawItem(item, at, showCount, nullptr, nullptr);
}

void CInvShell::DrawFrame(int x, int y, int width, int height)
{
    Gfx::DrawFrame(x, y, width, height, CBitmap::GetDriver());
}

void CInvShell::DrawValue(const std::wstring& label, const std::wstring& value, const qv::CPoint& at)
{
    Gfx::Value3D(label, value, at, eng::video::SColor(0xFFFFFF00), eng::video::SColor(0xFF00FFFF),
                 eng::gui::IGUIFontFactory::DefaultFont);
}

void CInvShell::DrawText3D(const std::wstring& text, const eng::core::rect<eng::s32>& rect, eng::video::SColor colour,
                           bool centred)
{
    Gfx::Text3D(text, rect, colour, eng::gui::IGUIFontFactory::DefaultFont, centred, false);
}

eng::video::ITexture* CInvShell::ButtonTexture()
{
    return m_Game.GetBitmap(BMP_INVBTN).GetTexture();
}

eng::gui::IGUIFont* CInvShell::TextFont()
{
    return m_Game.GetFont(0);
}

void CInvShell::AddToolTip(const wchar_t* text, eng::gui::IGUIElement* element, int id)
{
    m_Game.AddToolTip(text, element, id);
}

void CInvShell::RemoveToolTip(eng::gui::IGUIElement* element, int)
{
    // Tool tips are removed by element alone, so the id plays no part.
    m_Game.RemoveToolTip(element);
}

unsigned CInvShell::GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const std::wstring& prompt)
{
    return m_Game.GetNumber(minimum, maximum, initial, prompt);
}

bool CInvShell::IsShiftDown() const
{
    eng::IEngineDevice* device = m_Game.GetDevice();
    return device && device->isShiftDown();
}

uint32_t CInvShell::RealTime() const
{
    eng::IEngineDevice* device = m_Game.GetDevice();
    // Without a device or timer the clock reads 0.
    return device && device->getTimer() ? device->getTimer()->getRealTime() : 0;
}

IHeroItemUse* CInvShell::ItemUse()
{
    return m_Game.m_pHero;
}
