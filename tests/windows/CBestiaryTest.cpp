// The bestiary on a real OpenGL device under Xvfb: the entry a typed name shows by the kills and
// the knowledge level (with a string table and a bestiary file of the test), the resistance
// sentence and the checked use of its fragment format, a missing bestiary file, and the shipped
// bestiary files of both languages read through the string-file loader against the shipped
// monster tables.

#include "windows/CBestiary.h"

#include "engine/gui/IGUIEditBox.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "game/base/CStringResource.h"
#include "world/GameStruct.h"

#include <gtest/gtest.h>

#include "common/StringWindowTest.h"

#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// The tests share three vectors in the fixture: the monster table, the kill statistics and the
// knowledge levels, where index i in each stands for monster type i + 1. A test changes these
// vectors and then calls Lookup, which builds a fresh window, enters a name and hands back the
// text shown, so a change takes effect at the next call. The sentence, level and format tests skip
// the window and call the class's static functions. The last test uses none of the vectors and
// reads the shipped files instead.
const char* const StringFile =
    "STR_DLG_BTN_CLOSE Close\n"
    "STR_BESTIARY_NAME Name\n"
    "STR_BESTIARY_NONE Nothing known.\n"
    "STR_BESTIARY_KILLS Killed:\n"
    "STR_BESTIARY_HP HP:\n"
    "STR_BESTIARY_DMG Damage:\n"
    "STR_BESTIARY_DEX Dexterity:\n"
    "STR_BESTIARY_RES1 Resists\n"
    "STR_BESTIARY_RES2 %s %s\n"
    "STR_BESTIARY_RES2_1 a bit of\n"
    "STR_BESTIARY_RES2_2 some\n"
    "STR_BESTIARY_RES2_3 much\n"
    "STR_BESTIARY_RES2_4 most\n"
    "STR_BESTIARY_RES2_5 all\n"
    "STR_GAME_RES_N_COLD cold\n"
    "STR_GAME_RES_N_FIRE fire\n"
    "STR_GAME_RES_N_MAGIC magic\n"
    "STR_GAME_RES_N_MELEE melee\n"
    "STR_STATS_AND and\n";

// Type 1 (the wolf) has all three parts, type 2 (the bog bat) only the first.
const char* const BestiaryFile =
    "STR_BESTIARY_MON_1_LVL1 [wolf1]\n"
    "STR_BESTIARY_MON_1_LVL2 [wolf2]\n"
    "STR_BESTIARY_MON_1_LVL3 [wolf3]\n"
    "STR_BESTIARY_MON_2_LVL1 [bat1]\n";

// Hit points, damage and dexterity are the same for each monster made here, so the expected texts
// can carry "HP: 30", "Damage: 2-7" and "Dexterity: 12" as literals. Only the name and the four
// resistances vary.
TMonsterInfo Type(const wchar_t* name, uint8_t cold, uint8_t fire, uint8_t magic, uint8_t melee)
{
    TMonsterInfo m;
    m.name = name;
    m.hp = 30;
    m.dmg1 = 2;
    m.dmg2 = 7;
    m.dexterity = 12;
    m.rescold = cold;
    m.resfire = fire;
    m.resmagic = magic;
    m.resnormal = melee;
    return m;
}

class CBestiaryTest : public ktest::CStringWindowTest {
protected:
    CBestiaryTest() : CStringWindowTest(StringFile) {}

    void SetUp() override
    {
        ktest::CStringWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the code below would go on with a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // The name must stay equal to the default file of Lookup.
        ASSERT_TRUE(ktest::WriteBytes("bestiary.xx.txt", BestiaryFile));
        // The order fixes the type numbers: the wolf at index 0 reads the STR_BESTIARY_MON_1 texts
        // and the bog bat at index 1 the MON_2 ones. The hermit is type 3, for which BestiaryFile
        // has no text at all.
        monsters = {Type(L"Wolf", 30, 0, 0, 5), Type(L"bog bat", 0, 0, 0, 0), Type(L"hermit", 0, 0, 0, 0)};
        stats.assign(3, TStatEntry());
        knowledge.assign(3, TBestiaryEntry());
    }
    // What the window shows for the name typed into its box and Enter.
    std::wstring Lookup(const wchar_t* name, const wchar_t* file = L"bestiary.xx.txt")
    {
        CBestiary* window = new CBestiary(gui.env, gui.env->getRootGUIElement(), L"Bestiary", 1048, stats, knowledge,
                                          monsters, file, nullptr);
        window->getNameBox()->setText(name);
        // No key event is sent: setText followed by a direct Update stands for typing the name and
        // pressing Enter.
        window->Update();
        // The text is copied into a string of its own here, so the result stays valid once the
        // window is removed.
        const std::wstring text = window->getTextBox()->getText();
        gui.env->removeFocus(window);
        window->remove();
        return text;
    }

