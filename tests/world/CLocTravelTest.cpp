#include "common/ScriptTestUtil.h"
#include "common/TowerTestSupport.h"

#include "QVLib/CException.h"
#include "QVLib/CSize.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ttest::CTowerContext;
using ttest::Param;
using ttest::Portals;

size_t Living(const CLoc& loc)
{
    return static_cast<size_t>(
        std::count_if(loc.m_Monsters.begin(), loc.m_Monsters.end(), [](const CMonster* m) { return m && m->m_HP; }));
}

// Journeys over generated levels with the shipped tables: tower floors, the levels of a dungeon
// site, a random outdoor cell.
class CLocTravelTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& s : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
                 {L"STR_GAME_MSG_BUMP", L"You cannot go that way."},
                 {L"STR_GAME_MSG_FOLLOW", L"%s follows you."},
                 {L"STR_GAME_MSG_COMP_LEFT_BEHIND", L"%s is left behind."},
                 {L"STR_GAME_MSG_GO_DOWNSTAIRS", L"You go down to %s."},
                 {L"STR_GAME_MSG_GO_UPSTAIRS", L"You go up to %s."}})
            m_Game.m_Strings.AddString(s.second, s.first);
        m_Game.m_pHero = &m_Hero;
        m_Game.m_State = GS_PLAYING;
    }
    void TearDown() override
    {
        m_Game.m_World.Reset();
        m_Game.m_pHero = nullptr;
        m_Game.m_pCurLoc = nullptr;
    }

    CLoc* MakeOuter(uint16_t x, uint16_t y, const wchar_t* uid, const wchar_t* file, const wchar_t* name)
    {
        TWorldLocInfo& cell = m_Game.Cell(x, y);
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

    void Stand(CLoc& loc, const qv::CPoint& at)
    {
        CLoc* cur = m_Game.m_pCurLoc;
        if (cur && cur->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) == HERO_MARKER)
            cur->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) = NO_MONSTER;
        m_Game.m_pCurLoc = &loc;
        m_Hero.m_PosX = static_cast<uint16_t>(at.x);
        m_Hero.m_PosY = static_cast<uint16_t>(at.y);
        loc.m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) = HERO_MARKER;
    }

    // Uses the only portal of the current location showing the value, where the hero stands.
    void Take(uint16_t value)
    {
        CLoc& here = *m_Game.m_pCurLoc;
        const std::vector<ttest::TPortal> portals = Portals(here, value);
        ASSERT_EQ(portals.size(), 1u) << "portal " << value;
        Stand(here, portals[0].cell);
        here.ExecuteSpecialObject(m_Hero.m_PosX, m_Hero.m_PosY, true);
    }

    qv::CPoint HeroCell() const { return qv::CPoint(m_Hero.m_PosX, m_Hero.m_PosY); }
    std::wstring LastLog() const { return m_Game.m_Log.empty() ? L"" : m_Game.m_Log.back().first; }

    CTowerContext m_Game;
    CHero m_Hero;
};

