/*
 * Checks reading and writing through CVirtualFileRead and CVirtualFileWrite, both on disk and in
 * memory, and the exceptions they throw. Text passes through three things tested here: the rules
 * for encoding and mark, the mark itself, and the conversion of characters, which for 8-bit text
 * uses the shared locale in StringSettings. Tests that change this locale reset it, since other
 * tests read it too. Disk files have to be opened before use and closed before their bytes are
 * compared.
 */
#include "QVLib/CDate.h"
#include "QVLib/Files.h"
#include "QVLib/StringSettings.h"

#include "common/Bytes.h"
#include "common/Latin1Locale.h"

#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>

namespace {

using ktest::Bytes;

// Message of the exception that f throws, or "" when it throws none.
template <typename F> qvstring ThrownMessage(F f)
{
    // Catching the base class by reference also covers file exceptions and keeps their own
    // message. Any other type passes through and fails the test.
    try {
        f();
    } catch (const qv::CException& e) {
        return e.GetShortMessage();
    }
    return L"";
}

TEST(FilesTest, OpenErrors)
{
    ktest::ScratchDir dir;
    try {
        qv::CVirtualFileRead f;
        f.Open(L"Data/x.ini");
        FAIL() << "no exception";
    } catch (const qv::CFileException& e) {
        EXPECT_EQ(qv::FET_NOT_FOUND, e.GetType());
        EXPECT_EQ(L"Data/x.ini", e.GetFileName());
        EXPECT_EQ(L"File not found (Data/x.ini)", e.GetShortMessage());
        const qvstring full = e.GetMesage();
        // The line number is left out of the comparison, so the code in Files can move; the last
        // three characters are checked separately.
        EXPECT_EQ(0u, full.find(L"File not found (Data/x.ini)\r\nSource file: Files\r\nFunction: Open\r\nLine: "));
        EXPECT_EQ(L".\r\n", full.substr(full.size() - 3));
    }
    try {
        qv::CVirtualFileWrite f;
        f.Open(L"Save/a.sav");
        FAIL() << "no exception";
    } catch (const qv::CException& e) {
        // The missing directory shows up as denied access when writing, not as a file not found.
        // The details follow the short message with no separator between them.
        EXPECT_EQ(0u, e.GetMesage().find(L"Access to file denied (Save/a.sav)Details: File cannot be open for "
                                         L"write.\r\nSource file: Files\r\nFunction: Open\r\nLine: "));
    }
}

TEST(FilesTest, FileExceptionKinds)
{
    const qvchar* texts[] = {L"File not found", L"Access to file denied", L"Insufficient file rights",
                             L"File already exists", L"Invalid file content", L"Invalid file version",
                             L"Other error"};
    // Kinds count from 1 and the array from 0, hence the index kind - 1: kind 5 takes texts[4],
    // the invalid content message.
    for (int kind = 1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        const qv::CFileException e(L"f", static_cast<qv::EFileExceptionType>(kind), L"m", 3, L"Src", L"Fn", true);
        EXPECT_EQ(qvstring(texts[kind - 1]) + L" (f)", e.GetShortMessage());
        EXPECT_EQ(e.GetShortMessage() + L"Details: m\r\nSource file: Src\r\nFunction: Fn\r\nLine: 3.\r\n",
                  e.GetMesage());
    }
    // A kind outside 1 to 7 has no text of its own, so the message given to the constructor
    // becomes the short message. The file name is then missing and the full text ends right after
    // the line number.
    const qv::CFileException other(L"f", static_cast<qv::EFileExceptionType>(9), L"m", 3, L"Src", L"Fn", true);
    EXPECT_EQ(L"m", other.GetShortMessage());
    EXPECT_EQ(L"Details: m\r\nSource file: Src\r\nFunction: Fn\r\nLine: 3", other.GetMesage());
}

struct ReadRow {
    const char* what;
    std::string bytes;
    qv::ECharEncoding encoding;
    bool mark;
    // Content of the string before the call, which shows whether reading replaces it or appends to
    // it.
    qvstring before;
    qvstring text;    // expected text
    // When empty, the read must succeed and text is compared; otherwise only the message is
    // checked.
    qvstring error;   // expected short message, when it throws
};

TEST(FilesTest, ReadText)
{
    // The wide form is the mark FF FE followed by four little-endian bytes per character, so ab
    // takes 2 + 8 = 10 bytes.
    const std::string abWide = Bytes({0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0, 0, 0});
    const ReadRow rows[] = {
        {"one byte detected as 8-bit", "A", qv::CE_DETECT, true, L"old", L"A", L""},
        {"big endian", Bytes({0xFE, 0xFF, 0, 'a'}), qv::CE_DETECT, true, L"", L"",
         L"t.txt: Big Endian is not supported"},
        {"no mark: all 8-bit", Bytes({0xFE, 0x41, 0x42}), qv::CE_DETECT, true, L"",
         qvstring(1, static_cast<qvchar>(0xFE)) + L"AB", L""},
        {"two bytes, no mark", "hi", qv::CE_DETECT, true, L"", L"hi", L""},
        {"wide detected", abWide, qv::CE_DETECT, true, L"old", L"ab", L""},
        {"wide stray byte", abWide + "\x07", qv::CE_DETECT, true, L"", L"ab", L""},
        {"wide with zero unit", abWide + Bytes({0, 0, 0, 0, 'c', 0, 0, 0}), qv::CE_DETECT, true, L"", L"ab", L""},
        {"wide asked", abWide, qv::CE_UTF16, true, L"old", L"ab", L""},
        {"utf8 detected appends", Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}), qv::CE_DETECT, true, L"x", L"x\u00E9", L""},
        {"utf8 asked skips mark", Bytes({0xEF, 0xBB, 0xBF, 'o', 'k'}), qv::CE_UTF8, true, L"x", L"xok", L""},
        {"utf8 without mark flag", Bytes({0xEF, 0xBB, 0xBF, 'o'}), qv::CE_UTF8, false, L"", L"\uFEFFo", L""},
        {"8-bit stops at zero", std::string("ab\0cd", 5), qv::CE_ANSI, false, L"old", L"ab", L""},
        {"8-bit replaces", "new", qv::CE_ANSI, true, L"old", L"new", L""},
        {"other encoding reads nothing", "abc", qv::CE_NONE, false, L"kept", L"kept", L""},
        {"utf8 mark on 2 bytes", "ab", qv::CE_UTF8, true, L"", L"", L"Invalid file content (t.txt)"},
        {"utf16 without mark", abWide, qv::CE_UTF16, false, L"", L"", L"Invalid file content (t.txt)"},
        {"detect without mark", abWide, qv::CE_DETECT, false, L"", L"", L"Invalid file content (t.txt)"},
        {"utf16 of one byte", "a", qv::CE_UTF16, true, L"", L"", L"Invalid file content (t.txt)"},
        {"utf8 wrong mark", "abcd", qv::CE_UTF8, true, L"", L"", L"Invalid file content (t.txt)"},
        {"utf16 wrong mark", Bytes({0xFE, 0xFF, 'a', 0, 0, 0}), qv::CE_UTF16, true, L"", L"",
         L"Invalid file content (t.txt)"},
    };
    ktest::ScratchDir dir;
    // Gives bytes above 0x7F a fixed meaning, so that 0xFE in the third row decodes to the
    // character with the same number.
    qv::StringSettings::Instance.SetLocale(ktest::Latin1Locale());
    for (const ReadRow& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row rewrites the same file, so the expected messages can all name t.txt.
        ASSERT_TRUE(ktest::WriteBytes("t.txt", r.bytes));
        qv::CVirtualFileRead f(false, 1024);
        f.Open(L"t.txt");
        qvstring text = r.before;
        const qvstring error = ThrownMessage([&] { f.ReadText(text, r.encoding, r.mark); });
        EXPECT_EQ(r.error, error);
        if (r.error.empty()) {
            EXPECT_EQ(r.text, text);
        }
    }
    qv::StringSettings::Instance.SetLocale();
}

