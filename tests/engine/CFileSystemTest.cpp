/*
 * Exercises the file system object: pure name handling, real files in a scratch directory, the
 * native and virtual working directories, and archives that are searched by name. A fake loader
 * and a fake archive replace real archive formats, so the archive tests depend only on how the
 * file system picks loaders, orders archives and looks inside them. Tests that touch the disk
 * create a ScratchDir first and then use relative names. Log output is caught by pointing the
 * static printer at a logger for a short stretch, which must be undone before that logger is
 * dropped.
 */
#include "engine/CFileList.h"
#include "engine/CFileSystem.h"
#include "engine/CLogger.h"
#include "engine/IEventReceiver.h"
#include "engine/IReadFile.h"
#include "engine/IWriteFile.h"
#include "engine/os.h"

#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace eng;
using Str = core::string<char>;

// Gives each test a new file system, so archives, loaders and the virtual directory of one test
// cannot show up in another.
class FileSystemTest : public testing::Test {
protected:
    void SetUp() override { fs = io::createFileSystem(); }
    void TearDown() override { fs->drop(); }
    io::IFileSystem* fs = nullptr;
};

TEST_F(FileSystemTest, FileDirAndBasename)
{
    struct Row {
        const char* in;
        const char* dir;
        const char* baseKeep;
        const char* baseNoExt;
    };
    // The directory ends at the last slash or backslash, and is "." when there is none. The
    // extension starts at the last dot of the remaining name: "a.b.c" gives "a.b", ".profile"
    // gives an empty name, and the dot in "d.x/file" belongs to the directory and is left alone.
    const Row rows[] = {
        {"a/b/c.txt", "a/b", "c.txt", "c"},
        {"c.txt", ".", "c.txt", "c"},
        {"/c.txt", "", "c.txt", "c"},
        {"a\\b", "a", "b", "b"},
        {"a/b.txt", "a", "b.txt", "b"},
        {"a.b.c", ".", "a.b.c", "a.b"},
        {"dir/", "dir", "", ""},
        {".profile", ".", ".profile", ""},
        {"x", ".", "x", "x"},
        {"d.x/file", "d.x", "file", "file"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_STREQ(fs->getFileDir(r.in).c_str(), r.dir);
        EXPECT_STREQ(fs->getFileBasename(r.in, true).c_str(), r.baseKeep);
        EXPECT_STREQ(fs->getFileBasename(r.in, false).c_str(), r.baseNoExt);
    }
}

TEST_F(FileSystemTest, FlattenFilename)
{
    struct Row {
        const char* in;
        const char* root;
        const char* expected;
    };
    // Segments are taken from left to right: "." vanishes, ".." removes the segment before it, and
    // a ".." with nothing to remove is kept. So "a/../.." first loses "a" and then keeps "../". A
    // non-empty path ends in a slash. An empty segment starts again from the root, which turns
    // "a//b" with root "R" into "Rb/".
    const Row rows[] = {
        {"a/b/../c", "/", "a/c/"},
        {"a/./b", "/", "a/b/"},
        {"../x", "/", "../x/"},
        {"a/../..", "/", "../"},
        {"/usr/local/../bin", "/", "/usr/bin/"},
        {"a//b", "R", "Rb/"},
        {"/a/..", "/", ""},
        {"../a/../..", "/", ""},
        {"", "R", "R"},
        {"a\\b\\..\\c", "/", "a/c/"},
        {".hidden/x", "/", ".hidden/x/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        Str d(r.in);
        Str& out = fs->flattenFilename(d, r.root);
        // The string is changed in place and returned by reference, so the argument itself holds
        // the result.
        EXPECT_EQ(&out, &d);
        EXPECT_STREQ(d.c_str(), r.expected);
    }
}

TEST_F(FileSystemTest, AbsolutePath)
{
    ktest::ScratchDir dir;
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_TRUE(ktest::WriteBytes("sub/f.bin", "x"));
    char cwd[4096];
    // Taken from getcwd after the scratch directory exists, because the expected paths are built
    // on the current directory. getcwd gives a path without symbolic links, so it can be compared
    // with a fully resolved name.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;

    // The trailing slash of a directory name survives the resolving.
    EXPECT_EQ(std::string(fs->getAbsolutePath("sub/").c_str()), here + "/sub/");
    EXPECT_EQ(std::string(fs->getAbsolutePath("sub/../sub/f.bin").c_str()), here + "/sub/f.bin");
    EXPECT_EQ(std::string(fs->getAbsolutePath("sub\\f.bin").c_str()), here + "/sub/f.bin");
    EXPECT_STREQ(fs->getAbsolutePath("/").c_str(), "//");
    // What the C library could resolve of a missing path, or else the flattened name.
    EXPECT_EQ(std::string(fs->getAbsolutePath("nope/./x/../y").c_str()), here + "/nope");
    EXPECT_STREQ(fs->getAbsolutePath("").c_str(), "/");
}

TEST_F(FileSystemTest, OpensFilesByName)
{
    ktest::ScratchDir dir;
    ASSERT_EQ(mkdir("Data", 0755), 0);
    // Backslashes in a name are turned into slashes before the disk is touched; reading
    // "Data/out.bin" back proves that no file with a backslash in its name was made.
    io::IWriteFile* w = fs->createAndWriteFile("Data\\out.bin");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->write("hello", 5), 5);
    // Released before the file is read back, since written bytes could otherwise still sit in a
    // buffer.
    w->drop();
    EXPECT_EQ(ktest::ReadBytes("Data/out.bin"), "hello");

    io::IReadFile* r = fs->createAndOpenFile("Data\\out.bin");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getSize(), 5);
    r->drop();
    EXPECT_EQ(fs->createAndOpenFile("Data/missing.bin"), nullptr);

    EXPECT_TRUE(fs->existFile("Data/out.bin"));
    EXPECT_TRUE(fs->existFile("Data\\out.bin"));
    EXPECT_TRUE(fs->existFile("Data")); // a directory counts
    EXPECT_FALSE(fs->existFile("Data/missing.bin"));

    char block[4] = {};
    // A missing buffer or a missing source file gives null instead of a file object.
    EXPECT_EQ(fs->createMemoryReadFile(nullptr, 4, "m"), nullptr);
    EXPECT_EQ(fs->createMemoryWriteFile(nullptr, 4, "m"), nullptr);
    EXPECT_EQ(fs->createLimitReadFile("l", nullptr, 0, 4), nullptr);
    // Writes straight into block, which the memory read file below then reads.
    io::IWriteFile* mw = fs->createMemoryWriteFile(block, 4, "m");
    ASSERT_NE(mw, nullptr);
    EXPECT_EQ(mw->write("abcd", 4), 4);
    mw->drop();
    io::IReadFile* mr = fs->createMemoryReadFile(block, 4, "m");
    io::IReadFile* lr = fs->createLimitReadFile("l", mr, 1, 2);
    char out[4] = {};
    // The window starts at byte 1 and is 2 bytes long, so of "abcd" only "bc" can be read,
    // although 4 bytes are asked for.
    EXPECT_EQ(lr->read(out, 4), 2);
    EXPECT_EQ(std::string(out, 2), "bc");
    lr->drop();
    mr->drop();
}

