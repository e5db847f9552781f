// The turn cycle of the game object under Xvfb: EndTurn's seconds for the hero and the creatures
// of the current location, the time text, Sleep with its wait window, busy cursor and
// interruptions, and the hero's death inside a sleep: the death line, the death box (OK), the
// statistics window with the epitaph and the kill lists (Escape), then the main menu with nothing
// of the game left in the GUI tree.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/GameTestAccess.h"
#include "creatures/CHero.h"
#include "creatures/CHeroDeath.h"
#include "creatures/CMonster.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "game/CLog.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "windows/CGUIStats.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A creature of the test: counts its turns and runs what the test gives it in each.
class CTestCreature : public CMonster {
public:
    // The count goes up before the action runs, so an action that tests m_Turns sees 1 in the
    // creature's first turn. The tests rely on this when they make something happen in turn 3 or
    // 4.
    bool NextTurn() override
    {
        ++m_Turns;
        // The flag latches: a single turn taken while the game's current creature is another one
        // leaves it false for good. A creature that never had a turn keeps true.
        m_bWasCurrent = m_bWasCurrent && Game->m_pCurrentCreature == this;
        if (m_Action)
            m_Action(*this);
        return true;
    }

    int m_Turns = 0;
    bool m_bWasCurrent = true;
    std::function<void(CTestCreature&)> m_Action;
};

// Keeps the statistics window the dispatcher makes and saves a frame while it is open.
class CTurnGame : public CGame {
public:
    // Carries a reference of its own, taken in CreateKestruneWindow and given back in the
    // destructor, so a test can still read the window after it has left the GUI tree.
    eng::gui::CGUIStats* m_pStats = nullptr;
    bool m_bShot = false;
    std::vector<qvstring> m_Boxes;
    // The text of the message box in the latest frame that showed one.
    std::wstring m_BoxText;

    // Searches depth first and returns the first message box below the element, or null if there
    // is none. The element passed in is not itself examined.
    static eng::gui::CGUIMessageBox* FindBox(eng::gui::IGUIElement* element)
    {
        for (auto* node = element->getChildren().getFirst(); node; node = node->next) {
            if (auto* box = dynamic_cast<eng::gui::CGUIMessageBox*>(node->element))
                return box;
            if (auto* box = FindBox(node->element))
                return box;
        }
        return nullptr;
    }

    ~CTurnGame() override
    {
        if (m_pStats)
            m_pStats->drop();
    }

    void ImportantMsg(const qvstring& text, bool important) override
    {
        // The text is stored before the base call, so it is on record even if that call leaves by
        // an exception.
        m_Boxes.push_back(text);
        CGame::ImportantMsg(text, important);
    }

    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        // m_BoxText is written only in frames where a box is found, so it outlives the box and can
        // be compared after the box has closed. A box without a text element gives an empty
        // string.
        if (GetDevice())
            if (auto* box = FindBox(GetDevice()->getGUIEnvironment()->getRootGUIElement()))
                m_BoxText = box->getMessageText() ? box->getMessageText()->getText() : L"";
        if (m_bShot || m_OpenWindowID != WND_STATS || !GetDevice())
            return;
        // Set before the second draw, so a DrawAll reached from inside it cannot start another
        // shot. It records that a frame was drawn with the statistics window open, not that the
        // image file was written.
        m_bShot = true;
        CGame::DrawAll(true);
        eng::video::IVideoDriver* driver = GetDevice()->getVideoDriver();
        if (eng::video::IImage* shot = driver->createScreenShot()) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            // The result is ignored because the directory may exist from an earlier run.
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(shot, (dir + "/game_death_statistics.bmp").c_str());
            shot->drop();
        }
    }

protected:
    eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                       const wchar_t* caption, int argument, bool modal,
                                                       void* data) override
    {
        eng::gui::CGUIKestruneWindow* window = CGame::CreateKestruneWindow(id, parent, caption, argument, modal, data);
        // The base class builds the window and this override returns it unchanged. Only the
        // statistics window is kept, and the reference is taken only when the cast succeeds, so
        // the destructor's drop always has a matching grab.
        if (id == WND_STATS && window) {
            m_pStats = dynamic_cast<eng::gui::CGUIStats*>(window);
            if (m_pStats)
                m_pStats->grab();
        }
        return window;
    }
};

