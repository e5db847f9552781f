/*
 * Reads a disk file through one C stream that the constructor opens and the destructor closes. A
 * failed open leaves the handle null, which the factory turns into a null result.
 */
#include "engine/CReadFile.h"

#include "engine/os.h"
#include "engine/stdioStream.h"

namespace eng {
namespace io {

CReadFile::CReadFile(const core::string<char>& fileName) : Filename(fileName)
{
    File = openStream(Filename, "rb", FileSize);
}

CReadFile::~CReadFile()
{
    closeStream(File);
}

bool CReadFile::isOpen() const
{
    return File != nullptr;
}

s32 CReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!File)
        return 0;
    // With an item size of 1 the result counts bytes, so it drops below sizeToRead at the end of
    // the file or on an error.
    return static_cast<s32>(std::fread(buffer, 1, sizeToRead, File));
}

bool CReadFile::seek(long finalPos, bool relativeMovement)
{
    return seekStream(File, finalPos, relativeMovement);
}

long CReadFile::getSize() const
{
    return FileSize;
}

long CReadFile::getPos() const
{
    return streamPos(File);
}

const core::string<char>& CReadFile::getFileName() const
{
    return Filename;
}

IReadFile* createReadFile(const core::string<char>& fileName)
{
    CReadFile* file = new CReadFile(fileName);
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}

} // namespace io
} // namespace eng

extern "C" void bz_internal_error(int errcode)
{
    // Sixteen bytes hold any 32-bit code: -2147483648 takes 11 characters plus the terminator.
    char hint[16];
    std::snprintf(hint, sizeof hint, "%d", errcode);
    eng::os::Printer::log("Error in bzip2 handling", hint, eng::LL_ERROR);
}
