#pragma once

// The software image: a block of pixels in one of the formats, owned or borrowed. The pitch is
// always bytes per pixel x width. The block is freed with the image when the image owns it.

#include "engine/IImage.h"

namespace eng {
namespace video {

class CImage : public IImage {
public:
    // A new, uninitialised block of pitch x height bytes.
    CImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size);

    // With useForeignMemory the image works on data itself (pitch x height bytes; allocated
    // with new[] when deleteMemory is set) and frees it only when deleteMemory is set. Without
    // it the image copies pitch x height bytes from data into a block of its own, which it
    // always frees.
    CImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, void* data, bool useForeignMemory = true,
           bool deleteMemory = true);

    ~CImage() override;

    void* lock() override { return m_data; }
    void unlock() override {}
    const core::dimension2d<u32>& getDimension() const override { return m_size; }
    u32 getBitsPerPixel() const override { return getBitsPerPixelFromFormat(m_format); }
    u32 getBytesPerPixel() const override { return m_bytesPerPixel; }
    u32 getImageDataSizeInBytes() const override { return m_pitch * m_size.height; }
    u32 getImageDataSizeInPixels() const override { return m_size.width * m_size.height; }
    SColor getPixel(u32 x, u32 y) const override;
    void setPixel(u32 x, u32 y, const SColor& color, bool blend = false) override;
    ECOLOR_FORMAT getColorFormat() const override { return m_format; }
    u32 getRedMask() const override { return IImage::getRedMask(m_format); }
    u32 getGreenMask() const override { return IImage::getGreenMask(m_format); }
    u32 getBlueMask() const override { return IImage::getBlueMask(m_format); }
    u32 getAlphaMask() const override { return IImage::getAlphaMask(m_format); }
    u32 getPitch() const override { return m_pitch; }
    void copyToScaling(void* target, u32 width, u32 height, ECOLOR_FORMAT format = CF_A8R8G8B8,
                       u32 pitch = 0) override;
    void copyToScaling(IImage* target) override;
    void copyTo(IImage* target, const core::vector2d<s32>& pos = core::vector2d<s32>(0, 0)) override;
    void copyTo(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                const core::rect<s32>* clipRect = nullptr) override;
    void copyToWithAlpha(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                         const SColor& color, const core::rect<s32>* clipRect = nullptr) override;
    void copyToScalingBoxFilter(IImage* target, s32 bias = 0, bool blend = false) override;
    void fill(const SColor& color) override;

protected:
    // For an image whose block comes later: the sizes are set, the block stays null until
    // attachBlock, which a derived image calls before any pixel is used. The block stays the
    // derived image's (the destructor does not free it).
    struct SLaterBlock {};
    CImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, SLaterBlock);
    void attachBlock(u8* block) { m_data = block; }
    bool hasBlock() const { return m_data != nullptr; }

private:
    // Sets bytes per pixel and pitch; allocates the block when none is attached yet, if allocate.
    void initData(bool allocate = true);

    u8* m_data = nullptr;
    core::dimension2d<u32> m_size;
    u32 m_bytesPerPixel = 0;
    u32 m_pitch = 0;
    ECOLOR_FORMAT m_format;
    bool m_deleteMemory = true;
};

} // namespace video
} // namespace eng
