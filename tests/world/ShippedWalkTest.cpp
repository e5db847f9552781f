// The hero walks the shipped world: out of Odrenholm over its west edge into the Cressel Downs,
// where an encounter meets him, and back into the town. Everything comes from content/Data through
// the game's own loaders (configuration, tables, interface texts, the world file with its location
// names and levels, odrenholm.map with its NPC scripts); every step goes through CHero::Move.

#include "common/LevelDump.h"
#include "common/ScratchDir.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CHeroDeath.h"
#include "creatures/CMonster.h"
#include "items/CItem.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TimeSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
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
    EXPECT_EQ(Game().m_Important, std::vector<qvstring>{L"A pack of bramble hounds falls upon you."});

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

// The balance of the shipped world for a new hero: for each place a hero first reaches, made by the
// game's own generators from 100 seeds, a fresh hero of each starting item set (the defaults of
// character creation, with the combat skill that fits the set's weapon at 5) arrives where the world
// brings him and holds his ground for five minutes of game time. The game's turn code runs second by
// second as the turn cycle runs it: the hero's turn, then every creature's; whenever the hero may act
// he strikes a foe beside him (CHero::Move into it), or shoots the nearest foe in reach when he holds
// a launcher with ammunition (CLoc::ThrowItem), or waits. The table of the share of fights survived is
// printed. Each set's hero must find the places in their order: the Downs and the wood mild, the
// barrow, then the first level of the Delve and the tower's ground floor fair; over all sets the
// wilderness is the mildest and deeper levels are harder.
class ShippedBalanceTest : public ShippedWalkTest {
protected:
    static constexpr int Seeds = 100;
    static constexpr uint64_t FightSeconds = 300;
    static constexpr int Sets = 3;

    // A new hero as a new game makes him, with the item set s (1 to 3) as the start-up script
    // gives it: the weapon (and a launcher's ammunition) in hand, the rest in the pack.
    void NewHero(int s)
    {
        CShippedGame& game = Game();
        CHero& hero = game.m_Hero;
        hero.DefaultAttr();
        hero.m_Skills[12].m_Level = 1;
        hero.m_Skills[14].m_Level = 1;
        // The combat skill chosen at creation is the one the set's weapon wants: Sidearms for the
        // shortsword, Launchers for the sling, Staves for the quarterstaff.
        hero.m_Skills[s == 1 ? 1 : s == 2 ? 4 : 8].m_Level = 5;
        hero.Reset(0);
        const auto item = [&](const wchar_t* name, uint32_t count) {
            const uint16_t type = game.GetItemByName(name, L"");
            EXPECT_NE(type, 0xFFFF) << qv::UnicodeToStr(name);
            return CItem(type, count, 0, 0, 0, 0, 0, 0, 0);
        };
        if (s == 1) {
            hero.EquipAdd(item(L"krótki miecz", 1));
            hero.InvAdd(item(L"bochenek na łoju", 3));
            hero.InvAdd(item(L"złota moneta", 40));
        } else if (s == 3) {
            hero.EquipAdd(item(L"kij", 1));
            hero.InvAdd(item(L"napar leczniczy", 1));
            hero.InvAdd(item(L"złota moneta", 30));
        } else {
            hero.EquipAdd(item(L"proca", 1));
            hero.EquipAdd(item(L"kamień do procy", 30));
            hero.InvAdd(item(L"złota moneta", 20));
        }
        game.m_State = GS_PLAYING;
    }

    static EHeading Towards(const qv::CPoint& from, const qv::CPoint& to)
    {
        static const EHeading headings[3][3] = {
            {HEAD_NW, HEAD_W, HEAD_SW}, {HEAD_N, HEAD_NONE, HEAD_S}, {HEAD_NE, HEAD_E, HEAD_SE}};
        const int dx = to.x > from.x ? 1 : to.x < from.x ? -1 : 0, dy = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
        return headings[dx + 1][dy + 1];
    }

