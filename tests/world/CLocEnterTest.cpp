#include "common/MapPainter.h"
#include "common/ScriptTestUtil.h"
#include "common/WorldTestSupport.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/TWorldLocInfo.h"
#include "world/TimeSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using wtest::CWorldContext;

constexpr uint16_t Rat = 0;
constexpr uint16_t Person = 1;
constexpr uint16_t Key = 20;
constexpr uint16_t Bread = 21;

uint32_t Param(uint16_t x, uint16_t y)
{
    return (uint32_t(y) << 16) | x;
}

// A 4 x 4 world: the town (0, 0) with a staircase down (3, 3) to the cellar (0, 1) and its
// staircase up (5, 5) back, the fields (1, 0) east of the town. All 20 x 15, loaded, open floor.
class CLocEnterTest : public testing::Test {
protected:
    void SetUp() override
    {
        qv::CRnd::SetGenerator(qv::CRnd::STD);
        qv::CRnd::Reset(0x9791FF);
        FixTimeSeed(true, 1);
        for (const auto& s : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
                 {L"STR_GAME_MSG_BUMP", L"You cannot go that way."},
                 {L"STR_GAME_MSG_FOLLOW", L"%s follows you."},
                 {L"STR_GAME_MSG_COMP_LEFT_BEHIND", L"%s is left behind."},
                 {L"STR_GAME_MSG_GO_DOWNSTAIRS", L"You go down to %s."},
                 {L"STR_GAME_MSG_GO_UPSTAIRS", L"You go up to %s."},
                 {L"STR_GAME_MSG_NO_KEY", L"You need %s."},
                 {L"STR_GAME_MSG_DOOR_UNLOCK", L"You unlock the door with %s."},
                 {L"STR_GAME_MSG_DOOR_UNLOCK_KEYLESS", L"You unlock the door."},
                 {L"STR_GAME_MSG_DOOR_OPEN", L"You open the door."}})
            m_Game.m_Strings.AddString(s.second, s.first);
        m_Game.m_Info.items[Key].name = L"iron key";
        m_Game.m_Info.items[Bread].category = 19;
        m_Game.m_Info.items[Bread].durab = 10;
        m_Game.m_Info.items[22].value = 9;
        m_Game.m_pWorld = &m_World;
        m_Game.m_pHero = &m_Hero;
        m_Game.m_State = GS_PLAYING;
        m_Town = MakeLoc(0, 0, L"town", L"Town.map", L"Town");
        m_Fields = MakeLoc(1, 0, L"fields", L"Fields.map", L"Fields");
        m_Cellar = MakeLoc(0, 1, L"cellar", L"Cellar.map", L"Cellar");
        m_Town->AddPortal(18, 3, 3, L"Cellar.map", Param(5, 5));
        m_Cellar->AddPortal(19, 5, 5, L"town", Param(3, 3));
        Stand(*m_Town, 10, 7);
    }
    void TearDown() override
    {
        m_World.Reset();
        m_Game.m_pHero = nullptr;
        m_Game.m_pCurLoc = nullptr;
        FixTimeSeed(false, 0);
        qv::CRnd::Release();
    }

    CLoc* MakeLoc(uint16_t x, uint16_t y, const wchar_t* uid, const wchar_t* file, const wchar_t* name)
    {
        TWorldLocInfo& cell = m_World.m_Cells.At(x, y);
        cell.m_UID = uid;
        cell.m_FileName = file;
        cell.m_Name = name;
        CLoc* loc = new CLoc;
        loc->CreateLoc(name, 20, 15, 0, LF_LOADED);
        loc->m_FileName = file;
        loc->m_pWorldLoc = &cell;
        cell.m_pLoc = loc;
        return loc;
    }

    // The hero on (x, y) of the location, which becomes current.
    void Stand(CLoc& loc, uint16_t x, uint16_t y)
    {
        if (m_Game.m_pCurLoc && m_Game.m_pCurLoc->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) == HERO_MARKER)
            m_Game.m_pCurLoc->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) = NO_MONSTER;
        m_Game.m_pCurLoc = &loc;
        m_Hero.m_PosX = x;
        m_Hero.m_PosY = y;
        loc.m_MonsterMap.At(x, y) = HERO_MARKER;
    }

    TPrevLocInfo FromCurrent()
    {
        TPrevLocInfo prev;
        prev.m_pLoc = m_Game.m_pCurLoc;
        return prev;
    }

    std::wstring LastLog() const { return m_Game.m_Log.empty() ? L"" : m_Game.m_Log.back().first; }
    size_t LogCount(const std::wstring& text) const
    {
        return static_cast<size_t>(std::count_if(m_Game.m_Log.begin(), m_Game.m_Log.end(),
                                                 [&](const auto& m) { return m.first == text; }));
    }

    CWorldContext m_Game;
    CHero m_Hero;
    CWorld m_World;
    CLoc* m_Town = nullptr;
    CLoc* m_Fields = nullptr;
    CLoc* m_Cellar = nullptr;
};

