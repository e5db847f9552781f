/*
 * Writes small images as BMP files into a memory block and compares the resulting bytes, sizes and
 * success flags. The tests go through writeBmp, which pairs a writer with a memory file over a
 * bounded block, so a small capacity stands in for a full disk. Layout is checked against bytes
 * from ktest::makeBmp and against literals, and the last test feeds the output to the BMP loader
 * and compares pixels.
 */
#include "engine/CImageWriterBMP.h"

#include "common/BmpBuilder.h"
#include "engine/CImage.h"
#include "engine/CImageLoaderBMP.h"
#include "engine/CMemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace eng;
using namespace eng::video;
using core::dimension2d;
using ktest::BmpFields;

// Writes the image into a memory block of capacity bytes; returns the bytes written.
std::string writeBmp(IImage* image, bool* ok, size_t capacity = 1 << 16)
{
    // The vector owns the storage and outlives the file object, so the bytes can still be read
    // after the file is dropped.
    std::vector<char> block(capacity);
    io::CMemoryFile* file = new io::CMemoryFile(block.data(), long(block.size()), "out.bmp", false);
    IImageWriter* writer = createImageWriterBMP();
    *ok = writer->writeImage(file, image, 0);
    // The position after writing is the number of bytes that fitted, also when the write failed;
    // it has to be taken before the drop.
    const long written = file->getPos();
    writer->drop();
    file->drop();
    return std::string(block.data(), size_t(written));
}

TEST(CImageWriterBMPTest, TwoByTwoThirtyTwoBitFile)
{
    CImage* img = new CImage(CF_A8R8G8B8, dimension2d<u32>(2, 2));
    img->setPixel(0, 0, SColor(0xFF112233));
    img->setPixel(1, 0, SColor(0x80445566));
    img->setPixel(0, 1, SColor(0xFFAABBCC));
    img->setPixel(1, 1, SColor(0x00DDEEFF));
    bool ok = false;
    const std::string f = writeBmp(img, &ok);
    img->drop();
    ASSERT_TRUE(ok);
    // 54 bytes of headers plus two rows of 8: three bytes per pixel make 6, padded to a multiple
    // of four.
    ASSERT_EQ(f.size(), 70u);
    BmpFields expected;
    expected.width = 2;
    expected.height = 2;
    // Rows run from the bottom up, so y = 1 comes first. Pixels are blue, green, red, the source
    // alpha is dropped, and two zeros pad each row.
    expected.pixels = ktest::bytes({0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0, 0, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0});
    EXPECT_EQ(f, ktest::makeBmp(expected));
}

