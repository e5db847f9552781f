/*
 * Covers the string helpers: formatting, conversion, comparison, number parsing, splitting, and a
 * few stack and scaling functions. Conversions and case mapping depend on the working locale in
 * StringSettings::Instance, a global that some tests replace. The fixture puts it back after each
 * test, so the order of the tests does not matter.
 */
#include "QVLib/StringSettings.h"
#include "QVLib/qvstring.h"

#include "common/Latin1Locale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <locale>

namespace {

// TearDown runs even when an assertion fails, so a changed locale cannot reach the next test.
class StringTest : public ::testing::Test {
protected:
    void UseLatin1() { qv::StringSettings::Instance.SetLocale(ktest::Latin1Locale()); }
    void TearDown() override { qv::StringSettings::Instance.SetLocale(); }
};

TEST_F(StringTest, StrfFormatsWideAndNarrowStrings)
{
    const qvstring name = L"Sword";
    // A string object goes straight in for %s and formats like its c_str().
    EXPECT_EQ(L"Sword=5", qv::strf(L"%s=%i", name, 5));
    EXPECT_EQ(L"Sword=5", qv::strf(L"%s=%i", name.c_str(), 5));
    // With %s a narrow string is widened, and the width still applies: -4 pads on the right to
    // four characters.
    EXPECT_EQ(L"[ab  ]", qv::strf(L"[%-4s]", "ab"));
    EXPECT_EQ(L"x y", qv::strf(L"%ls %s", L"x", L"y"));
    EXPECT_EQ(L"7 4294967295", qv::strf(qvstring(L"%u %lu"), 7u, 4294967295ul));
    // A result of strf may be an argument of another strf.
    EXPECT_EQ(L"<a1>", qv::strf(L"<%s>", qv::strf(L"a%i", 1)));
}

TEST_F(StringTest, StrfCutsAt1023Characters)
{
    // The longest result is 1023 characters. 2000 are cut to that without an error, and exactly
    // 1023 pass whole.
    const std::wstring long2000(2000, L'x');
    EXPECT_EQ(std::wstring(1023, L'x'), qv::strf(L"%s", long2000));
    const std::wstring exact(1023, L'y');
    EXPECT_EQ(exact, qv::strf(L"%s", exact));
    // The buffer is reused; a short result after a long one is clean.
    EXPECT_EQ(L"ok", qv::strf(L"ok"));
}

TEST_F(StringTest, ConversionsThroughAnEightBitLocale)
{
    UseLatin1();
    // In Latin-1 the byte 0xE9 is the character U+00E9, so both directions map one to one.
    const std::string bytes = "caf\xE9";
    const qvstring wide = qv::StrToUnicode(bytes);
    EXPECT_EQ(qvstring(L"caf\u00E9"), wide);
    EXPECT_EQ(bytes, qv::UnicodeToStr(wide));
    // A character the 8-bit set lacks loses the whole text.
    EXPECT_EQ("", qv::UnicodeToStr(L"ab\u20AC"));
    EXPECT_EQ(L"", qv::StrToUnicode(""));
}

TEST_F(StringTest, ConversionsInAMultiByteLocale)
{
    // std::locale throws if the system does not provide this name. In UTF-8 the bytes C4 85 form
    // U+0105: (4 << 6) | 5.
    qv::StringSettings::Instance.SetLocale(std::locale("C.utf8"));
    EXPECT_EQ(qvstring(L"\u0105\u20AC"), qv::StrToUnicode("\xC4\x85\xE2\x82\xAC"));
    EXPECT_EQ("\xC4\x85\xE2\x82\xAC", qv::UnicodeToStr(L"\u0105\u20AC"));
    // Bytes that are not valid UTF-8 give an empty text, not a partial one.
    EXPECT_EQ(L"", qv::StrToUnicode("\xFF\xFE"));
}

// A null pointer equals an empty string and differs from a non-empty one. Each row runs with the
// arguments in both orders, since the pointer may stand on either side.
TEST_F(StringTest, EqualsAndDiffers)
{
    struct Row {
        const qvchar* a;
        const qvchar* b;
        bool caseSensitive;
        bool equal;
    } rows[] = {
        {L"ABC", L"abc", false, true}, {L"ABC", L"abc", true, false}, {L"abc", L"abc", true, true},
        {L"", nullptr, true, true},    {L"x", nullptr, false, false}, {L"ab", L"abc", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " / " << (r.b ? r.b : L"(null)") << " " << r.caseSensitive);
        const qvstring a = r.a;
        EXPECT_EQ(r.equal, qv::equals(a, r.b, r.caseSensitive));
        EXPECT_EQ(r.equal, qv::equals(r.b, a, r.caseSensitive));
        EXPECT_EQ(!r.equal, qv::differs(a, r.b, r.caseSensitive));
        EXPECT_EQ(!r.equal, qv::differs(r.b, a, r.caseSensitive));
        // A string object cannot be built from a null pointer, so these overloads are left out for
        // such rows.
        if (r.b) {
            EXPECT_EQ(r.equal, qv::equals(a, qvstring(r.b), r.caseSensitive));
            EXPECT_EQ(!r.equal, qv::differs(a, qvstring(r.b), r.caseSensitive));
        }
    }
}

TEST_F(StringTest, ContainsBeginsEnds)
{
    EXPECT_TRUE(qv::contains(L"Hello", L"LL", false));
    EXPECT_FALSE(qv::contains(L"Hello", L"LL", true));
    EXPECT_TRUE(qv::contains(L"Hello", qvstring(L"ll"), true));
    // An empty search text is found in any text, an empty one included, whatever the case flag
    // says.
    for (bool cs : {true, false}) {
        EXPECT_TRUE(qv::contains(L"", L"", cs));
        EXPECT_TRUE(qv::contains(L"abc", qvstring(), cs));
    }
    EXPECT_TRUE(qv::begins_with(L"Settings", L"SET"));
    // A text shorter than the prefix must fail without reading past its end.
    EXPECT_FALSE(qv::begins_with(L"Se", L"Set"));
    EXPECT_TRUE(qv::begins_with(L"", L""));
    EXPECT_TRUE(qv::ends_with(L"Cave.MAP", L".map"));
    EXPECT_FALSE(qv::ends_with(L"map", L".map"));
    EXPECT_FALSE(qv::ends_with(L"Cave.mab", L".map"));
    EXPECT_TRUE(qv::is_blank(L""));
    EXPECT_TRUE(qv::is_blank(L" \t\n"));
    EXPECT_FALSE(qv::is_blank(L"  a "));
}

// Parsing skips leading blanks and stops at the first character that is no digit. val saturates at
// 4294967295, while ival64 keeps the low 32 bits: 4294967297 gives 4294967295 from the first and 1
// from the second. A minus sign negates in unsigned arithmetic, so -1 is the largest value.
TEST_F(StringTest, NumberParsing)
{
    struct Row {
        const qvchar* text;
        uint32_t val;
        uint64_t val64;
    } rows[] = {
        {L"  42xyz", 42u, 42u},
        {L"-1", 4294967295u, UINT64_MAX},
        {L"99999999999", 4294967295u, 99999999999ull},
        {L"4294967297", 4294967295u, 4294967297ull},
        {L"x", 0u, 0u},
        {L"", 0u, 0u},
        {L"+7", 7u, 7u},
        {L"99999999999999999999999", 4294967295u, UINT64_MAX},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "'" << r.text << "'");
        EXPECT_EQ(r.val, qv::val(r.text));
        EXPECT_EQ(r.val64, qv::val64(r.text));
        EXPECT_EQ(r.val64 & 0xFFFFFFFFull, qv::ival64(r.text));
        // The 16 does not act as a number base: "42" yields 42, not 66.
        EXPECT_EQ(r.val64, qv::_qvwcstoui64(r.text, nullptr, 16));
        EXPECT_EQ(r.val64, qv::_qvstrtoui64(qv::UnicodeToStr(r.text).c_str(), nullptr, 16));
    }
    // The low 32 bits of a negative number, read as signed, give the number back.
    EXPECT_EQ(-5, static_cast<int32_t>(qv::ival64(L"-5")));
    EXPECT_EQ(1, static_cast<int32_t>(qv::ival64(L"4294967297")));
}

