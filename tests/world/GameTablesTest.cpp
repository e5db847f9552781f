/*
 * Writes small ini tables for two languages into a scratch directory and loads them through
 * LoadGameTables with different pairs of script and interface language. The monster and item names
 * differ between the languages, so a loaded name shows which file it came from. One test checks
 * which language ends up in the interface tables and when the script copy is filled; the other
 * checks that tables of unequal length are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVLib/CException.h"
#include "common/ScratchDir.h"
#include "world/GameTables.h"

namespace {

// One small set of the seven tables per language, and the hero kinds.
class GameTablesFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteLanguage("pl", "ropucha", "kij", 2);
        WriteLanguage("en", "toad", "staff", 2);
        Write("hero.ini", "[header]\nheroes = 1\n[Hero1]\npic = 4\n");
    }

    // ASSERT_TRUE returns only from this helper, so later writes still run; a failure during SetUp
    // does keep the test body from running.
    void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(ktest::WriteBytes(name, text)); }

    // The second monster has the picture index 255, the first a strength of 3 + 1 = 4.
    void WriteLanguage(const std::string& lang, const std::string& monster, const std::string& item, int monsters)
    {
        std::string m = "[header]\nmonsters = " + std::to_string(monsters) + "\n";
        // Sections count from 1 but the loaded vector from 0: [mon2], with picture index 255,
        // becomes type 1.
        for (int i = 1; i <= monsters; ++i)
            m += "[mon" + std::to_string(i) + "]\nname = \"" + monster + "\"\nhp = 9\ndmg1 = 3\npicindex = " +
                 (i == 2 ? "255" : "1") + "\n";
        Write("monsters." + lang + ".ini", m);
        Write("items." + lang + ".ini", "[header]\nitems = 1\n[item1]\nname = \"" + item + "\"\ndmg2 = 6\n");
        Write("terrain." + lang + ".ini", "[header]\nterrains = 1\n[Terrain0]\nname = \"???\"\n");
        Write("objects." + lang + ".ini", "[header]\nobjects = 1\n[Terrain0]\n");
        Write("spells." + lang + ".ini", "[header]\nspells = 1\n[Spell1]\n");
        Write("mat." + lang + ".ini", "[header]\nmaterials = 1\n[Mat0]\n");
        Write("enc." + lang + ".ini", "[header]\nencounters = 1\n[Enc0]\n");
    }

    // As a member it exists before SetUp writes the first file and lasts until the test ends; the
    // bare file names and "./" must both lead to it.
    ktest::ScratchDir m_Dir;
    const qvstring m_Data = L"./";
};

TEST_F(GameTablesFiles, LanguagesDecideTheOverlayAndTheScriptCopy)
{
    struct Row {
        const wchar_t *script, *lang;
        bool differs;
        const wchar_t *shown, *scripts; // monster 0 in the interface tables and in the script copy
    };
    // "pl" with "PL" expects no difference, so letter case alone must not fill the script copy.
    const Row rows[] = {
        {L"pl", L"pl", false, L"ropucha", nullptr},
        {L"pl", L"PL", false, L"ropucha", nullptr},
        {L"pl", L"en", true, L"toad", L"ropucha"},
        {L"en", L"pl", true, L"ropucha", L"toad"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(r.script) + " " + qv::UnicodeToStr(r.lang));
        std::vector<qvstring> lines;
        // Fresh for each row, so a script copy filled by one row cannot show up in the next.
        TGameTables t;
        LoadGameTables(t, m_Data, r.script, r.lang, [&lines](const qvstring& line) { lines.push_back(line); });
        // All four lines are expected in every row, even where the script copy stays empty.
        EXPECT_EQ(lines, (std::vector<qvstring>{L"Loading game data...", L"Loading localized strings...",
                                                 L"Loading game data (for scripts)...",
                                                 L"Analyzing monster parameters..."}));
        EXPECT_EQ(t.scriptLangDiffers, r.differs);
        ASSERT_EQ(t.info.monsters.size(), 2u);
        EXPECT_EQ(t.info.monsters[0].name, r.shown);
        EXPECT_EQ(t.info.items[0].dmg2, 6);
        ASSERT_EQ(t.heroes.size(), 1u);
        EXPECT_EQ(t.heroes[0].pic, 4);
        if (r.scripts) {
            ASSERT_EQ(t.scriptInfo.monsters.size(), 2u);
            EXPECT_EQ(t.scriptInfo.monsters[0].name, r.scripts);
            EXPECT_EQ(t.scriptInfo.encounters.size(), 1u);
        } else {
            EXPECT_TRUE(t.scriptInfo.monsters.empty());
            EXPECT_TRUE(t.scriptInfo.items.empty());
        }
        // Type 1 (picture index 255) is not ranked.
        ASSERT_EQ(t.strengths.size(), 1u);
        EXPECT_EQ(t.strengths[0].type, 0);
        EXPECT_FLOAT_EQ(t.strengths[0].strength, 4.0f);
    }
}

TEST_F(GameTablesFiles, InterfaceTableOfAnotherLengthStopsTheLoading)
{
    // Replaces the English set from SetUp: one monster now stands against two in the Polish set.
    WriteLanguage("en", "toad", "staff", 1);
    TGameTables t;
    try {
        LoadGameTables(t, m_Data, L"pl", L"en");
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& e) {
        // The script language sets the expected count (2 from "pl"), and the interface file is the
        // one named as wrong.
        EXPECT_EQ(e.GetShortMessage(), L"File ./monsters.en.ini was expected to have 2 entries, but actually has 1.");
    }
}

} // namespace
