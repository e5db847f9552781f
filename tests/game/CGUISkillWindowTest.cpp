// The skill window (window 1028) in the running game under Xvfb: opened by the key A and by the
// HUD's skills button, closed by A and its close button with real X input, the game screen back
// to its pixels afterwards. What the two tables draw for a fixture hero (a battle skill at level
// 0, two other skills, a skill beyond the named ones) is compared with a golden text, the bars
// are measured in the frame's pixels, and real clicks on the row buttons use their own skills.

#include <gtest/gtest.h>

#include "creatures/CHero.h"
#include "engine/gui/IGUIButton.h"
#include "game/CGUISkillWindow.h"
#include "game/CLog.h"
#include "game/base/EWindowID.h"

#include "common/WatchedWindowSupport.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using eng::gui::CGUISkillWindow;

class CGUISkillWindowTest : public ktest::CWatchedWindowTest {
protected:
    void SetUp() override
    {
        ktest::CWatchedWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every battle skill at level 1 but sidearms (35, the full step of XP, half a week idle)
        // and hammers (3, not known); reading and first aid (two weeks idle) known; skill 40,
        // which has no name, known too.
        CHero& hero = *m_game->m_pHero;
        for (uint16_t s = 1; s <= 11; ++s)
            hero.m_Skills[s] = {1, 0, 0};
        for (uint16_t s = 12; s < CHero::TableSize; ++s)
            hero.m_Skills[s] = {0, 0, 0};
        hero.m_Skills[1] = {35, 0, CGUISkillWindow::IdleFull / 2};
        hero.m_Skills[1].m_XP = hero.NeededXP(1);
        hero.m_Skills[3] = {0, 0, 0};
        hero.m_Skills[SKILL_READING] = {20, 0, 0};
        hero.m_Skills[SKILL_FIRSTAID] = {40, 0, 2 * CGUISkillWindow::IdleFull};
        hero.m_Skills[40] = {5, 0, 0};
        eng::gui::IGUISkin* skin = m_device->getGUIEnvironment()->getSkin();
        m_h = skin->getFont()->getDimension(L"Ryj").height + 6;
    }

    // The texts the recorded frame drew in the tables' colours, one line per table row: the
    // cells of the row joined by " | ", rows from top to bottom.
    std::string Golden()
    {
        std::map<int, std::string> rows;
        for (const ktest::TDrawnText& call : m_game->m_Texts) {
            if ((call.colour != 0xFFFFFF00u && call.colour != 0xFF00FFFFu) ||
                !m_game->m_Rect.containsPoint(call.rect.upperLeft))
                continue;
            std::string& row = rows[call.rect.upperLeft.y - m_game->m_Rect.upperLeft.y];
            row += (row.empty() ? "" : " | ") + std::string(call.text.begin(), call.text.end());
        }
        std::ostringstream out;
        for (const auto& row : rows)
            out << row.second << "\n";
        return out.str();
    }

    // The length of the bar from (x, y) of the recorded frame: the pixels where the colour's own
    // channel leads (green: 1, red: 0) by more than 40, up to the first gap of three pixels (the
    // table's grid lines cross the bars).
    int Bar(int x, int y, int channel)
    {
        int length = 0;
        for (int i = 0; x + i < 800 && i < length + 3; ++i) {
            const unsigned c = m_game->m_Pixels[static_cast<size_t>(y) * 800 + x + i];
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            const int own = channel ? g : r, other = channel ? std::max(r, b) : std::max(g, b);
            if (own > other + 40)
                length = i + 1;
        }
        return length;
    }

    // The centre of the button of a battle skill and of the k-th shown other skill, on the screen.
    qv::CPoint BattleButton(int skill) const { return {200 + 23 + 7, 50 + (skill + 1) * m_h + 26 + 7}; }
    qv::CPoint OtherButton(int k) const { return {200 + 23 + 7, 50 + (k + 15) * m_h + 25 + 7}; }

    std::wstring LastLine()
    {
        const auto& messages = m_game->GetLog()->GetMessages();
        return messages.empty() ? std::wstring() : messages.back().m_Text;
    }

    int m_h = 0;
};

