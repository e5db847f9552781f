/*
 * Checks what OpenGL textures hold in memory, which formats they are given and what they show when
 * drawn. Images become textures through the driver's cache, or through the texture's constructor
 * where bad images are tried. Results are read back in two ways: lock gives the stored pixels, and
 * a frame with a screenshot gives the colours drawn. Creation flags take effect when a texture is
 * made, so tests set them first. Images are dropped once their texture exists, while cached
 * textures stay with the driver.
 */
#include "engine/CImage.h"
#include "engine/COpenGLDriver.h"
#include "engine/COpenGLTexture.h"
#include "engine/CreateDevice.h"
#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"

#include <gtest/gtest.h>

#include "common/BmpBuilder.h"
#include "common/CaptureLogger.h"
#include "common/ScratchDir.h"
#include "common/XTestDisplay.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace {

using namespace eng;
using core::dimension2d;
using video::SColor;

// Gives each test its own device with a 128 x 128 window, so names in the texture cache and
// creation flags start afresh. The driver is borrowed from the device and is not dropped.
class COpenGLTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        SEngineCreationParameters parameters;
        parameters.DriverType = video::DT_OPENGL;
        parameters.WindowSize = dimension2d<u32>(128, 128);
        m_device = createDeviceEx(parameters);
        ASSERT_NE(nullptr, m_device);
        m_driver = m_device->getVideoDriver();
    }
    void TearDown() override
    {
        // SetUp may have stopped before the device was created, and TearDown runs even then.
        if (m_device)
            m_device->drop();
    }

    // A texture in the cache made from a filled image of that format and size.
    video::ITexture* make(const char* name, video::ECOLOR_FORMAT format, dimension2d<u32> size,
                          SColor color = SColor(0xFF336699))
    {
        video::CImage* image = new video::CImage(format, size);
        image->fill(color);
        video::ITexture* texture = m_driver->addTexture(name, image);
        // Gives up the test's own reference to the image. The returned texture belongs to the
        // driver, so callers must not drop it.
        image->drop();
        return texture;
    }

    // The pixel a 1 x 1 texture shows when drawn, read from the frame.
    SColor drawnPixel(video::ITexture* texture)
    {
        // Runs a complete frame of its own, so it must not be called between another beginScene
        // and endScene. The window is cleared to black, which is the colour left where the texture
        // draws nothing.
        m_driver->beginScene(true, SColor(0xFF000000), video::SExposedVideoData(), nullptr);
        m_driver->draw2DImage(texture, core::vector2d<s32>(5, 5));
        m_driver->endScene();
        video::IImage* shot = m_driver->createScreenShot();
        // Colour 0 stands in when there is no screenshot. The pixel is copied out before the image
        // is dropped.
        const SColor pixel = shot ? shot->getPixel(5, 5) : SColor(0);
        if (shot)
            shot->drop();
        return pixel;
    }

    IEngineDevice* m_device = nullptr;
    video::IVideoDriver* m_driver = nullptr;
};

// Sides are rounded up to the next power of two: 20 becomes 32, 3 becomes 4 and 100 becomes 128,
// while 64, 32 and 1 stay. The size of the image remains available through getOriginalSize.
TEST_F(COpenGLTextureTest, StoredAtPowerOfTwoSizes)
{
    struct Row {
        dimension2d<u32> image, texture;
        bool mipMaps;
    };
    const Row rows[] = {
        {dimension2d<u32>(20, 20), dimension2d<u32>(32, 32), true},
        {dimension2d<u32>(64, 32), dimension2d<u32>(64, 32), true},
        {dimension2d<u32>(3, 100), dimension2d<u32>(4, 128), true},
        {dimension2d<u32>(1, 1), dimension2d<u32>(1, 1), true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.image.width);
        // A running number keeps the names apart, so a row is not handed the cached texture of an
        // earlier one.
        const std::string name = "size" + std::to_string(n++);
        video::ITexture* texture = make(name.c_str(), video::CF_A8R8G8B8, row.image);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(row.image, texture->getOriginalSize());
        EXPECT_EQ(row.texture, texture->getSize());
        EXPECT_EQ(row.mipMaps, texture->hasMipMaps());
        EXPECT_EQ(video::DT_OPENGL, texture->getDriverType());
        EXPECT_FALSE(texture->isRenderTarget());
        EXPECT_FALSE(static_cast<video::COpenGLTexture*>(texture)->isFrameBufferObject());
        EXPECT_NE(0u, static_cast<video::COpenGLTexture*>(texture)->getOpenGLTextureName());
        // The texture's own copy is at the texture size: a scaled picture fills all of it.
        EXPECT_EQ(row.texture.width * 4, texture->getPitch());
        const u32* pixels = static_cast<const u32*>(texture->lock(true));
        ASSERT_NE(nullptr, pixels);
        EXPECT_EQ(0xFF336699u, pixels[0]);
        // The last pixel of the enlarged texture must have the image's colour. For the 20 x 20
        // image that is index 32 * 32 - 1 = 1023, which a copy without scaling would not reach.
        EXPECT_EQ(0xFF336699u, pixels[row.texture.width * row.texture.height - 1]);
        texture->unlock();
    }
}

