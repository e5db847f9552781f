/*
 * Keeps a picture as a CImage in memory and as an OpenGL texture object, and moves pixels between
 * the two. Creation picks a size and format, converts the source image into m_pImage and uploads
 * it. Afterwards lock hands out the memory copy and unlock uploads it again unless the lock was
 * read-only. Levels above 0 use a temporary m_pMipImage, made by lock and dropped by unlock. For a
 * render target the picture travels the other way: unbindRTT copies it from the frame buffer and
 * lock reads it back. The OpenGL context must be current for these transfers.
 */
#include "engine/COpenGLTexture.h"

#include "engine/CImage.h"
#include "engine/COpenGLDriver.h"
#include "engine/os.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

namespace eng {
namespace video {

namespace {

// Halves each side once per level but never below 1, as OpenGL expects of a mipmap chain: 64x16 at
// level 5 is 2x1.
core::dimension2d<u32> MipLevelSize(const core::dimension2d<u32>& size, u32 level)
{
    core::dimension2d<u32> result = size;
    for (u32 i = 0; i < level; ++i) {
        if (result.width > 1)
            result.width >>= 1;
        if (result.height > 1)
            result.height >>= 1;
    }
    return result;
}

// The blitter copies between equal formats and among A1R5G5B5, R8G8B8 and A8R8G8B8, not from or to
// R5G6B5.
bool BlitterConverts(ECOLOR_FORMAT from, ECOLOR_FORMAT to)
{
    // A format outside R5G6B5 is taken as convertible, so the constructor sends just the R5G6B5
    // conversions to the colour converter.
    return from == to || (from != CF_R5G6B5 && to != CF_R5G6B5);
}

// Returns the smallest power of two not below value: 100 gives 128, 128 stays 128, 0 gives 1. The
// upper bound stops the shift from wrapping to 0, which would loop forever; larger values give
// 0x80000000.
u32 NextPowerOfTwo(u32 value)
{
    u32 result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

} // namespace

COpenGLTexture::COpenGLTexture(IImage* image, const core::string<char>& name, void* mipmapData,
                               COpenGLDriver* driver)
    : ITexture(name)
    , m_pDriver(driver)
    , m_internalFormat(GL_RGBA)
    , m_pixelFormat(GL_BGRA)
    , m_pixelType(GL_UNSIGNED_BYTE)
{
    m_hasMipMaps = m_pDriver->getTextureCreationFlag(TCF_MIP_MAPS);
    // Has to run before the CImage is made, because it sets m_textureSize and m_colorFormat.
    getImageValues(image);

    GLuint textureName = 0;
    glGenTextures(1, &textureName);
    m_textureName = textureName;

    m_pImage = new CImage(m_colorFormat, m_textureSize);
    if (image) {
        if (image->getDimension() == m_textureSize && BlitterConverts(image->getColorFormat(), m_colorFormat)) {
            image->copyTo(m_pImage, core::vector2d<s32>(0, 0));
        } else {
            // Stretched to the power-of-two size, or shrunk to the maximum size, or converted to or
            // from R5G6B5, which the blitter does not do: the colour converter handles every one.
            const core::dimension2d<u32>& size = m_pImage->getDimension();
            image->copyToScaling(m_pImage->lock(), size.width, size.height, m_colorFormat, 0);
            m_pImage->unlock();
        }
    }
    // Sends level 0 and, with mipmaps on, the smaller levels too, taken from mipmapData or scaled
    // from m_pImage when that is null.
    uploadTexture(true, mipmapData, 0);
}

// Sets plain fields only and makes neither a texture object nor an image.
COpenGLTexture::COpenGLTexture(const core::string<char>& name, COpenGLDriver* driver)
    : ITexture(name)
    , m_imageSize(0, 0)
    , m_textureSize(0, 0)
    , m_colorFormat(CF_A8R8G8B8)
    , m_pDriver(driver)
    , m_internalFormat(GL_RGBA)
    , m_pixelFormat(GL_BGRA)
    , m_pixelType(GL_UNSIGNED_BYTE)
    , m_hasMipMaps(true)
{
}

// Needs the OpenGL context that owns the texture to be current. The images are dropped, not
// deleted, as they are reference counted.
COpenGLTexture::~COpenGLTexture()
{
    if (m_textureName) {
        GLuint textureName = m_textureName;
        glDeleteTextures(1, &textureName);
    }
    if (m_pMipImage)
        m_pMipImage->drop();
    if (m_pImage)
        m_pImage->drop();
}

// Chooses the depth first and the alpha channel second. R8G8B8 becomes A8R8G8B8 without flags,
// A1R5G5B5 with TCF_FORCE_16_BIT, and R5G6B5 when TCF_DROP_ALPHA is set as well.
ECOLOR_FORMAT COpenGLTexture::getBestColorFormat(ECOLOR_FORMAT format) const
{
    ECOLOR_FORMAT result;
    switch (format) {
    case CF_A1R5G5B5:
    case CF_R5G6B5:
        result = m_pDriver->getTextureCreationFlag(TCF_FORCE_32_BIT) ? CF_A8R8G8B8 : CF_A1R5G5B5;
        break;
    case CF_R8G8B8:
    case CF_A8R8G8B8:
        result = (m_pDriver->getTextureCreationFlag(TCF_FORCE_16_BIT)
                  || m_pDriver->getTextureCreationFlag(TCF_PREFER_SPEED))
                     ? CF_A1R5G5B5
                     : CF_A8R8G8B8;
        break;
    default:
        result = CF_A8R8G8B8;
        break;
    }
    if (m_pDriver->getTextureCreationFlag(TCF_DROP_ALPHA)) {
        if (result == CF_A1R5G5B5)
            result = CF_R5G6B5;
        else if (result == CF_A8R8G8B8)
            result = CF_R8G8B8;
    }
    return result;
}

// Returns the internal format OpenGL stores, while colorformat and type describe the pixels in
// memory. They must match the image's layout exactly, for uploads and for reading back.
s32 COpenGLTexture::getOpenGLFormatAndParametersFromColorFormat(ECOLOR_FORMAT format, s32& filtering,
                                                                 s32& colorformat, s32& type) const
{
    filtering = GL_LINEAR;
    switch (format) {
    case CF_A1R5G5B5:
        // GL_BGRA with the reversed packing puts blue in the lowest bits and alpha in the top bit
        // of each 16-bit word.
        colorformat = GL_BGRA;
        type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        return GL_RGBA;
    case CF_R5G6B5:
        // Red in the top five bits. OpenGL takes the 5-6-5 packings only with GL_RGB; with GL_BGR
        // the upload fails and the texture draws nothing.
        colorformat = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        return GL_RGB;
    case CF_R8G8B8:
        colorformat = GL_RGB;
        type = GL_UNSIGNED_BYTE;
        return GL_RGB;
    case CF_A8R8G8B8:
        colorformat = GL_BGRA;
        // The packed type came with OpenGL 1.2, hence the test against 101. It reads whole 32-bit
        // words with alpha in the top byte; plain bytes give the same order on a little-endian
        // machine.
        type = m_pDriver->getOpenGLVersion() > 101 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
        return GL_RGBA;
    case CF_R16F:
        filtering = GL_NEAREST;
        colorformat = GL_RED;
        type = GL_FLOAT;
        return GL_R16F;
    case CF_RG16F:
        filtering = GL_NEAREST;
        colorformat = GL_RG;
        type = GL_FLOAT;
        return GL_RG16F;
    case CF_RGBA16F:
        filtering = GL_NEAREST;
        colorformat = GL_RGBA;
        type = GL_FLOAT;
        return GL_RGBA16F;
    case CF_R32F:
        filtering = GL_NEAREST;
        colorformat = GL_RED;
        type = GL_FLOAT;
        return GL_R32F;
    case CF_RG32F:
        filtering = GL_NEAREST;
        colorformat = GL_RG;
        type = GL_FLOAT;
        return GL_RG32F;
    case CF_RGBA32F:
        filtering = GL_NEAREST;
        colorformat = GL_RGBA;
        type = GL_FLOAT;
        return GL_RGBA32F;
    default:
        os::Printer::log("Unsupported texture format", LL_ERROR);
        colorformat = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
        return GL_RGBA8;
    }
}

void COpenGLTexture::getImageValues(IImage* image)
{
    if (!image) {
        os::Printer::log("No image for OpenGL texture.", LL_ERROR);
        return;
    }
    m_imageSize = image->getDimension();
    if (!m_imageSize.width || !m_imageSize.height) {
        os::Printer::log("Invalid size of image for OpenGL Texture.", LL_ERROR);
        return;
    }

    const long double ratio = static_cast<long double>(m_imageSize.width) / m_imageSize.height;
    const u32 maxSize = m_pDriver->getMaxTextureSize().width;
    // Shrinks the longer side to the limit and keeps the proportions: with a limit of 2048,
    // 3000x2000 becomes 2048x1365. A picture too wide but taller than wide falls to the second
    // branch, since its height is then over the limit as well.
    if (m_imageSize.width > maxSize && ratio >= 1.0L) {
        m_imageSize.width = maxSize;
        m_imageSize.height = static_cast<u32>(maxSize / ratio);
    } else if (m_imageSize.height > maxSize) {
        m_imageSize.height = maxSize;
        m_imageSize.width = static_cast<u32>(maxSize * ratio);
    }
    // Each side is rounded up on its own, so 2048x1365 is stored as 2048x2048. This stays within
    // the limit as long as the limit is itself a power of two.
    m_textureSize = core::dimension2d<u32>(NextPowerOfTwo(m_imageSize.width), NextPowerOfTwo(m_imageSize.height));
    m_colorFormat = getBestColorFormat(image->getColorFormat());
}

// A new texture gets its storage from glTexImage2D; later uploads overwrite that storage with
// glTexSubImage2D, so the image must still have the size of its level.
void COpenGLTexture::uploadTexture(bool newTexture, void* mipmapData, u32 level)
{
    IImage* image = level ? m_pMipImage : m_pImage;
    if (!image) {
        os::Printer::log("No image for OpenGL texture to upload", LL_ERROR);
        return;
    }

    s32 filtering;
    const s32 internalFormat = getOpenGLFormatAndParametersFromColorFormat(m_colorFormat, filtering,
                                                                           m_pixelFormat, m_pixelType);
    // The internal format is fixed with the storage. Pixel format and type are worked out on every
    // call, because lock can change m_colorFormat for a mipmap level.
    if (newTexture)
        m_internalFormat = internalFormat;

    // Binds through the driver, which keeps its own note of the current texture.
    m_pDriver->setActiveTexture(0, this);
    if (m_pDriver->testGLError())
        os::Printer::log("Could not bind Texture", LL_ERROR);

    const core::dimension2d<u32>& size = image->getDimension();
    void* source = image->lock();
    if (newTexture) {
        if (level == 0) {
            regenerateMipMapLevels(mipmapData);
            // OpenGL's default minifying filter expects mipmaps. Without a full chain the texture
            // would count as incomplete and not be drawn, so a texture with no mipmaps is given
            // GL_LINEAR.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_hasMipMaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), m_internalFormat, static_cast<GLsizei>(size.width),
                     static_cast<GLsizei>(size.height), 0, m_pixelFormat, m_pixelType, source);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(size.width),
                        static_cast<GLsizei>(size.height), m_pixelFormat, m_pixelType, source);
    }
    image->unlock();
    if (m_pDriver->testGLError())
        os::Printer::log("Could not glTexImage2D", LL_ERROR);
}

// Runs inside uploadTexture, which has already bound the texture and set the formats used here.
// Supplied mipmapData must hold the levels from 1 downwards, tightly packed and in the texture's
// format.
void COpenGLTexture::regenerateMipMapLevels(void* mipmapData)
{
    if (!m_hasMipMaps || !m_pImage)
        return;
    const core::dimension2d<u32> full = m_pImage->getDimension();
    // A 1x1 texture has no smaller level, and the loop below would send one because it tests its
    // condition at the end.
    if (full.width <= 1 && full.height <= 1)
        return;

    const u32 bytesPerPixel = m_pImage->getBytesPerPixel();
    u8* data = static_cast<u8*>(mipmapData);
    std::vector<u8> buffer;
    u32 width = full.width;
    u32 height = full.height;
    u32 level = 0;
    do {
        if (width > 1)
            width >>= 1;
        if (height > 1)
            height >>= 1;
        ++level;
        if (data) {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), m_internalFormat, static_cast<GLsizei>(width),
                         static_cast<GLsizei>(height), 0, m_pixelFormat, m_pixelType, data);
            // For an 8x2 texture of 4 bytes a pixel the levels are 4x1, 2x1 and 1x1, so data moves
            // on by 16, 8 and 4 bytes.
            data += static_cast<size_t>(width) * height * bytesPerPixel;
        } else {
            // Sized once for level 1, the largest, so every later level fits. Each level is scaled
            // from the full picture, not from the level before.
            if (buffer.empty())
                buffer.resize(static_cast<size_t>(width) * height * bytesPerPixel);
            m_pImage->copyToScaling(buffer.data(), width, height, m_pImage->getColorFormat(), 0);
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), m_internalFormat, static_cast<GLsizei>(width),
                         static_cast<GLsizei>(height), 0, m_pixelFormat, m_pixelType, buffer.data());
        }
    } while (width != 1 || height != 1);
}

