// Scenarios of play under Xvfb: small maps drawn here, the seeded random source, a hero and
// creatures, real keys through XTest into the game's window; each key waits on the game's state
// (the clock, the hero, the log, a pending question, the current location), never on the clock of
// the wall. Compared afterwards: the log's new lines, the hero's and the creatures' state, the game
// seconds, and the location saved to the stream against a golden file in tests/data/levels/
// ("scenario-<name>.txt"; KESTRUNE_UPDATE_GOLDEN=1 writes them anew).
// Rows that share a shape (one location, keys, outcomes) form the table of the first test; the
// journeys between locations, the hero's death with its box and statistics window, and first aid
// have tests of their own.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/Serialization.h"
#include "common/LevelDump.h"
#include "common/MapPainter.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CHeroDeath.h"
#include "creatures/CMonster.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui/IGUIElement.h"
#include "game/CAutoMap.h"
#include "game/CLog.h"
#include "game/base/CTime.h"
#include "items/CItem.h"
#include "windows/CGUIStats.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TimeSeed.h"

#include "common/GameWindowFixture.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A creature that turns on the hero at its n-th turn, as a location script orders it.
class CTurncoat : public CMonster {
public:
    bool NextTurn() override
    {
        if (++m_Turns == m_HostileAt)
            BeginAttack(CGroupMember::HeroID);
        return CMonster::NextTurn();
    }

    int m_Turns = 0;
    int m_HostileAt = 0;
};

// The game of the scenarios. Its frames answer the death box (a modal message box with a loop of
// its own) with a real Return key once the box is on screen, then the statistics window with
// Escape once that is open; the window's report is kept.
class CScenarioGame : public CGame {
public:
    const ktest::CXClient* m_pKeys = nullptr;
    std::vector<qvstring> m_Boxes;
    std::wstring m_Report;
    bool m_bReturned = false;
    bool m_bEscaped = false;

    void ImportantMsg(const qvstring& text, bool important) override
    {
        m_Boxes.push_back(text);
        m_bInBox = true;
        m_Frames = 0;
        CGame::ImportantMsg(text, important);
        m_bInBox = false;
        m_Frames = 0;
    }

    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        if (!m_pKeys)
            return;
        if (m_bInBox && !m_bReturned && ++m_Frames == 3) {
            m_bReturned = true;
            Tap(XK_Return);
        } else if (!m_bInBox && m_OpenWindowID == WND_STATS && !m_bEscaped && ++m_Frames == 3) {
            m_bEscaped = true;
            if (m_pStats)
                m_Report = m_pStats->getTextBox()->getText();
            Tap(XK_Escape);
        }
    }

protected:
    eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                       const wchar_t* caption, int argument, bool modal,
                                                       void* data) override
    {
        eng::gui::CGUIKestruneWindow* window = CGame::CreateKestruneWindow(id, parent, caption, argument, modal, data);
        if (id == WND_STATS)
            m_pStats = dynamic_cast<eng::gui::CGUIStats*>(window);
        return window;
    }

private:
    void Tap(KeySym key)
    {
        m_pKeys->tapKey(key);
        XFlush(m_pKeys->display());
    }

    bool m_bInBox = false;
    eng::gui::CGUIStats* m_pStats = nullptr;
    int m_Frames = 0;
};

// One creature of a scenario: the letter marking its cell on the map and how it starts.
struct TCreature {
    char mark;
    uint16_t type;
    uint32_t activity;
    bool hostile;     // the hero is its enemy from the start (no order to attack: it may flee)
    uint16_t hp;      // 0: the type's
    uint16_t damage;  // its blows do 1..damage; 0: the type's
    int hostileAt;    // a turncoat: turns on the hero at that turn; 0 never
};

// The state of a creature after a scenario.
struct TCreatureState {
    int x, y;
    uint16_t hp;
    uint32_t activity;
    bool operator==(const TCreatureState& o) const
    {
        return x == o.x && y == o.y && hp == o.hp && activity == o.activity;
    }
};

std::ostream& operator<<(std::ostream& out, const TCreatureState& s)
{
    return out << "(" << s.x << "," << s.y << ") hp " << s.hp << " ai " << s.activity;
}

