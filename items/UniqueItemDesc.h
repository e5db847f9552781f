#pragma once

// The description of a unique item that the inventory window shows in a box beside the pointer:
// the lines (the item's name, an empty line, one line per bonus of its set) and the box's layout
// from the measured lines. The window decides when to show it and draws it.

#include <cstdint>
#include <string>
#include <vector>

class CItem;

// The lines of the box: the name (nominative, first letter upper case), an empty line, then the
// bonuses of the item type's set (the low 16 bits of its data) in set order: an attribute, spell
// or skill with its name and " +N", a resistance, life drain, damage and accuracy by their texts
// with " +N", vampirism, no hunger, double hunger and energy drain by their texts alone. Kinds 0
// and above 11, resistances other than 1..5, spells outside the spell table and skills beyond the
// named ones give no line; a set number without a set gives the text of "STR_BONUS_NONE". Empty
// for a corpse and for an item that is not unique (nothing to show).
std::vector<std::wstring> UniqueItemDescLines(const CItem& item);

// Where the box and its text go, in screen coordinates, for lines of the given measured sizes
// (the default font's dimensions) and the pointer at (pointerX, pointerY): the box stands 16
// pixels to the right of the pointer and ends 9 pixels below it; the text of line i starts at
// (m_TextX, m_TextY + i x m_LineHeight) in a rectangle m_TextWidth wide and m_LineHeight high.
struct TUniqueDescLayout {
    int32_t m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
    int32_t m_TextX = 0, m_TextY = 0, m_TextWidth = 0, m_LineHeight = 0;
};
struct TLineSize {
    int32_t m_Width = 0, m_Height = 0;
};
// The box is drawn with the skin's translucent window background (alpha 200, colour 0x96C0C0FF);
// the name line is centred in UniqueDescNameColour, the others left-aligned in white.
constexpr uint32_t UniqueDescNameColour = 0xFFE7DBA3u;
constexpr uint32_t UniqueDescLineColour = 0xFFFFFFFFu;
constexpr uint32_t UniqueDescBoxColour = 0x96C0C0FFu;
constexpr uint32_t UniqueDescBoxAlpha = 200;
TUniqueDescLayout UniqueItemDescLayout(const std::vector<TLineSize>& lines, int32_t pointerX, int32_t pointerY);
