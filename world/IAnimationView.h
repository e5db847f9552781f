#pragma once

// What the animations of blasts and spells draw with: the game's picture sheets, single cells of
// the map view redrawn, pictures laid over the last frame and the real-time pauses between frames.
// The game object owns the one implementation and hands it out through the game context while it
// has a device; contexts without a screen hand out none, and the animations then draw and wait
// nothing. Coordinates are screen pixels; view cells are columns 0..19 and rows 0..14 of the map view.

#include <cstdint>

class CBitmap;

class IAnimationView {
public:
    enum ESheet {
        SHEET_SPELLS = 0, // "spells.bmp"
        SHEET_ITEMS = 1,
        SHEET_MONSTERS = 2,
        SHEET_NPC = 3,
    };

    virtual ~IAnimationView() = default;

    // The game's picture sheet; never null while the view exists.
    virtual CBitmap* Sheet(ESheet sheet) = 0;
    // Begins a scene drawn over the last frame (no clearing).
    virtual void BeginOverlay() = 0;
    // Picture number picture of the sheet with its top-left corner at (x, y); a picture outside
    // the sheet draws nothing.
    virtual void DrawPicture(CBitmap* sheet, uint16_t picture, int x, int y) = 0;
    // The map view cell (column, row) drawn again as the map shows it now.
    virtual void DrawViewCell(uint16_t column, uint16_t row) = 0;
    // The location's colour effect over the screen rectangle.
    virtual void PostDraw(int x, int y, int width, int height) = 0;
    // Ends the scene begun by BeginOverlay and presents it.
    virtual void EndOverlay() = 0;
    // Blocks the one thread for ms milliseconds of real time (the game may shorten every pause
    // to 0, as the tests and benchmarks do).
    virtual void Pause(uint32_t ms) = 0;
};