// A key of a scenario, with Control held or not.
struct TKey {
    KeySym key;
    bool control = false;
};

class CGameScenarioTest : public ktest::CGameWindowFixture<CScenarioGame> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<CScenarioGame>::SetUp();
        if (HasFatalFailure())
            return;
        m_client.setNumLock(false);
        m_game->m_pKeys = &m_client;
        FixTimeSeed(true, 5);
        for (uint16_t i = 0; i < m_game->m_Info.objects.size(); ++i) {
            if (m_wall == NO_OBJECT && !loccells::ObjectPassable(i))
                m_wall = i;
            if (m_water == NO_OBJECT && (m_game->m_Info.objects[i].flags & 0x08))
                m_water = i;
        }
        ASSERT_NE(NO_OBJECT, m_wall);
        ASSERT_NE(NO_OBJECT, m_water);
    }

    void TearDown() override
    {
        FixTimeSeed(false, 0);
        CTime::Reset(0);
        ktest::CGameWindowFixture<CScenarioGame>::TearDown();
    }

    // A location drawn as text ('#' a wall, '~' deep water, '@' the hero, a letter a creature of
    // the list, anything else open floor), explored, made current in the playing state of a
    // started game; the clock at 0, the random source seeded.
    void Play(const std::vector<std::string>& rows, const std::vector<TCreature>& creatures, int32_t seed)
    {
        m_loc = std::make_unique<CLoc>();
        wtest::OpenMap(*m_loc, static_cast<uint16_t>(rows[0].size()), static_cast<uint16_t>(rows.size()));
        m_loc->m_Name = L"Hollin";
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        for (uint16_t y = 0; y < m_loc->m_Height; ++y)
            for (uint16_t x = 0; x < m_loc->m_Width; ++x) {
                const char c = rows[y][x];
                m_loc->m_ExploredMap.At(x, y) = 1;
                m_loc->m_TerrainMap.At(x, y) = 0;
                m_loc->m_ObjectMap.At(x, y) = c == '#' ? m_wall : c == '~' ? m_water : NO_OBJECT;
                if (c == '@') {
                    hero.m_PosX = x;
                    hero.m_PosY = y;
                    m_loc->m_MonsterMap.At(x, y) = HERO_MARKER;
                }
                for (const TCreature& spec : creatures)
                    if (spec.mark == c)
                        AddCreature(spec, x, y);
            }
        m_game->m_pCurLoc = m_loc.get();
        m_game->CenterView();
        m_game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*m_game, true);
        CGameTestAccess::AutoMap(*m_game)->SetUp(m_loc->m_Width, m_loc->m_Height);
        CTime::Reset(0);
        qv::CRnd::Reset(seed);
        m_seen = Log().size();
    }

    CMonster* AddCreature(const TCreature& spec, uint16_t x, uint16_t y)
    {
        CMonster* creature = spec.hostileAt ? new CTurncoat : new CMonster;
        if (spec.hostileAt)
            static_cast<CTurncoat*>(creature)->m_HostileAt = spec.hostileAt;
        creature->Create(spec.type, x, y);
        creature->m_Activity = spec.activity;
        if (spec.hostile)
            creature->AddEnemy(CGroupMember::HeroID);
        if (spec.hp)
            creature->m_HP = spec.hp;
        if (spec.damage) {
            creature->m_DmgMin = 1;
            creature->m_DmgMax = spec.damage;
        }
        creature->m_Present = 1;
        creature->m_LocalIndex = static_cast<uint16_t>(m_loc->m_Monsters.size());
        m_loc->m_MonsterMap.At(x, y) = creature->m_LocalIndex;
        m_loc->m_Monsters.push_back(creature);
        creature->m_ID = m_loc->GetMonsterID(creature->m_LocalIndex);
        return creature;
    }

    const std::vector<TLogMsg>& Log() { return m_game->GetLog()->GetMessages(); }

    // The log's lines since the last call (or since Play).
    std::vector<std::wstring> NewLines()
    {
        std::vector<std::wstring> lines;
        for (size_t k = m_seen; k < Log().size(); ++k)
            lines.push_back(Log()[k].m_Text);
        m_seen = Log().size();
        return lines;
    }

    // What a key may change: the clock, the hero, the log, the pending question, the current
    // location, the game state.
    struct TSnapshot {
        uint64_t seconds;
        uint16_t x, y, hp;
        size_t lines;
        const void* question;
        const CLoc* loc;
        EGameState state;
        bool operator==(const TSnapshot& o) const
        {
            return seconds == o.seconds && x == o.x && y == o.y && hp == o.hp && lines == o.lines &&
                   question == o.question && loc == o.loc && state == o.state;
        }
    };

    TSnapshot Snapshot()
    {
        const CHero& hero = *m_game->m_pHero;
        const CLoc* loc = m_game->m_pCurLoc;
        return {CTime::GetGameTimeInSeconds(), hero.m_PosX, hero.m_PosY, hero.m_HP, Log().size(),
                loc ? static_cast<const void*>(loc->m_pDirection) : nullptr, loc, m_game->GetGameState()};
    }

    // One key press and release (with Control held when asked); then frames until the game's
    // state changed, at most a generous bound of frames. Returns false when the hero's death
    // ended the key's command.
    bool Press(const TKey& key)
    {
        const TSnapshot before = Snapshot();
        if (key.control)
            m_client.key(XK_Control_L, true);
        m_client.tapKey(key.key);
        if (key.control)
            m_client.key(XK_Control_L, false);
        XFlush(m_client.display());
        bool alive = true;
        const auto frame = [&] {
            try {
                m_device->run();
                m_game->DrawAll(false);
            } catch (const CHeroDeath&) {
                alive = false;
            }
        };
        for (int i = 0; i < 2000 && alive && Snapshot() == before; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The release and anything queued behind it.
        for (int i = 0; i < 10 && alive; ++i)
            frame();
        return alive;
    }

    std::vector<TCreatureState> Creatures()
    {
        std::vector<TCreatureState> out;
        for (const CMonster* m : m_loc->m_Monsters)
            if (m)
                out.push_back({m->m_Pos.x, m->m_Pos.y, m->m_HP, m->m_Activity});
        return out;
    }

    // The location as the text dump of its layers and creatures, then saved to the stream (the
    // form of a save game) as hex, 32 bytes a line.
    std::string Saved(CLoc& loc)
    {
        std::string text = ktest::DumpLevel(loc);
        qv::ISerializable::Start();
        loc.SaveToFile(L"", false);
        const unsigned char* bytes = qv::ISerializable::GetStream();
        const uint32_t size = qv::ISerializable::GetStreamSize();
        char buf[8];
        text += "saved " + std::to_string(size) + " bytes";
        for (uint32_t i = 0; i < size; ++i) {
            if (i % 32 == 0)
                text += '\n';
            std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
            text += buf;
        }
        text += '\n';
        qv::ISerializable::End();
        return text;
    }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }

    uint16_t m_wall = NO_OBJECT;
    uint16_t m_water = NO_OBJECT;
    size_t m_seen = 0;
};

