#include "engine/CImageLoaderBMP.h"

#include "engine/Blit.h"
#include "engine/CColorConverter.h"
#include "engine/CImage.h"
#include "engine/IImage.h"
#include "engine/IReadFile.h"
#include "engine/os.h"

#include <cstring>
#include <memory>
#include <vector>

namespace eng {
namespace video {

namespace {

const u32 kHeaderSize = 54;
// Largest picture accepted, in pixels per side and in total; anything larger is taken as a
// lying header (a run-length file could otherwise ask for gigabytes from a few bytes).
const u64 kMaxSide = 1u << 16;
const u64 kMaxPixels = 1u << 24;

inline u32 le16(const u8* p) { return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8; }
inline u32 le32(const u8* p)
{
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16
         | static_cast<u32>(p[3]) << 24;
}

struct SBMPHeader {
    u32 Id, FileSize, BitmapDataOffset, Width, Height, BPP, Compression, BitmapDataSize;
};

// Writes pixel nibbles into a run-length output of 4-bit rows.
class NibbleWriter {
public:
    NibbleWriter(u8* out, u64 size) : m_out(out), m_size(size) {}
    bool inside(u64 pixel) const { return pixel / 2 < m_size; }
    void put(u64 pixel, u32 value)
    {
        u8& b = m_out[pixel / 2];
        if (pixel & 1)
            b = static_cast<u8>((b & 0xF0u) | (value & 0x0Fu));
        else
            b = static_cast<u8>((b & 0x0Fu) | (value & 0x0Fu) << 4);
    }

private:
    u8* m_out;
    u64 m_size;
};

// The block of a 16-, 24- or 32-bit picture's image comes from one spare block that the last
// such image gave back when it was dropped: the driver makes a texture of each picture and drops
// the picture at once, so the next one is read into memory already in use instead of fresh
// pages, which the system would have to fault in and clear. One thread only, as for all images.
// The spare block is kept (and stays reachable) for the program's life.
struct SSpareBlock {
    u8* block = nullptr;
    size_t capacity = 0;
};
SSpareBlock g_spare;

// A block of at least bytes: the spare one when it is large enough, else a new one.
SSpareBlock takeBlock(size_t bytes)
{
    if (g_spare.block && g_spare.capacity >= bytes) {
        const SSpareBlock taken = g_spare;
        g_spare = SSpareBlock();
        return taken;
    }
    SSpareBlock fresh;
    fresh.capacity = bytes ? bytes : 1;
    fresh.block = new u8[fresh.capacity];
    return fresh;
}

// The larger of the two blocks is kept for the next picture.
void giveBackBlock(const SSpareBlock& given)
{
    if (given.capacity > g_spare.capacity) {
        delete[] g_spare.block;
        g_spare = given;
    } else {
        delete[] given.block;
    }
}

size_t blockBytes(ECOLOR_FORMAT format, const core::dimension2d<u32>& size)
{
    return static_cast<size_t>(IImage::getBitsPerPixelFromFormat(format) / 8) * size.width * size.height;
}

class CRecycledImage : public CImage {
public:
    CRecycledImage(ECOLOR_FORMAT format, const core::dimension2d<u32>& size, const SSpareBlock& block)
        : CImage(format, size, block.block, true, false), m_block(block)
    {
    }
    ~CRecycledImage() override { giveBackBlock(m_block); }

