#pragma once

// Reads Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, RLE8 or RLE4,
// rows stored bottom-up. Stateless; the driver keeps one for its whole life.

#include "engine/IImageLoader.h"
#include "engine/engTypes.h"

namespace eng {
namespace video {

class CImageLoaderBMP : public IImageLoader {
public:
    bool isALoadableFileExtension(const core::string<char>& filename) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    IImage* loadImage(io::IReadFile* file) const override;

    // The published run-length schemes. The output holds height rows of stride bytes; the
    // decoders never read past the input or write past the output. Exposed for testing.
    static void decompress8BitRLE(const u8* in, u32 inSize, u8* out, u32 stride, u32 height);
    static void decompress4BitRLE(const u8* in, u32 inSize, u8* out, u32 stride, u32 height);

    // The one extension rule of the BMP loader and writer: the text after the last '.' of
    // the whole name is "bmp" (any case) or empty.
    static bool hasBmpExtension(const core::string<char>& filename);

    // While one lives, the next 24-bit picture of rows without padding that a BMP loader reads
    // keeps its rows in its file (which it holds) until they are first used; a copy of the whole
    // picture into an image of its size then reads them from the file straight into that image.
    // The driver's texture load holds one while it reads the picture it makes a texture of, which
    // is that call's alone: the picture gives the texture exactly what a picture read at once
    // would, without a full-size picture in between.
    class CDeferredRows {
    public:
        CDeferredRows();
        ~CDeferredRows();
        CDeferredRows(const CDeferredRows&) = delete;
        CDeferredRows& operator=(const CDeferredRows&) = delete;

    private:
        bool m_wasAllowed;
    };
};

// A new BMP loader with one reference.
IImageLoader* createImageLoaderBMP();

} // namespace video
} // namespace eng