// A comma ends the number, so "1,5" is 1. Text without a number gives 0.
TEST_F(StringTest, FloatParsingUsesThePoint)
{
    struct Row {
        const char* text;
        float value;
    } rows[] = {{"2.5", 2.5f}, {"1,5", 1.0f}, {"", 0.0f}, {"abc", 0.0f}, {"  -0.25", -0.25f}, {"1e3", 1000.0f},
                {"12abc", 12.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_FLOAT_EQ(r.value, qv::_qvatof(r.text));
        EXPECT_FLOAT_EQ(r.value, qv::_qvwtof(qv::StrToUnicode(r.text).c_str()));
    }
}

TEST_F(StringTest, SmallHelpers)
{
    // Pairs of a number and its expected form: 1 alone gives 0, the others ending in 1 to 4 give
    // 1, and the rest, with zero and the negative numbers, give 2.
    const int forms[][2] = {{1, 0}, {2, 1}, {5, 2}, {11, 1}, {22, 1}, {25, 2}, {0, 2}, {-1, 2}, {-3, 2}, {14, 1}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f[0]);
        EXPECT_EQ(f[1], qv::get_number_form(f[0]));
    }
    // A separator is added only when neither kind ends the text yet, and an empty text stays
    // empty.
    EXPECT_EQ(L"Data/", qv::slash(L"Data", false));
    EXPECT_EQ(L"Data/", qv::slash(L"Data/", true));
    EXPECT_EQ(L"Data\\", qv::slash(L"Data\\", true));
    EXPECT_EQ(L"", qv::slash(L"", false));

    EXPECT_TRUE(qv::is_string_empty(nullptr));
    EXPECT_TRUE(qv::is_string_empty(L""));
    EXPECT_TRUE(qv::is_string_empty(L"   "));
    EXPECT_TRUE(qv::is_string_empty(L"\t\r\n"));
    EXPECT_FALSE(qv::is_string_empty(L" . "));
    // U+2003 is a wide space, but it does not count as blank here.
    EXPECT_FALSE(qv::is_string_empty(L"\u2003"));

    EXPECT_EQ(L"Abc", qv::up_first(L"abc"));
    EXPECT_EQ(L"", qv::up_first(L""));
    EXPECT_EQ(L"ABC1", qv::ucase(qvstring(L"aBc1")));
    EXPECT_EQ(L"abc1", qv::lcase(qvstring(L"aBc1")));
    EXPECT_TRUE(qv::isalpha(L'a'));
    EXPECT_FALSE(qv::isalpha(L'1'));
    EXPECT_TRUE(qv::isalnum(L'1'));
}

