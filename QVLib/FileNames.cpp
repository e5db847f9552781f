/*
 * Cuts, cleans and checks wide path text, and asks the disk about files through the C library and
 * POSIX calls. The text functions accept both slash kinds as separators. The disk functions turn a
 * null name into an empty one before narrowing it and report failure by their return value.
 * ListDir puts the private helpers together: an entry is listed when IsDirectory or the glob test
 * accepts it.
 */
#include "QVLib/FileNames.h"

#include <cctype>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

namespace qv {

namespace {

bool IsSeparator(qvchar c) { return c == L'/' || c == L'\\'; }

bool IsForbidden(qvchar c)
{
    switch (c) {
    case L'/': case L'\\': case L':': case L'*': case L'?':
    case L'"': case L'<': case L'>': case L'|':
        return true;
    default:
        return false;
    }
}

// Glob match of '*' and '?' against a name.
bool Matches(const qvchar* pattern, const qvchar* name)
{
    // On a mismatch the match goes back to the last '*', which then takes one more character of
    // the name; earlier stars need no second try. For "*.ini" against "a.b.ini" the first dot
    // matches, 'b' fails against 'i', and the star grows until the second dot starts a full match.
    const qvchar* star = nullptr;
    const qvchar* resume = nullptr;
    while (*name) {
        if (*pattern == L'?' || (*pattern != L'*' && *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (*pattern == L'*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, and the stars that remain may stand for nothing.
    while (*pattern == L'*')
        ++pattern;
    return *pattern == 0;
}

bool IsDirectory(const qvchar* directory, const dirent* entry)
{
    // Some file systems do not fill in the type, and then stat has to answer.
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat st;
    const std::string full = UnicodeToStr(slash(directory)) + entry->d_name;
    return stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

qvstring GetFileTitleExt(const qvstring& path)
{
    const size_t pos = path.find_last_of(L"/\\");
    return pos == qvstring::npos ? path : path.substr(pos + 1);
}

qvstring GetFileTitleNoExt(const qvstring& name)
{
    // The search covers the whole string, so pass a name without folders: "a.b/c" would give "a".
    const size_t pos = name.rfind(L'.');
    return pos == qvstring::npos ? name : name.substr(0, pos);
}

qvstring GetFilePath(const qvstring& path)
{
    if (is_string_empty(path.c_str()))
        return qvstring();
    const size_t pos = path.find_last_of(L"/\\");
    return pos == qvstring::npos ? qvstring() : path.substr(0, pos + 1);
}

qvstring NormalizePath(const qvstring& path)
{
    qvstring out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const qvchar c = path[i];
        if (c == L'"')
            continue;
        if (IsSeparator(c)) {
            // Looks at the source text, not at out, so a run keeps just its first separator:
            // "/data//a\b" becomes "data/a/b".
            if (i == 0 || IsSeparator(path[i - 1]))
                continue;
            out += L'/';
        } else {
            out += c;
        }
    }
    return out;
}

qvstring NormalizeFileName(const qvstring& name)
{
    qvstring out = name;
    for (qvchar& c : out)
        if (IsForbidden(c))
            c = L'_';
    return out;
}

bool IsValidFileName(const qvstring& name)
{
    if (name.empty())
        return false;
    for (qvchar c : name)
        if (IsForbidden(c))
            return false;
    return true;
}

uint32_t FileSize(const qvchar* name)
{
    std::FILE* f = std::fopen(UnicodeToStr(name ? name : L"").c_str(), "rb");
    if (!f)
        return 0;
    // A directory opens too, and its end lies at LONG_MAX: only plain files have a size.
    struct stat st;
    long size = 0;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    // Covers a failed ftell, which gives -1, as well as an empty file.
    if (size <= 0)
        return 0;
    return static_cast<unsigned long>(size) > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

bool FileExists(const qvchar* name)
{
    // Existing means that it opens for reading, so a file the process may not read gives false.
    std::FILE* f = std::fopen(UnicodeToStr(name ? name : L"").c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool RemoveFile(const qvchar* name)
{
    return std::remove(UnicodeToStr(name ? name : L"").c_str()) == 0;
}

bool ListDir(const qvchar* directory, std::vector<qvstring>& out, const qvchar* pattern)
{
    DIR* dir = opendir(UnicodeToStr(directory ? directory : L"").c_str());
    if (!dir)
        return false;
    const qvchar* glob = (pattern && *pattern) ? pattern : L"*";
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const qvstring wide = StrToUnicode(name);
        if (IsDirectory(directory, entry) || Matches(glob, wide.c_str()))
            out.push_back(wide);
    }
    closedir(dir);
    return true;
}

} // namespace qv