TEST_F(COpenGLTextureTest, FormatFollowsTheCreationFlags)
{
    struct Row {
        video::E_TEXTURE_CREATION_FLAG flag;
        bool dropAlpha;
        video::ECOLOR_FORMAT image, texture;
        GLint pixelType;
        u32 drawn; // the colour the texture draws in
    };
    // A row's creation flag and alpha choice must lead to the listed format. Five-bit red widened
    // before the upload gives 31 << 3 = 0xF8, while a texture that is itself 16-bit is widened by
    // OpenGL to the full 0xFF.
    const Row rows[] = {
        {video::TCF_FORCE_32_BIT, false, video::CF_R8G8B8, video::CF_A8R8G8B8, GL_UNSIGNED_INT_8_8_8_8_REV, 0xFF0000},
        // The 16-bit red widens by shifting: 248.
        {video::TCF_FORCE_32_BIT, false, video::CF_A1R5G5B5, video::CF_A8R8G8B8, GL_UNSIGNED_INT_8_8_8_8_REV, 0xF80000},
        {video::TCF_PREFER_SPEED, false, video::CF_A8R8G8B8, video::CF_A1R5G5B5, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0xFF0000},
        {video::TCF_FORCE_16_BIT, false, video::CF_R8G8B8, video::CF_A1R5G5B5, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0xFF0000},
        // To and from R5G6B5 the colour converter does what the blitter cannot.
        {video::TCF_PREFER_QUALITY, false, video::CF_R5G6B5, video::CF_A1R5G5B5, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0xFF0000},
        {video::TCF_PREFER_QUALITY, true, video::CF_A8R8G8B8, video::CF_R8G8B8, GL_UNSIGNED_BYTE, 0xFF0000},
        {video::TCF_PREFER_SPEED, true, video::CF_A8R8G8B8, video::CF_R5G6B5, GL_UNSIGNED_SHORT_5_6_5, 0xFF0000},
        {video::TCF_FORCE_16_BIT, true, video::CF_R8G8B8, video::CF_R5G6B5, GL_UNSIGNED_SHORT_5_6_5, 0xFF0000},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        // The flag of the previous row is not cleared, so the rows also check that the format
        // follows the flag set last. TCF_DROP_ALPHA is set to true or false for each row.
        m_driver->setTextureCreationFlag(row.flag, true);
        m_driver->setTextureCreationFlag(video::TCF_DROP_ALPHA, row.dropAlpha);
        const std::string name = "format" + std::to_string(n++);
        video::ITexture* texture = make(name.c_str(), row.image, dimension2d<u32>(1, 1), SColor(0xFFFF0000));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(row.texture, texture->getColorFormat());
        EXPECT_EQ(row.texture == video::CF_A8R8G8B8 || row.texture == video::CF_A1R5G5B5, texture->hasAlpha());
        const video::COpenGLTexture* gl = static_cast<const video::COpenGLTexture*>(texture);
        s32 filtering, format, type;
        // Fills filtering, format and type through its reference parameters; here just the pixel
        // type is compared.
        gl->getOpenGLFormatAndParametersFromColorFormat(texture->getColorFormat(), filtering, format, type);
        EXPECT_EQ(row.pixelType, type);
        EXPECT_EQ(row.drawn, drawnPixel(texture).color & 0xFFFFFF);
    }
    m_driver->setTextureCreationFlag(video::TCF_DROP_ALPHA, false);
}

