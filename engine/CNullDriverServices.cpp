// The null driver's image services, colour keys and 2D drawing defaults.

#include "engine/CNullDriver.h"

#include "engine/CColorConverter.h"
#include "engine/CImage.h"
#include "engine/IFileSystem.h"
#include "engine/IImageLoader.h"
#include "engine/IImageWriter.h"
#include "engine/IReadFile.h"
#include "engine/IWriteFile.h"
#include "engine/os.h"

#include <cmath>
#include <cstring>

namespace eng {
namespace video {

// --- Loaders and writers ---------------------------------------------------------------------

u32 CNullDriver::getImageLoaderCount() const { return SurfaceLoader.size(); }

IImageLoader* CNullDriver::getImageLoader(u32 index)
{
    // The pointer comes without a reference of its own; the list keeps the loader alive until the
    // driver is destroyed.
    return index < SurfaceLoader.size() ? SurfaceLoader[index] : nullptr;
}

u32 CNullDriver::getImageWriterCount() const { return SurfaceWriter.size(); }

IImageWriter* CNullDriver::getImageWriter(u32 index)
{
    return index < SurfaceWriter.size() ? SurfaceWriter[index] : nullptr;
}

void CNullDriver::addExternalImageLoader(IImageLoader* loader)
{
    if (!loader)
        return;
    // The destructor drops each list entry, so the list needs its own reference and the caller
    // keeps the one it had. New loaders go to the end and are tried after those already present.
    loader->grab();
    SurfaceLoader.pushBack(loader);
}

void CNullDriver::addExternalImageWriter(IImageWriter* writer)
{
    if (!writer)
        return;
    writer->grab();
    SurfaceWriter.pushBack(writer);
}

// --- Images ----------------------------------------------------------------------------------

IImage* CNullDriver::createImageFromFile(io::IReadFile* file)
{
    if (!file || SurfaceLoader.empty())
        return nullptr;
    // The first pass trusts the file name, which avoids probing the content. The second pass asks
    // each loader to look at the data, so a picture with a wrong or unknown extension can still
    // load. A loader that matched the name but failed gets another chance there.
    for (u32 i = 0; i < SurfaceLoader.size(); ++i)
        if (SurfaceLoader[i]->isALoadableFileExtension(file->getFileName())) {
            // An earlier loader may have moved the position, and each attempt has to start at the
            // first byte.
            file->seek(0);
            if (IImage* image = SurfaceLoader[i]->loadImage(file))
                return image;
        }
    for (u32 i = 0; i < SurfaceLoader.size(); ++i) {
        file->seek(0);
        if (SurfaceLoader[i]->isALoadableFileFormat(file)) {
            // The format check may have read part of the file, so the position goes back once more
            // before the real load.
            file->seek(0);
            if (IImage* image = SurfaceLoader[i]->loadImage(file))
                return image;
        }
    }
    return nullptr;
}

IImage* CNullDriver::createImageFromFile(const core::string<char>& filename)
{
    if (!filename.size())
        return nullptr;
    io::IReadFile* file = FileSystem ? FileSystem->createAndOpenFile(filename) : nullptr;
    if (!file) {
        os::Printer::log("Could not open file of image", filename, LL_WARNING);
        return nullptr;
    }
    IImage* image = createImageFromFile(file);
    file->drop();
    return image;
}

bool CNullDriver::writeImageToFile(IImage* image, io::IWriteFile* file, u32 param)
{
    if (!file || !image)
        return false;
    // A writer that accepts the extension but fails to write does not end the search; the next
    // matching writer is tried.
    for (u32 i = 0; i < SurfaceWriter.size(); ++i)
        if (SurfaceWriter[i]->isAWriteableFileExtension(file->getFileName())
            && SurfaceWriter[i]->writeImage(file, image, param))
            return true;
    return false;
}

bool CNullDriver::writeImageToFile(IImage* image, const core::string<char>& filename, u32 param)
{
    if (!image || !FileSystem)
        return false;
    // Find a writer before the file is created, so an existing file survives an unknown name.
    bool writable = false;
    for (u32 i = 0; i < SurfaceWriter.size() && !writable; ++i)
        writable = SurfaceWriter[i]->isAWriteableFileExtension(filename);
    if (!writable)
        return false;
    io::IWriteFile* file = FileSystem->createAndWriteFile(filename, false);
    if (!file)
        return false;
    // The overload picks the writer again, this time by the name that the opened file reports.
    const bool result = writeImageToFile(image, file, param);
    file->drop();
    return result;
}

IImage* CNullDriver::createImageFromData(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, void* data,
                                         bool ownForeignMemory, bool deleteMemory)
{
    // Formats past CF_A8R8G8B8 in the enumeration give null, and so do negative values, which the
    // cast makes very large. In that case the caller's data is left untouched.
    if (static_cast<unsigned>(format) > CF_A8R8G8B8) {
        os::Printer::log("Could not create IImage, format only supported for render target textures.", LL_WARNING);
        return nullptr;
    }
    return new CImage(format, size, data, ownForeignMemory, deleteMemory);
}

IImage* CNullDriver::createImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size)
{
    if (static_cast<unsigned>(format) > CF_A8R8G8B8) {
        os::Printer::log("Could not create IImage, format only supported for render target textures.", LL_WARNING);
        return nullptr;
    }
    return new CImage(format, size);
}

IImage* CNullDriver::createImage(ITexture* texture, const core::vector2d<s32>& pos,
                                 const core::dimension2d<u32>& size)
{
    if (!texture)
        return nullptr;
    const core::dimension2d<u32> texSize = texture->getSize();
    const ECOLOR_FORMAT format = texture->getColorFormat();
    // A request for the whole texture hands the locked pixels to the image in one piece; other
    // requests go through the clamping and the row loop below.
    if (pos.x == 0 && pos.y == 0 && size == texSize) {
        void* pixels = texture->lock(true, 0);
        if (!pixels)
            return nullptr;
        IImage* image = new CImage(format, size, pixels, false, true);
        texture->unlock();
        return image;
    }

    // The region is clamped so that it lies inside the texture.
    const u32 x = static_cast<u32>(pos.x) < texSize.width ? static_cast<u32>(pos.x) : texSize.width;
    const u32 y = static_cast<u32>(pos.y) < texSize.height ? static_cast<u32>(pos.y) : texSize.height;
    // x and y were limited to the texture size, so these subtractions cannot wrap below zero. In a
    // texture 64 wide, x 50 with a requested width of 32 gives w 14. A negative x turns into a
    // huge unsigned number, is limited to 64 and gives w 0.
    const u32 w = size.width < texSize.width - x ? size.width : texSize.width - x;
    const u32 h = size.height < texSize.height - y ? size.height : texSize.height - y;
    const u8* src = static_cast<const u8*>(texture->lock(true, 0));
    // A texture with nothing to lock, such as SDummyTexture, ends the call here, before an image
    // has been created.
    if (!src)
        return nullptr;
    CImage* image = new CImage(format, core::dimension2d<u32>(w, h));
    u8* dst = static_cast<u8*>(image->lock());
    const size_t texPitch = texture->getPitch();
    const size_t bpp = IImage::getBitsPerPixelFromFormat(format) / 8;
    // Source and destination have their own pitches, so each row start is computed separately on
    // both sides. With 4 bytes per pixel, a pitch of 256, y 2 and x 10, the first source row
    // starts at byte 2 * 256 + 40 = 552.
    for (u32 row = 0; row < h; ++row)
        CColorConverter::convert_viaFormat(src + (y + row) * texPitch + x * bpp, format, static_cast<s32>(w),
                                           dst + static_cast<size_t>(row) * image->getPitch(), format);
    image->unlock();
    texture->unlock();
    return image;
}

// --- Colour keys -----------------------------------------------------------------------------

namespace {

// Every texel whose colour bits (mask) equal the key becomes 0, or the key with its alpha clear.
// Every texel is written back, itself or its replacement, so that the loop runs as vector code.
template <class T>
void keyTexels(u8* p, size_t count, T mask, T key, bool zeroTexels)
{
    // The key must have no bits outside the mask, or the comparison below could not match. That
    // also means the key itself already has its alpha bits clear and can serve as the replacement.
    const T replacement = zeroTexels ? T(0) : key;
    for (size_t i = 0; i < count; ++i) {
        T t;
        // Copying through memcpy needs no particular alignment of the pixel pointer and breaks no
        // aliasing rule.
        std::memcpy(&t, p + i * sizeof(T), sizeof(T));
        // The alpha bits of the texel do not take part in the match: with the 32-bit mask,
        // 0x80FF00FF matches the key 0x00FF00FF and becomes that key, or 0 when zeroTexels is set.
        t = static_cast<T>(t & mask) == key ? replacement : t;
        std::memcpy(p + i * sizeof(T), &t, sizeof(T));
    }
}

// Colour keys need an alpha channel; other formats are logged and left alone.
bool keyableFormat(ECOLOR_FORMAT format)
{
    if (format == CF_A1R5G5B5 || format == CF_A8R8G8B8)
        return true;
    os::Printer::log("Error: Unsupported texture color format for making color key channel.", LL_ERROR);
    return false;
}

} // namespace

void CNullDriver::makeColorKeyTexture(ITexture* texture, SColor color, bool zeroTexels) const
{
    if (!texture)
        return;
    const ECOLOR_FORMAT format = texture->getColorFormat();
    if (!keyableFormat(format))
        return;
    u8* p = static_cast<u8*>(texture->lock(false, 0));
    if (!p) {
        os::Printer::log("Could not lock texture for making color key channel.", LL_ERROR);
        return;
    }
    const size_t rows = texture->getSize().height;
    if (format == CF_A1R5G5B5) {
        // Keeps the top five bits of each 8-bit channel and packs them as 1555 with alpha 0:
        // 0x00FF00FF becomes 0x7C1F. The low three bits are lost, so eight neighbouring values of
        // a channel lead to the same key.
        const u16 key = static_cast<u16>(((color.color >> 9) & 0x7C00u) | ((color.color >> 6) & 0x03E0u)
                                         | ((color.color >> 3) & 0x001Fu));
        // The count comes from the pitch and not from the width, so padding at the end of the rows
        // is processed too and one unbroken loop covers the whole surface.
        keyTexels<u16>(p, rows * (texture->getPitch() / 2), 0x7FFFu, key, zeroTexels);
    } else {
        keyTexels<u32>(p, rows * (texture->getPitch() / 4), 0x00FFFFFFu, color.color & 0x00FFFFFFu, zeroTexels);
    }
    texture->unlock();
}

// Reads the texel at the given position, widens it to a 32-bit colour and leaves the replacement
// to the overload that takes a colour. The format is checked before the lock, so an unsupported
// texture is logged once and not touched.
void CNullDriver::makeColorKeyTexture(ITexture* texture, core::vector2d<s32> colorKeyPixelPos,
                                      bool zeroTexels) const
{
    if (!texture)
        return;
    const ECOLOR_FORMAT format = texture->getColorFormat();
    if (!keyableFormat(format))
        return;
    // A key position outside the texture is ignored.
    const core::dimension2d<u32> size = texture->getSize();
    if (colorKeyPixelPos.x < 0 || colorKeyPixelPos.y < 0 || static_cast<u32>(colorKeyPixelPos.x) >= size.width
        || static_cast<u32>(colorKeyPixelPos.y) >= size.height)
        return;
    const u8* p = static_cast<const u8*>(texture->lock(true, 0));
    if (!p) {
        os::Printer::log("Could not lock texture for making color key channel.", LL_ERROR);
        return;
    }
    const size_t x = static_cast<size_t>(colorKeyPixelPos.x), y = static_cast<size_t>(colorKeyPixelPos.y);
    u32 color;
    if (format == CF_A8R8G8B8) {
        u32 t;
        // The pitch is in bytes, so it is turned into texels before the position is added: with
        // pitch 64, y 1 and x 3 the texel starts at byte (16 + 3) * 4 = 76.
        std::memcpy(&t, p + ((texture->getPitch() / 4) * y + x) * 4, 4);
        color = t & 0x00FFFFFFu;
    } else {
        u16 raw;
        std::memcpy(&raw, p + ((texture->getPitch() / 2) * y + x) * 2, 2);
        const u32 t = raw & 0x7FFFu;
        // Moves each 5-bit channel to the top of its 8-bit place and leaves the low three bits 0:
        // 0x7C1F becomes 0x00F800F8. The other overload shifts those low bits out again, so the
        // key it builds is exactly 0x7C1F.
        color = ((t & 0x03E0u) << 6) | ((t & 0x7C00u) << 9) | ((t << 3) & 0xFFu);
    }
    // The lock has to end here, since the call below locks the same texture again to change it.
    texture->unlock();
    makeColorKeyTexture(texture, SColor(color), zeroTexels);
}

// --- Drawing defaults ------------------------------------------------------------------------

bool CNullDriver::beginScene(bool, SColor, const SExposedVideoData&, core::rect<s32>*) { return true; }
bool CNullDriver::endScene() { return true; }
// The answer is false whatever disableFeature has stored; a driver with real features has to
// override this.
bool CNullDriver::queryFeature(E_VIDEO_DRIVER_FEATURE) const { return false; }

void CNullDriver::disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool flag)
{
    // The table stores the opposite of the flag, so flag true switches the feature off. The
    // unsigned comparison keeps negative and too large values from indexing outside the table.
    if (static_cast<unsigned>(feature) < EVDF_COUNT)
        FeatureEnabled[feature] = !flag;
}

