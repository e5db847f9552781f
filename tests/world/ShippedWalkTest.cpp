// The hero walks the shipped world: out of Odrenholm over its west edge into the Cressel Downs,
// where an encounter meets him, and back into the town. Everything comes from content/Data through
// the game's own loaders (configuration, tables, interface texts, the world file with its location
// names and levels, odrenholm.map with its NPC scripts); every step goes through CHero::Move.

#include "common/LevelDump.h"
#include "common/ScratchDir.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCellTests.h"
#include "world/TimeSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The shipped content as the game runs it, from a scratch working directory whose "Data" is a
// copy of the shipped folder: the tables of ktest::CContentContext, the configuration, the English interface
// texts, the world with its names, a hero of the first kind, and the C library generator behind
// qv::CRnd.
class CShippedGame : public ktest::CContentContext {
public:
    CShippedGame() : m_Config(L"config")
    {
        // The location scripts call the game's built-ins, which this layer does not have: the walk
        // runs in a copy of the data without them.
        std::filesystem::copy(KESTRUNE_CONTENT_DIR "/Data", "Data", std::filesystem::copy_options::recursive);
        std::filesystem::remove_all("Data/Scripts/Locations");
        m_Config.SetFileName(qvstring(Dir_Data) + L"game.ini");
        m_Config.Load();
        m_pConfig = &m_Config;
        m_Strings.LoadFile(qvstring(Dir_Data) + L"strings." + m_Config.GetValue(L"lang").ToString() + L".txt",
                           nullptr);
        m_pStrings = &m_Strings;
        m_pWorld = &m_World;
        m_World.Load(m_Config.GetValue(L"world").ToString(), false);
        m_Hero.DefaultAttr();
        m_Hero.Reset(0);
        m_Hero.m_Name = L"Aldric";
        m_pHero = &m_Hero;
        m_State = GS_PLAYING;
        qv::CRnd::SetGenerator(qv::CRnd::STD);
        Seed(1);
    }
    ~CShippedGame() override
    {
        m_pCurLoc = nullptr;
        m_World.Reset();
        m_pHero = nullptr;
        FixTimeSeed(false, 0);
        qv::CRnd::Release();
    }

    static void Seed(uint32_t seed)
    {
        qv::CRnd::Reset(static_cast<int32_t>(seed));
        FixTimeSeed(true, seed);
    }

    ktest::ScratchDir m_Dir;
    CKestruneConfig m_Config;
    CStringResource m_Strings;
    CWorld m_World;
    CHero m_Hero;
};

// Steps in chessboard distance from the creature to the hero.
int Distance(const CMonster& m, const CHero& hero)
{
    return std::max(std::abs(m.m_Pos.x - hero.m_PosX), std::abs(m.m_Pos.y - hero.m_PosY));
}

std::vector<CMonster*> Living(const CLoc& loc)
{
    std::vector<CMonster*> out;
    for (CMonster* m : loc.m_Monsters)
        if (m && m->m_HP)
            out.push_back(m);
    return out;
}

class ShippedWalkTest : public testing::Test {
protected:
    void SetUp() override
    {
        try {
            m_pGame = std::make_unique<CShippedGame>();
        } catch (const qv::CException& e) {
            FAIL() << qv::UnicodeToStr(e.GetMesage());
        }
    }

    void Step(EHeading heading) { Game().m_Hero.Move(heading, false, false); }
    qv::CPoint HeroAt() const { return qv::CPoint(Game().m_Hero.m_PosX, Game().m_Hero.m_PosY); }
    qv::CPoint HeroWorldCell() const { return qv::CPoint(Game().m_Hero.m_WorldX, Game().m_Hero.m_WorldY); }
    std::vector<std::wstring> Log() const
    {
        std::vector<std::wstring> lines;
        for (const auto& line : Game().m_Log)
            lines.push_back(line.first);
        return lines;
    }

    // Enters the town where a new game puts the hero and walks him to the west gate (0, 9).
    CLoc* WalkToTheWestGate()
    {
        bool entered = false;
        Game().m_World.Enter(L"odrenholm", entered, 20, 7);
        EXPECT_TRUE(entered);
        Step(HEAD_SW);
        Step(HEAD_SW);
        for (int x = 17; x >= 0; --x)
            Step(HEAD_W);
        EXPECT_EQ(HeroAt(), qv::CPoint(0, 9));
        return Game().m_pCurLoc;
    }

    CShippedGame& Game() const { return *m_pGame; }

    std::unique_ptr<CShippedGame> m_pGame;
};

