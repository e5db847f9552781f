/*
 * Drives the hero's Move, and at the map's edge EdgeStep, over small maps drawn as text, and
 * checks what one step does in each situation. A test builds a CMoveField, draws a map, adjusts
 * the hero, the cells or the world, takes a step and then reads the results back from the field.
 * Those results are the hero's position, the cell occupants, the log, the prompt and the count of
 * ended turns, which shows whether an action cost a turn. Drawing comes before edits to single
 * cells, because Draw lays out the map that those edits change. Tests with a CWorld lend the field
 * a pointer to it and clear that pointer at the end.
 */
#include <gtest/gtest.h>

#include "common/MonsterTestSupport.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/SEvent.h"
#include "world/CWorld.h"
#include "world/TWorldLocInfo.h"

#include <string>
#include <vector>

namespace {

using namespace monster_test;

constexpr uint16_t DeepWater = 40;
// Serves both as an item type in the inventory or on the floor and as the value combined with a
// door's flags to name the key that fits it.
constexpr uint16_t Key = 55;

// The monster field with the hero's movement texts, deep water (object 40), a key (item 55) and a
// hero of STR, DEX and VIT level 10 with plenty of hit points, energy and food.
// Extra map letters: 'W' deep water, 'w' a web, 'K' a door locked with the key, 'k' a door locked
// without a key, '4' an open door showing object 104.
class CMoveField : public CFieldContext {
public:
    CMoveField()
    {
        // The text comes first and the id second. Here both are the same, so a test can recognise
        // a message in the log or the prompt by its id.
        for (const wchar_t* id :
             {L"STR_GAME_MSG_WEB", L"STR_GAME_MSG_WEB_DESTROY", L"STR_GAME_MSG_HERO_DROWN", L"STR_GAME_MSG_BUMP",
              L"STR_GAME_MSG_DOOR_OPEN", L"STR_OTHER_ATTACK_ENSURE", L"STR_OTHER_WATER", L"STR_OTHER_EXIT_ENSURE",
              L"STR_GAME_MSG_STRAINED", L"STR_GAME_MSG_EXHAUSTED"})
            m_Strings.AddString(id, id);
        // These texts differ from their ids so that the tests can also check the item name put in
        // for %s, as in "no key: brass key".
        m_Strings.AddString(L"no key: %s", L"STR_GAME_MSG_NO_KEY");
        m_Strings.AddString(L"unlocked with %s", L"STR_GAME_MSG_DOOR_UNLOCK");
        m_Strings.AddString(L"unlocked", L"STR_GAME_MSG_DOOR_UNLOCK_KEYLESS");
        m_Strings.AddString(L"yes", L"STR_OTHER_YES_KEY");
        // The object table is indexed by object number, so it must reach past 104, the highest
        // number given flags here.
        m_Info.objects.resize(110);
        m_Info.objects[DeepWater].flags = 0x08;
        m_Info.objects[104].flags = 1;
        m_Info.items[Key].name = L"brass key";
        m_State = GS_PLAYING;
        for (EHeroAttr a : {ATTR_STR, ATTR_DEX, ATTR_VIT, ATTR_INT})
            m_Hero.SetAttr(a, 10);
        // The reserves are far above what a test can use up. Forty strokes that nearly drown the
        // hero cost at most 40 x 4 = 160 hit points, so he survives them all.
        m_Hero.m_HP = m_Hero.m_MaxHP = 1000;
        m_Hero.m_Energy = m_Hero.m_MaxEnergy = 100000;
        m_Hero.m_Food = m_Hero.m_FoodCapacity = 100000;
    }

    // Turns text rows into a location, with the column as x and the row as y. Letters the switch
    // does not handle, such as '#', '.', 'H', '+' and '/', are left to Map.
    void Draw(const std::vector<std::string>& rows)
    {
        Map(rows);
        // Runs before the loop below, so the way template is generated without the water, webs and
        // doors that the extra letters add.
        m_Loc.GenerateWayTemplate();
        for (uint16_t y = 0; y < rows.size(); ++y)
            for (uint16_t x = 0; x < rows[y].size(); ++x)
                switch (rows[y][x]) {
                case 'W': m_Loc.m_ObjectMap.At(x, y) = DeepWater; break;
                case 'w': m_Loc.m_ObjectMap.At(x, y) = 95; break;
                // The parameter joins the door's flags with the item type of its key. The next
                // case has 0xFFFE in the key's place, which marks a door that needs no key.
                case 'K': m_Loc.AddSpecialObject(x, y, SOT_DOOR, 30, L"", DOOR_CLOSED | DOOR_LOCKED | Key); break;
                case 'k': m_Loc.AddSpecialObject(x, y, SOT_DOOR, 30, L"", DOOR_CLOSED | DOOR_LOCKED | 0xFFFE); break;
                case '4': m_Loc.AddSpecialObject(x, y, SOT_DOOR, 104, L"", 0xFFFE); break;
                default: break;
                }
    }

