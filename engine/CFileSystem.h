#pragma once

// The file system of the device. It holds one reference to each archive and loader it was
// given; the disk is searched after the archives. The native working directory is re-read
// from the process on every query; the virtual one lives only here.

#include "engine/IFileSystem.h"
#include "engine/array.h"

namespace eng {
namespace io {

class CFileSystem : public IFileSystem {
public:
    CFileSystem();

    IReadFile* createAndOpenFile(const core::string<char>& filename) override;
    IReadFile* createMemoryReadFile(void* memory, long len, const core::string<char>& fileName,
                                    bool deleteMemoryWhenDropped = false) override;
    IReadFile* createLimitReadFile(const core::string<char>& fileName, IReadFile* alreadyOpenedFile, long pos,
                                   long areaSize) override;
    IWriteFile* createMemoryWriteFile(void* memory, long len, const core::string<char>& fileName,
                                      bool deleteMemoryWhenDropped = false) override;
    IWriteFile* createAndWriteFile(const core::string<char>& filename, bool append = false) override;
    bool addFileArchive(const core::string<char>& filename, bool ignoreCase = true, bool ignorePaths = true,
                        E_FILE_ARCHIVE_TYPE archiveType = EFAT_UNKNOWN,
                        const core::string<char>& password = "") override;
    void addArchiveLoader(IArchiveLoader* loader) override;
    u32 getFileArchiveCount() const override;
    bool removeFileArchive(u32 index) override;
    bool removeFileArchive(const core::string<char>& filename) override;
    bool moveFileArchive(u32 sourceIndex, s32 relative) override;
    IFileArchive* getFileArchive(u32 index) override;
    const core::string<char>& getWorkingDirectory() override;
    bool changeWorkingDirectoryTo(const core::string<char>& newDirectory) override;
    core::string<char> getAbsolutePath(const core::string<char>& filename) const override;
    core::string<char> getFileDir(const core::string<char>& filename) const override;
    core::string<char> getFileBasename(const core::string<char>& filename, bool keepExtension = true) const override;
    core::string<char>& flattenFilename(core::string<char>& directory,
                                        const core::string<char>& root = "/") const override;
    IFileList* createFileList() override;
    IFileList* createEmptyFileList(const core::string<char>& path, bool ignoreCase, bool ignorePaths) override;
    EFileSystemType setFileListSystem(EFileSystemType listType) override;
    bool existFile(const core::string<char>& filename) const override;
    ~CFileSystem() override;

private:
    // Tries the loaders on the open file; null when none makes an archive.
    IFileArchive* archiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths, E_FILE_ARCHIVE_TYPE type,
                                  bool anyType) const;

    EFileSystemType fileSystemType = EFST_NATIVE;
    core::string<char> workingDirectory[2];
    core::array<IArchiveLoader*> archiveLoaders;
    core::array<IFileArchive*> fileArchives;
};

} // namespace io
} // namespace eng
