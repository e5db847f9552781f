#pragma once

// File-name functions (text only) and disk queries. The disk queries take a
// wide C string, narrow it with UnicodeToStr and go through the C library.
// Nothing here keeps state or throws.

#include "QVLib/qvstring.h"

#include <cstdint>
#include <vector>

namespace qv {

// The part after the last '/' or '\\'; the whole path without one.
qvstring GetFileTitleExt(const qvstring& path);
// The part before the last '.'; the whole name without one.
qvstring GetFileTitleNoExt(const qvstring& name);
// The path up to and including its last separator; "" for a blank path.
qvstring GetFilePath(const qvstring& path);
// Drops '"', turns separators into single '/', drops a leading one.
qvstring NormalizePath(const qvstring& path);
// Replaces each of / \ : * ? " < > | by '_'.
qvstring NormalizeFileName(const qvstring& name);
bool IsValidFileName(const qvstring& name);

// Size in bytes; 0 when the file cannot be opened or is not a plain file
// (a directory); sizes beyond 32 bits give 4294967295.
uint32_t FileSize(const qvchar* name);
bool FileExists(const qvchar* name);
bool RemoveFile(const qvchar* name);
// Appends the directory's entries except "." and "..", in the system's order:
// every subdirectory, and the files whose names match the pattern ('*' any
// run, '?' one character, case-sensitive; a null or empty pattern matches all).
// False, with out unchanged, when the directory cannot be opened.
bool ListDir(const qvchar* directory, std::vector<qvstring>& out, const qvchar* pattern);

} // namespace qv
