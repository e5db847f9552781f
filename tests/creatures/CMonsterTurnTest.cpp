/*
 * Plays monster turns on small text maps and checks position, mode, path and the occupancy map.
 * Each test lays the map first, then places the hero and creatures on it. NextTurn acts only in
 * seconds that fit the creature's speed; its states may then cost hit points, change the mode or
 * end the turn, and m_Activity decides what is done. In a pursuit m_TargetDist, m_Path and
 * m_TurnCount work together to choose between a new path, the old one and giving up. Some tests
 * call Follow, Move, CanMove or RebuildWay directly, without a turn around them.
 */
#include <gtest/gtest.h>

#include "common/MonsterTestSupport.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace monster_test;

const std::vector<std::string> kOpen9 = {
    ".........", ".........", ".........", ".........", ".........", ".........", ".........",
};

// Counts the steps between two cells when a diagonal step costs the same as a straight one: from
// (2, 3) to (3, 2) it is 1.
int Chebyshev(const qv::CPoint& a, const qv::CPoint& b)
{
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

TEST(CMonsterTurnTest, ActsOnlyInSecondsOfItsPeriod)
{
    // Speed 5 x dexterity + 40; the period is 500 / speed, at least 1.
    const struct {
        uint16_t dexterity;
        unsigned period;
    } rows[] = {{0, 12}, {12, 5}, {92, 1}, {192, 1}, {13000, 1}};
    // Dexterity 0 gives speed 40 and period 500 / 40 = 12; dexterity 12 gives 100 and 5. For 192
    // the division 500 / 1000 yields 0, and without the minimum of 1 the modulo would divide by
    // zero. 13000 gives speed 65040, which still fits 16 bits.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dexterity);
        CFieldContext game;
        game.m_Info.monsters[9].dexterity = row.dexterity;
        game.Map(kOpen9);
        CMonster* m = game.Add(9, 4, 3);
        unsigned acted = 0;
        // Second 0 fits every period, so the first call acts. With period 12 the 25 seconds hold
        // three turns, at 0, 12 and 24.
        for (game.m_Time = 0; game.m_Time < 25; ++game.m_Time) {
            const bool acts = game.m_Time % row.period == 0;
            EXPECT_EQ(m->NextTurn(), acts) << "second " << game.m_Time;
            acted += acts;
            // A skipped second must not count. The monster has no enemy here, so no new path sets
            // the count back either.
            EXPECT_EQ(m->m_TurnCount, acted);
        }
    }
}

// The expected movement in the table below, where the monster starts at (2, 3) and the hero stands
// at (6, 3): TOWARD means ending at (3, 3), AWAY at (1, 3), and STEPS any other cell next to the
// start.
enum EMove { STAYS, TOWARD, AWAY, STEPS };

