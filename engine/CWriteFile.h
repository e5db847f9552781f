#pragma once

// A write file over a C stream opened "wb" (truncating) or "ab" (appending).

#include "engine/IWriteFile.h"

#include <cstdio>

namespace eng {
namespace io {

class CWriteFile : public IWriteFile {
public:
    // An empty name leaves the file closed.
    CWriteFile(const core::string<char>& fileName, bool append);

    s32 write(const void* buffer, u32 sizeToWrite) override;
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getPos() const override;
    const core::string<char>& getFileName() const override;
    ~CWriteFile() override;
    bool isOpen() const;

private:
    core::string<char> Filename;
    std::FILE* File = nullptr;
    long FileSize = 0;
};

} // namespace io
} // namespace eng
