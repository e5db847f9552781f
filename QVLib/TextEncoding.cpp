/*
 * Converts between 32-bit wide characters and either UTF-8 bytes or 16-bit units. The UTF-8 pair
 * appends to its output and works on zero-terminated text, while the 16-bit pair works by count
 * and keeps one unit per character, without surrogate pairs.
 */
#include "QVLib/TextEncoding.h"

#include <cstring>
#include <cwchar>

namespace qv {

void UTF8Encode(const qvchar* text, std::string& out)
{
    const size_t len = std::wcslen(text);
    out.reserve(out.size() + len * 2);
    for (size_t i = 0; i < len; ++i) {
        const int32_t c = static_cast<int32_t>(text[i]);
        const uint32_t u = static_cast<uint32_t>(c);
        if (c <= 0x7F) {
            out += static_cast<char>(u & 0xFFu);
        } else if (c <= 0x7FF) {
            out += static_cast<char>(0xC0u | (u >> 6));
            out += static_cast<char>(0x80u | (u & 0x3Fu));
        } else if (c <= 0xFFFF) {
            // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out += static_cast<char>(0xE0u | (u >> 12));
            out += static_cast<char>(0x80u | ((u >> 6) & 0x3Fu));
            out += static_cast<char>(0x80u | (u & 0x3Fu));
        }
    }
}

void UTF8Decode(const char* text, qvstring& out)
{
    const size_t len = std::strlen(text);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    // Bytes beyond the end count as 0.
    auto at = [&](size_t i) -> uint32_t { return i < len ? b[i] : 0u; };
    out.reserve(out.size() + len);
    size_t i = 0;
    while (i < len) {
        const uint32_t lead = b[i];
        uint32_t c;
        if (lead >= 0xE0) {
            // A sequence cut off by the end is completed with zero bits: E2 82 alone gives U+2080,
            // and i then passes len and ends the loop.
            c = ((lead & 0x0Fu) << 12) | ((at(i + 1) & 0x3Fu) << 6) | (at(i + 2) & 0x3Fu);
            i += 3;
        } else if (lead >= 0xC0) {
            // C3 B3 gives (3 << 6) | 0x33 = U+00F3.
            c = ((lead & 0x1Fu) << 6) | (at(i + 1) & 0x3Fu);
            i += 2;
        } else {
            c = lead;
            i += 1;
        }
        if (c != 0)
            out += static_cast<qvchar>(c);
    }
}

void UTF32toUTF16(const int32_t* src, uint16_t* dst, unsigned count)
{
    if (count == 0) {
        // dst needs room for one unit even when count is 0.
        dst[0] = 0;
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t u = static_cast<uint32_t>(src[i]);
        // Writing 0 instead of skipping keeps the units in step with the count SerializeString has
        // stored.
        dst[i] = u <= 0xFFFFu ? static_cast<uint16_t>(u) : 0;
    }
}

void UTF16toUTF32(const uint16_t* src, qvstring& out, unsigned count)
{
    out.resize(count);
    for (unsigned i = 0; i < count; ++i)
        out[i] = static_cast<qvchar>(src[i]);
}

} // namespace qv
