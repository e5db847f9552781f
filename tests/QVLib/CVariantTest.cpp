/*
 * Covers CVariant, which pairs a type tag with a 64-bit slot for numbers and a separate string for
 * text. The tests check how values are stored and how the accessors reinterpret the slot without
 * regard to the tag. They also check conversion to text and back, which must not depend on the
 * locale of the process. Several cases fix what happens with unknown tags, out-of-range numbers
 * and unreadable text.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <locale>
#include <string>

#include "QVLib/CVariant.h"

namespace {

using qv::CVariant;

TEST(CVariantTest, ConstructorsSetTagAndSlot)
{
    // Numbers are stored as raw bits with the upper part zero, so -1 becomes 0xFFFFFFFF and is not
    // sign-extended to 64 bits. The size of a string is in bytes without a terminator: 3
    // characters of 4 bytes give 12.
    struct Row { CVariant v; qv::EValueType type; uint64_t slot; uint32_t size; };
    const Row rows[] = {
        {CVariant(), qv::VT_NONE, 0, 0},
        {CVariant(L"abc"), qv::VT_STRING, 0, 12},
        {CVariant(qvstring()), qv::VT_STRING, 0, 0},
        {CVariant(true), qv::VT_BOOL, 1, 1},
        {CVariant(-1), qv::VT_INT, 0xFFFFFFFFu, 4},
        {CVariant(static_cast<unsigned char>(200)), qv::VT_UCHAR, 200, 1},
        {CVariant(static_cast<unsigned short>(65535)), qv::VT_WORD, 65535, 2},
        {CVariant(4000000000u), qv::VT_DWORD, 4000000000u, 4},
        {CVariant(18446744073709551615ull), qv::VT_DWORD64, 18446744073709551615ull, 8},
        {CVariant(static_cast<uint64_t>(5)), qv::VT_DWORD64, 5, 8},
        {CVariant(1.0f), qv::VT_FLOAT, 0x3F800000u, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.type));
        EXPECT_EQ(r.v.GetType(), r.type);
        EXPECT_EQ(r.v.m_Value, r.slot);
        EXPECT_EQ(r.v.GetSize(), r.size);
        if (r.type != qv::VT_STRING) {
            EXPECT_TRUE(r.v.ToString().empty());
        }
    }
}

TEST(CVariantTest, AccessorsReinterpretTheSlot)
{
    const CVariant i(-7);
    EXPECT_EQ(i.ToInt(), -7);
    EXPECT_EQ(i.ToDWord(), 4294967289u);
    EXPECT_EQ(i.ToUChar(), 0xF9);
    const int32_t bits = -7;
    const float asFloat = i.ToFloat();
    // Bytes are compared because the bits of -7 form a NaN when read as a float, and a NaN is not
    // equal even to itself.
    EXPECT_EQ(std::memcmp(&asFloat, &bits, 4), 0);
    EXPECT_EQ(CVariant(static_cast<unsigned short>(513)).ToDWord(), 513u);
    // 512 is 0x200, so its low byte is 0 and the result is false.
    EXPECT_EQ(CVariant(static_cast<unsigned short>(512)).ToBool(), false); // only the low byte counts
    EXPECT_EQ(CVariant(2.5f).ToFloat(), 2.5f);
}

TEST(CVariantTest, GetPtr)
{
    const CVariant none, text(L"ab"), number(5);
    EXPECT_EQ(none.GetPtr(), nullptr);
    EXPECT_EQ(text.GetPtr(), &text.m_String);
    EXPECT_EQ(number.GetPtr(), &number.m_Value);
    // Reading four bytes at the start of the 64-bit slot gives the number where the low bytes are
    // stored first.
    EXPECT_EQ(*static_cast<const int32_t*>(number.GetPtr()), 5);
}

TEST(CVariantTest, ConvertToString)
{
    // Floats get two decimals: -0.125 lies exactly between two results and is rounded to the even
    // digit, giving -0.12. The 64-bit rows lie above the signed range and would come out negative
    // if printed as signed. A tag that is not known gives empty text.
    struct Row { CVariant v; const wchar_t* text; };
    const Row rows[] = {
        {CVariant(), L""},
        {CVariant(L"a \"b\""), L"a \"b\""},
        {CVariant(true), L"1"},
        {CVariant(false), L"0"},
        {CVariant(-7), L"-7"},
        {CVariant(static_cast<unsigned char>(0)), L"0"},
        {CVariant(static_cast<unsigned short>(65535)), L"65535"},
        {CVariant(4000000000u), L"4000000000"},
        {CVariant(9223372036854775808ull), L"9223372036854775808"},
        {CVariant(18446744073709551615ull), L"18446744073709551615"},
        {CVariant(2.5f), L"2.50"},
        {CVariant(-0.125f), L"-0.12"},
        {CVariant(L"x", static_cast<qv::EValueType>(9)), L""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(r.v.ConvertToString(), r.text);
    }
}

struct CCommaPoint : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
};

TEST(CVariantTest, FloatsIgnoreTheGlobalStreamLocale)
{
    // New streams copy the global locale when they are created, so a conversion through a plain
    // stream would print a comma here.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CCommaPoint));
    EXPECT_EQ(CVariant(0.5f).ConvertToString(), L"0.50");
    std::locale::global(previous);
}

TEST(CVariantTest, FloatsUseTheCNumericFormInAnyLocale)
{
    const char* commaLocales[] = {"pl_PL.UTF-8", "pl_PL", "de_DE.UTF-8", "fr_FR.UTF-8"};
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : commaLocales)
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(CVariant(0.5f).ConvertToString(), L"0.50");
    // A parser that follows the C locale would stop at the point and give 0.
    EXPECT_EQ(CVariant(L"0.5", qv::VT_FLOAT).ToFloat(), 0.5f);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(CVariantTest, ReadFromText)
{
    // Small types keep the low bits, so 300 becomes 300 - 256 = 44 as a byte, while a DWORD that
    // is too large is held at its maximum. Text without digits gives 0, and any non-zero number is
    // stored as 1 for a bool.
    struct Row { const wchar_t* text; qv::EValueType type; uint64_t slot; };
    const Row rows[] = {
        {L"1", qv::VT_BOOL, 1},
        {L"0", qv::VT_BOOL, 0},
        {L"7", qv::VT_BOOL, 1},
        {L"-5", qv::VT_INT, 0xFFFFFFFBu},
        {L"300", qv::VT_UCHAR, 44},
        {L"70000", qv::VT_WORD, 70000 & 0xFFFF},
        {L"99999999999", qv::VT_DWORD, 4294967295u},
        {L"abc", qv::VT_DWORD, 0},
        {L"18446744073709551615", qv::VT_DWORD64, 18446744073709551615ull},
        {L"9223372036854775808", qv::VT_DWORD64, 9223372036854775808ull},
        {L"anything", qv::VT_NONE, 0},
        {L"12", static_cast<qv::EValueType>(9), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const CVariant v(r.text, r.type);
        EXPECT_EQ(v.GetType(), r.type);
        EXPECT_EQ(v.m_Value, r.slot);
        EXPECT_TRUE(v.ToString().empty());
    }
    const CVariant s(L" spaced ", qv::VT_STRING);
    EXPECT_EQ(s.ToString(), L" spaced ");
    EXPECT_EQ(CVariant(L"2.5", qv::VT_FLOAT).ToFloat(), 2.5f);
    // Parsing stops at the first character that does not fit, here the comma, and keeps what came
    // before it.
    EXPECT_EQ(CVariant(L"1,5", qv::VT_FLOAT).ToFloat(), 1.0f);
    EXPECT_EQ(CVariant(L"12", static_cast<qv::EValueType>(9)).GetSize(), 0u);
}

TEST(CVariantTest, TextRoundTripOfEveryNumberType)
{
    const CVariant values[] = {
        CVariant(true), CVariant(-2147483647 - 1), CVariant(static_cast<unsigned char>(255)),
        CVariant(static_cast<unsigned short>(1234)), CVariant(4294967295u), CVariant(18446744073709551615ull),
        CVariant(0.75f),
    };
    for (const CVariant& v : values) {
        SCOPED_TRACE(v.ConvertToString());
        const CVariant back(v.ConvertToString(), v.GetType());
        EXPECT_EQ(back.m_Value, v.m_Value);
    }
}

TEST(CVariantTest, ConvertToNumberAndBool)
{
    EXPECT_EQ(CVariant(L"42").ConvertToNumber(), 42u);
    // This conversion parses text and does not look at the slot, so a variant that holds a number
    // gives 0.
    EXPECT_EQ(CVariant(42u).ConvertToNumber(), 0u);
    struct Row { const wchar_t* text; bool expected; };
    // The words true and false are matched in any case; other text counts as true when it reads as
    // a non-zero number.
    const Row rows[] = {{L"TRUE", true}, {L"False", false}, {L"2", true}, {L"abc", false}, {L"", false}, {L"0", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(CVariant(r.text).ConvertToBool(), r.expected);
    }
    // A number is not converted either, even though ToBool would read this slot as true.
    EXPECT_FALSE(CVariant(1).ConvertToBool());
}

TEST(CVariantTest, CopiesAreIndependent)
{
    CVariant a(L"one");
    CVariant b = a;
    b.m_String = L"two";
    EXPECT_EQ(a.ToString(), L"one");
    CVariant c(3.0f);
    c = a;
    EXPECT_EQ(c.GetType(), qv::VT_STRING);
    // Assignment replaces the slot too, so no bits of the former 3.0f remain behind the string.
    EXPECT_EQ(c.m_Value, 0u);
}

} // namespace
