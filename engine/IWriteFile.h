#pragma once

// A writable byte sink: a disk file or a memory block.

#include "engine/IReferenceCounted.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace io {

class IWriteFile : public virtual IReferenceCounted {
public:
    // Bytes written; short (or 0) when the file is full or not open.
    virtual s32 write(const void* buffer, u32 sizeToWrite) = 0;
    // From the start, or from the current position when relative; false when refused.
    virtual bool seek(long finalPos, bool relativeMovement = false) = 0;
    virtual long getPos() const = 0;
    virtual const core::string<char>& getFileName() const = 0;
    ~IWriteFile() override {}
};

// Opens fileName for writing, truncating it, or for appending; null when it cannot be opened.
IWriteFile* createWriteFile(const core::string<char>& fileName, bool append);

} // namespace io
} // namespace eng
