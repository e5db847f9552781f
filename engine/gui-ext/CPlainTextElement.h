#pragma once

// A run of text in one colour and one font, drawn with a one-pixel black shadow. Its size is
// the one given by whoever made or extended it; it is never measured again.

#include "engine/gui-ext/IExtendedText.h"

namespace eng {
namespace gui {

class CPlainTextElement : public ITextElement {
public:
    // Null text gives the empty text. The font is borrowed.
    CPlainTextElement(const wchar_t* text, const core::dimension2d<s32>& size, video::SColor color, IGUIFont* font);

    // Width grows by size's width, height becomes the larger one; a null text appends nothing.
    void append(const wchar_t* text, const core::dimension2d<s32>& size);
    // The same for the length characters from text on (no terminator needed).
    void append(const wchar_t* text, u32 length, const core::dimension2d<s32>& size);
    // Becomes the run a new element of these values would be, keeping its text's block.
    void assign(const wchar_t* text, u32 length, const core::dimension2d<s32>& size, video::SColor color,
                IGUIFont* font);

    const core::dimension2d<s32>& getDimension() const override { return m_dimension; }
    void draw(const core::rect<s32>& position, const core::rect<s32>& clip, video::IVideoDriver* driver) override;

    const core::string<wchar_t>& getText() const { return m_text; }
    video::SColor getColor() const { return m_color; }
    IGUIFont* getFont() const { return m_pFont; }

private:
    core::string<wchar_t> m_text;
    core::dimension2d<s32> m_dimension;
    video::SColor m_color;
    IGUIFont* m_pFont;
};

} // namespace gui
} // namespace eng