TEST(CImageWriterBMPTest, PixelBytesPerFormat)
{
    struct Case {
        // The 16-bit pixels are stored low byte first: 00 F8 is 0xF800, full red, written as F8 in
        // the third byte. R8G8B8 is stored red first and must be reversed, while A8R8G8B8 already
        // starts with blue.
        ECOLOR_FORMAT format;
        std::string pixel; // as stored in the image
        std::string written;
    } cases[] = {
        {CF_R5G6B5, ktest::bytes({0x00, 0xF8}), ktest::bytes({0x00, 0x00, 0xF8})},
        {CF_A1R5G5B5, ktest::bytes({0x1F, 0x80}), ktest::bytes({0xF8, 0x00, 0x00})},
        {CF_R8G8B8, ktest::bytes({0x11, 0x22, 0x33}), ktest::bytes({0x33, 0x22, 0x11})},
        {CF_A8R8G8B8, ktest::bytes({0x33, 0x22, 0x11, 0xFF}), ktest::bytes({0x33, 0x22, 0x11})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CImage* img = new CImage(c.format, dimension2d<u32>(1, 1));
        // Places the stored bytes directly, so the expected output doesn't depend on setPixel.
        std::memcpy(img->lock(), c.pixel.data(), c.pixel.size());
        bool ok = false;
        const std::string f = writeBmp(img, &ok);
        img->drop();
        ASSERT_TRUE(ok);
        ASSERT_EQ(f.size(), 58u);
        EXPECT_EQ(f.substr(54, 3), c.written);
        EXPECT_EQ(f[57], '\0');
    }
}

TEST(CImageWriterBMPTest, EdgeCasesAndFailures)
{
    bool ok = false;
    // A height of zero is valid: the headers are written and the call succeeds.
    CImage* empty = new CImage(CF_R8G8B8, dimension2d<u32>(5, 0));
    EXPECT_EQ(writeBmp(empty, &ok).size(), 54u);
    EXPECT_TRUE(ok);
    empty->drop();

    CImage* fl = new CImage(CF_R32F, dimension2d<u32>(1, 1));
    EXPECT_TRUE(writeBmp(fl, &ok).empty()); // nothing written for an unsupported format
    EXPECT_FALSE(ok);
    fl->drop();

    CImage* img = new CImage(CF_A8R8G8B8, dimension2d<u32>(3, 3));
    img->fill(SColor(0xFF000000));
    EXPECT_EQ(writeBmp(img, &ok, 40).size(), 40u); // header cut
    EXPECT_FALSE(ok);
    // A 3-pixel row takes 9 bytes padded to 12, so this capacity ends 5 bytes into the second row.
    EXPECT_EQ(writeBmp(img, &ok, 54 + 12 + 5).size(), 54u + 12u + 5u); // one row, then a short one
    EXPECT_FALSE(ok);
    img->drop();

    IImageWriter* writer = createImageWriterBMP();
    EXPECT_TRUE(writer->isAWriteableFileExtension("Shot.BMP"));
    // The extension check ignores case and also accepts a name that ends in a bare dot.
    EXPECT_TRUE(writer->isAWriteableFileExtension("shot."));
    EXPECT_FALSE(writer->isAWriteableFileExtension("shot.png"));
    EXPECT_FALSE(writer->writeImage(nullptr, nullptr, 0));
    writer->drop();
}

TEST(CImageWriterBMPTest, RoundTrip)
{
    const ECOLOR_FORMAT formats[] = {CF_A1R5G5B5, CF_R5G6B5, CF_R8G8B8, CF_A8R8G8B8};
    // Widths 1 to 5 need 1, 2, 3, 0 and 1 padding bytes, which covers each possible row remainder.
    for (ECOLOR_FORMAT format : formats)
        for (u32 w : {1u, 2u, 3u, 4u, 5u}) {
            SCOPED_TRACE(testing::Message() << format << " width " << w);
            CImage* img = new CImage(format, dimension2d<u32>(w, 3));
            // The largest channel is 160, so no term spills into the next byte. Alpha is FF
            // because the 24-bit image loaded back reads as opaque.
            for (u32 y = 0; y < 3; ++y)
                for (u32 x = 0; x < w; ++x)
                    img->setPixel(x, y, SColor(0xFF000000u | (x * 40) << 16 | (y * 80) << 8 | (x + y) * 24));
            bool ok = false;
            std::string f = writeBmp(img, &ok);
            ASSERT_TRUE(ok);
            io::CMemoryFile* in = new io::CMemoryFile(&f[0], long(f.size()), "in.bmp", false);
            IImageLoader* loader = createImageLoaderBMP();
            IImage* back = loader->loadImage(in);
            // Loader and file go before the pixels are read, so the loaded image must not depend
            // on either.
            loader->drop();
            in->drop();
            ASSERT_TRUE(back);
            EXPECT_EQ(back->getColorFormat(), CF_R8G8B8);
            // Compares with what the source image holds, not with the colours passed in, since the
            // 16-bit formats already cut those on setPixel.
            for (u32 y = 0; y < 3; ++y)
                for (u32 x = 0; x < w; ++x)
                    EXPECT_EQ(back->getPixel(x, y).color, img->getPixel(x, y).color) << x << "," << y;
            back->drop();
            img->drop();
        }
}

} // namespace
