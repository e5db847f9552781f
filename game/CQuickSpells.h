#pragma once

// The quick-spell bar of the HUD column: the pictures of the spells in the hero's four quick
// slots, each with its key number, from (658, 378), 33 pixels apart. It draws the spell pictures
// from the game's spells sheet, a picture of 32 x 32 cells counted row by row, which it borrows
// (the sheet must outlive it) and leaves as it was.
// Owned by the game object for the run.

class CBitmap;

class CQuickSpells {
public:
    explicit CQuickSpells(const CBitmap& spellSheet) : m_pSheet(&spellSheet) {}

    // The pictures of the filled slots, then the numbers 1 to 4 of every slot. A slot whose spell
    // lies beyond the spell table gets no picture. Nothing without a game context or a hero.
    void Draw();

private:
    const CBitmap* m_pSheet;
};
