#pragma once

// The game's small 2D drawing routines shared by its windows and screens: text with a one-pixel
// black shadow ("3D" text), a labelled value, the two-bar skill gauge, a gridded table, the tiled
// window background and the olive window frame, and the console progress line. Each draws at
// once through the video driver and the fonts and keeps no state. Rectangles given as x, y,
// width and height become corner rectangles through MakeTVRect; colours are 32-bit ARGB. A null
// font stands for eng::gui::IGUIFontFactory::DefaultFont; with no font at all no text is drawn.

#include "QVLib/CPoint.h"
#include "engine/SColor.h"
#include "engine/rect.h"

#include <cstdint>
#include <string>
#include <vector>

class CBitmap;

namespace eng {
namespace gui {
class IGUIFont;
}
namespace video {
class IVideoDriver;
}
} // namespace eng

namespace Gfx {

// One column of a table: its width in pixels and two colours for callers that colour their own
// columns (Table3D reads only the width).
struct TTableColInfo {
    uint16_t m_Width = 0;
    eng::video::SColor m_Color1;
    eng::video::SColor m_Color2;
};

constexpr uint32_t ShadowColor = 0xFF000000u;
constexpr uint32_t GridColor = 0xFFB9B989u;   // table grid, upper frame rectangle
constexpr uint32_t FrameDarkColor = 0xFF5D5D3Du;
constexpr uint32_t CellTextColor = 0xFFFFFF00u;
constexpr uint32_t TableTitleColor = 0xFF00FFFFu;
constexpr uint32_t GaugeColor1 = 0xB900FF00u;
constexpr uint32_t GaugeColor2 = 0xB9FF0000u;

// One progress line on the wide standard output: the text, a line break, a flush.
void SimpleText(const wchar_t* text);

// The text in black in rect moved by (1, 1), then in colour in rect, both with the centring flags
// and no clip.
void Text3D(const std::wstring& text, eng::core::rect<int> rect, eng::video::SColor colour, eng::gui::IGUIFont* font,
            bool hcenter, bool vcenter);
// The text's width in the font as its getDimension gives it; 0 without a font.
int GetText3DWidth(const std::wstring& text, eng::gui::IGUIFont* font);

// label + ":" in a 100 x 20 rectangle at pos, then value in a 100 x 20 rectangle whose left edge
// is 7 pixels after the end of the label (without its colon); not centred. Both in the default
// font: the font argument is not used.
void Value3D(const std::wstring& label, const std::wstring& value, const qv::CPoint& pos,
             eng::video::SColor labelColour, eng::video::SColor valueColour, eng::gui::IGUIFont* font);

// Two filled bars 3 pixels high, at (x, y) and (x, y + 5), of p1 and p2 percent of the full
// lengths w1 and w2 (truncated toward zero).
void SkillBar(int x, int y, unsigned p1, unsigned w1, unsigned p2, unsigned w2, eng::video::IVideoDriver* driver);

// A grid of a title row and one row per entry of rows, each row's cells separated by "|"; the
// first cell of a row is moved right by indent pixels. Cells beyond the last column are not drawn.
void Table3D(int x, int y, const std::wstring& title, const std::vector<TTableColInfo>& columns,
             const std::vector<std::wstring>& rows, eng::gui::IGUIFont* font, eng::video::IVideoDriver* driver,
             unsigned short indent);

// Covers (x, y, width, height) with copies of the bitmap's top-left 100 x 100 pixels, row by row
// from the top-left corner, the last column and row cut to what remains; alpha 255 draws opaque,
// any other alpha blends. Each piece is cut to clip (null: none). The bitmap's clip is left at the
// last piece. A width or height of 0 or less draws nothing.
void Texturize(int x, int y, int width, int height, CBitmap& bitmap, unsigned char alpha,
               const eng::core::rect<int>* clip);

// The window frame over (x, y, width, height): the outline of (x + 1, y + 1, width - 1, height - 1)
// in the dark frame colour, then the outline of (x, y, width - 1, height - 1) in the light one.
void DrawFrame(int x, int y, int width, int height, eng::video::IVideoDriver* driver);

} // namespace Gfx
