/*
 * Stores file entries under normalised names and finds them again by binary search. addItem
 * appends without keeping any order, so sort has to run after the last addItem and before
 * findFile.
 */
#include "engine/CFileList.h"

namespace eng {
namespace io {

const core::string<char> emptyFileListEntry;

namespace {

// '\' becomes '/'; a trailing '/' is removed and marks a directory.
void normaliseName(core::string<char>& name, bool& isDir)
{
    name.replaceChar('\\', '/');
    if (name.lastChar() == '/') {
        isDir = true;
        // The new terminator cuts off the slash and recount brings the stored length in line:
        // "maps/" becomes "maps" with isDir set.
        name[name.size() - 1] = 0;
        name.recount();
    }
}

} // namespace

CFileList::CFileList(const core::string<char>& p, bool ignoreCase_, bool ignorePaths_)
    : ignorePaths(ignorePaths_), ignoreCase(ignoreCase_), path(p)
{
    path.replaceChar('\\', '/');
}

CFileList::~CFileList()
{
    files.clear();
}

u32 CFileList::getFileCount() const
{
    return files.size();
}

const core::string<char>& CFileList::getFileName(u32 index) const
{
    return index < files.size() ? files[index].name : emptyFileListEntry;
}

const core::string<char>& CFileList::getFullFileName(u32 index) const
{
    return index < files.size() ? files[index].fullName : emptyFileListEntry;
}

u32 CFileList::getFileSize(u32 index) const
{
    return index < files.size() ? files[index].size : 0;
}

u32 CFileList::getID(u32 index) const
{
    return index < files.size() ? files[index].id : 0;
}

bool CFileList::isDirectory(u32 index) const
{
    return index < files.size() ? files[index].isDir : false;
}

const core::string<char>& CFileList::getPath() const
{
    return path;
}

u32 CFileList::addItem(const core::string<char>& fullPath, u32 size, bool isDirectory, u32 id)
{
    SFileListEntry entry;
    entry.name = fullPath;
    entry.size = size;
    entry.id = id;
    entry.isDir = isDirectory;
    normaliseName(entry.name, entry.isDir);
    if (ignoreCase)
        entry.name.toLowerAscii();
    // The full name is taken before the directory is stripped. With ignoreCase set, "Data\Maps\"
    // gives the full name "data/maps", the name "maps" and a directory entry.
    entry.fullName = entry.name;
    core::stripDirectory(entry.name);
    if (ignorePaths)
        entry.fullName = entry.name;
    files.pushBack(entry);
    // This index holds only until sort moves the entries.
    return files.size() - 1;
}

void CFileList::sort()
{
    files.sort();
}

s32 CFileList::findFile(const core::string<char>& filename, bool isFolder) const
{
    SFileListEntry entry;
    entry.fullName = filename;
    entry.isDir = isFolder;
    // The sought name goes through the same steps as in addItem, or equal files would not match. A
    // trailing slash asks for a directory even when isFolder is false.
    normaliseName(entry.fullName, entry.isDir);
    if (ignoreCase)
        entry.fullName.toLowerAscii();
    if (ignorePaths)
        core::stripDirectory(entry.fullName);
    return files.binarySearch(entry);
}

} // namespace io
} // namespace eng