TEST_F(FileSystemTest, WorkingDirectory)
{
    ktest::ScratchDir dir;
    ASSERT_EQ(mkdir("inner", 0755), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(fs->getWorkingDirectory().c_str(), cwd);
    EXPECT_TRUE(fs->changeWorkingDirectoryTo("inner"));
    EXPECT_EQ(std::string(fs->getWorkingDirectory().c_str()), std::string(cwd) + "/inner");
    // A failed change must leave the directory where it was.
    EXPECT_FALSE(fs->changeWorkingDirectoryTo("no-such-dir"));
    EXPECT_STREQ(fs->getWorkingDirectory().c_str(), (std::string(cwd) + "/inner").c_str());
    // Returns to the start, so that cwd is again the right answer for the native system at the
    // end.
    EXPECT_TRUE(fs->changeWorkingDirectoryTo(".."));

    // Returns the system that was active before, not the new one.
    EXPECT_EQ(fs->setFileListSystem(io::EFST_VIRTUAL), io::EFST_NATIVE);
    // In the virtual system the directory is only a name: none of these folders exists, and the
    // path is flattened to "a/c/".
    EXPECT_TRUE(fs->changeWorkingDirectoryTo("a\\b/../c"));
    EXPECT_STREQ(fs->getWorkingDirectory().c_str(), "a/c/");
    EXPECT_EQ(fs->setFileListSystem(io::EFST_NATIVE), io::EFST_VIRTUAL);
    EXPECT_STREQ(fs->getWorkingDirectory().c_str(), cwd); // the process did not move
}

TEST_F(FileSystemTest, NativeListing)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("b.txt", "12345"));
    ASSERT_TRUE(ktest::WriteBytes("A.txt", ""));
    ASSERT_EQ(mkdir("z", 0755), 0);
    const std::string p = std::string(fs->getWorkingDirectory().c_str()) + "/";

    io::IFileList* list = fs->createFileList();
    // The two files, the directory and "..", while "." is not listed. Directories come first, and
    // the files follow by name.
    ASSERT_EQ(list->getFileCount(), 4u);
    EXPECT_EQ(std::string(list->getPath().c_str()), p);
    const char* names[] = {"..", "z", "A.txt", "b.txt"};
    const bool dirs[] = {true, true, false, false};
    for (u32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(list->getFileName(i).c_str(), names[i]);
        EXPECT_EQ(std::string(list->getFullFileName(i).c_str()), p + names[i]);
        EXPECT_EQ(list->isDirectory(i), dirs[i]);
    }
    EXPECT_EQ(list->getFileSize(3), 5u);
    // Entries carry their full path, so the lookup uses the full path too.
    EXPECT_GE(list->findFile((p + "b.txt").c_str()), 0);
    list->drop();

    io::IFileList* empty = fs->createEmptyFileList("x\\y", true, false);
    EXPECT_EQ(empty->getFileCount(), 0u);
    EXPECT_STREQ(empty->getPath().c_str(), "x/y");
    empty->drop();
}