// Every arrival mode puts the hero on his cell, marks it, ties the world cell and sets up the view.
TEST_F(CLocEnterTest, ArrivalModesPlaceTheHero)
{
    struct Row {
        const char* what;
        CLoc* target;
        uint16_t fromX, fromY;
        uint16_t x, y;
        uint8_t mode;
        int wantX, wantY; // -1: a random cell
        uint16_t worldX, worldY;
    };
    const Row rows[] = {
        {"given cell, mode 1", m_Fields, 10, 7, 4, 4, 1, 4, 4, 1, 0},
        {"given cell, mode 2", m_Fields, 10, 7, 17, 12, 2, 17, 12, 1, 0},
        {"step east over the edge", m_Fields, 19, 7, 1, 0, 3, 0, 7, 1, 0},
        {"step south over the edge", m_Cellar, 10, 14, 0, 1, 3, 10, 0, 0, 1},
        {"step south-west over the edge", m_Cellar, 10, 14, static_cast<uint16_t>(-1), 1, 3, 9, 0, 0, 1},
        {"random cell", m_Fields, 10, 7, 0, 0, 0, -1, -1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Stand(*m_Town, row.fromX, row.fromY);
        row.target->m_Flags = LF_LOADED;
        const size_t autoMaps = m_Game.m_AutoMaps.size();
        m_Hero.m_PrevLocX = 0;
        m_Hero.m_PrevLocY = 0;
        ASSERT_TRUE(row.target->Enter(row.x, row.y, row.mode, FromCurrent()));
        EXPECT_EQ(m_Game.m_pCurLoc, row.target);
        if (row.wantX >= 0) {
            EXPECT_EQ(m_Hero.m_PosX, row.wantX);
            EXPECT_EQ(m_Hero.m_PosY, row.wantY);
        } else {
            EXPECT_GE(m_Hero.m_PosX, 1);
            EXPECT_LE(m_Hero.m_PosX, 18);
            EXPECT_GE(m_Hero.m_PosY, 1);
            EXPECT_LE(m_Hero.m_PosY, 13);
        }
        EXPECT_EQ(row.target->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY), HERO_MARKER);
        EXPECT_TRUE(row.target->m_Flags & LF_VISITED);
        EXPECT_EQ(m_Hero.m_WorldX, row.worldX);
        EXPECT_EQ(m_Hero.m_WorldY, row.worldY);
        EXPECT_EQ(m_World.m_Cells.At(row.worldX, row.worldY).m_pLoc, row.target);
        EXPECT_NE(row.target->m_ExploredMap.At(m_Hero.m_PosX, m_Hero.m_PosY), 0);
        ASSERT_EQ(m_Game.m_AutoMaps.size(), autoMaps + 1);
        EXPECT_EQ(m_Game.m_AutoMaps.back(), std::make_pair(uint16_t(20), uint16_t(15)));
        if (row.mode == 3) {
            EXPECT_EQ(m_Town->m_MonsterMap.At(row.fromX, row.fromY), NO_MONSTER);
        }
        row.target->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) = NO_MONSTER;
        m_Game.m_pCurLoc = nullptr;
        Stand(*m_Town, 10, 7);
    }
    // Re-entering at the hero's own cell is allowed, and a companion elsewhere in the same
    // location is not left behind.
    Stand(*m_Town, 6, 6);
    CMonster* friendly = m_Town->AddMonster(Rat, 2, 2, AI_IDLE, nullptr);
    m_Hero.AddFriend(friendly->m_ID);
    m_Game.m_Log.clear();
    EXPECT_TRUE(m_Town->Enter(6, 6, 2, FromCurrent()));
    EXPECT_EQ(m_Town->m_MonsterMap.At(6, 6), HERO_MARKER);
    EXPECT_TRUE(m_Game.m_Log.empty());
}