// From the town's start cell down to the main street, west along it and out through the west gate
// into the Cressel Downs; a pack of bramble hounds meets the hero there and closes in, and the hero
// steps back into Odrenholm with the hound that reached him at his heels.
TEST_F(ShippedWalkTest, OutOfOdrenholmIntoTheCresselDownsAndBack)
{
    CWorld& world = Game().m_World;
    CHero& hero = Game().m_Hero;
    const TWorldLocInfo& downsCell = world.m_Cells.At(0, 0);
    ASSERT_EQ(downsCell.m_UID, L"cressel");
    ASSERT_TRUE(downsCell.IsRandom());
    EXPECT_EQ(downsCell.m_Level, 3);
    EXPECT_EQ(downsCell.m_pLoc, nullptr) << "the Downs are made when the hero first comes";

    // Where a new game puts the hero: the town's start cell, entered by its UID.
    bool entered = false;
    world.Enter(L"odrenholm", entered, 20, 7);
    ASSERT_TRUE(entered);
    CLoc* town = Game().m_pCurLoc;
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->m_Name, L"Odrenholm");
    EXPECT_EQ(world.m_Cells.At(1, 0).m_pLoc, town);
    EXPECT_EQ(world.m_Cells.At(2, 0).m_pLoc, town);
    EXPECT_EQ(HeroAt(), qv::CPoint(20, 7));
    EXPECT_EQ(HeroWorldCell(), qv::CPoint(2, 0)) << "the east half of the town";
    EXPECT_TRUE(Game().m_Important.empty()) << "no encounters in a town";
    const std::vector<CMonster*> townsfolk = Living(*town);
    ASSERT_EQ(townsfolk.size(), 5u);
    std::vector<qv::CPoint> townsfolkAt;
    for (const CMonster* m : townsfolk)
        townsfolkAt.push_back(m->m_Pos);
    const size_t npcs = Game().m_NPCs.size();

    // Two steps south-west to the main street, then west along it to the gate: one turn each.
    Step(HEAD_SW);
    EXPECT_EQ(HeroAt(), qv::CPoint(19, 8));
    EXPECT_EQ(HeroWorldCell(), qv::CPoint(1, 0)) << "into the west half";
    Step(HEAD_SW);
    EXPECT_EQ(HeroAt(), qv::CPoint(18, 9));
    for (int x = 17; x >= 0; --x) {
        Step(HEAD_W);
        ASSERT_EQ(HeroAt(), qv::CPoint(x, 9));
    }
    EXPECT_EQ(town->m_MonsterMap.At(0, 9), HERO_MARKER);
    EXPECT_EQ(Game().m_EndTurns, 20);
    EXPECT_EQ(Game().m_pCurLoc, town);
    EXPECT_TRUE(Log().empty());

    // Over the edge. The Downs are generated on arrival and draw their encounter from the same
    // seeded source: this seed makes a meadow whose east edge is open on the street's row and
    // brings a pack of two.
    CShippedGame::Seed(29);
    Step(HEAD_W);
    CLoc* downs = Game().m_pCurLoc;
    ASSERT_NE(downs, town);
    ASSERT_EQ(downs, downsCell.m_pLoc);
    EXPECT_EQ(downs->m_Name, L"Cressel Downs");
    EXPECT_EQ(HeroAt(), qv::CPoint(19, 9)) << "the east edge of the Downs, on the same row";
    EXPECT_EQ(HeroWorldCell(), qv::CPoint(0, 0));
    EXPECT_EQ(hero.m_PrevLocX, 1) << "the town's first world cell";
    EXPECT_EQ(downs->m_MonsterMap.At(19, 9), HERO_MARKER);
    EXPECT_EQ(town->m_MonsterMap.At(0, 9), NO_MONSTER) << "the town forgets the hero's cell";
    EXPECT_TRUE(downs->m_Flags & LF_VISITED);
    EXPECT_EQ(Game().m_EndTurns, 21);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Game().m_Important, std::vector<qvstring>{L"A pack of bramble hounds bursts from the thicket."});

    const std::vector<CMonster*> pack = Living(*downs);
    ASSERT_EQ(pack.size(), 2u);
    std::vector<int> distances;
    for (const CMonster* hound : pack) {
        EXPECT_EQ(hound->m_MonType, 4);
        EXPECT_EQ(hound->GetStatName(), L"bramble hound");
        EXPECT_TRUE(hound->IsEnemyOf(HERO_ID));
        EXPECT_EQ(hound->m_Activity, AI_ATTACK);
        EXPECT_EQ(downs->m_MonsterMap.At(uint16_t(hound->m_Pos.x), uint16_t(hound->m_Pos.y)), hound->m_LocalIndex);
        distances.push_back(Distance(*hound, hero));
        EXPECT_GT(distances.back(), 1);
    }

    // The pack's turns as the game clock gives them, second by second, while the hero stands:
    // no hound falls back, and they come on until the first stands next to him.
    CMonster* first = nullptr;
    uint64_t second = 0;
    while (!first && second < 60) {
        Game().m_Time = ++second;
        for (size_t i = 0; i < pack.size(); ++i) {
            pack[i]->NextTurn();
            const int now = Distance(*pack[i], hero);
            EXPECT_LE(now, distances[i]) << "hound " << i << " after " << second << " s";
            distances[i] = now;
            if (now == 1 && !first)
                first = pack[i];
        }
    }
    ASSERT_NE(first, nullptr) << "no hound reached the hero";
    EXPECT_EQ(second, 12u);
    CMonster* other = first == pack[0] ? pack[1] : pack[0];
    EXPECT_GT(Distance(*other, hero), 1);
    EXPECT_TRUE(Log().empty()) << "no blow yet";

    // Back east over the edge onto the town's west gate. The hound next to the hero comes along,
    // still hostile; the other stays in the Downs.
    Step(HEAD_E);
    EXPECT_EQ(Game().m_pCurLoc, town);
    EXPECT_EQ(Game().m_pCurLoc->m_Name, L"Odrenholm");
    EXPECT_EQ(HeroAt(), qv::CPoint(0, 9));
    EXPECT_EQ(HeroWorldCell(), qv::CPoint(1, 0));
    EXPECT_EQ(hero.m_PrevLocX, 0) << "the Downs' world cell";
    EXPECT_EQ(town->m_MonsterMap.At(0, 9), HERO_MARKER);
    EXPECT_EQ(downs->m_MonsterMap.At(19, 9), NO_MONSTER);
    EXPECT_EQ(Game().m_EndTurns, 22);
    EXPECT_EQ(Log(), std::vector<std::wstring>{L"Bramble hound follows you."});
    EXPECT_EQ(Game().m_Important.size(), 1u);
    EXPECT_EQ(Living(*downs), std::vector<CMonster*>{other});

    // The same town as the hero left it: the same object in both its world cells, not loaded
    // again (the street he walked is still explored), its people where they stood, plus the hound.
    EXPECT_EQ(world.m_Cells.At(1, 0).m_pLoc, town);
    EXPECT_EQ(world.m_Cells.At(2, 0).m_pLoc, town);
    EXPECT_NE(town->m_ExploredMap.At(10, 9), 0);
    EXPECT_EQ(Game().m_NPCs.size(), npcs);
    std::vector<CMonster*> now = Living(*town);
    ASSERT_EQ(now.size(), townsfolk.size() + 1);
    for (size_t i = 0; i < townsfolk.size(); ++i) {
        EXPECT_EQ(now[i], townsfolk[i]);
        EXPECT_EQ(now[i]->m_Pos, townsfolkAt[i]);
        EXPECT_FALSE(now[i]->IsEnemyOf(HERO_ID));
    }
    CMonster* follower = now.back();
    EXPECT_EQ(follower, first);
    EXPECT_EQ(follower->m_MonType, 4);
    EXPECT_EQ(Distance(*follower, hero), 1);
    EXPECT_TRUE(follower->IsEnemyOf(HERO_ID));
    EXPECT_EQ(town->m_MonsterMap.At(uint16_t(follower->m_Pos.x), uint16_t(follower->m_Pos.y)), follower->m_LocalIndex);
}