// An 8-bit set of ASCII only: bytes above 0x7F do not decode.
class CAsciiCodecvt : public std::codecvt<wchar_t, char, std::mbstate_t> {
protected:
    // Widens bytes until the first one above 0x7F and reports through fromNext and toNext how far
    // it got. For the bytes a, E9, b it writes a, stops at E9 and returns error because input is
    // left over.
    result do_in(state_type&, const char* from, const char* fromEnd, const char*& fromNext, wchar_t* to,
                 wchar_t* toEnd, wchar_t*& toNext) const override
    {
        for (; from != fromEnd && to != toEnd && static_cast<unsigned char>(*from) < 0x80; ++from, ++to)
            *to = *from;
        fromNext = from;
        toNext = to;
        return from == fromEnd ? ok : error;
    }
    // Tells callers that the bytes need converting; with true they could skip do_in and the
    // refusal would never happen.
    bool do_always_noconv() const noexcept override { return false; }
};

TEST(FilesTest, EightBitTextTheLocaleCannotDecodeIsRefused)
{
    ktest::ScratchDir dir;
    // The literal is split because b is a hex digit: written in one piece, \xE9b would be read as
    // a single escape.
    ASSERT_TRUE(ktest::WriteBytes("t.txt", "a\xE9" "b"));
    // The new facet replaces the classic locale's own one for wchar_t and char. The locale counts
    // references to it and deletes it, so no delete is needed here.
    qv::StringSettings::Instance.SetLocale(std::locale(std::locale::classic(), new CAsciiCodecvt));
    qv::CVirtualFileRead f;
    f.Open(L"t.txt");
    qvstring text = L"old";
    const qvstring error = ThrownMessage([&] { f.ReadText(text, qv::CE_ANSI, false); });
    // Reset before the checks, so that a failure cannot leave the locale behind for other tests.
    qv::StringSettings::Instance.SetLocale();
    EXPECT_EQ(L"Invalid file content (t.txt)", error);
    // The decoding must succeed before the string is touched, unlike a plain replace that would
    // already have lost the old text.
    EXPECT_EQ(L"old", text);
}

