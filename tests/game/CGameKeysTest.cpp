// The keyboard commands of the game object under Xvfb: real key presses through XTest on a
// location made here, with the seeded random source; after each key the log's last line, the
// hero's cell and the game clock are compared with a table. Keys in the loading state take no
// command.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "common/GameTestAccess.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CAutoMap.h"
#include "game/CLog.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "game/base/CheckedFormat.h"
#include "game/base/EWindowID.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCells.h"

#include "common/GameWindowFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class CGameKeysTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CGame>>::SetUp();
        if (HasFatalFailure())
            return;
        m_client.setNumLock(false);
        qv::CRnd::Reset(17);
        try {
            BuildLocation();
        } catch (const qv::CException& e) {
            FAIL() << std::string(e.GetMesage().begin(), e.GetMesage().end());
        }
    }

    // 20 x 15 cells of terrain 0 with a wall object on column 5 but for a closed door on (5, 7);
    // the hero on (3, 7).
    void BuildLocation()
    {
        m_wall = NO_OBJECT;
        for (uint16_t i = 0; i < m_game->m_Info.objects.size() && m_wall == NO_OBJECT; ++i)
            if (!loccells::ObjectPassable(i))
                m_wall = i;
        ASSERT_NE(NO_OBJECT, m_wall);
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"Hollin", 20, 15, 0, 0);
        for (uint16_t y = 0; y < 15; ++y)
            for (uint16_t x = 0; x < 20; ++x) {
                m_loc->m_ExploredMap.At(x, y) = 1;
                m_loc->m_ObjectMap.At(x, y) = x == 5 && y != 7 ? m_wall : NO_OBJECT;
                m_loc->m_TerrainMap.At(x, y) = 0;
            }
        m_loc->m_Name = L"Hollin";
        m_loc->AddDoor(5, 7, 4, 0xFFFE, true, false, false, static_cast<ETrapType>(0));

        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        PlayIn(*m_loc, 3, 7);
        CTime::Reset(0);
    }

    // One key press and release; then frames until the game clock or the hero's cell changed or
    // the log grew, at most a generous bound of frames (a key without a command changes nothing;
    // a key expected to be swallowed may pass a smaller bound).
    void Press(KeySym key, int frames = 400)
    {
        const uint64_t time = CTime::GetGameTimeInSeconds();
        const uint16_t x = m_game->m_pHero->m_PosX, y = m_game->m_pHero->m_PosY;
        const std::wstring last = LastLine();
        m_client.tapKey(key);
        XFlush(m_client.display());
        for (int i = 0; i < frames; ++i) {
            try {
                m_device->run();
            } catch (const qv::CException& e) {
                ADD_FAILURE() << std::string(e.GetMesage().begin(), e.GetMesage().end());
                throw;
            }
            m_game->DrawAll(false);
            if (CTime::GetGameTimeInSeconds() != time || m_game->m_pHero->m_PosX != x ||
                m_game->m_pHero->m_PosY != y || LastLine() != last)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The release and anything queued behind it.
        for (int i = 0; i < 20; ++i) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::wstring LastLine()
    {
        CLog* log = m_game->GetLog();
        return log && !log->GetMessages().empty() ? log->GetMessages().back().m_Text : std::wstring();
    }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }

    uint16_t m_wall = 0;
};

