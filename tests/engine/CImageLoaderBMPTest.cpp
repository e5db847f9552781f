/*
 * Feeds the BMP loader small files built in memory and compares the resulting pixels, formats and
 * log messages with values worked out by hand. Most tests fill a BmpFields, turn it into bytes
 * with makeBmp and load it through load or Loaded; the run-length decoders are also called
 * directly on raw buffers. Rows in these files are stored bottom row first and padded to four
 * bytes, so expected values are given in flipped order. The last tests cover CDeferredRows: a
 * picture read while one lives may leave its rows in the file, so the file's bytes have to outlive
 * the picture.
 */
#include "engine/CImageLoaderBMP.h"

#include "common/BmpBuilder.h"
#include "common/CaptureLogger.h"
#include "engine/CImage.h"
#include "engine/IImage.h"
#include "engine/IReadFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::video;
using ktest::BmpFields;
using ktest::bytes;
using ktest::makeBmp;

// Loads bytes through the BMP loader; null when it refuses them.
IImage* load(const std::string& file)
{
    // The memory file takes a pointer to writable bytes, hence the copy. It dies when the function
    // returns, so the picture must hold its own pixels by then; pictures that keep reading from
    // their file need FromBytes instead.
    std::string copy = file;
    // An empty string has no first byte to point at, so null and size 0 are passed.
    io::IReadFile* f = io::createMemoryReadFile(copy.empty() ? nullptr : &copy[0], long(copy.size()), "t.bmp", false);
    IImageLoader* loader = createImageLoaderBMP();
    IImage* image = loader->loadImage(f);
    loader->drop();
    f->drop();
    return image;
}

// Drops the picture when it goes out of scope. at needs a picture, so tests assert image before
// they call it.
struct Loaded {
    explicit Loaded(const std::string& file) : image(load(file)) {}
    ~Loaded()
    {
        if (image)
            image->drop();
    }
    u32 at(u32 x, u32 y) const { return image->getPixel(x, y).color; }
    IImage* image;
};

TEST(CImageLoaderBMPTest, Extensions)
{
    // The extension is compared without case and must match as a whole, and a dot in a directory
    // name does not start one.
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {
        {"picture.bmp", true}, {"PICTURE.BMP", true}, {"a.BmP", true}, {"picture.", true},
        {"picture", false},    {"picture.bmpx", false}, {"dir.bmp/picture", false}, {"x.bm", false},
        {"x.png", false},
    };
    IImageLoader* loader = createImageLoaderBMP();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loader->isALoadableFileExtension(c.name), c.accepted);
    }
    loader->drop();
}

TEST(CImageLoaderBMPTest, RecognisesContent)
{
    IImageLoader* loader = createImageLoaderBMP();
    struct Case {
        std::string content;
        // Two bytes decide: "BM" is enough, while a single "B" is too short and is refused.
        bool accepted;
    } cases[] = {{"BM", true}, {"BMxyz", true}, {"B", false}, {"", false}, {"MB", false}};
    for (Case& c : cases) {
        io::IReadFile* f = io::createMemoryReadFile(c.content.empty() ? nullptr : &c.content[0],
                                                    long(c.content.size()), "x", false);
        EXPECT_EQ(loader->isALoadableFileFormat(f), c.accepted) << c.content;
        f->drop();
    }
    loader->drop();
}