// An archive over a fixed list of names; opening a file inside gives a one-byte memory file.
class CFakeArchive : public io::IFileArchive {
public:
    // The archive owns its list and releases it in the destructor. The list takes over the given
    // name as its path, by which the archive can later be recognised.
    explicit CFakeArchive(const Str& name) : m_list(new io::CFileList(name, false, false)) {}
    ~CFakeArchive() override { m_list->drop(); }
    io::IReadFile* createAndOpenFile(const Str& filename) override
    {
        // The name is looked up with its path, so "inside.bin" alone would not be found.
        if (m_list->findFile(filename) < 0)
            return nullptr;
        return io::createMemoryReadFile(&m_byte, 1, filename, false);
    }
    // The number that CFakeLoader::isLoadableType accepts, so a test can ask for this loader by
    // type.
    io::E_FILE_ARCHIVE_TYPE getType() const override { return static_cast<io::E_FILE_ARCHIVE_TYPE>(0x74736574u); }
    const io::IFileList* getFileList() const override { return m_list; }
    // Public so that CFakeLoader can fill it after construction.
    io::CFileList* m_list;
    // The content of every file opened from this archive; a test that reads it knows the data did
    // not come from the disk.
    char m_byte = 'Q';
};

// Makes an archive from any file whose first byte is 'K', named after the file.
class CFakeLoader : public io::IArchiveLoader {
public:
    // Refuses by name, and createArchiveFromName gives null, so the file system has to open the
    // file and go through its content or the requested type.
    bool isLoadableFileName(const Str&) const override { return false; }
    bool isLoadableFile(io::IReadFile* file) const override
    {
        // An empty file reads 0 bytes and is refused, without c ever being trusted to hold data.
        char c = 0;
        return file->read(&c, 1) == 1 && c == 'K';
    }
    bool isLoadableType(io::E_FILE_ARCHIVE_TYPE t) const override { return t == 0x74736574u; }
    io::IFileArchive* createArchiveFromName(const Str&, bool, bool) const override { return nullptr; }
    // Each archive gets the same three entries, so only the order of the archives and their names
    // tell them apart. The caller receives the new reference.
    io::IFileArchive* createArchiveFromFile(io::IReadFile* file, bool, bool) const override
    {
        CFakeArchive* a = new CFakeArchive(file->getFileName());
        a->m_list->addItem("dir/inside.bin", 1, false);
        a->m_list->addItem("dir/sub", 0, true);
        a->m_list->addItem("top.bin", 1, false);
        a->m_list->sort();
        return a;
    }
};

