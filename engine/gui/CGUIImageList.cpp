/*
 * Splits a texture into equal cells and draws one of them by index. createImageList works out the
 * grid and draw turns an index back into a source rectangle, so nothing is drawn before a
 * successful createImageList.
 */
#include "engine/gui/CGUIImageList.h"

#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"

namespace eng {
namespace gui {

CGUIImageList::CGUIImageList(video::IVideoDriver* driver) : m_pDriver(driver)
{
    if (m_pDriver)
        m_pDriver->grab();
}

CGUIImageList::~CGUIImageList()
{
    if (m_pDriver)
        m_pDriver->drop();
    if (m_pTexture)
        m_pTexture->drop();
}

bool CGUIImageList::createImageList(video::ITexture* texture, core::dimension2d<s32> imageSize, bool useAlphaChannel)
{
    if (!texture)
        return false;
    replaceReference(m_pTexture, texture);
    m_imageSize = imageSize;
    m_useAlphaChannel = useAlphaChannel;

    // Unsigned divisions; a cell of width or height 0 gives an empty grid instead of a fault.
    const core::dimension2d<u32>& size = texture->getSize();
    const u32 cellWidth = static_cast<u32>(imageSize.width);
    const u32 cellHeight = static_cast<u32>(imageSize.height);
    // The signed tests also reject negative sizes, which would be huge after the cast. A 256 x 128
    // texture with 32 x 32 cells gives 8 per row and 8 * 128 / 32 = 32 in all.
    const u32 perRow = (imageSize.width > 0) ? size.width / cellWidth : 0u;
    const u32 count = (imageSize.height > 0) ? (perRow * size.height) / cellHeight : 0u;
    m_imagesPerRow = static_cast<s32>(perRow);
    m_imageCount = static_cast<s32>(count);
    return true;
}

void CGUIImageList::draw(s32 index, const core::vector2d<s32>& destPos, const core::rect<s32>* clip)
{
    // The range check also guards the divisions below: when m_imagesPerRow is 0, so is
    // m_imageCount, and every index is refused.
    if (!m_pDriver || !m_pTexture || index < 0 || index >= m_imageCount)
        return;
    // With 8 cells of 32 x 32 per row, index 10 is column 2 of row 1, at (64, 32).
    const s32 x = (index % m_imagesPerRow) * m_imageSize.width;
    const s32 y = (index / m_imagesPerRow) * m_imageSize.height;
    const core::rect<s32> source(x, y, x + m_imageSize.width, y + m_imageSize.height);
    m_pDriver->draw2DImage(m_pTexture, destPos, source, clip, video::SColor(0xFFFFFFFFu), m_useAlphaChannel);
}

} // namespace gui
} // namespace eng
