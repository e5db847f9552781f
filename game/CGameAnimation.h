#pragma once

// The game's side of the blast and spell animations: the picture sheets of the game, cells of
// the map view drawn again, pictures over the last frame, and the pauses between frames. The game
// object owns it and hands it out while it has a device.

#include "world/IAnimationView.h"

class CGame;

class CGameAnimation : public IAnimationView {
public:
    explicit CGameAnimation(CGame& game) : m_Game(game) {}

    CBitmap* Sheet(ESheet sheet) override;
    void BeginOverlay() override;
    void DrawPicture(CBitmap* sheet, uint16_t picture, int x, int y) override;
    void DrawViewCell(uint16_t column, uint16_t row) override;
    void PostDraw(int x, int y, int width, int height) override;
    void EndOverlay() override;
    // Sleeps unless the waits are switched off.
    void Pause(uint32_t ms) override;

    // False makes every pause 0 ms (tests and benchmarks); the pictures are drawn all the same.
    bool m_bWaits = true;

private:
    CGame& m_Game;
};
