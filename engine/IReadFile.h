#pragma once

// A readable byte source: a disk file, a memory block or a window into another read file.
// Positions and sizes are in bytes.

#include "engine/IReferenceCounted.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace io {

class IReadFile : public virtual IReferenceCounted {
public:
    // Bytes read; short (or 0) at the end or when the file is not open.
    virtual s32 read(void* buffer, u32 sizeToRead) = 0;
    // From the start, or from the current position when relative; false when refused.
    virtual bool seek(long finalPos, bool relativeMovement = false) = 0;
    virtual long getSize() const = 0;
    virtual long getPos() const = 0;
    virtual const core::string<char>& getFileName() const = 0;
    ~IReadFile() override {}
};

// Opens fileName for reading; null when it cannot be opened.
IReadFile* createReadFile(const core::string<char>& fileName);

// A file over memory[0 .. size); the block is deleted (as a byte array) with the file when
// deleteMemoryWhenDropped. Never null.
IReadFile* createMemoryReadFile(void* memory, long size, const core::string<char>& fileName,
                                bool deleteMemoryWhenDropped);

// A read-only window onto bytes pos .. pos + areaSize of alreadyOpenedFile, which is grabbed.
IReadFile* createLimitReadFile(const core::string<char>& fileName, IReadFile* alreadyOpenedFile, long pos,
                               long areaSize);

} // namespace io
} // namespace eng