TEST(FilesTest, ReadTextOfADirectoryIsEmpty)
{
    ktest::ScratchDir dir;
    ASSERT_EQ(0, mkdir("sub", 0755));
    qv::CVirtualFileRead f;
    f.Open(L"sub");
    qvstring text = L"old";
    // The directory opens without an error and reads like an empty file, so the old text is
    // replaced by nothing.
    f.ReadText(text, qv::CE_ANSI, false);
    EXPECT_EQ(L"", text);
}

TEST(FilesTest, WriteText)
{
    // Wide text needs its mark, and detection makes no sense for writing, so both are refused
    // before a byte goes out. CE_NONE succeeds but writes nothing, not even a mark.
    struct Row {
        qv::ECharEncoding encoding;
        bool mark;
        std::string bytes;
        qvstring error;
    } rows[] = {
        {qv::CE_UTF16, true, Bytes({0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0, 0, 0}), L""},
        {qv::CE_UTF8, true, Bytes({0xEF, 0xBB, 0xBF, 'a', 'b'}), L""},
        {qv::CE_UTF8, false, "ab", L""},
        {qv::CE_ANSI, false, "ab", L""},
        {qv::CE_NONE, true, "", L""},
        {qv::CE_DETECT, true, "", L"Invalid file content (w.txt)"},
        {qv::CE_UTF16, false, "", L"Invalid file content (w.txt)"},
    };
    ktest::ScratchDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.encoding << " " << r.mark);
        {
            qv::CVirtualFileWrite f;
            // Opening must empty the file, since rows that expect no bytes come after rows that
            // wrote some.
            f.Open(L"w.txt");
            EXPECT_EQ(r.error, ThrownMessage([&] { f.WriteText(L"ab", r.encoding, r.mark); }));
            // Bytes may still be buffered until Close, and the file is read back right after this
            // block.
            f.Close();
        }
        EXPECT_EQ(r.bytes, ktest::ReadBytes("w.txt"));
    }

    // A character without an 8-bit form would turn the whole text into nothing.
    qv::StringSettings::Instance.SetLocale(ktest::Latin1Locale());
    {
        qv::CVirtualFileWrite f;
        f.Open(L"w.txt");
        // The euro sign has no place in Latin-1. The refusal must leave nothing in the file and
        // keep it usable, because the next write goes to the same open file and its three bytes
        // are all that is expected.
        EXPECT_EQ(L"Invalid file content (w.txt)",
                  ThrownMessage([&] { f.WriteText(L"a\u20ACb", qv::CE_ANSI, false); }));
        f.WriteText(L"a\u00E9b", qv::CE_ANSI, false);
        f.Close();
    }
    qv::StringSettings::Instance.SetLocale();
    EXPECT_EQ(Bytes({'a', 0xE9, 'b'}), ktest::ReadBytes("w.txt"));
}

TEST(FilesTest, WideTextRoundTrip)
{
    ktest::ScratchDir dir;
    // The last character lies above 0xFFFF, so it comes back only if each unit keeps more than 16
    // bits.
    const qvstring text = qvstring(L"Za\u017C\u00F3\u0142\u0107 ") + static_cast<qvchar>(0x1F600);
    {
        qv::CVirtualFileWrite f;
        f.Open(L"r.txt");
        f.WriteText(text, qv::CE_UTF16, true);
        f.Close();
    }
    qv::CVirtualFileRead f;
    f.Open(L"r.txt");
    qvstring back;
    f.ReadText(back, qv::CE_DETECT, true);
    EXPECT_EQ(text, back);
}