    // An image over the spare block when it is large enough, else over a new block.
    static CImage* make(ECOLOR_FORMAT format, const core::dimension2d<u32>& size)
    {
        const SSpareBlock block = takeBlock(blockBytes(format, size));
        try {
            return new CRecycledImage(format, size, block);
        } catch (...) {
            delete[] block.block;
            throw;
        }
    }

private:
    SSpareBlock m_block;
};

// Rows without padding follow each other in the file as one block: they are read in runs of rows
// of about 16 KB into one piece of scratch, which stays in the first-level cache, and each row is
// put from there into its image row (bottom row first in the file), blue and red of 24-bit pixels
// swapped on the way. Few reads, and each byte of the image is written once.
bool readRowRuns(io::IReadFile* file, u8* out, u32 height, size_t pitch, u32 width, bool swapRedBlue)
{
    constexpr size_t RunBytes = 16 * 1024;
    if (pitch == 0)
        return true; // rows of no pixels: nothing to read
    const u32 rowsPerRun = static_cast<u32>(pitch >= RunBytes ? 1 : RunBytes / pitch);
    // Not cleared: every byte used is read first.
    const std::unique_ptr<u8[]> scratch(new u8[pitch * (height < rowsPerRun ? height : rowsPerRun)]);
    for (u32 done = 0; done < height;) {
        const u32 rows = height - done < rowsPerRun ? height - done : rowsPerRun;
        const u64 bytes = static_cast<u64>(pitch) * rows;
        if (file->read(scratch.get(), static_cast<u32>(bytes)) != static_cast<s32>(bytes))
            return false;
        for (u32 r = 0; r < rows; ++r) {
            const u8* in = scratch.get() + pitch * r;
            u8* row = out + pitch * (height - 1 - (done + r));
            if (swapRedBlue)
                CColorConverter::convert24BitTo24Bit(in, row, static_cast<s32>(width), 1, 0, false, true);
            else
                std::memcpy(row, in, pitch);
        }
        done += rows;
    }
    return true;
}

// While a CDeferredRows lives, the next picture that can wait for its rows (see below) may.
bool g_mayDefer = false;

// A 24-bit picture of rows without padding whose rows stay in the file until they are first used.
// Copied whole into an image of its size (the texture's own image, as a texture is made), it reads
// its rows in runs of about 64 KB into scratch that stays in the cache and converts each run into
// the target's rows: the same pixels as the picture read first and blitted whole, without the
// picture's full-size block in between. Anything else that needs its pixels reads them into a block of its
// own first (as a picture read at once would have them). It holds the file until then.
class CDeferredImage : public CImage {
public:
    CDeferredImage(const core::dimension2d<u32>& size, io::IReadFile* file, long dataOffset)
        : CImage(CF_R8G8B8, size, SLaterBlock()), m_file(file), m_dataOffset(dataOffset)
    {
        m_file->grab();
    }
    ~CDeferredImage() override
    {
        if (m_file)
            m_file->drop();
        if (m_block.block)
            giveBackBlock(m_block);
    }

    void* lock() override
    {
        readRows();
        return CImage::lock();
    }
    SColor getPixel(u32 x, u32 y) const override
    {
        const_cast<CDeferredImage*>(this)->readRows();
        return CImage::getPixel(x, y);
    }
    void setPixel(u32 x, u32 y, const SColor& color, bool blend) override
    {
        readRows();
        CImage::setPixel(x, y, color, blend);
    }
    void copyToScaling(void* target, u32 width, u32 height, ECOLOR_FORMAT format, u32 pitch) override
    {
        readRows();
        CImage::copyToScaling(target, width, height, format, pitch);
    }
    void copyToScaling(IImage* target) override
    {
        if (target && target->getDimension() == getDimension()) {
            copyTo(target, core::vector2d<s32>(0, 0));
            return;
        }
        readRows();
        CImage::copyToScaling(target);
    }
    void copyTo(IImage* target, const core::vector2d<s32>& pos) override
    {
        if (!hasBlock() && target && pos.x == 0 && pos.y == 0 && target->getDimension() == getDimension()
            && blitRunsInto(target))
            return;
        readRows();
        CImage::copyTo(target, pos);
    }
    void copyTo(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                const core::rect<s32>* clipRect) override
    {
        readRows();
        CImage::copyTo(target, pos, sourceRect, clipRect);
    }
    void copyToWithAlpha(IImage* target, const core::vector2d<s32>& pos, const core::rect<s32>& sourceRect,
                         const SColor& color, const core::rect<s32>* clipRect) override
    {
        readRows();
        CImage::copyToWithAlpha(target, pos, sourceRect, color, clipRect);
    }
    void copyToScalingBoxFilter(IImage* target, s32 bias, bool blend) override
    {
        readRows();
        CImage::copyToScalingBoxFilter(target, bias, blend);
    }
    void fill(const SColor& color) override
    {
        readRows();
        CImage::fill(color);
    }

private:
    // The rows read into a block of the image's own, once. Rows the file no longer holds are black.
    void readRows()
    {
        if (hasBlock())
            return;
        const core::dimension2d<u32>& size = getDimension();
        m_block = takeBlock(blockBytes(CF_R8G8B8, size));
        attachBlock(m_block.block);
        if (!m_file->seek(m_dataOffset)
            || !readRowRuns(m_file, m_block.block, size.height, getPitch(), size.width, true))
            std::memset(m_block.block, 0, blockBytes(CF_R8G8B8, size));
        // The picture is its own now: the file is let go.
        m_file->drop();
        m_file = nullptr;
    }