TEST_F(CGameScenarioTest, OneLocationPlayedWithRealKeys)
{
    const auto hero = [this]() -> CHero& { return *m_game->m_pHero; };
    const struct {
        const char* name;
        std::vector<std::string> map;
        std::vector<TCreature> creatures;
        std::function<void()> setUp;
        std::vector<TKey> keys;
        std::vector<std::wstring> lines;
        int x, y;
        std::vector<TCreatureState> after;
        uint64_t seconds;
        std::function<void()> check;
    } rows[] = {
        {"swim",
         {"..........",
          ".@~~~.....",
          ".........."},
         {},
         [&] { hero().m_Skills[SKILL_SWIMMING].m_Level = 1; },
         {{XK_Right}, {XK_n}, {XK_Right}, {XK_y}, {XK_Right}, {XK_Right}, {XK_Right}},
         {L"You are drowning!"},
         5, 1,
         {},
         20,
         [&] { EXPECT_GT(hero().m_Skills[SKILL_SWIMMING].m_XP, 0u); }},
        {"swimming-levels",
         {"....................",
          ".@~~~~~~~~~~~~~~~~..",
          "...................."},
         {},
         [&] {
             hero().m_Skills[SKILL_SWIMMING].m_Level = 1;
             hero().m_Skills[SKILL_SWIMMING].m_XP = 9;
         },
         {{XK_Right}, {XK_y}, {XK_Right}, {XK_Right}, {XK_Right}, {XK_Right}, {XK_Right}, {XK_Right}, {XK_Right},
          {XK_Right}},
         {L"You are drowning!", L"Your skill improves: Swimming.", L"You are drowning!", L"You are drowning!",
          L"You are drowning!", L"You are drowning!", L"You are drowning!", L"Your skill improves: Swimming."},
         10, 1,
         {},
         45,
         [&] { EXPECT_EQ(3, hero().m_Skills[SKILL_SWIMMING].m_Level); }},
        {"pursuit-around-a-wall",
         {"................",
          "......#.........",
          "..@...#...a.....",
          "......#.........",
          "......#.........",
          "......#.........",
          "................"},
         {{'a', 0, AI_ATTACK, true, 0, 0, 0}},
         nullptr,
         {{XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5}, {XK_5},
          {XK_5}},
         {L"Gloam toad misses you."},
         2, 2,
         {{3, 3, 6, AI_ATTACK}},
         70,
         [&] { EXPECT_EQ(1, m_loc->m_Monsters[0]->m_HasPath) << "a way found around the wall"; }},
        {"lost-beyond-ten",
         {"................",
          "..@.............",
          ".............a..",
          "................"},
         {{'a', 0, AI_ATTACK, true, 0, 0, 0}},
         nullptr,
         {{XK_5}, {XK_5}},
         {},
         2, 1,
         {{13, 2, 6, AI_LOST}},
         10,
         nullptr},
        {"flee",
         {"..........",
          "..@a......",
          ".........."},
         {{'a', 7, AI_ATTACK, true, 10, 0, 0}},
         nullptr,
         {{XK_Right}, {XK_Right}, {XK_5}, {XK_5}, {XK_5}},
         {L"You attack thornback boar and the blow wounds it grievously.", L"Thornback boar flees."},
         3, 1,
         {{8, 1, 7, AI_FLEE}},
         25,
         nullptr},
        {"kill",
         {"..........",
          "..@a......",
          ".........."},
         {{'a', 0, AI_ATTACK, true, 1, 0, 0}},
         nullptr,
         {{XK_Right}, {XK_Right}},
         {L"You attack gloam toad and the blow wounds it grievously.", L"Gloam toad dies."},
         3, 1,
         {{3, 1, 0, AI_ATTACK}},
         10,
         [&] {
             EXPECT_EQ(1u, CGameTestAccess::KillStats(*m_game)[0].m_Kills);
             ASSERT_EQ(1u, m_loc->m_ItemMap.At(3, 1).size());
             EXPECT_EQ(50000u, m_loc->m_ItemMap.At(3, 1).front().m_Type);
         }},
        {"rest-until-attacked",
         {"..............",
          "..@...........",
          "..........a...",
          ".............."},
         {{'a', 0, AI_IDLE, false, 0, 0, 2}},
         [&] { hero().m_HP = hero().m_MaxHP / 2; },
         {{XK_s, true}},
         {L"Gloam toad attacks you.", L"You are bleeding!"},
         2, 1,
         {{3, 2, 6, AI_ATTACK}},
         65,
         [&] { EXPECT_LT(hero().m_HP, hero().m_MaxHP) << "the rest ended before the hero was healed"; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Play(row.map, row.creatures, 17));
        if (row.setUp)
            row.setUp();
        for (const TKey& key : row.keys)
            ASSERT_TRUE(Press(key));
        EXPECT_EQ(row.lines, NewLines());
        EXPECT_EQ(row.x, hero().m_PosX);
        EXPECT_EQ(row.y, hero().m_PosY);
        EXPECT_EQ(row.after, Creatures());
        EXPECT_EQ(row.seconds, CTime::GetGameTimeInSeconds());
        if (row.check)
            row.check();
        ktest::ExpectGolden(std::string("scenario-") + row.name, Saved(*m_loc));
        m_game->m_pCurLoc = nullptr;
        m_loc.reset();
    }
}

// A strong creature beats the hero to death during his rests: the death line, the death box
// answered by a real Return key, the statistics window with the epitaph closed by Escape, then the
// main menu with no location left current.
TEST_F(CGameScenarioTest, ACreatureKillsTheHeroAndTheGameReturnsToTheMainMenu)
{
    ASSERT_NO_FATAL_FAILURE(Play({"..........", "..@a......", ".........."}, {{'a', 11, AI_ATTACK, true, 0, 40, 0}}, 17));
    CHero& hero = *m_game->m_pHero;
    hero.m_Name = L"Orlen";
    hero.m_HP = 5;
    int rests = 0;
    while (rests < 20 && Press({XK_5}))
        ++rests;
    ASSERT_LT(rests, 20) << "the hero outlived the rests";

    const std::vector<std::wstring> lines = NewLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(S(L"STR_GAME_MSG_DEATH"), lines.back());
    EXPECT_EQ((std::vector<std::wstring>{L"Bog wight misses you.", L"Bog wight misses you.", L"Bog wight attacks you.",
                                         S(L"STR_GAME_MSG_DEATH")}),
              lines);
    EXPECT_EQ(2, rests) << "the third rest ended in death";
    EXPECT_EQ(0, hero.m_HP);
    EXPECT_EQ(std::vector<qvstring>{S(L"STR_GAME_MSG_DEATH2")}, m_game->m_Boxes);
    EXPECT_TRUE(m_game->m_bReturned);
    EXPECT_TRUE(m_game->m_bEscaped);
    EXPECT_EQ(0u, m_game->m_Report.find(L"Orlen " + S(L"STR_STATS_EPITAPTH1_M") + L" " +
                                        m_game->m_Info.monsters[11].nameb + L" "))
        << m_game->m_Report;
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_EQ(nullptr, m_game->m_pCurLoc);
    EXPECT_EQ(0u, CGameTestAccess::KillStats(*m_game)[11].m_Kills);
    EXPECT_EQ((std::vector<TCreatureState>{{3, 1, 36, AI_ATTACK}}), Creatures());
    EXPECT_EQ(12u, CTime::GetGameTimeInSeconds()) << "the turn ends at the death";
    ktest::ExpectGolden("scenario-hero-killed", Saved(*m_loc));
}

// A hero without a name of his own (a game started without character creation) dies as the
// Wanderer, the name his save goes under: the statistics window's epitaph begins with it.
TEST_F(CGameScenarioTest, ANamelessHerosEpitaphNamesTheWanderer)
{
    ASSERT_NO_FATAL_FAILURE(Play({"..........", "..@a......", ".........."}, {{'a', 11, AI_ATTACK, true, 0, 40, 0}}, 17));
    CHero& hero = *m_game->m_pHero;
    hero.m_Name.clear();
    hero.m_HP = 5;
    int rests = 0;
    while (rests < 20 && Press({XK_5}))
        ++rests;
    ASSERT_LT(rests, 20) << "the hero outlived the rests";
    EXPECT_TRUE(m_game->m_bEscaped);
    EXPECT_EQ(0u, m_game->m_Report.find(S(L"STR_GAME_DEFAULT_HERO_NAME") + L" " + S(L"STR_STATS_EPITAPTH1_M") + L" " +
                                        m_game->m_Info.monsters[11].nameb + L" "))
        << m_game->m_Report;
    EXPECT_TRUE(hero.m_Name.empty()) << "the hero keeps his own (empty) name";
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
}

// First aid through the game object's hero: bleeding eased by a first-aid level of 1 and stopped
// by one of 100, refused while the skill rests, then the poison weakened by half of its turns.
TEST_F(CGameScenarioTest, FirstAidThroughTheGameObject)
{
    ASSERT_NO_FATAL_FAILURE(Play({"......", "..@...", "......"}, {}, 17));
    CHero& hero = *Game->m_pHero;
    TSkillRecord& aid = hero.m_Skills[SKILL_FIRSTAID];
    const struct {
        const char* what;
        uint8_t level;
        uint32_t idle;
        EStateType state;
        std::wstring line;
        uint16_t turnsLeft; // of the state; 0 gone
    } rows[] = {
        {"bleeding eased by a novice", 1, 60, ST_BLEEDING, S(L"STR_FIRSTAID_REDUCED_BLEEDING"), 19},
        {"used again at once", 1, 0, ST_BLEEDING, S(L"STR_OTHER_SKILL_USED_TOO_OFTEN"), 20},
        {"bleeding stopped by a master", 100, 60, ST_BLEEDING, S(L"STR_FIRSTAID_STOPPED_BLEEDING"), 0},
        {"poison weakened by half", 100, 60, ST_POISONED, S(L"STR_FIRSTAID_REDUCED_POISONING"), 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        hero.m_States.Empty();
        hero.m_States.Add(row.state, 20, false, 0);
        aid.m_Level = row.level;
        aid.m_Idle = row.idle;
        aid.m_XP = 1;
        Game->m_pHero->TrySkill(SKILL_FIRSTAID);
        EXPECT_EQ(std::vector<std::wstring>{row.line}, NewLines());
        TStateInfo* entry = nullptr;
        const bool present = hero.m_States.Find(row.state, &entry) != NOSTATE;
        EXPECT_EQ(row.turnsLeft != 0, present);
        if (present) {
            EXPECT_EQ(row.turnsLeft, entry->Turns);
        }
        EXPECT_EQ(row.idle == 0, aid.m_XP == 1) << "a use trains the skill";
    }
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds());
}

// Two world cells side by side and a tower above: helpers that make a location of the world.
class CGameJourneyTest : public CGameScenarioTest {
protected:
    void SetUp() override
    {
        CGameScenarioTest::SetUp();
        if (HasFatalFailure())
            return;
        delete m_game->m_pWorld;
        m_game->m_pWorld = new CWorld;
    }

    void TearDown() override
    {
        m_game->m_pCurLoc = nullptr;
        CGameScenarioTest::TearDown();
    }

    CWorld& World() { return *m_game->m_pWorld; }

    // An explored 20 x 15 location of open floor owned by the world cell.
    CLoc* Place(uint16_t wx, uint16_t wy, const wchar_t* uid, const wchar_t* file, const wchar_t* name)
    {
        TWorldLocInfo& cell = World().m_Cells.At(wx, wy);
        cell.m_UID = uid;
        cell.m_FileName = file;
        cell.m_Name = name;
        CLoc* loc = new CLoc;
        loc->CreateLoc(name, 20, 15, 0, LF_LOADED);
        loc->m_Name = name;
        for (uint16_t y = 0; y < 15; ++y)
            for (uint16_t x = 0; x < 20; ++x) {
                loc->m_ExploredMap.At(x, y) = 1;
                loc->m_ObjectMap.At(x, y) = NO_OBJECT;
                loc->m_TerrainMap.At(x, y) = 0;
            }
        loc->m_FileName = file;
        loc->m_pWorldLoc = &cell;
        cell.m_pLoc = loc;
        return loc;
    }

    // The hero stands on (x, y) of the location, which becomes current.
    void Stand(CLoc& loc, uint16_t x, uint16_t y)
    {
        CHero& hero = *m_game->m_pHero;
        CLoc* cur = m_game->m_pCurLoc;
        if (cur && cur->m_MonsterMap.At(hero.m_PosX, hero.m_PosY) == HERO_MARKER)
            cur->m_MonsterMap.At(hero.m_PosX, hero.m_PosY) = NO_MONSTER;
        hero.m_PosX = x;
        hero.m_PosY = y;
        loc.m_MonsterMap.At(x, y) = HERO_MARKER;
        m_game->m_pCurLoc = &loc;
    }

    // Starts the game in the location with the hero on (x, y), the clock at 0, the source seeded.
    void Start(CLoc& loc, uint16_t x, uint16_t y)
    {
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        Stand(loc, x, y);
        m_game->CenterView();
        m_game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*m_game, true);
        CGameTestAccess::AutoMap(*m_game)->SetUp(loc.m_Width, loc.m_Height);
        CTime::Reset(0);
        qv::CRnd::Reset(17);
        m_seen = Log().size();
    }

    CMonster* Creature(CLoc& loc, uint16_t type, uint16_t x, uint16_t y)
    {
        auto* creature = new CMonster;
        creature->Create(type, x, y);
        creature->m_Present = 1;
        creature->m_LocalIndex = static_cast<uint16_t>(loc.m_Monsters.size());
        loc.m_MonsterMap.At(x, y) = creature->m_LocalIndex;
        loc.m_Monsters.push_back(creature);
        creature->m_ID = loc.GetMonsterID(creature->m_LocalIndex);
        return creature;
    }
};