TEST(CImageLoaderBMPTest, OneBitIgnoresPalette)
{
    BmpFields b;
    b.width = 3;
    b.height = 2;
    b.bpp = 1;
    b.palette = {0xFF0000, 0x00FF00};
    b.pixels = bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0}); // bottom row 1 0 1, top row 0 1 0
    Loaded l(makeBmp(b));
    ASSERT_TRUE(l.image);
    EXPECT_EQ(l.image->getColorFormat(), CF_A1R5G5B5);
    // White reads back as 0xF8 and not 0xFF, because the image keeps 5 bits a channel: 31 shifted
    // left by 3 is 248. The red and green of the palette must not appear.
    const u32 K = 0xFF000000, W = 0xFFF8F8F8;
    // Top row first, so this is the reverse of the stored order.
    const u32 expected[2][3] = {{K, W, K}, {W, K, W}};
    for (u32 y = 0; y < 2; ++y)
        for (u32 x = 0; x < 3; ++x)
            EXPECT_EQ(l.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(CImageLoaderBMPTest, PaletteDepths)
{
    BmpFields b4;
    b4.width = 3;
    b4.bpp = 4;
    b4.palette.assign(16, 0);
    b4.palette[1] = 0xFF0000;
    b4.palette[2] = 0x00FF00;
    b4.palette[3] = 0x0000FF;
    // The high half of a byte is the left pixel: 0x12, 0x3F are the indices 1, 2, 3 and 15, and
    // the last lies beyond the width of 3. Two zero bytes pad the row.
    b4.pixels = bytes({0x12, 0x3F, 0, 0});
    Loaded l4(makeBmp(b4));
    ASSERT_TRUE(l4.image);
    EXPECT_EQ(l4.at(0, 0), 0xFFF80000u);
    EXPECT_EQ(l4.at(1, 0), 0xFF00F800u);
    EXPECT_EQ(l4.at(2, 0), 0xFF0000F8u);

    BmpFields b8;
    b8.width = 2;
    b8.height = 2;
    b8.bpp = 8;
    b8.palette.assign(256, 0);
    b8.palette[200] = 0x808080;
    b8.palette[255] = 0xFFFFFF;
    // Each row has two indices and two padding bytes. Grey 0x80 survives the 5-bit channels
    // unchanged, since its low 3 bits are zero, whereas 0xFF becomes 0xF8.
    b8.pixels = bytes({200, 0, 0, 0, 255, 200, 0, 0});
    const std::string file8 = makeBmp(b8);
    ktest::putLE(const_cast<std::string&>(file8), 10, 54 + 1024, 4);
    Loaded l8(file8);
    ASSERT_TRUE(l8.image);
    EXPECT_EQ(l8.at(0, 0), 0xFFF8F8F8u); // top row is the file's second row
    EXPECT_EQ(l8.at(1, 0), 0xFF808080u);
    EXPECT_EQ(l8.at(0, 1), 0xFF808080u);
    EXPECT_EQ(l8.at(1, 1), 0xFF000000u); // index 0, alpha still set
}

TEST(CImageLoaderBMPTest, DirectDepths)
{
    BmpFields b16;
    b16.width = 1;
    b16.height = 2;
    b16.bpp = 16;
    // Little-endian words: 0x7C00 has the five red bits and no alpha, 0x801F the five blue bits
    // and alpha. The first is the bottom row, so blue ends up at the top.
    b16.pixels = bytes({0x00, 0x7C, 0, 0, 0x1F, 0x80, 0, 0});
    Loaded l16(makeBmp(b16));
    ASSERT_TRUE(l16.image);
    EXPECT_EQ(l16.image->getColorFormat(), CF_A1R5G5B5);
    EXPECT_EQ(l16.at(0, 0), 0xFF0000F8u);
    EXPECT_EQ(l16.at(0, 1), 0x00F80000u); // bit 15 clear: transparent

    // 24 bits, 3 wide: 9 data bytes and 3 padding bytes a row.
    BmpFields b24;
    b24.width = 3;
    b24.height = 2;
    b24.pixels = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE});
    Loaded l24(makeBmp(b24));
    ASSERT_TRUE(l24.image);
    EXPECT_EQ(l24.image->getColorFormat(), CF_R8G8B8);
    const u8* p = static_cast<const u8*>(l24.image->lock());
    // The stored row 11, 12, 13 comes out first as 13, 12, 11: the rows are flipped and blue and
    // red exchanged. No 0xEE may appear, as the padding is dropped and the rows lie back to back.
    const u8 expected[18] = {13, 12, 11, 16, 15, 14, 19, 18, 17, 3, 2, 1, 6, 5, 4, 9, 8, 7};
    EXPECT_EQ(std::memcmp(p, expected, 18), 0);

    BmpFields b32;
    b32.width = 2;
    b32.bpp = 32;
    b32.pixels = bytes({0x10, 0x20, 0x30, 0x40, 0xFF, 0xEE, 0xDD, 0x80});
    Loaded l32(makeBmp(b32));
    ASSERT_TRUE(l32.image);
    EXPECT_EQ(l32.image->getColorFormat(), CF_A8R8G8B8);
    // The bytes are blue, green, red and alpha, so 10 20 30 40 reads as 0x40302010. The alpha of
    // the file is kept.
    EXPECT_EQ(l32.at(0, 0), 0x40302010u);
    EXPECT_EQ(l32.at(1, 0), 0x80DDEEFFu);
}

