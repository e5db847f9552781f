/*
 * Writes bytes to a disk file through one C stream, held from construction to destruction; a null
 * handle marks a failed open.
 */
#include "engine/CWriteFile.h"

#include "engine/stdioStream.h"

namespace eng {
namespace io {

CWriteFile::CWriteFile(const core::string<char>& fileName, bool append) : Filename(fileName)
{
    // In append mode the stream still writes at the end; getPos reads 0 until then.
    File = openStream(Filename, append ? "ab" : "wb", FileSize);
}

CWriteFile::~CWriteFile()
{
    closeStream(File);
}

bool CWriteFile::isOpen() const
{
    return File != nullptr;
}

s32 CWriteFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!File)
        return 0;
    // Counts bytes accepted by the stream, fewer than asked on an error; they may stay buffered
    // until it is flushed or closed.
    return static_cast<s32>(std::fwrite(buffer, 1, sizeToWrite, File));
}

bool CWriteFile::seek(long finalPos, bool relativeMovement)
{
    return seekStream(File, finalPos, relativeMovement);
}

long CWriteFile::getPos() const
{
    return streamPos(File);
}

const core::string<char>& CWriteFile::getFileName() const
{
    return Filename;
}

// Without append, opening alone empties an existing file, even if nothing is written afterwards.
IWriteFile* createWriteFile(const core::string<char>& fileName, bool append)
{
    CWriteFile* file = new CWriteFile(fileName, append);
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}

} // namespace io
} // namespace eng