// Counts the element itself and all its descendants, hidden ones included, so a lone element gives
// 1.
int CountElements(eng::gui::IGUIElement* element)
{
    int count = 1;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        count += CountElements(node->element);
    return count;
}

// A hidden element cuts off its whole subtree, even children whose own flag is set. A visible root
// with one visible button and one hidden panel of three children gives 2 here, and 6 in
// CountElements.
int CountVisible(eng::gui::IGUIElement* element)
{
    if (!element->isVisible())
        return 0;
    int count = 1;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        count += CountVisible(node->element);
    return count;
}

bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

class CGameTurnTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CTurnGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CTurnGame>>::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before m_root is used.
        if (HasFatalFailure())
            return;
        // Taken before the test body starts a game. The death test compares the tree with these
        // two numbers at its end.
        m_menuElements = CountElements(m_root);
        m_menuVisible = CountVisible(m_root);
    }

    void TearDown() override
    {
        // The clock is static and outlives the fixture, so it goes back to zero to keep one test's
        // time out of the next.
        CTime::Reset(0);
        ktest::CGameWindowFixture<ktest::CFrameCounting<CTurnGame>>::TearDown();
    }

    // A 12 x 10 location with the hero on (1, 1), period 1 (dexterity 26, hasted) or 4 (13).
    void Play(uint16_t period)
    {
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"test", 12, 10, 0, 0);
        CHero& hero = *m_game->m_pHero;
        // The attributes are reset and the states emptied before the dexterity is set, so nothing
        // left from an earlier row of the same test can change the period.
        hero.DefaultAttr();
        hero.Reset(0);
        hero.m_States.Empty();
        hero.SetAttr(ATTR_DEX, period == 1 ? 26 : 13);
        if (period == 1)
            hero.m_States.Add(ST_HASTED, TStateInfo::Permanent, false, 0);
        // This assertion returns from Play alone, which is why callers wrap Play in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(period, hero.GetPeriod());
        hero.m_PosX = 1;
        hero.m_PosY = 1;
        // The hero's coordinates and the marker in the monster map describe the same cell and have
        // to be changed together.
        m_loc->m_MonsterMap.At(1, 1) = HERO_MARKER;
        m_game->m_pCurLoc = m_loc.get();
        m_game->ChangeState(GS_PLAYING);
    }

    // A living, present creature of monster type 0 on (x, y); null adds an empty list place.
    CTestCreature* Add(uint16_t x, uint16_t y)
    {
        auto* creature = new CTestCreature;
        creature->Create(0, x, y);
        // The index is read before push_back, so it equals the place the creature is about to get.
        // Null places count too: in a list that starts empty, a creature, a null and another
        // creature give the indexes 0 and 2.
        creature->m_LocalIndex = static_cast<uint16_t>(m_loc->m_Monsters.size());
        m_loc->m_MonsterMap.At(x, y) = creature->m_LocalIndex;
        m_loc->m_Monsters.push_back(creature);
        return creature;
    }

    eng::gui::IGUIElement* Wait() { return CGameTestAccess::WaitWnd(*m_game); }

    int m_menuElements = 0;
    int m_menuVisible = 0;
};