TEST(FilesTest, EncodingValidatorRules)
{
    ktest::ScratchDir dir;
    // The two sizes sit on either side of the UTF-8 limit: its mark needs 3 bytes, that of UTF-16
    // only 2.
    ASSERT_TRUE(ktest::WriteBytes("two", "ab"));
    ASSERT_TRUE(ktest::WriteBytes("three", "abc"));
    // Check looks at the size and not at the content: the file two holds ab, which is no mark, and
    // still passes for UTF-16. A missing file counts as size 0 and fails only where a mark has to
    // be read. The other rules depend on the mode, encoding and flag alone.
    struct Row {
        const qvchar* file;
        bool reading;
        qv::ECharEncoding encoding;
        bool mark;
        const qvchar* error;
    } rows[] = {
        {L"two", true, qv::CE_UTF8, true, L"Invalid BOM"},
        {L"three", true, qv::CE_UTF8, true, L""},
        {L"missing", true, qv::CE_UTF16, true, L"Invalid BOM"},
        {L"two", true, qv::CE_UTF16, true, L""},
        {L"two", false, qv::CE_DETECT, true, L"Autodetection makes no sense for write mode"},
        {L"two", true, qv::CE_DETECT, false, L"Autodetection without BOM is not supported"},
        {L"two", false, qv::CE_UTF16, false, L"BOM must be always present for UTF-16"},
        {L"two", true, qv::CE_UTF16, false, L"BOM must be always present for UTF-16"},
        {L"missing", false, qv::CE_UTF8, false, L""},
        {L"missing", true, qv::CE_UTF8, false, L""},
        {L"missing", true, qv::CE_ANSI, true, L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.file << " " << r.reading << " " << r.encoding << " " << r.mark);
        try {
            qv::CEncodingValidator().Check(r.file, r.reading, r.encoding, r.mark);
            // Reached only when Check did not throw, so a row that expects an error fails here.
            EXPECT_STREQ(L"", r.error);
        } catch (const qv::CFileException& e) {
            EXPECT_EQ(qv::FET_INVALID_CONTENT, e.GetType());
            // The text between Details and the line end must be exactly the expected one, not just
            // contain it.
            EXPECT_NE(qvstring::npos, e.GetMesage().find(qvstring(L"Details: ") + r.error + L"\r\n"));
            EXPECT_NE(qvstring::npos, e.GetMesage().find(L"Function: Check"));
        }
    }
}

TEST(FilesTest, MemoryFiles)
{
    // A file in memory with room for 16 bytes at first. The second block needs 10 + 10 = 20, so
    // the limit grows to just that.
    qv::CVirtualFileWrite w(true, 16);
    const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(10u, w.Write(ten, 10));
    EXPECT_EQ(16u, w.GetLimit());
    EXPECT_EQ(10u, w.Write(ten, 10));
    EXPECT_EQ(20u, w.GetSize());
    EXPECT_EQ(20u, w.GetLimit());
    // Index 19 is the last byte of the second block, which shows that it was placed behind the
    // first.
    EXPECT_EQ(9, w.AccessBuffer()[19]);
    EXPECT_FALSE(w.Seek(0, qv::FOO_BEGIN));
    // Memory files cannot seek and report position 0, even after 20 bytes were written.
    EXPECT_EQ(0u, w.GetPos());
    EXPECT_EQ(L"This method does not support virtual files",
              ThrownMessage([&] { w.WriteText(L"x", qv::CE_UTF8, false); }));
    w.Flush();
    w.Close();
    // Closing keeps the buffer's size, so the result can still be taken afterwards.
    EXPECT_EQ(20u, w.GetSize());

    qv::CVirtualFileRead empty(true, 0);
    char out[8] = {};
    EXPECT_EQ(L"Virtual File System: buffer is empty.", ThrownMessage([&] { empty.Read(out, 1); }));

    qv::CVirtualFileRead r(true, 0);
    r.FillBuffer("wxyz", 4);
    EXPECT_EQ(3u, r.Read(out, 3));
    EXPECT_EQ("wxy", std::string(out, 3));
    // Asking for 2 bytes when 1 is left throws instead of giving a short read. The position does
    // not move, so the last byte can still be read below.
    EXPECT_EQ(L"Virtual File System: overflow.", ThrownMessage([&] { r.Read(out, 2); }));
    // For a reader in memory the size is the number of bytes read so far, 3 of the 4 in the
    // buffer.
    EXPECT_EQ(3u, r.GetSize());
    EXPECT_EQ(1u, r.Read(out, 1));
    EXPECT_EQ('z', out[0]);
    qvstring text;
    EXPECT_EQ(L"This method does not support virtual files",
              ThrownMessage([&] { r.ReadText(text, qv::CE_ANSI, false); }));
}