    // The tests take their steps through this one call, so the two flags of Move are false
    // throughout. Nothing is returned; the outcome is read from the field afterwards.
    void Step(EHeading heading) { m_Hero.Move(heading, false, false); }

    // The position as the hero holds it. The occupant of a cell is looked up separately, so tests
    // compare both to show that a move updated the two together.
    qv::CPoint HeroAt() const { return qv::CPoint(m_Hero.m_PosX, m_Hero.m_PosY); }
    // A running total, so tests take it before and after a step and compare the difference.
    uint32_t StrTraining() const { return m_Hero.m_AttrTraining[ATTR_STR]; }
};

TEST(CHeroMoveTest, WalksOntoOpenGroundAndBumpsIntoWalls)
{
    CMoveField g;
    g.Draw({"#####", "#.H.#", "#...#", "#####"});
    g.Step(HEAD_E);
    EXPECT_EQ(g.HeroAt(), qv::CPoint(3, 1));
    EXPECT_EQ(g.Occupant(2, 1), NO_MONSTER);
    EXPECT_EQ(g.Occupant(3, 1), HERO_MARKER);
    EXPECT_EQ(g.m_EndTurns, 1);
    EXPECT_EQ(g.m_CenterViews, 1);
    EXPECT_NE(g.m_Loc.m_ExploredMap.At(1, 3), 0) << "the cells within 3 of the hero are revealed";
    ASSERT_FALSE(g.m_CursorStates.empty());
    EXPECT_EQ(g.m_CursorStates.front(), 0);

    // Into the wall: no move, no view change, but the turn passes.
    g.Step(HEAD_NE);
    // North-east of (3, 1) is (4, 0), a wall cell. The bump costs a turn, unlike a step refused at
    // the edge of the world, which costs none.
    EXPECT_EQ(g.HeroAt(), qv::CPoint(3, 1));
    EXPECT_EQ(g.m_EndTurns, 2);
    EXPECT_EQ(g.m_CenterViews, 1);
    EXPECT_TRUE(g.m_Log.empty());
}

TEST(CHeroMoveTest, TheWorldPositionFollowsTheStepAcrossCellBoundaries)
{
    // A 40 x 30 location over the world cells (1, 1) to (2, 2) of a 4 x 4 world.
    CMoveField g;
    CWorld world;
    world.Resize(4, 4);
    // The four cells share one UID and so belong to one location. Each covers 40 / 2 = 20 columns
    // and 30 / 2 = 15 rows of the map.
    for (uint16_t y = 1; y <= 2; ++y)
        for (uint16_t x = 1; x <= 2; ++x)
            world.m_Cells.At(x, y).m_UID = L"town";
    g.m_pWorld = &world;
    g.Draw(std::vector<std::string>(30, std::string(40, '.')));
    // The location is attached through its bottom-right cell, yet the expected positions count
    // from its top-left cell (1, 1).
    g.m_Loc.m_pWorldLoc = &world.m_Cells.At(2, 2);
    const struct {
        int x, y;
        EHeading heading;
        uint16_t worldX, worldY;
    } rows[] = {{19, 5, HEAD_E, 2, 1}, {20, 5, HEAD_W, 1, 1}, {5, 14, HEAD_S, 1, 2}, {39, 29, HEAD_NW, 2, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
        g.PlaceHero(row.x, row.y);
        g.Step(row.heading);
        EXPECT_EQ(g.m_Hero.m_WorldX, row.worldX);
        EXPECT_EQ(g.m_Hero.m_WorldY, row.worldY);
    }
    // The world is a local declared after the field and is destroyed before it, so the field must
    // not keep pointers into it.
    g.m_Loc.m_pWorldLoc = nullptr;
    g.m_pWorld = nullptr;
}

TEST(CHeroMoveTest, AFrozenOrParalysedHeroLosesTheTurnWithoutMoving)
{
    for (EStateType state : {ST_FROZEN, ST_PARALYSED}) {
        SCOPED_TRACE(state);
        // A new field for each state starts the turn count at zero. The cell to the east is open
        // ground, so only the state can hold the hero back.
        CMoveField g;
        g.Draw({"....", ".H..", "...."});
        g.m_Hero.m_States.Add(state, 5, false, 0);
        g.Step(HEAD_E);
        EXPECT_EQ(g.HeroAt(), qv::CPoint(1, 1));
        EXPECT_EQ(g.m_EndTurns, 1);
    }
}

TEST(CHeroMoveTest, DoorsOpenUnlockWithTheKeyAndRefuseWithoutIt)
{
    struct Row {
        const char* name;
        char door;
        bool keyCarried;
        uint16_t value;   // the door's object afterwards
        uint32_t param;   // and its parameter
        // Null means that the log is not checked for this row.
        const wchar_t* message;
        bool heroMoves;
    };
    // Unlocking only removes DOOR_LOCKED: the object stays 30 and the door stays closed. Opening
    // changes the object to 32 and the parameter to 0. Each row costs one turn, including the
    // refusal without a key.
    const Row rows[] = {
        {"plain closed door opens", '+', false, 32, 0, L"STR_GAME_MSG_DOOR_OPEN", false},
        {"open door is walked through", '/', false, 32, 0, nullptr, true},
        {"locked door without the key", 'K', false, 30, DOOR_CLOSED | DOOR_LOCKED | Key, L"no key: brass key", false},
        {"locked door with the key", 'K', true, 30, DOOR_CLOSED | Key, L"unlocked with Brass key", false},
        {"door locked without a key", 'k', false, 30, DOOR_CLOSED | 0xFFFE, L"unlocked", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMoveField g;
        g.Draw({"#####", std::string("#H") + row.door + ".#", "#####"});
        if (row.keyCarried) {
            // Slot 3 rather than the first one, so the key is found only if the search goes beyond
            // slot 0.
            g.m_Hero.m_Inv[3].m_Type = Key;
            g.m_Hero.m_Inv[3].m_Count = 1;
        }
        g.Step(HEAD_E);
        const TSpecialObject& door = g.m_Loc.m_SpecialMap.At(2, 1);
        EXPECT_EQ(door.m_Value, row.value);
        EXPECT_EQ(door.m_Param, row.param);
        EXPECT_EQ(g.HeroAt(), row.heroMoves ? qv::CPoint(2, 1) : qv::CPoint(1, 1));
        EXPECT_EQ(g.m_EndTurns, 1);
        if (row.message) {
            ASSERT_EQ(g.m_Log.size(), 1u);
            EXPECT_EQ(g.m_Log[0].first, row.message);
        }
        if (row.keyCarried) {
            EXPECT_EQ(g.m_Hero.m_Inv[3].m_Count, 1u) << "the key is not used up";
        }
    }

    // A locked door opens in two uses: unlocked first, then opened and free for the path search.
    CMoveField g;
    g.Draw({"#####", "#HK.#", "#####"});
    g.m_Hero.m_Inv[0].m_Type = Key;
    g.m_Hero.m_Inv[0].m_Count = 1;
    // The three steps east have different effects: the first unlocks, the second opens the door
    // and clears its cell in the way template, and the third walks through.
    g.Step(HEAD_E);
    g.Step(HEAD_E);
    EXPECT_EQ(g.m_Loc.m_SpecialMap.At(2, 1).m_Value, 32);
    EXPECT_EQ(g.m_Loc.m_WayTemplate.At(2, 1), 0);
    g.Step(HEAD_E);
    EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1));
}

TEST(CHeroMoveTest, AKeyOnTheFloorOfTheHerosCellUnlocksToo)
{
    CMoveField g;
    g.Draw({"#####", "#HK.#", "#####"});
    CItem key;
    key.m_Type = Key;
    key.m_Count = 1;
    // Cell (1, 1) is the hero's own and his inventory gets no key, so the unlocking can only come
    // from the item lying under him.
    g.m_Loc.m_ItemMap.At(1, 1).push_back(key);
    g.Step(HEAD_E);
    EXPECT_EQ(g.m_Loc.m_SpecialMap.At(2, 1).m_Param, DOOR_CLOSED | Key);
}

TEST(CHeroMoveTest, WebsHoldTheHeroUntilTornAndTearingStillMoves)
{
    {
        CMoveField g; // STR level 20: a chance of 100 in 100
        g.Draw({"....", ".Hw.", "...."});
        g.m_Hero.SetAttr(ATTR_STR, 20);
        // The web that matters is the one in the cell being left. The one drawn at (2, 1) does not
        // keep the hero from entering that cell.
        g.m_Loc.m_ObjectMap.At(1, 1) = 95;
        g.Step(HEAD_E);
        EXPECT_EQ(g.m_Loc.m_ObjectMap.At(1, 1), NO_OBJECT);
        EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1)) << "torn and moved in the same turn";
        EXPECT_TRUE(g.Logged(L"STR_GAME_MSG_WEB_DESTROY"));
        EXPECT_EQ(g.m_EndTurns, 1);
    }
    CMoveField g; // STR level 1: 6 in 101 per try
    g.Draw({"....", ".H..", "...."});
    g.m_Hero.SetAttr(ATTR_STR, 1);
    g.m_Loc.m_ObjectMap.At(1, 1) = 95;
    int tries = 0;
    // At 6 in 101 a success takes about 17 tries on average. The limit of 500 only keeps the loop
    // from running forever if the web never tears.
    while (g.HeroAt() == qv::CPoint(1, 1) && tries < 500) {
        const uint32_t before = g.StrTraining();
        g.Step(HEAD_E);
        ++tries;
        // A lower bound, because the try that tears the web also makes the step, which may train
        // strength as well. Failed tries count in full, and each costs a turn.
        EXPECT_GE(g.StrTraining(), before + 240);
        EXPECT_EQ(g.m_EndTurns, tries);
        if (g.HeroAt() == qv::CPoint(1, 1)) {
            EXPECT_EQ(g.m_Log.back().first, L"STR_GAME_MSG_WEB");
        }
    }
    EXPECT_GT(tries, 1);
    EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1));
    EXPECT_EQ(g.m_Loc.m_ObjectMap.At(1, 1), NO_OBJECT);
}