    // The picture converted run by run into target; false when the file no longer gives the rows
    // (target may then be partly written: the caller copies the whole picture over it).
    bool blitRunsInto(IImage* target)
    {
        constexpr size_t RunBytes = 64 * 1024;
        const core::dimension2d<u32>& size = getDimension();
        const size_t pitch = getPitch();
        if (pitch == 0 || size.height == 0)
            return true; // no pixels: nothing to copy
        if (!m_file->seek(m_dataOffset))
            return false;
        const u32 rowsPerRun = static_cast<u32>(pitch >= RunBytes ? 1 : RunBytes / pitch);
        const u32 scratchRows = size.height < rowsPerRun ? size.height : rowsPerRun;
        // The game's textures (A1R5G5B5) take each stored row straight from the run; other formats
        // take the run turned into image rows, through the blitter.
        const bool to1555 = target->getColorFormat() == CF_A1R5G5B5 && target->getPitch() == size.width * 2;
        u8* pixels = to1555 ? static_cast<u8*>(target->lock()) : nullptr;
        // Not cleared: every byte used is read first.
        const std::unique_ptr<u8[]> stored(new u8[pitch * scratchRows]);
        const std::unique_ptr<u8[]> rows(to1555 ? nullptr : new u8[pitch * scratchRows]);
        bool complete = true;
        for (u32 done = 0; done < size.height && complete;) {
            const u32 count = size.height - done < rowsPerRun ? size.height - done : rowsPerRun;
            const u64 bytes = static_cast<u64>(pitch) * count;
            if (m_file->read(stored.get(), static_cast<u32>(bytes)) != static_cast<s32>(bytes)) {
                complete = false;
                break;
            }
            // The file's rows run upwards: the run's last stored row is its top image row.
            if (to1555) {
                for (u32 r = 0; r < count; ++r)
                    CColorConverter::convert_B8G8R8toA1R5G5B5(
                        stored.get() + pitch * r, static_cast<s32>(size.width),
                        pixels + static_cast<size_t>(size.height - 1 - done - r) * size.width * 2);
            } else {
                CColorConverter::convert24BitTo24Bit(stored.get(), rows.get(), static_cast<s32>(size.width),
                                                     static_cast<s32>(count), 0, true, true);
                CImage run(CF_R8G8B8, core::dimension2d<u32>(size.width, count), rows.get(), true, false);
                const core::vector2d<s32> at(0, static_cast<s32>(size.height - done - count));
                Blit(BLIT_TEXTURE_COPY, target, nullptr, &at, &run, nullptr, 0);
            }
            done += count;
        }
        if (to1555)
            target->unlock();
        return complete;
    }