TEST_F(CGUISkillWindowTest, TablesBarsAndButtonsOfTheFixtureHero)
{
    std::vector<uint16_t> skills;
    std::vector<eng::core::rect<eng::s32>> rects;
    m_game->m_OnSeen = [&](eng::gui::IGUIElement& window) {
        auto& skillWindow = dynamic_cast<CGUISkillWindow&>(window);
        skills = skillWindow.GetButtonSkills();
        for (eng::gui::IGUIButton* button : skillWindow.GetSkillButtons())
            rects.push_back(button->getRelativePosition());
    };
    ASSERT_TRUE(Session(WND_SKILLS, "skill_window", [](ktest::CXClient& c) { c.tapKey(XK_a); },
                        [](ktest::CXClient& c) { c.tapKey(XK_a); }));
    EXPECT_EQ(S(L"STR_DLG_TITLE_SKILLS"), m_game->m_Caption);
    EXPECT_EQ("Battle skills\n"
              "Sidearms | 35%\n"
              "Axes | 1%\n"
              "Hammers | 0%\n"
              "Bows and slings | 1%\n"
              "Thrown weapons | 1%\n"
              "Polearms | 1%\n"
              "Knives | 1%\n"
              "Staves | 1%\n"
              "Shield | 1%\n"
              "Hunting | 1%\n"
              "Fist fighting | 1%\n"
              "Other skills\n"
              "Reading | 20%\n"
              "First aid | 40%\n",
              Golden());

    // One button per known skill of 1 to 27, each on its own row; hammers and skill 40 have none.
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 26}), skills);
    ASSERT_EQ(skills.size(), rects.size());
    for (size_t n = 0; n < skills.size(); ++n) {
        SCOPED_TRACE(skills[n]);
        const int y = skills[n] <= 11 ? (skills[n] + 1) * m_h + 26 : (skills[n] == 12 ? 15 : 16) * m_h + 25;
        EXPECT_EQ(eng::core::rect<eng::s32>(23, y, 37, y + 14), rects[n]);
    }

    // The bars: (273, 28 + (s + 1) h) for battle skill s, (273, 28 + (k + 15) h) for the k-th
    // other skill; green above, red 5 pixels lower, uncapped.
    const struct {
        const char* what;
        int y;
        int green, red;
    } bars[] = {
        {"sidearms: the full step, half a week idle", 28 + 2 * m_h, 100, 50},
        {"axes: nothing yet", 28 + 3 * m_h, 0, 0},
        {"hammers at level 0 still have their bars", 28 + 4 * m_h, 0, 0},
        {"first aid: two weeks idle runs past its 92 pixels", 28 + 16 * m_h, 0, 184},
    };
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.what);
        EXPECT_EQ(bar.green, Bar(200 + 273, 50 + bar.y + 1, 1));
        EXPECT_EQ(bar.red, Bar(200 + 273, 50 + bar.y + 6, 0));
    }
}

TEST_F(CGUISkillWindowTest, ARowButtonUsesItsOwnSkillAndClosesTheWindow)
{
    m_game->m_pHero->m_Skills[SKILL_TRAPS] = {10, 0, 0};
    const std::wstring before = LastLine();
    const struct {
        const char* what;
        qv::CPoint at;
        std::wstring line; // the log's last line afterwards
    } rows[] = {
        {"axes, a passive battle skill: only closes", BattleButton(2), before},
        {"first aid, below the unknown hammers and after reading", OtherButton(1), S(L"STR_FIRSTAID_NOPOINT")},
        {"traps, the third shown other skill: the set-trap command finds no kit", OtherButton(2),
         S(L"STR_OTHER_SET_TRAP_NOTHING")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Session(WND_SKILLS, "skill_window_click", [](ktest::CXClient& c) { c.tapKey(XK_a); },
                            [&](ktest::CXClient& c) { Click(c, row.at.x, row.at.y); }));
        EXPECT_EQ(row.line, LastLine());
        EXPECT_EQ(1024, m_game->m_OpenWindowID);
    }
}

TEST_F(CGUISkillWindowTest, OpensByKeyAndButtonClosesByAAndCloseAndLeavesTheScreenAsItWas)
{
    Pump(200);
    const std::vector<unsigned> baseline = Shot();
    ASSERT_FALSE(baseline.empty());
    const struct {
        const char* what;
        std::function<void(ktest::CXClient&)> open, close;
    } rows[] = {
        {"A, then A", [](ktest::CXClient& c) { c.tapKey(XK_a); }, [](ktest::CXClient& c) { c.tapKey(XK_a); }},
        {"the skills button, an arrow swallowed, then Close", [this](ktest::CXClient& c) { Click(c, 772, 445); },
         [this](ktest::CXClient& c) {
             c.tapKey(XK_Right);
             Click(c, 200 + 260 + 45, 50 + 470 + 10);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CheckSession(WND_SKILLS, "skill_window_open", L"STR_DLG_TITLE_SKILLS", baseline, row.open, row.close);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