TEST(CHeroMoveTest, SwimmingCostsEnergyTrainsTheSkillAndNearlyDrownsTheUnskilled)
{
    {
        CMoveField g;
        g.Draw({"WWWW", "WHWW", "WWWW"});
        // The hero must already be in deep water. From dry ground the same step would raise the
        // water question instead of a swimming check.
        g.m_Loc.m_ObjectMap.At(1, 1) = DeepWater;
        g.m_Hero.m_Skills[SKILL_SWIMMING].m_Level = 100;
        const uint32_t energy = g.m_Hero.m_Energy;
        const uint32_t food = g.m_Hero.m_Food;
        g.Step(HEAD_E);
        EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1));
        EXPECT_EQ(g.m_Hero.m_Energy, energy - 50 - 2) << "the swim and the unloaded step";
        EXPECT_EQ(g.m_Hero.m_Food, food - 5);
        EXPECT_EQ(g.m_Hero.m_Skills[SKILL_SWIMMING].m_XP, 2u);
        EXPECT_FALSE(g.Logged(L"STR_GAME_MSG_HERO_DROWN"));
        EXPECT_EQ(g.m_EndTurns, 1);
    }
    CMoveField g;
    // Forty steps from column 0 end in column 40, so the row needs at least 41 cells.
    g.Draw({"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"});
    g.PlaceHero(0, 0);
    g.m_Hero.m_Skills[SKILL_SWIMMING].m_Level = 0;
    int drowned = 0;
    for (int step = 1; step <= 40; ++step) {
        const uint16_t hp = g.m_Hero.m_HP;
        // Remembers where this stroke's messages begin, so that an earlier near-drowning is not
        // counted again.
        const size_t logged = g.m_Log.size();
        g.Step(HEAD_E);
        EXPECT_EQ(g.m_Hero.m_PosX, step) << "a swimmer who lives always moves";
        bool nearly = false;
        for (size_t i = logged; i < g.m_Log.size(); ++i)
            nearly = nearly || g.m_Log[i].first == L"STR_GAME_MSG_HERO_DROWN";
        if (nearly) {
            ++drowned;
            EXPECT_GE(hp - g.m_Hero.m_HP, 1);
            EXPECT_LE(hp - g.m_Hero.m_HP, 4);
        } else {
            EXPECT_EQ(g.m_Hero.m_HP, hp);
        }
    }
    // At 4 in 5 about 32 of the 40 strokes nearly drown the hero. The wide bounds allow for chance
    // but still rule out a check that rarely or always fails.
    EXPECT_GT(drowned, 20) << "about 4 of 5 unskilled strokes nearly drown";
    EXPECT_LT(drowned, 40);
}

