/*
 * Saves a picture as a bitmap file in one pass: a 54-byte header built in memory, then the pixel
 * rows. The colour format selects a row converter, and every row goes through one reused buffer,
 * so the extra memory is a single row whatever the height. Size and format are checked before the
 * first write, so a picture refused for either leaves the file untouched.
 */
#include "engine/CImageWriterBMP.h"

#include "engine/CColorConverter.h"
#include "engine/CImageLoaderBMP.h"
#include "engine/IImage.h"
#include "engine/IWriteFile.h"

#include <vector>

namespace eng {
namespace video {

namespace {

// Stores the low byte first whatever the host's byte order and drops bits above 15: 0x1234 becomes
// 34 12. put32 relies on that dropping for its low half.
inline void put16(u8* p, u32 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
inline void put32(u8* p, u32 v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

// One row of a 24-bit image with red and blue swapped.
void convertRowR8G8B8toB8G8R8(const void* in, s32 count, void* out)
{
    // Wrapped to fit the signature of the convert pointer in writeImage.
    CColorConverter::convert24BitTo24Bit(static_cast<const u8*>(in), static_cast<u8*>(out), count, 1, 0, false,
                                         true);
}

} // namespace

bool CImageWriterBMP::isAWriteableFileExtension(const core::string<char>& filename) const
{
    return CImageLoaderBMP::hasBmpExtension(filename);
}

bool CImageWriterBMP::writeImage(io::IWriteFile* file, IImage* image, u32 /*param*/) const
{
    if (!file || !image)
        return false;
    const core::dimension2d<u32> size = image->getDimension();
    // Rounds up to whole 32-bit units: width 5 gives 120 bits, (120 + 31) / 32 = 4 units, 16
    // bytes. The 64-bit arithmetic keeps a large width from wrapping before the size check.
    const u64 rowSize = ((static_cast<u64>(size.width) * 24 + 31) / 32) * 4;
    const u64 dataSize = rowSize * size.height;
    if (dataSize + 54 > 0xFFFFFFFFull)
        return false; // does not fit the header's 32-bit sizes

    void (*convert)(const void*, s32, void*) = nullptr;
    switch (image->getColorFormat()) {
    case CF_A1R5G5B5:
        convert = CColorConverter::convert_A1R5G5B5toR8G8B8;
        break;
    case CF_R5G6B5:
        convert = CColorConverter::convert_R5G6B5toB8G8R8;
        break;
    case CF_A8R8G8B8:
        convert = CColorConverter::convert_A8R8G8B8toB8G8R8;
        break;
    case CF_R8G8B8:
        convert = convertRowR8G8B8toB8G8R8;
        break;
    default:
        return false;
    }

    u8 header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, static_cast<u32>(dataSize + 54));
    put32(header + 10, 54);
    put32(header + 14, 40);
    put32(header + 18, size.width);
    // A positive height declares bottom-up rows, so the loop below must run from the last row to
    // the first.
    put32(header + 22, size.height);
    put16(header + 26, 1);
    put16(header + 28, 24);
    put32(header + 34, static_cast<u32>(dataSize));
    if (file->write(header, sizeof header) != static_cast<s32>(sizeof header))
        return false;

    const u8* pixels = static_cast<const u8*>(image->lock());
    if (!pixels)
        return false;

    // (width * 3 + 3) rounded down to a multiple of 4: the padded row, zeros after the pixels.
    const u32 rowBytes = static_cast<u32>(rowSize);
    std::vector<u8> row(rowBytes, 0);
    const size_t srcRow = static_cast<size_t>(image->getBytesPerPixel()) * size.width;
    bool complete = true;
    // Testing before decrementing lets the unsigned y reach row 0 and stop; height 0 writes no
    // rows.
    for (u32 y = size.height; y-- > 0;) {
        convert(pixels + srcRow * y, static_cast<s32>(size.width), row.data());
        if (file->write(row.data(), rowBytes) != static_cast<s32>(rowBytes)) {
            // Leaves the loop instead of returning, so that unlock still runs.
            complete = false;
            break;
        }
    }
    image->unlock();
    return complete;
}

IImageWriter* createImageWriterBMP() { return new CImageWriterBMP(); }

} // namespace video
} // namespace eng
