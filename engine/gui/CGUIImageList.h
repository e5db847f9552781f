#pragma once

// Cuts a texture into a row-major grid of cells of one size. The grid counts whole cells per
// row and (cells per row * texture height) / cell height cells in all, so on a sheet whose
// height is not a multiple of the cell height the last cells may reach below the texture.

#include "engine/gui/IGUIImageList.h"

namespace eng {
namespace video {
class ITexture;
class IVideoDriver;
}
namespace gui {

class CGUIImageList : public IGUIImageList {
public:
    // driver is grabbed when not null.
    explicit CGUIImageList(video::IVideoDriver* driver);
    ~CGUIImageList() override;

    // False for a null texture; otherwise grabs it and computes the grid.
    bool createImageList(video::ITexture* texture, core::dimension2d<s32> imageSize, bool useAlphaChannel);

    void draw(s32 index, const core::vector2d<s32>& destPos, const core::rect<s32>* clip = nullptr) override;
    s32 getImageCount() const override { return m_imageCount; }
    core::dimension2d<s32> getImageSize() const override { return m_imageSize; }
    s32 getImagesPerRow() const { return m_imagesPerRow; }

private:
    video::IVideoDriver* m_pDriver = nullptr;
    video::ITexture* m_pTexture = nullptr;
    s32 m_imageCount = 0;
    core::dimension2d<s32> m_imageSize{0, 0};
    s32 m_imagesPerRow = 0;
    bool m_useAlphaChannel = false;
};

} // namespace gui
} // namespace eng