TEST_F(CGameTurnTest, EndTurnGivesEachSecondToTheHeroThenToEveryLivingPresentCreature)
{
    const struct {
        const char* name;
        uint16_t period;
        EGameState state;
        uint64_t seconds; // the clock's advance
        int turns;        // of each living, present creature
    } rows[] = {
        {"hero acting every second", 1, GS_PLAYING, 1, 1},
        {"hero acting every 4th second", 4, GS_PLAYING, 4, 4},
        {"outside the playing state", 4, GS_MAINMENU, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Play(row.period));
        CTestCreature* first = Add(3, 3);
        // A null place in the middle of the list: the turn has to step over it and still reach the
        // creatures behind.
        m_loc->m_Monsters.push_back(nullptr);
        CTestCreature* dead = Add(4, 3);
        dead->m_HP = 0;
        CTestCreature* absent = Add(5, 3);
        absent->m_Present = 0;
        CTestCreature* last = Add(6, 3);
        // A creature's turn adds one: it has its turn in the same second, after the others.
        CTestCreature* born = nullptr;
        // This grows m_Monsters while EndTurn is walking through it, so that walk must survive a
        // reallocation. With period 4 the newcomer arrives in the first second and acts in all
        // four, hence 4 turns. In the menu row nobody acts, so it is never created.
        first->m_Action = [&](CTestCreature&) {
            if (!born)
                born = Add(7, 3);
        };
        // Written straight to the member, so the menu row keeps its location and creatures and
        // differs from the second row in the state alone.
        m_game->m_State = row.state;
        CTime::Reset(0);
        m_game->EndTurn();
        EXPECT_EQ(row.seconds, CTime::GetGameTimeInSeconds());
        EXPECT_EQ(row.turns, first->m_Turns);
        EXPECT_EQ(row.turns, last->m_Turns);
        EXPECT_EQ(0, dead->m_Turns);
        EXPECT_EQ(0, absent->m_Turns);
        EXPECT_TRUE(first->m_bWasCurrent && last->m_bWasCurrent);
        EXPECT_EQ(row.turns, born ? born->m_Turns : 0);
        EXPECT_EQ(nullptr, m_game->m_pCurrentCreature);
        m_game->ChangeState(GS_MAINMENU);
        // The game holds a plain pointer to the location that m_loc owns, so it is cleared before
        // the location is destroyed.
        m_game->m_pCurLoc = nullptr;
        m_loc.reset();
    }
}

// Period 1 makes each EndTurn one second: three turns reach 12:00:03, and two more reach 12:00:05,
// where the text has to change.
TEST_F(CGameTurnTest, TheTimeTextFollowsTheClockInStepsOfFiveSeconds)
{
    ASSERT_NO_FATAL_FAILURE(Play(1));
    eng::gui::IGUIStaticText* time = CGameTestAccess::TimeText(*m_game);
    ASSERT_NE(nullptr, time);
    CTime::Reset(12 * CTime::Hour);
    m_game->RefreshTime();
    // Copied into a string, because the pointer from getText need not stay valid or unchanged once
    // the text is set again.
    const std::wstring noon = time->getText();
    for (int i = 0; i < 3; ++i)
        m_game->EndTurn();
    EXPECT_EQ(noon, std::wstring(time->getText())) << "12:00:03 keeps the text of 12:00:00";
    m_game->EndTurn();
    m_game->EndTurn();
    EXPECT_EQ(CTime::GetGameTimeStr(), std::wstring(time->getText()));
}

// Period 4 gives both cases. From 8 the turn ends on 12, having passed 10 on the way, and all 200
// messages stay. From 16 it ends on 20 and 50 remain.
TEST_F(CGameTurnTest, TheLogIsTrimmedOnlyWhenATurnEndsOnAMultipleOfTenSeconds)
{
    ASSERT_NO_FATAL_FAILURE(Play(4));
    CLog& log = *m_game->GetLog();
    for (int i = 0; i < 200; ++i)
        log.Msg(L"A drop falls.", LMT_INFO, true);
    CTime::Reset(8);
    m_game->EndTurn();
    ASSERT_EQ(12u, CTime::GetGameTimeInSeconds());
    EXPECT_EQ(200u, log.GetMessages().size()) << "10 passed inside the turn";
    CTime::Reset(16);
    m_game->EndTurn();
    ASSERT_EQ(20u, CTime::GetGameTimeInSeconds());
    EXPECT_EQ(50u, log.GetMessages().size());
}