bool CNullDriver::checkDriverReset() { return false; }
void CNullDriver::setTransform(E_TRANSFORMATION_STATE, const core::CMatrix4<f32>&) {}
// There is one matrix for every state, and setTransform above does not change it.
const core::CMatrix4<f32>& CNullDriver::getTransform(E_TRANSFORMATION_STATE) const { return TransformationMatrix; }
void CNullDriver::setMaterial(const SMaterial&) {}

bool CNullDriver::setRenderTarget(ITexture*, bool, bool, SColor) { return false; }

bool CNullDriver::setRenderTarget(E_RENDER_TARGET target, bool clearTarget, bool clearZBuffer, SColor color)
{
    // A null texture stands for the frame buffer. The call is virtual, so a driver that overrides
    // the texture overload also handles this case; here the result is false as well.
    if (target == RT_FRAME_BUFFER)
        return setRenderTarget(static_cast<ITexture*>(nullptr), clearTarget, clearZBuffer, color);
    return false;
}

bool CNullDriver::setRenderTarget(const core::array<IRenderTarget>&, bool, bool, SColor) { return false; }

// The area is ignored in this class, where the viewport changes through OnResize instead.
void CNullDriver::setViewPort(const core::rect<s32>&) {}
const core::rect<s32>& CNullDriver::getViewPort() const { return ViewPort; }

