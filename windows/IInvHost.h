#pragma once

// What the inventory window needs of the game shell beyond the game context: the game's cursor,
// its pictures and drawing helpers, tool tips, the number prompt, the keyboard state, the device
// clock and the hero's item uses. The game object provides it; a
// test provides its own. Coordinates are screen coordinates.

#include "QVLib/CPoint.h"
#include "engine/SColor.h"
#include "engine/rect.h"

#include <cstdint>
#include <string>
#include <vector>

class CItem;
class IHeroItemUse;

namespace eng {
namespace video {
class ITexture;
}
namespace gui {

class IGUIElement;
class IGUIFont;

enum EInvPicture {
    INVPIC_CELL = 0,  // picture 0 of "cell.bmp": a slot's background
    INVPIC_FIGURE = 1 // "equipm.bmp": the figure behind the equipment slots
};

class IInvHost {
public:
    virtual ~IInvHost() = default;

    // The game cursor in a plain state (1 arrow, 2 target).
    virtual void ChangeCursor(int state) = 0;
    // The game cursor in state 4 showing the item's picture.
    virtual void ShowItemCursor(const CItem& item) = 0;
    virtual void DrawPicture(EInvPicture which, int x, int y) = 0;
    // The item's picture, with the count on stacks when showCount.
    virtual void DrawItem(const CItem& item, const qv::CPoint& at, bool showCount) = 0;
    virtual void DrawFrame(int x, int y, int width, int height) = 0;
    // A statistics line: label in yellow, value in cyan, the default font.
    virtual void DrawValue(const std::wstring& label, const std::wstring& value, const qv::CPoint& at) = 0;
    // A shadowed text line in the default font.
    virtual void DrawText3D(const std::wstring& text, const core::rect<s32>& rect, video::SColor colour,
                            bool centred) = 0;
    // The texture of "invbtn.bmp"; null when it is missing.
    virtual video::ITexture* ButtonTexture() = 0;
    // The game's text font; null means the skin's.
    virtual IGUIFont* TextFont() = 0;
    virtual void AddToolTip(const wchar_t* text, IGUIElement* element, int id) = 0;
    // Removes the tool tip with the id that was added for element. Several windows may hold tips of
    // the same id at once (a closed window lives on while the GUI still holds it), so the element
    // says whose tip goes.
    virtual void RemoveToolTip(IGUIElement* element, int id) = 0;
    // The modal number prompt; answers a number from minimum to maximum.
    virtual unsigned GetNumber(unsigned minimum, unsigned maximum, unsigned initial, const std::wstring& prompt) = 0;
    virtual bool IsShiftDown() const = 0;
    // The device timer's real time in milliseconds.
    virtual uint32_t RealTime() const = 0;
    // The hero's reading, eating and dipping; null while the game has none.
    virtual IHeroItemUse* ItemUse() = 0;
};

} // namespace gui
} // namespace eng