    // The hero's action when he may act.
    void Act(CLoc& loc)
    {
        CHero& hero = Game().m_Hero;
        CMonster* nearest = nullptr;
        for (CMonster* m : Living(loc))
            if ((m->m_Present & 1) && m->IsEnemyOf(HERO_ID) && (!nearest || Distance(*m, hero) < Distance(*nearest, hero)))
                nearest = m;
        const uint16_t launcher = hero.Where(4);
        const uint16_t ammo = hero.Where(22);
        if (nearest && launcher && ammo && Distance(*nearest, hero) <= 6) {
            loc.ThrowItem(uint16_t(nearest->m_Pos.x), uint16_t(nearest->m_Pos.y));
            return;
        }
        if (nearest && Distance(*nearest, hero) == 1) {
            // Out of stones, the sling goes back into the pack and the fists fight.
            if (launcher) {
                hero.InvAdd(hero.m_Equip[launcher]);
                hero.m_Equip[launcher] = CItem();
            }
            hero.Move(Towards(qv::CPoint(hero.m_PosX, hero.m_PosY), nearest->m_Pos), false, false);
            return;
        }
        hero.Rest(REST_TURN); // the wait key
    }

    // One fight on the current location: true when the hero is alive at its end.
    bool Fight()
    {
        CShippedGame& game = Game();
        CLoc& loc = *game.m_pCurLoc;
        const uint64_t start = game.m_Time;
        // The hero's death ends his turn (and any turn that killed him) with CHeroDeath.
        try {
        for (uint64_t second = 1; second <= FightSeconds; ++second) {
            game.m_Time = start + second;
            const bool mayAct = game.m_Hero.NextTurn();
            if (game.m_Hero.m_HP == 0)
                return false;
            for (size_t i = 0; i < loc.m_Monsters.size(); ++i) {
                CMonster* m = loc.m_Monsters[i];
                if (!m || m->m_HP == 0 || !(m->m_Present & 1))
                    continue;
                game.m_pCurrentCreature = m;
                m->NextTurn();
                game.m_pCurrentCreature = nullptr;
                if (game.m_Hero.m_HP == 0)
                    return false;
            }
            if (mayAct)
                Act(loc);
            if (game.m_Hero.m_HP == 0)
                return false;
        }
        } catch (const CHeroDeath&) {
            return false;
        }
        return true;
    }

    // The number of levels the start-up script gives the Delve (the third argument of its
    // CreateDungeonSite).
    static uint16_t DelveLevels()
    {
        std::ifstream file(KESTRUNE_CONTENT_DIR "/Data/Scripts/_onload.k");
        std::stringstream text;
        text << file.rdbuf();
        const std::string s = text.str();
        const size_t call = s.find("CreateDungeonSite(");
        EXPECT_NE(call, std::string::npos);
        if (call == std::string::npos)
            return 1;
        int width = 0, height = 0, levels = 0;
        std::sscanf(s.c_str() + call, "CreateDungeonSite(%d, %d, %d", &width, &height, &levels);
        EXPECT_GT(levels, 0);
        return uint16_t(levels > 0 ? levels : 1);
    }

    // Places the hero on the cell of a location made outside the world's entering.
    void Arrive(CLoc& loc, uint16_t x, uint16_t y)
    {
        CShippedGame& game = Game();
        game.m_pCurLoc = &loc;
        game.m_Hero.m_PosX = x;
        game.m_Hero.m_PosY = y;
        loc.m_MonsterMap.At(x, y) = HERO_MARKER;
    }

    // Forgets the location of a random or fixed world cell, so that the next entry makes it anew.
    void Forget(TWorldLocInfo& cell, CLoc* town)
    {
        Game().m_pCurLoc = town;
        delete cell.m_pLoc;
        cell.m_pLoc = nullptr;
    }
};

