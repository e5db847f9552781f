/*
 * Checks the engine's string template for narrow and wide characters: how its block grows and is
 * reused, what happens when a string is its own source, and how it searches, compares and
 * converts. Several tests look at allocatedSize(), which counts the terminator, because the exact
 * block size is part of the expected behaviour. Table-driven tests trace their inputs so that a
 * failing row can be identified. The last test covers the free functions that cut paths down in
 * place.
 */
#include "engine/engString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using S = eng::core::string<char>;
using W = eng::core::string<wchar_t>;

TEST(EngStringTest, EmptyStringHasABlock)
{
    S s;
    EXPECT_EQ(s.size(), 0u);
    ASSERT_NE(s.c_str(), nullptr);
    EXPECT_EQ(s.c_str()[0], 0);
    // Even an empty string owns one character, the terminator, so c_str() can be read without a
    // null check.
    EXPECT_EQ(s.allocatedSize(), 1u);
    EXPECT_EQ(s.lastChar(), 0);
    S n(static_cast<const char*>(nullptr));
    EXPECT_EQ(n.size(), 0u);
    EXPECT_TRUE(n == "");
}

TEST(EngStringTest, ExactGrowth)
{
    S s;
    s.append('x');
    EXPECT_EQ(s.allocatedSize(), 2u);
    EXPECT_TRUE(s == "x");
    EXPECT_EQ(s.lastChar(), 'x');

    S ab("ab");
    EXPECT_EQ(ab.allocatedSize(), 3u);
    ab.append(S("xy"));
    EXPECT_TRUE(ab == "abxy");
    // The block grows to exactly what is needed: 4 characters and the terminator make 5, and two
    // more make 7.
    EXPECT_EQ(ab.allocatedSize(), 5u);
    ab.append("..");
    EXPECT_TRUE(ab == "abxy..");
    EXPECT_EQ(ab.allocatedSize(), 7u);

    S copy(ab);
    EXPECT_EQ(copy.allocatedSize(), 7u);
    EXPECT_TRUE(copy == ab);
}

TEST(EngStringTest, AssignmentKeepsCapacity)
{
    S s("0123456789"); // capacity 11
    s = "abc";
    EXPECT_EQ(s.allocatedSize(), 11u);
    EXPECT_EQ(s.size(), 3u);
    s = S("x");
    EXPECT_EQ(s.allocatedSize(), 11u);
    EXPECT_TRUE(s == "x");
    // Assigning null empties the string but keeps its block of 11.
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.allocatedSize(), 11u);
}

TEST(EngStringTest, SelfAssignmentAndOwnText)
{
    S s("abcdef");
    const S& self = s;
    s = self;
    EXPECT_TRUE(s == "abcdef");
    s = s.c_str();
    EXPECT_TRUE(s == "abcdef");
    // The source lies inside the string's own block and overlaps the destination. Emptying or
    // freeing the block before copying would lose the text.
    s = s.c_str() + 2;
    EXPECT_TRUE(s == "cdef");
    EXPECT_EQ(s.size(), 4u);
}

TEST(EngStringTest, SelfAppendKeepsTerminator)
{
    S s("ab");
    // The first appended character overwrites the terminator of the source as well, so a copy that
    // ran until it met the terminator would never find the end. The length has to be fixed
    // beforehand.
    s.append(s);
    EXPECT_TRUE(s == "abab");
    s.append(s.c_str() + 2);
    EXPECT_TRUE(s == "ababab");
}

TEST(EngStringTest, WidthConversionSignExtends)
{
    W w("\xE9");
    ASSERT_EQ(w.size(), 1u);
    // The byte 0xE9 is 233, or -23 as a signed char, and widening keeps that sign. The result is
    // therefore not the wide character 0x00E9. Narrowing below keeps the low byte.
    EXPECT_EQ(w[0], static_cast<wchar_t>(-23));
    S n(L"h\x00E9llo");
    EXPECT_EQ(n[1], static_cast<char>(0xE9));
    EXPECT_TRUE(n.size() == 5u);
}

TEST(EngStringTest, SubString)
{
    struct Row {
        eng::u32 begin;
        eng::s32 length;
        const char* expected;
    };
    // A start at the end or a length that is not positive gives an empty string, and a length that
    // is too long is cut to what remains. In the last row, 3 + 0x7FFFFFFF exceeds the s32 range,
    // so the end can't be computed as a plain signed sum.
    const Row rows[] = {
        {0, 0, ""}, {6, 1, ""}, {2, 100, "cdef"}, {1, -1, ""}, {0, 6, "abcdef"}, {5, 1, "f"}, {1, 2, "bc"},
        {3, 0x7FFFFFFF, "def"},
    };
    const S s("abcdef");
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.begin << "," << r.length);
        const S sub = s.subString(r.begin, r.length);
        EXPECT_STREQ(sub.c_str(), r.expected);
        EXPECT_EQ(sub.allocatedSize(), sub.size() + 1);
    }
}