void CNullDriver::draw2DImage(const ITexture* texture, const core::vector2d<s32>& destPos)
{
    if (!texture)
        return;
    // The source rectangle spans the original size of the texture, which a driver may report
    // differently from getSize. The virtual overload called next does the drawing, in opaque white
    // and without the alpha channel.
    const core::dimension2d<u32>& size = texture->getOriginalSize();
    draw2DImage(texture, destPos, core::rect<s32>(core::vector2d<s32>(0, 0), size), nullptr,
                SColor(0xFFFFFFFFu), false);
}

// Empty here, but the other image functions of this class end in this overload, so a driver that
// overrides it also gets the whole-image, batch and rectangle forms.
void CNullDriver::draw2DImage(const ITexture*, const core::vector2d<s32>&, const core::rect<s32>&,
                              const core::rect<s32>*, SColor, bool)
{
}

void CNullDriver::draw2DImageBatch(const ITexture* texture, const core::vector2d<s32>& pos,
                                   const core::array<core::rect<s32>>& sourceRects, const core::array<s32>& indices,
                                   s32 kerningWidth, const core::rect<s32>* clipRect, SColor color,
                                   bool useAlphaChannelOfTexture)
{
    core::vector2d<s32> target(pos);
    for (u32 i = 0; i < indices.size(); ++i) {
        const s32 index = indices[i];
        // A bad index is skipped without moving the target, so it leaves no gap in the row.
        if (index < 0 || static_cast<u32>(index) >= sourceRects.size())
            continue; // no such source rectangle
        const core::rect<s32>& source = sourceRects[static_cast<u32>(index)];
        draw2DImage(texture, target, source, clipRect, color, useAlphaChannelOfTexture);
        // Each image starts where the last one ended plus the kerning: from x 100 with widths 8
        // and 6 and kerning 1, the images start at 100 and 109, and a third would start at 116.
        target.x += source.getWidth() + kerningWidth;
    }
}