// With this seed the Downs grow dry bushes on the cells beside the gate and south of it: the hero
// bumps into them and stays in town, the turn passes, and the Downs, made for the step, stay in
// their world cell for the next try one row further north.
TEST_F(ShippedWalkTest, AnOvergrownEdgeCellTurnsTheHeroBack)
{
    CLoc* town = WalkToTheWestGate();
    ASSERT_NE(town, nullptr);
    const int turns = Game().m_EndTurns;
    CShippedGame::Seed(14);
    Step(HEAD_W);
    EXPECT_EQ(Game().m_pCurLoc, town);
    EXPECT_EQ(HeroAt(), qv::CPoint(0, 9));
    EXPECT_EQ(HeroWorldCell(), qv::CPoint(1, 0));
    EXPECT_EQ(town->m_MonsterMap.At(0, 9), HERO_MARKER);
    EXPECT_EQ(Game().m_EndTurns, turns + 1);
    EXPECT_EQ(Log(), std::vector<std::wstring>{L"You cannot go that way."});
    CLoc* downs = Game().m_World.m_Cells.At(0, 0).m_pLoc;
    ASSERT_NE(downs, nullptr);
    EXPECT_EQ(downs->m_Name, L"Cressel Downs");
    EXPECT_FALSE(downs->m_Flags & LF_VISITED);
    EXPECT_EQ(downs->m_MonsterMap.At(19, 9), NO_MONSTER);
    EXPECT_FALSE(loccells::IsOpen(*downs, 19, 9));
    EXPECT_FALSE(loccells::IsOpen(*downs, 19, 10));
    ASSERT_TRUE(loccells::IsOpen(*downs, 19, 8));

    // A step north-west off the gate would arrive on the same row again: a step off the west edge
    // keeps the row. One north first, then west.
    Step(HEAD_NW);
    EXPECT_EQ(Game().m_pCurLoc, town);
    EXPECT_EQ(HeroAt(), qv::CPoint(0, 9));
    EXPECT_EQ(Log().size(), 2u) << "bumped again";
    Step(HEAD_N);
    ASSERT_EQ(HeroAt(), qv::CPoint(0, 8));
    Step(HEAD_W);
    EXPECT_EQ(Game().m_pCurLoc, downs) << "the Downs made for the first try";
    EXPECT_EQ(HeroAt(), qv::CPoint(19, 8));
    EXPECT_EQ(HeroWorldCell(), qv::CPoint(0, 0));
    EXPECT_TRUE(downs->m_Flags & LF_VISITED);
}

} // namespace
