/*
 * Checks opening, reading, seeking and writing of files against real files, and the hook that
 * bzip2 calls on an internal error. The file tests set up a scratch directory first and then work
 * with relative names. The factories return null when a file can't be opened, so a test asserts on
 * the pointer before using it and gives the object up with drop().
 */
#include "engine/CReadFile.h"
#include "engine/CWriteFile.h"

#include "common/CaptureLogger.h"
#include "common/ScratchDir.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;

TEST(CReadFileTest, MissingOrEmptyNameGivesNull)
{
    ktest::ScratchDir dir;
    EXPECT_EQ(io::createReadFile(""), nullptr);
    EXPECT_EQ(io::createReadFile("missing.bin"), nullptr);
    EXPECT_EQ(io::createWriteFile("", false), nullptr);
    EXPECT_EQ(io::createWriteFile("no/such/dir/x.bin", false), nullptr);
    // Constructing the class directly always yields an object, so a failed open shows in isOpen(),
    // and later reads return 0.
    io::CReadFile closed("");
    EXPECT_FALSE(closed.isOpen());
    char b[2];
    EXPECT_EQ(closed.read(b, 2), 0);
    EXPECT_FALSE(closed.seek(0));
}

TEST(CReadFileTest, ReadSizeAndSeek)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("data.bin", "0123456789"));
    io::IReadFile* f = io::createReadFile("data.bin");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getSize(), 10);
    EXPECT_EQ(f->getPos(), 0);
    EXPECT_TRUE(f->getFileName() == "data.bin");
    char b[8] = {};
    EXPECT_EQ(f->read(b, 3), 3);
    EXPECT_EQ(std::string(b, 3), "012");
    EXPECT_TRUE(f->seek(4, true));
    // Reading 3 bytes and seeking 4 further lands on position 7, so only 7, 8 and 9 are left of
    // the 8 bytes asked for. A short count is a normal result.
    EXPECT_EQ(f->read(b, 8), 3);
    EXPECT_EQ(std::string(b, 3), "789");
    EXPECT_TRUE(f->seek(20)); // beyond the end is accepted
    EXPECT_EQ(f->read(b, 1), 0);
    f->drop();
}

TEST(CReadFileTest, WriteTruncatesOrAppends)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("out.bin", "old content"));
    io::IWriteFile* w = io::createWriteFile("out.bin", false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->write("new", 3), 3);
    EXPECT_EQ(w->getPos(), 3);
    w->drop();
    // The contents are read back only after the writer is dropped, so that the file is closed by
    // then.
    EXPECT_EQ(ktest::ReadBytes("out.bin"), "new");

    w = io::createWriteFile("out.bin", true);
    ASSERT_NE(w, nullptr);
    // In append mode the position still starts at 0, although the file already holds 3 bytes.
    EXPECT_EQ(w->getPos(), 0);
    EXPECT_EQ(w->write("+more", 5), 5);
    EXPECT_TRUE(w->getFileName() == "out.bin");
    w->drop();
    EXPECT_EQ(ktest::ReadBytes("out.bin"), "new+more");
}

TEST(CReadFileTest, Bzip2ErrorHookLogsTheCode)
{
    ktest::CaptureLogger log;
    bz_internal_error(7);
    bz_internal_error(-3);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_TRUE(log.has("Error in bzip2 handling: 7", LL_ERROR));
    EXPECT_TRUE(log.has("Error in bzip2 handling: -3", LL_ERROR));
}

} // namespace