void CNullDriver::draw2DImageBatch(const ITexture* texture, const core::array<core::vector2d<s32>>& positions,
                                   const core::array<core::rect<s32>>& sourceRects, const core::rect<s32>* clipRect,
                                   SColor color, bool useAlphaChannelOfTexture)
{
    // Positions and rectangles are used in pairs; surplus entries in the longer array are ignored.
    for (u32 i = 0; i < positions.size() && i < sourceRects.size(); ++i)
        draw2DImage(texture, positions[i], sourceRects[i], clipRect, color, useAlphaChannelOfTexture);
}

void CNullDriver::draw2DImage(const ITexture* texture, const core::rect<s32>& destRect,
                              const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect,
                              const SColor* const colors, bool useAlphaChannelOfTexture)
{
    // This default does not scale: it passes on the upper left corner of destRect and the first of
    // the colours, or opaque white when colors is null. A driver that stretches images or blends
    // corner colours has to override it.
    draw2DImage(texture, destRect.upperLeft, sourceRect, clipRect, colors ? colors[0] : SColor(0xFFFFFFFFu),
                useAlphaChannelOfTexture);
}

void CNullDriver::draw2DRectangle(SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip)
{
    // One colour for all four corners, so a driver needs to implement just the four-colour
    // overload to support both.
    draw2DRectangle(pos, color, color, color, color, clip);
}

