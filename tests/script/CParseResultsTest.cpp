/*
 * Checks that script results, commands, syntax nodes and quest items survive being written to
 * bytes and read back. Save and Load wrap the one shared stream of qv::ISerializable, so each
 * opens it, uses it and closes it before another object can take its turn. Tests compare either
 * the raw bytes, which fixes the stored format, or the fields of a second object loaded from them.
 * Load reports false when the data ended too early. The quest item test also covers how an item is
 * matched and which wear it accepts.
 */
#include "script/CParseResults.h"

#include "script/TQuestItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Bytes written by one Serialize call of the object.
template <typename T> std::string Save(T& object)
{
    qv::ISerializable::Start();
    object.Serialize();
    // The bytes are copied out while the stream is still open; the result must not depend on the
    // stream after End.
    std::string bytes(reinterpret_cast<const char*>(qv::ISerializable::GetStream()), qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();
    return bytes;
}

// Returns true if the object found all the bytes it asked for. Bytes left over at the end are not
// reported.
template <typename T> bool Load(T& object, const std::string& bytes)
{
    qv::ISerializable::Start();
    unsigned char* buffer = new unsigned char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    qv::ISerializable::SetStream(buffer, static_cast<uint32_t>(bytes.size()));
    object.Deserialize();
    // The short-read state belongs to the shared stream, so it is fetched before End closes it.
    const bool whole = !qv::ISerializable::HadShortRead();
    qv::ISerializable::End();
    return whole;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char b[4];
    // The unsigned loop variable matters: a negative char would be widened and print as FFFFFFFF
    // instead of FF. Each byte gives two digits and a blank, so the expected strings end in a
    // blank too.
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

TEST(CParseResultsTest, SavedVariableBytes)
{
    CParseResults empty;
    EXPECT_EQ(Hex(Save(empty)), "00 00 00 00 ");
    CParseResults r;
    r.m_Variables.emplace_back(L"ab", 5ULL, CVariable::VT_64);
    // Numbers are stored low byte first: a count of 1, a name length of 2, then 61 00 62 00 for
    // "ab" at two bytes per character. The value 5 fills eight bytes ahead of the closing run of
    // FF.
    EXPECT_EQ(Hex(Save(r)), "01 00 00 00 02 00 00 00 61 00 62 00 03 00 00 00 00 05 00 00 00 00 00 00 00 FF FF "
                            "FF FF FF FF FF FF FF FF ");
}

TEST(CParseResultsTest, LoadReplacesVariablesByPosition)
{
    CParseResults three;
    for (const wchar_t* n : {L"a", L"b", L"c"})
        three.m_Variables.emplace_back(n, 7ULL, CVariable::VT_64);
    three.m_Variables[1].SetScope(CScope(2, 9));
    const std::string bytes = Save(three);

    // Starts with more variables than the data holds, so the load must drop two and overwrite the
    // rest; the case further down grows a list from three to five.
    CParseResults five;
    for (int i = 0; i < 5; ++i)
        five.m_Variables.emplace_back(L"z", 1ULL, CVariable::VT_64);
    ASSERT_TRUE(Load(five, bytes));
    ASSERT_EQ(five.m_Variables.size(), 3u);
    EXPECT_EQ(five.m_Variables[2].GetName(), L"c");
    EXPECT_EQ(five.m_Variables[1].GetScope(), CScope(2, 9));

    CParseResults more;
    more.m_Variables = five.m_Variables;
    more.m_Variables.emplace_back(L"d", 1ULL, CVariable::VT_64);
    more.m_Variables.emplace_back(L"e", 1ULL, CVariable::VT_64);
    CParseResults grown;
    grown.m_Variables = three.m_Variables;
    ASSERT_TRUE(Load(grown, Save(more)));
    EXPECT_EQ(grown.m_Variables.size(), 5u);
}

TEST(CParseResultsTest, BoundRecordFromAFileIsAPlainValue)
{
    unsigned long long game = 5;
    CParseResults r;
    r.m_Variables.emplace_back(L"hp", &game, CVariable::VT_64);
    const std::string bytes = Save(r);
    CParseResults back;
    ASSERT_TRUE(Load(back, bytes));
    ASSERT_EQ(back.m_Variables.size(), 1u);
    // The variable was saved while tied to the address of game. That tie must not come back from a
    // file, or the write below would reach memory through a stored address.
    EXPECT_FALSE(back.m_Variables[0].IsBound());
    back.m_Variables[0].SetValue(9); // writes the variable, never the address
    EXPECT_EQ(game, 5u);
}

TEST(CParseResultsTest, TruncatedInputIsAShortRead)
{
    CParseResults r;
    r.m_Variables.emplace_back(L"name", 5ULL, CVariable::VT_64);
    r.m_Variables.emplace_back(L"other", 6ULL, CVariable::VT_64);
    const std::string bytes = Save(r);
    // The cuts fall inside the count, right after it, inside the first name (which starts at byte
    // 8) and one byte before the end.
    for (size_t cut : {size_t(2), size_t(4), size_t(10), bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        CParseResults back;
        EXPECT_FALSE(Load(back, bytes.substr(0, cut)));
    }
    // A count far beyond the bytes is refused without growing the list.
    CParseResults back;
    // Low byte first, these four bytes are the count 0x7FFFFFFF, with no record behind it.
    EXPECT_FALSE(Load(back, std::string("\xFF\xFF\xFF\x7F", 4)));
    EXPECT_TRUE(back.m_Variables.empty());
}

TEST(TCommandTest, ClearAndRoundTrip)
{
    TCommand c;
    c.m_Type = CMD_CALL;
    c.m_Param1 = 1;
    c.m_Param2 = -2;
    c.m_Param3 = 3;
    c.m_Depth = 4;
    c.m_CharPos = 5;
    c.m_Overridden = 1;
    c.m_Name = L"N\U0001F600";
    c.m_ArgText = L"1, 2";
    c.m_Assignee = L"x";
    const std::string bytes = Save(c);
    // After 25 fixed bytes, each string has a four-byte length and two bytes per character: 2, 4
    // and 1 characters give 4, 8 and 2 bytes.
    EXPECT_EQ(bytes.size(), 25u + 4 + 4 + 4 + 8 + 4 + 2);
    TCommand back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.m_Type, CMD_CALL);
    EXPECT_EQ(back.m_Param2, -2);
    EXPECT_EQ(back.m_Depth, 4);
    EXPECT_EQ(back.m_CharPos, 5);
    EXPECT_EQ(back.m_Overridden, 1);
    // A character that does not fit into 16 bits comes back as zero, not as its low half 0xF600.
    // The string keeps its length of two.
    EXPECT_EQ(back.m_Name, std::wstring(L"N") + wchar_t(0));
    EXPECT_EQ(back.m_ArgText, L"1, 2");
    EXPECT_EQ(back.m_Assignee, L"x");
    back.Clear();
    TCommand fresh;
    fresh.Clear();
    EXPECT_EQ(Save(back), Save(fresh));
}

TEST(TNodeTest, RoundTrip)
{
    TNode n;
    n.m_Kind = TOK_CALL;
    n.m_Text = L"Rnd";
    // All eight bytes differ, so a swapped order or a lost half would show.
    n.m_Value = 0x0102030405060708ULL;
    TNode back;
    ASSERT_TRUE(Load(back, Save(n)));
    EXPECT_EQ(back.m_Kind, TOK_CALL);
    EXPECT_EQ(back.m_Text, L"Rnd");
    EXPECT_EQ(back.m_Value, n.m_Value);
}

TEST(TQuestItemTest, DefaultsSavedFormAndConditions)
{
    TQuestItem plain(7);
    EXPECT_EQ(plain.m_Type, 7);
    EXPECT_EQ(plain.m_Count, 1);
    EXPECT_EQ(plain.m_Condition, 0);
    EXPECT_FALSE(plain.IsCorpse());

    TQuestItem key(9);
    key.m_Count = 2;
    key.m_Condition = 3;
    key.m_ItemName = L"Key";
    key.m_Alias = L"k";
    // The type takes two bytes, count and condition four each, followed by the two strings with
    // their lengths.
    EXPECT_EQ(Hex(Save(key)), "09 00 02 00 00 00 03 00 00 00 03 00 00 00 4B 00 65 00 79 00 01 00 00 00 6B 00 ");
    TQuestItem back;
    ASSERT_TRUE(Load(back, Save(key)));
    EXPECT_EQ(back.m_ItemName, L"Key");
    EXPECT_EQ(back.m_Alias, L"k");
    EXPECT_EQ(back.m_Condition, 3);

    TQuestItem corpse(0);
    corpse.m_Alias = L"##wolf";
    corpse.m_ItemName = L"Wolf";
    EXPECT_TRUE(corpse.IsCorpse());
    EXPECT_TRUE(corpse.Matches(50003, 0, 0, L"wolf"));
    EXPECT_FALSE(corpse.Matches(50004, 0, 0, L"bear"));
    // The right name is not enough: type 0 is refused where 50003 passed with the same name.
    EXPECT_FALSE(corpse.Matches(0, 0, 0, L"wolf"));
    EXPECT_TRUE(plain.Matches(7, 1, 30, L""));
    EXPECT_FALSE(plain.Matches(8, 1, 30, L""));

    // Limits are rounded down to whole numbers. For a full durability of 25, condition 1 asks for
    // half (12), condition 2 for three quarters (18 from 18.75) and condition 3 for all 25.
    // Conditions 0 and 7 accept even a durability of 0.
    struct {
        int condition;
        unsigned durability, full;
        bool ok;
    } rows[] = {{1, 12, 25, true}, {1, 11, 25, false}, {2, 18, 25, true}, {2, 17, 25, false},
                {3, 25, 25, true}, {3, 24, 25, false}, {0, 0, 25, true},   {7, 0, 25, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.condition * 100 + r.durability);
        TQuestItem q(1);
        q.m_Condition = r.condition;
        EXPECT_EQ(q.AcceptsDurability(r.durability, r.full), r.ok);
    }
}

} // namespace