TEST(CHeroMoveTest, TheWaterQuestionPutsTheHeroInOnYesAndCostsNothingOnNo)
{
    CMoveField g;
    g.Draw({"....", ".HW.", "...."});
    g.Step(HEAD_E);
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Loc.m_pDirection->GetMode(), PD_WATER_YN);
    // The target cell is packed into one number, x in the low 16 bits and y above them, so 2 | 1
    // << 16 stands for (2, 1).
    EXPECT_EQ(g.m_Loc.m_PendingTarget, 2 | 1 << 16);
    EXPECT_EQ(g.m_Prompt, L"STR_OTHER_WATER");
    EXPECT_EQ(g.m_EndTurns, 0);

    // Press returns true even for keys that do not answer the question. The question stays open,
    // as the check of the direction object below shows.
    EXPECT_TRUE(g.Press(27)) << "Escape does not cancel a question";
    EXPECT_TRUE(g.Press('Q'));
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);

    EXPECT_TRUE(g.Press('N'));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Prompt, L"");
    EXPECT_EQ(g.HeroAt(), qv::CPoint(1, 1));
    EXPECT_EQ(g.m_EndTurns, 0);

    // The refusal left nothing pending, so the same step asks again. Energy is read only after the
    // question is up, so the difference covers just the answer.
    g.Step(HEAD_E);
    const uint32_t energy = g.m_Hero.m_Energy;
    EXPECT_TRUE(g.Press('Y'));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1));
    EXPECT_EQ(g.Occupant(1, 1), NO_MONSTER);
    EXPECT_EQ(g.Occupant(2, 1), HERO_MARKER);
    EXPECT_EQ(g.m_Hero.m_Energy, energy - 2) << "no swimming check on the way in";
    EXPECT_EQ(g.m_EndTurns, 1);
}

