#pragma once

// The game's side of the inventory window: the game cursor, the game's pictures ("cell.bmp",
// "equipm.bmp", "invbtn.bmp", the item sheets), the drawing helpers of Gfx, tool tips, the
// number prompt and the device's keyboard state and clock. One per
// game object, installed as the window's host when the game builds its first inventory window.
// The hero's reading, eating and dipping are the game's hero (null, and the window hides those
// buttons, while the game has none).

#include "windows/IInvHost.h"

class CGame;

class CInvShell : public eng::gui::IInvHost {
public:
    explicit CInvShell(CGame& game) : m_Game(game) {}
    // Uninstalls itself when it is the installed host.
    ~CInvShell() override;

    void ChangeCursor(int state) override;
    void ShowItemCursor(const CItem& item) override;
    void DrawPicture(eng::gui::EInvPicture which, int x, int y) override;
    void DrawItem(const CItem& item, const qv::CPoint& at, bool showCount) override;
    void DrawFrame(int x, int y, int width, int height) override;
    void DrawValue(const std::wstring& label, const std::wstring& value, const qv::CPoint& at) override;
    void DrawText3D(const std::wstring& text, const eng::core::rect<eng::s32>& rect, eng::video::SColor colour,
                    bool centred) override;
    eng::video::ITexture* ButtonTexture() override;
    eng::gui::IGUIFont* TextFont() override;
    void AddToolTip(const wchar_t* text, eng::gui::IGUIElement* element, int id) override;
    void RemoveToolTip(eng::gui::IGUIElement* element, int id) override;
    unsigned GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const std::wstring& prompt) override;
    bool IsShiftDown() const override;
    uint32_t RealTime() const override;
    IHeroItemUse* ItemUse() override;

private:
    CGame& m_Game;
};
