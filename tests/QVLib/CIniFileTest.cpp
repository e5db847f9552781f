/*
 * Exercises an INI reader and writer held in one object. Text enters through SetBuffer and Parse,
 * or through Load, which does both for a file, and becomes a list of sections that grows with each
 * parse; typed GetValue overloads then check and convert the raw text. On the other side,
 * WriteSection and WriteValue build an output text that Save writes out. Failures arrive as
 * CException, whose short message names the data file and line when the text came from a file.
 * Some tests change process-wide locales and must put them back.
 */
#include "QVLib/IniFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>

#include "QVLib/CException.h"
#include "QVLib/CVariant.h"
#include "QVLib/Files.h"
#include "QVLib/StringSettings.h"
#include "common/Latin1Locale.h"
#include "common/ScratchDir.h"

namespace {

using qv::CException;
using qv::CIniFile;
using qv::CVariant;

CIniFile Parsed(const qvstring& text)
{
    // A fresh reader for each call, as Parse adds to the sections already held. A parse error
    // leaves as a CException and fails the calling test.
    CIniFile ini(5, 20);
    ini.SetBuffer(text);
    ini.Parse();
    return ini;
}

// Parses "[s]" with one line "k = <raw>" so a reader sees exactly that raw value.
CIniFile WithValue(const qvstring& raw)
{
    // The parser drops blanks outside quotation marks, so the space after "=" does not become part
    // of the value.
    return Parsed(qvT("[s]\nk = ") + raw + qvT("\n"));
}

// Converts character by character, which suits the ASCII texts used here; it serves trace and
// failure messages.
std::string Narrow(const qvstring& s) { return std::string(s.begin(), s.end()); }

// The function name tells which stage refused the text: Parse for headers and line structure,
// GetExpression for surplus characters inside an expression.
struct RejectRow {
    const qvchar* text;
    const qvchar* message;
    const qvchar* function;
};

TEST(CIniFileTest, ParseRejectsMalformedText)
{
    // A line of blanks is refused, before a section as an orphan and inside one as an invalid
    // expression, while a truly empty line is accepted. A comment must start in the first column
    // of its line: blanks before ";" leave an invalid expression. "[]" yields an empty name, so
    // the line after it still counts as an orphan. In "[a;b]" the comment begins before the
    // bracket is closed. A second "=" is refused even between quotation marks, as in k="x=y".
    const RejectRow rows[] = {
        {qvT(""), qvT("Buffer not ready"), qvT("Parse")},
        {qvT(" \n[a]\n"), qvT("Orphan value"), qvT("Parse")},
        {qvT("\t"), qvT("Orphan value"), qvT("Parse")},
        {qvT("k=1\n[a]\n"), qvT("Orphan value"), qvT("Parse")},
        {qvT("[]\nk=1\n"), qvT("Orphan value"), qvT("Parse")},
        {qvT("[a]\n   \n"), qvT("Invalid expression found in section: a"), qvT("Parse")},
        {qvT("[a]\n  ;note\n"), qvT("Invalid expression found in section: a"), qvT("Parse")},
        {qvT("[a]\nnovalue\n"), qvT("Invalid expression found in section: a"), qvT("Parse")},
        {qvT("[a]\n= 5\n"), qvT("Invalid expression found in section: a"), qvT("Parse")},
        {qvT("[a]\nkey =\n"), qvT("Invalid expression found in section: a"), qvT("Parse")},
        {qvT("[a b]\n"), qvT("Invalid section header"), qvT("Parse")},
        {qvT("[a_b]\n"), qvT("Invalid section header"), qvT("Parse")},
        {qvT("[a-b]\n"), qvT("Invalid section header"), qvT("Parse")},
        {qvT("[ab\n]\n"), qvT("Invalid section header"), qvT("Parse")},
        {qvT("[ab"), qvT("Invalid section header"), qvT("Parse")},
        {qvT("[a[b]\n"), qvT("Invalid header, double '[' found!"), qvT("Parse")},
        {qvT("[a;b]\n"), qvT("Invalid expression found in section: "), qvT("Parse")},
        {qvT("[;x]\n[b]\n"), qvT("Invalid header, double '[' found!"), qvT("Parse")},
        {qvT("[a]\nk=1=2\n"), qvT("Redundant characters: k"), qvT("GetExpression")},
        {qvT("[a]\nk=\"x=y\"\n"), qvT("Redundant characters: k"), qvT("GetExpression")},
        {qvT("[a]\nk=ab\"c\"\n"), qvT("Redundant characters: k"), qvT("GetExpression")},
        {qvT("[a]\nk=\"c\" x\n"), qvT("Redundant characters: k"), qvT("GetExpression")},
    };
    for (const RejectRow& row : rows) {
        SCOPED_TRACE(Narrow(row.text));
        CIniFile ini(5, 20);
        ini.SetBuffer(row.text);
        try {
            ini.Parse();
            // Reached only if Parse accepted the text; ADD_FAILURE does not throw, so the loop
            // goes on with the next row.
            ADD_FAILURE() << "no exception";
        } catch (const CException& e) {
            EXPECT_EQ(e.GetShortMessage(), row.message);
            EXPECT_EQ(e.GetFunction(), row.function);
            // The source unit that threw, not a data file.
            EXPECT_EQ(e.GetFile(), qvT("IniFile"));
        }
    }
}

TEST(CIniFileTest, ParseBuildsSectionsInFileOrder)
{
    // Mixes both line ends, repeats a key and a section name, and ends without a line end, so one
    // text covers these cases together.
    CIniFile ini = Parsed(qvT("; leading comment\n\n[First]\r\nmy key = a b c\r\nq = \" a b \"\r\n")
                              qvT(";x\n[Second]\nk=1\nk=2\n[first]\nk=3\ntail=\"x\""));
    const auto& sections = ini.GetSections();
    // A nameless section for what precedes the first header, then First, Second and first. A
    // repeated name opens a new section and is not merged into the earlier one.
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_TRUE(sections[0].name.empty());
    EXPECT_TRUE(sections[0].expressions.empty());
    EXPECT_EQ(sections[1].name, qvT("First"));
    ASSERT_EQ(sections[1].expressions.size(), 2u);
    // Blanks outside quotation marks are removed from keys and values alike, so "my key" is stored
    // as "mykey" and "a b c" as "abc".
    EXPECT_EQ(sections[1].expressions[0].name, qvT("mykey"));
    EXPECT_EQ(sections[1].expressions[0].value, qvT("abc"));
    EXPECT_EQ(sections[1].expressions[1].value, qvT("\" a b \""));
    // Both k lines are stored; the look-up decides which one counts.
    EXPECT_EQ(sections[2].expressions.size(), 2u);
    // The last line has no line end of its own.
    ASSERT_EQ(sections[3].expressions.size(), 2u);
    EXPECT_EQ(sections[3].expressions[1].value, qvT("\"x\""));

    // Lookups are case-insensitive and the first section and key win.
    qvstring raw;
    // This form hands back the raw text. The overload with a string default, used for q below,
    // also takes off the quotation marks.
    ini.GetValue(qvT("MYKEY"), qvT("FIRST"), raw, qvT("d"));
    EXPECT_EQ(raw, qvT("abc"));
    // An index into GetSections, so the nameless section at 0 is counted and First is 1.
    EXPECT_EQ(ini.GetLastSection(), 1);
    EXPECT_EQ(ini.GetValue(qvT("q"), qvT("first"), qvT("d")), qvT(" a b "));
    EXPECT_EQ(ini.GetValue(qvT("k"), qvT("second"), 0u), 1u);
    // "tail" exists only in the later [first] section. The search stops at the first section of
    // that name, so the default comes back.
    EXPECT_EQ(ini.GetValue(qvT("tail"), qvT("first"), qvT("d")), qvT("d"));

    // A second text parsed into the same reader adds sections that later lookups find; the
    // sections read first still win.
    ini.SetBuffer(qvT("[Third]\nk=7\n[SECOND]\nk=9\n"));
    ini.Parse();
    EXPECT_EQ(ini.GetValue(qvT("k"), qvT("third"), 0u), 7u);
    EXPECT_EQ(ini.GetValue(qvT("k"), qvT("Second"), 0u), 1u);
    EXPECT_EQ(ini.GetLastSection(), 2);
}

TEST(CIniFileTest, QuotesCommentsAndStrayHeaders)
{
    CIniFile ini = Parsed(qvT("[a]\nc = \"ab;cd\"\ne = \"\"\nlost=1 [b]\nk=2\n"));
    // A semicolon starts a comment even between quotation marks, which cuts "ab;cd" down to an
    // opening mark and ab. The string reader still accepts that and returns ab.
    EXPECT_EQ(ini.GetSections()[1].expressions[0].value, qvT("\"ab"));
    EXPECT_EQ(ini.GetValue(qvT("c"), qvT("a"), qvT("")), qvT("ab"));
    // An empty quoted string is a value of its own and does not bring in the default.
    EXPECT_EQ(ini.GetValue(qvT("e"), qvT("a"), qvT("x")), qvT(""));
    // The text before a "[" in the middle of a line is dropped.
    EXPECT_EQ(ini.GetSections()[1].expressions.size(), 2u);
    // The header in the middle of the line still opens section b, so k belongs there.
    EXPECT_EQ(ini.GetValue(qvT("k"), qvT("b"), 0u), 2u);
    // An unclosed quotation mark keeps the rest of the line.
    EXPECT_EQ(WithValue(qvT("\"open end")).GetSections()[1].expressions[0].value, qvT("\"open end"));
}

TEST(CIniFileTest, LookupErrorsAndStringDefaults)
{
    CIniFile empty(5, 20);
    try {
        // A look-up before any Parse is an error and does not return the default.
        empty.GetValue(qvT("k"), qvT("s"), qvT(""));
        ADD_FAILURE();
    } catch (const CException& e) {
        EXPECT_EQ(e.GetShortMessage(), qvT("Buffer not parsed"));
    }

    CIniFile comments = Parsed(qvT("; only a comment\n\n"));
    // A text without a header still gives the nameless section, so a look-up in "" finds a section
    // and answers with the default.
    ASSERT_EQ(comments.GetSections().size(), 1u);
    EXPECT_EQ(comments.GetValue(qvT("k"), qvT(""), qvT("def")), qvT("def"));
    try {
        comments.GetValue(qvT("k"), qvT("Main"), qvT(""));
        ADD_FAILURE();
    } catch (const CException& e) {
        // A missing section throws, unlike a missing key, and GetLastSection falls back to -1.
        EXPECT_EQ(e.GetShortMessage(), qvT("Section not found: Main"));
        EXPECT_EQ(comments.GetLastSection(), -1);
    }

    CIniFile ini = WithValue(qvT("abc"));
    // A raw value written exactly like the default comes back unparsed.
    EXPECT_EQ(ini.GetValue(qvT("k"), qvT("s"), qvT("abc")), qvT("abc"));
    // A null default is taken as an empty string.
    EXPECT_EQ(ini.GetValue(qvT("none"), qvT("s"), static_cast<const qvchar*>(nullptr)), qvT(""));
    try {
        // The same raw value with another default goes through the string parser, which insists on
        // an opening quotation mark.
        ini.GetValue(qvT("k"), qvT("s"), qvT("other"));
        ADD_FAILURE();
    } catch (const CException& e) {
        EXPECT_EQ(e.GetShortMessage(), qvT("Quotation mark expected"));
        EXPECT_EQ(e.GetFunction(), qvT("GetString"));
    }
}

TEST(CIniFileTest, LookupsFindTheFirstMatchWhateverCameBefore)
{
    // Keys and section names without case; the first matching key of the first matching
    // section wins, however the lookups before it went (same section, another one, a miss).
    CIniFile ini = Parsed(qvT("[a]\nkey = 1\nKEY = 2\nkeys = 3\n[b]\nKey = 5\n[A]\nkey = 9\n"));
    struct Row {
        const qvchar* section;
        const qvchar* key;
        int expected;
    };
    // The order of the rows is part of the test, since each look-up follows a different kind of
    // predecessor. "ke" and "keys" make sure that whole names are compared, not beginnings, and
    // the 9 stored under [A] must not appear, because [a] comes first.
    const Row rows[] = {
        {qvT("a"), qvT("Key"), 1}, {qvT("a"), qvT("keys"), 3}, {qvT("a"), qvT("ke"), -1}, {qvT("b"), qvT("KEY"), 5},
        {qvT("A"), qvT("key"), 1}, {qvT("b"), qvT("keys"), -1}, {qvT("a"), qvT("KEYS"), 3}, {qvT("B"), qvT("key"), 5},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ini.GetValue(row.key, row.section, -1), row.expected)
            << Narrow(row.section) << "/" << Narrow(row.key);
        // The section index is set even when the key is missing: b is 2, and both spellings of a
        // give 1, the first match.
        EXPECT_EQ(ini.GetLastSection(), row.section[0] == qvT('b') || row.section[0] == qvT('B') ? 2 : 1);
    }