    std::vector<TMonsterInfo> monsters;
    std::vector<TStatEntry> stats;
    std::vector<TBestiaryEntry> knowledge;
};

// The rows stand in pairs around each threshold, the last count before it and the first one at it:
// hit points appear at 6 kills, damage at 11, dexterity with the second description part at 21,
// the third part at 41 and the resistances at 51.
TEST_F(CBestiaryTest, TheEntryGrowsWithTheKills)
{
    const std::wstring sep = L"\r\n\r\n";
    // The wolf's cold of 30 falls in the band 26 to 50, "much", and its melee of 5 in the band 1
    // to 9, "a bit of". The full stop belongs to the window's text; ResistanceSentence returns the
    // sentence without it.
    const std::wstring res = sep + L"Resists much cold and a bit of melee.";
    const struct {
        uint16_t kills;
        std::wstring text;
    } rows[] = {
        {1, L"[wolf1]" + sep + L"Killed: 1"},
        {5, L"[wolf1]" + sep + L"Killed: 5"},
        {6, L"[wolf1]" + sep + L"Killed: 6" + sep + L"HP: 30"},
        {10, L"[wolf1]" + sep + L"Killed: 10" + sep + L"HP: 30"},
        {11, L"[wolf1]" + sep + L"Killed: 11" + sep + L"HP: 30" + sep + L"Damage: 2-7"},
        {20, L"[wolf1]" + sep + L"Killed: 20" + sep + L"HP: 30" + sep + L"Damage: 2-7"},
        {21, L"[wolf1][wolf2]" + sep + L"Killed: 21" + sep + L"HP: 30" + sep + L"Damage: 2-7" + sep + L"Dexterity: 12"},
        {40, L"[wolf1][wolf2]" + sep + L"Killed: 40" + sep + L"HP: 30" + sep + L"Damage: 2-7" + sep + L"Dexterity: 12"},
        {41, L"[wolf1][wolf2][wolf3]" + sep + L"Killed: 41" + sep + L"HP: 30" + sep + L"Damage: 2-7" + sep +
                 L"Dexterity: 12"},
        {50, L"[wolf1][wolf2][wolf3]" + sep + L"Killed: 50" + sep + L"HP: 30" + sep + L"Damage: 2-7" + sep +
                 L"Dexterity: 12"},
        {51, L"[wolf1][wolf2][wolf3]" + sep + L"Killed: 51" + sep + L"HP: 30" + sep + L"Damage: 2-7" + sep +
                 L"Dexterity: 12" + res},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kills);
        stats[0].m_Kills = row.kills;
        // The odd capitals check that the name is matched without regard to case; the table has
        // "Wolf".
        EXPECT_EQ(row.text, Lookup(L"wOLF"));
    }
}

TEST_F(CBestiaryTest, NamesKindsNeverMetAndTheKnowledgeLevel)
{
    stats[0].m_Kills = 1;
    stats[1].m_Kills = 60; // resists nothing: no sentence, no lone "."
    knowledge[2].m_Level = 3;
    const std::wstring sep = L"\r\n\r\n";
    // A name must match whole: the space after "wolf " is enough to miss it. The hermit's text
    // begins with the separator because its description is empty while the kill line still
    // follows.
    const struct {
        const wchar_t* name;
        std::wstring text;
    } rows[] = {
        {L"", L"Nothing known."},
        {L"wolf ", L"Nothing known."},
        {L"stag", L"Nothing known."},
        {L"BOG BAT", L"[bat1]" + sep + L"Killed: 60" + sep + L"HP: 30" + sep + L"Damage: 2-7" + sep + L"Dexterity: 12"},
        // Known without a kill: the level alone opens the parts, which the file lacks for type 3.
        {L"hermit", sep + L"Killed: 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "'" << qv::UnicodeToStr(row.name) << "'");
        EXPECT_EQ(row.text, Lookup(row.name));
    }
    // The knowledge level opens description parts only. With a single kill the hit points stay
    // hidden even at level 3, since the figures go by the kills.
    knowledge[0].m_Level = 2;
    EXPECT_EQ(L"[wolf1][wolf2]" + sep + L"Killed: 1", Lookup(L"wolf"));
    knowledge[0].m_Level = 3;
    EXPECT_EQ(L"[wolf1][wolf2][wolf3]" + sep + L"Killed: 1", Lookup(L"wolf"));
    // Statistics shorter than the monster table: the types beyond them are unknown.
    stats.resize(1);
    EXPECT_EQ(L"Nothing known.", Lookup(L"bog bat"));
}

TEST_F(CBestiaryTest, TheResistanceSentence)
{
    // The parts come in the order cold, fire, magic, melee, and a resistance of 0 is left out.
    // "and" stands only before melee, and only when another part precedes it; the other parts are
    // joined by commas, so a sentence without melee has no "and".
    const struct {
        const char* what;
        TMonsterInfo monster;
        const wchar_t* text;
    } rows[] = {
        {"melee alone: no joiner", Type(L"a", 0, 0, 0, 9), L"Resists a bit of melee"},
        {"cold, fire, melee", Type(L"a", 10, 25, 0, 26), L"Resists some cold, some fire and much melee"},
        {"cold, fire, magic: commas only", Type(L"a", 50, 51, 99, 0), L"Resists much cold, most fire, most magic"},
        {"all four", Type(L"a", 100, 1, 255, 50), L"Resists all cold, a bit of fire, all magic and much melee"},
        {"none", Type(L"a", 0, 0, 0, 0), L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(std::wstring(row.text), CBestiary::ResistanceSentence(row.monster));
    }
    // Each band is checked at both ends: 0 gives level 0, 1 to 9 level 1, 10 to 25 level 2, 26 to
    // 50 level 3, 51 to 99 level 4, and 100 up to 255, the largest value of the 8-bit field, level
    // 5.
    const unsigned levels[][2] = {{0, 0}, {1, 1}, {9, 1}, {10, 2}, {25, 2}, {26, 3}, {50, 3}, {51, 4}, {99, 4}, {100, 5}, {255, 5}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level[0]);
        EXPECT_EQ(int(level[1]), CBestiary::ResistanceLevel(level[0]));
    }
}

TEST_F(CBestiaryTest, TheFragmentFormatTakesExactlyTwoTextsAndPercentSigns)
{
    // A format with a wrong number of %s, another conversion or a lone percent sign gives the two
    // words joined by a space. The first row's result looks the same as that fallback, so the
    // second row is the one that proves a good format is used.
    const struct {
        const wchar_t* format;
        const wchar_t* text;
    } rows[] = {
        {L"%s %s", L"much cold"},
        {L"%s against %s (100%%)", L"much against cold (100%)"},
        {L"%s", L"much cold"},
        {L"%s %s %s", L"much cold"},
        {L"%d %s", L"much cold"},
        {L"%n%s%s", L"much cold"},
        {L"%ls %s", L"much cold"},
        {L"%s %s%", L"much cold"},
        {L"", L"much cold"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.format));
        EXPECT_EQ(std::wstring(row.text), CBestiary::ResistanceFragment(row.format, L"much", L"cold"));
    }
}

