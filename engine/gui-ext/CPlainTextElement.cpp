/*
 * Collects a run of text and draws it twice, the black copy first so that the coloured one lies
 * over it. Both append() forms and assign() add their characters through the counted append(),
 * where the buffer grows.
 */
#include "engine/gui-ext/CPlainTextElement.h"

#include "engine/gui/IGUIFont.h"

#include <algorithm>

namespace eng {
namespace gui {

CPlainTextElement::CPlainTextElement(const wchar_t* text, const core::dimension2d<s32>& size, video::SColor color,
                                     IGUIFont* font)
    : m_text(text ? text : L""), m_dimension(size), m_color(color), m_pFont(font)
{
}

void CPlainTextElement::append(const wchar_t* text, const core::dimension2d<s32>& size)
{
    u32 length = 0;
    if (text)
        while (text[length])
            ++length;
    append(text, length, size);
}

void CPlainTextElement::append(const wchar_t* text, u32 length, const core::dimension2d<s32>& size)
{
    // With 12 characters in a capacity of 16, adding 6 needs 18 and reserves max(18, 32) = 32.
    if (text && length > 0) {
        // A run grows by a word at a time: room for twice as much, not for the word alone.
        if (m_text.size() + length > m_text.capacity())
            m_text.reserve(std::max(m_text.size() + length, 2 * m_text.capacity()));
        m_text.append(text, length);
    }
    // The size counts even when no characters were added. A run of 30 by 12 extended by 20 by 16
    // becomes 50 by 16.
    m_dimension.width += size.width;
    m_dimension.height = std::max(m_dimension.height, size.height);
}

void CPlainTextElement::assign(const wchar_t* text, u32 length, const core::dimension2d<s32>& size,
                               video::SColor color, IGUIFont* font)
{
    // The block is emptied before the copy, so text must not point into this run's own characters.
    m_text.truncate(0);
    m_dimension = core::dimension2d<s32>(0, 0);
    append(text, length, size);
    m_dimension = size;
    m_color = color;
    m_pFont = font;
}

void CPlainTextElement::draw(const core::rect<s32>& position, const core::rect<s32>& clip, video::IVideoDriver*)
{
    if (!m_pFont)
        return;
    const core::rect<s32> shadow(position.upperLeft.x + 1, position.upperLeft.y + 1, position.lowerRight.x + 1,
                                 position.lowerRight.y + 1);
    m_pFont->draw(m_text.c_str(), shadow, video::SColor(0xFF000000u), false, false, &clip);
    m_pFont->draw(m_text.c_str(), position, m_color, false, false, &clip);
}

} // namespace gui
} // namespace eng