TEST_F(CGameKeysTest, WalkBumpOpenADoorAndRest)
{
    const struct {
        const char* what;
        KeySym key;
        uint16_t x, y;
        uint64_t seconds;
        std::wstring line;
    } rows[] = {
        {"a step east", XK_Right, 4, 7, 5, L""},
        {"north-east into the wall: no step, the turn passes", XK_KP_Page_Up, 4, 7, 10, L""},
        {"east into the closed door opens it", XK_Right, 4, 7, 15, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"east through the open door", XK_KP_Right, 5, 7, 20, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"keypad 5 rests a turn", XK_KP_Begin, 5, 7, 25, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"5 rests a turn", XK_5, 5, 7, 30, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"west back", XK_Left, 4, 7, 35, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"up", XK_Up, 4, 6, 40, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"down", XK_Down, 4, 7, 45, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"keypad 1 south-west", XK_KP_End, 3, 8, 50, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"keypad 7 north-west", XK_KP_Home, 2, 7, 55, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"keypad 3 south-east", XK_KP_Page_Down, 3, 8, 60, S(L"STR_GAME_MSG_DOOR_OPEN")},
        {"H recentres and takes no time", XK_h, 3, 8, 60, S(L"STR_GAME_MSG_DOOR_OPEN")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Press(row.key);
        EXPECT_EQ(row.x, m_game->m_pHero->m_PosX);
        EXPECT_EQ(row.y, m_game->m_pHero->m_PosY);
        EXPECT_EQ(row.seconds, CTime::GetGameTimeInSeconds());
        EXPECT_EQ(row.line, LastLine());
    }
}

TEST_F(CGameKeysTest, QuitQuestionIsAnsweredNoAndKeysInTheLoadingStateTakeNoCommand)
{
    Press(XK_q);
    ASSERT_NE(nullptr, m_loc->m_pDirection);
    Press(XK_Right);
    EXPECT_EQ(3, m_game->m_pHero->m_PosX) << "a pending question swallows the arrow";
    Press(XK_n);
    EXPECT_EQ(nullptr, m_loc->m_pDirection);
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());

    m_game->m_State = GS_LOADING;
    Press(XK_Right);
    EXPECT_EQ(3, m_game->m_pHero->m_PosX);
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());
    m_game->m_State = GS_PLAYING;
    Press(XK_Right);
    EXPECT_EQ(4, m_game->m_pHero->m_PosX);
}

TEST_F(CGameKeysTest, TheHeroStrikesAHostileNeighbourThatStrikesBack)
{
    auto* creature = new CMonster;
    creature->Create(0, 4, 7);
    creature->m_Activity = AI_ATTACK;
    creature->BeginAttack(CGroupMember::HeroID);
    creature->m_HP = 500;
    creature->m_Present = 1;
    creature->m_LocalIndex = static_cast<uint16_t>(m_loc->m_Monsters.size());
    m_loc->m_MonsterMap.At(4, 7) = creature->m_LocalIndex;
    m_loc->m_Monsters.push_back(creature);

    // The new lines of the log after each step east into the creature, with the seeded rolls.
    const std::wstring graze = L"You attack gloam toad and the blow grazes it.";
    const std::vector<std::vector<std::wstring>> rows = {
        {graze},
        {graze, L"Gloam toad misses you."},
        {graze, L"Gloam toad is bleeding."},
        {graze, L"Gloam toad attacks you."},
    };
    size_t seen = m_game->GetLog()->GetMessages().size();
    uint64_t seconds = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        Press(XK_Right);
        seconds += 5;
        const std::vector<TLogMsg>& log = m_game->GetLog()->GetMessages();
        std::vector<std::wstring> lines;
        for (size_t k = seen; k < log.size(); ++k)
            lines.push_back(log[k].m_Text);
        seen = log.size();
        EXPECT_EQ(rows[i], lines);
        EXPECT_EQ(3, m_game->m_pHero->m_PosX);
        EXPECT_EQ(7, m_game->m_pHero->m_PosY);
        EXPECT_EQ(seconds, CTime::GetGameTimeInSeconds());
        EXPECT_EQ(creature->m_LocalIndex, m_loc->m_MonsterMap.At(4, 7));
    }
    EXPECT_LT(creature->m_HP, 500);
    EXPECT_GT(m_game->m_pHero->m_HP, 0);
}