TEST(FilesTest, DiskFiles)
{
    ktest::ScratchDir dir;
    qv::CVirtualFileRead notOpen;
    char out[16] = {};
    // Using a file that was never opened is an exception for reading, rewinding and writing alike.
    EXPECT_EQ(L"Virtual File System: file not ready.", ThrownMessage([&] { notOpen.Read(out, 1); }));
    EXPECT_EQ(L"Virtual File System: file not ready.", ThrownMessage([&] { notOpen.Rewind(); }));
    qv::CVirtualFileWrite notOpenW;
    EXPECT_EQ(L"Virtual File System: file not ready.", ThrownMessage([&] { notOpenW.Write(out, 1); }));

    {
        qv::CVirtualFileWrite w(false, 1024);
        w.Open(L"d.bin");
        EXPECT_EQ(6u, w.Write("abcdef", 6));
        // The size is not kept for files on disk, so it stays 0 after 6 bytes; FileSize is the way
        // to ask for it.
        EXPECT_EQ(0u, w.GetSize());
        w.Close();
    }
    qv::CVirtualFileRead r;
    r.Open(L"d.bin");
    EXPECT_EQ(L"d.bin", r.GetName());
    EXPECT_TRUE(r.Seek(2, qv::FOO_BEGIN));
    EXPECT_EQ(2u, r.GetPos());
    // Moves from 2 to 3, which leaves d, e and f to read.
    EXPECT_TRUE(r.Seek(1, qv::FOO_CURRENT));
    EXPECT_EQ(3u, r.Read(out, 16)); // a short read is no error
    EXPECT_EQ("def", std::string(out, 3));
    r.Rewind();
    EXPECT_EQ(6u, r.Read(out, 16));
    // At the end of a disk file a read gives 0 and does not throw, unlike a file in memory.
    EXPECT_EQ(0u, r.Read(out, 16));
}

TEST(FilesTest, WriteErrorsAreReported)
{
    // /dev/full accepts the open and fails every write with "no space".
    struct stat st;
    if (stat("/dev/full", &st) != 0)
        GTEST_SKIP() << "no /dev/full";
    {
        qv::CVirtualFileWrite w;
        w.Open(L"/dev/full");
        w.Write("abc", 3); // buffered by the C library
        // The three bytes fit in the buffer, so Write cannot notice the full disk and the error
        // appears when Close flushes them. Code that skips Close would not learn of the loss.
        try {
            w.Close();
            ADD_FAILURE() << "close of a full disk reported success";
        } catch (const qv::CFileException& e) {
            EXPECT_EQ(qv::FET_OTHER, e.GetType());
            EXPECT_EQ(L"/dev/full", e.GetFileName());
        }
    }
    {
        qv::CVirtualFileWrite w;
        w.Open(L"/dev/full");
        // One mebibyte, 1048576 bytes, is meant to be more than the buffer holds, so the device is
        // reached and Write itself has to report the error.
        const std::string big(1 << 20, 'x');
        EXPECT_THROW(w.Write(big.data(), static_cast<uint32_t>(big.size())), qv::CFileException);
    }
}

TEST(FilesTest, FileDate)
{
    ktest::ScratchDir dir;
    // In UTC local time has no offset, so the date can be compared directly with the seconds from
    // stat. The C library picks up the new zone through tzset.
    setenv("TZ", "UTC", 1);
    tzset();
    // A recognisable start value: a missing file must give false and leave the 5 in place.
    qv::CDate date(5ull);
    EXPECT_FALSE(qv::GetFileDate(L"missing", date));
    EXPECT_EQ(5, date.GetRaw());
    ASSERT_TRUE(ktest::WriteBytes("f", "x"));
    struct stat st;
    ASSERT_EQ(0, stat("f", &st));
    EXPECT_TRUE(qv::GetFileDate(L"f", date));
    EXPECT_EQ(static_cast<int64_t>(st.st_mtime), date.GetRaw());
}

} // namespace
