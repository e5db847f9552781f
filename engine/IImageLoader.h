#pragma once

// Reads image files of one format into software images. The driver keeps its loaders for its
// whole life and asks them in order.

#include "engine/IReferenceCounted.h"
#include "engine/engString.h"

namespace eng {
namespace io {
class IReadFile;
}
namespace video {

class IImage;

class IImageLoader : public virtual IReferenceCounted {
public:
    // True when the name's extension is one this loader reads.
    virtual bool isALoadableFileExtension(const core::string<char>& filename) const = 0;
    // True when the file's content, from its current position, looks like this format.
    virtual bool isALoadableFileFormat(io::IReadFile* file) const = 0;
    // A new image (one reference for the caller) read from the current position, or null.
    virtual IImage* loadImage(io::IReadFile* file) const = 0;
    virtual ~IImageLoader() = default;
};

} // namespace video
} // namespace eng
