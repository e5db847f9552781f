// The end-of-game statistics window on a real OpenGL device under Xvfb: the report (epitaph by sex
// and cause, the duration of the game with its number forms and joiners, the kill lists) from a
// string table of the test, and the window's input: the close button and Escape close it, other
// mouse and key input stays inside.

#include "windows/CGUIStats.h"

#include "QVLib/TextEncoding.h"
#include "QVLib/qvstring.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "game/base/CStringResource.h"
#include "game/base/CTime.h"

#include <gtest/gtest.h>

#include "common/StringWindowTest.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

// The texts the window uses; each date word names its part and number form.
const char* const StringFile =
    "STR_DLG_BTN_CLOSE Close\n"
    "STR_STATS_DATE_YEAR1 y0\nSTR_STATS_DATE_YEAR2 y1\nSTR_STATS_DATE_YEAR5 y2\n"
    "STR_STATS_DATE_MONTH1 mo0\nSTR_STATS_DATE_MONTH2 mo1\nSTR_STATS_DATE_MONTH5 mo2\n"
    "STR_STATS_DATE_DAY1 d0\nSTR_STATS_DATE_DAY2 d1\nSTR_STATS_DATE_DAY5 d2\n"
    "STR_STATS_DATE_HOUR1 h0\nSTR_STATS_DATE_HOUR2 h1\nSTR_STATS_DATE_HOUR5 h2\n"
    "STR_STATS_DATE_MINUTE1 mi0\nSTR_STATS_DATE_MINUTE2 mi1\nSTR_STATS_DATE_MINUTE5 mi2\n"
    "STR_STATS_AND and\n"
    "STR_STATS_EPITAPTH2 aged %u.\n"
    "STR_STATS_EPITAPTH3_F Rest, sister.\n"
    "STR_STATS_EPITAPTH3_M Rest, brother.\n"
    "STR_STATS_KILLED_MONSTERS Beasts\n"
    "STR_STATS_KILLED_NPCS People\n"
    "STR_STATS_EPITAPTH1_M slain by\n"
    "STR_STATS_EPITAPTH1_F slain (she) by\n"
    "STR_STATS_EPITAPTH1_M_HUNGER starved\n"
    "STR_STATS_EPITAPTH1_F_HUNGER starved (she)\n"
    "STR_STATS_EPITAPTH1_M_FATALSPELL miscast\n";

// Makes a monster entry with three forms of its name. The reports below expect nameb for the
// killer ("slain by a wolf") and namemd with a count ("Wolves: 3").
TMonsterInfo Type(const wchar_t* name, const wchar_t* nameb, const wchar_t* namemd)
{
    TMonsterInfo m;
    m.name = name;
    m.nameb = nameb;
    m.namemd = namemd;
    return m;
}

class CGUIStatsTest : public ktest::CStringWindowTest {
protected:
    CGUIStatsTest() : CStringWindowTest(StringFile) {}

    // A fatal assertion in the base SetUp returns from that function only, so the failure is
    // checked here before the data is filled in.
    void SetUp() override
    {
        ktest::CStringWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        monsters = {Type(L"wolf", L"a wolf", L"wolves"), Type(L"Hedda", L"Hedda", L"Heddas"),
                    Type(L"rat", L"a rat", L"rats"), Type(L"olaf", L"Olaf", L"Olafs")};
        // Entry i of stats belongs to entry i of monsters, so both must have the same length.
        // Entries 1 and 3 are marked as persons and are listed under People, the others under
        // Beasts.
        stats.assign(4, TStatEntry());
        stats[1].m_Person = 1;
        stats[3].m_Person = 1;
        details.name = L"Orlen";
        details.number = 31;
        details.place = L"in a town Fenwick";
        // The killer is a copy, so a test can change its name without touching the monsters table.
        details.killer = monsters[0];
        details.reason = DR_CREATURE;
    }
    void TearDown() override
    {
        // The game clock is shared by all tests in the process, and the tests here move it, so it
        // goes back to 0.
        CTime::Reset(0);
        ktest::CStringWindowTest::TearDown();
    }

