#pragma once

// The process-wide default font: null at start, set by the game to its 11-pixel TrueType font.
// It holds no reference.

namespace eng {
namespace gui {

class IGUIFont;

class IGUIFontFactory {
public:
    static IGUIFont* DefaultFont;
};

} // namespace gui
} // namespace eng
