#pragma once

// The world map window: the world map picture in a frame with a marker on the hero's place and a
// close button. Opened modal by the game's window dispatcher for key M and the HUD's map button;
// the close button, the title close button, Escape and M close it. It borrows both pictures from
// the game's picture table and changes nothing in the game.

#include "engine/gui-ext/CGUIKestruneWindow.h"

class CBitmap;

namespace eng {
namespace gui {

class CWorldMap : public CGUIKestruneWindow {
public:
    // The map's drawn area in pixels, from the window's top-left corner + (20, 30).
    static constexpr s32 MapWidth = 512;
    static constexpr s32 MapHeight = 355;

    // 552 x 425 at (100, 100) of parent, modal, with the body's close button.
    CWorldMap(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id);
    ~CWorldMap() override;

    // The pictures (borrowed; null draws nothing) and the hero's place as fractions of the map's
    // width and height: 0 the left or top edge, 1 the right or bottom one.
    void Init(CBitmap* map, CBitmap* marker, float x, float y);

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // The hero's place as fractions of the map, each clamped to 0..1: a world cell holds 20 x 15
    // cells of a location, and the hero stands in the middle of his cell (heroX, heroY) of the
    // location whose top-left world cell is (baseColumn, baseRow). A world size of 0 gives 0.
    static core::vector2d<float> HeroPlace(unsigned baseColumn, unsigned baseRow, unsigned heroX, unsigned heroY,
                                           unsigned worldWidth, unsigned worldHeight);

    // The marker picture's top-left corner for a window whose top-left corner is at (x0, y0).
    core::vector2d<s32> MarkerAt(s32 x0, s32 y0) const;
    IGUIButton* getBodyCloseButton() const { return m_pClose; }

private:
    IGUIButton* m_pClose = nullptr;
    CBitmap* m_pMap = nullptr;
    CBitmap* m_pMarker = nullptr;
    float m_X = 0.0f;
    float m_Y = 0.0f;
};

} // namespace gui
} // namespace eng