// A friend and a foe next to the hero step over the east edge with him into the next world cell;
// their old places in the list hold empty creatures, the friend stays a friend, the foe a foe.
TEST_F(CGameJourneyTest, FollowersStepOverTheEdgeWithTheHero)
{
    World().Resize(2, 1);
    CLoc* hollin = Place(0, 0, L"hollin", L"Hollin.map", L"Hollin");
    CLoc* marsh = Place(1, 0, L"marsh", L"Marsh.map", L"Marsh");
    Start(*hollin, 19, 7);
    CMonster* dog = Creature(*hollin, 4, 18, 7);
    dog->m_Activity = AI_FOLLOW;
    dog->AddFriend(CGroupMember::HeroID);
    m_game->m_pHero->AddFriend(dog->m_ID);
    CMonster* toad = Creature(*hollin, 0, 18, 8);
    toad->m_Activity = AI_ATTACK;
    toad->AddEnemy(CGroupMember::HeroID);
    Creature(*hollin, 0, 10, 3); // too far to come along

    ASSERT_TRUE(Press({XK_Right}));
    ASSERT_EQ(marsh, m_game->m_pCurLoc);
    EXPECT_EQ(0, m_game->m_pHero->m_PosX);
    EXPECT_EQ(7, m_game->m_pHero->m_PosY);
    // In the order of the neighbour scan: south-west before west.
    EXPECT_EQ((std::vector<std::wstring>{L"Gloam toad follows you.", L"Bramble hound follows you."}), NewLines());
    ASSERT_EQ(2u, marsh->m_Monsters.size());
    EXPECT_EQ(toad, marsh->m_Monsters[0]);
    EXPECT_EQ(dog, marsh->m_Monsters[1]);
    EXPECT_TRUE(dog->IsFriendOf(CGroupMember::HeroID));
    EXPECT_TRUE(m_game->m_pHero->IsFriendOf(dog->m_ID));
    EXPECT_TRUE(toad->IsEnemyOf(CGroupMember::HeroID));
    for (const CMonster* m : {dog, toad}) {
        EXPECT_LE(std::abs(m->m_Pos.x - 0), 1);
        EXPECT_LE(std::abs(m->m_Pos.y - 7), 1);
        EXPECT_EQ(m->m_LocalIndex, marsh->m_MonsterMap.At(m->m_Pos.x, m->m_Pos.y));
    }
    ASSERT_EQ(3u, hollin->m_Monsters.size());
    EXPECT_NE(dog, hollin->m_Monsters[0]);
    EXPECT_EQ(0, hollin->m_Monsters[0]->m_HP) << "a fresh empty creature";
    EXPECT_EQ(0, hollin->m_Monsters[1]->m_HP);
    EXPECT_NE(0, hollin->m_Monsters[2]->m_HP);
    EXPECT_EQ(NO_MONSTER, hollin->m_MonsterMap.At(18, 7));
    EXPECT_EQ(NO_MONSTER, hollin->m_MonsterMap.At(18, 8));
    EXPECT_EQ(5u, CTime::GetGameTimeInSeconds());
    ktest::ExpectGolden("scenario-followers-marsh", Saved(*marsh));
}