    // Builds the report from the fixture's current stats, monsters and details and from the game
    // clock, so a test changes those first and then calls this. The text is copied out before the
    // window is removed.
    std::wstring Report()
    {
        CGUIStats* window = new CGUIStats(gui.env, gui.env->getRootGUIElement(), L"In memoriam", 1039);
        window->Init(stats, monsters, details);
        const std::wstring text = window->getTextBox()->getText();
        window->remove();
        return text;
    }

    // Sets the shared clock to the given number of seconds and leaves it there. A test that also
    // needs a report must set its own time afterwards.
    static std::wstring Duration(uint64_t seconds)
    {
        CTime::Reset(seconds);
        TTimeStruct now;
        CTime::GetGameTime(&now);
        std::wstring text;
        CGUIStats::ConstructDateStr(text, now);
        return text;
    }

    std::vector<TMonsterInfo> monsters;
    std::vector<TStatEntry> stats;
    TStatDetails details;
};

TEST_F(CGUIStatsTest, TheDurationOfTheGameWithItsNumberFormsAndJoiners)
{
    // The digit at the end of a date word is its number form: 1 takes form 0, 2 and 3 take form 1,
    // 5 takes form 2. Parts that are zero are left out, "and" stands before the last part and
    // commas between the earlier ones. Less than a minute still gives one minute, while 30 seconds
    // on top of two days are dropped.
    const struct {
        uint64_t seconds;
        const wchar_t* text;
    } rows[] = {
        {59, L"1 mi0"},
        {2 * CTime::Day, L"2 d1"},
        {2 * CTime::Day + 30, L"2 d1"},
        {CTime::Year + 5 * CTime::Minute, L"1 y0 and 5 mi2"},
        {2 * CTime::Year + 3 * CTime::Day + 5 * CTime::Minute, L"2 y1, 3 d1 and 5 mi2"},
        {5 * CTime::Month + 12 * CTime::Hour + 21 * CTime::Minute, L"5 mo2, 12 h1 and 21 mi1"},
        {11 * CTime::Hour, L"11 h1"},
        {60, L"1 mi0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(std::wstring(row.text), Duration(row.seconds));
    }
    TTimeStruct time;
    time.m_Year = 3;
    time.m_Month = 2;
    time.m_Day = 9;
    time.m_Hour = 4;
    time.m_Minute = 7;
    // Year, month and day count from 1, so the elapsed part is one less: year 3 gives 2, month 2
    // gives 1 and day 9 gives 8. Hours and minutes count from 0 and come back unchanged.
    const unsigned parts[] = {2, 1, 8, 4, 7, 0};
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(parts[p], CGUIStats::GetDatePartValue(time, p)) << p;
}

TEST_F(CGUIStatsTest, TheReportNamesTheHeroTheCauseThePlaceAndTheKills)
{
    CTime::Reset(2 * CTime::Day);
    // Three kills give the plural name, capitalised, with the number; a single kill gives the name
    // alone; an entry with no kills gets no line.
    stats[0].m_Kills = 3;
    stats[1].m_Kills = 1;
    stats[3].m_Kills = 0;
    EXPECT_EQ(L"Orlen slain by a wolf in a town Fenwick, aged 31. Rest, brother. 2 d1.\n\n"
              L"Beasts\n---\nWolves: 3\n\nPeople\n---\nHedda\n",
              Report());
    // A death without a place (one location played without a world): no place and no comma.
    details.place.clear();
    EXPECT_EQ(L"Orlen slain by a wolf aged 31. Rest, brother. 2 d1.\n\n"
              L"Beasts\n---\nWolves: 3\n\nPeople\n---\nHedda\n",
              Report());
    // The rows below expect the place again.
    details.place = L"in a town Fenwick";

    const struct {
        const char* name;
        bool female;
        EStatsDeathReason reason;
        // Only the beginning of the report is compared. The cause beyond the table adds no text,
        // so the spaces on both sides of it meet.
        const wchar_t* start;
    } rows[] = {
        {"a woman killed by a creature", true, DR_CREATURE, L"Orlen slain (she) by a wolf in a town"},
        {"starved", false, DR_HUNGER, L"Orlen starved in a town"},
        {"a woman starved", true, DR_HUNGER, L"Orlen starved (she) in a town"},
        {"a cause beyond the table", false, static_cast<EStatsDeathReason>(14), L"Orlen  in a town"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        details.female = row.female;
        details.reason = row.reason;
        const std::wstring report = Report();
        EXPECT_EQ(0u, report.find(row.start)) << std::string(report.begin(), report.end());
        EXPECT_NE(std::wstring::npos, report.find(row.female ? L"Rest, sister." : L"Rest, brother."));
    }

    // Nothing killed: the headings only. A format text that takes no number is refused.
    stats.assign(4, TStatEntry());
    // The age is an unsigned number and %s does not take one, so the report is expected to show
    // the bare 31 in place of the whole text, without its full stop.
    strings.GetStrings()[strings.GetIntID(L"STR_STATS_EPITAPTH2")] = L"aged %s.";
    // The test's string table has this cause for a man only, so the hero must be male here.
    details.reason = DR_FATALSPELL;
    details.female = false;
    EXPECT_EQ(L"Orlen miscast in a town Fenwick, 31 Rest, brother. 2 d1.\n\nBeasts\n---\n\nPeople\n---\n", Report());
}

// The first text of "key = "..."" in a shipped table or location-name file.
std::wstring ShippedValue(const std::string& file, const std::string& key)
{
    // A file that cannot be opened gives no lines, and the result is then the same empty string as
    // for a key that is not found. Callers check for that.
    std::ifstream in(std::string(KESTRUNE_CONTENT_DIR) + "/Data/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + " = \"", 0) == 0) {
            // The value runs from after the opening quote to the last quote on the line. For nameb
            // = "a wolf" it starts at 5 + 4 = 9, the last quote is at 15, and 15 - 5 - 4 = 6
            // characters are taken.
            const std::string value = line.substr(key.size() + 4, line.rfind('"') - key.size() - 4);
            qvstring text;
            qv::UTF8Decode(value.c_str(), text);
            return text;
        }
    return std::wstring();
}

TEST_F(CGUIStatsTest, TheShippedEpitaphReadsAsOneSentenceForEveryCauseInBothLanguages)
{
    // Two hours and five minutes give a duration of two parts, so its joiner is part of the
    // sentence too.
    CTime::Reset(2 * CTime::Hour + 5 * CTime::Minute);
    for (const std::string& lang : {std::string("en"), std::string("pl")}) {
        CStringResource shipped;
        shipped.LoadFile(qv::StrToUnicode(std::string(KESTRUNE_CONTENT_DIR) + "/Data/strings." + lang + ".txt"), nullptr);
        CStringResource::SetGame(&shipped);
        const std::wstring town = ShippedValue("locations." + lang + ".ini", "odrenholm");
        const std::wstring part = ShippedValue("locations." + lang + ".ini", "worldpart0_b");
        ASSERT_FALSE(town.empty());
        ASSERT_FALSE(part.empty());
        // The first nameb in the file serves as the killer's name, whichever monster it belongs
        // to.
        details.killer.nameb = ShippedValue("monsters." + lang + ".ini", "nameb");
        ASSERT_FALSE(details.killer.nameb.empty());
        // The places as the hero's death names them: town, village, underground, the open land and
        // none (one location played without a world).
        const std::wstring places[] = {shipped.GetString(L"STR_STATS_DEATHLOC_CITY") + L" " + town,
                                       shipped.GetString(L"STR_STATS_DEATHLOC_VILLAGE") + L" " + town,
                                       shipped.GetString(L"STR_STATS_DEATHLOC_UNDERGROUND") + L", " + part, part,
                                       L""};
        // The expected duration comes from the window's own function, with the shipped table in
        // use, so the check on the sentence's end needs no words of either language.
        TTimeStruct now;
        CTime::GetGameTime(&now);
        std::wstring duration;
        CGUIStats::ConstructDateStr(duration, now);
        // Two sexes, 14 causes and five places make 140 sentences for each language.
        for (int female = 0; female < 2; ++female)
            for (uint32_t cause = 0; cause <= 13; ++cause)
                for (const std::wstring& place : places) {
                    details.female = female != 0;
                    details.reason = static_cast<EStatsDeathReason>(cause);
                    details.place = place;
                    const std::wstring report = Report();
                    // The kill lists follow after the first blank line and are cut off, since
                    // their headings and names would upset the checks below.
                    const std::wstring sentence = report.substr(0, report.find(L"\n\n"));
                    std::string traced;
                    qv::UTF8Encode(sentence.c_str(), traced);
                    SCOPED_TRACE(traced);
                    if (!place.empty()) {
                        EXPECT_NE(std::wstring::npos, sentence.find(L" " + place + L", ")) << "the place, then a comma";
                    }
                    if (cause == DR_CREATURE) {
                        EXPECT_NE(std::wstring::npos, sentence.find(L" " + details.killer.nameb + L" "));
                    }
                    // One sentence: its only full stop ends it, right after the duration.
                    EXPECT_EQ(1, std::count(sentence.begin(), sentence.end(), L'.'));
                    const std::wstring end = L" " + duration + L".";
                    // Without this check a sentence shorter than the ending would make the
                    // unsigned subtraction below wrap round, and substr would throw.
                    ASSERT_GE(sentence.size(), end.size());
                    EXPECT_EQ(end, sentence.substr(sentence.size() - end.size()));
                    // No capital inside it: not after the name, not after a comma.
                    const std::wstring name = details.name + L" ";
                    // The name must stand at position 0, because the next check uses its length as
                    // the index of the first letter after it.
                    ASSERT_EQ(0u, sentence.find(name));
                    EXPECT_FALSE(sentence[name.size()] >= L'A' && sentence[name.size()] <= L'Z');
                    for (size_t at = sentence.find(L", "); at != std::wstring::npos; at = sentence.find(L", ", at + 1))
                        EXPECT_FALSE(sentence[at + 2] >= L'A' && sentence[at + 2] <= L'Z') << at;
                    // A text or place that is empty but still gets its separator would show up as
                    // a double space, a space before a comma or two commas together.
                    EXPECT_EQ(std::wstring::npos, sentence.find(L"  "));
                    EXPECT_EQ(std::wstring::npos, sentence.find(L" ,"));
                    EXPECT_EQ(std::wstring::npos, sentence.find(L",,"));
                }
        // The shipped table is destroyed at the end of this pass, so the game's pointer goes back
        // to the fixture's table first.
        CStringResource::SetGame(&strings);
    }
}

TEST_F(CGUIStatsTest, TheCloseButtonAndEscapeCloseItOtherInputStaysInside)
{
    for (const char* way : {"close button", "Escape"}) {
        SCOPED_TRACE(way);
        CGUIStats* window = new CGUIStats(gui.env, gui.env->getRootGUIElement(), L"In memoriam", 1039);
        window->grab();
        window->Init(stats, monsters, details);
        EXPECT_EQ(core::rect<s32>(200, 150, 520, 470), window->getRelativePosition());
        ASSERT_NE(nullptr, window->getTextBox());
        EXPECT_EQ(core::rect<s32>(5, 35, 305, 280), window->getTextBox()->getRelativePosition());
        gui.show(way == std::string("Escape") ? "stats_window" : "stats_window_close");
        // Events logged while the window was opening must not count below.
        gui.log.events.clear();
        gui.click(400, 400); // the empty body
        gui.tap(XK_a);
        gui.pump();
        int reached = 0;
        // Each comparison adds 0 or 1, so this counts the mouse and key events that got past the
        // window into the log. Other kinds of event are allowed there.
        for (const SEvent& e : gui.log.events)
            reached += e.Kind == EK_MOUSE_INPUT || e.Kind == EK_KEY_INPUT;
        EXPECT_EQ(0, reached);
        ASSERT_NE(nullptr, window->getParent());
        // Comparing with a std::string compares the characters; two plain pointers would compare
        // addresses. The click in the other branch lands at (170, 300) in the window, below the
        // text box, which ends at 280.
        if (way == std::string("Escape"))
            gui.tap(XK_Escape);
        else
            gui.click(200 + 170, 150 + 300);
        gui.pump();
        EXPECT_EQ(nullptr, window->getParent());
        window->drop();
    }
}

} // namespace
