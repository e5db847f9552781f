/*
 * Draws one string twice through the same font, the shadow first so that the coloured text covers
 * it.
 */
#include "engine/gui-ext/ShadowText.h"

#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"

namespace eng {
namespace gui {

void DrawShadowText(const wchar_t* text, const core::rect<s32>& position, video::SColor color, IGUIFont* font,
                    bool hcenter, bool vcenter, const core::rect<s32>* clip)
{
    if (!font)
        font = IGUIFontFactory::DefaultFont;
    if (!font || !text)
        return;
    // All four edges move by one, so centred text shifts by exactly one pixel: (10, 20, 110, 40)
    // becomes (11, 21, 111, 41).
    const core::rect<s32> shadow(position.upperLeft.x + 1, position.upperLeft.y + 1, position.lowerRight.x + 1,
                                 position.lowerRight.y + 1);
    font->draw(text, shadow, video::SColor(0xFF000000u), hcenter, vcenter, clip);
    font->draw(text, position, color, hcenter, vcenter, clip);
}

} // namespace gui
} // namespace eng
