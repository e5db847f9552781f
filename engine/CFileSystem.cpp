/*
 * Opens, lists and tests files by looking through the mounted archives first and then on the disk.
 * Archives are made by the registered loaders, so a loader has to be added before addFileArchive
 * can use it. Both are reference counted and released in the destructor. The file system type
 * selects one of two working directories: slot 0 follows the process's own directory, slot 1 is a
 * virtual one that exists only as text and is used to list the contents of archives.
 */
#include "engine/CFileSystem.h"

#include "engine/CFileList.h"
#include "engine/CLimitReadFile.h"
#include "engine/CMemoryFile.h"
#include "engine/IReadFile.h"
#include "engine/IWriteFile.h"
#include "engine/os.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace io {

namespace {

// Names entering the file system use '/' as the separator.
core::string<char> slashed(const core::string<char>& name)
{
    core::string<char> s(name);
    s.replaceChar('\\', '/');
    return s;
}

// The larger of the last indexes of '/' and '\', or -1.
s32 lastSeparator(const core::string<char>& name)
{
    const s32 a = name.findLastOf('/');
    const s32 b = name.findLastOf('\\');
    return a > b ? a : b;
}

bool isAnyType(E_FILE_ARCHIVE_TYPE t)
{
    // Neither value narrows the choice of loader, so addFileArchive tries them all.
    return t == EFAT_UNKNOWN || t == EFAT_FOLDER;
}

} // namespace

IFileSystem* createFileSystem()
{
    return new CFileSystem();
}

CFileSystem::CFileSystem()
{
    // Called for its side effect of filling the native slot with the process's directory.
    getWorkingDirectory();
}

CFileSystem::~CFileSystem()
{
    for (u32 i = 0; i < fileArchives.size(); ++i)
        fileArchives[i]->drop();
    for (u32 i = 0; i < archiveLoaders.size(); ++i)
        archiveLoaders[i]->drop();
}

IReadFile* CFileSystem::createAndOpenFile(const core::string<char>& filename)
{
    const core::string<char> name = slashed(filename);
    // The first archive that has the file wins, so an earlier archive hides later ones and the
    // disk; moveFileArchive changes this priority. Archives get the name as given, and only the
    // disk fallback makes it absolute. The caller drops the returned file.
    for (u32 i = 0; i < fileArchives.size(); ++i) {
        IReadFile* file = fileArchives[i]->createAndOpenFile(name);
        if (file)
            return file;
    }
    return createReadFile(getAbsolutePath(name));
}

IReadFile* CFileSystem::createMemoryReadFile(void* memory, long len, const core::string<char>& fileName,
                                             bool deleteMemoryWhenDropped)
{
    if (!memory)
        return nullptr;
    return new CMemoryFile(memory, len, fileName, deleteMemoryWhenDropped);
}

IReadFile* CFileSystem::createLimitReadFile(const core::string<char>& fileName, IReadFile* alreadyOpenedFile,
                                            long pos, long areaSize)
{
    if (!alreadyOpenedFile)
        return nullptr;
    return new CLimitReadFile(alreadyOpenedFile, pos, areaSize, fileName);
}

IWriteFile* CFileSystem::createMemoryWriteFile(void* memory, long len, const core::string<char>& fileName,
                                               bool deleteMemoryWhenDropped)
{
    if (!memory)
        return nullptr;
    return new CMemoryFile(memory, len, fileName, deleteMemoryWhenDropped);
}

IWriteFile* CFileSystem::createAndWriteFile(const core::string<char>& filename, bool append)
{
    // Writing does not consult the archives.
    return createWriteFile(slashed(filename), append);
}

IFileArchive* CFileSystem::archiveFromFile(IReadFile* file, bool ignoreCase, bool ignorePaths,
                                           E_FILE_ARCHIVE_TYPE type, bool anyType) const
{
    for (u32 i = 0; i < archiveLoaders.size(); ++i) {
        if (!anyType && !archiveLoaders[i]->isLoadableType(type))
            continue;
        // Every check starts from the beginning of the file, as the loader before may have moved
        // the position; the second seek undoes the reading of isLoadableFile. A loader that
        // accepts the file but returns no archive does not end the search. The file still belongs
        // to the caller, which drops it afterwards, so an archive that goes on reading it needs
        // its own reference.
        file->seek(0);
        if (archiveLoaders[i]->isLoadableFile(file)) {
            file->seek(0);
            IFileArchive* archive = archiveLoaders[i]->createArchiveFromFile(file, ignoreCase, ignorePaths);
            if (archive)
                return archive;
        }
    }
    return nullptr;
}