TEST_F(CGameTurnTest, KillEmAllKillsEveryLivingPresentEnemyOfTheHero)
{
    ASSERT_NO_FATAL_FAILURE(Play(1));
    CTestCreature* enemies[] = {Add(3, 3), Add(4, 3)};
    CTestCreature* friendly = Add(5, 3);
    CTestCreature* absent = Add(6, 3);
    // The absent creature is made an enemy as well, so its absence is the only thing that can
    // spare it.
    for (CTestCreature* c : {enemies[0], enemies[1], absent})
        c->AddEnemy(CGroupMember::HeroID);
    friendly->AddFriend(CGroupMember::HeroID);
    absent->m_Present = 0;
    m_game->KillEmAll();
    EXPECT_EQ(0, enemies[0]->m_HP);
    EXPECT_EQ(0, enemies[1]->m_HP);
    EXPECT_NE(0, friendly->m_HP);
    EXPECT_NE(0, absent->m_HP);
}

// With period 1 a turn is one second, so the clock and the watcher's count must agree. The turn
// that logs the danger still counts: a warning in turn 3 gives 3 seconds. A warning in the last
// turn makes the result false although every requested turn was run.
TEST_F(CGameTurnTest, SleepRunsItsTurnsUnderTheWaitWindowAndStopsAtAWarning)
{
    const struct {
        const char* name;
        uint32_t turns;
        int warnAt; // the creature's turn that logs a danger message; 0 never
        bool result;
        int turnsRun;
        bool waitWindow; // shown while the turns run
    } rows[] = {
        {"no turn", 0, 0, true, 0, false},
        {"one turn: no wait window, the cursor kept", 1, 0, true, 1, false},
        {"five turns", 5, 0, true, 5, true},
        {"a danger message stops a long rest", 1000, 3, false, 3, true},
        {"a danger message in the last turn", 2, 2, false, 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Play(1));
        CTestCreature* watcher = Add(5, 5);
        bool waitSeen = false;
        // The two flags ask different things: waitSeen needs the window in at least one turn,
        // waitHidden needs it absent in all of them. With no turns the action never runs, and both
        // keep their starting values.
        bool waitHidden = true;
        int busyCursor = 0;
        watcher->m_Action = [&](CTestCreature& self) {
            waitSeen = waitSeen || Wait()->isVisible();
            waitHidden = waitHidden && !Wait()->isVisible();
            // Adds 1 for each turn that finds the cursor on cell 2, so the five-turn row must end
            // with exactly 5.
            busyCursor += CGameTestAccess::CursorCell(*m_game) == 2;
            if (self.m_Turns == row.warnAt)
                m_game->LogMsg(L"A wolf howls.", LMT_DANGER, false);
        };
        CTime::Reset(0);
        EXPECT_EQ(row.result, m_game->Sleep(row.turns));
        EXPECT_EQ(static_cast<uint64_t>(row.turnsRun), CTime::GetGameTimeInSeconds());
        EXPECT_EQ(row.turnsRun, watcher->m_Turns);
        if (row.waitWindow) {
            EXPECT_TRUE(waitSeen);
            EXPECT_EQ(row.turnsRun, busyCursor);
        } else {
            EXPECT_TRUE(waitHidden);
            EXPECT_EQ(0, busyCursor);
        }
        EXPECT_FALSE(Wait()->isVisible());
        EXPECT_FALSE(m_game->m_bBusy);
        EXPECT_EQ(0, CGameTestAccess::CursorCell(*m_game));
        m_game->ChangeState(GS_MAINMENU);
        m_game->m_pCurLoc = nullptr;
        m_loc.reset();
    }
}

// The exception comes in the fourth of 50 turns. The clock already shows 4 then, so a second is
// counted before the creatures act in it. The window, busy flag, cursor and current creature must
// all be restored while the exception passes through Sleep.
TEST_F(CGameTurnTest, AFailingTurnInsideASleepStillRestoresTheWaitWindow)
{
    ASSERT_NO_FATAL_FAILURE(Play(1));
    CTestCreature* broken = Add(5, 5);
    broken->m_Action = [](CTestCreature& self) {
        if (self.m_Turns == 4)
            throw qv::CException(L"A portal failed", 1, L"CGameTurnTest", L"NextTurn", true);
    };
    CTime::Reset(0);
    EXPECT_THROW(m_game->Sleep(50), qv::CException);
    EXPECT_EQ(4u, CTime::GetGameTimeInSeconds());
    EXPECT_FALSE(Wait()->isVisible());
    EXPECT_FALSE(m_game->m_bBusy);
    EXPECT_EQ(0, CGameTestAccess::CursorCell(*m_game));
    EXPECT_EQ(nullptr, m_game->m_pCurrentCreature);
}

