#pragma once

// The file list of the file system and of archives. With ignoreCase the stored names are
// lower-cased; with ignorePaths full names are reduced to plain names. Matching always folds
// ASCII case.

#include "engine/IFileList.h"
#include "engine/array.h"

namespace eng {
namespace io {

struct SFileListEntry {
    core::string<char> name;     // without the directory part
    core::string<char> fullName; // as added, '/' separated
    u32 size = 0;
    u32 id = 0;
    bool isDir = false;

    // Directories first, then full names without case.
    bool operator<(const SFileListEntry& other) const
    {
        if (isDir != other.isDir)
            return isDir;
        return fullName.lessNoCase(other.fullName);
    }
    bool operator==(const SFileListEntry& other) const
    {
        return isDir == other.isDir && fullName.equalsNoCase(other.fullName);
    }
};

// What the name getters return for an index out of range.
extern const core::string<char> emptyFileListEntry;

class CFileList : public IFileList {
public:
    // Backslashes in path become '/'.
    CFileList(const core::string<char>& path, bool ignoreCase, bool ignorePaths);

    u32 getFileCount() const override;
    const core::string<char>& getFileName(u32 index) const override;
    const core::string<char>& getFullFileName(u32 index) const override;
    u32 getFileSize(u32 index) const override;
    u32 getID(u32 index) const override;
    bool isDirectory(u32 index) const override;
    s32 findFile(const core::string<char>& filename, bool isFolder = false) const override;
    const core::string<char>& getPath() const override;
    u32 addItem(const core::string<char>& fullPath, u32 size, bool isDirectory, u32 id = 0) override;
    void sort() override;
    ~CFileList() override;

private:
    bool ignorePaths;
    bool ignoreCase;
    core::string<char> path;
    core::array<SFileListEntry> files;
};

} // namespace io
} // namespace eng