TEST(EngStringTest, Find)
{
    EXPECT_EQ(S("a/b/").findLastOf('/'), 3);
    EXPECT_EQ(S("abc").findLastOf('/'), -1);
    EXPECT_EQ(S("a/b/").findFrom('/', 2), 3);
    // The start index is included in the search, and one equal to the length finds nothing.
    EXPECT_EQ(S("a/b/").findFrom('/', 4), -1);
    EXPECT_EQ(S("abc").findFrom('a', 0), 0);
}

TEST(EngStringTest, Comparisons)
{
    struct Row {
        const char* a;
        const char* b;
        bool equal, less, equalNoCase, lessNoCase;
    };
    // The plain and the case-blind order can disagree: 'Z' (90) sorts before 'a' (97), but folded
    // to 'z' (122) it sorts after. "ABC" is less than "abc" only while case counts.
    const Row rows[] = {
        {"ab", "abc", false, true, false, true},
        {"abc", "abd", false, true, false, true},
        {"\x80", "a", false, true, false, true}, // bytes above 0x7F are negative
        {"ABC", "abc", false, true, true, false},
        {"\xC9", "\xE9", false, true, false, true}, // no folding outside ASCII
        {"abc", "abc", true, false, true, false},
        {"", "", true, false, true, false},
        {"Zeta", "alpha", false, true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " / " << r.b);
        const S a(r.a), b(r.b);
        EXPECT_EQ(a == b, r.equal);
        EXPECT_EQ(a == r.b, r.equal);
        EXPECT_EQ(a < b, r.less);
        EXPECT_EQ(a.equalsNoCase(b), r.equalNoCase);
        EXPECT_EQ(a.lessNoCase(b), r.lessNoCase);
    }
    EXPECT_FALSE(S("\xE9") < S("\xC9"));
    EXPECT_TRUE(S("\xC9") < S("\xE9"));
}

TEST(EngStringTest, EqualsPrefix)
{
    EXPECT_TRUE(S("abcdef").equalsPrefix(S("abcxyz"), 3));
    EXPECT_FALSE(S("abcdef").equalsPrefix(S("abcxyz"), 4));
    // A count beyond both lengths is allowed, but then the strings must end together, which is why
    // "ab" and "abc" differ at 5.
    EXPECT_TRUE(S("ab").equalsPrefix(S("ab"), 5));
    EXPECT_FALSE(S("ab").equalsPrefix(S("abc"), 5));
    EXPECT_TRUE(S("").equalsPrefix(S("x"), 0));
}

TEST(EngStringTest, InPlaceChanges)
{
    S s("Data\\Sub\\FILE.BMP");
    s.replaceChar('\\', '/');
    EXPECT_TRUE(s == "Data/Sub/FILE.BMP");
    s.toLowerAscii();
    EXPECT_TRUE(s == "data/sub/file.bmp");
    s[4] = 0;
    // Writing a zero through the index operator doesn't update the stored length, so recount()
    // must follow. The block keeps its 17 characters plus terminator.
    s.recount();
    EXPECT_TRUE(s == "data");
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s.allocatedSize(), 18u);
}

TEST(EngStringTest, PathStripping)
{
    struct Row {
        const char* in;
        const char* dir;
        const char* lastDir;
    };
    // Both slash styles separate directories. stripDirectory() keeps what follows the last
    // separator. stripLastDirectory() drops that part and then one directory more, so "x/y/z/"
    // becomes "x/y/" and "a/b" becomes empty.
    const Row rows[] = {
        {"/name", "/name", ""},
        {"a/b", "b", ""},
        {"a\\b", "b", ""},
        {"a/b/", "", "a/"},
        {"a/", "", ""},
        {"/a/", "", ""},
        {"x/y/z/", "", "x/y/"},
        {"plain", "plain", ""},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        S a(r.in), b(r.in);
        eng::core::stripDirectory(a);
        eng::core::stripLastDirectory(b);
        EXPECT_STREQ(a.c_str(), r.dir);
        EXPECT_STREQ(b.c_str(), r.lastDir);
    }
}

} // namespace