TEST(CMonsterTurnTest, ModesAndStatesDecideTheTurn)
{
    // hostile makes the hero an enemy, leaderHero makes him a friend, and npc runs the turn on a
    // CNpc. result is the return value of NextTurn, which does not tell whether the monster moved:
    // burning gives false with a step, bleeding gives true without one.
    struct Row {
        const char* name;
        uint32_t activity;
        std::vector<EStateType> states;
        bool hostile, leaderHero, npc;
        uint32_t activityAfter;
        bool result;
        EMove move;
        unsigned minLoss, maxLoss;
    };
    // States take effect in list order and ST_FROZEN ends the turn: in the poison row the follow
    // order behind it no longer changes the mode. Among orders ST_ATTACKING wins from either
    // place; otherwise the later one counts, so wait then follow ends in AI_FOLLOW and the reverse
    // in AI_IDLE.
    const Row rows[] = {
        {"idle monster pursues", AI_IDLE, {}, true, false, false, AI_ATTACK, true, TOWARD, 0, 0},
        {"idle monster without enemies", AI_IDLE, {}, false, false, false, AI_ATTACK, true, STAYS, 0, 0},
        {"idle NPC stays idle", AI_IDLE, {}, true, false, true, AI_IDLE, true, STAYS, 0, 0},
        {"wander", AI_WANDER, {}, false, false, false, AI_WANDER, true, STEPS, 0, 0},
        {"roam", AI_ROAM, {}, false, false, false, AI_ROAM, true, STEPS, 0, 0},
        {"flee", AI_FLEE, {}, true, false, false, AI_FLEE, true, AWAY, 0, 0},
        {"follow the hero", AI_FOLLOW, {}, false, true, false, AI_FOLLOW, true, TOWARD, 0, 0},
        {"lost", AI_LOST, {}, true, false, false, AI_LOST, true, STEPS, 0, 0},
        {"burning panics", AI_ATTACK, {ST_BURNING}, true, false, false, AI_PANIC, false, STEPS, 1, 2},
        {"panic over", AI_PANIC, {}, false, false, false, AI_ATTACK, true, STEPS, 0, 0},
        {"paralysed", AI_ATTACK, {ST_PARALYSED}, true, false, false, AI_ATTACK, false, STAYS, 0, 0},
        {"poison, then frozen: later entries wait", AI_ATTACK, {ST_POISONED, ST_FROZEN, ST_BLEEDING, ST_ORDER_FOLLOW},
         true, true, false, AI_ATTACK, false, STAYS, 2, 3},
        {"attack order beats a later wait", AI_IDLE, {ST_ATTACKING, ST_ORDER_WAIT}, true, false, true, AI_ATTACK, true,
         TOWARD, 0, 0},
        {"attack order beats an earlier follow", AI_IDLE, {ST_ORDER_FOLLOW, ST_ATTACKING}, true, true, true,
         AI_ATTACK, true, TOWARD, 0, 0},
        {"wait, then follow", AI_IDLE, {ST_ORDER_WAIT, ST_ORDER_FOLLOW}, false, true, true, AI_FOLLOW, true, TOWARD,
         0, 0},
        {"follow, then wait", AI_FOLLOW, {ST_ORDER_FOLLOW, ST_ORDER_WAIT}, false, true, true, AI_IDLE, true, STAYS,
         0, 0},
        {"bleeding", AI_ATTACK, {ST_BLEEDING}, false, false, false, AI_ATTACK, true, STAYS, 1, 2},
        {"no such mode", 55, {}, true, false, false, 55, true, STAYS, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFieldContext game;
        game.Map(kOpen9);
        game.PlaceHero(6, 3);
        // An idle NPC of the wandering brain wanders in its own turn; here only the monster turn counts.
        game.m_Info.monsters[SMITH].brain = L"monbase.k";
        CMonster* m = game.Add(row.npc ? SMITH : TROLL, 2, 3, row.activity, row.npc ? new CNpc : nullptr);
        m->m_HP = 80;
        // Starting from 0 keeps the lost row short of the fifth turn, in which a lost monster
        // searches for its target again instead of stepping at random.
        m->m_TurnCount = 0;
        for (EStateType s : row.states)
            m->m_States.Add(s, 10, false, 0);
        if (row.hostile)
            m->AddEnemy(HERO_ID);
        if (row.leaderHero)
            m->AddFriend(HERO_ID);
        const qv::CPoint hero(6, 3), before = m->m_Pos;
        EXPECT_EQ(m->NextTurn(), row.result);
        EXPECT_EQ(m->m_Activity, row.activityAfter);
        // The subtraction is unsigned, so hit points above 80 would wrap to a huge loss and fail
        // this bound too.
        EXPECT_LE(80u - m->m_HP, row.maxLoss);
        EXPECT_GE(80u - m->m_HP, row.minLoss);
        EXPECT_LE(Chebyshev(before, m->m_Pos), 1);
        switch (row.move) {
        case STAYS: EXPECT_EQ(m->m_Pos, before); break;
        case TOWARD: EXPECT_EQ(m->m_Pos, qv::CPoint(3, 3)); break;
        case AWAY: EXPECT_EQ(m->m_Pos, qv::CPoint(1, 3)); break;
        case STEPS: EXPECT_NE(m->m_Pos, before); break;
        }
        // The map and m_Pos must change together: the new cell holds the monster's index and the
        // old one is released, or it would stay blocked for others.
        EXPECT_EQ(game.Occupant(m->m_Pos.x, m->m_Pos.y), m->m_LocalIndex);
        if (m->m_Pos != before) {
            EXPECT_EQ(game.Occupant(before.x, before.y), NO_MONSTER);
        }
    }
}

// A wall between the pursuer and the hero, open only at the bottom row.
const std::vector<std::string> kWall = {
    "..........#.........", "..........#.........", "..........#.........", "..........#.........",
    "..........#.........", "..........#.........", "..........#.........", "..........#.........",
    "....................",
};

// Monster and hero are 8 columns apart in row 3, but the wall fills column 10 down to row 7.
// Straight steps would end at the wall; the only way leads through (10, 8).
TEST(CMonsterTurnTest, PursuesAroundAWallAlongRebuiltPaths)
{
    CFieldContext game;
    game.Map(kWall);
    game.PlaceHero(14, 3);
    CMonster* m = game.AddHostile(RUNNER, 6, 3);
    bool adjacent = false;
    for (int turn = 0; turn < 30 && !adjacent; ++turn) {
        SCOPED_TRACE(turn);
        const qv::CPoint hero(14, 3), before = m->m_Pos;
        const uint32_t dist = hero.Dist(before);
        // Beyond 10 the target would be lost, so the detour has to stay within that distance for
        // the pursuit to go on.
        ASSERT_LE(dist, 10u);
        ASSERT_TRUE(m->NextTurn());
        // The distance is measured before the step, so it belongs to the cell where the turn
        // began.
        EXPECT_EQ(m->m_TargetDist, dist);
        // At 7 or more the path is rebuilt in each turn. Closer in, the monster uses up the stored
        // path while m_TurnCount goes on counting.
        if (dist >= 7) {
            // Rebuilt this turn: the count starts again and a path was found.
            EXPECT_EQ(m->m_TurnCount, 0);
            EXPECT_EQ(m->m_HasPath, 1);
        } else if (dist > 1) {
            EXPECT_GT(m->m_TurnCount, 0);
        }
        EXPECT_EQ(m->m_Activity, AI_ATTACK);
        EXPECT_EQ(Chebyshev(before, m->m_Pos), dist > 1 ? 1 : 0);
        EXPECT_EQ(game.m_Loc.m_ObjectMap.At(uint16_t(m->m_Pos.x), uint16_t(m->m_Pos.y)), NO_OBJECT);
        adjacent = Chebyshev(m->m_Pos, hero) == 1;
    }
    EXPECT_TRUE(adjacent);
    EXPECT_GT(m->m_Pos.x, 10);
}

TEST(CMonsterTurnTest, LosesATargetBeyondTenAndSearchesAgainAfterFiveTurns)
{
    CFieldContext game;
    game.Map(std::vector<std::string>(9, std::string(20, '.')));
    game.PlaceHero(19, 0);
    CMonster* m = game.AddHostile(RUNNER, 3, 4);
    m->m_TurnCount = 0;
    // The columns differ by 16, which is more than 10. This turn only changes the mode; the random
    // steps begin with the next one.
    ASSERT_TRUE(m->NextTurn());
    EXPECT_EQ(m->m_Activity, AI_LOST);
    EXPECT_EQ(m->m_Pos, qv::CPoint(3, 4));
    for (int turn = 2; turn <= 4; ++turn) {
        const qv::CPoint before = m->m_Pos;
        ASSERT_TRUE(m->NextTurn());
        EXPECT_EQ(m->m_Activity, AI_LOST) << turn;
        EXPECT_EQ(Chebyshev(before, m->m_Pos), 1) << turn;
    }
    // The hero comes within reach: the fifth turn takes up the pursuit with a new path.
    game.PlaceHero(m->m_Pos.x + 8, m->m_Pos.y);
    // A distance of 8 is within the limit of 10. Three steps from (3, 4) reach column 6 at most,
    // and 6 + 8 = 14 still lies on the map, which is 20 wide.
    ASSERT_TRUE(m->NextTurn());
    EXPECT_EQ(m->m_Activity, AI_ATTACK);
    EXPECT_EQ(m->m_TurnCount, 0);
    EXPECT_EQ(m->m_HasPath, 1);
}

TEST(CMonsterTurnTest, ABlockedPathStepLosesTheWay)
{
    CFieldContext game;
    game.Map(kOpen9);
    game.PlaceHero(8, 3);
    CMonster* m = game.AddHostile(TROLL, 2, 3);
    game.Add(WOLF, 3, 3);
    // The path is filled by hand and Follow called without NextTurn, so no rebuild replaces it.
    // The wolf stands on the next cell: the whole path is dropped, yet Follow returns true because
    // there was one.
    m->m_Path.push(qv::CPoint(3, 3));
    EXPECT_TRUE(m->Follow(true));
    EXPECT_EQ(m->m_Activity, AI_LOST);
    EXPECT_EQ(m->m_BlockedSteps, 1u);
    EXPECT_TRUE(m->m_Path.empty());
    m->m_Path.push(qv::CPoint(3, 2));
    EXPECT_TRUE(m->Follow(true));
    EXPECT_EQ(m->m_Pos, qv::CPoint(3, 2));
    // A step that succeeds sets the count of blocked steps back to 0.
    EXPECT_EQ(m->m_BlockedSteps, 0u);
    // No path: a straight step, reported as false.
    EXPECT_FALSE(m->Follow(true));
    // From (3, 2) one diagonal step towards the hero at (8, 3) leads here.
    EXPECT_EQ(m->m_Pos, qv::CPoint(4, 3));
}

TEST(CMonsterTurnTest, StepsGoOnlyToFreePassableNeighbours)
{
    // The troll stands at (2, 1). Above it are the closed door at x = 1, the open door at x = 2
    // and the wall at x = 3, so each of them is one step away and only the kind of cell decides.
    const std::vector<std::string> map = {".+/#.", ".....", "....."};
    const struct {
        const char* name;
        qv::CPoint target;
        bool moves;
    } rows[] = {
        {"own cell", {2, 1}, false},    {"two cells away", {4, 1}, false}, {"wall", {3, 0}, false},
        {"closed door", {1, 0}, false}, {"open door", {2, 0}, true},      {"creature", {3, 1}, false},
        {"hero", {1, 2}, false},        {"open ground", {3, 2}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFieldContext game;
        game.Map(map);
        game.PlaceHero(1, 2);
        CMonster* m = game.Add(TROLL, 2, 1);
        game.Add(WOLF, 3, 1);
        EXPECT_EQ(m->Move(row.target, 0xFFFFFFFF, 0xFFFE), row.moves);
        EXPECT_EQ(m->m_Pos, row.moves ? row.target : qv::CPoint(2, 1));
        // A refused step must leave the map as it was, not just the position.
        EXPECT_EQ(game.Occupant(2, 1), row.moves ? NO_MONSTER : m->m_LocalIndex);
        EXPECT_EQ(game.Occupant(1, 2), HERO_MARKER);
    }
    // In delirium the step goes to a random neighbour; off the map it stays.
    CFieldContext game;
    game.Map({"."});
    CMonster* m = game.Add(TROLL, 0, 0);
    EXPECT_FALSE(m->Move(qv::CPoint(-1, 0), 0xFFFFFFFF, 0xFFFE));
    m->m_States.Add(ST_DELIRIUM, 10, false, 0);
    // With a single cell on the map all neighbours lie outside it, so the step fails whichever
    // direction is drawn. The repeats let several directions come up.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(m->Move(qv::CPoint(0, 0), 0xFFFFFFFF, 0xFFFE));
    EXPECT_EQ(m->m_Pos, qv::CPoint(0, 0));
    // CanMove: a frozen creature cannot; a creature hemmed in may swap with the map value it is given.
    CFieldContext hemmed;
    hemmed.Map({"###", "#.#", "#.#"});
    hemmed.PlaceHero(1, 2);
    CMonster* h = hemmed.Add(TROLL, 1, 1);
    // The only open neighbour, (1, 2), holds the hero. It counts as a way out only if his marker
    // is passed in, and ST_FROZEN overrules even that.
    EXPECT_FALSE(h->CanMove(0xFFFE));
    EXPECT_TRUE(h->CanMove(HERO_MARKER));
    h->m_States.Add(ST_FROZEN, 5, false, 0);
    EXPECT_FALSE(h->CanMove(HERO_MARKER));
}

TEST(CMonsterTurnTest, SlimeAndBloodLeaveTrailsOnEmptyCells)
{
    const struct {
        uint16_t type;
        EStateType state;
        uint16_t lo, hi;
    } rows[] = {{SLIME, NOSTATE, 95, 95}, {TROLL, ST_BLEEDING, 96, 98}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        CFieldContext game;
        game.Map({"..........", "..........", ".........."});
        // This object is there before the walk, and a trail must not replace it.
        game.m_Loc.m_ObjectMap.At(1, 1) = 1;
        CMonster* m = game.Add(row.type, 0, 1);
        // A permanent state cannot run out during the nine steps.
        if (row.state != NOSTATE)
            m->m_States.Add(row.state, TStateInfo::Permanent, false, 0);
        for (int x = 1; x < 10; ++x)
            ASSERT_TRUE(m->Move(qv::CPoint(x, 1), 0xFFFFFFFF, 0xFFFE));
        int trails = 0;
        for (uint16_t x = 0; x < 10; ++x) {
            const uint16_t object = game.m_Loc.m_ObjectMap.At(x, 1);
            if (x == 1) {
                EXPECT_EQ(object, 1);
            } else if (object != NO_OBJECT) {
                ++trails;
                EXPECT_GE(object, row.lo);
                EXPECT_LE(object, row.hi);
            }
        }
        // One trail is enough, since not every cell has to get one. Trails belong to cells already
        // left, so the last cell, under the monster, must still be empty.
        EXPECT_GT(trails, 0);
        EXPECT_EQ(game.m_Loc.m_ObjectMap.At(9, 1), NO_OBJECT);
    }
}

TEST(CMonsterTurnTest, AFollowerHeldUpBeforeStairsTriesARandomStep)
{
    for (const bool stairs : {true, false}) {
        SCOPED_TRACE(stairs);
        CFieldContext game;
        // The wall at (2, 1) stops the straight step from (1, 1) towards the hero at (4, 1). Only
        // a portal on the hero's cell makes the follower try another way.
        game.Map({".......", "..#....", "......."});
        if (stairs)
            game.m_Loc.AddSpecialObject(4, 1, SOT_PORTAL, 1, L"", 0);
        game.PlaceHero(4, 1);
        CMonster* m = game.Add(TROLL, 1, 1, AI_FOLLOW);
        m->AddFriend(HERO_ID);
        CConsoleCapture console;
        ASSERT_TRUE(m->NextTurn());
        EXPECT_EQ(console.Text().find(L"aligning to exit loc!") != std::wstring::npos, stairs);
        // With stairs the step is random, so no fixed position can be expected; without them the
        // follower stays where it is.
        if (!stairs) {
            EXPECT_EQ(m->m_Pos, qv::CPoint(1, 1));
        }
    }
}

TEST(CMonsterTurnTest, LargeCreaturesStayOnTheirBlockAndMeasureFromItsEdge)
{
    CFieldContext game;
    game.Map({"..........", "..........", "..........", "..........", "..........", ".........."});
    game.PlaceHero(8, 3);
    // The giant covers 4 by 3 cells, x from 2 to 5 and y from 2 to 4, with m_Pos as the corner of
    // lowest x and y.
    CMonster* giant = game.AddHostile(GIANT, 2, 2);
    EXPECT_FALSE(giant->CanMove(0xFFFE));
    EXPECT_FALSE(giant->Move(qv::CPoint(1, 1), 0xFFFFFFFF, 0xFFFE));
    EXPECT_FALSE(giant->Follow(true));
    for (const uint32_t mode : {AI_WANDER, AI_ROAM, AI_PANIC, AI_FLEE, AI_ATTACK}) {
        SCOPED_TRACE(mode);
        giant->m_Activity = mode;
        giant->NextTurn();
        EXPECT_EQ(giant->m_Pos, qv::CPoint(2, 2));
    }
    // The distance runs from the nearest column of the block: 8 - 5 = 3, where m_Pos would give 6.
    giant->CalcDist();
    EXPECT_EQ(giant->m_TargetDist, 3u);
    // After all the refused moves the twelve cells must still carry the giant's index, or others
    // could walk into it.
    for (uint16_t y = 2; y < 5; ++y)
        for (uint16_t x = 2; x < 6; ++x)
            EXPECT_EQ(game.Occupant(x, y), giant->m_LocalIndex);
}

TEST(CMonsterTurnTest, IdsNamingNoCreatureHereAreNoTargetOrLeader)
{
    // The low half of an id is the place in m_Monsters and the high half tells the location. The
    // runner has place 0, so 0x00050000 would name the runner itself if the high half were
    // ignored; place 1 is the null entry added below.
    const struct {
        const char* name;
        uint32_t id;
    } rows[] = {
        {"group", 0x0001FFFFu}, {"another location", 0x00050000u}, {"beyond the list", 9}, {"empty place", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const uint32_t mode : {AI_ATTACK, AI_FOLLOW, AI_FLEE}) {
            CFieldContext game;
            game.Map(kOpen9);
            game.PlaceHero(8, 6);
            CMonster* m = game.Add(RUNNER, 4, 3, mode);
            game.m_Loc.m_Monsters.push_back(nullptr);
            // A marker value: if 77 is still there after the turn, no distance was worked out for
            // an id without a creature.
            m->m_TargetDist = 77;
            if (mode == AI_FOLLOW)
                m->m_Friends.push_back(row.id);
            else
                m->m_Enemies.push_back(row.id);
            EXPECT_NO_THROW(m->NextTurn());
            EXPECT_EQ(m->m_Pos, qv::CPoint(4, 3));
            EXPECT_EQ(m->m_TargetDist, 77u);
            EXPECT_EQ(m->m_HasPath, 0);
            // RebuildWay and Attack are also called on their own, since each has to cope with such
            // an id without NextTurn sorting it out first.
            EXPECT_NO_THROW(m->RebuildWay());
            EXPECT_TRUE(m->m_Path.empty());
            EXPECT_NO_THROW(m->Attack());
        }
    }
}

// The last enemy naming no creature here is dropped in the turn: the monster goes for the enemy
// before it (here the hero), or with none left stays where it is in its mode.
TEST(CMonsterTurnTest, AnEnemyNamingNoCreatureHereGivesWayToTheNext)
{
    const struct {
        const char* name;
        uint32_t id;
    } rows[] = {
        {"group", 0x0001FFFFu}, {"another location", 0x00050000u}, {"beyond the list", 9}, {"empty place", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool heroBefore : {true, false}) {
            CFieldContext game;
            game.Map(kOpen9);
            game.PlaceHero(8, 3);
            CMonster* m = game.Add(RUNNER, 4, 3);
            game.m_Loc.m_Monsters.push_back(nullptr);
            if (heroBefore)
                m->m_Enemies.push_back(HERO_ID);
            // Added after the hero, so this entry is tried first. Dropping it and stepping from
            // (4, 3) to (5, 3) towards the hero take one turn, not two.
            m->m_Enemies.push_back(row.id);
            EXPECT_TRUE(m->NextTurn());
            EXPECT_EQ(m->m_Pos, heroBefore ? qv::CPoint(5, 3) : qv::CPoint(4, 3));
            EXPECT_EQ(m->m_Enemies, heroBefore ? std::vector<uint32_t>{HERO_ID} : std::vector<uint32_t>{});
            EXPECT_EQ(m->m_Activity, AI_ATTACK);
        }
    }
}

} // namespace