// The questions that guard a step, answered with real keys: a creature that is not hostile, then
// deep water. Escape, arrows and other letters are swallowed while one waits; N closes it without a
// turn passing; the yes key strikes (no turn either) or steps into the water.
TEST_F(CGameKeysTest, TheAttackAndWaterQuestionsTakeOnlyTheirAnswerKeys)
{
    auto* creature = new CMonster;
    creature->Create(0, 4, 7);
    creature->m_Activity = AI_IDLE;
    creature->m_HP = 500;
    creature->m_Present = 1;
    creature->m_LocalIndex = static_cast<uint16_t>(m_loc->m_Monsters.size());
    m_loc->m_MonsterMap.At(4, 7) = creature->m_LocalIndex;
    m_loc->m_Monsters.push_back(creature);
    uint16_t water = NO_OBJECT;
    for (uint16_t i = 0; i < m_game->m_Info.objects.size() && water == NO_OBJECT; ++i)
        if ((m_game->m_Info.objects[i].flags & 0x08) != 0 && !loccells::ObjectPassable(i))
            water = i;
    ASSERT_NE(NO_OBJECT, water) << "no deep water among the objects";
    m_loc->m_ObjectMap.At(3, 8) = water;
    const unsigned yes = m_game->GetYesKeyID();
    ASSERT_TRUE(yes >= 'A' && yes <= 'Z');
    const KeySym yesKey = static_cast<KeySym>(XK_a + (yes - 'A'));
    const auto prompt = [&] { return std::wstring(CGameTestAccess::StatusText(*m_game)->getText()); };

    const struct {
        const char* what;
        KeySym step;
        EPointDirection mode;
        const wchar_t* question;
    } rows[] = {
        {"east into the creature", XK_Right, PD_ATTACK_YN, L"STR_OTHER_ATTACK_ENSURE"},
        {"south into deep water", XK_Down, PD_WATER_YN, L"STR_OTHER_WATER"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t lines = m_game->GetLog()->GetMessages().size();
        const uint16_t hp = creature->m_HP;
        Press(row.step);
        ASSERT_NE(nullptr, m_loc->m_pDirection);
        EXPECT_EQ(row.mode, m_loc->m_pDirection->GetMode());
        EXPECT_EQ(S(row.question), prompt());
        for (KeySym key : {KeySym(XK_Escape), KeySym(XK_Left), KeySym(XK_KP_Begin)}) {
            Press(key, 60);
            ASSERT_NE(nullptr, m_loc->m_pDirection) << key;
        }
        Press(XK_n);
        EXPECT_EQ(nullptr, m_loc->m_pDirection);
        EXPECT_EQ(L"", prompt());
        EXPECT_EQ(lines, m_game->GetLog()->GetMessages().size());
        EXPECT_EQ(qv::CPoint(3, 7), qv::CPoint(m_game->m_pHero->m_PosX, m_game->m_pHero->m_PosY));
        EXPECT_EQ(0u, CTime::GetGameTimeInSeconds()) << "neither the question nor the no takes time";
        EXPECT_EQ(hp, creature->m_HP);
        Press(row.step);
        ASSERT_NE(nullptr, m_loc->m_pDirection);
        Press(yesKey);
        EXPECT_EQ(nullptr, m_loc->m_pDirection);
        EXPECT_EQ(L"", prompt());
    }
    // The yes of the attack question struck without ending the turn; the yes of the water one put
    // the hero in, which took his turn.
    EXPECT_EQ(qv::CPoint(3, 8), qv::CPoint(m_game->m_pHero->m_PosX, m_game->m_pHero->m_PosY));
    EXPECT_EQ(5u, CTime::GetGameTimeInSeconds());
    const std::vector<TLogMsg>& log = m_game->GetLog()->GetMessages();
    bool struck = false;
    for (const TLogMsg& line : log)
        struck = struck || line.m_Text.find(L"gloam toad") != std::wstring::npos;
    EXPECT_TRUE(struck) << "the confirmed blow is reported";
}

// Hollin (0, 0) and Marsh (1, 0) side by side, both 20 x 15, and Cellar (0, 1) below Hollin: a
// staircase down on Hollin's (10, 7) leads to the staircase up on Cellar's (5, 5) and back. The
// world owns the three; the hero stands on Hollin's staircase.
TEST_F(CGameKeysTest, StairsDownAndUpAndOverTheEdgeIntoTheNextCellAndBack)
{
    delete m_game->m_pWorld;
    m_game->m_pWorld = new CWorld;
    CWorld& world = *m_game->m_pWorld;
    world.Resize(2, 2);
    auto place = [&](uint16_t wx, uint16_t wy, CLoc* loc, const wchar_t* uid, const wchar_t* file,
                     const wchar_t* name) {
        TWorldLocInfo& cell = world.m_Cells.At(wx, wy);
        cell.m_UID = uid;
        cell.m_FileName = file;
        cell.m_Name = name;
        loc->m_FileName = file;
        loc->m_Flags |= LF_LOADED;
        loc->m_pWorldLoc = &cell;
        cell.m_pLoc = loc;
    };
    auto make = [&](const wchar_t* name) {
        CLoc* loc = new CLoc;
        loc->CreateLoc(name, 20, 15, 0, LF_LOADED);
        loc->m_Name = name;
        for (uint16_t y = 0; y < 15; ++y)
            for (uint16_t x = 0; x < 20; ++x) {
                loc->m_ExploredMap.At(x, y) = 1;
                loc->m_ObjectMap.At(x, y) = NO_OBJECT;
                loc->m_TerrainMap.At(x, y) = 0;
            }
        return loc;
    };
    CLoc* hollin = m_loc.release();
    place(0, 0, hollin, L"hollin", L"Hollin.map", L"Hollin");
    CLoc* marsh = make(L"Marsh");
    place(1, 0, marsh, L"marsh", L"Marsh.map", L"Marsh");
    CLoc* cellar = make(L"Cellar");
    place(0, 1, cellar, L"cellar", L"Cellar.map", L"Cellar");
    hollin->AddPortal(18, 10, 7, L"Cellar.map", 5u | 5u << 16);
    cellar->AddPortal(19, 5, 5, L"hollin", 10u | 7u << 16);
    CHero& hero = *m_game->m_pHero;
    hollin->m_MonsterMap.At(hero.m_PosX, hero.m_PosY) = NO_MONSTER;
    hero.m_PosX = 10;
    hero.m_PosY = 7;
    hollin->m_MonsterMap.At(10, 7) = HERO_MARKER;

    const struct {
        const char* what;
        KeySym key;
        CLoc* loc;
        uint16_t x, y;
        std::wstring line;
    } rows[] = {
        {"',' on a staircase down does nothing", XK_comma, hollin, 10, 7, L""},
        {"'.' takes it down", XK_period, cellar, 5, 5, L"You go down to Cellar."},
        {"'.' on the staircase up does nothing", XK_period, cellar, 5, 5, L"You go down to Cellar."},
        {"',' takes it up", XK_comma, hollin, 10, 7, L"You make your way to Hollin."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Press(row.key);
        EXPECT_EQ(row.loc, m_game->m_pCurLoc);
        EXPECT_EQ(row.x, hero.m_PosX);
        EXPECT_EQ(row.y, hero.m_PosY);
        EXPECT_EQ(row.line, LastLine());
    }

    hollin->m_MonsterMap.At(10, 7) = NO_MONSTER;
    hero.m_PosX = 19;
    hollin->m_MonsterMap.At(19, 7) = HERO_MARKER;
    Press(XK_Right);
    EXPECT_EQ(marsh, m_game->m_pCurLoc);
    EXPECT_EQ(0, hero.m_PosX);
    EXPECT_EQ(7, hero.m_PosY);
    Press(XK_Left);
    EXPECT_EQ(hollin, m_game->m_pCurLoc);
    EXPECT_EQ(19, hero.m_PosX);
    EXPECT_EQ(7, hero.m_PosY);
    m_game->m_pCurLoc = nullptr;
}

// L holds the look popup over the hero's own cell until its release; Shift+L clears the log; F8
// flips the debug overlay. None of them takes game time.
TEST_F(CGameKeysTest, LookAtTheOwnCellClearTheLogAndTheDebugOverlay)
{
    eng::gui::IGUIElement* look =
        m_device->getGUIEnvironment()->getRootGUIElement()->getElementFromId(WND_LOOK, true);
    ASSERT_NE(nullptr, look);
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    m_client.key(XK_l, true);
    XFlush(m_client.display());
    until([&] { return look->isVisible(); });
    ASSERT_TRUE(look->isVisible());
    EXPECT_EQ(std::wstring(L"Hollin"), look->getText());
    m_client.key(XK_l, false);
    XFlush(m_client.display());
    until([&] { return !look->isVisible(); });
    EXPECT_FALSE(look->isVisible());

    m_game->LogMsg(L"a line", LMT_INFO, false);
    m_client.key(XK_Shift_L, true);
    m_client.tapKey(XK_l);
    m_client.key(XK_Shift_L, false);
    XFlush(m_client.display());
    until([&] { return m_game->GetLog()->GetMessages().empty(); });
    EXPECT_TRUE(m_game->GetLog()->GetMessages().empty());
    EXPECT_FALSE(look->isVisible());

    m_client.tapKey(XK_F8);
    XFlush(m_client.display());
    until([&] { return m_game->m_bDebugOverlay; });
    EXPECT_TRUE(m_game->m_bDebugOverlay);
    m_client.tapKey(XK_F8);
    XFlush(m_client.display());
    until([&] { return !m_game->m_bDebugOverlay; });
    EXPECT_FALSE(m_game->m_bDebugOverlay);
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());
}

} // namespace

