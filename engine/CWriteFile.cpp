#include "engine/CWriteFile.h"

namespace eng {
namespace io {

CWriteFile::CWriteFile(const core::string<char>& fileName, bool append) : Filename(fileName)
{
    if (Filename.size() == 0)
        return;
    File = std::fopen(Filename.c_str(), append ? "ab" : "wb");
    if (File) {
        // In append mode the stream still writes at the end; getPos reads 0 until then.
        std::fseek(File, 0, SEEK_END);
        FileSize = std::ftell(File);
        std::fseek(File, 0, SEEK_SET);
    }
}

CWriteFile::~CWriteFile()
{
    if (File)
        std::fclose(File);
}

bool CWriteFile::isOpen() const
{
    return File != nullptr;
}

s32 CWriteFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!File)
        return 0;
    return static_cast<s32>(std::fwrite(buffer, 1, sizeToWrite, File));
}

bool CWriteFile::seek(long finalPos, bool relativeMovement)
{
    if (!File)
        return false;
    return std::fseek(File, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

long CWriteFile::getPos() const
{
    return File ? std::ftell(File) : 0;
}

const core::string<char>& CWriteFile::getFileName() const
{
    return Filename;
}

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