void CNullDriver::draw2DRectangleOutlineFast(const core::rect<s32>&, SColor, const core::rect<s32>*) {}

void CNullDriver::draw2DRectangle(const core::rect<s32>&, SColor, SColor, SColor, SColor, const core::rect<s32>*) {}

void CNullDriver::draw2DRectangleOutline(const core::rect<s32>& pos, SColor color)
{
    const s32 l = pos.upperLeft.x, t = pos.upperLeft.y, r = pos.lowerRight.x, b = pos.lowerRight.y;
    // The four lines run round the rectangle, each starting where the last one ended, and the last
    // one returns to the upper left corner.
    draw2DLine(pos.upperLeft, core::vector2d<s32>(r, t), color);
    draw2DLine(core::vector2d<s32>(r, t), pos.lowerRight, color);
    draw2DLine(pos.lowerRight, core::vector2d<s32>(l, b), color);
    draw2DLine(core::vector2d<s32>(l, b), pos.upperLeft, color);
}

void CNullDriver::draw2DLine(const core::vector2d<s32>&, const core::vector2d<s32>&, SColor) {}
void CNullDriver::drawPixel(u32, u32, const SColor&) {}

void CNullDriver::draw2DPolygon(core::vector2d<s32> center, f32 radius, SColor color, s32 vertexCount)
{
    // Also keeps a count of 0 away from the division below. With 2 vertices the same segment is
    // drawn there and back.
    if (vertexCount < 2)
        return;
    // Vertex j lies at the fraction j / vertexCount of a full turn. Sine gives x and cosine gives
    // y, so vertex 0 is at (0, radius) from the center. With radius 10 and 4 vertices the offsets
    // are (0, 10), (10, 0), (0, -10) and (-10, 0).
    auto vertex = [&](s32 j) {
        const f32 p = static_cast<f32>(j) / static_cast<f32>(vertexCount) * 6.2831855f;
        // The sine and cosine in single precision, the products in double.
        const double sx = std::sin(p), cy = std::cos(p);
        // The offset is cut towards zero before the center is added, so the rounding is the same
        // on both sides of the center, wherever the polygon lies.
        return core::vector2d<s32>(center.x + static_cast<s32>(static_cast<double>(radius) * sx),
                                   center.y + static_cast<s32>(static_cast<double>(radius) * cy));
    };
    const core::vector2d<s32> first = vertex(0);
    core::vector2d<s32> previous = first;
    for (s32 j = 1; j < vertexCount; ++j) {
        const core::vector2d<s32> v = vertex(j);
        draw2DLine(v, previous, color);
        previous = v;
    }
    // Closes the outline with the stored first vertex; computing one at a full turn could round to
    // a different pixel.
    draw2DLine(previous, first, color);
}

