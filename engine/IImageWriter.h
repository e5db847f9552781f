#pragma once

// Writes software images to files of one format. Derives from IReferenceCounted directly.

#include "engine/IReferenceCounted.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace io {
class IWriteFile;
}
namespace video {

class IImage;

class IImageWriter : public IReferenceCounted {
public:
    // True when the name's extension is one this writer produces.
    virtual bool isAWriteableFileExtension(const core::string<char>& filename) const = 0;
    // Writes the image from the file's current position; false on any failure.
    virtual bool writeImage(io::IWriteFile* file, IImage* image, u32 param = 0) const = 0;
};

} // namespace video
} // namespace eng