    // Sections appended by a second parse are found after lookups of the first ones.
    ini.SetBuffer(qvT("[c]\nkey = 7\n"));
    ini.Parse();
    EXPECT_EQ(ini.GetValue(qvT("key"), qvT("c"), -1), 7);
    // Going back to an early section after finding an appended one must still work.
    EXPECT_EQ(ini.GetValue(qvT("key"), qvT("b"), -1), 5);
    EXPECT_THROW(ini.GetValue(qvT("key"), qvT("d"), -1), CException);
    // Repeated on purpose: the failed look-up before must not leave anything behind that lets the
    // same name succeed.
    EXPECT_THROW(ini.GetValue(qvT("key"), qvT("d"), -1), CException);
}

enum EKind { UCHAR, USHORT, UINT, UINT64, INT, BOOL, FLOAT, FLOAT_LOCALE, COLOR };

// One row type serves all readers by carrying numbers as long long. A float default is given in
// ten-thousandths and a float result in hundredths, so 3333 stands for 0.3333 and reads back as
// 33. When error is set, expected is not looked at.
struct TypedRow {
    EKind kind;
    const qvchar* raw; // nullptr: the key is missing
    bool flags;
    long long defaultValue;
    long long expected;
    const qvchar* error; // nullptr: no error
};

long long ReadTyped(CIniFile& ini, const TypedRow& row)
{
    // For a row without raw text the section still exists and just the key is absent, so the
    // reader works on its default.
    const qvstring key = row.raw ? qvT("k") : qvT("missing");
    switch (row.kind) {
    case UCHAR:
        // The cast on the default picks the overload, here and in the cases below; without it the
        // long long would not match one reader exactly.
        return ini.GetValue(key, qvT("s"), static_cast<unsigned char>(row.defaultValue), row.flags);
    case USHORT:
        return ini.GetValue(key, qvT("s"), static_cast<unsigned short>(row.defaultValue), row.flags);
    case UINT:
        return ini.GetValue(key, qvT("s"), static_cast<unsigned int>(row.defaultValue), row.flags);
    case UINT64:
        return static_cast<long long>(
            ini.GetValue(key, qvT("s"), static_cast<unsigned long long>(row.defaultValue), row.flags));
    case INT:
        return ini.GetValue(key, qvT("s"), static_cast<int>(row.defaultValue), row.flags);
    case BOOL:
        return ini.GetValue(key, qvT("s"), row.defaultValue != 0);
    case FLOAT: // hundredths
        // Adding 0.5 before the cast rounds to the nearest hundredth: 2.5 becomes 250.5 and then
        // 250, while a product slightly under 250 would otherwise be cut to 249.
        return static_cast<long long>(
            ini.GetValue(key, qvT("s"), static_cast<float>(row.defaultValue) / 10000.0f) * 100.0f + 0.5f);
    case FLOAT_LOCALE: // the working locale here writes "." as its decimal point
        return static_cast<long long>(
            ini.GetValue(key, qvT("s"), static_cast<float>(row.defaultValue) / 10000.0f, true) * 100.0f + 0.5f);
    case COLOR:
        return ini.GetHexColorValue(key, qvT("s"), static_cast<unsigned int>(row.defaultValue));
    }
    return 0;
}