TEST(CImageLoaderBMPTest, RowsWithoutPaddingComeInImageOrder)
{
    // Rows of a multiple of four bytes are read in runs of rows and put in order: an odd and an
    // even number of rows, and more rows than one run holds, in 24 bits (blue and red swapped)
    // and 32 bits.
    for (u32 height : {1u, 2u, 3u, 4u, 6001u}) {
        BmpFields b24;
        b24.width = 4;
        b24.height = height;
        // A row of 4 pixels is 12 bytes and needs no padding. The values wrap at 256, which the
        // comparison repeats with its cast to u8.
        for (u32 i = 0; i < 12 * height; ++i)
            b24.pixels += char(i + 1);
        Loaded l24(makeBmp(b24));
        ASSERT_TRUE(l24.image);
        const u8* p = static_cast<const u8*>(l24.image->lock());
        for (u32 y = 0; y < height; ++y)
            for (u32 i = 0; i < 12; ++i) {
                // With height 2, y 0 and i 0 this is 12 + 0 + 2 = 14: the red byte of the first
                // pixel in the second stored row, which holds the value 15.
                const u32 stored = (height - 1 - y) * 12 + (i / 3) * 3 + 2 - i % 3; // bottom-up, B G R
                ASSERT_EQ(p[y * 12 + i], static_cast<u8>(stored + 1)) << height << ": " << y << "," << i;
            }

        BmpFields b32;
        b32.width = 1;
        b32.height = height;
        b32.bpp = 32;
        for (u32 i = 0; i < 4 * height; ++i)
            b32.pixels += char(0x10 + i);
        Loaded l32(makeBmp(b32));
        ASSERT_TRUE(l32.image);
        for (u32 y = 0; y < height; ++y) {
            // r is the stored row and first the value of its first byte. With height 2 and y 0, r
            // is 1 and first 0x14, so the pixel must be 0x17161514.
            const u32 r = height - 1 - y, first = 0x10 + 4 * r;
            // Wraps at 256 just as the char conversion did when the pixels were built.
            const auto byte = [first](u32 k) { return (first + k) & 0xFFu; };
            ASSERT_EQ(l32.at(0, y), byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0)) << height;
        }
    }

    // Rows of no pixels read nothing: an image of no width.
    BmpFields empty;
    empty.width = 0;
    empty.height = 3;
    Loaded l0(makeBmp(empty));
    ASSERT_TRUE(l0.image);
    EXPECT_EQ(0u, l0.image->getDimension().width);

    // A file one byte short of its last row is refused.
    BmpFields shortFile;
    shortFile.width = 4;
    shortFile.height = 2;
    // Two rows of 12 bytes need 24; the size field claims them but only 23 are there.
    shortFile.pixels = std::string(23, char(1));
    shortFile.dataSize = 24;
    EXPECT_EQ(load(makeBmp(shortFile)), nullptr);
}

