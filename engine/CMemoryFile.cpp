/*
 * Serves reads and writes from one memory block through a single position, so a write also moves
 * the place where the next read starts. Both transfers first work out how many bytes fit before
 * the end, then copy that many and advance by the same amount.
 */
#include "engine/CMemoryFile.h"

#include <cstring>

namespace eng {
namespace io {

CMemoryFile::CMemoryFile(void* memory, long len, const core::string<char>& fileName, bool deleteMemoryWhenDropped)
    : Buffer(memory), Len(len), Filename(fileName), DeleteMemoryWhenDropped(deleteMemoryWhenDropped)
{
}

CMemoryFile::~CMemoryFile()
{
    if (DeleteMemoryWhenDropped && Buffer)
        delete[] static_cast<u8*>(Buffer);
}

long CMemoryFile::available(u32 count) const
{
    long amount = static_cast<long>(count);
    // A transfer near the end is shortened, not refused: with Len 10 and Pos 8, a request for 5
    // bytes gives 2.
    if (Pos + amount > Len)
        amount = Len - Pos;
    return amount;
}

s32 CMemoryFile::read(void* buffer, u32 sizeToRead)
{
    const long amount = available(sizeToRead);
    if (amount <= 0)
        return 0;
    std::memcpy(buffer, static_cast<const u8*>(Buffer) + Pos, static_cast<size_t>(amount));
    Pos += amount;
    return static_cast<s32>(amount);
}

s32 CMemoryFile::write(const void* buffer, u32 sizeToWrite)
{
    const long amount = available(sizeToWrite);
    if (amount <= 0)
        return 0;
    std::memcpy(static_cast<u8*>(Buffer) + Pos, buffer, static_cast<size_t>(amount));
    Pos += amount;
    return static_cast<s32>(amount);
}

bool CMemoryFile::seek(long finalPos, bool relativeMovement)
{
    const long target = relativeMovement ? Pos + finalPos : finalPos;
    // Len itself is a valid target; a read or write from there moves 0 bytes.
    if (target < 0 || target > Len)
        return false;
    Pos = target;
    return true;
}

long CMemoryFile::getSize() const
{
    return Len;
}

long CMemoryFile::getPos() const
{
    return Pos;
}

const core::string<char>& CMemoryFile::getFileName() const
{
    return Filename;
}

IReadFile* createMemoryReadFile(void* memory, long size, const core::string<char>& fileName,
                                bool deleteMemoryWhenDropped)
{
    return new CMemoryFile(memory, size, fileName, deleteMemoryWhenDropped);
}

} // namespace io
} // namespace eng