TEST(CIniFileTest, TypedReadersCheckCharactersAndRanges)
{
    const qvchar* badType = qvT("Invalid type: k");
    // The integer readers with a 32-bit or smaller type refuse the top value of their type as too
    // high: 254 passes as unsigned char and 255 does not. The same check covers the default of a
    // missing key. Signed int also refuses its lowest value, and a lone "-" reads as 0. With flags
    // on, "1|2|4" gives 7, but a minus sign is refused, even in a default. Colours accept "#" with
    // hexadecimal digits or a plain decimal number, and "red" gives 0 without an error.
    const TypedRow rows[] = {
        {UCHAR, qvT("254"), false, 0, 254, nullptr},
        {UCHAR, qvT("255"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned char variable")},
        {UCHAR, qvT("300"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned char variable")},
        {UCHAR, qvT("12|3"), false, 0, 0, badType},
        {UCHAR, qvT("1|2|4"), true, 0, 7, nullptr},
        {UCHAR, qvT("1|1|4"), true, 0, 5, nullptr},
        {UCHAR, nullptr, false, 255, 0, qvT("Invalid type: missing (too high numeric value for unsigned char variable")},
        {UCHAR, nullptr, false, 7, 7, nullptr},
        {USHORT, qvT("65534"), false, 0, 65534, nullptr},
        {USHORT, qvT("65535"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned short variable")},
        {USHORT, qvT("70000"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned short variable")},
        {UINT, qvT("4294967294"), false, 0, 4294967294ll, nullptr},
        {UINT, qvT("4294967295"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned int variable")},
        {UINT, qvT("99999999999"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned int variable")},
        {UINT, nullptr, false, 4294967295ll, 0, qvT("Invalid type: missing (too high numeric value for unsigned int variable")},
        {UINT, qvT("-1"), false, 0, 0, badType},
        {UINT64, qvT("8589934592"), false, 0, 8589934592ll, nullptr},
        {UINT64, qvT("4294967296|1"), true, 0, 4294967297ll, nullptr},
        {INT, qvT("-5"), false, 0, -5, nullptr},
        {INT, qvT("-"), false, 0, 0, nullptr},
        {INT, qvT("5-"), false, 0, 0, badType},
        {INT, qvT("--5"), false, 0, 0, badType},
        {INT, qvT("2147483646"), false, 0, 2147483646, nullptr},
        {INT, qvT("2147483647"), false, 0, 0, qvT("Invalid type: k (too high numeric value for signed int variable")},
        {INT, qvT("99999999999999999999999"), false, 0, 0, qvT("Invalid type: k (too high numeric value for signed int variable")},
        {INT, qvT("-2147483647"), false, 0, -2147483647, nullptr},
        {INT, qvT("-2147483648"), false, 0, 0, qvT("Invalid type: k (too low numeric value for signed int variable")},
        {INT, qvT("2|2|2"), true, 0, 2, nullptr},
        {INT, qvT("-2"), true, 0, 0, badType},
        {INT, nullptr, true, -3, 0, qvT("Invalid type: missing")},
        {INT, nullptr, false, -3, -3, nullptr},
        {BOOL, qvT("1"), false, 0, 1, nullptr},
        {BOOL, qvT("0"), false, 1, 0, nullptr},
        {BOOL, nullptr, false, 1, 1, nullptr},
        {BOOL, qvT("2"), false, 0, 0, badType},
        {BOOL, qvT("10"), false, 0, 0, badType},
        {BOOL, qvT("yes"), false, 0, 0, badType},
        {BOOL, qvT("\"1\""), false, 0, 0, badType},
        {FLOAT, qvT("2.5"), false, 0, 250, nullptr},
        {FLOAT, qvT("2,5"), false, 0, 250, nullptr},
        {FLOAT, qvT("-1.0"), false, 0, 0, badType},
        {FLOAT, qvT("1e3"), false, 0, 0, badType},
        {FLOAT, nullptr, false, 3333, 33, nullptr},
        {FLOAT_LOCALE, qvT("2.5"), false, 0, 250, nullptr},
        {FLOAT_LOCALE, qvT("2,5"), false, 0, 0, badType},
        {COLOR, qvT("#ff8000"), false, 0, 0xFF8000, nullptr},
        {COLOR, qvT("255"), false, 0, 255, nullptr},
        {COLOR, qvT("red"), false, 0, 0, nullptr},
        {COLOR, nullptr, false, 0x102030, 0x102030, nullptr},
        {COLOR, qvT("#FFFFFFFF"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned int variable")},
        {COLOR, qvT("#1FFFFFFFF"), false, 0, 0, qvT("Invalid type: k (too high numeric value for unsigned int variable")},
    };
    for (const TypedRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "kind " << row.kind << " raw " << (row.raw ? Narrow(row.raw) : "-"));
        // A missing-key row still needs a parsed section, so k = 0 fills it and the reader asks
        // for another key.
        CIniFile ini = WithValue(row.raw ? row.raw : qvT("0"));
        try {
            const long long got = ReadTyped(ini, row);
            // Getting here means nothing was thrown, so a row that expects an error fails at this
            // point.
            EXPECT_EQ(row.error, nullptr) << "no exception";
            EXPECT_EQ(got, row.expected);
        } catch (const CException& e) {
            // ASSERT stops the test before a null error text is compared with the message.
            ASSERT_NE(row.error, nullptr) << Narrow(e.GetShortMessage());
            EXPECT_EQ(e.GetShortMessage(), row.error);
            // The colour reader reports errors under its own name, including the range error it
            // shares with unsigned int.
            EXPECT_EQ(e.GetFunction(), row.kind == COLOR ? qvT("GetHexColorValue") : qvT("GetValue"));
        }
    }
}

TEST(CIniFileTest, FlagsValueSumsDistinctNeighbours)
{
    // A part is skipped when it equals the one just before it, and the rest are added, not
    // combined bit by bit. "2|2|2" gives 2, but "2|3|2" gives 2 + 3 + 2 = 7, since the two 2s are
    // not neighbours. An empty part adds nothing.
    const struct {
        const qvchar* text;
        uint64_t sum;
    } rows[] = {
        {qvT(""), 0}, {qvT("|"), 0}, {qvT("4|"), 4}, {qvT("2|2|2"), 2},
        {qvT("2|3|2"), 7}, {qvT("1|1|2"), 3}, {qvT("1|2|1"), 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.text));
        EXPECT_EQ(CIniFile::GetFlagsValue(row.text), row.sum);
    }
}

TEST(CIniFileTest, ReadValueUsesTheVariantType)
{
    CIniFile ini = Parsed(qvT("[s]\nn = 1|2\nt = \"hi there\"\n"));

    CVariant flag(true);
    // The key is missing, so the value already in the variant serves as the default, and its type
    // selects the reader.
    ini.ReadValue(qvT("missing"), qvT("s"), flag, true);
    EXPECT_EQ(flag.GetType(), 2);
    EXPECT_TRUE(flag.ToBool());

    CVariant word(static_cast<unsigned short>(9));
    // The last argument allows flags, so "1|2" is read as 1 + 2 = 3 while the type stays that of
    // the variant.
    ini.ReadValue(qvT("n"), qvT("s"), word, true);
    EXPECT_EQ(word.GetType(), 5);
    EXPECT_EQ(word.ToWord(), 3);

    CVariant none;
    // A variant without a type is read as a string and leaves with the string type.
    ini.ReadValue(qvT("t"), qvT("s"), none, true);
    EXPECT_EQ(none.GetType(), 1);
    EXPECT_EQ(none.ToString(), qvT("hi there"));

    CVariant odd(qvT("7"), static_cast<qv::EValueType>(9));
    // A type number outside those read above causes no exception, and the variant keeps that
    // number.
    ini.ReadValue(qvT("n"), qvT("s"), odd, true);
    EXPECT_EQ(odd.GetType(), 9);

    // A failing reader leaves the variant as it was.
    CVariant byte(static_cast<unsigned char>(4));
    EXPECT_THROW(ini.ReadValue(qvT("t"), qvT("s"), byte, true), CException);
    EXPECT_EQ(byte.GetType(), 4);
    EXPECT_EQ(byte.ToUChar(), 4);
}

TEST(CIniFileTest, WriterBuildsOneSection)
{
    CIniFile ini(5, 20);
    // Starting another section discards the output so far, so the expected text has no trace of
    // "dropped".
    ini.WriteSection(qvT("dropped"));
    ini.WriteSection(qvT("config"));
    ini.WriteValue(qvT("lang"), CVariant(qvT("en")));
    ini.WriteValue(qvT("fps_limit"), CVariant(static_cast<unsigned short>(30)));
    ini.WriteValue(qvT("neg"), CVariant(-7));
    ini.WriteValue(qvT("on"), CVariant(true));
    ini.WriteValue(qvT("f"), CVariant(2.5f));
    // A variant without a type is written as an empty quoted string. Text gets quotation marks,
    // numbers do not, and floats have two decimals.
    ini.WriteValue(qvT("empty"), CVariant());
    EXPECT_EQ(ini.GetOutput(), qvT("[config]\r\nlang = \"en\"\r\nfps_limit = 30\r\nneg = -7\r\non = 1\r\n")
                                   qvT("f = 2.50\r\nempty = \"\"\r\n"));
}

TEST(CIniFileTest, WriterRefusesWhatCannotReadBack)
{
    // Each text holds a character the parser treats as structure, even inside quotation marks, so
    // the written line would not read back as the same value.
    const qvchar* texts[] = {qvT("say \"hi\""), qvT("a;b"), qvT("[x"), qvT("a=b"), qvT("two\nlines"),
                             qvT("cr\r")};
    for (const qvchar* text : texts) {
        SCOPED_TRACE(Narrow(text));
        CIniFile ini(5, 20);
        ini.WriteSection(qvT("s"));
        EXPECT_THROW(ini.WriteValue(qvT("k"), CVariant(text)), CException);
        // The refused value leaves no half-written line; the output still ends with the section
        // header.
        EXPECT_EQ(ini.GetOutput(), qvT("[s]\r\n"));
    }
    // An empty key is refused on reading, and "a b" would come back as "ab" because blanks are
    // dropped.
    const qvchar* keys[] = {qvT(""), qvT("a b"), qvT("a=b"), qvT("a;b"), qvT("[a")};
    for (const qvchar* key : keys) {
        SCOPED_TRACE(Narrow(key));
        CIniFile ini(5, 20);
        ini.WriteSection(qvT("s"));
        EXPECT_THROW(ini.WriteValue(key, CVariant(1)), CException);
    }
}

TEST(CIniFileTest, SaveAndLoadRoundTripInEveryEncoding)
{
    ktest::ScratchDir dir;
    // UTF-16 stands last because the byte check after the loop looks at the file left by the final
    // pass.
    const qv::ECharEncoding encodings[] = {qv::CE_ANSI, qv::CE_UTF8, qv::CE_UTF16};
    for (qv::ECharEncoding encoding : encodings) {
        SCOPED_TRACE(static_cast<int>(encoding));
        CIniFile out(5, 20);
        out.WriteSection(qvT("config"));
        out.WriteValue(qvT("lang"), CVariant(qvT("two words")));
        out.WriteValue(qvT("fps_limit"), CVariant(static_cast<unsigned short>(30)));
        out.Save(qvT("t.ini"), encoding, true);
        // Save empties the output, so the object can start on another file.
        EXPECT_TRUE(out.GetOutput().empty());

        CIniFile in(5, 20);
        // The UTF-16 file is read with CE_DETECT, so its encoding has to be recognised from the
        // file itself.
        in.Load(qvT("t.ini"), encoding == qv::CE_UTF16 ? qv::CE_DETECT : encoding, true);
        EXPECT_EQ(in.GetValue(qvT("lang"), qvT("config"), qvT("")), qvT("two words"));
        EXPECT_EQ(in.GetValue(qvT("fps_limit"), qvT("config"), static_cast<unsigned short>(0)), 30);
    }
    // The byte order mark of little-endian UTF-16.
    EXPECT_EQ(ktest::ReadBytes("t.ini").substr(0, 2), std::string("\xFF\xFE"));

    // A second file loaded into the same object appends its sections.
    ASSERT_TRUE(ktest::WriteBytes("a.ini", "[s]\nk=1\n"));
    ASSERT_TRUE(ktest::WriteBytes("b.ini", "[s]\nk=2\n[t]\nk=3"));
    CIniFile both(5, 20);
    both.Load(qvT("a.ini"), qv::CE_ANSI, false);
    both.Load(qvT("b.ini"), qv::CE_ANSI, false);
    // Each file adds its own nameless section: two sections from a.ini and three from b.ini. The
    // second file also lacks a final line end.
    EXPECT_EQ(both.GetSections().size(), 5u);
    EXPECT_EQ(both.GetValue(qvT("k"), qvT("s"), 0u), 1u);
    EXPECT_EQ(both.GetValue(qvT("k"), qvT("t"), 0u), 3u);

    EXPECT_THROW(both.Load(qvT("missing.ini"), qv::CE_ANSI, false), qv::CFileException);
}

// A user told "line 68" must find it in the data file, not in our source.
TEST(CIniFileTest, ErrorsOfALoadedFileNameTheFileAndTheLine)
{
    enum ELookup { PARSE, NUMBER, TEXT, OTHER_SECTION };
    const struct {
        const char* bytes;
        ELookup lookup; // of key k in section a once the file is loaded
        const qvchar* message;
    } rows[] = {
        {"[a]\nk=1\n\n[b c]\n", PARSE, qvT("t.ini, line 4: Invalid section header")},
        {"[a]\r\nk=1\r\nbad\r\n", PARSE, qvT("t.ini, line 3: Invalid expression found in section: a")},
        {"[a]\rk=1\rbad\r", PARSE, qvT("t.ini, line 3: Invalid expression found in section: a")},
        {"; note\nk=1\n", PARSE, qvT("t.ini, line 2: Orphan value")},
        {"[a]\nk=1=2\n", PARSE, qvT("t.ini, line 2: Redundant characters: k")},
        {"", PARSE, qvT("t.ini: Buffer not ready")},
        {"[a]\n\n; x\nk = fast\n", NUMBER, qvT("t.ini, line 4: Invalid type: k")},
        {"[a]\nk = 70000\n", NUMBER,
         qvT("t.ini, line 2: Invalid type: k (too high numeric value for unsigned short variable")},
        {"[a]\nk = word\n", TEXT, qvT("t.ini, line 2: Quotation mark expected")},
        {"[a]\nk = 1\n", OTHER_SECTION, qvT("t.ini: Section not found: z")},
    };
    ktest::ScratchDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        ASSERT_TRUE(ktest::WriteBytes("t.ini", row.bytes));
        CIniFile ini(5, 20);
        try {
            // Load also parses, so the PARSE rows throw here and do not reach the look-ups below.
            ini.Load(qvT("t.ini"), qv::CE_UTF8, false);
            if (row.lookup == NUMBER)
                ini.GetValue(qvT("k"), qvT("a"), static_cast<unsigned short>(0));
            else if (row.lookup == TEXT)
                ini.GetValue(qvT("k"), qvT("a"), qvT("d"));
            else if (row.lookup == OTHER_SECTION)
                ini.GetValue(qvT("k"), qvT("z"), qvT("d"));
            ADD_FAILURE() << "no exception";
        } catch (const CException& e) {
            EXPECT_EQ(e.GetShortMessage(), row.message);
            EXPECT_EQ(e.GetFile(), qvT("IniFile"));
        }
    }

    // A value read from the first of two files names that file.
    ASSERT_TRUE(ktest::WriteBytes("a.ini", "[s]\nk = x\n"));
    ASSERT_TRUE(ktest::WriteBytes("b.ini", "[t]\n\n\nk = 1\n"));
    CIniFile both(5, 20);
    both.Load(qvT("a.ini"), qv::CE_UTF8, false);
    both.Load(qvT("b.ini"), qv::CE_UTF8, false);
    try {
        both.GetValue(qvT("k"), qvT("s"), 0u);
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(e.GetShortMessage(), qvT("a.ini, line 2: Invalid type: k"));
    }
    // Text given to SetBuffer names no file.
    both.SetBuffer(qvT("[u]\nbad\n"));
    try {
        both.Parse();
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(e.GetShortMessage(), qvT("Invalid expression found in section: u"));
    }
}

TEST(CIniFileTest, SaveOfATextWithoutAnEightBitFormKeepsTheOldFile)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("t.ini", "[config]\r\nlang = \"en\"\r\n"));
    // Latin-1 has no euro sign, U+20AC, so the 8-bit form of the text cannot be made.
    qv::StringSettings::Instance.SetLocale(ktest::Latin1Locale());
    CIniFile out(5, 20);
    out.WriteSection(qvT("config"));
    out.WriteValue(qvT("lang"), CVariant(qvT("\u20AC")));
    // The old content checked below survives only if the failure comes before the existing file is
    // replaced.
    EXPECT_THROW(out.Save(qvT("t.ini"), qv::CE_ANSI, true), qv::CFileException);
    // StringSettings::Instance is shared by the whole program, so the locale must not stay changed
    // for later tests.
    qv::StringSettings::Instance.SetLocale();
    EXPECT_EQ(ktest::ReadBytes("t.ini"), "[config]\r\nlang = \"en\"\r\n");
}

// Selects a numeric locale with a decimal comma, building one into the build
// tree when none is installed; false when that is not possible.
bool SelectCommaLocale()
{
    // setlocale both tries and selects: a non-null result means the comma locale is already
    // active. Callers have to restore LC_NUMERIC afterwards.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE"))
        return true;
    const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/locales";
    // The paths stand in single quotes so that a build directory with blanks works, and the tool's
    // output is thrown away because the exit status tells enough.
    const std::string command =
        "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    // The C library searches LOCPATH for locales, so it must be set before the next setlocale. It
    // stays set for the rest of the process.
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(CIniFileTest, FloatsUseThePointInAnyNumericLocale)
{
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string behind the returned
    // pointer.
    const std::string previous = saved ? saved : "C";
    if (!SelectCommaLocale())
        GTEST_SKIP() << "no locale with a decimal comma available";
    CIniFile ini = WithValue(qvT("1.25"));
    // Reads and writes run while the comma locale is active and their results are kept for later.
    // A conversion that followed the locale would stop at the point and turn 1.25 into 1.
    const float missing = ini.GetValue(qvT("missing"), qvT("s"), 0.5f);
    const float stored = ini.GetValue(qvT("k"), qvT("s"), 0.0f);
    CIniFile out(5, 20);
    out.WriteSection(qvT("s"));
    out.WriteValue(qvT("f"), CVariant(2.5f));
    const qvstring written = out.GetOutput();
    // Restored before the checks, so the expectations and any failure output run in the earlier
    // locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_FLOAT_EQ(missing, 0.5f);
    EXPECT_FLOAT_EQ(stored, 1.25f);
    EXPECT_EQ(written, qvT("[s]\r\nf = 2.50\r\n"));
}

// Monetary punctuation with a decimal comma, as the working locale's.
class CCommaMoneypunct : public std::moneypunct<wchar_t> {
protected:
    wchar_t do_decimal_point() const override { return L','; }
};

TEST(CIniFileTest, LocalePointReaderTakesItsDefaultInTheSameForm)
{
    const std::locale previous = qv::StringSettings::Instance.GetLocale();
    // The locale takes ownership of the new facet and deletes it with its last copy, so there is
    // no delete here.
    qv::StringSettings::Instance.SetLocale(std::locale(std::locale::classic(), new CCommaMoneypunct));
    CIniFile ini = WithValue(qvT("1,25"));
    float missing = 0, stored = 0;
    bool pointRefused = false;
    try {
        // The default has to pass in the comma form as well: 0.5 put into text with a point would
        // be refused by this reader.
        missing = ini.GetValue(qvT("missing"), qvT("s"), 0.5f, true);
        stored = ini.GetValue(qvT("k"), qvT("s"), 0.0f, true);
        // The same locale must refuse a point, so this call is expected to throw. Had one of the
        // two reads above thrown instead, missing or stored would still be 0 and its check would
        // fail.
        WithValue(qvT("1.25")).GetValue(qvT("k"), qvT("s"), 0.0f, true);
    } catch (const CException& e) {
        pointRefused = e.GetShortMessage() == qvT("Invalid type: k");
    }
    // Runs whether or not a CException was caught, and comes before the checks.
    qv::StringSettings::Instance.SetLocale(previous);
    EXPECT_FLOAT_EQ(missing, 0.5f);
    EXPECT_FLOAT_EQ(stored, 1.25f);
    EXPECT_TRUE(pointRefused);
}

} // namespace
