#pragma once

// The state list of the HUD column: the names of the hero's current states, up to ten of them
// from top 160, 17 pixels apart, on a panel whose top moves down 17 pixels for every listed state
// while its bottom edge stays at 358. It borrows the game's two panel pictures (the body and its
// 2-pixel bottom edge), which must outlive it, and leaves them as they were. Owned by the game
// object for the run.

class CBitmap;
class CState;

class CIcons {
public:
    static constexpr unsigned MaxNames = 10;

    CIcons(const CBitmap& panel, const CBitmap& panelBottom) : m_pPanel(&panel), m_pPanelBottom(&panelBottom) {}

    // The panel, then the names of the first ten states and "..." when there are more. A name is the
    // interface text numbered "STR_GAME_STATE_BEGIN" + 3 x the state's type.
    void Draw(const CState& states);

private:
    const CBitmap* m_pPanel;
    const CBitmap* m_pPanelBottom;
};