// A portal showing the exit 104 in each of two locations: a step onto it leads to the other
// location's cell, a step off there and back onto its portal leads home again.
TEST_F(CGameJourneyTest, APortalBothWays)
{
    World().Resize(2, 1);
    CLoc* hollin = Place(0, 0, L"hollin", L"Hollin.map", L"Hollin");
    CLoc* marsh = Place(1, 0, L"marsh", L"Marsh.map", L"Marsh");
    hollin->AddPortal(104, 11, 7, L"Marsh.map", 5u | 5u << 16);
    marsh->AddPortal(104, 4, 5, L"hollin", 10u | 7u << 16);
    Start(*hollin, 10, 7);

    const struct {
        const char* what;
        KeySym key;
        CLoc* loc;
        uint16_t x, y;
    } rows[] = {
        {"onto Hollin's portal", XK_Right, marsh, 5, 5},
        {"onto Marsh's portal", XK_Left, hollin, 10, 7},
        {"onto Hollin's portal again", XK_Right, marsh, 5, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Press({row.key}));
        EXPECT_EQ(row.loc, m_game->m_pCurLoc);
        EXPECT_EQ(row.x, m_game->m_pHero->m_PosX);
        EXPECT_EQ(row.y, m_game->m_pHero->m_PosY);
        EXPECT_EQ(HERO_MARKER, row.loc->m_MonsterMap.At(row.x, row.y));
    }
    EXPECT_EQ((std::vector<std::wstring>{L"You make your way to Marsh.", L"You make your way to Hollin.",
                                         L"You make your way to Marsh."}),
              NewLines());
    EXPECT_EQ(NO_MONSTER, hollin->m_MonsterMap.At(10, 7));
    EXPECT_EQ(NO_MONSTER, marsh->m_MonsterMap.At(4, 5));
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds()) << "the step onto the portal ends in the other location";
}