namespace {

// Control+U opens the crafting window (1050) in its nested loop; a press on the hero's first
// inventory slot moves one item to the table, and Escape closes the window and gives it back.
TEST_F(CGameKeysTest, ControlUOpensTheCraftingWindow)
{
    CHero& hero = *m_game->m_pHero;
    hero.m_Inv[0] = CItem(1, 3, false, 0, 0, MAT_NONE);
    int openWhile = 0;
    uint32_t countWhile = 0;
    std::thread input([&] {
        // The window opens within the key's frame; it takes the click once drawn.
        ktest::PollUntil([&] { return m_game->m_OpenWindowID == 1050; }, std::chrono::milliseconds(10));
        ktest::AwaitFrames(m_game->FrameCount());
        openWhile = m_game->m_OpenWindowID;
        ktest::CXClient client;
        // Inventory slot 0 of the window at (220, 15).
        ktest::ClickHandled(client, m_originX + 220 + 11 + 16, m_originY + 15 + 45 + 16, m_game->FrameCount());
        ktest::PollUntil([&] { return hero.m_Inv[0].m_Count != 3; }, std::chrono::milliseconds(10));
        ktest::AwaitFrames(m_game->FrameCount());
        countWhile = hero.m_Inv[0].m_Count;
        client.tapKey(XK_Escape);
        XFlush(client.display());
    });
    m_client.key(XK_Control_L, true);
    Press(XK_u);
    m_client.key(XK_Control_L, false);
    input.join();
    for (int i = 0; i < 20; ++i) {
        m_device->run();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(1050, openWhile);
    EXPECT_EQ(2u, countWhile);
    EXPECT_EQ(3u, hero.m_Inv[0].m_Count);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_EQ(nullptr, m_device->getGUIEnvironment()->getRootGUIElement()->getElementFromId(WND_CONSTRUCT, true));
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());
}

} // namespace