// With alpha dropped, a pixel is three bytes in the order red, green, blue. The alpha of 0x80 is
// discarded and does not darken the colour: 0x80102030 is stored as 10 20 30.
TEST_F(COpenGLTextureTest, DroppedAlphaKeepsRedGreenBlueBytes)
{
    m_driver->setTextureCreationFlag(video::TCF_PREFER_QUALITY, true);
    m_driver->setTextureCreationFlag(video::TCF_DROP_ALPHA, true);
    video::ITexture* texture = make("rgb", video::CF_A8R8G8B8, dimension2d<u32>(2, 1), SColor(0x80102030));
    ASSERT_NE(nullptr, texture);
    ASSERT_EQ(video::CF_R8G8B8, texture->getColorFormat());
    const u8* bytes = static_cast<const u8*>(texture->lock(true));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0x10, bytes[0]);
    EXPECT_EQ(0x20, bytes[1]);
    EXPECT_EQ(0x30, bytes[2]);
    texture->unlock();
}

TEST_F(COpenGLTextureTest, UnlockUploadsChangesAndReadOnlyLockDoesNot)
{
    // Without mip maps, level 0 is the whole texture and the one thing an upload has to refresh.
    m_driver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);
    video::ITexture* texture = make("paint", video::CF_A8R8G8B8, dimension2d<u32>(1, 1), SColor(0xFF0000FF));
    ASSERT_NE(nullptr, texture);
    EXPECT_FALSE(texture->hasMipMaps());
    EXPECT_EQ(0x0000FFu, drawnPixel(texture).color & 0xFFFFFF);

    u32* pixels = static_cast<u32*>(texture->lock(true));
    ASSERT_NE(nullptr, pixels);
    // Written under a read-only lock, so the change stays in the texture's memory and the next
    // frame must still show blue.
    pixels[0] = 0xFF00FF00;
    texture->unlock();
    EXPECT_EQ(0x0000FFu, drawnPixel(texture).color & 0xFFFFFF);

    // Without the argument the lock is for writing, and unlock sends the pixels to OpenGL. The
    // pixel is set again to another colour, so red on the screen can come just from this second
    // lock.
    pixels = static_cast<u32*>(texture->lock());
    ASSERT_NE(nullptr, pixels);
    pixels[0] = 0xFFFF0000;
    texture->unlock();
    EXPECT_EQ(0xFF0000u, drawnPixel(texture).color & 0xFFFFFF);
}

TEST_F(COpenGLTextureTest, MipLevelLocksReadBackTheLevel)
{
    video::ITexture* texture = make("mips", video::CF_A8R8G8B8, dimension2d<u32>(8, 8), SColor(0xFF446688));
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(texture->hasMipMaps());
    // Level 2 of an 8 x 8 texture is 2 x 2, since the sides halve from 8 to 4 to 2; that is why
    // four pixels are checked below. The image has a single colour, so scaling it down leaves the
    // value unchanged.
    const u32* level = static_cast<const u32*>(texture->lock(true, 2));
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(video::CF_A8R8G8B8, texture->getColorFormat());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0xFF446688u, level[i]) << i;
    texture->unlock();
}

TEST_F(COpenGLTextureTest, LargeImagesShrinkToTheMaximumSize)
{
    const u32 max = m_driver->getMaxTextureSize().width;
    ASSERT_GE(max, 64u);
    struct Row {
        dimension2d<u32> image, expected;
    };
    // The longer side is cut to the maximum and the other follows the ratio: 16 rows halve to 8
    // with the width. In the second row the height shrinks by 2.5, and 16 / 2.5 = 6.4 becomes 6.
    const Row rows[] = {
        {dimension2d<u32>(2 * max, 16), dimension2d<u32>(max, 8)},
        // Taller than wide: the height is cut, the width follows the ratio (truncated).
        {dimension2d<u32>(16, max * 5 / 2), dimension2d<u32>(6, max)},
    };
    m_driver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        const std::string name = "large" + std::to_string(n++);
        video::ITexture* texture = make(name.c_str(), video::CF_A8R8G8B8, row.image);
        ASSERT_NE(nullptr, texture);
        // For an image that is too large, the original size is the size after shrinking, not that
        // of the image passed in.
        EXPECT_EQ(row.expected, texture->getOriginalSize());
        EXPECT_LE(texture->getSize().width, max);
        EXPECT_LE(texture->getSize().height, max);
        // Releases the texture before the next row makes another one with a side at the driver's
        // maximum.
        m_driver->removeTexture(texture);
    }
}

