#pragma once

// A texture of the OpenGL driver: an OpenGL 2D texture at power-of-two size made from a software
// image, plus the texture's own copy of the pixels (in its colour format, at the texture size) that
// lock hands out and unlock uploads again. Created by the driver with a count of 1 and held by the
// texture cache; deleting it deletes the OpenGL texture, so it must die while the context is current.

#include "engine/ECOLOR_FORMAT.h"
#include "engine/ITexture.h"
#include "engine/dimension2d.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace video {

class COpenGLDriver;
class IImage;

class COpenGLTexture : public ITexture {
public:
    // The image stays the caller's.
    COpenGLTexture(IImage* image, const core::string<char>& name, void* mipmapData, COpenGLDriver* driver);
    // An empty texture: no image and no OpenGL texture.
    COpenGLTexture(const core::string<char>& name, COpenGLDriver* driver);
    ~COpenGLTexture() override;

    void* lock(bool readOnly = false, u32 mipmapLevel = 0) override;
    void unlock() override;
    const core::dimension2d<u32>& getOriginalSize() const override;
    const core::dimension2d<u32>& getSize() const override;
    E_DRIVER_TYPE getDriverType() const override;
    ECOLOR_FORMAT getColorFormat() const override;
    u32 getPitch() const override;
    bool hasMipMaps() const override;
    void regenerateMipMapLevels(void* mipmapData = nullptr) override;
    bool isRenderTarget() const override;

    virtual bool isFrameBufferObject() const;
    virtual void bindRTT();
    // Copies the lower-left region of the frame buffer (the texture size) into level 0.
    virtual void unbindRTT();

    u32 getOpenGLTextureName() const { return m_textureName; }
    // The driver's record of the nearest filters and repeat wraps its 2D calls set on this
    // texture: they hold while the driver's parameter count is still the one recorded.
    bool has2DParameters(u32 count) const { return m_2DParameterCount == count; }
    void set2DParameters(u32 count) const { m_2DParameterCount = count; }
    void setIsRenderTarget(bool isTarget) { m_isRenderTarget = isTarget; }

    // The format a texture made from an image of this format gets, by the driver's creation flags.
    ECOLOR_FORMAT getBestColorFormat(ECOLOR_FORMAT format) const;
    // Internal format as the result; pixel format and type into the out parameters.
    s32 getOpenGLFormatAndParametersFromColorFormat(ECOLOR_FORMAT format, s32& filtering, s32& colorformat,
                                                    s32& type) const;

private:
    void getImageValues(IImage* image);
    void uploadTexture(bool newTexture, void* mipmapData, u32 level);
    // Reads level back from OpenGL into target, in target's own format, top row first.
    void readBack(IImage* target, u32 level);

    core::dimension2d<u32> m_imageSize;
    core::dimension2d<u32> m_textureSize;
    ECOLOR_FORMAT m_colorFormat = CF_A8R8G8B8;
    COpenGLDriver* m_pDriver;
    IImage* m_pImage = nullptr;
    IImage* m_pMipImage = nullptr;
    u32 m_textureName = 0;
    s32 m_internalFormat;
    s32 m_pixelFormat;
    s32 m_pixelType;
    u8 m_mipLevelStored = 0;
    bool m_hasMipMaps = true;
    bool m_isRenderTarget = false;
    bool m_readOnlyLock = false;
    // 0: never set by a 2D call (the driver's count is never 0).
    mutable u32 m_2DParameterCount = 0;
};

} // namespace video
} // namespace eng
