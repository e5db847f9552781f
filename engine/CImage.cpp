/*
 * Keeps a picture as one unpadded run of pixels and reads, fills, scales or copies it. The
 * constructors all go through initData, which derives bytes per pixel and pitch from format and
 * size; the offset arithmetic of the other methods rests on those two values. Only the four
 * integer formats have masks and per-pixel access: the remaining formats in the size table get a
 * block, but read as 0 and ignore writes. Unscaled copies are handed to Blit, nearest-pixel
 * scaling converts through CColorConverter, and the box filter works through getPixel and the
 * target's setPixel.
 */
#include "engine/CImage.h"

#include "engine/Blit.h"
#include "engine/CColorConverter.h"
#include "engine/pixelAccess.h"

#include <cmath>
#include <cstring>
#include <new>

namespace eng {
namespace video {

namespace {

// Indexed by the ECOLOR_FORMAT value, so the order must follow the enum; the first four entries
// are the integer formats that s_masks also covers.
const u32 s_bitsPerPixel[10] = {16, 16, 24, 32, 16, 32, 64, 32, 64, 128};

struct SMasks {
    u32 red, green, blue, alpha;
};
// Same order as the enum: A1R5G5B5, R5G6B5, R8G8B8, A8R8G8B8. An alpha mask of 0 means the format
// stores no alpha.
const SMasks s_masks[4] = {
    {0x7C00, 0x03E0, 0x001F, 0x8000},
    {0xF800, 0x07E0, 0x001F, 0},
    {0xFF0000, 0xFF00, 0xFF, 0},
    {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
};

// Guards the index into s_masks. The unsigned cast turns a negative value into a huge one, so a
// single comparison rejects both ends.
inline bool integerFormat(ECOLOR_FORMAT f) { return static_cast<unsigned>(f) <= 3; }

using pixel::load16;
using pixel::load32;
using pixel::store16;
using pixel::store32;

} // namespace

u32 IImage::getBitsPerPixelFromFormat(ECOLOR_FORMAT format)
{
    const unsigned f = static_cast<unsigned>(format);
    // An unknown format yields 0 bits, which gives an image of that format a pitch of 0.
    return f < 10 ? s_bitsPerPixel[f] : 0;
}

u32 IImage::getRedMask(ECOLOR_FORMAT format) { return integerFormat(format) ? s_masks[format].red : 0; }
u32 IImage::getGreenMask(ECOLOR_FORMAT format) { return integerFormat(format) ? s_masks[format].green : 0; }
u32 IImage::getBlueMask(ECOLOR_FORMAT format) { return integerFormat(format) ? s_masks[format].blue : 0; }
u32 IImage::getAlphaMask(ECOLOR_FORMAT format) { return integerFormat(format) ? s_masks[format].alpha : 0; }

CImage::CImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size) : m_size(size), m_format(format)
{
    initData();
}

CImage::CImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, void* data, bool useForeignMemory,
               bool deleteMemory)
    : m_size(size), m_format(format), m_deleteMemory(deleteMemory)
{
    // m_data has to be set before initData runs, because initData allocates a block whenever it
    // finds none.
    if (useForeignMemory) {
        m_data = static_cast<u8*>(data);
        initData();
    } else {
        // Must come before the copy: it allocates the block and computes the pitch that the copy
        // length uses.
        initData();
        m_deleteMemory = true; // the copy is the image's own
        if (data)
            std::memcpy(m_data, data, static_cast<size_t>(m_pitch) * m_size.height);
    }
}

CImage::CImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, SLaterBlock)
    : m_size(size), m_format(format), m_deleteMemory(false)
{
    // Sizes are computed and checked as for the other constructors, but no block is allocated.
    initData(false);
}

CImage::~CImage()
{
    if (m_deleteMemory)
        delete[] m_data;
}