TEST_F(COpenGLTextureTest, ShrunkImageIsScaledNotCut)
{
    // Left half red, right half blue, twice the maximum width: the texture holds both halves.
    const u32 max = m_driver->getMaxTextureSize().width;
    video::CImage* image = new video::CImage(video::CF_A8R8G8B8, dimension2d<u32>(2 * max, 2));
    image->fill(SColor(0xFFFF0000));
    // Repaints the right half blue. Cutting the image at the maximum width would leave a wholly
    // red texture, so the last pixel tells scaling from cutting.
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = max; x < 2 * max; ++x)
            image->setPixel(x, y, SColor(0xFF0000FF));
    m_driver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);
    video::ITexture* texture = m_driver->addTexture("halves", image);
    image->drop();
    ASSERT_NE(nullptr, texture);
    // Width 2 * max and height 2 are both halved, giving max x 1. The pixel at max - 1 is then the
    // right end of the single row.
    ASSERT_EQ(dimension2d<u32>(max, 1), texture->getSize());
    const u32* pixels = static_cast<const u32*>(texture->lock(true));
    ASSERT_NE(nullptr, pixels);
    EXPECT_EQ(0xFFFF0000u, pixels[0]);
    EXPECT_EQ(0xFF0000FFu, pixels[max - 1]);
    texture->unlock();
    m_driver->removeTexture(texture);
}

TEST_F(COpenGLTextureTest, UploadParametersMatchTheMemoryLayout)
{
    struct Row {
        video::ECOLOR_FORMAT format;
        GLint internal, pixelFormat, type, filter;
    };
    // The internal format is the return value; pixel format, type and filter come back through
    // references. The integer formats use linear filtering and the floating-point ones nearest.
    const Row rows[] = {
        {video::CF_A1R5G5B5, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_LINEAR},
        {video::CF_R5G6B5, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_LINEAR},
        {video::CF_R8G8B8, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_LINEAR},
        {video::CF_A8R8G8B8, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_LINEAR},
        {video::CF_R16F, GL_R16F, GL_RED, GL_FLOAT, GL_NEAREST},
        {video::CF_RG16F, GL_RG16F, GL_RG, GL_FLOAT, GL_NEAREST},
        {video::CF_RGBA16F, GL_RGBA16F, GL_RGBA, GL_FLOAT, GL_NEAREST},
        {video::CF_R32F, GL_R32F, GL_RED, GL_FLOAT, GL_NEAREST},
        {video::CF_RG32F, GL_RG32F, GL_RG, GL_FLOAT, GL_NEAREST},
        {video::CF_RGBA32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, GL_NEAREST},
    };
    // The method is asked about formats passed in as arguments, so one small texture serves for
    // the whole table.
    video::ITexture* texture = make("params", video::CF_A8R8G8B8, dimension2d<u32>(1, 1));
    ASSERT_NE(nullptr, texture);
    const video::COpenGLTexture* gl = static_cast<const video::COpenGLTexture*>(texture);
    ktest::CaptureLogger log;
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.format));
        // Set to 0 for each row, so a value left from the previous row cannot satisfy a check.
        s32 filter = 0, format = 0, type = 0;
        EXPECT_EQ(row.internal, gl->getOpenGLFormatAndParametersFromColorFormat(row.format, filter, format, type));
        EXPECT_EQ(row.pixelFormat, format);
        EXPECT_EQ(row.type, type);
        EXPECT_EQ(row.filter, filter);
    }
    // None of the formats in the table may log anything. This check must come before the
    // unsupported format below, which does log.
    EXPECT_TRUE(log.messages.empty());
    s32 filter = 0, format = 0, type = 0;
    // A format value without a case of its own falls back to GL_RGBA8 with GL_RGBA and unsigned
    // bytes, and reports an error.
    EXPECT_EQ(GL_RGBA8, gl->getOpenGLFormatAndParametersFromColorFormat(static_cast<video::ECOLOR_FORMAT>(10),
                                                                          filter, format, type));
    EXPECT_EQ(GL_RGBA, format);
    EXPECT_EQ(GL_UNSIGNED_BYTE, type);
    EXPECT_TRUE(log.has("Unsupported texture format", LL_ERROR));
}