TEST_F(ShippedBalanceTest, PlacesForANewHeroInOrderOfDanger)
{
    CShippedGame& game = Game();
    CWorld& world = game.m_World;
    bool entered = false;
    world.Enter(L"odrenholm", entered, 20, 7);
    ASSERT_TRUE(entered);
    CLoc* town = game.m_pCurLoc;
    qv::CPoint gate(-1, -1);
    for (uint16_t y = 0; y < town->m_Height; ++y)
        for (uint16_t x = 0; x < town->m_Width; ++x)
            if (town->m_SpecialMap.At(x, y).m_Present && town->m_SpecialMap.At(x, y).m_Value == 104)
                gate = qv::CPoint(x, y);
    ASSERT_GE(gate.x, 0) << "the tower gate";
    const auto cellOf = [&](const wchar_t* uid) -> TWorldLocInfo& {
        for (uint16_t y = 0; y < world.m_Height; ++y)
            for (uint16_t x = 0; x < world.m_Width; ++x)
                if (world.m_Cells.At(x, y).m_UID == uid)
                    return world.m_Cells.At(x, y);
        ADD_FAILURE() << qv::UnicodeToStr(uid);
        return world.m_Cells.At(0, 0);
    };
    TWorldLocInfo& siteCell = world.m_Cells.At(6, 2);
    ASSERT_EQ(siteCell.m_Terrain, 0xFFFF) << "the free cell of the Delve";

    struct TPlace {
        std::string name;
        int survived[Sets] = {0, 0, 0};
    };
    std::vector<TPlace> places = {{"Cressel Downs"}, {"Wyrlace Wood"}, {"Barrow of Ninefold Reeds"}};
    const uint16_t delveLevels = DelveLevels();
    for (int l = 0; l < delveLevels; ++l)
        places.push_back({"Drownroot Delve, level " + std::to_string(l + 1)});
    for (int f = 0; f < 6; ++f)
        places.push_back({"Vetchen Tower, floor " + std::to_string(f)});

    for (int seed = 1; seed <= Seeds; ++seed) {
        for (int s = 1; s <= Sets; ++s) {
          size_t p = 0;
          try {
            // The wilderness and the barrow, entered as the hero comes to them from the town.
            const struct {
                const wchar_t* uid;
                uint16_t x, y;
            } entries[] = {{L"cressel", 19, 9}, {L"wyrlace", 0, 9}, {L"barrow", 0, 8}};
            for (const auto& e : entries) {
                CShippedGame::Seed(uint32_t(seed * 97 + p));
                NewHero(s);
                TWorldLocInfo& cell = cellOf(e.uid);
                Forget(cell, town);
                // Over the edge on the row nearest the one he left by that lets him in.
                bool in = false;
                for (int d = 0; d < 15 && !in; ++d)
                    for (int y : {e.y - d, e.y + d})
                        if (!in && y >= 0 && y < 15)
                            world.Enter(e.uid, in, e.x, uint16_t(y));
                ASSERT_TRUE(in) << qv::UnicodeToStr(e.uid);
                places[p++].survived[s - 1] += Fight();
                Forget(cell, town);
            }
            // The Delve's levels, arrived at on their staircases up.
            for (uint16_t level = 0; level < delveLevels; ++level) {
                CShippedGame::Seed(uint32_t(seed * 97 + p));
                NewHero(s);
                CLoc site;
                site.m_pWorldLoc = &siteCell;
                qv::CPoint arrival;
                site.GenerateLocForSite(20, 15, level, delveLevels, arrival, false, L"barrow.map", qv::CPoint(10, 7),
                                        L"Drownroot Delve");
                Arrive(site, uint16_t(arrival.x), uint16_t(arrival.y));
                places[p++].survived[s - 1] += Fight();
                game.m_pCurLoc = town;
            }
            // The tower's floors, from the gate up.
            TPrevLocInfo prev;
            prev.m_Target = L"odrenholm.map";
            prev.m_pLoc = town;
            prev.m_X = uint16_t(gate.x);
            prev.m_Y = uint16_t(gate.y);
            for (uint16_t f = 0; f < 6; ++f) {
                CShippedGame::Seed(uint32_t(seed * 97 + p));
                NewHero(s);
                TWorldLocInfo& cell = cellOf((L"tower_" + std::to_wstring(f)).c_str());
                Forget(cell, town);
                cell.m_pLoc = new CLoc;
                cell.m_pLoc->m_pWorldLoc = &cell;
                unsigned short x = 0, y = 0;
                cell.m_pLoc->CreateLocForTower(f, 6, prev, x, y, cell.m_UID);
                Arrive(*cell.m_pLoc, x, y);
                places[p++].survived[s - 1] += Fight();
                game.m_pCurLoc = town;
                prev.m_Target = cell.m_UID;
                prev.m_pLoc = cell.m_pLoc;
                for (uint16_t yy = 0; yy < prev.m_pLoc->m_Height; ++yy)
                    for (uint16_t xx = 0; xx < prev.m_pLoc->m_Width; ++xx)
                        if (prev.m_pLoc->m_SpecialMap.At(xx, yy).m_Present &&
                            prev.m_pLoc->m_SpecialMap.At(xx, yy).m_Value == 36) {
                            prev.m_X = xx;
                            prev.m_Y = yy;
                        }
            }
          } catch (const qv::CException& e) {
            FAIL() << "place " << p << ", seed " << seed << ", set " << s << ": " << qv::UnicodeToStr(e.GetMesage());
          }
        }
        if (HasFatalFailure())
            return;
    }

    // The share of fights survived, by place and item set, and over all three sets.
    std::vector<double> share;
    std::printf("%-28s %6s %6s %6s %6s\n", "place (100 seeds)", "set 1", "set 2", "set 3", "all");
    for (const TPlace& place : places) {
        const int all = place.survived[0] + place.survived[1] + place.survived[2];
        share.push_back(all / double(Sets * Seeds));
        std::printf("%-28s %5d%% %5d%% %5d%% %5.0f%%\n", place.name.c_str(), place.survived[0], place.survived[1],
                    place.survived[2], 100.0 * share.back());
    }
    // Every set's hero: the wilderness mild, the first dungeon levels fair, and the barrow, the
    // place a new hero is sent to first, no deadlier than the Delve or the tower.
    const size_t tower = 3 + delveLevels;
    for (int s = 0; s < Sets; ++s) {
        const auto survived = [&](size_t p) { return places[p].survived[s] / double(Seeds); };
        EXPECT_GE(survived(0), 0.8) << "the Cressel Downs, set " << s + 1;
        EXPECT_GE(survived(1), 0.8) << "Wyrlace Wood, set " << s + 1;
        EXPECT_GE(survived(2), 0.5) << "the barrow, set " << s + 1;
        EXPECT_GE(survived(3), 0.5) << "the Delve's first level, set " << s + 1;
        EXPECT_GE(survived(tower), 0.5) << "the tower's ground floor, set " << s + 1;
        EXPECT_GE(survived(2), std::max(survived(3), survived(tower))) << "the barrow before the Delve and the tower, set " << s + 1;
    }
    EXPECT_LE(share[2], std::min(share[0], share[1])) << "the barrow after the wilderness";
    EXPECT_LE(std::max(share[3], share[tower]), share[2]) << "the Delve and the tower after the barrow";
    // Deeper down the shares fall to a few percent, where the seeds' noise is a point or two: a
    // deeper level may not be more than that above the one before, and none above the first.
    constexpr double Noise = 0.03;
    for (size_t l = 4; l < tower; ++l) {
        EXPECT_LE(share[l], share[l - 1] + Noise) << places[l].name << " below the level above";
        EXPECT_LT(share[l], share[3]) << places[l].name << " below the first level";
    }
    for (size_t f = tower + 1; f < places.size(); ++f) {
        EXPECT_LE(share[f], share[f - 1] + Noise) << places[f].name << " above the floor below";
        EXPECT_LT(share[f], share[tower]) << places[f].name << " above the ground floor";
    }
}

} // namespace
