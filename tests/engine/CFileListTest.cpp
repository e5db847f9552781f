/*
 * Checks how a file list normalises the names it is given, orders its entries and finds them
 * again. Items are added first, then optionally sorted, then read by index or looked up by name.
 * The two constructor flags after the path, for ignoring case and ignoring paths, affect both the
 * stored names and the lookup. Every list is created with new and released with drop.
 */
#include "engine/CFileList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace eng;

TEST(CFileListTest, AddItemSplitsNames)
{
    struct Row {
        bool ignoreCase, ignorePaths;
        const char* added;
        bool dirFlag;
        const char* name;
        const char* fullName;
        bool isDir;
    };
    // A trailing slash makes an entry a directory even when the flag is false, and is then
    // removed: "dir/sub/" becomes "dir/sub" with the name "sub". Backslashes turn into slashes,
    // while the leading slash of "/x" stays in both names. Ignoring paths shortens the full name
    // too.
    const Row rows[] = {
        {false, false, "dir/sub/", false, "sub", "dir/sub", true},
        {false, false, "a\\b.txt", false, "b.txt", "a/b.txt", false},
        {false, false, "/x", false, "/x", "/x", false},
        {true, false, "Dir/File.TXT", false, "file.txt", "dir/file.txt", false},
        {false, true, "a/b.txt", false, "b.txt", "b.txt", false},
        {false, false, "plain", true, "plain", "plain", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.added);
        io::CFileList* list = new io::CFileList("p\\q", r.ignoreCase, r.ignorePaths);
        // Occupies index 0, so the row's item must come back with index 1; addItem returns the
        // position of the new entry.
        EXPECT_EQ(list->addItem("first", 1, false, 0), 0u);
        EXPECT_EQ(list->addItem(r.added, 42, r.dirFlag, 9), 1u);
        EXPECT_STREQ(list->getFileName(1).c_str(), r.name);
        EXPECT_STREQ(list->getFullFileName(1).c_str(), r.fullName);
        EXPECT_EQ(list->isDirectory(1), r.isDir);
        EXPECT_EQ(list->getFileSize(1), 42u);
        EXPECT_EQ(list->getID(1), 9u);
        EXPECT_STREQ(list->getPath().c_str(), "p/q");
        list->drop();
    }
}

TEST(CFileListTest, OutOfRangeAnswers)
{
    // On an empty list each getter must answer with an empty value for an index that does not
    // exist, and a failed search gives -1.
    io::CFileList* list = new io::CFileList("", false, false);
    EXPECT_EQ(list->getFileCount(), 0u);
    EXPECT_EQ(list->getFileName(0).size(), 0u);
    EXPECT_EQ(list->getFullFileName(3).size(), 0u);
    EXPECT_EQ(list->getFileSize(0), 0u);
    EXPECT_EQ(list->getID(0), 0u);
    EXPECT_FALSE(list->isDirectory(0));
    EXPECT_EQ(list->findFile("x"), -1);
    list->drop();
}

TEST(CFileListTest, SortPutsDirectoriesFirstWithoutCase)
{
    io::CFileList* list = new io::CFileList("", false, false);
    list->addItem("beta", 0, false);
    list->addItem("zeta", 0, true);
    list->addItem("Alpha", 0, false);
    list->sort();
    ASSERT_EQ(list->getFileCount(), 3u);
    // By name "zeta" would come last; being a directory outweighs the name.
    EXPECT_STREQ(list->getFileName(0).c_str(), "zeta");
    EXPECT_STREQ(list->getFileName(1).c_str(), "Alpha");
    EXPECT_STREQ(list->getFileName(2).c_str(), "beta");
    list->drop();
}

TEST(CFileListTest, FindFile)
{
    struct Row {
        const char* name;
        bool isDir;
        int expected; // index after sort, or -1
    };
    // Sorted: 0 "dir" (directory), 1 "a/readme.txt", 2 "Readme.TXT"
    const Row rows[] = {
        {"dir/", false, 0},        {"dir", true, 0},          {"dir", false, -1},
        {"readme.txt", false, 2},  {"A\\README.TXT", false, 1}, {"readme.txt", true, -1},
        {"missing", false, -1},
    };
    // Lookup must give the same entry whether or not the caller sorted the list. Since positions
    // differ between the two, the test compares full names instead of indices.
    for (bool sorted : {false, true}) {
        io::CFileList* list = new io::CFileList("", false, false);
        list->addItem("Readme.TXT", 0, false);
        list->addItem("a/readme.txt", 0, false);
        list->addItem("dir", 0, true);
        if (sorted)
            list->sort();
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << " sorted " << sorted);
            // The kind has to match: "dir" is found only when a directory is asked for, though the
            // slash in "dir/" asks for one by itself. Case is ignored, but the path counts, so
            // "readme.txt" does not find "a/readme.txt".
            const s32 i = list->findFile(r.name, r.isDir);
            if (r.expected < 0) {
                EXPECT_EQ(i, -1);
            } else {
                // Ends the test on -1, which the cast to u32 below would turn into a huge index.
                ASSERT_GE(i, 0);
                std::string expect = r.expected == 0 ? "dir" : r.expected == 1 ? "a/readme.txt" : "Readme.TXT";
                EXPECT_EQ(list->getFullFileName(static_cast<u32>(i)).c_str(), expect);
            }
        }
        list->drop();
    }
}

TEST(CFileListTest, IgnorePathsFindsByPlainName)
{
    io::CFileList* list = new io::CFileList("", false, true);
    list->addItem("a/b.txt", 0, false);
    list->sort();
    // The path is cut from the sought name as well: "c/b.txt" and the stored "a/b.txt" both come
    // down to "b.txt".
    EXPECT_EQ(list->findFile("c/b.txt"), 0);
    list->drop();
}

TEST(CFileListTest, EntriesDifferingInCaseBothStay)
{
    io::CFileList* list = new io::CFileList("", false, false);
    list->addItem("A", 0, false);
    list->addItem("a", 0, false);
    list->sort();
    EXPECT_EQ(list->getFileCount(), 2u);
    const s32 i = list->findFile("a");
    // The names are equal without case, so either entry is a valid answer.
    EXPECT_TRUE(i == 0 || i == 1);
    list->drop();
}

} // namespace