// A blocked arrival is refused with the bump message; the hero stays where he was, in the
// location he was in. Steps that can never be taken throw and change nothing.
TEST_F(CLocEnterTest, RefusedArrivals)
{
    m_Fields->m_ObjectMap.At(5, 5) = 0;
    m_Fields->m_ObjectMap.At(0, 7) = 0;
    m_Fields->AddMonster(Rat, 8, 8, AI_IDLE, nullptr);
    CLoc walled;
    walled.CreateLoc(L"Walled", 20, 15, 0, LF_LOADED);
    wtest::WallsBut(walled, {});
    walled.m_pWorldLoc = &m_World.m_Cells.At(2, 0);
    struct Row {
        const char* what;
        CLoc* target;
        uint16_t fromX, x, y;
        uint8_t mode;
    };
    const Row rows[] = {
        {"onto a wall", m_Fields, 10, 5, 5, 2},
        {"onto a creature", m_Fields, 10, 8, 8, 1},
        {"over the edge onto a wall", m_Fields, 19, 1, 0, 3},
        {"no free cell for a random arrival", &walled, 10, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Stand(*m_Town, row.fromX, 7);
        m_Game.m_Log.clear();
        EXPECT_FALSE(row.target->Enter(row.x, row.y, row.mode, FromCurrent()));
        EXPECT_EQ(LastLog(), L"You cannot go that way.");
        EXPECT_EQ(m_Game.m_pCurLoc, m_Town);
        EXPECT_EQ(m_Hero.m_PosX, row.fromX);
        EXPECT_EQ(m_Hero.m_PosY, 7);
        EXPECT_EQ(m_Town->m_MonsterMap.At(row.fromX, 7), HERO_MARKER);
    }

    Stand(*m_Town, 10, 7);
    EXPECT_THROW(m_Fields->Enter(0, 0, 3, FromCurrent()), qv::CException);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Town);
    try {
        m_Fields->Enter(1, 0, 3, FromCurrent()); // from (10, 7) the step lands far outside
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_NE(e.GetShortMessage().find(L"exceed location size (20x15)"), std::wstring::npos);
    }
    EXPECT_EQ(m_Game.m_pCurLoc, m_Town);
    EXPECT_EQ(m_Hero.m_PosX, 10);
}

