/*
 * Checks the conversions between wide strings and UTF-8 or 16-bit units. The UTF-8 functions
 * append, which the leading "x" shows, while UTF16toUTF32 replaces the old text and takes an
 * explicit count.
 */
#include "QVLib/TextEncoding.h"

#include <gtest/gtest.h>

#include "common/Bytes.h"

namespace {

using ktest::Bytes;

TEST(TextEncodingTest, Utf8Encode)
{
    struct Row {
        qvstring text;
        std::string bytes;
    } rows[] = {
        {L"A", "A"},
        {L"\u00E9", Bytes({0xC3, 0xA9})},
        {L"\u20AC", Bytes({0xE2, 0x82, 0xAC})},
        {qvstring(1, static_cast<qvchar>(0x1F600)), ""},
        {L"a\u07FFb", Bytes({'a', 0xDF, 0xBF, 'b'})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.bytes));
        std::string out = "x";
        // Characters above 16 bits produce no bytes.
        qv::UTF8Encode(r.text.c_str(), out);
        EXPECT_EQ("x" + r.bytes, out);
    }
}

// Continuation bytes are not verified: 0xC1 0x81 gives (1 << 6) | 1, the letter A. In a cut
// sequence the terminating zero supplies the missing bits, so 0xE2 0x82 becomes U+2080.
TEST(TextEncodingTest, Utf8Decode)
{
    struct Row {
        std::string bytes;
        qvstring text;
    } rows[] = {
        {Bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC}), L"\u00E9\u20AC"},
        // A four-byte sequence is taken as three bytes and a stray one.
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), L"\u07D8\u0080"},
        {Bytes({0xC0, 0x80}), L""},
        {Bytes({0xC1, 0x81}), L"A"},
        {Bytes({0xE2, 0x82}), L"\u2080"},
        {Bytes({0xC3}), qvstring(1, static_cast<qvchar>(0xC0))},
        {"plain", L"plain"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.bytes));
        qvstring out = L"x";
        qv::UTF8Decode(r.bytes.c_str(), out);
        EXPECT_EQ(L"x" + r.text, out);
    }
}

TEST(TextEncodingTest, SixteenBitUnits)
{
    const int32_t wide[] = {0xE9, 0x8000, 0x1F600};
    uint16_t units[3] = {1, 1, 1};
    qv::UTF32toUTF16(wide, units, 3);
    EXPECT_EQ(0xE9, units[0]);
    EXPECT_EQ(0x8000, units[1]);
    EXPECT_EQ(0, units[2]);

    uint16_t one = 7;
    // Even with a count of 0 one zero unit is written, so the target needs room for it.
    qv::UTF32toUTF16(wide, &one, 0);
    EXPECT_EQ(0, one);

    const uint16_t in[] = {0x41, 0x8000, 0xFFFF};
    qvstring out = L"long old text";
    qv::UTF16toUTF32(in, out, 3);
    EXPECT_EQ(qvstring(L"A\u8000\uFFFF"), out);
}

} // namespace
