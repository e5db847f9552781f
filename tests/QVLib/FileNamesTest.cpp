/*
 * Checks the helpers that take file names apart and clean them, and those that ask the disk about
 * files. The name functions work on strings alone and run from one table. The disk tests create
 * their files in a scratch directory first and then compare sizes, existence and listings.
 */
#include "QVLib/FileNames.h"

#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

TEST(FileNamesTest, NameFunctions)
{
    // Both slashes count as separators. GetFilePath keeps the final one, while GetFileTitleNoExt
    // keeps the directory and cuts at the dot even when it is in a directory name: a.b/c gives a.
    // NormalizePath also drops quotes and a leading slash, so an absolute /x becomes the relative
    // x. NormalizeFileName puts one underscore for each forbidden character, so the length stays
    // the same.
    struct Row {
        qvstring (*fn)(const qvstring&);
        // Names the function in the trace, where a function pointer would tell nothing.
        const char* what;
        qvstring in;
        qvstring out;
    } rows[] = {
        {qv::GetFileTitleExt, "title", L"C:\\dir\\f.dat", L"f.dat"},
        {qv::GetFileTitleExt, "title", L"dir/", L""},
        {qv::GetFileTitleExt, "title", L"plain.txt", L"plain.txt"},
        {qv::GetFileTitleNoExt, "noext", L".ini", L""},
        {qv::GetFileTitleNoExt, "noext", L"Data/x.ini", L"Data/x"},
        {qv::GetFileTitleNoExt, "noext", L"a.b/c", L"a"},
        {qv::GetFileTitleNoExt, "noext", L"name", L"name"},
        {qv::GetFilePath, "path", L"/home/dir/file.dat", L"/home/dir/"},
        {qv::GetFilePath, "path", L"   ", L""},
        {qv::GetFilePath, "path", L"file.dat", L""},
        {qv::GetFilePath, "path", L"a\\b", L"a\\"},
        {qv::NormalizePath, "normalize", L"a\\\\b//c", L"a/b/c"},
        {qv::NormalizePath, "normalize", L"/x", L"x"},
        {qv::NormalizePath, "normalize", L"\"Data\"\\f", L"Data/f"},
        {qv::NormalizeFileName, "filename", L"Gha>an?", L"Gha_an_"},
        {qv::NormalizeFileName, "filename", L"a/b\\c:d*e\"f<g|h", L"a_b_c_d_e_f_g_h"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.what << " '" << r.in << "'");
        EXPECT_EQ(r.out, r.fn(r.in));
    }
    EXPECT_FALSE(qv::IsValidFileName(L""));
    EXPECT_FALSE(qv::IsValidFileName(L"a?b"));
    EXPECT_TRUE(qv::IsValidFileName(L"Hero 1.sav"));
}

TEST(FileNamesTest, DiskQueries)
{
    ktest::ScratchDir dir;
    // A size of 0 also stands for a missing file, so only FileExists can tell that from an empty
    // one.
    EXPECT_EQ(0u, qv::FileSize(L"missing"));
    EXPECT_FALSE(qv::FileExists(L"missing"));
    EXPECT_FALSE(qv::RemoveFile(L"missing"));

    ASSERT_TRUE(ktest::WriteBytes("five.bin", "12345"));
    EXPECT_EQ(5u, qv::FileSize(L"five.bin"));
    EXPECT_TRUE(qv::FileExists(L"five.bin"));
    EXPECT_TRUE(qv::RemoveFile(L"five.bin"));
    EXPECT_FALSE(qv::FileExists(L"five.bin"));

    // A directory opens for reading but has no size.
    ASSERT_EQ(0, mkdir("sub", 0755));
    EXPECT_EQ(0u, qv::FileSize(L"sub"));
}

TEST(FileNamesTest, ListDirAppliesThePatternToFiles)
{
    ktest::ScratchDir dir;
    ASSERT_EQ(0, mkdir("Save", 0755));
    ASSERT_EQ(0, mkdir("Save/old", 0755));
    for (const char* f : {"Save/a.sav", "Save/b.sav", "Save/notes.txt", "Save/c.sav.bak"})
        ASSERT_TRUE(ktest::WriteBytes(f, "x"));

    // ListDir appends, so the entry already present must stay in front.
    std::vector<qvstring> out = {L"kept"};
    ASSERT_TRUE(qv::ListDir(L"Save", out, L"*.sav"));
    // The order of directory entries is not fixed. Sorting starts after the first entry to keep
    // its place under test.
    std::sort(out.begin() + 1, out.end());
    // The directory old is listed although it does not match, and c.sav.bak is left out because
    // the pattern must cover the whole name.
    EXPECT_EQ((std::vector<qvstring>{L"kept", L"a.sav", L"b.sav", L"old"}), out);

    std::vector<qvstring> all;
    ASSERT_TRUE(qv::ListDir(L"Save/", all, L""));
    // An empty pattern lets everything through: four files and one directory.
    EXPECT_EQ(5u, all.size());
    EXPECT_EQ(all.end(), std::find(all.begin(), all.end(), L"."));
    EXPECT_EQ(all.end(), std::find(all.begin(), all.end(), L".."));

    std::vector<qvstring> one;
    // In a.sav the question mark takes a, the star takes the second a, and v must come last.
    ASSERT_TRUE(qv::ListDir(L"Save", one, L"?.s*v"));
    EXPECT_EQ(3u, one.size()); // a.sav, b.sav and the directory

    std::vector<qvstring> none = {L"x"};
    // A failed listing returns false and leaves the caller's vector as it was.
    EXPECT_FALSE(qv::ListDir(L"NoSuchDir", none, L"*"));
    EXPECT_EQ(std::vector<qvstring>{L"x"}, none);
}

} // namespace