// Steps over the edge that the world refuses before readying anything: no side, beyond the
// world's border, into a tower or a dungeon site (these with the bump message).
TEST_F(CLocEnterTest, EdgeStepsRefusedBeforeReadying)
{
    struct Row {
        const char* what;
        uint16_t worldX, worldY, dx, dy;
        const wchar_t* uid;
        uint8_t siteMark;
        bool bump;
    };
    const Row rows[] = {
        {"no side", 1, 0, 0, 0, L"fields", 0, false},
        {"beyond the border", 0xFFFF, 0, 0xFFFF, 0, L"fields", 0, false},
        {"below the world", 0, 4, 0, 1, L"fields", 0, false},
        {"a random tower", 1, 0, 1, 0, L"tower0", 0, true},
        {"a fixed tower", 1, 0, 1, 0, L"Tower_top", 0, true},
        {"a dungeon site", 1, 0, 1, 0, L"DungeonSite1", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TWorldLocInfo& cell = m_World.m_Cells.At(1, 0);
        cell.m_UID = row.uid;
        cell.m_SiteMark = row.siteMark;
        cell.m_RandomKind = row.siteMark || row.uid[0] == L't' ? 1 : 0;
        Stand(*m_Town, 19, 7);
        m_Hero.m_PrevLocX = 3;
        m_Game.m_Log.clear();
        EXPECT_FALSE(m_World.ReadyLoc(L"", row.worldX, row.worldY, row.dx, row.dy, 3));
        EXPECT_EQ(m_Game.m_Log.size(), row.bump ? 1u : 0u);
        if (row.bump) {
            EXPECT_EQ(LastLog(), L"You cannot go that way.");
        }
        EXPECT_EQ(m_Game.m_pCurLoc, m_Town);
        EXPECT_EQ(m_Hero.m_PosX, 19);
        EXPECT_EQ(m_Hero.m_PrevLocX, 3);
        EXPECT_EQ(m_Fields->m_Flags & LF_VISITED, 0);
    }
    m_Game.m_pCurLoc = nullptr;
    EXPECT_FALSE(m_World.ReadyLoc(L"", 1, 0, 1, 0, 3));
}

// Creatures next to the hero come along: monsters and friendly NPCs, under new ids, keeping their
// side; a hostile NPC stays, and a companion further away is reported as left behind.
TEST_F(CLocEnterTest, FollowersComeAlongOverTheEdge)
{
    // The NPCs' script: "OnEnterLoc" reports the area origin it was given.
    wtest::Write("Data/Scripts/npc.k", "function OnEnterLoc(LocWorldX, LocWorldY) {\nprint LocWorldX\nprintln LocWorldY\n}\n");
    Stand(*m_Town, 19, 7);
    ktest::CaptureOut parsing;
    CMonster* rat = m_Town->AddMonster(Rat, 18, 7, AI_ATTACK, nullptr);
    CNpc friendModel(L"Fenna", L"npc.k", Person, 18, 6, AI_IDLE);
    CNpc* fenna = m_Town->AddNPC(friendModel);
    CNpc foeModel(L"Grist", L"npc.k", Person, 18, 8, AI_IDLE);
    CNpc* grist = m_Town->AddNPC(foeModel);
    CNpc farModel(L"Wend", L"npc.k", Person, 2, 2, AI_IDLE);
    CNpc* wend = m_Town->AddNPC(farModel);
    for (CMonster* c : {static_cast<CMonster*>(fenna), static_cast<CMonster*>(wend)}) {
        m_Hero.AddFriend(c->m_ID);
        c->AddFriend(HERO_ID);
    }
    grist->AddEnemy(HERO_ID);
    rat->AddFriend(grist->m_ID); // another creature's tie to the rat's old id goes
    grist->AddEnemy(rat->m_ID);
    for (CNpc* npc : {fenna, grist, wend}) {
        npc->GetScript().LoadFile(L"Data/Scripts/npc.k");
        npc->GetScript().Parse();
    }
    const uint32_t ratOld = rat->m_ID, fennaOld = fenna->m_ID;
    const uint16_t ratSlot = rat->m_LocalIndex;

    {
        ktest::CaptureOut out;
        ASSERT_TRUE(m_World.ReadyLoc(L"", 1, 0, 1, 0, 3));
        EXPECT_EQ(out.Text(), L"10\n") << "Fenna's script alone, with the fields' origin (1, 0)";
    }
    EXPECT_EQ(m_Game.m_pCurLoc, m_Fields);
    EXPECT_EQ(m_Hero.m_PosX, 0);
    EXPECT_EQ(m_Hero.m_PosY, 7);
    ASSERT_EQ(m_Fields->m_Monsters.size(), 2u);
    for (CMonster* c : {rat, static_cast<CMonster*>(fenna)}) {
        EXPECT_EQ(c->m_ID >> 16, 1u) << "the id names the fields' world cell";
        EXPECT_EQ(m_Fields->m_Monsters[c->m_LocalIndex], c);
        EXPECT_EQ(m_Fields->m_MonsterMap.At(uint16_t(c->m_Pos.x), uint16_t(c->m_Pos.y)), c->m_LocalIndex);
        EXPECT_LE(c->m_Pos.x, 1);
    }
    EXPECT_TRUE(rat->IsEnemyOf(HERO_ID));
    EXPECT_FALSE(rat->IsFriendOf(grist->m_ID));
    EXPECT_TRUE(fenna->IsFriendOf(HERO_ID));
    EXPECT_TRUE(m_Hero.IsFriendOf(fenna->m_ID));
    EXPECT_FALSE(m_Hero.IsFriendOf(fennaOld));
    EXPECT_FALSE(grist->IsEnemyOf(ratOld));
    // The old slot holds a blank placeholder; the old cells are empty.
    ASSERT_NE(m_Town->m_Monsters[ratSlot], rat);
    EXPECT_EQ(m_Town->m_Monsters[ratSlot]->m_HP, 0);
    EXPECT_EQ(m_Town->m_MonsterMap.At(18, 7), NO_MONSTER);
    EXPECT_EQ(m_Town->m_MonsterMap.At(18, 6), NO_MONSTER);
    EXPECT_EQ(m_Town->m_MonsterMap.At(19, 7), NO_MONSTER);
    EXPECT_EQ(m_Town->GetMonster(18, 8), grist);
    // Fenna and Wend are townsfolk, the rat a beast; Grist, not a friend, is not missed.
    EXPECT_EQ(LogCount(L"Beast follows you."), 1u);
    EXPECT_EQ(LogCount(L"Townsman follows you."), 1u);
    EXPECT_EQ(LogCount(L"Townsman is left behind."), 1u);
    EXPECT_EQ(m_Hero.m_PrevLocX, 0);
    EXPECT_EQ(m_Town->m_LastExitTime, m_Game.m_Time);
}

// Staircases and portals both ways between two fixed maps, with the travel messages, the wait
// window and the cursors; the errors of portals without a target.
TEST_F(CLocEnterTest, StairsAndPortalsBothWays)
{
    Stand(*m_Town, 3, 3);
    m_Town->ExecuteSpecialObject(3, 3, true);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Cellar);
    EXPECT_EQ(m_Hero.m_PosX, 5);
    EXPECT_EQ(m_Hero.m_PosY, 5);
    EXPECT_EQ(m_Town->m_MonsterMap.At(3, 3), NO_MONSTER);
    EXPECT_EQ(LastLog(), L"You go down to Cellar.");
    EXPECT_EQ(m_Game.m_WaitWindow, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_Game.m_CursorStates, (std::vector<int>{3, 1}));
    EXPECT_EQ(m_Game.m_Yields, 1);

    m_Cellar->ExecuteSpecialObject(5, 5, true);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Town);
    EXPECT_EQ(m_Hero.m_PosX, 3);
    EXPECT_EQ(m_Hero.m_PosY, 3);
    EXPECT_EQ(m_Cellar->m_MonsterMap.At(5, 5), NO_MONSTER);
    EXPECT_EQ(LastLog(), L"You go up to Town.");

    // A whole parameter of 0xFFFF: a random cell of the target.
    m_Town->AddPortal(168, 7, 7, L"fields", 0xFFFF);
    Stand(*m_Town, 7, 7);
    m_Town->ExecuteSpecialObject(7, 7, true);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Fields);
    EXPECT_EQ(LastLog(), L"You go up to Fields.");

    // A blocked target: no travel message, the wait window hidden.
    m_Fields->AddPortal(35, 2, 2, L"Town.map", Param(3, 3));
    m_Town->m_ObjectMap.At(3, 3) = 0;
    Stand(*m_Fields, 2, 2);
    m_Game.m_Log.clear();
    m_Fields->ExecuteSpecialObject(2, 2, true);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Fields);
    EXPECT_EQ(LastLog(), L"You cannot go that way.");
    EXPECT_EQ(m_Game.m_WaitWindow.back(), false);

    struct Row {
        const char* what;
        const wchar_t* text;
        uint32_t param;
        const wchar_t* error;
    };
    const Row rows[] = {
        {"no target", L"", 0, L"Target location not set."},
        {"unknown target", L"Nowhere.map", 0, L"Location not found: Nowhere.map"},
        {"unknown tower", L"tower9", 0, L"Location not found: tower9"},
        {"unknown site", L"DungeonSite7", 0, L"Location not found: DungeonSite7"},
        {"tower without a cell to go to", L"towerfixed", 0xFFFFFFFF, L"Portal target to non-random location not set."},
    };
    m_World.m_Cells.At(3, 3).m_UID = L"towerfixed";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_Fields->AddPortal(18, 4, 4, row.text, row.param);
        Stand(*m_Fields, 4, 4);
        try {
            m_Fields->ExecuteSpecialObject(4, 4, true);
            ADD_FAILURE() << "no exception";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetShortMessage(), row.error);
        }
        EXPECT_EQ(m_Game.m_pCurLoc, m_Fields);
        EXPECT_EQ(m_Game.m_WaitWindow.back(), false);
        EXPECT_EQ(m_Game.m_CursorStates.back(), 1);
    }
    EXPECT_THROW(m_Fields->ExecuteSpecialObject(6, 6, true), qv::CException);
}