// A random tower climbed floor by floor: each floor built on entry in its world cell, its
// arrival pointing back to the cell the hero came from; down a floor and out through the door.
TEST_F(CLocTravelTest, TowerClimbedFloorByFloor)
{
    m_Game.m_World.Resize(8, 2);
    for (uint16_t f = 0; f < 6; ++f) {
        TWorldLocInfo& cell = m_Game.Cell(f, 0);
        cell.m_UID = L"tower" + std::to_wstring(f);
        cell.m_RandomKind = 1;
        cell.m_Terrain = 4;
    }
    CLoc* outside = MakeOuter(0, 1, L"outside", L"Outside.map", L"Outside");
    outside->AddPortal(104, 7, 9, L"tower0", 0xFFFFFFFF);
    Stand(*outside, qv::CPoint(7, 9));
    m_Game.m_Depth = 4;

    // In a new game the tower's cells have no location yet.
    ASSERT_EQ(m_Game.Cell(0, 0).m_pLoc, nullptr);
    outside->ExecuteSpecialObject(7, 9, true);
    CLoc* floor0 = m_Game.Cell(0, 0).m_pLoc;
    ASSERT_NE(floor0, nullptr);
    EXPECT_EQ(m_Game.m_pCurLoc, floor0);
    EXPECT_EQ(floor0->m_pWorldLoc, &m_Game.Cell(0, 0));
    EXPECT_EQ(m_Game.m_Depth, 0);
    EXPECT_EQ(LastLog(), L"You go up to " + floor0->m_Name + L".");
    EXPECT_EQ(outside->m_MonsterMap.At(7, 9), NO_MONSTER);
    {
        const TSpecialObject& back = floor0->m_SpecialMap.At(m_Hero.m_PosX, m_Hero.m_PosY);
        EXPECT_EQ(back.m_Value, 104);
        EXPECT_EQ(back.m_Param, Param(qv::CPoint(7, 9)));
        EXPECT_EQ(back.GetText(), L"outside");
    }

    for (uint16_t f = 1; f <= 2; ++f) {
        SCOPED_TRACE("floor " + std::to_string(f));
        const qv::CPoint from = Portals(*m_Game.m_pCurLoc, 36).at(0).cell;
        Take(36);
        CLoc* floor = m_Game.Cell(f, 0).m_pLoc;
        ASSERT_NE(floor, nullptr);
        EXPECT_EQ(m_Game.m_pCurLoc, floor);
        EXPECT_EQ(m_Game.m_Depth, f);
        const TSpecialObject& back = floor->m_SpecialMap.At(m_Hero.m_PosX, m_Hero.m_PosY);
        EXPECT_EQ(back.m_Value, 35);
        EXPECT_EQ(back.m_Param, Param(from));
        EXPECT_EQ(back.GetText(), L"tower" + std::to_wstring(f - 1));
        EXPECT_EQ(floor->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY), HERO_MARKER);
        EXPECT_EQ(LastLog(), L"You go up to " + floor->m_Name + L".");
    }

    // Down the staircase the hero came up: one floor lower, a fresh floor built there, the hero on
    // its staircase up (leading back), its way down leading where the old floor's did.
    const qv::CPoint top = HeroCell();
    Take(35);
    EXPECT_EQ(m_Game.m_pCurLoc, m_Game.Cell(1, 0).m_pLoc);
    EXPECT_EQ(m_Game.m_Depth, 1);
    {
        const TSpecialObject& up = m_Game.m_pCurLoc->m_SpecialMap.At(m_Hero.m_PosX, m_Hero.m_PosY);
        EXPECT_EQ(up.m_Value, 36);
        EXPECT_EQ(up.GetText(), L"tower2");
        EXPECT_EQ(up.m_Param, Param(top));
        EXPECT_EQ(Portals(*m_Game.m_pCurLoc, 35).at(0).text, L"tower0");
    }
    EXPECT_EQ(LastLog(), L"You go down to " + m_Game.m_pCurLoc->m_Name + L".");
    Take(35);
    EXPECT_EQ(m_Game.m_pCurLoc, floor0);
    EXPECT_EQ(m_Game.m_Depth, 0);

    // Out through the door: the depth is reset on leaving the tower.
    m_Game.m_Depth = 3;
    Take(104);
    EXPECT_EQ(m_Game.m_pCurLoc, outside);
    EXPECT_EQ(HeroCell(), qv::CPoint(7, 9));
    EXPECT_EQ(m_Game.m_Depth, 0);

    // A random tower floor needs the way in the hero came through.
    Stand(*outside, qv::CPoint(2, 2));
    EXPECT_THROW(floor0->Enter(0, 0, 2, TPrevLocInfo{L"Outside.map", outside, 2, 2}), qv::CException);
    EXPECT_EQ(m_Game.m_pCurLoc, outside);
}