void CImage::initData(bool allocate)
{
    m_bytesPerPixel = getBitsPerPixelFromFormat(m_format) / 8;
    // The pixel block must stay addressable in 32 bits (the sizes are reported as u32).
    const u64 pitch = static_cast<u64>(m_bytesPerPixel) * m_size.width;
    const u64 bytes = pitch * m_size.height;
    // Testing pitch first keeps the product honest: with pitch below 2^32 the 64-bit
    // multiplication cannot wrap. For example 65536 x 16384 pixels of 4 bytes give a pitch of
    // 262144 and 4294967296 bytes, one more than fits, so this throws before anything is
    // allocated.
    if (pitch > 0xFFFFFFFFull || bytes > 0xFFFFFFFFull)
        throw std::bad_alloc();
    m_pitch = static_cast<u32>(pitch);
    // A block supplied by the caller is kept. A picture of no bytes still gets a one-byte block,
    // so lock returns a non-null pointer.
    if (!m_data && allocate)
        m_data = new u8[bytes ? bytes : 1];
}

SColor CImage::getPixel(u32 x, u32 y) const
{
    // Coordinates outside the picture read as transparent black; a negative value converted to u32
    // becomes huge and is caught here too.
    if (x >= m_size.width || y >= m_size.height)
        return SColor(0);
    const u8* p = m_data + static_cast<size_t>(y) * m_pitch + static_cast<size_t>(x) * m_bytesPerPixel;
    switch (m_format) {
    case CF_A1R5G5B5:
        return SColor(A1R5G5B5toA8R8G8B8(load16(p)));
    case CF_R5G6B5:
        return SColor(R5G6B5toA8R8G8B8(load16(p)));
    // Stored as red, green, blue in ascending bytes, with no alpha, so the pixel reads as opaque.
    // setPixel and fill keep the same byte order.
    case CF_R8G8B8:
        return SColor(255, p[0], p[1], p[2]);
    case CF_A8R8G8B8:
        return SColor(load32(p));
    default:
        return SColor(0);
    }
}

// The colour replaces the stored pixel whatever blend says; coordinates outside the picture are
// ignored.
void CImage::setPixel(u32 x, u32 y, const SColor& color, bool /*blend*/)
{
    if (x >= m_size.width || y >= m_size.height)
        return;
    u8* p = m_data + static_cast<size_t>(y) * m_pitch + static_cast<size_t>(x) * m_bytesPerPixel;
    switch (m_format) {
    case CF_A1R5G5B5:
        store16(p, A8R8G8B8toA1R5G5B5(color.color));
        break;
    case CF_R5G6B5:
        store16(p, A8R8G8B8toR5G6B5(color.color));
        break;
    case CF_R8G8B8:
        p[0] = static_cast<u8>(color.getRed());
        p[1] = static_cast<u8>(color.getGreen());
        p[2] = static_cast<u8>(color.getBlue());
        break;
    case CF_A8R8G8B8:
        store32(p, color.color);
        break;
    default:
        break;
    }
}

// Treats the block as one run of width x height pixels, which holds only because rows have no
// padding.
void CImage::fill(const SColor& color)
{
    const size_t pixels = static_cast<size_t>(m_size.width) * m_size.height;
    switch (m_format) {
    case CF_A1R5G5B5:
    case CF_R5G6B5: {
        const u32 c = m_format == CF_A1R5G5B5 ? A8R8G8B8toA1R5G5B5(color.color) : A8R8G8B8toR5G6B5(color.color);
        // Two equal 16-bit pixels in one word, so each store writes a pair: 0xFC00 becomes
        // 0xFC00FC00.
        const u32 both = c | c << 16;
        size_t i = 0;
        // Sixteen pixels per turn as eight 32-bit stores; the loop after it writes the remainder.
        // With 35 pixels, 32 are written here and 3 there.
        for (; i + 16 <= pixels; i += 16)
            for (size_t k = 0; k < 8; ++k)
                store32(m_data + (i + k * 2) * 2, both);
        for (; i < pixels; ++i)
            store16(m_data + i * 2, c);
        break;
    }
    case CF_R8G8B8:
        for (size_t i = 0; i < pixels; ++i) {
            m_data[i * 3] = static_cast<u8>(color.getRed());
            m_data[i * 3 + 1] = static_cast<u8>(color.getGreen());
            m_data[i * 3 + 2] = static_cast<u8>(color.getBlue());
        }
        break;
    case CF_A8R8G8B8: {
        size_t i = 0;
        for (; i + 8 <= pixels; i += 8)
            for (size_t k = 0; k < 8; ++k)
                store32(m_data + (i + k) * 4, color.color);
        for (; i < pixels; ++i)
            store32(m_data + i * 4, color.color);
        break;
    }
    default:
        break;
    }
}

