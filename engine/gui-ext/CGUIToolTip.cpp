#include "engine/gui-ext/CGUIToolTip.h"

#include "QVLib/CPoint.h"
#include "engine/IVideoDriver.h"
#include "engine/gui-ext/ShadowText.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"

namespace eng {
namespace gui {

CGUIToolTip::CGUIToolTip(const wchar_t* text, IGUIEnvironment* environment, s32 id)
    : IGUIElement(EGUIET_ELEMENT, environment, nullptr, id, core::rect<s32>(0, 0, 0, 0))
{
    m_text = text ? text : L"";
}

CGUIToolTip::~CGUIToolTip() = default;

void CGUIToolTip::SafeDestroy()
{
    if (m_pParent)
        m_pParent->removeChild(this);
    else
        drop();
}

void CGUIToolTip::DrawTip(const qv::CPoint& cursor, video::IVideoDriver* driver)
{
    if (m_text.size() == 0 || !driver)
        return;
    IGUIFont* font = IGUIFontFactory::DefaultFont;
    const s32 width = font ? font->getDimension(m_text.c_str()).width : 0;
    core::rect<s32> text(cursor.x + 15, cursor.y - 15, cursor.x + 15 + width, cursor.y);
    // The box reaches 3 pixels beyond the text on either side and the text's shadow one pixel
    // beyond the measured run: at the right edge the whole box moves inside the screen, so that
    // neither the last letters' shadow nor the box's padding and outline are cut.
    const s32 screenWidth = static_cast<s32>(driver->getScreenSize().width);
    if (text.lowerRight.x + 3 > screenWidth) {
        const s32 shift = text.lowerRight.x + 3 - screenWidth;
        text.upperLeft.x -= shift;
        text.lowerRight.x -= shift;
    }
    const core::rect<s32> box(text.upperLeft.x - 3, text.upperLeft.y, text.lowerRight.x + 3, text.lowerRight.y);
    driver->draw2DRectangle(video::SColor(0x960000FFu), box);
    driver->draw2DRectangleOutlineFast(box, video::SColor(0xFF000000u));
    DrawShadowText(m_text.c_str(), text, video::SColor(0xFFFFFF00u), font, false, false);
}

} // namespace gui
} // namespace eng