void COpenGLTexture::readBack(IImage* target, u32 level)
{
    // Read in the target's own format: a 16-bit texture is not filled with 4 bytes a pixel.
    s32 filtering, format, type;
    getOpenGLFormatAndParametersFromColorFormat(target->getColorFormat(), filtering, format, type);

    // The texture is bound behind the driver's back here, so the old binding is put back at the
    // end to keep the driver's note of it true.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // With the usual alignment of 4, a row of five R8G8B8 pixels would be padded from 15 to 16
    // bytes and the rows would no longer sit at the image's pitch.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    u8* pixels = static_cast<u8*>(target->lock());
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format, type, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);

    const u32 pitch = target->getPitch();
    const u32 height = target->getDimension().height;
    std::vector<u8> row(pitch);
    // Turns the rows upside down in place. With height 5, rows 0 and 4 and rows 1 and 3 change
    // places and row 2 stays.
    for (u32 k = 0; k < height / 2; ++k) {
        u8* top = pixels + static_cast<size_t>(k) * pitch;
        u8* bottom = pixels + static_cast<size_t>(height - 1 - k) * pitch;
        std::memcpy(row.data(), top, pitch);
        std::memcpy(top, bottom, pitch);
        std::memcpy(bottom, row.data(), pitch);
    }
    target->unlock();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void* COpenGLTexture::lock(bool readOnly, u32 mipmapLevel)
{
    if (readOnly)
        m_readOnlyLock = true;
    m_mipLevelStored = static_cast<u8>(mipmapLevel);

    if (mipmapLevel > 0) {
        if (!m_pMipImage) {
            m_pMipImage = new CImage(CF_A8R8G8B8, MipLevelSize(m_textureSize, mipmapLevel));
            // unlock uploads in the format named by m_colorFormat, so it has to describe the
            // mipmap image for now; unlock sets it back from m_pImage.
            m_colorFormat = CF_A8R8G8B8;
            readBack(m_pMipImage, mipmapLevel);
        }
        return m_pMipImage->lock();
    }
    if (!m_pImage)
        return nullptr;
    // The newest picture of a render target is in the OpenGL texture, so the memory copy is
    // refreshed first.
    if (m_isRenderTarget)
        readBack(m_pImage, 0);
    return m_pImage->lock();
}