bool CFileSystem::addFileArchive(const core::string<char>& filename, bool ignoreCase, bool ignorePaths,
                                 E_FILE_ARCHIVE_TYPE archiveType, const core::string<char>& password)
{
    const core::string<char> absolute = getAbsolutePath(filename);
    for (u32 i = 0; i < fileArchives.size(); ++i) {
        // An archive that is already mounted is not added twice. The call still succeeds, but only
        // a non-empty password takes effect; ignoreCase and ignorePaths are not applied to the
        // existing archive.
        if (absolute == fileArchives[i]->getFileList()->getPath()) {
            if (password.size())
                fileArchives[i]->password = password;
            return true;
        }
    }

    IFileArchive* archive = nullptr;
    if (isAnyType(archiveType)) {
        // Loaders are asked by name first, which needs no open file. Only if none delivers an
        // archive is the file opened and its contents examined.
        for (u32 i = 0; i < archiveLoaders.size() && !archive; ++i)
            if (archiveLoaders[i]->isLoadableFileName(filename))
                archive = archiveLoaders[i]->createArchiveFromName(filename, ignoreCase, ignorePaths);
        if (!archive) {
            IReadFile* file = createAndOpenFile(filename);
            if (!file) {
                os::Printer::log("Could not create archive for", filename, LL_ERROR);
                return false;
            }
            archive = archiveFromFile(file, ignoreCase, ignorePaths, archiveType, true);
            file->drop();
        }
    } else {
        // The file is opened only if some loader handles the requested type; otherwise archive
        // stays null and the error below is reported.
        bool typeKnown = false;
        for (u32 i = 0; i < archiveLoaders.size() && !typeKnown; ++i)
            typeKnown = archiveLoaders[i]->isLoadableType(archiveType);
        if (typeKnown) {
            IReadFile* file = createAndOpenFile(filename);
            if (!file) {
                os::Printer::log("Could not create archive for", filename, LL_ERROR);
                return false;
            }
            archive = archiveFromFile(file, ignoreCase, ignorePaths, archiveType, false);
            file->drop();
        }
    }

    if (!archive) {
        os::Printer::log("Could not create archive for", filename, LL_ERROR);
        return false;
    }
    // The list takes over the reference that came with the creation, so there is no grab here.
    fileArchives.pushBack(archive);
    if (password.size())
        archive->password = password;
    return true;
}

void CFileSystem::addArchiveLoader(IArchiveLoader* loader)
{
    if (!loader)
        return;
    // The list holds its own reference, released in the destructor, so the caller may drop its
    // own.
    loader->grab();
    archiveLoaders.pushBack(loader);
}

u32 CFileSystem::getFileArchiveCount() const
{
    return fileArchives.size();
}

bool CFileSystem::removeFileArchive(u32 index)
{
    if (index >= fileArchives.size())
        return false;
    fileArchives[index]->drop();
    // The archives behind this one move down by one index.
    fileArchives.erase(index);
    return true;
}

bool CFileSystem::removeFileArchive(const core::string<char>& filename)
{
    for (u32 i = 0; i < fileArchives.size(); ++i)
        if (filename == fileArchives[i]->getFileList()->getPath())
            return removeFileArchive(i);
    return false;
}

bool CFileSystem::moveFileArchive(u32 sourceIndex, s32 relative)
{
    // Signed 64-bit values let an empty list give -1 and a destination below zero stay negative
    // instead of wrapping. The archive moves by neighbour swaps, so the others keep their order:
    // with four archives, moving index 0 by 2 swaps 0 with 1 and then 1 with 2. Moving it by 10
    // stops at index 3 and still returns true.
    const s64 last = static_cast<s64>(fileArchives.size()) - 1;
    const s64 dest = static_cast<s64>(sourceIndex) + relative;
    const s64 step = relative < 0 ? -1 : 1;
    bool moved = false;
    // Once k + step leaves the list no further swap can happen.
    for (s64 k = sourceIndex; k != dest && k >= 0 && k <= last && k + step >= 0 && k + step <= last; k += step) {
        IFileArchive* t = fileArchives[static_cast<u32>(k)];
        fileArchives[static_cast<u32>(k)] = fileArchives[static_cast<u32>(k + step)];
        fileArchives[static_cast<u32>(k + step)] = t;
        moved = true;
    }
    return moved;
}