TEST_F(StringTest, CaseMappingFollowsTheWorkingLocale)
{
    qv::StringSettings::Instance.SetLocale(std::locale("C.utf8"));
    EXPECT_EQ(qvstring(L"\u0104B"), qv::ucase(qvstring(L"\u0105b")));
    // The search ignores case for letters outside ASCII too, which needs the locale set above.
    EXPECT_TRUE(qv::contains(L"Za\u017C\u00F3\u0142\u0107", L"\u017B\u00D3\u0141", false));
}

// n separators make n + 1 pieces, empty ones included: "//" gives three. An empty text is the
// exception and gives none.
TEST_F(StringTest, DivideString)
{
    struct Row {
        const qvchar* text;
        qvchar sep;
        std::vector<qvstring> pieces;
    } rows[] = {
        {L"", L'/', {}},
        {L"abc", L'/', {L"abc"}},
        {L"abc/", L'/', {L"abc", L""}},
        {L"/abc", L'/', {L"", L"abc"}},
        {L"a//b", L'/', {L"a", L"", L"b"}},
        {L"//", L'/', {L"", L"", L""}},
        {L"1|2|3", L'|', {L"1", L"2", L"3"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "'" << r.text << "'");
        EXPECT_EQ(r.pieces, qv::divide_string(r.text, r.sep));
    }
}

TEST_F(StringTest, Stacks)
{
    std::stack<int> src, dst;
    for (int i : {1, 2, 3})
        src.push(i);
    dst.push(9);
    // The copy keeps the order and leaves src intact, so dst holds 9, 1, 2, 3 from the bottom up.
    qv::copy_stacks(dst, src);
    ASSERT_EQ(3u, src.size());
    EXPECT_EQ(3, src.top());
    ASSERT_EQ(4u, dst.size());
    EXPECT_EQ(3, dst.top()); // on top of dst's own, in src's order

    std::stack<int> rev;
    // Moving element by element reverses the order: 3 goes over first and 1 ends on top, while src
    // runs empty.
    qv::swap_stacks(rev, src);
    EXPECT_TRUE(src.empty());
    EXPECT_EQ(1, rev.top());
}

// Products are clamped to the type's range: 80000 becomes 65535 and -10 becomes 0. The unsigned
// short version rounds, so 1.5 gives 2.
TEST_F(StringTest, Fmultiply)
{
    unsigned short v = 40000;
    qv::fmultiply(&v, 2.0f);
    EXPECT_EQ(65535, v);
    v = 3;
    qv::fmultiply(&v, 0.5f);
    EXPECT_EQ(2, v);
    EXPECT_EQ(4294967295u, qv::fmultiply(3000000000u, 2.0f));
    EXPECT_EQ(15u, qv::fmultiply(10u, 1.5f));
    EXPECT_EQ(0u, qv::fmultiply(10u, -1.0f));
}

} // namespace
