#pragma once

// A read-only window onto bytes AreaStart .. AreaEnd of another read file, which it holds a
// reference to. Positions are relative to the start of the window.

#include "engine/IReadFile.h"

namespace eng {
namespace io {

class CLimitReadFile : public IReadFile {
public:
    // Without another file the window is empty.
    CLimitReadFile(IReadFile* alreadyOpenedFile, long pos, long areaSize, const core::string<char>& name);

    s32 read(void* buffer, u32 sizeToRead) override;
    // Clamped to the window; always true.
    bool seek(long finalPos, bool relativeMovement = false) override;
    long getSize() const override;
    long getPos() const override;
    const core::string<char>& getFileName() const override;
    ~CLimitReadFile() override;

private:
    core::string<char> Filename;
    long AreaStart = 0;
    long AreaEnd = 0;
    long Pos = 0;
    IReadFile* File;
};

} // namespace io
} // namespace eng