TEST_F(CBestiaryTest, AMissingBestiaryFileOpensWithEmptyDescriptions)
{
    stats[0].m_Kills = 41;
    // With 41 kills all three description parts would be due. Without the file they are empty, yet
    // the figures still appear, so the text starts with the separator.
    CBestiary* window = new CBestiary(gui.env, gui.env->getRootGUIElement(), L"Bestiary", 1048, stats, knowledge,
                                      monsters, L"no-such-bestiary.txt", nullptr);
    EXPECT_FALSE(window->HasDescriptions());
    EXPECT_EQ(std::wstring(L"Nothing known."), window->getTextBox()->getText());
    window->getNameBox()->setText(L"wolf");
    window->Update();
    EXPECT_EQ(std::wstring(L"\r\n\r\nKilled: 41\r\n\r\nHP: 30\r\n\r\nDamage: 2-7\r\n\r\nDexterity: 12"),
              window->getTextBox()->getText());
    gui.show("bestiary_no_file");
    gui.env->removeFocus(window);
    window->remove();
}

TEST_F(CBestiaryTest, TheShippedBestiariesDescribeEveryShippedMonsterInThreeParts)
{
    const std::wstring data = qv::StrToUnicode(std::string(KESTRUNE_CONTENT_DIR) + "/Data/");
    for (const wchar_t* lang : {L"en", L"pl"}) {
        SCOPED_TRACE(qv::UnicodeToStr(lang));
        std::vector<TMonsterInfo> shipped;
        ASSERT_TRUE(GetMonsterInfo(data, lang, shipped, false));
        ASSERT_EQ(37u, shipped.size());
        CStringResource texts;
        texts.SetQuiet(true);
        texts.LoadFile(data + L"bestiary." + lang + L".txt", nullptr);
        // 37 monsters with three parts each make 111 ids. The equal count together with the loop
        // below, which finds each expected id, leaves no room for an extra or a missing entry.
        EXPECT_EQ(3 * shipped.size(), texts.GetIds().size()) << "no entry for a type beyond the table";
        for (size_t t = 0; t < shipped.size(); ++t)
            for (int part = 1; part <= 3; ++part) {
                // The ids count types from 1 and the table from 0: the first entry gives
                // STR_BESTIARY_MON_1_LVL1 and the last STR_BESTIARY_MON_37_LVL3.
                const std::wstring id = qv::strf(L"STR_BESTIARY_MON_%u_LVL%i", unsigned(t + 1), part);
                EXPECT_TRUE(texts.IsValidID(id)) << qv::UnicodeToStr(id);
                EXPECT_FALSE(texts.GetString(id).empty()) << qv::UnicodeToStr(id);
            }
    }
}

} // namespace