void CImage::copyTo(IImage* target, const core::vector2d<s32>& pos)
{
    Blit(BLIT_TEXTURE_COPY, target, nullptr, &pos, this, nullptr, 0);
}

void CImage::copyTo(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                    const core::rect<s32>* clipRect)
{
    Blit(BLIT_TEXTURE_COPY, target, clipRect, &pos, this, &sourceRect, 0);
}

void CImage::copyToWithAlpha(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                             const SColor& color, const core::rect<s32>* clipRect)
{
    // Only exactly opaque white selects the plain blend; any other colour, even 0xFFFFFFFE,
    // selects the variant that takes a colour.
    Blit(color.color == 0xFFFFFFFFu ? BLIT_TEXTURE_BLEND : BLIT_TEXTURE_BLEND_COLOR, target, clipRect, &pos, this,
         &sourceRect, color.color);
}

void CImage::copyToScaling(IImage* target)
{
    if (!target)
        return;
    // Equal sizes need no sampling, so the blitter does the copy and any format conversion. The
    // call is virtual, so a derived image's own copyTo is used.
    if (target->getDimension() == m_size) {
        copyTo(target);
        return;
    }
    const ECOLOR_FORMAT format = target->getColorFormat();
    const core::dimension2d<u32> size = target->getDimension();
    // If lock returns null, the raw overload returns without writing, and unlock still follows.
    void* pixels = target->lock();
    copyToScaling(pixels, size.width, size.height, format, 0);
    target->unlock();
}

void CImage::copyToScaling(void* target, u32 width, u32 height, ECOLOR_FORMAT format, u32 pitch)
{
    if (!target || width == 0 || height == 0)
        return;
    const u32 bpp = getBitsPerPixelFromFormat(format) / 8;
    if (pitch == 0)
        pitch = bpp * width;
    u8* out = static_cast<u8*>(target);

    if (format == m_format && width == m_size.width && height == m_size.height) {
        if (pitch == m_pitch) {
            std::memcpy(out, m_data, static_cast<size_t>(m_pitch) * height);
        } else {
            const size_t rowBytes = static_cast<size_t>(m_bytesPerPixel) * width;
            // A pitch shorter than the row cuts the row off, so no write goes past pitch x height
            // bytes. A longer pitch has its tail zeroed below: 3 pixels of 24 bits with pitch 12
            // copy 9 bytes and clear 3.
            const size_t copyBytes = rowBytes < pitch ? rowBytes : pitch;
            for (u32 y = 0; y < height; ++y) {
                u8* row = out + static_cast<size_t>(y) * pitch;
                std::memcpy(row, m_data + static_cast<size_t>(y) * m_pitch, copyBytes);
                if (pitch > rowBytes)
                    std::memset(row + rowBytes, 0, pitch - rowBytes);
            }
        }
        return;
    }

    // Without this return the clamps below would compute 0 - 1 in u32 and index far outside the
    // block. The target is left untouched.
    if (m_size.width == 0 || m_size.height == 0)
        return; // nothing to sample
    // Source pixels per target pixel. Truncating the running sum picks the source pixel: 5 columns
    // into 2 give a step of 2.5 and take columns 0 and 2.
    const f32 stepX = static_cast<f32>(m_size.width) / static_cast<f32>(width);
    const f32 stepY = static_cast<f32>(m_size.height) / static_cast<f32>(height);
    f32 sy = 0.0f;
    for (u32 y = 0; y < height; ++y) {
        u32 row = static_cast<u32>(sy);
        // The step is added up in floating point, so rounding could carry the sum to the height;
        // the clamp keeps the last row valid, and the column is treated likewise.
        if (row >= m_size.height)
            row = m_size.height - 1;
        const u8* src = m_data + static_cast<size_t>(row) * m_pitch;
        f32 sx = 0.0f;
        for (u32 x = 0; x < width; ++x) {
            u32 col = static_cast<u32>(sx);
            if (col >= m_size.width)
                col = m_size.width - 1;
            // Converts a single pixel per call, since neighbouring target pixels may come from the
            // same or from distant source pixels.
            CColorConverter::convert_viaFormat(src + static_cast<size_t>(col) * m_bytesPerPixel, m_format, 1,
                                               out + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bpp,
                                               format);
            sx += stepX;
        }
        sy += stepY;
    }
}