class CLogCatcher : public IEventReceiver {
public:
    // Answers true for any event but keeps only the text of log events.
    bool OnEvent(const SEvent& e) override
    {
        if (e.Kind == EK_LOG_TEXT)
            texts.push_back(e.Log.Text);
        return true;
    }
    std::vector<std::string> texts;
};

TEST_F(FileSystemTest, ArchivesWithoutLoadersFail)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("pack.dat", "Kxyz"));
    CLogCatcher catcher;
    CLogger* logger = new CLogger(&catcher);
    // The printer holds a plain pointer here. It is set back to null before the logger is dropped,
    // otherwise the next log call would use a destroyed object.
    os::Printer::Logger = logger;
    EXPECT_FALSE(fs->addFileArchive("pack.dat"));
    EXPECT_FALSE(fs->addFileArchive("missing.dat"));
    EXPECT_FALSE(fs->addFileArchive("pack.dat", true, true, static_cast<io::E_FILE_ARCHIVE_TYPE>(0x74736574u)));
    os::Printer::Logger = nullptr;
    logger->drop();
    // One line for each attempt, in order, with the name as the caller wrote it and not the
    // absolute one. Even "pack.dat", which begins with 'K', fails while no loader is registered.
    EXPECT_EQ(catcher.texts, (std::vector<std::string>{"Could not create archive for: pack.dat",
                                                    "Could not create archive for: missing.dat",
                                                    "Could not create archive for: pack.dat"}));
    EXPECT_EQ(fs->getFileArchiveCount(), 0u);
    // With no archives, index 0 is already out of range: removing and moving report false, and the
    // getter gives null.
    EXPECT_FALSE(fs->removeFileArchive(0u));
    EXPECT_FALSE(fs->moveFileArchive(0, 1));
    EXPECT_EQ(fs->getFileArchive(0), nullptr);
}