// Doors: locked without the key, unlocked with it (still closed, key kept), opened by the next
// use; an open door and other kinds do nothing; a lock without a key is unlocked without an item.
TEST_F(CLocEnterTest, DoorsUnlockAndOpen)
{
    m_Town->AddDoor(5, 5, 30, Key, true, true, false, TT_EXPLODE);
    m_Town->AddDoor(6, 6, 30, 0xFFFE, true, true, false, TT_EXPLODE);
    m_Town->AddRoadSign(7, 7, 1, L"North");
    m_Town->GenerateWayTemplate();
    TSpecialObject& door = m_Town->m_SpecialMap.At(5, 5);

    m_Town->ExecuteSpecialObject(5, 5, true);
    EXPECT_EQ(LastLog(), L"You need iron key.");
    EXPECT_EQ(door.m_Param, Param(Key, 0x3));

    m_Hero.m_Inv[0].m_Type = Key;
    m_Hero.m_Inv[0].m_Count = 1;
    m_Town->ExecuteSpecialObject(5, 5, true);
    EXPECT_EQ(LastLog(), L"You unlock the door with Iron key.");
    EXPECT_EQ(door.m_Param, Param(Key, 0x1));
    EXPECT_EQ(door.m_Value, 30);
    EXPECT_EQ(m_Hero.m_Inv[0].m_Count, 1u);

    m_Town->ExecuteSpecialObject(5, 5, true);
    EXPECT_EQ(LastLog(), L"You open the door.");
    EXPECT_EQ(door.m_Param, Param(Key, 0));
    EXPECT_EQ(door.m_Value, 32);
    EXPECT_EQ(m_Town->m_WayTemplate.At(5, 5), 0);

    const size_t logged = m_Game.m_Log.size();
    m_Town->ExecuteSpecialObject(5, 5, true);
    m_Town->ExecuteSpecialObject(7, 7, true);
    EXPECT_EQ(m_Game.m_Log.size(), logged);
    EXPECT_EQ(door.m_Value, 32);

    // A lock without a key is unlocked without naming an item and opens with the next use: the
    // hero walks into it twice.
    Stand(*m_Town, 6, 7);
    m_Hero.Move(HEAD_N, false, false);
    EXPECT_EQ(LastLog(), L"You unlock the door.");
    EXPECT_EQ(m_Town->m_SpecialMap.At(6, 6).m_Value, 30);
    EXPECT_EQ(m_Town->m_SpecialMap.At(6, 6).m_Param, Param(0xFFFE, 0x1));
    m_Hero.Move(HEAD_N, false, false);
    EXPECT_EQ(LastLog(), L"You open the door.");
    EXPECT_EQ(m_Town->m_SpecialMap.At(6, 6).m_Value, 32);
    EXPECT_EQ(m_Hero.m_PosY, 7);
}

