/*
 * Draws a picture and a horizontal bar into the rectangle the caller gives, limited to a clip
 * rectangle. The picture is cut here, by shrinking its source and target rectangles together edge
 * by edge, while the bar hands the clip to the driver.
 */
#include "engine/gui-ext/CTextElements.h"

#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"

namespace eng {
namespace gui {

CImageTextElement::CImageTextElement(video::ITexture* texture, const core::dimension2d<s32>& size)
    : m_pTexture(texture), m_size(size)
{
}

void CImageTextElement::draw(const core::rect<s32>& position, const core::rect<s32>& clip, video::IVideoDriver* driver)
{
    // An empty position would make the cuts below divide by zero.
    if (!m_pTexture || !driver || position.getWidth() <= 0 || position.getHeight() <= 0)
        return;
    const long double tw = m_pTexture->getSize().width;
    const long double th = m_pTexture->getSize().height;
    core::rect<s32> dest = position;
    core::rect<s32> source(0, 0, static_cast<s32>(m_pTexture->getSize().width),
                           static_cast<s32>(m_pTexture->getSize().height));
    // The left and top cuts measure against the whole texture and the full target size, so they
    // must come before the right and bottom ones. A 200 wide texture drawn from 0 to 100 and
    // clipped at 20 starts at 200 * 20 / 100 = 40.
    if (dest.upperLeft.x < clip.upperLeft.x) {
        source.upperLeft.x = static_cast<s32>(tw * (clip.upperLeft.x - dest.upperLeft.x) /
                                              static_cast<long double>(dest.lowerRight.x - dest.upperLeft.x));
        dest.upperLeft.x = clip.upperLeft.x;
    }
    if (dest.upperLeft.y < clip.upperLeft.y) {
        source.upperLeft.y = static_cast<s32>(th * (clip.upperLeft.y - dest.upperLeft.y) /
                                              static_cast<long double>(dest.lowerRight.y - dest.upperLeft.y));
        dest.upperLeft.y = clip.upperLeft.y;
    }
    // Both widths are already reduced by the left cut, which keeps their ratio: clipping that
    // picture at 60 takes 40 / 80 of the remaining 160, so the source ends at 200 - 80 = 120.
    if (clip.lowerRight.x < dest.lowerRight.x) {
        source.lowerRight.x = static_cast<s32>(
            source.lowerRight.x - static_cast<long double>(dest.lowerRight.x - clip.lowerRight.x) /
                                      static_cast<long double>(dest.lowerRight.x - dest.upperLeft.x) *
                                      (source.lowerRight.x - source.upperLeft.x));
        dest.lowerRight.x = clip.lowerRight.x;
    }
    if (clip.lowerRight.y < dest.lowerRight.y) {
        source.lowerRight.y = static_cast<s32>(
            source.lowerRight.y - static_cast<long double>(dest.lowerRight.y - clip.lowerRight.y) /
                                      static_cast<long double>(dest.lowerRight.y - dest.upperLeft.y) *
                                      (source.lowerRight.y - source.upperLeft.y));
        dest.lowerRight.y = clip.lowerRight.y;
    }
    // A picture wholly outside the clip has ended up with a width or height of zero or less.
    if (dest.getWidth() > 0 && dest.getHeight() > 0)
        driver->draw2DImage(m_pTexture, dest, source, nullptr, nullptr, true);
}

CHLineTextElement::CHLineTextElement(const core::dimension2d<s32>& size, video::SColor color, s32 thickness)
    : m_size(size), m_color(color), m_thickness(thickness)
{
}

void CHLineTextElement::draw(const core::rect<s32>& position, const core::rect<s32>& clip, video::IVideoDriver* driver)
{
    if (!driver)
        return;
    const s32 h = position.getHeight();
    const s32 t = m_thickness;
    // With h = 20 and t = 3 the top moves down by 17 / 2 = 8 and the bottom up by 18 / 2 = 9,
    // leaving 3.
    const core::rect<s32> bar(position.upperLeft.x, position.upperLeft.y + (h - t) / 2, position.lowerRight.x,
                              position.lowerRight.y - (h - t + (t % 2)) / 2);
    driver->draw2DRectangle(bar, m_color, m_color, m_color, m_color, &clip);
}

} // namespace gui
} // namespace eng