    io::IReadFile* m_file;
    long m_dataOffset;
    SSpareBlock m_block;
};

// Uncompressed 16-, 24- and 32-bit rows need no conversion beyond the flip (and, for 24 bits,
// the swap of blue and red): each stored row is read straight into its image row.
IImage* readDirectRows(io::IReadFile* file, const SBMPHeader& h, u32 rowBytes, u64 stride)
{
    const ECOLOR_FORMAT format = h.BPP == 16 ? CF_A1R5G5B5 : (h.BPP == 24 ? CF_R8G8B8 : CF_A8R8G8B8);
    const core::dimension2d<u32> size(h.Width, h.Height);
    if (g_mayDefer && h.BPP == 24 && stride == rowBytes) {
        g_mayDefer = false;
        return new CDeferredImage(size, file, static_cast<long>(h.BitmapDataOffset));
    }
    CImage* image = CRecycledImage::make(format, size);
    u8* out = static_cast<u8*>(image->lock());
    const size_t pitch = image->getPitch();
    const u32 padding = static_cast<u32>(stride - rowBytes);
    if (padding == 0 && pitch == rowBytes) {
        if (!file->seek(static_cast<long>(h.BitmapDataOffset))
            || !readRowRuns(file, out, h.Height, pitch, h.Width, h.BPP == 24)) {
            image->drop();
            return nullptr;
        }
        image->unlock();
        return image;
    }
    // The rows follow each other with their padding of at most 3 bytes: after the first seek
    // they are read in turn, the padding read past, without a seek (a system call) for each.
    for (u32 r = 0; r < h.Height; ++r) {
        u8* row = out + pitch * (h.Height - 1 - r);
        u8 skipped[3];
        const bool placed = r == 0 ? file->seek(static_cast<long>(h.BitmapDataOffset))
                                   : (padding == 0 || file->read(skipped, padding) == static_cast<s32>(padding));
        if (!placed || file->read(row, rowBytes) != static_cast<s32>(rowBytes)) {
            image->drop();
            return nullptr;
        }
        // In place while the row is in the cache: the file's blue, green, red become red, green, blue.
        if (h.BPP == 24)
            CColorConverter::convert24BitTo24Bit(row, row, static_cast<s32>(h.Width), 1, 0, false, true);
    }
    image->unlock();
    return image;
}

// The file header, checked: a bitmap of a depth and compression we read, and of a size we accept.
bool readHeader(io::IReadFile* file, SBMPHeader& h)
{
    u8 raw[kHeaderSize];
    if (file->read(raw, kHeaderSize) != static_cast<s32>(kHeaderSize))
        return false;
    h.Id = le16(raw);
    h.FileSize = le32(raw + 2);
    h.BitmapDataOffset = le32(raw + 10);
    h.Width = le32(raw + 18);
    h.Height = le32(raw + 22);
    h.BPP = le16(raw + 28);
    h.Compression = le32(raw + 30);
    h.BitmapDataSize = le32(raw + 34);

    if (h.Id != 0x4D42)
        return false;
    if (h.Compression > 2 || (h.Compression == 1 && h.BPP != 8) || (h.Compression == 2 && h.BPP != 4)) {
        os::Printer::log("Compression mode not supported.", LL_ERROR);
        return false;
    }
    if (h.BPP != 1 && h.BPP != 4 && h.BPP != 8 && h.BPP != 16 && h.BPP != 24 && h.BPP != 32)
        return false;
    return h.Width <= kMaxSide && h.Height <= kMaxSide && static_cast<u64>(h.Width) * h.Height <= kMaxPixels;
}

// Palette up to the pixel data; an offset inside the header means none. Only the first
// 256 entries can be indexed; unread entries stay black.
void readPalette(io::IReadFile* file, const SBMPHeader& h, long afterHeader, s32 (&palette)[256])
{
    if (static_cast<u64>(h.BitmapDataOffset) <= static_cast<u64>(afterHeader))
        return;
    const u64 entries = (h.BitmapDataOffset - static_cast<u64>(afterHeader)) / 4;
    const u32 wanted = static_cast<u32>(entries < 256 ? entries : 256);
    u8 bytes[256 * 4];
    const s32 got = file->read(bytes, wanted * 4);
    for (s32 k = 0; k + 4 <= got; k += 4)
        palette[k / 4] = static_cast<s32>(le32(bytes + k) & 0x00FFFFFFu);
}

// The stored rows of a 1-, 4- or 8-bit picture, run-length ones decoded into height rows of
// stride bytes; false when the file holds fewer uncompressed rows than needed.
bool readIndexedRows(io::IReadFile* file, const SBMPHeader& h, u64 dataSize, u64 needed, u64 stride,
                     std::vector<u8>& data)
{
    if (!file->seek(static_cast<long>(h.BitmapDataOffset)))
        return false;
    data.resize(static_cast<size_t>(dataSize));
    const s32 read = dataSize ? file->read(data.data(), static_cast<u32>(dataSize)) : 0;
    if (read < 0 || static_cast<u64>(read) < (h.Compression == 0 ? needed : 0))
        return false;
    data.resize(static_cast<size_t>(read));

    if (h.Compression != 0) {
        std::vector<u8> decoded(static_cast<size_t>(stride * h.Height), 0);
        if (h.Compression == 1)
            CImageLoaderBMP::decompress8BitRLE(data.data(), static_cast<u32>(data.size()), decoded.data(),
                                               static_cast<u32>(stride), h.Height);
        else
            CImageLoaderBMP::decompress4BitRLE(data.data(), static_cast<u32>(data.size()), decoded.data(),
                                               static_cast<u32>(stride), h.Height);
        data.swap(decoded);
    }
    return true;
}

// The image of 1-, 4- or 8-bit rows (pad bytes after each), in 16 bits through the palette.
IImage* convertIndexedRows(const SBMPHeader& h, const std::vector<u8>& data, u32 pad, const s32* palette)
{
    const core::dimension2d<u32> size(h.Width, h.Height);
    const s32 w = static_cast<s32>(h.Width), ht = static_cast<s32>(h.Height), lp = static_cast<s32>(pad);
    const u8* in = data.empty() ? nullptr : data.data();
    CImage* image = nullptr;
    switch (h.BPP) {
    case 1:
        image = new CImage(CF_A1R5G5B5, size);
        CColorConverter::convert1BitTo16Bit(in, static_cast<s16*>(image->lock()), w, ht, lp, true);
        break;
    case 4:
        image = new CImage(CF_A1R5G5B5, size);
        CColorConverter::convert4BitTo16Bit(in, static_cast<s16*>(image->lock()), w, ht, palette, lp, true);
        break;
    case 8:
        image = new CImage(CF_A1R5G5B5, size);
        CColorConverter::convert8BitTo16Bit(in, static_cast<s16*>(image->lock()), w, ht, palette, lp, true);
        break;
    }
    if (image)
        image->unlock();
    return image;
}

} // namespace

bool CImageLoaderBMP::hasBmpExtension(const core::string<char>& filename)
{
    const s32 dot = filename.findLastOf('.');
    if (dot < 0)
        return false;
    const char* ext = filename.c_str() + dot + 1;
    if (!*ext)
        return true;
    const char* bmp = "bmp";
    for (int i = 0; i < 3; ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != bmp[i])
            return false;
    }
    return ext[3] == 0;
}

bool CImageLoaderBMP::isALoadableFileExtension(const core::string<char>& filename) const
{
    return hasBmpExtension(filename);
}

bool CImageLoaderBMP::isALoadableFileFormat(io::IReadFile* file) const
{
    u8 id[2];
    return file && file->read(id, 2) == 2 && id[0] == 'B' && id[1] == 'M';
}

void CImageLoaderBMP::decompress8BitRLE(const u8* in, u32 inSize, u8* out, u32 stride, u32 height)
{
    const u64 outSize = static_cast<u64>(stride) * height;
    u64 rowStart = 0, pos = 0;
    u32 i = 0;
    while (i + 2 <= inSize && pos < outSize) {
        const u32 n = in[i], value = in[i + 1];
        i += 2;
        if (n > 0) {
            for (u32 k = 0; k < n && pos < outSize; ++k)
                out[pos++] = static_cast<u8>(value);
            continue;
        }
        if (value == 0) { // end of row
            rowStart += stride;
            pos = rowStart;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 2 > inSize)
                break;
            const u64 dy = static_cast<u64>(in[i + 1]) * stride;
            pos += in[i] + dy;
            rowStart += dy;
            i += 2;
        } else { // absolute run
            for (u32 k = 0; k < value && i < inSize && pos < outSize; ++k)
                out[pos++] = in[i++];
            if (value & 1)
                ++i;
        }
    }
}