TEST_F(CGameTurnTest, ASignOfSeveralLinesReadsInABoxWithoutCarriageReturns)
{
    ASSERT_NO_FATAL_FAILURE(Play(4));
    CHero& hero = *m_game->m_pHero;
    if (hero.GetLevel(SKILL_READING) == 0)
        hero.AdvanceSkillLevel(SKILL_READING, 1, true);
    ASSERT_GT(hero.GetLevel(SKILL_READING), 0);
    // A shipped text with a line break in the string file.
    m_loc->AddRoadSign(1, 1, 114, L"STR_OTHER_ITEMS");
    const qvstring text = m_game->m_Strings.GetString(L"STR_OTHER_ITEMS");
    // Checks the premise: with a one-line text the comparisons below would prove nothing about
    // line breaks.
    ASSERT_NE(std::wstring::npos, text.find(L'\n'));
    ktest::PumpFrames(*m_device, *m_game, 300);
    // R reads the sign under the hero; Return closes its box.
    std::atomic<bool> answered{false};
    // This thread only sends keys and polls, while the test's own thread pumps the frames. It
    // holds a reference to answered, so it must be joined before that variable goes out of scope.
    std::thread player([this, &answered] {
        ktest::CXClient client;
        client.tapKey(XK_r);
        // Xlib may keep requests in the client's buffer. Without the flush the key might not reach
        // the server while this thread is polling for its effect.
        XFlush(client.display());
        ktest::PollUntil([this] { return m_game->BoxShown(); });
        ktest::AwaitFrames(m_game->FrameCount());
        client.tapKey(XK_Return);
        XFlush(client.display());
        answered = true;
    });
    // Both conditions are needed: no box is shown before R has been handled either, so testing the
    // box alone would end the loop at once.
    ktest::PollUntil([&] {
        ktest::PumpFrames(*m_device, *m_game, 5);
        return answered && !m_game->BoxShown();
    });
    player.join();
    ASSERT_EQ(std::vector<qvstring>{text}, m_game->m_Boxes);
    EXPECT_EQ(std::wstring::npos, m_game->m_BoxText.find(L'\r')) << "a CR shows as a glyph of its own";
    // The expected text is the string with each carriage return removed and the line feeds kept,
    // so "a\r\nb" becomes "a\nb".
    std::wstring lf = text;
    lf.erase(std::remove(lf.begin(), lf.end(), L'\r'), lf.end());
    EXPECT_EQ(lf, m_game->m_BoxText);
    EXPECT_EQ(nullptr, CTurnGame::FindBox(m_root)) << "Return closed the box";
}