// A dungeon site's levels down and up: each staircase rebuilds the one location object as the
// next level, the creatures next to the hero come along and the rest are deleted; level 0's
// staircase up leads back to the entrance.
TEST_F(CLocTravelTest, DungeonSiteLevelsDownAndUp)
{
    std::filesystem::create_directories("Data/Scripts");
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/npc.k", "function OnEnterLoc() {\nprintln \"along\"\n}\n"));
    CLoc* outer = MakeOuter(0, 0, L"outer", L"Outer.map", L"Outer");
    m_Game.m_World.CreateDungeonSite(qv::CSize(20, 15), 3, L"Outer.map", qv::CPoint(5, 5));
    Stand(*outer, qv::CPoint(5, 5));
    outer->ExecuteSpecialObject(5, 5, true);
    CLoc* site = m_Game.m_pCurLoc;
    ASSERT_NE(site, outer);
    ASSERT_NE(site->m_pWorldLoc, nullptr);
    EXPECT_NE(site->m_pWorldLoc->m_SiteMark, 0);
    EXPECT_EQ(m_Game.m_SiteLevels, 3);
    EXPECT_EQ(m_Game.m_Depth, 0);
    EXPECT_EQ(LastLog(), L"You go down to " + site->m_Name + L".");
    EXPECT_EQ(site->m_SpecialMap.At(m_Hero.m_PosX, m_Hero.m_PosY).m_Value, 36);

    // A companion and a hostile rat next to the staircase down, a friend NPC far away.
    const qv::CPoint down = Portals(*site, 35).at(0).cell;
    Stand(*site, down);
    for (CMonster*& m : site->m_Monsters)
        if (m && m->m_HP && std::abs(m->m_Pos.x - down.x) <= 5 && std::abs(m->m_Pos.y - down.y) <= 5)
            site->RemoveMonster(static_cast<uint16_t>(m->m_Pos.x), static_cast<uint16_t>(m->m_Pos.y));
    std::vector<qv::CPoint> near;
    for (uint8_t d = 1; d <= 8; ++d) {
        const qv::CPoint c = down.GetNeighbor(d);
        if (c.x >= 0 && c.y >= 0 && c.x < site->m_Width && c.y < site->m_Height &&
            loccells::IsOpen(*site, uint16_t(c.x), uint16_t(c.y)) && site->m_MonsterMap.At(uint16_t(c.x), uint16_t(c.y)) == NO_MONSTER)
            near.push_back(c);
    }
    ASSERT_GE(near.size(), 2u);
    CMonster* rat = site->AddMonster(0, uint16_t(near[0].x), uint16_t(near[0].y), AI_ATTACK, nullptr);
    ASSERT_NE(rat, nullptr);
    CNpc model(L"Fenna", L"npc.k", 1, uint16_t(near[1].x), uint16_t(near[1].y), AI_IDLE);
    CNpc* fenna = site->AddNPC(model);
    fenna->GetScript().LoadFile(L"Data/Scripts/npc.k");
    {
        ktest::CaptureOut quiet;
        fenna->GetScript().Parse();
    }
    m_Hero.AddFriend(fenna->m_ID);
    fenna->AddFriend(HERO_ID);
    const uint16_t fennaListed = fenna->m_NpcIndex;
    const size_t npcsBefore = m_Game.m_NPCs.size();
    m_Game.m_Log.clear();
    {
        ktest::CaptureOut out;
        Take(35);
        EXPECT_EQ(out.Text(), L"along\n");
    }
    EXPECT_EQ(m_Game.m_pCurLoc, site);
    EXPECT_EQ(m_Game.m_Depth, 1);
    EXPECT_EQ(site->m_Name, L"Deep 2");
    EXPECT_EQ(site->m_SpecialMap.At(m_Hero.m_PosX, m_Hero.m_PosY).m_Value, 36) << "arrived on the staircase up";
    EXPECT_NE(std::find(site->m_Monsters.begin(), site->m_Monsters.end(), rat), site->m_Monsters.end());
    EXPECT_NE(std::find(site->m_Monsters.begin(), site->m_Monsters.end(), fenna), site->m_Monsters.end());
    EXPECT_TRUE(rat->IsEnemyOf(HERO_ID));
    EXPECT_TRUE(m_Hero.IsFriendOf(fenna->m_ID));
    EXPECT_EQ(m_Hero.m_Friends.size(), 1u);
    EXPECT_EQ(m_Game.m_NPCs.size(), npcsBefore);
    EXPECT_EQ(m_Game.m_NPCs[fennaListed], fenna);
    for (const auto& m : m_Game.m_Log) {
        EXPECT_EQ(m.first.find(L"You go"), std::wstring::npos) << "no travel message inside the site";
        EXPECT_EQ(m.first.find(L"left behind"), std::wstring::npos);
    }

    // A friend left on the level is deleted with it and taken off the game's NPC list.
    const qv::CPoint up = Portals(*site, 36).at(0).cell;
    Stand(*site, up);
    for (CMonster* m : site->m_Monsters)
        if (m && m != rat && m != fenna && m->m_HP)
            site->RemoveMonster(static_cast<uint16_t>(m->m_Pos.x), static_cast<uint16_t>(m->m_Pos.y));
    fenna->m_Pos = qv::CPoint(0, 0);
    site->CreateMonsterMap(true);
    site->m_MonsterMap.At(m_Hero.m_PosX, m_Hero.m_PosY) = HERO_MARKER;
    m_Game.m_Log.clear();
    Take(36);
    EXPECT_EQ(m_Game.m_Depth, 0);
    EXPECT_EQ(site->m_Name, L"Deep 1");
    EXPECT_EQ(site->m_SpecialMap.At(m_Hero.m_PosX, m_Hero.m_PosY).m_Value, 35) << "arrived on the staircase down";
    EXPECT_EQ(m_Game.m_NPCs[fennaListed], nullptr);
    EXPECT_TRUE(m_Hero.m_Friends.empty());

    // Level 0's staircase up leads out to the entrance.
    Take(36);
    EXPECT_EQ(m_Game.m_pCurLoc, outer);
    EXPECT_EQ(HeroCell(), qv::CPoint(5, 5));
    EXPECT_EQ(LastLog(), L"You go up to Outer.");
}

