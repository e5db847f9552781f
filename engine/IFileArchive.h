#pragma once

// Archives searched before the disk, and the loaders that open them. No archive format is
// built in: the file system only calls the operations below.

#include "engine/IReferenceCounted.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace io {

class IFileList;
class IReadFile;

// Four ASCII letters, the first in the lowest byte.
enum E_FILE_ARCHIVE_TYPE : u32 {
    EFAT_UNKNOWN = 0x6E6B6E75u, // 'unkn': any type; loaders are asked by name and content
    EFAT_FOLDER = 0x72646C66u,  // 'fldr': handled like EFAT_UNKNOWN
};

class IFileArchive : public virtual IReferenceCounted {
public:
    ~IFileArchive() override {}

    // A file inside the archive (a new reference), or null.
    virtual IReadFile* createAndOpenFile(const core::string<char>& filename) = 0;
    virtual E_FILE_ARCHIVE_TYPE getType() const = 0;
    // Its getPath is the archive's name.
    virtual const IFileList* getFileList() const = 0;

    core::string<char> password;
};

class IArchiveLoader : public virtual IReferenceCounted {
public:
    ~IArchiveLoader() override {}

    virtual bool isLoadableFileName(const core::string<char>& filename) const = 0;
    // file is positioned at 0.
    virtual bool isLoadableFile(IReadFile* file) const = 0;
    virtual bool isLoadableType(E_FILE_ARCHIVE_TYPE fileType) const = 0;
    // A new archive (one reference) or null.
    virtual IFileArchive* createArchiveFromName(const core::string<char>& filename, bool ignoreCase,
                                                bool ignorePaths) const = 0;
    virtual IFileArchive* createArchiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths) const = 0;
};

} // namespace io
} // namespace eng
