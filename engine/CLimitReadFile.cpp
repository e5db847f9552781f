/*
 * Presents part of another file as a file of its own. The window keeps its own position and moves
 * the shared file to the matching place before reading from it, so other users of that file may
 * move its position between calls.
 */
#include "engine/CLimitReadFile.h"

namespace eng {
namespace io {

CLimitReadFile::CLimitReadFile(IReadFile* alreadyOpenedFile, long pos, long areaSize, const core::string<char>& name)
    : Filename(name), File(alreadyOpenedFile)
{
    if (File) {
        // Paired with the drop in the destructor.
        File->grab();
        AreaStart = pos;
        AreaEnd = pos + areaSize;
    }
}

CLimitReadFile::~CLimitReadFile()
{
    if (File)
        File->drop();
}

s32 CLimitReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!File)
        return 0;
    const long r = AreaStart + Pos;
    // Cuts the request at the window's end: with an area of 100 to 150 and Pos 40, asking for 20
    // bytes gives r = 140, end = 150 and amount = 10.
    const long end = (r + static_cast<long>(sizeToRead) < AreaEnd) ? r + static_cast<long>(sizeToRead) : AreaEnd;
    const long amount = end - (AreaStart > r ? AreaStart : r);
    if (amount <= 0)
        return 0;
    File->seek(r, false);
    const s32 got = File->read(buffer, static_cast<u32>(amount));
    // Advances by what was delivered, not by what was asked for, so a short read leaves Pos at the
    // next unread byte.
    Pos += got;
    return got;
}

bool CLimitReadFile::seek(long finalPos, bool relativeMovement)
{
    long target = relativeMovement ? Pos + finalPos : finalPos;
    const long size = AreaEnd - AreaStart;
    // In a 50-byte window at Pos 40, a relative move of 20 stops at 50 and one of -60 stops at 0.
    if (target > size)
        target = size;
    if (target < 0)
        target = 0;
    Pos = target;
    return true;
}

long CLimitReadFile::getSize() const
{
    return AreaEnd - AreaStart;
}

long CLimitReadFile::getPos() const
{
    return Pos;
}

const core::string<char>& CLimitReadFile::getFileName() const
{
    return Filename;
}

IReadFile* createLimitReadFile(const core::string<char>& fileName, IReadFile* alreadyOpenedFile, long pos,
                               long areaSize)
{
    return new CLimitReadFile(alreadyOpenedFile, pos, areaSize, fileName);
}

} // namespace io
} // namespace eng