TEST(CHeroMoveTest, HostileCreaturesAreStruckNeutralOnesAskFirst)
{
    {
        CMoveField g;
        g.Draw({"....", ".H..", "...."});
        // A hostile creature is attacked at once, with no question. The test accepts a hit or a
        // miss and checks only that something was logged and the turn ended.
        CMonster* wolf = g.AddHostile(WOLF, 2, 1);
        g.Step(HEAD_E);
        EXPECT_EQ(g.HeroAt(), qv::CPoint(1, 1));
        EXPECT_EQ(g.m_EndTurns, 1) << "the blow ends the turn, hit or miss";
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        EXPECT_FALSE(g.m_Log.empty());
        (void)wolf;
    }
    CMoveField g;
    g.Draw({"....", ".H..", "...."});
    // Neither hostile nor a friend of the hero, so the step only asks. No blow is struck and no
    // turn passes until the question is answered.
    CMonster* smith = g.Add(SMITH, 2, 1, AI_IDLE);
    g.Step(HEAD_E);
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Loc.m_pDirection->GetMode(), PD_ATTACK_YN);
    EXPECT_EQ(g.m_Prompt, L"STR_OTHER_ATTACK_ENSURE");
    EXPECT_EQ(g.m_Loc.m_PendingTarget, 2 | 1 << 16);
    EXPECT_EQ(g.m_EndTurns, 0);
    EXPECT_TRUE(g.m_Log.empty());

    g.Press('N');
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_TRUE(g.m_Log.empty());

    g.Step(HEAD_E);
    g.Press('Y');
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_FALSE(g.m_Log.empty()) << "the blow is reported";
    // Unlike the direct blow on the wolf above, an attack confirmed through the prompt leaves the
    // turn count unchanged.
    EXPECT_EQ(g.m_EndTurns, 0) << "the confirmed attack does not end the turn";
    EXPECT_EQ(smith->m_Pos, qv::CPoint(2, 1));
}