TEST_F(CGameTurnTest, DeathInsideASleepShowsTheBoxAndTheStatisticsThenTheCleanMainMenu)
{
    ASSERT_NO_FATAL_FAILURE(Play(1));
    std::vector<TStatEntry>& kills = CGameTestAccess::KillStats(*m_game);
    const std::vector<TMonsterInfo>& monsters = m_game->m_Info.monsters;
    // The kill statistics are indexed by monster type, so both lists must have the same length.
    ASSERT_EQ(monsters.size(), kills.size());
    // Type 1 counts as a person of the kill statistics.
    ASSERT_GE(kills.size(), 2u);
    const size_t npc = 1;
    kills[npc].m_Person = 1;
    // Three kills of type 0 and one of type 1 put an entry in each of the two lists checked in the
    // report.
    for (int i = 0; i < 3; ++i)
        m_game->AddHeroKill(0);
    m_game->AddHeroKill(static_cast<uint16_t>(npc));
    m_game->m_pHero->m_Name = L"Orlen";

    CTestCreature* killer = Add(2, 1);
    killer->m_Action = [this](CTestCreature& self) {
        // Takes exactly the hit points the hero has left, so the blow kills whatever his maximum
        // is. The type info passed along is that of type 0, whose name the epitaph must then
        // contain.
        if (self.m_Turns == 3)
            m_game->m_pHero->LoseHP(m_game->m_pHero->m_HP, DR_CREATURE, self.GetTypeInfo());
    };
    // The death box is answered with Return, the statistics window with Escape.
    std::thread player([this] {
        // The test's thread stays inside Sleep until the death is over, so the keys have to come
        // from here. Each key waits for its own window and then for frames to be drawn, so Escape
        // cannot arrive while the box is still awaiting Return.
        ktest::CXClient client;
        ktest::PollUntil([this] { return m_game->BoxShown(); });
        ktest::AwaitFrames(m_game->FrameCount());
        client.tapKey(XK_Return);
        XFlush(client.display());
        ktest::PollUntil([this] { return m_game->m_OpenWindowID == WND_STATS; });
        ktest::AwaitFrames(m_game->FrameCount());
        client.tapKey(XK_Escape);
        XFlush(client.display());
    });
    CTime::Reset(0);
    // Sleep is left by an exception, and only after both windows have been answered, so the join
    // below does not wait for further input.
    EXPECT_THROW(m_game->Sleep(500), CHeroDeath);
    player.join();

    EXPECT_EQ(3u, CTime::GetGameTimeInSeconds());
    ASSERT_FALSE(m_game->GetLog()->GetMessages().empty());
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_GAME_MSG_DEATH"), m_game->GetLog()->GetMessages().back().m_Text);
    EXPECT_EQ(std::vector<qvstring>{m_game->m_Strings.GetString(L"STR_GAME_MSG_DEATH2")}, m_game->m_Boxes);

    ASSERT_NE(nullptr, m_game->m_pStats);
    EXPECT_TRUE(m_game->m_bShot);
    const std::wstring report = m_game->m_pStats->getTextBox()->getText();
    // A find result of 0 means the report begins with this text, not merely that it contains it.
    EXPECT_EQ(0u, report.find(L"Orlen " + m_game->m_Strings.GetString(L"STR_STATS_EPITAPTH1_M") + L" " +
                               monsters[0].nameb + L" "))
        << report;
    // The epitaph is one sentence: its only full stop ends it.
    const std::wstring sentence = report.substr(0, report.find(L"\n\n"));
    EXPECT_EQ(1, std::count(sentence.begin(), sentence.end(), L'.')) << report;
    EXPECT_EQ(L'.', sentence.back()) << report;
    // Creatures are listed with a count, here 3, while the person below appears by name alone
    // under a heading of its own.
    EXPECT_TRUE(Has(report, qv::up_first(monsters[0].namemd) + L": 3\n")) << report;
    EXPECT_TRUE(Has(report, m_game->m_Strings.GetString(L"STR_STATS_KILLED_NPCS") + L"\n---\n" +
                                qv::up_first(monsters[npc].name) + L"\n"))
        << report;
    // The window object is still alive through the reference the game object took, so a null
    // parent shows that it has left the tree.
    EXPECT_EQ(nullptr, m_game->m_pStats->getParent()) << "Escape closed the window";

    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_TRUE(m_game->IsCloseAble());
    EXPECT_FALSE(Wait()->isVisible());
    EXPECT_FALSE(m_game->m_bBusy);
    EXPECT_EQ(0, CGameTestAccess::CursorCell(*m_game));
    EXPECT_EQ(nullptr, m_game->m_pCurrentCreature);
    EXPECT_EQ(nullptr, m_game->m_pCurLoc);
    // Nothing of the game is left in the GUI tree: the same elements as in the menu, as many shown.
    EXPECT_EQ(m_menuElements, CountElements(m_root));
    // The visible count adds to the total: it catches an element that was there from the start but
    // was left shown or hidden by the game.
    EXPECT_EQ(m_menuVisible, CountVisible(m_root));
}

} // namespace