void CImage::copyToScalingBoxFilter(IImage* target, s32 bias, bool blend)
{
    if (!target)
        return;
    const core::dimension2d<u32> destSize = target->getDimension();
    // Leaves before the divisions by the target size below and before the target is locked.
    if (destSize.width == 0 || destSize.height == 0)
        return;
    const f32 stepX = static_cast<f32>(m_size.width) / static_cast<f32>(destSize.width);
    const f32 stepY = static_cast<f32>(m_size.height) / static_cast<f32>(destSize.height);
    // The box is the step rounded up, so no source pixel is skipped, though neighbouring boxes may
    // overlap: 5 columns into 2 give a step of 2.5 and boxes of 3, covering columns 0-2 and 2-4.
    // When enlarging, the box is one pixel.
    const s32 fx = static_cast<s32>(std::ceil(stepX));
    const s32 fy = static_cast<s32>(std::ceil(stepY));
    // The average of the box: divide the sums by the number of pixels in it.
    const s32 divisor = fx * fy > 0 ? fx * fy : 1;
    // An empty source skips sampling: the sums stay 0, the divisor falls back to 1, and each
    // target channel becomes the clamped bias.
    const bool empty = m_size.width == 0 || m_size.height == 0;
    auto clampChannel = [](s32 v) { return static_cast<u32>(v < 0 ? 0 : (v > 255 ? 255 : v)); };

    target->lock();
    f32 sy = 0.0f;
    for (u32 y = 0; y < destSize.height; ++y) {
        f32 sx = 0.0f;
        for (u32 x = 0; x < destSize.width; ++x) {
            s32 a = 0, r = 0, g = 0, b = 0;
            if (!empty) {
                const s32 bx = static_cast<s32>(std::floor(sx)), by = static_cast<s32>(std::floor(sy));
                for (s32 dy = 0; dy < fy; ++dy) {
                    s32 py = by + dy;
                    // In exact arithmetic the last box ends on the last pixel; this catches a sum
                    // that rounding pushed further. Repeating the edge pixel keeps the sample
                    // count equal to the divisor.
                    if (py > static_cast<s32>(m_size.height) - 1)
                        py = static_cast<s32>(m_size.height) - 1;
                    for (s32 dx = 0; dx < fx; ++dx) {
                        s32 px = bx + dx;
                        if (px > static_cast<s32>(m_size.width) - 1)
                            px = static_cast<s32>(m_size.width) - 1;
                        const SColor c = getPixel(static_cast<u32>(px), static_cast<u32>(py));
                        a += static_cast<s32>(c.getAlpha());
                        r += static_cast<s32>(c.getRed());
                        g += static_cast<s32>(c.getGreen());
                        b += static_cast<s32>(c.getBlue());
                    }
                }
            }
            // The division truncates before the bias is added, and the bias applies to alpha as
            // well. Reds 10, 20, 30 and 41 sum to 101 and average 25; a bias of -30 gives -5,
            // clamped to 0.
            const SColor out(clampChannel(a / divisor + bias), clampChannel(r / divisor + bias),
                             clampChannel(g / divisor + bias), clampChannel(b / divisor + bias));
            target->setPixel(x, y, out, blend);
            sx += stepX;
        }
        sy += stepY;
    }
    target->unlock();
}

} // namespace video
} // namespace eng
