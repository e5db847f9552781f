#pragma once

// A read and write file over a fixed memory block that never grows. The block belongs to
// the caller unless the file was told to delete it (as a byte array) when dropped.

#include "engine/IReadFile.h"
#include "engine/IWriteFile.h"

namespace eng {
namespace io {

class CMemoryFile : public IReadFile, public IWriteFile {
public:
    CMemoryFile(void* memory, long len, const core::string<char>& fileName, bool deleteMemoryWhenDropped);

    s32 read(void* buffer, u32 sizeToRead) override;
    s32 write(const void* buffer, u32 sizeToWrite) override;
    // Targets outside 0 .. size (both included) are refused.
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const core::string<char>& getFileName() const override;
    ~CMemoryFile() override;

private:
    // Bytes that a transfer of count bytes may move from Pos; 0 or less means none.
    long available(u32 count) const;

    void* Buffer;
    long Len;
    long Pos = 0;
    core::string<char> Filename;
    bool DeleteMemoryWhenDropped;
};

} // namespace io
} // namespace eng