TEST(CHeroMoveTest, AFriendTradesPlacesOrStepsAside)
{
    {
        CMoveField g; // walled in: the hero's cell is the friend's only way
        g.Draw({"#####", "#H.##", "#####"});
        CMonster* friendly = g.Add(WOLF, 2, 1, AI_IDLE);
        // Friendship with the hero is what makes the wolf give way. Without it an idle creature
        // brings up the attack question, as the smith does.
        friendly->AddFriend(HERO_ID);
        g.Step(HEAD_E);
        EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1));
        EXPECT_EQ(friendly->m_Pos, qv::CPoint(1, 1));
        EXPECT_EQ(g.Occupant(2, 1), HERO_MARKER);
        // An occupied cell holds the creature's local index, so the swap must rewrite both cells
        // as well as both positions.
        EXPECT_EQ(g.Occupant(1, 1), friendly->m_LocalIndex);
        EXPECT_EQ(g.m_EndTurns, 1);
    }
    CMoveField g; // open ground: the friend goes to some free cell around it
    g.Draw({".....", ".H...", "....."});
    CMonster* friendly = g.Add(WOLF, 2, 1, AI_IDLE);
    friendly->AddFriend(HERO_ID);
    g.Step(HEAD_E);
    EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1));
    EXPECT_NE(friendly->m_Pos, qv::CPoint(2, 1));
    EXPECT_EQ(g.Occupant(2, 1), HERO_MARKER);
    EXPECT_EQ(g.Occupant(friendly->m_Pos.x, friendly->m_Pos.y), friendly->m_LocalIndex);
    // Counts the hero's marker over the whole map, so a stale one left in his old cell or
    // elsewhere would show up.
    int heroes = 0;
    for (uint16_t y = 0; y < 3; ++y)
        for (uint16_t x = 0; x < 5; ++x)
            heroes += g.Occupant(x, y) == HERO_MARKER;
    EXPECT_EQ(heroes, 1);
}

TEST(CHeroMoveTest, ADeliriousFriendThatStaysKeepsItsCell)
{
    int stayed = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        SCOPED_TRACE(attempt);
        CMoveField g;
        // Seeds the generator after the field is built, with 100 to 115 over the attempts. Each
        // attempt is repeatable and the set covers different random outcomes.
        qv::CRnd::Reset(static_cast<uint32_t>(100 + attempt));
        g.Draw({"#####", "#H..#", "#####"});
        CMonster* friendly = g.Add(WOLF, 2, 1, AI_IDLE);
        friendly->AddFriend(HERO_ID);
        friendly->m_States.Add(ST_DELIRIUM, 10, false, 0);
        g.Step(HEAD_E);
        // Both outcomes are allowed, but positions and occupants must agree. If the friend stays,
        // the hero stays too, and the turn is spent either way.
        if (friendly->m_Pos == qv::CPoint(2, 1)) {
            ++stayed;
            EXPECT_EQ(g.HeroAt(), qv::CPoint(1, 1));
            EXPECT_EQ(g.Occupant(2, 1), friendly->m_LocalIndex);
            EXPECT_EQ(g.Occupant(1, 1), HERO_MARKER);
        } else {
            EXPECT_EQ(g.HeroAt(), qv::CPoint(2, 1));
            EXPECT_EQ(g.Occupant(2, 1), HERO_MARKER);
        }
        EXPECT_EQ(g.m_EndTurns, 1);
    }
    EXPECT_GT(stayed, 0);
}

TEST(CHeroMoveTest, EnergyFollowsTheLoadAndStrengthTrainingSaturates)
{
    struct Row {
        uint32_t strLevel;
        uint32_t load;
        uint32_t training; // UseAttr points of the step
        uint32_t energy;   // energy spent
    };
    // Training is load / limit x 80, rounded down and capped at 255, with a limit of 85 at STR 10
    // and 8 at STR 1. The energy column fits 2 + load / 20, also rounded down: 40 gives 4, 85
    // gives 6 and 1000 gives 52. Energy thus follows the load itself, not its share of the limit.
    const Row rows[] = {
        {10, 0, 0, 2},       // nothing carried
        {10, 40, 37, 4},     // 40 / 85 x 80 = 37.6
        {10, 85, 80, 6},     // at the limit
        {1, 1000, 255, 52},  // 1000 / 8 x 80 = 10000, kept at 255
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.load);
        CMoveField g;
        g.Draw({"....", ".H..", "...."});
        g.m_Hero.SetAttr(ATTR_STR, row.strLevel);
        g.m_Hero.m_Inv[0].m_Type = 41;
        // With a weight of 1 each, the item count is the load.
        g.m_Hero.m_Inv[0].m_Count = row.load;
        g.m_Hero.m_Inv[0].m_Weight = 1;
        const uint32_t training = g.StrTraining();
        const uint32_t energy = g.m_Hero.m_Energy;
        g.Step(HEAD_E);
        EXPECT_EQ(g.StrTraining() - training, row.training);
        EXPECT_EQ(energy - g.m_Hero.m_Energy, row.energy);
    }
}