// A site whose entrance lies in a town of two world cells, the town not read yet: the hero comes
// in over the edge of the town's east cell and finds the one town with the staircase, which still
// leads down into the site and back.
TEST_F(CLocTravelTest, ASiteEntranceInATownOfTwoCellsIsFoundFromEitherCell)
{
    {
        CLoc town;
        town.CreateLoc(L"Town", 40, 15, 0, 0);
        town.SaveToFile(L"Data/Locations/Town.map", true);
    }
    for (uint16_t x = 0; x < 2; ++x) {
        TWorldLocInfo& cell = m_Game.Cell(x, 0);
        cell.m_UID = L"town";
        cell.m_FileName = L"Town.map";
        cell.m_Name = L"Town";
        cell.m_Width = 40;
        cell.m_X = 0;
    }
    CLoc* fields = MakeOuter(2, 0, L"fields", L"Fields.map", L"Fields");
    m_Game.m_World.CreateDungeonSite(qv::CSize(20, 15), 1, L"Town.map", qv::CPoint(30, 5));
    CLoc* town = m_Game.Cell(0, 0).m_pLoc;
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(m_Game.Cell(1, 0).m_pLoc, town) << "the town hangs in both of its cells";
    EXPECT_EQ(town->m_pWorldLoc, &m_Game.Cell(0, 0));

    // West over the edge of the fields into the town's east cell.
    Stand(*fields, qv::CPoint(0, 7));
    m_Hero.m_WorldX = 2;
    m_Hero.m_WorldY = 0;
    m_Hero.Move(HEAD_W, false, false);
    ASSERT_EQ(m_Game.m_pCurLoc, town) << "a second copy of the town was read";
    EXPECT_EQ(HeroCell(), qv::CPoint(39, 7));
    EXPECT_EQ(m_Game.Cell(0, 0).m_pLoc, town);
    EXPECT_EQ(m_Game.Cell(1, 0).m_pLoc, town);
    ASSERT_EQ(Portals(*town, 18).size(), 1u);
    EXPECT_EQ(Portals(*town, 18)[0].cell, qv::CPoint(30, 5));

    // Down the staircase into the site and up again into the same town.
    Take(18);
    CLoc* site = m_Game.m_pCurLoc;
    ASSERT_NE(site, town);
    ASSERT_NE(site->m_pWorldLoc, nullptr);
    EXPECT_NE(site->m_pWorldLoc->m_SiteMark, 0);
    Take(36);
    EXPECT_EQ(m_Game.m_pCurLoc, town);
    EXPECT_EQ(HeroCell(), qv::CPoint(30, 5));
}

// Entering a random outdoor cell for the first time may meet an encounter: beside the same cell
// made ready without entering, entering only ever adds creatures, and some seeds add some.
TEST_F(CLocTravelTest, EncountersOnArrivalInARandomCell)
{
    size_t met = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        size_t counts[2] = {0, 0};
        for (int enter = 0; enter < 2; ++enter) {
            m_Game.m_World.Reset();
            m_Game.m_pCurLoc = nullptr;
            TWorldLocInfo& cell = m_Game.Cell(1, 1);
            cell.m_UID = L"meadow";
            cell.m_Name = L"Meadow";
            cell.m_RandomKind = 1;
            cell.m_Terrain = 0;
            cell.m_Level = 10;
            CTowerContext::Seed(seed);
            if (enter) {
                ASSERT_TRUE(m_Game.m_World.ReadyLoc(L"meadow", 0, 0, 0, 0, 0));
                EXPECT_EQ(m_Game.m_pCurLoc, cell.m_pLoc);
            } else {
                CLoc* made = nullptr;
                m_Game.m_World.EnsureLoc(1, 1, made);
                cell.m_pLoc = made;
            }
            counts[enter] = Living(*cell.m_pLoc);
        }
        EXPECT_GE(counts[1], counts[0]);
        if (counts[1] > counts[0])
            ++met;
    }
    EXPECT_GT(met, 0u);
}

} // namespace
