/*
 * Checks the table that maps text ids to numbers and texts: how string files are parsed and
 * numbered, how lookups behave when they fail, and how the table reacts to changes, copies and
 * removals. Many tests redirect std::wcout, because a failed lookup is reported there and the
 * exact number of reports is part of what is checked. Texts kept by reference or in a CTableText
 * are read again after each change, to show that no stale text comes back. The last tests cover
 * the installed game table and the shipped error texts.
 */
#include "game/base/CStringResource.h"

#include "QVLib/Files.h"
#include "common/ScratchDir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// Collects what is written to std::wcout during its lifetime. Objects may be nested or follow one
// another, as each puts back the buffer it found.
class CaptureOut {
public:
    CaptureOut() : m_Old(std::wcout.rdbuf(m_Buffer.rdbuf())) {}
    // Has to run before m_Buffer is destroyed, or std::wcout would keep pointing at a dead buffer.
    ~CaptureOut() { std::wcout.rdbuf(m_Old); }
    std::wstring Text() const { return m_Buffer.str(); }

private:
    // Declared before m_Old because the initializer of m_Old already uses this buffer, and members
    // are built in order of declaration.
    std::wostringstream m_Buffer;
    std::wstreambuf* m_Old;
};

CStringResource Load(const std::string& bytes, const wchar_t* stop = nullptr)
{
    ktest::ScratchDir dir;
    // EXPECT and not ASSERT, as a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(ktest::WriteBytes("s.txt", bytes));
    CStringResource r;
    r.LoadFile(L"s.txt", stop);
    return r;
}