// --- Other defaults --------------------------------------------------------------------------

ECOLOR_FORMAT CNullDriver::getColorFormat() const { return CF_R5G6B5; }
const core::dimension2d<u32>& CNullDriver::getScreenSize() const { return ScreenSize; }
// No render target can be set in this class, so the target is always as large as the screen.
const core::dimension2d<u32>& CNullDriver::getCurrentRenderTargetSize() const { return ScreenSize; }
const wchar_t* CNullDriver::getName() const { return L"Engine NullDevice"; }

void CNullDriver::OnResize(const core::dimension2d<u32>& size)
{
    // A viewport as large as the old screen follows the new size; a smaller one stays as it is.
    // Going from 800 x 600 to 1024 x 768, a full viewport becomes 1024 x 768. Only the size is
    // compared, not the position.
    if (static_cast<u32>(ViewPort.getWidth()) == ScreenSize.width
        && static_cast<u32>(ViewPort.getHeight()) == ScreenSize.height)
        ViewPort = core::rect<s32>(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height));
    // Has to come after the test above, which needs the old screen size.
    ScreenSize = size;
}

const SExposedVideoData& CNullDriver::getExposedVideoData() { return ExposedData; }
E_DRIVER_TYPE CNullDriver::getDriverType() const { return DT_NULL; }
IImage* CNullDriver::createScreenShot() { return nullptr; }
// Callers get the stored material itself, so changes through the reference persist in the driver.
// enableMaterial2D just records whether it is to be used.
SMaterial& CNullDriver::getMaterial2D() { return Material2D; }
void CNullDriver::enableMaterial2D(bool enable) { Material2DEnabled = enable; }
core::string<char> CNullDriver::getVendorInfo() { return "Not available on this driver."; }
core::dimension2d<u32> CNullDriver::getMaxTextureSize() const { return core::dimension2d<u32>(65536, 65536); }
CNullDriver::SOverrideMaterial& CNullDriver::getOverrideMaterial() { return OverrideMaterial; }
void CNullDriver::setBasicRenderStates(const SMaterial&, const SMaterial&, bool) {}

} // namespace video
} // namespace eng
