#pragma once

// Text encodings of files and of the serialization stream, and the
// conversions between wide text and UTF-8 or 16-bit units.

#include "QVLib/qvstring.h"

#include <cstdint>
#include <string>

namespace qv {

enum ECharEncoding {
    CE_DETECT = 0, // from the byte-order mark; reading only, with the mark expected
    CE_ANSI = 1,   // the working locale's 8-bit set
    CE_UTF8 = 2,   // UTF-8 of up to three bytes per character; mark EF BB BF
    CE_UTF16 = 3,  // files: mark FF FE and 4-byte units; stream: 16-bit units
    CE_NONE = 4,   // no form of its own
};

// Appends the UTF-8 form of text to out; characters above U+FFFF are dropped.
void UTF8Encode(const qvchar* text, std::string& out);
// Appends the characters of a UTF-8 text to out; never fails, zeros are skipped.
void UTF8Decode(const char* text, qvstring& out);
// Writes count 16-bit units (0 for values above 0xFFFF); with count 0 one zero unit.
void UTF32toUTF16(const int32_t* src, uint16_t* dst, unsigned count);
// out becomes count characters, one per unit.
void UTF16toUTF32(const uint16_t* src, qvstring& out, unsigned count);

} // namespace qv
