#pragma once

// A sorted, searchable list of directory entries: plain name, full name, size, id and the
// directory flag. Names compare without ASCII case; directories sort before files. Index
// getters answer an empty name, 0 or false for an index out of range.

#include "engine/IReferenceCounted.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace io {

class IFileList : public virtual IReferenceCounted {
public:
    virtual u32 getFileCount() const = 0;
    virtual const core::string<char>& getFileName(u32 index) const = 0;
    // The name with its directory part, '/' separated.
    virtual const core::string<char>& getFullFileName(u32 index) const = 0;
    virtual u32 getFileSize(u32 index) const = 0;
    virtual u32 getID(u32 index) const = 0;
    virtual bool isDirectory(u32 index) const = 0;
    // Index of the entry with this name and directory flag, or -1. A trailing '/' marks a
    // directory.
    virtual s32 findFile(const core::string<char>& filename, bool isFolder = false) const = 0;
    // The directory the list describes.
    virtual const core::string<char>& getPath() const = 0;
    // Adds an entry (no duplicate check) and returns its index.
    virtual u32 addItem(const core::string<char>& fullPath, u32 size, bool isDirectory, u32 id = 0) = 0;
    virtual void sort() = 0;
    ~IFileList() override {}
};

} // namespace io
} // namespace eng