void COpenGLTexture::unlock()
{
    if (!m_pMipImage && !m_pImage)
        return;
    // A mipmap image exists only while a level above 0 is locked, so its presence tells which
    // image to unlock.
    IImage* image = m_pMipImage ? m_pMipImage : m_pImage;
    image->unlock();
    // The upload comes before the mipmap image is dropped and before m_colorFormat is restored, as
    // it depends on both.
    if (!m_readOnlyLock)
        uploadTexture(false, nullptr, m_mipLevelStored);
    m_readOnlyLock = false;
    if (m_pMipImage) {
        m_pMipImage->drop();
        m_pMipImage = nullptr;
    }
    if (m_pImage)
        m_colorFormat = m_pImage->getColorFormat();
}

const core::dimension2d<u32>& COpenGLTexture::getOriginalSize() const
{
    return m_imageSize;
}

const core::dimension2d<u32>& COpenGLTexture::getSize() const
{
    return m_textureSize;
}

E_DRIVER_TYPE COpenGLTexture::getDriverType() const
{
    return DT_OPENGL;
}

ECOLOR_FORMAT COpenGLTexture::getColorFormat() const
{
    return m_colorFormat;
}

u32 COpenGLTexture::getPitch() const
{
    // The pitch of the level 0 image, even while a mipmap level is locked.
    return m_pImage ? m_pImage->getPitch() : 0;
}

bool COpenGLTexture::hasMipMaps() const
{
    return m_hasMipMaps;
}

bool COpenGLTexture::isRenderTarget() const
{
    return m_isRenderTarget;
}

bool COpenGLTexture::isFrameBufferObject() const
{
    // Render targets are filled by copying from the frame buffer in unbindRTT, which is also why
    // bindRTT has nothing to do.
    return false;
}

void COpenGLTexture::bindRTT()
{
}

// Copies the lower left corner of the frame buffer, as large as the texture, into level 0. It must
// run while the picture is still there. m_pImage is not touched; lock brings it up to date.
void COpenGLTexture::unbindRTT()
{
    m_pDriver->setActiveTexture(0, this);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(m_textureSize.width),
                        static_cast<GLsizei>(m_textureSize.height));
}

} // namespace video
} // namespace eng