void CImageLoaderBMP::decompress4BitRLE(const u8* in, u32 inSize, u8* out, u32 stride, u32 height)
{
    const u64 outSize = static_cast<u64>(stride) * height;
    NibbleWriter w(out, outSize);
    const u64 rowPixels = static_cast<u64>(stride) * 2;
    u64 rowStart = 0, pixel = 0; // pixel positions
    u32 i = 0;
    while (i + 2 <= inSize && w.inside(pixel)) {
        const u32 n = in[i], value = in[i + 1];
        i += 2;
        if (n > 0) {
            for (u32 k = 0; k < n && w.inside(pixel); ++k)
                w.put(pixel++, (k & 1) ? value : value >> 4);
            continue;
        }
        if (value == 0) { // end of row
            rowStart += rowPixels;
            pixel = rowStart;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 2 > inSize)
                break;
            const u64 dy = static_cast<u64>(in[i + 1]) * rowPixels;
            pixel += in[i] + dy;
            rowStart += dy;
            i += 2;
        } else { // absolute run: (n + 1) / 2 bytes, padded to an even count
            u32 bytes = (value + 1) / 2;
            bytes += bytes & 1u;
            for (u32 k = 0; k < value && w.inside(pixel); ++k) {
                const u32 at = i + k / 2;
                if (at >= inSize)
                    break;
                w.put(pixel++, (k & 1) ? in[at] : in[at] >> 4);
            }
            i = (static_cast<u64>(i) + bytes > inSize) ? inSize : i + bytes;
        }
    }
}