IFileArchive* CFileSystem::getFileArchive(u32 index)
{
    return index < fileArchives.size() ? fileArchives[index] : nullptr;
}

const core::string<char>& CFileSystem::getWorkingDirectory()
{
    if (fileSystemType != EFST_NATIVE)
        return workingDirectory[1];
    // getcwd fails when the buffer is too small, so the size doubles from 256 up to 32768 bytes.
    for (size_t size = 256; size <= 32768; size *= 2) {
        char* buffer = new char[size];
        if (getcwd(buffer, size)) {
            workingDirectory[0] = buffer;
            delete[] buffer;
            workingDirectory[0].recount();
            return workingDirectory[0];
        }
        delete[] buffer;
    }
    // A path that does not fit: the last known value stays.
    return workingDirectory[0];
}

bool CFileSystem::changeWorkingDirectoryTo(const core::string<char>& newDirectory)
{
    if (fileSystemType != EFST_NATIVE) {
        workingDirectory[1] = slashed(newDirectory);
        // The virtual directory is not checked against any archive. The empty root drops a leading
        // slash, so "/maps" becomes "maps/", the form that createFileList compares with the names
        // in archives.
        flattenFilename(workingDirectory[1], "");
        return true;
    }
    // The slot may hold a relative name for now; the next getWorkingDirectory replaces it with the
    // absolute path from getcwd.
    workingDirectory[0] = slashed(newDirectory);
    return chdir(workingDirectory[0].c_str()) == 0;
}

core::string<char> CFileSystem::getAbsolutePath(const core::string<char>& filename) const
{
    const core::string<char> name = slashed(filename);
    // realpath may write up to PATH_MAX bytes into a buffer it is given, which is 4096 on Linux.
    char resolved[4096];
    resolved[0] = 0;
    if (realpath(name.c_str(), resolved)) {
        core::string<char> out(resolved);
        // realpath does not keep the trailing slash of a directory name, so the caller's slash is
        // put back.
        if (name.size() && name.lastChar() == '/')
            out.append('/');
        return out;
    }
    resolved[sizeof resolved - 1] = 0;
    // When a component is missing, glibc leaves the path up to and including that component in the
    // buffer. For a new file in an existing directory that is already the full absolute name,
    // returned below. Only an empty buffer leads to resolving the name purely as text.
    if (resolved[0] == 0) {
        core::string<char> out(name);
        flattenFilename(out, "/");
        return out;
    }
    return core::string<char>(resolved);
}

core::string<char> CFileSystem::getFileDir(const core::string<char>& filename) const
{
    const s32 s = lastSeparator(filename);
    // A name without a separator lies in the current directory; otherwise the separator itself is
    // left out, so "maps/a.dat" gives "maps".
    if (s < 0)
        return core::string<char>(".");
    return filename.subString(0, s);
}

core::string<char> CFileSystem::getFileBasename(const core::string<char>& filename, bool keepExtension) const
{
    const s32 s = lastSeparator(filename);
    const s32 size = static_cast<s32>(filename.size());
    s32 e = 0;
    if (!keepExtension) {
        const s32 t = filename.findLastOf('.');
        // A dot before the last separator belongs to a directory, as in "v1.2/readme", and does
        // not start an extension. Otherwise e counts the characters to cut, dot included: for
        // "maps/level.tar.gz" the size is 17, s is 4 and t is 14, so e is 3 and the 9 characters
        // "level.tar" remain.
        if (t >= 0 && t >= s)
            e = size - t;
    }
    if (s >= 0)
        return filename.subString(static_cast<u32>(s + 1), size - s - 1 - e);
    if (e != 0)
        return filename.subString(0, size - e);
    return filename;
}