// A trigger runs its script at every use; a missing file or a name that leaves the scripts'
// folder is an error.
TEST_F(CLocEnterTest, TriggersRunTheirScript)
{
    wtest::Write("Data/Scripts/bell.k", "println \"ding\"\n");
    m_Town->AddSpecialObject(2, 2, SOT_TRIGGER, 1, L"bell.k", 0);
    {
        ktest::CaptureOut out;
        m_Town->ExecuteSpecialObject(2, 2, true);
        m_Town->ExecuteSpecialObject(2, 2, true);
        EXPECT_EQ(out.Text(), L"Parsing Data/Scripts/bell.k\nding\nParsing Data/Scripts/bell.k\nding\n");
    }
    EXPECT_TRUE(m_Town->m_SpecialMap.At(2, 2).m_Present);

    for (const wchar_t* name : {L"missing.k", L"../bell.k", L"Locations/bell.k", L""}) {
        SCOPED_TRACE(qv::UnicodeToStr(name));
        m_Town->AddSpecialObject(3, 2, SOT_TRIGGER, 1, name, 0);
        EXPECT_ANY_THROW(m_Town->ExecuteSpecialObject(3, 2, true));
    }
}

// Coming back: food ages by the time away, broken stacks go, and in a village valuables on cells
// the hero can reach are gone after more than an hour; the effects and the anti-magic tower.
TEST_F(CLocEnterTest, UpkeepOnReturn)
{
    struct Row {
        const char* what;
        uint32_t away;
        bool village;
        bool reachableGoldGone;
    };
    const Row rows[] = {
        {"village, an hour and a second", 3601, true, true},
        {"village, exactly an hour", 3600, true, false},
        {"not a village", 7200, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Stand(*m_Town, 10, 7);
        for (uint16_t y = 0; y < 15; ++y)
            for (uint16_t x = 0; x < 20; ++x)
                m_Fields->RemoveAllItems(x, y, false);
        // (15, 2) is walled in.
        for (const auto& c : std::vector<std::pair<int, int>>{{14, 1}, {15, 1}, {16, 1}, {14, 2}, {16, 2},
                                                              {14, 3}, {15, 3}, {16, 3}})
            m_Fields->m_ObjectMap.At(uint16_t(c.first), uint16_t(c.second)) = 0;
        m_Fields->m_WayTemplateValid = 0;
        CItem gold;
        gold.m_Type = CItem::Gold;
        gold.m_Count = 50;
        CItem cheap;
        cheap.m_Type = 22;
        cheap.m_Count = 1;
        CItem bread;
        bread.m_Type = Bread;
        bread.m_Count = 1;
        bread.m_Durability = 10;
        CItem broken;
        broken.m_Type = 23;
        broken.m_Count = 1;
        m_Game.m_Info.items[23].durab = 10; // durability 0: broken
        m_Fields->AddItem(3, 3, gold);
        m_Fields->AddItem(3, 4, cheap);
        m_Fields->AddItem(15, 2, gold);
        m_Fields->AddItem(5, 5, bread);
        m_Fields->AddItem(6, 6, broken);
        m_World.m_Cells.At(1, 0).m_Flags = row.village ? WLF_VILLAGE : WLF_DEFAULT;
        m_Fields->m_LastExitTime = 1000;
        m_Game.m_Time = 1000 + row.away;

        ASSERT_TRUE(m_Fields->Enter(10, 10, 2, FromCurrent()));
        EXPECT_EQ(m_Fields->GetItemCount(3, 3), row.reachableGoldGone ? 0 : 1);
        EXPECT_EQ(m_Fields->GetItemCount(3, 4), 1);
        EXPECT_EQ(m_Fields->GetItemCount(15, 2), 1);
        ASSERT_EQ(m_Fields->GetItemCount(5, 5), 1);
        EXPECT_EQ(m_Fields->GetItem(5, 5, 0)->m_Durability, 10 - row.away / 1800);
        EXPECT_EQ(m_Fields->GetItemCount(6, 6), 0);
        EXPECT_EQ(m_Fields->m_LastExitTime, 1000u) << "entering does not stamp the exit";
    }

    m_Fields->AddLocEffect(TLocEffect(LET_LIGHT, 0xFF112233));
    m_Fields->AddLocEffect(TLocEffect(7, 1));
    m_Fields->AddLocEffect(TLocEffect(LET_LIGHT, 0xFF445566));
    ASSERT_EQ(m_Fields->m_Effects.size(), 2u);
    EXPECT_EQ(m_Fields->m_Effects[0].m_Type, 7u);
    EXPECT_EQ(m_Fields->m_Effects[1].m_Value, 0xFF445566u);

    EXPECT_FALSE(m_Fields->IsAntiMagicalAuraPresent());
    m_World.m_Cells.At(1, 0).m_UID = L"Tower_5";
    EXPECT_FALSE(m_Fields->IsAntiMagicalAuraPresent());
    m_World.m_Cells.At(1, 0).m_UID = L"tower_5";
    EXPECT_TRUE(m_Fields->IsAntiMagicalAuraPresent());
}

// Readying by name: file names end in ".map" (case ignored), other texts are UIDs; a cell without
// a location gets one; an unknown text changes nothing; CWorld::Enter's random arrival.
TEST_F(CLocEnterTest, ReadyingFindsAndCreatesLocations)
{
    EXPECT_TRUE(m_World.ReadyLoc(L"cellar.MAP", 0, 0, 4, 4, 2));
    EXPECT_EQ(m_Game.m_pCurLoc, m_Cellar);
    EXPECT_EQ(m_Hero.m_PrevLocX, 0);
    EXPECT_EQ(m_Hero.m_PrevLocY, 0);

    m_Hero.m_PrevLocX = 3;
    try {
        m_World.ReadyLoc(L"Attic", 0, 0, 4, 4, 2);
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Location not found: Attic");
    }
    EXPECT_EQ(m_Hero.m_PrevLocX, 3);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Cellar);

    // A fresh location for a cell that has none, read from its file.
    m_Town->SaveToFile(L"Data/Locations/Copy.map", true);
    TWorldLocInfo& copy = m_World.m_Cells.At(2, 2);
    copy.m_UID = L"copy";
    copy.m_FileName = L"Copy.map";
    std::filesystem::create_directories("Data/Scripts/Locations");
    wtest::Write("Data/Scripts/Locations/copy.k",
                 "function OnEnter() {\nprintln \"hello\"\n}\nfunction OnExit() {\nprintln \"bye\"\n}\n");
    bool entered = false;
    {
        ktest::CaptureOut out;
        m_World.Enter(L"COPY", entered, 0xFFFF, 7);
        EXPECT_NE(out.Text().find(L"hello\n"), std::wstring::npos) << qv::UnicodeToStr(out.Text());
    }
    EXPECT_TRUE(entered);
    ASSERT_NE(copy.m_pLoc, nullptr);
    EXPECT_EQ(m_Game.m_pCurLoc, copy.m_pLoc);
    EXPECT_EQ(copy.m_pLoc->m_pWorldLoc, &copy);
    EXPECT_EQ(m_Hero.m_PrevLocX, 0);
    EXPECT_EQ(m_Hero.m_PrevLocY, 1);
    EXPECT_EQ(m_Hero.m_WorldX, 2);
    EXPECT_EQ(m_Hero.m_WorldY, 2);

    {
        ktest::CaptureOut out;
        m_World.Enter(L"town", entered, 12, 9);
        EXPECT_EQ(out.Text(), L"bye\n");
    }
    EXPECT_TRUE(entered);
    EXPECT_EQ(m_Hero.m_PosX, 12);
    EXPECT_EQ(m_Hero.m_PosY, 9);

    CLoc* given = m_Town;
    m_World.EnsureLoc(0, 0, given);
    EXPECT_EQ(given, m_Town);
    CLoc* made = nullptr;
    m_World.EnsureLoc(2, 2, made);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->m_Flags & LF_LOADED);
    EXPECT_EQ(made->m_pWorldLoc, &copy);
    delete made;
}

} // namespace

