// Loads arbitrary bytes as a BMP file. Lying headers, short data and wild run-length codes
// must give a null image or a well-formed one, never a crash or an access outside a buffer.
// A loaded image must read back through its pixels and write as a BMP again. Read as the texture
// load reads it (a picture that may wait for its rows), it must give the same pixels when copied
// whole into an image of its size.

#include "engine/CImage.h"
#include "engine/CImageLoaderBMP.h"
#include "engine/CImageWriterBMP.h"
#include "engine/CMemoryFile.h"
#include "engine/IImage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace eng;
    // Pictures the loader accepts but that are merely large only slow the search down;
    // sizes beyond its limits still go in, to exercise the rejection.
    if (size >= 26) {
        const uint64_t w = data[18] | data[19] << 8 | data[20] << 16 | uint64_t(data[21]) << 24;
        const uint64_t h = data[22] | data[23] << 8 | data[24] << 16 | uint64_t(data[25]) << 24;
        if (w * h > (1u << 16) && w <= 65536 && h <= 65536 && w * h <= (1u << 24))
            return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    io::IReadFile* file =
        io::createMemoryReadFile(bytes.empty() ? nullptr : bytes.data(), long(bytes.size()), "fuzz.bmp", false);
    video::IImageLoader* loader = video::createImageLoaderBMP();
    video::IImage* image = loader->loadImage(file);
    video::IImage* waiting = nullptr;
    {
        video::CImageLoaderBMP::CDeferredRows deferred;
        file->seek(0);
        waiting = loader->loadImage(file);
    }
    loader->drop();
    if (!image != !waiting)
        abort();
    if (!image) {
        file->drop();
        return 0;
    }
    for (video::ECOLOR_FORMAT format : {video::CF_A1R5G5B5, video::CF_A8R8G8B8}) {
        video::CImage fromImage(format, image->getDimension()), fromWaiting(format, image->getDimension());
        image->copyTo(&fromImage, core::vector2d<s32>(0, 0));
        waiting->copyTo(&fromWaiting, core::vector2d<s32>(0, 0));
        if (std::memcmp(fromImage.lock(), fromWaiting.lock(), fromImage.getImageDataSizeInBytes()) != 0)
            abort();
    }
    waiting->drop();
    file->drop();

    const core::dimension2d<u32> dim = image->getDimension();
    if (image->getImageDataSizeInBytes() != image->getPitch() * dim.height)
        abort();
    u32 sum = 0;
    for (u32 y = 0; y < dim.height; y += 1 + dim.height / 8)
        for (u32 x = 0; x < dim.width; x += 1 + dim.width / 8)
            sum += image->getPixel(x, y).color;
    (void)sum;

    const size_t rowBytes = ((size_t(dim.width) * 3 + 3) / 4) * 4;
    std::vector<char> out(54 + rowBytes * dim.height);
    io::CMemoryFile* sink = new io::CMemoryFile(out.data(), long(out.size()), "out.bmp", false);
    video::IImageWriter* writer = video::createImageWriterBMP();
    if (!writer->writeImage(sink, image, 0))
        abort();
    writer->drop();
    sink->drop();
    image->drop();
    return 0;
}
