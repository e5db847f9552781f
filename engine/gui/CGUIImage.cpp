/*
 * Draws one texture at its own size, or a filled rectangle when there is none, and then the child
 * elements. The texture is held by reference from setImage until it is replaced or the element is
 * destroyed.
 */
#include "engine/gui/CGUIImage.h"

#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIImage::CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, core::rect<s32> rectangle)
    : IGUIImage(environment, parent, id, rectangle)
{
}

CGUIImage::~CGUIImage()
{
    if (m_pTexture)
        m_pTexture->drop();
}

void CGUIImage::setImage(video::ITexture* image)
{
    replaceReference(m_pTexture, image);
}

void CGUIImage::draw()
{
    if (!m_visible)
        return;
    video::IVideoDriver* driver = m_pEnvironment ? m_pEnvironment->getVideoDriver() : nullptr;
    if (driver) {
        if (m_pTexture) {
            // The source covers the original picture size, which can differ from the size a driver
            // gives the stored texture.
            const core::dimension2d<u32>& size = m_pTexture->getOriginalSize();
            const core::rect<s32> source(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height));
            driver->draw2DImage(m_pTexture, m_absoluteRect.upperLeft, source, &m_absoluteClippingRect,
                                video::SColor(0xFFFFFFFFu), m_useAlphaChannel);
        } else if (IGUISkin* skin = m_pEnvironment->getSkin()) {
            driver->draw2DRectangle(skin->getColor(EGDC_3D_DARK_SHADOW), m_absoluteRect, &m_absoluteClippingRect);
        }
    }
    // Runs even without a driver or texture, and last, so that children appear on top.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