TEST(CImageLoaderBMPTest, RunLengthFiles)
{
    BmpFields r8;
    r8.width = 4;
    r8.height = 2;
    r8.bpp = 8;
    r8.compression = 1;
    r8.palette.assign(8, 0);
    r8.palette[7] = 0xFF0000;
    r8.palette[5] = 0x0000FF;
    // Pairs of count and index: three pixels of 7, end of row, two pixels of 5, end of picture.
    // The first row is the bottom one, so the red pixels belong to y 1.
    r8.pixels = bytes({3, 7, 0, 0, 2, 5, 0, 1});
    Loaded l8(makeBmp(r8));
    ASSERT_TRUE(l8.image);
    EXPECT_EQ(l8.at(0, 1), 0xFFF80000u); // bottom row from the first stored row
    EXPECT_EQ(l8.at(2, 1), 0xFFF80000u);
    EXPECT_EQ(l8.at(1, 0), 0xFF0000F8u);

    BmpFields r4;
    r4.width = 4;
    r4.bpp = 4;
    r4.compression = 2;
    r4.palette.assign(16, 0);
    r4.palette[1] = 0xFF0000;
    r4.palette[2] = 0x00FF00;
    // A run of three pixels alternates between the two halves of 0x12, giving the indices 1, 2, 1.
    r4.pixels = bytes({3, 0x12, 0, 1});
    Loaded l4(makeBmp(r4));
    ASSERT_TRUE(l4.image);
    EXPECT_EQ(l4.at(0, 0), 0xFFF80000u);
    EXPECT_EQ(l4.at(1, 0), 0xFF00F800u);
    EXPECT_EQ(l4.at(2, 0), 0xFFF80000u);
}

