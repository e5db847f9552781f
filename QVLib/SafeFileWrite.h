#pragma once

// Replacing a file without losing it on a failed write: the bytes go to a new
// file beside the target, every write and the close are checked, and only then
// the new file is renamed over the target. On any failure the target is as it
// was and the new file is removed. After the rename the folder is synced, so
// that the new file, not the old one, is there after a power cut.

#include "QVLib/qvstring.h"

#include <cstdint>
#include <string>

namespace qv {

// Makes the folder (one level) when it is missing, and writes the new entry to the disk. True
// when the folder exists afterwards; otherwise false with errno telling why (ENOTDIR when a file
// of that name is in the way).
bool MakeFolder(const qvstring& path);

// Writes the two parts (the second may be empty) as the whole new content of
// path. Throws qv::CFileException kind 2 when the new file cannot be made and
// kind 7 when a write, the close or the rename fails; its message ends with the
// system's reason ("File too large", "No space left on device", ...).
void WriteFileReplacing(const qvstring& path, const void* head, uint32_t headSize, const void* body,
                        uint32_t bodySize);

// Makes path as a new file holding the bytes; false, and nothing written, when a file (or a link)
// of that name exists. Throws qv::CFileException kind 2 when the file cannot be made and kind 7
// when a write or the close fails, after removing the new file; source and function name the
// caller in the exception.
bool WriteNewFile(const qvstring& path, const std::string& bytes, const qvchar* source, const qvchar* function);

} // namespace qv
