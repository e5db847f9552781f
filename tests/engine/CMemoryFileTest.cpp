/*
 * Checks a file laid over a block of memory: reads and writes stop at the block's end, a seek
 * outside it fails without moving the position, and the last constructor argument decides whether
 * the block is deleted with the file.
 */
#include "engine/CMemoryFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace eng;

TEST(CMemoryFileTest, ReadStopsAtTheEnd)
{
    char block[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    io::IReadFile* f = io::createMemoryReadFile(block, 10, "mem", false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getSize(), 10);
    EXPECT_TRUE(f->getFileName() == "mem");
    ASSERT_TRUE(f->seek(8));
    char out[5] = {};
    EXPECT_EQ(f->read(out, 5), 2);
    EXPECT_EQ(std::memcmp(out, "89", 2), 0);
    EXPECT_EQ(f->getPos(), 10);
    EXPECT_EQ(f->read(out, 5), 0);
    f->drop();
    EXPECT_EQ(block[0], '0'); // the block is still the caller's
}

TEST(CMemoryFileTest, SeekBounds)
{
    struct Row {
        long start;
        long target;
        bool relative;
        bool ok;
        long pos;
    };
    // Position 10, just past the last byte, is a valid target: from 4, a relative 6 reaches it,
    // while 7 would give 11 and is refused, leaving 4. At the other end, -4 reaches 0 and -5 is
    // refused.
    const Row rows[] = {
        {0, 10, false, true, 10}, {3, 11, false, false, 3}, {3, -1, false, false, 3}, {4, 6, true, true, 10},
        {4, -4, true, true, 0},   {4, -5, true, false, 4},  {4, 7, true, false, 4},
    };
    char block[10] = {};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " " << r.target << " " << r.relative);
        io::CMemoryFile f(block, 10, "", false);
        ASSERT_TRUE(f.seek(r.start));
        EXPECT_EQ(f.seek(r.target, r.relative), r.ok);
        EXPECT_EQ(f.getPos(), r.pos);
    }
}

TEST(CMemoryFileTest, WriteNeverGrows)
{
    char block[4] = {};
    io::CMemoryFile* f = new io::CMemoryFile(block, 4, "w", false);
    io::IWriteFile* w = f;
    // Four of the six bytes fit, so the write is cut short and reports 4; the next one starts at
    // the end and reports 0.
    EXPECT_EQ(w->write("abcdef", 6), 4);
    EXPECT_EQ(w->write("x", 1), 0);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    ASSERT_TRUE(w->seek(1));
    EXPECT_EQ(w->write("Z", 1), 1);
    EXPECT_EQ(block[1], 'Z');
    w->drop();
}

TEST(CMemoryFileTest, OwnedBlockIsDeleted)
{
    // The sanitizer build reports a leak or a mismatched delete if this goes wrong.
    u8* block = new u8[16]();
    io::createMemoryReadFile(block, 16, "owned", true)->drop();
}

} // namespace