// A random tower: in through its door, up floor by floor with ',' on each staircase up, one floor
// down with '.', each floor built on arrival in its world cell.
TEST_F(CGameJourneyTest, ATowerClimbedFloorByFloorWithTheStairKeys)
{
    World().Resize(6, 2);
    for (uint16_t f = 0; f < 6; ++f) {
        TWorldLocInfo& cell = World().m_Cells.At(f, 0);
        cell.m_UID = L"tower" + std::to_wstring(f);
        cell.m_RandomKind = 1;
        cell.m_Terrain = 4;
    }
    CLoc* outside = Place(0, 1, L"outside", L"Outside.map", L"Outside");
    outside->AddPortal(104, 7, 9, L"tower0", 0xFFFFFFFFu);
    Start(*outside, 7, 8);

    ASSERT_TRUE(Press({XK_Down}));
    CLoc* floor0 = World().m_Cells.At(0, 0).m_pLoc;
    ASSERT_NE(nullptr, floor0);
    ASSERT_EQ(floor0, m_game->m_pCurLoc);
    EXPECT_EQ(0, m_game->m_Depth);
    const auto staircase = [](CLoc& loc, uint16_t value) {
        for (uint16_t y = 0; y < loc.m_Height; ++y)
            for (uint16_t x = 0; x < loc.m_Width; ++x) {
                const TSpecialObject& s = loc.m_SpecialMap.At(x, y);
                if (s.m_Present && s.m_Type == SOT_PORTAL && s.m_Value == value)
                    return qv::CPoint(x, y);
            }
        return qv::CPoint(-1, -1);
    };
    for (uint16_t f = 1; f <= 3; ++f) {
        SCOPED_TRACE("floor " + std::to_string(f));
        CLoc& here = *m_game->m_pCurLoc;
        const qv::CPoint up = staircase(here, 36);
        ASSERT_GE(up.x, 0);
        Stand(here, static_cast<uint16_t>(up.x), static_cast<uint16_t>(up.y));
        ASSERT_TRUE(Press({XK_comma}));
        CLoc* floor = World().m_Cells.At(f, 0).m_pLoc;
        ASSERT_NE(nullptr, floor);
        EXPECT_EQ(floor, m_game->m_pCurLoc);
        EXPECT_EQ(f, m_game->m_Depth);
        EXPECT_EQ(L"You make your way to " + floor->m_Name + L".", Log().back().m_Text);
        const TSpecialObject& back = floor->m_SpecialMap.At(m_game->m_pHero->m_PosX, m_game->m_pHero->m_PosY);
        EXPECT_EQ(35, back.m_Value) << "the hero arrives on the way down";
    }
    ktest::ExpectGolden("scenario-tower-floor3", Saved(*m_game->m_pCurLoc));
    ASSERT_TRUE(Press({XK_period}));
    EXPECT_EQ(World().m_Cells.At(2, 0).m_pLoc, m_game->m_pCurLoc);
    EXPECT_EQ(2, m_game->m_Depth);
    EXPECT_EQ(L"You go down to " + m_game->m_pCurLoc->m_Name + L".", Log().back().m_Text);
}

} // namespace
