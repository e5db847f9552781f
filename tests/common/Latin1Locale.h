/*
 * Converts between wide characters and single bytes one to one, through a codecvt facet placed in
 * a copy of the classic locale. Code that takes its codecvt from that locale then gets the same
 * results on any machine.
 */
#pragma once

// A test locale whose 8-bit set is ISO 8859-1 (bytes are the code points),
// so that 8-bit conversions can be tested without installed locale data.

#include <locale>

namespace ktest {

class Latin1Codecvt : public std::codecvt<wchar_t, char, std::mbstate_t> {
protected:
    result do_out(state_type&, const wchar_t* from, const wchar_t* fromEnd, const wchar_t*& fromNext, char* to,
                  char* toEnd, char*& toNext) const override
    {
        for (; from != fromEnd && to != toEnd; ++from, ++to) {
            // The unsigned cast makes a negative wchar_t count as too large. On error both next
            // pointers stop at the offending character, so the caller knows how much was
            // converted.
            if (static_cast<unsigned>(*from) > 0xFF) {
                fromNext = from;
                toNext = to;
                return error;
            }
            *to = static_cast<char>(*from);
        }
        fromNext = from;
        toNext = to;
        // Input left over means the output buffer filled up first.
        return from == fromEnd ? ok : partial;
    }
    result do_in(state_type&, const char* from, const char* fromEnd, const char*& fromNext, wchar_t* to,
                 wchar_t* toEnd, wchar_t*& toNext) const override
    {
        // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0x00E9, not a
        // negative value.
        for (; from != fromEnd && to != toEnd; ++from, ++to)
            *to = static_cast<unsigned char>(*from);
        fromNext = from;
        toNext = to;
        return from == fromEnd ? ok : partial;
    }
    bool do_always_noconv() const noexcept override { return false; }
    // One byte per character, with no shift state.
    int do_encoding() const noexcept override { return 1; }
    int do_max_length() const noexcept override { return 1; }
};

// The locale owns the facet and deletes it with its last copy.
inline std::locale Latin1Locale() { return std::locale(std::locale::classic(), new Latin1Codecvt); }

} // namespace ktest