TEST(CStringResourceTest, FileFormat)
{
    // The first blank ends the id, so a second blank belongs to the text, and a tab doesn't
    // separate. In a text, backslash and n become CR LF; in an id the backslash is just dropped,
    // so I\nD becomes InD. Two backslashes in a row end the reading: neither that line nor the
    // ones after it are stored. A byte order mark stays part of the first id.
    struct {
        const char* bytes;
        std::vector<std::pair<std::wstring, std::wstring>> entries; // id, text in number order
    } rows[] = {
        {"A one\nB two\nlonely\n", {{L"A", L"one"}, {L"B", L"two"}}},
        {"A x\\ny\n", {{L"A", L"x\r\ny"}}},
        {"A one\nB t\\\\wo\nC three\n", {{L"A", L"one"}}},
        {"A  two blanks\r\nB\ttab", {{L"A", L" two blanks"}, {L"B\ttab", L""}}},
        {"\nA \n B c\nI\\nD text", {{L"", L"B c"}, {L"InD", L"text"}}},
        {"A \xC5\x82\xC3\xB3" "d\\q", {{L"A", L"\x142\xF3" L"dq"}}},
        {"\xEF\xBB\xBF" "A x", {{L"\xFEFF" L"A", L"x"}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.bytes);
        CStringResource s = Load(r.bytes);
        // Rows may list ids whose text is empty. They get no entry and use up no number, so they
        // are left out before the numbers are compared.
        std::vector<std::pair<std::wstring, std::wstring>> expected;
        for (const auto& e : r.entries)
            if (!e.second.empty())
                expected.push_back(e);
        ASSERT_EQ(s.GetStrings().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(s.GetString(static_cast<int>(i)), expected[i].second);
            EXPECT_EQ(s.GetIntID(expected[i].first), static_cast<int>(i));
        }
    }
}

TEST(CStringResourceTest, NumberingRunsAcrossFilesAndStopIdEndsReading)
{
    ktest::ScratchDir dir;
    ASSERT_TRUE(ktest::WriteBytes("e.txt", "E1 a\nE2 b\n"));
    ASSERT_TRUE(ktest::WriteBytes("s.txt", "S1 c\nSTOP d\nS3 e\n"));
    CStringResource r;
    // The first file takes numbers 0 and 1, so S1 in the second file gets 2.
    r.LoadFile(L"e.txt", nullptr);
    // The stop id matches whatever its case, and its own line is still stored as number 3 before
    // reading ends.
    r.LoadFile(L"s.txt", L"stop");
    EXPECT_EQ(r.GetIntID(L"S1"), 2);
    EXPECT_EQ(r.GetIntID(L"STOP"), 3);
    EXPECT_FALSE(r.IsValidID(L"S3"));
    EXPECT_THROW(r.LoadFile(L"missing.txt", nullptr), qv::CFileException);
    // The failed load has left the four entries as they were.
    EXPECT_EQ(r.GetStrings().size(), 4u);
}

TEST(CStringResourceTest, DuplicateIdKeepsFirstText)
{
    CStringResource r;
    r.AddString(L"first", L"X");
    // The second entry still takes number 1, but the id keeps leading to number 0.
    r.AddString(L"second", L"X");
    EXPECT_EQ(r.GetString(L"X"), L"first");
    EXPECT_EQ(r.GetString(1), L"second");
}

TEST(CStringResourceTest, FailedLookups)
{
    CStringResource r;
    r.AddString(L"a", L"A");
    {
        CaptureOut out;
        EXPECT_EQ(r.GetString(L"NOPE"), L"NOPE");
        EXPECT_EQ(r.GetString(-1), L"#-1");
        // A miss gives 0, which is also the number of the first entry, so only IsValidID tells the
        // two apart.
        EXPECT_EQ(r.GetIntID(L"NOPE"), 0);
        EXPECT_EQ(out.Text(), L"Error - tag not found: NOPE\nError - tag not found: #-1\n"
                              L"Error - tag not found: NOPE\n");
    }
    // Quiet lookups report nothing and give an empty text instead of the id. The warning for an
    // unnamed location is still written.
    r.SetQuiet(true);
    CaptureOut out;
    EXPECT_EQ(r.GetString(L"NOPE"), L"");
    EXPECT_EQ(r.GetString(5), L"");
    EXPECT_EQ(r.GetLocName(L"k"), L"");
    EXPECT_EQ(out.Text(), L"Warning: No name assigned to location k\n");
}

// The text by reference is GetString's text through every change of the table: ids added, removed,
// a text replaced in place, lookups after a copy, and missing ids reported as GetString does.
TEST(CStringResourceTest, TextByReferenceFollowsTheTable)
{
    CStringResource r;
    r.AddString(L"you wound %s", L"STR_GAME_MSG_ATTACK_MOD_DMG");
    r.AddString(L"you graze %s", L"STR_GAME_MSG_ATTACK_LITTLE_DMG");
    EXPECT_EQ(r.GetStringRef(L"STR_GAME_MSG_ATTACK_MOD_DMG"), L"you wound %s");
    r.AddString(L"late", L"LATE");
    EXPECT_EQ(r.GetStringRef(L"LATE"), L"late") << "an id added after a look-up is found";
    // The text is replaced through the container itself, without a call to the table, and the next
    // lookup must still see it.
    r.GetStrings()[1] = L"you barely graze %s";
    EXPECT_EQ(r.GetStringRef(L"STR_GAME_MSG_ATTACK_LITTLE_DMG"), L"you barely graze %s");
    CStringResource second = r;
    second.AddString(L"own", L"OWN");
    EXPECT_EQ(second.GetStringRef(L"LATE"), L"late");
    EXPECT_EQ(second.GetStringRef(L"OWN"), L"own");
    r.Remove(0);
    {
        CaptureOut out;
        // Both calls miss and each reports it, so this line accounts for two of the four reports
        // expected below.
        EXPECT_EQ(r.GetStringRef(L"STR_GAME_MSG_ATTACK_MOD_DMG"), r.GetString(L"STR_GAME_MSG_ATTACK_MOD_DMG"));
        EXPECT_EQ(r.GetStringRef(L"STR_GAME_MSG_ATTACK_MOD_DMG"), L"STR_GAME_MSG_ATTACK_MOD_DMG");
        EXPECT_EQ(r.GetStringRef(nullptr), L"");
        EXPECT_EQ(out.Text(), L"Error - tag not found: STR_GAME_MSG_ATTACK_MOD_DMG\n"
                              L"Error - tag not found: STR_GAME_MSG_ATTACK_MOD_DMG\n"
                              L"Error - tag not found: STR_GAME_MSG_ATTACK_MOD_DMG\n"
                              L"Error - tag not found: \n");
    }
    r.SetQuiet(true);
    EXPECT_EQ(r.GetStringRef(L"OWN"), L"") << "the copy's ids are its own";
    EXPECT_EQ(r.GetStringRef(L"LATE"), L"late");
}

// A kept text is looked up again after every change of its table and for another table.
TEST(CStringResourceTest, KeptTextFollowsTheTable)
{
    CaptureOut out;
    // Holds just the id. The table is passed at each Get, so one object can serve several tables.
    CTableText kept(L"STR_PRONOUN_IT");
    CStringResource r;
    EXPECT_EQ(kept.Get(r), L"STR_PRONOUN_IT");
    EXPECT_FALSE(kept.IsEntry());
    r.AddString(L"it", L"STR_PRONOUN_IT");
    EXPECT_EQ(kept.Get(r), L"it") << "an id added after a miss";
    EXPECT_TRUE(kept.IsEntry());
    r.GetStrings()[0] = L"that";
    EXPECT_EQ(kept.Get(r), L"that");
    {
        CStringResource other;
        other.AddString(L"ono", L"STR_PRONOUN_IT");
        EXPECT_EQ(kept.Get(other), L"ono");
        EXPECT_EQ(kept.Get(r), L"that");
        // The copy is made after a lookup in the original, so a kept result that mistook one table
        // for the other would show up here.
        CStringResource copy = other;
        copy.GetStrings()[0] = L"copy's";
        EXPECT_EQ(kept.Get(copy), L"copy's");
        EXPECT_EQ(kept.Get(other), L"ono");
    }
    for (int i = 0; i < 3; ++i) {
        // Tables made one after another, likely at one address: each is its own.
        CStringResource fresh;
        if (i == 1)
            fresh.AddString(L"fresh", L"STR_PRONOUN_IT");
        EXPECT_EQ(kept.Get(fresh), i == 1 ? L"fresh" : L"STR_PRONOUN_IT") << i;
    }
    r.Remove(0);
    EXPECT_EQ(kept.Get(r), L"STR_PRONOUN_IT") << "a removed id";
    // A missing id is looked up, and reported, at every use.
    const std::wstring missing = L"Error - tag not found: STR_PRONOUN_IT\n";
    // The four misses are the first Get, the fresh tables of rounds 0 and 2, and the Get after the
    // removal. IsEntry reports nothing.
    EXPECT_EQ(out.Text(), missing + missing + missing + missing);
}

// A string file cut off in the middle: the ids after the cut show as themselves,
// and every lookup of one leaves its line on the console.
TEST(CStringResourceTest, TruncatedFileReportsEachMissingId)
{
    CStringResource r;
    // The leading L"" makes the whole joined literal wide, since the macro is a narrow one.
    r.LoadFile(L"" KESTRUNE_TEST_DATA "/strings/strings.truncated.txt", nullptr);
    // Starts after the load, so only the output of the lookups is compared.
    CaptureOut out;
    EXPECT_EQ(r.GetString(L"STR_MENU_LOADGAME"), L"Load ga");
    EXPECT_EQ(r.GetString(L"STR_MENU_EXIT"), L"STR_MENU_EXIT");
    EXPECT_EQ(r.GetString(L"STR_MENU_OPTIONS"), L"STR_MENU_OPTIONS");
    EXPECT_EQ(r.GetString(L"STR_MENU_EXIT"), L"STR_MENU_EXIT");
    EXPECT_EQ(r.GetIntID(L"STR_MENU_OPTIONS"), 0);
    EXPECT_EQ(out.Text(), L"Error - tag not found: STR_MENU_EXIT\nError - tag not found: STR_MENU_OPTIONS\n"
                          L"Error - tag not found: STR_MENU_EXIT\nError - tag not found: STR_MENU_OPTIONS\n");
}

TEST(CStringResourceTest, RemoveAndDebugInfo)
{
    CStringResource r;
    EXPECT_EQ(r.GetDebugInfo(), L"No entries in the resource.");
    r.AddString(L"a", L"B");
    r.AddString(L"b", L"A");
    r.AddString(L"c", L"C");
    // First and last go by the order of the ids, not of the numbers: A was added second and has
    // number 1.
    EXPECT_EQ(r.GetDebugInfo(), L"3 entries, first one: id=A (1), last=C (2)");
    // Removal doesn't renumber: the entries left are numbers 0 and 2.
    r.Remove(1);
    EXPECT_FALSE(r.IsValidID(L"A"));
    EXPECT_EQ(r.GetStrings().size(), 2u);
    // Number 1 is in range again but empty; it then holds an empty entry.
    EXPECT_EQ(r.GetString(1), L"");
    try {
        r.Remove(7);
        FAIL();
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Couldn't find string 7");
    }
}

TEST(CStringResourceTest, LocationNames)
{
    CStringResource r;
    std::map<std::wstring, std::wstring> names{{L"town", L"Town"}};
    r.SetLocNames(names);
    EXPECT_EQ(r.GetLocName(L"town"), L"Town");
}

TEST(CStringResourceTest, GameTableOwner)
{
    CStringResource own;
    EXPECT_NE(&CStringResource::Game(), &own);
    CStringResource::SetGame(&own);
    EXPECT_EQ(&CStringResource::Game(), &own);
    // Null brings back the built-in default table, and has to be set before the local one is
    // destroyed.
    CStringResource::SetGame(nullptr);
    EXPECT_NE(&CStringResource::Game(), &own);
}

TEST(CStringResourceTest, ShippedErrorTextsCoverEveryScriptCode)
{
    CStringResource r;
    r.LoadFile(L"" KESTRUNE_CONTENT_DIR "/Data/errors.txt", nullptr);
    const int base = r.GetIntID(L"ERR_SCRIPT_FILE_OPEN");
    // Needed because GetIntID also gives 0 for a missing id, which would pass for a real base.
    ASSERT_TRUE(r.IsValidID(L"ERR_SCRIPT_FILE_OPEN"));
    // Code 71 sits at base + 71, so at least base + 72 entries are needed. Without this check a
    // number out of range could slip through below, as a failed lookup gives a non-empty text such
    // as #-1.
    ASSERT_GE(static_cast<int>(r.GetStrings().size()), base + 72);
    for (int code = 1; code <= 71; ++code)
        EXPECT_FALSE(r.GetString(base + code).empty()) << code;
}

} // namespace