IImage* CImageLoaderBMP::loadImage(io::IReadFile* file) const
{
    SBMPHeader h;
    if (!file || !readHeader(file, h))
        return nullptr;

    // The pixel data start inside the file.
    const long fileSize = file->getSize();
    const long afterHeader = file->getPos();
    if (fileSize < 0 || h.BitmapDataOffset > static_cast<u64>(fileSize))
        return nullptr;
    const u64 available = static_cast<u64>(fileSize) - h.BitmapDataOffset;

    u64 dataSize = (static_cast<u64>(h.BitmapDataSize) + 3) & ~static_cast<u64>(3);
    s32 palette[256] = {};
    readPalette(file, h, afterHeader, palette);
    if (h.BitmapDataSize == 0)
        dataSize = available;

    const u64 rowBytes = (static_cast<u64>(h.Width) * h.BPP + 7) / 8;
    const u32 pad = static_cast<u32>((4 - rowBytes % 4) % 4);
    const u64 stride = rowBytes + pad;
    // Uncompressed rows read up to the last row's end; take them even when the size field
    // says less, but never more than the file holds.
    const u64 needed = h.Height ? stride * (h.Height - 1) + rowBytes : 0;
    if (h.Compression == 0 && dataSize < needed)
        dataSize = needed;
    if (dataSize > available)
        dataSize = available;
    if (h.Compression == 0 && dataSize < needed)
        return nullptr; // rows missing

    if (h.Compression == 0 && h.BPP >= 16)
        return readDirectRows(file, h, static_cast<u32>(rowBytes), stride);

    std::vector<u8> data;
    if (!readIndexedRows(file, h, dataSize, needed, stride, data))
        return nullptr;
    return convertIndexedRows(h, data, pad, palette);
}

CImageLoaderBMP::CDeferredRows::CDeferredRows() : m_wasAllowed(g_mayDefer)
{
    g_mayDefer = true;
}

CImageLoaderBMP::CDeferredRows::~CDeferredRows()
{
    g_mayDefer = m_wasAllowed;
}

IImageLoader* createImageLoaderBMP() { return new CImageLoaderBMP(); }

} // namespace video
} // namespace eng
