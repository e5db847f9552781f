#include "QVLib/SafeFileWrite.h"

#include "QVLib/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

const qvchar* const kSource = L"SafeFileWrite";

// The message ends with the system's reason for the error code (a full disk, a file-size limit,
// a folder that may not be written).
[[noreturn]] void Fail(const qvstring& path, EFileExceptionType kind, const qvchar* message, int error, int line)
{
    const qvstring text = qvstring(message) + L": " + StrToUnicode(std::strerror(error)) + L".";
    throw CFileException(path, kind, text, line, kSource, L"WriteFileReplacing", true);
}

// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a folder's entries to the disk, so that a new or renamed entry survives a power cut.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

bool MakeFolder(const qvstring& path)
{
    std::string folder = UnicodeToStr(path);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    if (mkdir(folder.c_str(), 0777) == 0) {
        SyncFolder(FolderOf(folder));
        return true;
    }
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    errno = error == EEXIST ? ENOTDIR : error;
    return false;
}

void WriteFileReplacing(const qvstring& path, const void* head, uint32_t headSize, const void* body,
                        uint32_t bodySize)
{
    const std::string target = UnicodeToStr(path);
    if (target.empty())
        Fail(path, FET_ACCESS_DENIED, L"File cannot be open for write", ENOENT, __LINE__);
    std::string temp = target + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0)
        Fail(path, FET_ACCESS_DENIED, L"File cannot be open for write", errno, __LINE__);
    // The new file takes the old file's permissions, or those of a plain new file.
    struct stat old {};
    mode_t mode = 0;
    if (stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        std::remove(temp.c_str());
        Fail(path, FET_ACCESS_DENIED, L"File cannot be open for write", error, __LINE__);
    }
    // The first failing step's error code is the reason.
    int error = 0;
    const auto check = [&error](bool done) {
        if (!done && error == 0)
            error = errno ? errno : EIO;
    };
    if (headSize)
        check(std::fwrite(head, 1, headSize, file) == headSize);
    if (!error && bodySize)
        check(std::fwrite(body, 1, bodySize, file) == bodySize);
    if (!error)
        check(std::fflush(file) == 0);
    if (!error)
        check(fsync(fileno(file)) == 0);
    check(std::fclose(file) == 0);
    if (error) {
        std::remove(temp.c_str());
        Fail(path, FET_OTHER, L"The file could not be written", error, __LINE__);
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        std::remove(temp.c_str());
        Fail(path, FET_OTHER, L"The new file could not replace the old one", renameError, __LINE__);
    }
    // The rename is an entry of the folder: without this the old file can come back after a
    // power cut, although the new one was reported written.
    SyncFolder(FolderOf(target));
}

bool WriteNewFile(const qvstring& path, const std::string& bytes, const qvchar* source, const qvchar* function)
{
    const std::string name = UnicodeToStr(path);
    const int fd = name.empty() ? -1 : open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (!name.empty() && errno == EEXIST)
            return false;
        throw CFileException(path, FET_ACCESS_DENIED, L"File cannot be open for write.", __LINE__, source, function,
                             true);
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (!(n < 0 && errno == EINTR))
            ok = false;
    }
    if (close(fd) != 0)
        ok = false;
    if (!ok) {
        unlink(name.c_str());
        throw CFileException(path, FET_OTHER, L"The file could not be written.", __LINE__, source, function, true);
    }
    return true;
}

} // namespace qv
