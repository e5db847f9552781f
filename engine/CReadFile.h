#pragma once

// A read file over a C stream opened "rb". The size is measured once at opening.

#include "engine/IReadFile.h"

#include <cstdio>

namespace eng {
namespace io {

class CReadFile : public IReadFile {
public:
    // An empty name leaves the file closed.
    explicit CReadFile(const core::string<char>& fileName);

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const core::string<char>& getFileName() const override;
    ~CReadFile() override;
    virtual bool isOpen() const;

private:
    std::FILE* File = nullptr;
    long FileSize = 0;
    core::string<char> Filename;
};

} // namespace io
} // namespace eng

// Error hook of a bzip2 decompressor: logs the code at error level.
extern "C" void bz_internal_error(int errcode);