TEST(CHeroMoveTest, ABleedingHeroLeavesBloodOnEmptyCells)
{
    CMoveField g;
    g.Draw({"...................."});
    g.PlaceHero(0, 0);
    // The long duration keeps the hero bleeding through all 19 steps.
    g.m_Hero.m_States.Add(ST_BLEEDING, 0xFFFF, false, 0);
    for (int i = 0; i < 19; ++i)
        g.Step(HEAD_E);
    int stains = 0;
    // Starts at column 1, so the starting cell is not counted. Objects 96 to 98 are the stains,
    // and a step need not leave one: more than 5 in 19 cells is enough.
    for (uint16_t x = 1; x < 20; ++x) {
        const uint16_t object = g.m_Loc.m_ObjectMap.At(x, 0);
        if (object != NO_OBJECT) {
            EXPECT_GE(object, 96);
            EXPECT_LE(object, 98);
            ++stains;
        }
    }
    EXPECT_GT(stains, 5);
}

TEST(CHeroMoveTest, AnExitObjectIsUsedOnArrivalAndInsteadOfLeavingTheMap)
{
    CMoveField g;
    g.Draw({"4H.."});
    g.Step(HEAD_W);
    EXPECT_EQ(g.HeroAt(), qv::CPoint(0, 0));
    // The move itself is completed, with the old cell cleared, before the object is used. Only the
    // end of the turn and the centring of the view are left out.
    EXPECT_EQ(g.Occupant(1, 0), NO_MONSTER);
    EXPECT_EQ(g.m_EndTurns, 0) << "using the object ends the step";
    EXPECT_EQ(g.m_CenterViews, 0);

    // Standing on it, a step off the map uses it again instead of leaving.
    CWorld world;
    g.m_pWorld = &world;
    // With world column 0 to the west, the world's border is not what stops the step. The hero
    // stays because the exit object is used first.
    g.m_Hero.m_WorldX = 1;
    g.Step(HEAD_W);
    EXPECT_EQ(g.HeroAt(), qv::CPoint(0, 0));
    EXPECT_EQ(g.m_EndTurns, 0);
    g.m_pWorld = nullptr;
}

// The edge of a 10 x 10 location in the middle cell of a 3 x 3 world.
TEST(CHeroMoveTest, StepsOffTheMapChooseTheSideInOrder)
{
    struct Row {
        int x, y;
        EHeading heading;
        bool leaves;
        // The offsets are unsigned, so 0xFFFF stands for -1: from world column 1, adding it wraps
        // round to column 0. Rows that do not leave carry zeros here, which are not checked.
        uint16_t worldX, worldY, dx, dy;
    };
    // The target cell decides the side. From (0, 9) heading south-west it is (-1, 10), which goes
    // south although x is off the map too. From (9, 0) heading north-east it is (10, -1), where
    // the column is outside, so the step goes east.
    const Row rows[] = {
        {0, 5, HEAD_W, true, 0, 1, 0xFFFF, 0},
        {0, 0, HEAD_N, true, 0, 1, 0xFFFF, 0}, // x = 0 goes west first, also northwards
        {0, 0, HEAD_NW, true, 0, 1, 0xFFFF, 0},
        {0, 9, HEAD_SW, true, 1, 2, 0, 1},     // through the bottom: south
        {5, 0, HEAD_N, true, 1, 0, 0, 0xFFFF},
        {5, 0, HEAD_NE, true, 1, 0, 0, 0xFFFF},
        {9, 5, HEAD_E, true, 2, 1, 1, 0},
        {9, 0, HEAD_NE, true, 2, 1, 1, 0},     // the north test needs a column inside
        {5, 9, HEAD_S, true, 1, 2, 0, 1},
        {9, 9, HEAD_SE, false, 0, 0, 0, 0},    // off the bottom-right corner
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y) + " heading " + std::to_string(row.heading));
        CMoveField g;
        CWorld world;
        world.Resize(3, 3);
        g.m_pWorld = &world;
        g.Draw(std::vector<std::string>(10, ".........."));
        g.PlaceHero(row.x, row.y);
        g.m_Hero.m_WorldX = g.m_Hero.m_WorldY = 1;
        // Neighbours are numbered one higher than headings, hence the + 1.
        const qv::CPoint target = g.HeroAt().GetNeighbor(static_cast<uint8_t>(row.heading + 1));
        TEdgeStep step;
        // EdgeStep only works out the neighbouring world cell and moves nobody. The step's values
        // are read only when it returns true.
        ASSERT_EQ(g.m_Hero.EdgeStep(g.m_Loc, target, step), row.leaves);
        if (row.leaves) {
            EXPECT_EQ(step.m_WorldX, row.worldX);
            EXPECT_EQ(step.m_WorldY, row.worldY);
            EXPECT_EQ(step.m_DX, row.dx);
            EXPECT_EQ(step.m_DY, row.dy);
        }
        // Leaving readies the neighbouring cell (tested with the world's locations); a step that
        // leads nowhere leaves the hero where he is.
        if (!row.leaves) {
            g.Step(row.heading);
            EXPECT_EQ(g.HeroAt(), qv::CPoint(row.x, row.y));
            EXPECT_EQ(g.m_EndTurns, 0);
        }
        g.m_pWorld = nullptr;
    }
}

