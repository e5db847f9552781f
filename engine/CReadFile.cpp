#include "engine/CReadFile.h"

#include "engine/os.h"

namespace eng {
namespace io {

CReadFile::CReadFile(const core::string<char>& fileName) : Filename(fileName)
{
    if (Filename.size() == 0)
        return;
    File = std::fopen(Filename.c_str(), "rb");
    if (File) {
        std::fseek(File, 0, SEEK_END);
        FileSize = getPos();
        std::fseek(File, 0, SEEK_SET);
    }
}

CReadFile::~CReadFile()
{
    if (File)
        std::fclose(File);
}

bool CReadFile::isOpen() const
{
    return File != nullptr;
}

s32 CReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!File)
        return 0;
    return static_cast<s32>(std::fread(buffer, 1, sizeToRead, File));
}

bool CReadFile::seek(long finalPos, bool relativeMovement)
{
    if (!File)
        return false;
    return std::fseek(File, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

long CReadFile::getSize() const
{
    return FileSize;
}

long CReadFile::getPos() const
{
    return File ? std::ftell(File) : 0;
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
    char hint[16];
    std::snprintf(hint, sizeof hint, "%d", errcode);
    eng::os::Printer::log("Error in bzip2 handling", hint, eng::LL_ERROR);
}