TEST_F(FileSystemTest, ArchivesAreSearchedFirst)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("one.dat", "K1"));
    ASSERT_TRUE(ktest::WriteBytes("two.dat", "K2"));
    ASSERT_TRUE(ktest::WriteBytes("three.dat", "K3"));
    ASSERT_TRUE(ktest::WriteBytes("plain.dat", "no"));
    CFakeLoader* loader = new CFakeLoader();
    fs->addArchiveLoader(loader);
    fs->addArchiveLoader(nullptr);
    // One reference is the test's and one the file system's, so the null loader added above
    // changed nothing. After the drop the file system keeps the loader alive alone.
    EXPECT_EQ(loader->getReferenceCount(), 2);
    loader->drop();

    // The type may be left unknown, name the loader's own number or be another one; in each case
    // the 'K' at the start of the file leads to an archive. New archives go to the end, so the
    // indices follow the order of these calls.
    EXPECT_TRUE(fs->addFileArchive("one.dat", false, false, io::EFAT_UNKNOWN, "secret"));
    EXPECT_TRUE(fs->addFileArchive("two.dat", false, false, static_cast<io::E_FILE_ARCHIVE_TYPE>(0x74736574u)));
    EXPECT_TRUE(fs->addFileArchive("three.dat", false, false, io::EFAT_FOLDER));
    CLogCatcher catcher;
    CLogger* logger = new CLogger(&catcher);
    os::Printer::Logger = logger;
    // Begins with 'n', so the only loader refuses it and no archive is added.
    EXPECT_FALSE(fs->addFileArchive("plain.dat"));
    os::Printer::Logger = nullptr;
    logger->drop();
    ASSERT_EQ(fs->getFileArchiveCount(), 3u);
    EXPECT_STREQ(fs->getFileArchive(0)->password.c_str(), "secret");

    // The archive is named after the opened file, whose name is absolute; adding it again only
    // sets the password.
    const Str abs = fs->getAbsolutePath("two.dat");
    // Kept as a pointer because the moves below change its index.
    io::IFileArchive* two = fs->getFileArchive(1);
    EXPECT_TRUE(two->getFileList()->getPath() == abs);
    EXPECT_TRUE(fs->addFileArchive("two.dat", false, false, io::EFAT_UNKNOWN, "pw"));
    EXPECT_EQ(fs->getFileArchiveCount(), 3u);
    EXPECT_STREQ(two->password.c_str(), "pw");

    // No such file exists on disk, so the name can only be answered from an archive, and the 'Q'
    // confirms it.
    io::IReadFile* f = fs->createAndOpenFile("top.bin");
    ASSERT_NE(f, nullptr);
    char c = 0;
    EXPECT_EQ(f->read(&c, 1), 1);
    EXPECT_EQ(c, 'Q');
    f->drop();
    EXPECT_TRUE(fs->existFile("dir\\inside.bin"));
    EXPECT_FALSE(fs->existFile("dir/absent.bin"));

    // Moving: step by step, stopping at the ends.
    io::IFileArchive* a0 = fs->getFileArchive(0);
    io::IFileArchive* a2 = fs->getFileArchive(2);
    // A move by zero steps and a move from an index that does not exist both report false.
    EXPECT_FALSE(fs->moveFileArchive(0, 0));
    EXPECT_FALSE(fs->moveFileArchive(7, -1));
    // From one, two, three the first archive moves up until it is last: two, three, one. The
    // distance of 100 is cut short at the end, and the call still succeeds.
    EXPECT_TRUE(fs->moveFileArchive(0, 100));
    EXPECT_EQ(fs->getFileArchive(2), a0);
    EXPECT_EQ(fs->getFileArchive(1), a2);
    EXPECT_EQ(fs->getFileArchive(0), two);
    // One step down from index 2 gives two, one, three.
    EXPECT_TRUE(fs->moveFileArchive(2, -1));
    EXPECT_EQ(fs->getFileArchive(1), a0);

    // Virtual listing of the archive entries directly in "dir/".
    fs->setFileListSystem(io::EFST_VIRTUAL);
    fs->changeWorkingDirectoryTo("dir");
    // "top.bin" is missing since it does not lie in "dir/". The dot entries and the directories
    // stand before the files.
    io::IFileList* list = fs->createFileList();
    std::vector<std::string> names;
    for (u32 i = 0; i < list->getFileCount(); ++i)
        names.push_back(list->getFullFileName(i).c_str());
    // Each of the three archives holds dir/inside.bin and dir/sub.
    EXPECT_EQ(names, (std::vector<std::string>{"dir/.", "dir/..", "dir/sub", "dir/sub", "dir/sub", "dir/inside.bin",
                                               "dir/inside.bin", "dir/inside.bin"}));
    list->drop();
    fs->setFileListSystem(io::EFST_NATIVE);

    // Removes by name the archive at index 0; the second call finds no archive with that name any
    // more.
    EXPECT_TRUE(fs->removeFileArchive(abs));
    EXPECT_FALSE(fs->removeFileArchive(abs));
    // Index 0 now means the archive of "one.dat", because the others moved up; that of "three.dat"
    // is left.
    EXPECT_TRUE(fs->removeFileArchive(0u));
    EXPECT_EQ(fs->getFileArchiveCount(), 1u);
    EXPECT_FALSE(fs->removeFileArchive(5u));
}

} // namespace