TEST(CHeroMoveTest, TheWorldsBorderTowersAndSitesRefuseTheStepWithoutATurn)
{
    CMoveField g;
    CWorld world;
    world.Resize(3, 3);
    // Both obstacles adjoin world cell (1, 1): the tower lies to its east and the marked site to
    // its north.
    world.m_Cells.At(2, 1).m_UID = L"Tower_3";
    world.m_Cells.At(1, 0).m_SiteMark = 1;
    g.m_pWorld = &world;
    g.Draw(std::vector<std::string>(10, ".........."));

    struct Row {
        const char* name;
        int x, y;
        uint16_t worldX, worldY;
        EHeading heading;
        bool bump;
    };
    const Row rows[] = {
        {"west of column 0", 0, 5, 0, 1, HEAD_W, false},
        {"north of row 0", 5, 0, 1, 0, HEAD_N, false},
        {"east into a tower", 9, 5, 1, 1, HEAD_E, true},
        {"north into a site", 5, 0, 1, 1, HEAD_N, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One field serves all rows, so the log and the turn count are cleared before each of
        // them.
        g.m_Log.clear();
        g.m_EndTurns = 0;
        g.PlaceHero(row.x, row.y);
        g.m_Hero.m_WorldX = row.worldX;
        g.m_Hero.m_WorldY = row.worldY;
        TEdgeStep step;
        const qv::CPoint target = g.HeroAt().GetNeighbor(static_cast<uint8_t>(row.heading + 1));
        // EdgeStep still succeeds for a tower or a site; the refusal and its bump message come
        // later, in Move. At the world's border it returns false and no message appears.
        EXPECT_EQ(g.m_Hero.EdgeStep(g.m_Loc, target, step), row.bump) << "only the world's border ends the step";
        g.Step(row.heading);
        EXPECT_EQ(g.HeroAt(), qv::CPoint(row.x, row.y));
        EXPECT_EQ(g.m_EndTurns, 0);
        EXPECT_EQ(g.Logged(L"STR_GAME_MSG_BUMP"), row.bump);
    }

    // A hero caught in a web on the border leaves without tearing it: the edge comes first.
    g.m_Log.clear();
    g.PlaceHero(9, 5);
    // East of world cell (1, 1) is the tower, so this step is refused as well. A try at tearing
    // the web would add at least 240 training points, so an unchanged total shows that the web was
    // never reached.
    g.m_Hero.m_WorldX = g.m_Hero.m_WorldY = 1;
    g.m_Loc.m_ObjectMap.At(9, 5) = 95;
    const uint32_t training = g.StrTraining();
    g.Step(HEAD_E);
    EXPECT_EQ(g.StrTraining(), training);
    EXPECT_FALSE(g.Logged(L"STR_GAME_MSG_WEB"));
    g.m_pWorld = nullptr;
}

} // namespace