core::string<char>& CFileSystem::flattenFilename(core::string<char>& directory, const core::string<char>& root) const
{
    directory.replaceChar('\\', '/');
    // The loop below takes pieces that end in a slash, so without this one the last component
    // would be lost. The result keeps the slash.
    if (directory.lastChar() != '/')
        directory.append('/');

    core::string<char> result;
    bool lastWasRealDir = false;
    u32 pos = 0;
    s32 next;
    while ((next = directory.findFrom('/', pos)) >= 0) {
        const core::string<char> piece = directory.subString(pos, next - static_cast<s32>(pos) + 1);
        if (piece == "../") {
            // A "../" cancels the directory before it, so "a/./b/../c" becomes "a/c/". At the
            // start there is nothing to cancel and it is kept: "../maps" becomes "../maps/".
            if (lastWasRealDir) {
                core::stripLastDirectory(result);
                lastWasRealDir = result.size() > 0;
            } else {
                result.append(piece);
            }
        } else if (piece == "/") {
            // A leading slash yields a piece of its own, which is replaced by the root the caller
            // chose.
            result = root;
        } else if (!(piece == "./")) {
            result.append(piece);
            lastWasRealDir = true;
        }
        pos = static_cast<u32>(next) + 1;
    }
    directory = result;
    return directory;
}

IFileList* CFileSystem::createFileList()
{
    core::string<char> p = getWorkingDirectory();
    p.replaceChar('\\', '/');
    if (p.lastChar() != '/')
        p.append('/');

    CFileList* list = new CFileList(p, false, false);
    if (fileSystemType == EFST_NATIVE) {
        core::string<char> up(p);
        up.append("..");
        // The parent is entered by hand, also when the directory cannot be opened, and the loop
        // skips readdir's own "..", so it appears once.
        list->addItem(up, 0, true, 0);
        if (DIR* dir = opendir(p.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const core::string<char> name(entry->d_name);
                if (name == "." || name == "..")
                    continue;
                core::string<char> full(p);
                full.append(name);
                u32 size = 0;
                bool isDir;
                struct stat buf;
                // Sizes are 32-bit: a larger file counts as one stat could not describe.
                if (stat(full.c_str(), &buf) == 0 && static_cast<u64>(buf.st_size) <= 0xFFFFFFFFull) {
                    size = static_cast<u32>(buf.st_size);
                    isDir = S_ISDIR(buf.st_mode);
                } else {
                    // The size stays 0 here. stat follows symbolic links but d_type does not, so
                    // on this path a link to a directory is listed as a file.
                    isDir = entry->d_type == DT_DIR;
                }
                list->addItem(full, size, isDir, 0);
            }
            closedir(dir);
        }
    } else {
        core::string<char> here(p), up(p);
        here.append(".");
        up.append("..");
        list->addItem(here, 0, true, 0);
        list->addItem(up, 0, true, 0);
        // Only direct children are listed, recognised by having as many slashes as the directory.
        // For "maps/", which has one, "maps/a.dat" is taken and "maps/sub/b.dat", with two, is
        // not. A directory stored without its trailing slash, as addItem does it, counts as a
        // child too.
        u32 slashes = 0;
        for (u32 i = 0; i < p.size(); ++i)
            slashes += p[i] == '/';
        for (u32 a = 0; a < fileArchives.size(); ++a) {
            const IFileList* merge = fileArchives[a]->getFileList();
            for (u32 j = 0; j < merge->getFileCount(); ++j) {
                const core::string<char>& full = merge->getFullFileName(j);
                if (p.size() && !p.equalsPrefix(full, p.size()))
                    continue;
                u32 count = 0;
                for (u32 i = 0; i < full.size(); ++i)
                    count += full[i] == '/';
                if (count == slashes)
                    list->addItem(full, merge->getFileSize(j), merge->isDirectory(j), 0);
            }
        }
    }
    // findFile on the returned list searches by halves and depends on this order.
    list->sort();
    return list;
}

IFileList* CFileSystem::createEmptyFileList(const core::string<char>& path, bool ignoreCase, bool ignorePaths)
{
    return new CFileList(path, ignoreCase, ignorePaths);
}

EFileSystemType CFileSystem::setFileListSystem(EFileSystemType listType)
{
    const EFileSystemType previous = fileSystemType;
    fileSystemType = listType;
    // The old type lets a caller switch for one listing and then restore it; each type keeps its
    // own working directory meanwhile.
    return previous;
}

bool CFileSystem::existFile(const core::string<char>& filename) const
{
    const core::string<char> name = slashed(filename);
    for (u32 i = 0; i < fileArchives.size(); ++i)
        if (fileArchives[i]->getFileList()->findFile(name, false) != -1)
            return true;
    // access also accepts directories, and it resolves a relative name against the process's
    // directory, not the virtual one.
    return access(name.c_str(), F_OK) == 0;
}

} // namespace io
} // namespace eng