// The hero's step east off the town's last column enters the fields on their first column, in the
// same row, and the turn ends; a blocked arrival cell refuses him with the bump message.
TEST_F(CLocEnterTest, TheHerosStepOverTheEdgeEntersTheNeighbouringCell)
{
    m_Hero.m_WorldX = 0;
    m_Hero.m_WorldY = 0;
    Stand(*m_Town, 19, 7);
    m_Hero.Move(HEAD_E, false, false);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Fields);
    EXPECT_EQ(m_Hero.m_PosX, 0);
    EXPECT_EQ(m_Hero.m_PosY, 7);
    EXPECT_EQ(m_Fields->m_MonsterMap.At(0, 7), HERO_MARKER);
    EXPECT_EQ(m_Town->m_MonsterMap.At(19, 7), NO_MONSTER);
    EXPECT_EQ(m_Game.m_EndTurns, 1);

    m_Town->m_ObjectMap.At(19, 7) = 0; // a wall on the arrival cell
    m_Hero.Move(HEAD_W, false, false);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Fields);
    EXPECT_EQ(m_Hero.m_PosX, 0);
    EXPECT_EQ(LastLog(), L"You cannot go that way.");
    EXPECT_EQ(m_Game.m_EndTurns, 2);
}

// The step over the edge goes from the location the hero stands in, whatever world cell he keeps
// (one left behind by a portal, a trigger or a rebuilt level): west of the fields is the town,
// north of the cellar the town, never the location itself or another one.
TEST_F(CLocEnterTest, TheStepOverTheEdgeGoesFromTheLocationTheHeroStandsIn)
{
    struct Row {
        const char* what;
        CLoc* from;
        uint16_t x, y;
        uint16_t keptX, keptY;
        EHeading heading;
        uint16_t arriveX, arriveY;
    };
    const Row rows[] = {
        {"west, kept cell east of the fields", m_Fields, 0, 7, 2, 0, HEAD_W, 19, 7},
        {"north, kept cell in the fields", m_Cellar, 5, 0, 1, 1, HEAD_N, 5, 14},
        {"east, kept cell in the cellar", m_Town, 19, 4, 0, 1, HEAD_E, 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Stand(*row.from, row.x, row.y);
        m_Hero.m_WorldX = row.keptX;
        m_Hero.m_WorldY = row.keptY;
        const CLoc* to = row.from == m_Fields || row.from == m_Cellar ? m_Town : m_Fields;
        m_Hero.Move(row.heading, false, false);
        EXPECT_EQ(m_Game.m_pCurLoc, to);
        EXPECT_EQ(m_Hero.m_PosX, row.arriveX);
        EXPECT_EQ(m_Hero.m_PosY, row.arriveY);
        EXPECT_EQ(m_Hero.m_WorldX, to == m_Town ? 0 : 1);
        EXPECT_EQ(m_Hero.m_WorldY, 0);
        EXPECT_EQ(row.from->m_MonsterMap.At(row.x, row.y), NO_MONSTER);
    }
}
