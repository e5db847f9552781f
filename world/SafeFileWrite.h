#pragma once

// Replacing a file without losing it on a failed write: the bytes go to a new
// file beside the target, every write and the close are checked, and only then
// the new file is renamed over the target. On any failure the target is as it
// was and the new file is removed.

#include "QVLib/qvstring.h"

#include <cstdint>

// Writes the two parts (the second may be empty) as the whole new content of
// path. Throws qv::CFileException kind 2 when the new file cannot be made and
// kind 7 when a write, the close or the rename fails.
void WriteFileReplacing(const qvstring& path, const void* head, uint32_t headSize, const void* body,
                        uint32_t bodySize);