// A missing image, or one with a zero side, is logged and still gives a texture object. Its size
// is 0 x 0, but it has an OpenGL name, so it can be drawn without effect.
TEST_F(COpenGLTextureTest, MissingOrEmptyImagesAreLoggedAndGiveEmptyTextures)
{
    video::COpenGLDriver* driver = static_cast<video::COpenGLDriver*>(m_driver);
    struct Row {
        bool image;
        dimension2d<u32> size;
        const char* message;
    };
    const Row rows[] = {
        {false, dimension2d<u32>(0, 0), "No image for OpenGL texture."},
        {true, dimension2d<u32>(0, 7), "Invalid size of image for OpenGL Texture."},
        {true, dimension2d<u32>(7, 0), "Invalid size of image for OpenGL Texture."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        // A new logger for each row, so the message found must come from this row's texture.
        ktest::CaptureLogger log;
        video::CImage* image = row.image ? new video::CImage(video::CF_A8R8G8B8, row.size) : nullptr;
        // Built directly and not through the cache, so the test owns this texture and drops it
        // itself at the end of the loop.
        video::COpenGLTexture* texture = new video::COpenGLTexture(image, "empty", nullptr, driver);
        if (image)
            image->drop();
        EXPECT_TRUE(log.has(row.message, LL_ERROR));
        EXPECT_EQ(dimension2d<u32>(0, 0), texture->getSize());
        EXPECT_NE(0u, texture->getOpenGLTextureName());
        // Drawing it changes nothing and does not crash.
        EXPECT_EQ(0u, drawnPixel(texture).color & 0xFFFFFF);
        texture->drop();
    }
}

TEST_F(COpenGLTextureTest, NarrowTexturesUploadRowByRow)
{
    // Rows of 2 (16-bit, 1 wide) and 6 bytes (24-bit, 2 wide) are not 4-byte aligned.
    const SColor colors[4] = {SColor(0xFFFF0000), SColor(0xFF00FF00), SColor(0xFF0000FF), SColor(0xFFFFFFFF)};
    struct Row {
        video::E_TEXTURE_CREATION_FLAG flag;
        bool dropAlpha;
        dimension2d<u32> size;
        video::ECOLOR_FORMAT format;
    };
    // OpenGL by default expects rows to start at multiples of 4 bytes. With that setting the
    // second 2-byte row would be read from byte 4, which is the third row, and the 6-byte rows
    // would be taken as 8.
    const Row rows[] = {
        {video::TCF_PREFER_SPEED, false, dimension2d<u32>(1, 4), video::CF_A1R5G5B5},
        {video::TCF_PREFER_SPEED, true, dimension2d<u32>(1, 4), video::CF_R5G6B5},
        {video::TCF_PREFER_QUALITY, true, dimension2d<u32>(2, 4), video::CF_R8G8B8},
    };
    m_driver->setTextureCreationFlag(video::TCF_MIP_MAPS, false);
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(n);
        m_driver->setTextureCreationFlag(row.flag, true);
        m_driver->setTextureCreationFlag(video::TCF_DROP_ALPHA, row.dropAlpha);
        video::CImage* image = new video::CImage(video::CF_A8R8G8B8, row.size);
        // Each row gets its own colour, so a row read from the wrong place shows at once.
        for (u32 y = 0; y < row.size.height; ++y)
            for (u32 x = 0; x < row.size.width; ++x)
                image->setPixel(x, y, colors[y]);
        const std::string name = "narrow" + std::to_string(n++);
        video::ITexture* texture = m_driver->addTexture(name.c_str(), image);
        image->drop();
        ASSERT_NE(nullptr, texture);
        ASSERT_EQ(row.format, texture->getColorFormat());

        m_driver->beginScene(true, SColor(0xFF000000), video::SExposedVideoData(), nullptr);
        m_driver->draw2DImage(texture, core::vector2d<s32>(5, 5));
        m_driver->endScene();
        video::IImage* shot = m_driver->createScreenShot();
        ASSERT_NE(nullptr, shot);
        // The sizes are powers of two already, so no scaling takes place and a texel lands on
        // exactly one pixel, starting at (5, 5).
        for (u32 y = 0; y < row.size.height; ++y)
            for (u32 x = 0; x < row.size.width; ++x)
                EXPECT_EQ(colors[y].color & 0xFFFFFF, shot->getPixel(5 + x, 5 + y).color & 0xFFFFFF) << x << "," << y;
        shot->drop();
    }
    m_driver->setTextureCreationFlag(video::TCF_DROP_ALPHA, false);
}