namespace {

// Control+C closes the open door beside the hero and Control+L locks it with the key he carries,
// G trades places with a companion, V alone bites nothing and Shift+V finds nobody to bite; none
// of these takes game time. K kicks a cactus, which does.
TEST_F(CGameKeysTest, CloseLockSwapAndBiteByTheirKeys)
{
    constexpr uint16_t key = 1;
    m_loc->AddDoor(5, 7, 30, key, true, false, false, static_cast<ETrapType>(0));
    auto pressWith = [&](KeySym modifier, KeySym k) {
        m_client.key(modifier, true);
        XFlush(m_client.display());
        Press(k);
        m_client.key(modifier, false);
        XFlush(m_client.display());
        for (int i = 0; i < 20; ++i)
            m_device->run();
    };
    Press(XK_Right);
    Press(XK_Right);
    ASSERT_EQ(32, m_loc->m_SpecialMap.At(5, 7).m_Value);
    const uint64_t opened = CTime::GetGameTimeInSeconds();

    pressWith(XK_Control_L, XK_c);
    EXPECT_EQ(S(L"STR_GAME_MSG_CLOSE_DOOR"), LastLine());
    EXPECT_EQ(30, m_loc->m_SpecialMap.At(5, 7).m_Value);
    EXPECT_EQ(key | DOOR_CLOSED, m_loc->m_SpecialMap.At(5, 7).m_Param);
    EXPECT_EQ(nullptr, m_loc->m_pDirection);

    pressWith(XK_Control_L, XK_l);
    EXPECT_EQ(CheckedStrf(S(L"STR_GAME_MSG_NO_KEY"), L"%s", m_game->m_Info.items[key].name), LastLine());
    m_game->m_pHero->m_Inv[0] = CItem(key, 1, false, 0, 0, MAT_NONE);
    pressWith(XK_Control_L, XK_l);
    EXPECT_EQ(S(L"STR_GAME_MSG_DOOR_LOCK"), LastLine());
    EXPECT_EQ(key | DOOR_CLOSED | DOOR_LOCKED, m_loc->m_SpecialMap.At(5, 7).m_Param);

    Press(XK_g);
    EXPECT_EQ(S(L"STR_OTHER_NO_MONSTER_SWAP"), LastLine());
    auto* companion = new CMonster;
    companion->Create(0, 4, 6);
    companion->m_Present = 1;
    companion->AddFriend(CGroupMember::HeroID);
    companion->m_LocalIndex = static_cast<uint16_t>(m_loc->m_Monsters.size());
    m_loc->m_MonsterMap.At(4, 6) = companion->m_LocalIndex;
    m_loc->m_Monsters.push_back(companion);
    Press(XK_g);
    EXPECT_EQ(4, m_game->m_pHero->m_PosX);
    EXPECT_EQ(6, m_game->m_pHero->m_PosY);
    EXPECT_EQ(qv::CPoint(4, 7), companion->m_Pos);

    const std::wstring before = LastLine();
    Press(XK_v, 60);
    EXPECT_EQ(before, LastLine()) << "V alone bites only for a blood drinker";
    m_loc->RemoveMonster(4, 7);
    pressWith(XK_Shift_L, XK_v);
    EXPECT_EQ(S(L"STR_OTHER_NO_MONSTER"), LastLine());
    EXPECT_EQ(opened, CTime::GetGameTimeInSeconds());

    // K beside two wall cells (the first blocking object, a cactus) asks for the direction; east kicks the cactus,
    // which hurts, and the turn passes.
    ASSERT_LE(m_wall, 2);
    const uint16_t hp = m_game->m_pHero->m_HP;
    Press(XK_k, 60);
    ASSERT_NE(nullptr, m_loc->m_pDirection);
    EXPECT_EQ(PD_KICK, m_loc->m_pDirection->GetMode());
    Press(XK_Right);
    EXPECT_EQ(nullptr, m_loc->m_pDirection);
    const auto& lines = m_game->GetLog()->GetMessages();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(CheckedStrf(S(L"STR_OTHER_KICK"), L"%s", m_game->m_Info.objects[m_wall].nameb),
              lines[lines.size() - 3].m_Text);
    EXPECT_EQ(S(L"STR_OTHER_OUCH"), lines[lines.size() - 2].m_Text);
    EXPECT_EQ(S(L"STR_OTHER_KICK_CACTUS"), lines.back().m_Text);
    EXPECT_EQ(hp - 3, m_game->m_pHero->m_HP);
    EXPECT_LT(opened, CTime::GetGameTimeInSeconds());
}

} // namespace
