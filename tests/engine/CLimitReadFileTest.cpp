/*
 * Reads through a window of 50 bytes that starts at byte 100 of another file: seeks are clamped to
 * the window, reads stop at its end, and the window holds a reference on the file beneath it.
 */
#include "engine/CLimitReadFile.h"
#include "engine/CMemoryFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace eng;

TEST(CLimitReadFileTest, WindowOntoAnotherFile)
{
    std::vector<u8> bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<u8>(i);
    io::IReadFile* other = io::createMemoryReadFile(bytes.data(), 200, "whole", false);
    io::IReadFile* f = io::createLimitReadFile("part", other, 100, 50);
    EXPECT_EQ(other->getReferenceCount(), 2);
    EXPECT_EQ(f->getSize(), 50);
    EXPECT_TRUE(f->seek(80));
    EXPECT_EQ(f->getPos(), 50);
    EXPECT_TRUE(f->seek(-100, true));
    EXPECT_EQ(f->getPos(), 0);

    // Position 45 in the window is byte 100 + 45 = 145 of the file beneath, and 50 - 45 = 5 bytes
    // remain, so a request for 10 returns 5.
    ASSERT_TRUE(f->seek(45));
    u8 out[10] = {};
    ASSERT_EQ(f->read(out, 10), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], 145 + i);
    EXPECT_EQ(f->getPos(), 50);
    EXPECT_EQ(f->read(out, 10), 0);

    ASSERT_TRUE(f->seek(0));
    ASSERT_EQ(f->read(out, 3), 3);
    EXPECT_EQ(out[0], 100);
    EXPECT_TRUE(f->getFileName() == "part");

    f->drop();
    EXPECT_EQ(other->getReferenceCount(), 1);
    other->drop();
}

TEST(CLimitReadFileTest, WithoutAnotherFile)
{
    io::IReadFile* f = io::createLimitReadFile("none", nullptr, 10, 20);
    EXPECT_EQ(f->getSize(), 0);
    u8 b[4];
    EXPECT_EQ(f->read(b, 4), 0);
    EXPECT_TRUE(f->seek(5));
    EXPECT_EQ(f->getPos(), 0);
    f->drop();
}

} // namespace