// Calls the decoder directly, so the expected rows are in stored order, without the flip. In the
// delta case the pair 1, 1 moves one pixel right and one row down, to 4 + 1 = 5, where the 7
// lands. An absolute run of 5 takes a sixth byte as padding before the next pair is read. Counts
// larger than the output or the input end at whichever comes first.
TEST(CImageLoaderBMPTest, Rle8Decoding)
{
    struct Case {
        const char* name;
        std::string in;
        u32 stride, height;
        std::string expected; // 'E' bytes untouched
    } cases[] = {
        {"runs and end of row", bytes({3, 7, 0, 0, 2, 5, 0, 1}), 4, 2, bytes({7, 7, 7, 'E', 5, 5, 'E', 'E'})},
        {"absolute run of 5 with pad", bytes({0, 5, 1, 2, 3, 4, 5, 0, 1, 9}), 8, 1,
         bytes({1, 2, 3, 4, 5, 9, 'E', 'E'})},
        {"delta", bytes({0, 2, 1, 1, 1, 7}), 4, 2, bytes({'E', 'E', 'E', 'E', 'E', 7, 'E', 'E'})},
        {"run past the end stops", bytes({255, 3}), 2, 2, bytes({3, 3, 3, 3})},
        {"absolute run longer than data", bytes({0, 9, 1, 2}), 4, 1, bytes({1, 2, 'E', 'E'})},
        {"delta far away", bytes({0, 2, 200, 200, 1, 1}), 4, 1, bytes({'E', 'E', 'E', 'E'})},
        {"cut delta", bytes({0, 2, 1}), 2, 1, bytes({'E', 'E'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a marker, so bytes the decoder skipped or must not reach can be told from
        // bytes it wrote.
        std::string out(c.stride * c.height, 'E');
        CImageLoaderBMP::decompress8BitRLE(reinterpret_cast<const u8*>(c.in.data()), u32(c.in.size()),
                                           reinterpret_cast<u8*>(&out[0]), c.stride, c.height);
        EXPECT_EQ(out, c.expected);
    }
}

// The stride is in bytes, with two pixels in each. A run starts with the high half of its value
// even when it begins in the middle of a byte: one pixel of 0xAB and one of 0xCD give 0xAC. The
// delta of 3 right and 1 down with stride 2 reaches the low half of byte 2 + 1 = 3, hence 0x0F.
TEST(CImageLoaderBMPTest, Rle4Decoding)
{
    struct Case {
        const char* name;
        std::string in;
        u32 stride, height;
        std::string expected;
    } cases[] = {
        {"run alternates nibbles", bytes({3, 0x12}), 4, 1, bytes({0x12, 0x10, 0, 0})},
        {"each run starts high", bytes({1, 0xAB, 1, 0xCD}), 2, 1, bytes({0xAC, 0})},
        {"absolute run of 5: 3 bytes and 1 pad", bytes({0, 5, 0x12, 0x34, 0x5F, 0xFF, 1, 0x70}), 4, 1,
         bytes({0x12, 0x34, 0x57, 0})},
        {"end of row", bytes({1, 0x90, 0, 0, 2, 0x88}), 2, 2, bytes({0x90, 0, 0x88, 0})},
        {"delta", bytes({0, 2, 3, 1, 1, 0xF0}), 2, 2, bytes({0, 0, 0, 0x0F})},
        {"run past the end", bytes({200, 0x33}), 1, 2, bytes({0x33, 0x33})},
        {"absolute run cut", bytes({0, 8, 0x12}), 4, 1, bytes({0x12, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at zero because a run may fill only half a byte; the other half then has a known
        // value.
        std::string out(c.stride * c.height, '\0');
        CImageLoaderBMP::decompress4BitRLE(reinterpret_cast<const u8*>(c.in.data()), u32(c.in.size()),
                                           reinterpret_cast<u8*>(&out[0]), c.stride, c.height);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CImageLoaderBMPTest, DataSizeZeroTakesRestOfFile)
{
    BmpFields b;
    b.width = 2;
    b.bpp = 32;
    // A size of zero tells nothing about the rows, so the loader has to take what follows the data
    // offset.
    b.dataSize = 0;
    b.pixels = bytes({1, 2, 3, 4, 5, 6, 7, 8});
    Loaded l(makeBmp(b));
    ASSERT_TRUE(l.image);
    EXPECT_EQ(l.at(1, 0), 0x08070605u);

    // A size field smaller than the rows it describes: the rows present are still read.
    b.dataSize = 4;
    Loaded s(makeBmp(b));
    ASSERT_TRUE(s.image);
    EXPECT_EQ(s.at(1, 0), 0x08070605u);
}

TEST(CImageLoaderBMPTest, RejectsBadFiles)
{
    // Builds an uncompressed file with the four values the cases vary; the callers change single
    // fields afterwards.
    auto fields = [](uint32_t w, uint32_t h, uint16_t bpp, std::string pixels) {
        BmpFields b;
        b.width = w;
        b.height = h;
        b.bpp = bpp;
        b.pixels = std::move(pixels);
        return b;
    };
    // Two pixels of 3 bytes are padded to 8, so two rows make 16. The cases derived from it differ
    // by one change, and it is loaded itself at the end to show that the change was the reason for
    // refusing.
    const std::string good = makeBmp(fields(2, 2, 24, std::string(16, '\x7F')));
    std::string wrongId = good;
    wrongId[0] = 'X';
    BmpFields rle24 = fields(2, 2, 24, bytes({2, 1, 0, 1}));
    rle24.compression = 1;
    BmpFields rle3 = fields(2, 2, 24, std::string(16, 0));
    rle3.compression = 3;
    BmpFields pastEnd = fields(2, 2, 24, std::string(16, 0));
    // Far beyond the end of this small file.
    pastEnd.dataOffset = 5000;

    struct Case {
        const char* name;
        std::string file;
        const char* message; // logged at error level, or null for none
    } cases[] = {
        {"empty", "", nullptr},
        {"truncated header", good.substr(0, 30), nullptr},
        {"wrong identifier", wrongId, nullptr},
        {"compression 3", makeBmp(rle3), "Compression mode not supported."},
        {"RLE8 with 24 bits", makeBmp(rle24), "Compression mode not supported."},
        {"2 bits per pixel", makeBmp(fields(2, 2, 2, std::string(8, 0))), nullptr},
        {"width wraps the row size", makeBmp(fields(0xFFFFFFFF, 2, 24, std::string(16, 0))), nullptr},
        {"huge but empty", makeBmp(fields(1u << 20, 1u << 20, 8, std::string(16, 0))), nullptr},
        {"height wraps", makeBmp(fields(2, 0x80000001, 32, std::string(16, 0))), nullptr},
        {"rows missing", makeBmp(fields(4, 4, 24, std::string(20, 0))), nullptr},
        {"last row cut", good.substr(0, good.size() - 3), nullptr},
        {"offset past the end", makeBmp(pastEnd), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so a message from one file is not counted for the next.
        ktest::CaptureLogger log;
        IImage* image = load(c.file);
        EXPECT_EQ(image, nullptr);
        if (image)
            image->drop();
        // Without an expected message the loader must log nothing at all, at whatever level.
        if (c.message)
            EXPECT_TRUE(log.has(c.message, LL_ERROR));
        else
            EXPECT_TRUE(log.messages.empty());
    }
    Loaded ok(good);
    EXPECT_TRUE(ok.image);
}

TEST(CImageLoaderBMPTest, LyingOffsetsAndRunsStayInBounds)
{
    // An offset inside the header means no palette: the 8-bit pixels read the header bytes
    // and come out black through the empty palette.
    BmpFields inside;
    inside.width = 2;
    inside.height = 2;
    inside.bpp = 8;
    inside.pixels = bytes({1, 2, 0, 0, 3, 4, 0, 0});
    // Less than the 54 bytes of the two headers, so no room is left for a palette between header
    // and pixels.
    inside.dataOffset = 10;
    Loaded a(makeBmp(inside));
    ASSERT_TRUE(a.image);
    EXPECT_EQ(a.at(0, 0), 0xFF000000u);

    // A palette that claims far more entries than can be indexed.
    BmpFields big;
    big.width = 1;
    big.bpp = 8;
    // An 8-bit index reaches 256 entries at most. The pixel uses index 255, the last of them,
    // which must still be green.
    big.palette.assign(1000, 0x00FF00);
    big.pixels = bytes({255, 0, 0, 0});
    Loaded b(makeBmp(big));
    ASSERT_TRUE(b.image);
    EXPECT_EQ(b.at(0, 0), 0xFF00F800u);

    // Runs and deltas past the rows of a run-length file.
    BmpFields rle;
    rle.width = 3;
    rle.height = 2;
    rle.bpp = 4;
    rle.compression = 2;
    rle.palette.assign(16, 0xFFFFFF);
    // A run of 255 pixels in a picture of 6, a delta of 255 in both directions, then an absolute
    // run of 40 pixels with fewer bytes than it needs. The decoder has to stay inside its buffer
    // and the picture still loads.
    rle.pixels = bytes({255, 0x11, 0, 2, 255, 255, 0, 40, 1, 2, 0, 0, 0, 0, 0, 0, 9});
    Loaded c(makeBmp(rle));
    ASSERT_TRUE(c.image);
    // The first stored pixel was written before anything left the picture, so it has the palette's
    // white.
    EXPECT_EQ(c.at(0, 1), 0xFFF8F8F8u);
}

// The bytes of a file, a memory file over them and the picture the loader read from it; the bytes
// live as long as the picture, which may hold the file. With wait, the picture is read while a
// CDeferredRows lives.
struct FromBytes {
    FromBytes(const std::string& file, bool wait) : bytes(file)
    {
        // Points into the member and not the parameter, which may be gone while the picture still
        // reads from it.
        f = io::createMemoryReadFile(&bytes[0], long(bytes.size()), "t.bmp", false);
        IImageLoader* loader = createImageLoaderBMP();
        if (wait) {
            // Lives only to the end of this block, so a waiting picture is used after its
            // CDeferredRows is gone.
            CImageLoaderBMP::CDeferredRows deferred;
            image = loader->loadImage(f);
        } else {
            image = loader->loadImage(f);
        }
        loader->drop();
    }
    ~FromBytes()
    {
        // The picture goes first since it may hold the file, then the file; the bytes themselves
        // are freed after this body has run.
        if (image)
            image->drop();
        f->drop();
    }
    std::string bytes;
    io::IReadFile* f = nullptr;
    IImage* image = nullptr;
};

std::string pixelBytes(IImage* image)
{
    const char* p = static_cast<const char*>(image->lock());
    // The size covers the whole pixel data, so two pictures compare equal only if every stored
    // byte does.
    std::string all(p, image->getImageDataSizeInBytes());
    image->unlock();
    return all;
}

// A 24-bit file of width x height whose stored bytes count up from seed.
std::string countingBmp(u32 width, u32 height, u32 seed)
{
    BmpFields b;
    b.width = width;
    b.height = height;
    // Rounds the row up to a multiple of four: width 3 gives 9 + 3 = 12, width 4 gives 15 / 4 * 4
    // = 12. Padding bytes count up like the others.
    const u32 stride = (width * 3 + 3) / 4 * 4;
    for (u32 i = 0; i < stride * height; ++i)
        b.pixels += char(i * 7 + seed);
    return makeBmp(b);
}

TEST(CImageLoaderBMPTest, PicturesThatWaitForTheirRowsActAsPicturesReadAtOnce)
{
    // Each operation on a fresh picture read while a CDeferredRows lives gives what it gives on the
    // picture read at once: whole copies into images of its size in every format (the texture's
    // case, read from the file run by run), and everything else. A row of 4100 pixels makes runs
    // of a few rows, the last one short, and ends past the last full vector step; a small picture
    // is one run.
    using Op = std::function<std::string(IImage*)>;
    const auto wholeCopy = [](ECOLOR_FORMAT format) {
        // Captures the format by value, as the returned function outlives the parameter.
        return Op([format](IImage* src) {
            CImage target(format, src->getDimension());
            // A known background, so pixels that a copy fails to write do not differ by chance
            // between the two pictures.
            target.fill(SColor(0x12345678));
            src->copyTo(&target, core::vector2d<s32>(0, 0));
            return pixelBytes(&target);
        });
    };
    // Each operation reduces its effect to a string, whether pixels or numbers, so one comparison
    // serves them all.
    const std::vector<std::pair<const char*, Op>> ops = {
        {"copy to A1R5G5B5", wholeCopy(CF_A1R5G5B5)},
        {"copy to A8R8G8B8", wholeCopy(CF_A8R8G8B8)},
        {"copy to R8G8B8", wholeCopy(CF_R8G8B8)},
        {"copy to R5G6B5 (no routine)", wholeCopy(CF_R5G6B5)},
        {"scaled copy of the same size", [](IImage* src) {
             CImage target(CF_A1R5G5B5, src->getDimension());
             src->copyToScaling(&target);
             return pixelBytes(&target);
         }},
        {"copy at an offset", [](IImage* src) {
             const core::dimension2d<u32> size = src->getDimension();
             // Two pixels larger each way, which leaves a border of one pixel around the copy;
             // that border must stay zero.
             CImage target(CF_A8R8G8B8, core::dimension2d<u32>(size.width + 2, size.height + 2));
             target.fill(SColor(0));
             src->copyTo(&target, core::vector2d<s32>(1, 1));
             return pixelBytes(&target);
         }},
        {"copy of a rectangle, clipped", [](IImage* src) {
             CImage target(CF_A1R5G5B5, src->getDimension());
             target.fill(SColor(0));
             // The source part is two pixels wide and one high, inside both test sizes.
             const core::rect<s32> part(1, 1, 3, 2), clip(0, 0, 2, 2);
             src->copyTo(&target, core::vector2d<s32>(0, 0), part, &clip);
             return pixelBytes(&target);
         }},
        {"copy into a smaller image", [](IImage* src) {
             CImage target(CF_A1R5G5B5, core::dimension2d<u32>(2, 1));
             src->copyTo(&target, core::vector2d<s32>(0, 0));
             return pixelBytes(&target);
         }},
        {"scaled to half", [](IImage* src) {
             const core::dimension2d<u32> size = src->getDimension();
             // Four bytes a pixel for the target format. The extra row keeps the height above zero
             // and makes it 7 for 12 rows and 2 for 2 rows.
             std::string out(size.width / 2 * (size.height / 2 + 1) * 4, '\0');
             src->copyToScaling(&out[0], size.width / 2, size.height / 2 + 1, CF_A8R8G8B8, 0);
             return out;
         }},
        {"box filter", [](IImage* src) {
             CImage target(CF_A8R8G8B8, core::dimension2d<u32>(2, 1));
             src->copyToScalingBoxFilter(&target, 0, false);
             return pixelBytes(&target);
         }},
        {"alpha copy", [](IImage* src) {
             CImage target(CF_A8R8G8B8, src->getDimension());
             target.fill(SColor(0xFF000000));
             src->copyToWithAlpha(&target, core::vector2d<s32>(0, 0),
                                  core::rect<s32>(core::vector2d<s32>(0, 0), src->getDimension()), SColor(0x80FFFFFF));
             return pixelBytes(&target);
         }},
        {"pixels", [](IImage* src) {
             // Column 3, row 1 is the last pixel of the 4 x 2 picture, so both sizes contain it.
             return std::to_string(src->getPixel(0, 0).color) + " " + std::to_string(src->getPixel(3, 1).color);
         }},
        {"lock", [](IImage* src) { return pixelBytes(src); }},
        {"pixel set", [](IImage* src) {
             src->setPixel(1, 1, SColor(0xFF102030));
             return pixelBytes(src);
         }},
        {"fill", [](IImage* src) {
             src->fill(SColor(0xFF405060));
             return pixelBytes(src);
         }},
        {"sizes", [](IImage* src) {
             return std::to_string(src->getColorFormat()) + " " + std::to_string(src->getPitch()) + " " +
                    std::to_string(src->getImageDataSizeInBytes());
         }},
    };
    // Both widths are multiples of four, so the 24-bit rows have no padding, which a picture needs
    // in order to wait.
    for (const auto& size : {core::dimension2d<u32>(4100, 12), core::dimension2d<u32>(4, 2)}) {
        const std::string file = countingBmp(size.width, size.height, 3);
        for (const auto& op : ops) {
            SCOPED_TRACE(std::string(op.first) + " " + std::to_string(size.width));
            // A new pair for each operation, since setPixel and fill change the picture and others
            // may make it read its rows.
            FromBytes atOnce(file, false), waiting(file, true);
            ASSERT_TRUE(atOnce.image && waiting.image);
            EXPECT_EQ(op.second(atOnce.image), op.second(waiting.image));
            // A second use of the same picture, after the first has read or converted its rows.
            EXPECT_EQ(wholeCopy(CF_A1R5G5B5)(atOnce.image), wholeCopy(CF_A1R5G5B5)(waiting.image));
        }
    }
}

TEST(CImageLoaderBMPTest, OnlyOnePictureOfTheRightKindWaitsForItsRows)
{
    // A picture that waits holds its file; one read at once does not. A CDeferredRows lends its
    // wait to the first 24-bit picture of rows without padding that is read while it lives.
    const std::string plain = countingBmp(4, 2, 1), padded = countingBmp(3, 2, 1);
    BmpFields b32;
    b32.width = 2;
    b32.height = 2;
    b32.bpp = 32;
    b32.pixels = std::string(16, char(9));
    const std::string deep = makeBmp(b32);
    struct Row {
        const char* what;
        std::vector<std::string> files; // read in turn while one CDeferredRows lives
        // 2 means the test and the picture each hold the file, 1 that only the test does and the
        // rows were read at once.
        std::vector<int> holds;         // the file's references while its picture lives
    };
    // A picture that cannot wait does not use up the chance: after a padded or 32-bit one, the
    // plain picture still waits.
    const Row rows[] = {
        {"one picture", {plain}, {2}},
        {"two pictures: the second is read at once", {plain, plain}, {2, 1}},
        {"rows with padding", {padded, plain}, {1, 2}},
        {"32 bits", {deep, plain}, {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The memory files point into these strings, so the vector must not change while the files
        // live.
        std::vector<std::string> copies = row.files;
        std::vector<io::IReadFile*> files;
        std::vector<IImage*> images;
        IImageLoader* loader = createImageLoaderBMP();
        {
            CImageLoaderBMP::CDeferredRows deferred;
            for (std::string& bytes : copies) {
                files.push_back(io::createMemoryReadFile(&bytes[0], long(bytes.size()), "t.bmp", false));
                images.push_back(loader->loadImage(files.back()));
                ASSERT_TRUE(images.back());
            }
        }
        for (size_t i = 0; i < files.size(); ++i) {
            // Checked after the CDeferredRows has ended: a waiting picture still holds its file
            // then.
            EXPECT_EQ(row.holds[i], files[i]->getReferenceCount()) << i;
            images[i]->drop();
            // Dropping the picture must give back its reference, if it had one.
            EXPECT_EQ(1, files[i]->getReferenceCount()) << i;
            files[i]->drop();
        }
        // Once it is gone, pictures are read at once again.
        io::IReadFile* after = io::createMemoryReadFile(&copies[0][0], long(copies[0].size()), "t.bmp", false);
        IImage* image = loader->loadImage(after);
        EXPECT_EQ(1, after->getReferenceCount());
        image->drop();
        after->drop();
        loader->drop();
    }
}

} // namespace
