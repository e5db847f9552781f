#pragma once

// The layer's single entry to files and directories: opening files (archives first, then
// the disk), memory and limited files, the working directory, path helpers and directory
// listings. Backslashes in names become '/' where a name enters.

#include "engine/IFileArchive.h"
#include "engine/IReferenceCounted.h"
#include "engine/engString.h"
#include "engine/engTypes.h"

namespace eng {
namespace io {

class IFileList;
class IReadFile;
class IWriteFile;

enum EFileSystemType : u32 {
    EFST_NATIVE = 0, // the process's real directories
    EFST_VIRTUAL = 1, // a working directory in memory, listings from the archives
};

class IFileSystem : public virtual IReferenceCounted {
public:
    // A new reference, or null when the file cannot be opened.
    virtual IReadFile* createAndOpenFile(const core::string<char>& filename) = 0;
    // Null when memory is null.
    virtual IReadFile* createMemoryReadFile(void* memory, long len, const core::string<char>& fileName,
                                            bool deleteMemoryWhenDropped = false) = 0;
    // Null when alreadyOpenedFile is null.
    virtual IReadFile* createLimitReadFile(const core::string<char>& fileName, IReadFile* alreadyOpenedFile,
                                           long pos, long areaSize) = 0;
    virtual IWriteFile* createMemoryWriteFile(void* memory, long len, const core::string<char>& fileName,
                                              bool deleteMemoryWhenDropped = false) = 0;
    // On disk only; truncates unless append.
    virtual IWriteFile* createAndWriteFile(const core::string<char>& filename, bool append = false) = 0;
    // Logs "Could not create archive for" and answers false when no loader makes the archive.
    virtual bool addFileArchive(const core::string<char>& filename, bool ignoreCase = true, bool ignorePaths = true,
                                E_FILE_ARCHIVE_TYPE archiveType = EFAT_UNKNOWN,
                                const core::string<char>& password = "") = 0;
    // Null is ignored; the loader is grabbed.
    virtual void addArchiveLoader(IArchiveLoader* loader) = 0;
    virtual u32 getFileArchiveCount() const = 0;
    virtual bool removeFileArchive(u32 index) = 0;
    virtual bool removeFileArchive(const core::string<char>& filename) = 0;
    // Moves the archive step by step towards sourceIndex + relative, stopping at the ends.
    virtual bool moveFileArchive(u32 sourceIndex, s32 relative) = 0;
    // Null when the index is out of range.
    virtual IFileArchive* getFileArchive(u32 index) = 0;
    virtual const core::string<char>& getWorkingDirectory() = 0;
    virtual bool changeWorkingDirectoryTo(const core::string<char>& newDirectory) = 0;
    virtual core::string<char> getAbsolutePath(const core::string<char>& filename) const = 0;
    // The part before the last separator: "." without one, empty for a leading one.
    virtual core::string<char> getFileDir(const core::string<char>& filename) const = 0;
    virtual core::string<char> getFileBasename(const core::string<char>& filename, bool keepExtension = true) const = 0;
    // Resolves "." and ".." pieces in place, without the disk; the result ends with '/'.
    virtual core::string<char>& flattenFilename(core::string<char>& directory,
                                                const core::string<char>& root = "/") const = 0;
    // The working directory's entries, sorted; the caller drops the list.
    virtual IFileList* createFileList() = 0;
    virtual IFileList* createEmptyFileList(const core::string<char>& path, bool ignoreCase, bool ignorePaths) = 0;
    // Returns the previous type.
    virtual EFileSystemType setFileListSystem(EFileSystemType listType) = 0;
    // In an archive or on disk (a directory counts).
    virtual bool existFile(const core::string<char>& filename) const = 0;
    ~IFileSystem() override {}
};

// A new native file system with one reference.
IFileSystem* createFileSystem();

} // namespace io
} // namespace eng