TEST_F(COpenGLTextureTest, TexturesOfPictureFilesHoldWhatTheirPicturesGive)
{
    // A texture the cache loads from a picture file holds, in every creation mode, exactly what a
    // texture made from the picture read on its own holds: its rows may go from the file into the
    // texture's image run by run (24 bits, rows without padding) or not (a stretched picture, rows
    // with padding, 32 bits).
    ktest::ScratchDir dir;
    struct Picture {
        const char* file;
        u32 width, height;
        u16 bpp;
    };
    // The widths choose the cases. The rows of 4, 2048 and 20 pixels at 24 bits take 12, 6144 and
    // 60 bytes and need no padding, while 6 pixels take 18 bytes and are padded to 20. The sides
    // 20, 12 and 6 are not powers of two, so those pictures are stretched.
    const Picture pictures[] = {{"small.bmp", 4, 2, 24},   {"runs.bmp", 2048, 40, 24}, {"stretched.bmp", 20, 12, 24},
                                {"padded.bmp", 6, 4, 24}, {"deep.bmp", 8, 4, 32}};
    for (const Picture& p : pictures) {
        ktest::BmpFields b;
        b.width = p.width;
        b.height = p.height;
        b.bpp = p.bpp;
        // Bytes in a row, rounded up to a multiple of 4: 6 * 24 / 8 = 18, then (18 + 3) / 4 * 4 =
        // 20.
        const u32 stride = (p.width * p.bpp / 8 + 3) / 4 * 4;
        // Steps of 13, cut to a byte, make neighbouring bytes differ and repeat after 256 bytes.
        // Padding bytes get values too, so taking them for pixels would change the result.
        for (u32 i = 0; i < stride * p.height; ++i)
            b.pixels += char(i * 13 + p.width);
        ASSERT_TRUE(ktest::WriteBytes(p.file, ktest::makeBmp(b)));
    }
    struct Mode {
        const char* what;
        video::E_TEXTURE_CREATION_FLAG flag;
        bool dropAlpha;
    };
    const Mode modes[] = {{"the game's", video::TCF_PREFER_SPEED, false},
                          {"32 bits", video::TCF_FORCE_32_BIT, false},
                          {"quality without alpha", video::TCF_PREFER_QUALITY, true},
                          {"speed without alpha", video::TCF_PREFER_SPEED, true}};
    for (const Mode& mode : modes) {
        m_driver->setTextureCreationFlag(mode.flag, true);
        m_driver->setTextureCreationFlag(video::TCF_DROP_ALPHA, mode.dropAlpha);
        for (const Picture& p : pictures) {
            SCOPED_TRACE(std::string(mode.what) + ": " + p.file);
            video::ITexture* loaded = m_driver->getTexture(p.file);
            // Reads the same file a second time as a plain image, which then goes through
            // addTexture. This is the result the directly loaded texture is measured against.
            video::IImage* image = m_driver->createImageFromFile(p.file);
            ASSERT_TRUE(loaded && image);
            // The prefix gives the second texture a name of its own in the cache, apart from the
            // one loaded under the file name.
            video::ITexture* made = m_driver->addTexture((std::string("made-") + p.file).c_str(), image);
            image->drop();
            ASSERT_TRUE(made);
            EXPECT_EQ(made->getColorFormat(), loaded->getColorFormat());
            EXPECT_EQ(made->getSize(), loaded->getSize());
            EXPECT_EQ(made->getOriginalSize(), loaded->getOriginalSize());
            const size_t bytes = size_t(made->getPitch()) * made->getSize().height;
            // The byte count comes from the made texture and is used for both, so the pitches must
            // agree before the memory of the loaded one is read.
            ASSERT_EQ(made->getPitch(), loaded->getPitch());
            // Copies the locked pixels before unlock, as the pointer is not to be used afterwards.
            // The length is passed explicitly because the data may contain zero bytes.
            const std::string want(static_cast<const char*>(made->lock(true)), bytes);
            made->unlock();
            const std::string got(static_cast<const char*>(loaded->lock(true)), bytes);
            loaded->unlock();
            // Comparing to a bool keeps the raw pixel bytes out of the failure message; the trace
            // names the mode and the file.
            EXPECT_TRUE(want == got);
            // The same file names return in the next mode. The textures must leave the cache so
            // that they are made again in that mode's format.
            m_driver->removeTexture(loaded);
            m_driver->removeTexture(made);
        }
    }
    m_driver->setTextureCreationFlag(video::TCF_DROP_ALPHA, false);
}

} // namespace
