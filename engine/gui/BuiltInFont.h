#pragma once

// The bitmap font carried inside the program: a complete 128 x 128 4-bit BMP file with
// 240 glyphs for U+0020..U+010F (U+0100..U+010F are the widgets' icons).
// engine/gui/tools/make_builtin_font.py generates BuiltInFont.cpp.

namespace eng {
namespace gui {

constexpr unsigned int BuiltInFontDataSize = 8312;
extern const unsigned char BuiltInFontData[BuiltInFontDataSize];

} // namespace gui
} // namespace eng
