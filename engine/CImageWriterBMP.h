#pragma once

// Writes images as 24-bit uncompressed Windows bitmaps. Stateless.

#include "engine/IImageWriter.h"

namespace eng {
namespace video {

class CImageWriterBMP : public IImageWriter {
public:
    bool isAWriteableFileExtension(const core::string<char>& filename) const override;
    // Header, then the rows bottom-up as blue, green, red, padded with zeros to 4 bytes;
    // param is ignored. False for an unsupported format or a short write.
    bool writeImage(io::IWriteFile* file, IImage* image, u32 param = 0) const override;
};

// A new BMP writer with one reference.
IImageWriter* createImageWriterBMP();

} // namespace video
} // namespace eng
