/*
 * Puts a hero from CHeroContext through single turns, digestion, energy loss, added states and
 * rests, and compares the fields left behind with tables of worked values. The tests set
 * game.m_Time themselves, while hooks stand in for sleeping and for windows and the context
 * records those calls, so a test can see what the hero asked of the game. Several tables run on
 * one hero, which makes the resets at the head of their loops part of the test. Where chance
 * decides, the expected result comes from replaying the random generator from the same seed before
 * the turn.
 */
#include <gtest/gtest.h>

#include "common/HeroTestSupport.h"
#include "creatures/CHeroDeath.h"

namespace {

using hero_test::CHeroContext;

// The speeds fit 40 + 5 x DEX, times 1.5 when hasted and times 0.7 when slowed, and the periods
// fit 500 / speed rounded down. DEX 1 gives 45 and a period of 11; hasted it is 67.5, rounded to
// 68, with a period of 7. With both states the rounded 68 is slowed to 47.6, so 48; slowing the
// unrounded 67.5 would give 47.
TEST(CHeroTurnTest, SpeedAndActingPeriodByDexterityAndStates)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    const struct {
        uint32_t dex;
        bool hasted, slowed;
        uint16_t speed, period;
    } rows[] = {{1, false, false, 45, 11},  {2, false, false, 50, 10}, {4, false, false, 60, 8},
                {10, false, false, 90, 5},  {13, false, false, 105, 4}, {26, false, false, 170, 2},
                {30, false, false, 190, 2}, {1, true, false, 68, 7},    {1, true, true, 48, 10},
                {1, false, true, 32, 15},   {26, true, false, 255, 1}};
    for (const auto& row : rows) {
        // Packs the row into one number for the failure message: DEX 1, hasted and slowed, shows
        // as 111.
        SCOPED_TRACE(row.dex * 100 + row.hasted * 10 + row.slowed);
        // The hero is shared by the rows, so a state left from the row before would change this
        // row's speed.
        hero.m_States.Empty();
        hero.SetAttr(ATTR_DEX, row.dex);
        if (row.hasted)
            hero.m_States.Add(ST_HASTED, 10, false, 0);
        if (row.slowed)
            hero.m_States.Add(ST_SLOWED, 10, false, 0);
        EXPECT_EQ(hero.GetSpeed(), row.speed);
        EXPECT_EQ(hero.GetPeriod(), row.period);
    }
}

TEST(CHeroTurnTest, TheHeroActsOnlyInTheSecondsOfItsPeriod)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    hero.m_States.Add(ST_HASTED, 100, false, 0);
    // Hasted at DEX 10 the period is 3.
    for (uint64_t second = 0; second <= 10; ++second) {
        SCOPED_TRACE(second);
        game.m_Time = second;
        // Read before the turn, because an acting second costs one unit of food and a waiting
        // second costs none.
        const uint32_t food = hero.m_Food;
        const bool acts = hero.NextTurn();
        // In the range 0 to 10 the hero acts at 0, 3, 6 and 9.
        EXPECT_EQ(acts, second % 3 == 0);
        EXPECT_EQ(hero.m_Food, acts ? food - 1 : food);
    }
    TStateInfo* haste = nullptr;
    ASSERT_NE(hero.m_States.Find(ST_HASTED, &haste), NOSTATE);
    EXPECT_EQ(haste->Turns, 96); // counted down in the four acting seconds only
    // The period follows the current states at once. Without haste it is 5 again: second 12 is a
    // multiple of 3 but not of 5, so the hero waits, and he acts at 15.
    hero.m_States.Empty();
    game.m_Time = 12;
    EXPECT_FALSE(hero.NextTurn());
    game.m_Time = 15;
    EXPECT_TRUE(hero.NextTurn());
}

TEST(CHeroTurnTest, OneActingTurnDigestsRegeneratesAndCountsIdleTurns)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    // A skill at level 0 collects no idle turns, which the zero checked after each turn confirms.
    hero.m_Skills[30].m_Level = 0;
    hero.m_Skills[3].m_Idle = 7;
    hero.m_Spells[2].m_Level = 4;
    for (bool resting : {false, true}) {
        for (int32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(seed * 2 + resting);
            hero.m_HP = 10;
            hero.m_Focus = 3;
            hero.m_Energy = 500;
            hero.m_Food = 5000;
            hero.m_Resting = resting;
            qv::CRnd::Reset(seed);
            // These two draws must come in the order the turn makes them, hit points first and
            // focus second. Swapping them would predict the wrong results for some seeds.
            const bool heals = qv::CRnd::Chance(10 + 20, 100);
            const bool focuses = qv::CRnd::Chance(4 + 20, 100);
            // Rewinds the generator so that NextTurn meets the same two draws just made for the
            // prediction.
            qv::CRnd::Reset(seed);
            const uint32_t idle = hero.m_Skills[3].m_Idle;
            ASSERT_TRUE(hero.NextTurn());
            EXPECT_EQ(hero.m_HP, heals ? 11 : 10);
            EXPECT_EQ(hero.m_Focus, focuses ? 4 : 3);
            // A resting hero digests nothing in this turn and gains a point of energy; a waking
            // one pays a unit of food and keeps his energy as it was.
            EXPECT_EQ(hero.m_Food, resting ? 5000u : 4999u);
            EXPECT_EQ(hero.m_Energy, resting ? 501u : 500u);
            EXPECT_EQ(hero.m_Skills[3].m_Idle, idle + 1);
            EXPECT_EQ(hero.m_Skills[30].m_Idle, 0u);
            EXPECT_EQ(hero.m_PendingIdle, 0u);
        }
    }
    // Two resting modes times eight seeds make 16 turns, each adding one idle turn to the spell at
    // level 4. The counter is not reset between the passes.
    EXPECT_EQ(hero.m_Spells[2].m_Idle, 16u);
    EXPECT_EQ(hero.m_Spells[5].m_Idle, 0u);

    // Full pools draw nothing; rested energy reaching 1000 ends the strain.
    hero.m_HP = hero.m_MaxHP;
    hero.m_Focus = hero.m_MaxFocus;
    // The hero is still resting from the last pass of the loop above, so this turn gives him the
    // one point that lifts 999 to 1000.
    hero.m_Energy = 999;
    // Permanent, so the state cannot have ended by its turns running out; only the regained energy
    // explains its absence below.
    hero.m_States.Add(ST_STRAINED, TStateInfo::Permanent, false, 0);
    EXPECT_TRUE(hero.NextTurn());
    EXPECT_EQ(hero.m_Energy, 1000u);
    EXPECT_FALSE(hero.m_States.IsState(ST_STRAINED));
}

// The level pairs 15/16, 29/30, 71/72 and 85/86 sit on both sides of a step in the slowdown. At
// level 16 the slowdown is 2, so a full period is 3600 and the item starts at 3599.
TEST(CHeroTurnTest, CarriedFoodAgesMoreSlowlyWithTheCookingSkill)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    hero.m_Resting = true;
    const struct {
        uint8_t level;
        uint32_t slowdown;
    } rows[] = {{0, 1}, {15, 1}, {16, 2}, {29, 2}, {30, 3}, {71, 5}, {72, 6}, {85, 6}, {86, 7}, {100, 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        hero.m_Skills[SKILL_COOKING].m_Level = row.level;
        // A new item for each row, since the turn before has already taken a point off the
        // durability.
        hero.m_Inv[4] = CItem(10, 1, 10, 1, 0, 0, 0, 0, MAT_NONE);
        // One second short of a full ageing period of this slowdown.
        hero.m_Inv[4].m_Extra = 1800 * row.slowdown - 1;
        ASSERT_TRUE(hero.NextTurn());
        // The turn completes the period, which costs one point of durability and starts the
        // counter again from zero. With a larger slowdown than the row's, the item would still be
        // at 10.
        EXPECT_EQ(hero.m_Inv[4].m_Durability, 9);
        EXPECT_EQ(hero.m_Inv[4].m_Extra, 0u);
    }
}

// The poison rows show the loss growing with the turns left and shrinking with the resistance: 35
// turns can cost up to 3 points, 5 turns cost 1, and full resistance costs none.
TEST(CHeroTurnTest, StateDamageEachActingTurn)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    hero.m_Resting = true;
    const struct {
        EStateType type;
        uint16_t turns;
        uint8_t poisonRes;
        int32_t lo, hi;
    } rows[] = {{ST_BURNING, 5, 0, 1, 2},   {ST_BLEEDING, 5, 0, 1, 2}, {ST_POISONED, 5, 0, 1, 1},
                {ST_POISONED, 35, 0, 1, 3}, {ST_POISONED, 25, 50, 1, 1}, {ST_POISONED, 100, 100, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type * 1000 + row.turns);
        hero.m_States.Empty();
        hero.m_States.Add(row.type, row.turns, false, 0);
        hero.m_PoisonRes = row.poisonRes;
        hero.m_HP = 20;
        qv::CRnd::Reset(3);
        // The damage is drawn before the healing chance, so the prediction draws in that order too
        // and then rewinds the seed.
        const int32_t loss = qv::CRnd::Rand(row.lo, row.hi);
        const bool heals = qv::CRnd::Chance(10 + 20, 100);
        qv::CRnd::Reset(3);
        ASSERT_TRUE(hero.NextTurn());
        // A successful healing draw counts as 1 here, so a turn can take a point of damage and
        // still end at 20.
        EXPECT_EQ(hero.m_HP, 20 - loss + heals);
    }

    // Poison trains the resistance: the 30th point raises it by one, at most to 95.
    hero.m_States.Empty();
    hero.m_States.Add(ST_POISONED, 50, false, 0);
    // Starts above the cap on purpose. The 30th training point brings the resistance down from 100
    // to 95, so the limit is applied to the result and not just to the increase, and the training
    // count starts over.
    hero.m_PoisonRes = 100;
    hero.m_PoisonTraining = 29;
    ASSERT_TRUE(hero.NextTurn());
    EXPECT_EQ(hero.m_PoisonRes, 95);
    EXPECT_EQ(hero.m_PoisonTraining, 0);

    // Energy drain spends two points; a state running out is gone before the effects.
    hero.m_States.Empty();
    hero.m_States.Add(ST_ENERGY_DRAIN, 5, false, 0);
    // With one turn left, the burning is counted down to nothing and removed first, so it does no
    // damage and the hit points stay full.
    hero.m_States.Add(ST_BURNING, 1, false, 0);
    hero.m_HP = hero.m_MaxHP;
    hero.m_Energy = 5000;
    ASSERT_TRUE(hero.NextTurn());
    EXPECT_EQ(hero.m_Energy, 4998u + 1u); // the resting hero gets one point back
    EXPECT_EQ(hero.m_HP, hero.m_MaxHP);

    // Burning to death ends the turn with the death.
    hero.m_States.Empty();
    hero.m_States.Add(ST_BURNING, 5, false, 0);
    // Burning costs at least one point, so this hero dies whatever the draw.
    hero.m_HP = 1;
    EXPECT_THROW(hero.NextTurn(), CHeroDeath);
    EXPECT_EQ(game.m_StatDetails.reason, DR_BURN);
}

// Hunger begins on reaching 1000 and starvation on reaching 400, not one unit earlier: 1002 - 1 =
// 1001 changes nothing, 1001 - 1 = 1000 makes the hero hungry. Starving replaces hungry, so the
// two flags are not both set in any row.
TEST(CHeroTurnTest, FoodThresholdsAndHungerStates)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    const std::wstring hungry = L"STR_GAME_MSG_HUNGRY", starving = L"STR_GAME_MSG_STARVING";
    const struct {
        uint32_t food, n;
        EStateType extra;
        uint32_t after;
        bool isHungry, isStarving;
        const wchar_t* message;
    } rows[] = {{1002, 1, NOSTATE, 1001, false, false, nullptr},
                {1001, 1, NOSTATE, 1000, true, false, L"STR_GAME_MSG_HUNGRY"},
                {402, 1, ST_HUNGRY, 401, true, false, nullptr},
                {401, 1, ST_HUNGRY, 400, false, true, L"STR_GAME_MSG_STARVING"},
                {3000, 5, ST_NO_HUNGER, 3000, false, false, nullptr},
                {3000, 5, ST_DOUBLE_HUNGER, 2990, false, false, nullptr},
                {11000, 500, NOSTATE, 10500, false, false, nullptr},
                {10200, 500, ST_BLOATED, 9700, false, false, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.food);
        hero.m_States.Empty();
        if (row.extra != NOSTATE)
            hero.m_States.Add(row.extra, TStateInfo::Permanent, false, 0);
        hero.m_Food = row.food;
        game.m_Log.clear();
        // The state decides what the amount costs: 5 units take nothing under ST_NO_HUNGER and 10
        // under ST_DOUBLE_HUNGER.
        hero.DigestFood(row.n);
        EXPECT_EQ(hero.m_Food, row.after);
        EXPECT_EQ(hero.m_States.IsState(ST_HUNGRY), row.isHungry);
        EXPECT_EQ(hero.m_States.IsState(ST_STARVING), row.isStarving);
        // Holds for both of the last two rows. Digesting down to 10500 does not make the hero
        // bloated, and digesting from 10200 to 9700 ends a bloated state even though it was added
        // as permanent.
        EXPECT_FALSE(hero.m_States.IsState(ST_BLOATED));
        // The message belongs to the change of state: a hero who is already hungry at 401 is not
        // told again.
        EXPECT_EQ(game.Logged(hungry) + game.Logged(starving), row.message ? 1u : 0u);
        if (row.message) {
            EXPECT_EQ(game.m_Log.back(), std::make_pair(std::wstring(row.message),
                                                        row.isHungry ? LMT_WARNING : LMT_DANGER));
        }
    }
    // Both hunger states together digest the plain amount.
    hero.m_States.Add(ST_NO_HUNGER, TStateInfo::Permanent, false, 0);
    hero.m_States.Add(ST_DOUBLE_HUNGER, TStateInfo::Permanent, false, 0);
    hero.m_Food = 3000;
    hero.DigestFood(5);
    EXPECT_EQ(hero.m_Food, 2995u);

    // Eating: starving stays starving with a message, then hungry, then fed.
    hero.m_States.Empty();
    hero.m_States.Add(ST_STARVING, TStateInfo::Permanent, false, 0);
    hero.m_Food = 100;
    game.m_Log.clear();
    // 100 + 200 = 300 is still under the starving limit, so the message is repeated. The next 600
    // make 900, which is hungry but no longer starving.
    hero.RestoreFood(200);
    EXPECT_EQ(game.Logged(starving), 1u);
    EXPECT_TRUE(hero.m_States.IsState(ST_STARVING));
    hero.RestoreFood(600);
    EXPECT_FALSE(hero.m_States.IsState(ST_STARVING));
    EXPECT_TRUE(hero.m_States.IsState(ST_HUNGRY));
    EXPECT_EQ(game.Logged(hungry), 1u);
    hero.RestoreFood(1);
    EXPECT_EQ(hero.m_Food, 901u);
    // Eating nothing must be harmless; the 5000 after it lift 901 to 5901, well clear of hunger.
    hero.RestoreFood(0);
    hero.RestoreFood(5000);
    EXPECT_FALSE(hero.m_States.IsState(ST_HUNGRY));

    // The last unit of food kills.
    hero.m_Food = 1;
    game.m_Log.clear();
    EXPECT_THROW(hero.DigestFood(1), CHeroDeath);
    EXPECT_EQ(hero.m_HP, 0);
    EXPECT_EQ(game.m_StatDetails.reason, DR_HUNGER);
    // The exhaustion message is the first line logged, ahead of anything the death itself may add.
    EXPECT_EQ(game.m_Log.front(), std::make_pair(std::wstring(L"STR_GAME_MSG_EXHAUSTED"), LMT_DANGER));
}

// Strain covers energy below 1000: 1004 - 5 = 999 starts it and exactly 1000 ends it. The second
// loss, to 994, finds the state already there and logs nothing new.
TEST(CHeroTurnTest, EnergyStrainAndExhaustion)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    hero.m_Energy = 1004;
    hero.LoseEnergy(5);
    EXPECT_EQ(hero.m_Energy, 999u);
    EXPECT_TRUE(hero.m_States.IsState(ST_STRAINED));
    EXPECT_EQ(game.Logged(L"STR_GAME_MSG_STRAINED"), 1u);
    hero.LoseEnergy(5);
    EXPECT_EQ(game.Logged(L"STR_GAME_MSG_STRAINED"), 1u);
    hero.RestoreEnergy(5);
    EXPECT_TRUE(hero.m_States.IsState(ST_STRAINED));
    hero.RestoreEnergy(1);
    EXPECT_FALSE(hero.m_States.IsState(ST_STRAINED));
    // The sum has to be limited without wrapping round. In 32 bits 1000 + 0xFFFFFFFF would come
    // out as 999 and leave the hero strained.
    hero.RestoreEnergy(0xFFFFFFFF);
    EXPECT_EQ(hero.m_Energy, hero.m_MaxEnergy);

    hero.m_Focus = 3;
    // Losing more focus than there is stops at zero and, unlike running out of energy, does not
    // kill.
    hero.LoseFocus(5);
    EXPECT_EQ(hero.m_Focus, 0);
    hero.RestoreFocus(0xFFFF);
    EXPECT_EQ(hero.m_Focus, hero.m_MaxFocus);
    hero.m_HP = 1;
    hero.RestoreHP(0xFFFF);
    EXPECT_EQ(hero.m_HP, hero.m_MaxHP);

    hero.m_Energy = 5;
    // Reaching zero exactly is enough to die, and the energy is already stored as 0 when the
    // exception leaves.
    EXPECT_THROW(hero.LoseEnergy(5), CHeroDeath);
    EXPECT_EQ(hero.m_Energy, 0u);
    EXPECT_EQ(game.m_StatDetails.reason, DR_ENERGY);
}

// Poison keeps the share of its turns that the resistance lets through, rounded to nearest with
// halves up. At 90 percent, 5 turns give 0.5 and so 1, while 4 turns give 0.4 and so 0, which adds
// no state. A maximum of 0 lies below the minimum and leaves the length at the minimum, 0xFFFF,
// before scaling.
TEST(CHeroTurnTest, AddingStatesLogsTheBeginTextAndScalesPoison)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    const struct {
        uint8_t poisonRes;
        uint16_t min, max;
        bool added;
        uint16_t turns;
    } rows[] = {{50, 0xFFFF, 0, true, 32768}, {0, 0xFFFF, 0, true, 0xFFFF}, {100, 0xFFFF, 0, false, 0},
                {90, 4, 4, false, 0},         {90, 5, 5, true, 1},           {25, 20, 20, true, 15}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.poisonRes * 100 + row.min);
        hero.m_States.Empty();
        game.m_Log.clear();
        hero.m_PoisonRes = row.poisonRes;
        EXPECT_EQ(hero.AddState(ST_POISONED, false, row.min, row.max), row.added);
        // The begin text is logged once in each row, even where the resistance leaves no turns and
        // the state is refused.
        ASSERT_EQ(game.m_Log.size(), 1u);
        EXPECT_EQ(game.m_Log[0], std::make_pair(std::wstring(L"T2H"), LMT_WARNING));
        TStateInfo* entry = nullptr;
        if (row.added) {
            ASSERT_NE(hero.m_States.Find(ST_POISONED, &entry), NOSTATE);
            EXPECT_EQ(entry->Turns, row.turns);
        } else {
            EXPECT_FALSE(hero.m_States.IsState(ST_POISONED));
        }
    }
    // Silent states log nothing; an existing unstacked state is not added but still announced.
    game.m_Log.clear();
    EXPECT_TRUE(hero.AddState(ST_ORDER_WAIT, false, 3, 3));
    EXPECT_TRUE(game.m_Log.empty());
    EXPECT_TRUE(hero.AddState(ST_HASTED, false, 3, 3));
    EXPECT_FALSE(hero.AddState(ST_HASTED, false, 3, 3));
    EXPECT_EQ(game.Logged(L"T14H"), 2u);
    // Only one entry of the state exists, so a removal asking for 2 fails and takes nothing. The
    // next one, asking for 1, still finds it.
    EXPECT_FALSE(hero.RemoveState(ST_HASTED, 2));
    EXPECT_TRUE(hero.RemoveState(ST_HASTED, 1));
    EXPECT_FALSE(hero.RemoveState(ST_HASTED, 1));
}

// The number of turns is the time to sleep divided by the hero's period, rounded down. At DEX 10
// the period is 5, so an hour is 3600 / 5 = 720 turns. Morning is 6:00 and evening 19:00, each the
// next one to come: from 7:00 the morning is 23 hours off, and exactly at 6:00 nothing is left to
// sleep. At DEX 1 the last 100 seconds before evening give 100 / 11 = 9 turns.
TEST(CHeroTurnTest, RestingSleepsTheTurnsOfItsKind)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    bool restingInside = false;
    // The resting flag is up only while the hero sleeps, so it has to be read from inside the
    // call. Returning true reports a sleep that ran to its end.
    game.m_OnSleep = [&](uint32_t) {
        restingInside = hero.m_Resting;
        return true;
    };
    const struct {
        ERestType type;
        uint32_t dex;
        bool hasted;
        uint64_t time;
        uint32_t turns;
    } rows[] = {{REST_TURN, 10, false, 0, 1},
                {REST_HOUR, 10, false, 0, 720},
                {REST_DAY, 10, false, 0, 17280},
                {REST_DAY, 30, true, 0, 86400}, // more than 16 bits: the whole day is slept
                {REST_MORNING, 10, false, 6 * 3600, 0},
                {REST_MORNING, 10, false, 5 * 3600, 720},
                {REST_MORNING, 10, false, 86400 + 7 * 3600, 23 * 720},
                {REST_EVENING, 10, false, 20 * 3600, 23 * 720},
                {REST_EVENING, 1, false, 19 * 3600 - 100, 9},
                {static_cast<ERestType>(9), 10, false, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.turns);
        hero.SetAttr(ATTR_DEX, row.dex);
        hero.m_States.Empty();
        if (row.hasted)
            hero.m_States.Add(ST_HASTED, 5, false, 0);
        game.m_Time = row.time;
        game.m_Sleeps.clear();
        restingInside = false;
        const int refreshes = game.m_TimeRefreshes;
        hero.Rest(row.type);
        // Sleep is called once even for zero turns, as with an unknown kind or a morning that is
        // already here.
        ASSERT_EQ(game.m_Sleeps.size(), 1u);
        EXPECT_EQ(game.m_Sleeps[0], row.turns);
        EXPECT_TRUE(restingInside);
        EXPECT_FALSE(hero.m_Resting);
        EXPECT_EQ(game.m_TimeRefreshes, refreshes + 1);
    }
}

// Asking opens the rest window (1038) with the address of the kind as its data and rests for the
// kind it writes; a window closed without a choice, or a game ending meanwhile, rests nothing.
TEST(CHeroTurnTest, AskingRestsForTheKindTheRestWindowChose)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    hero.SetAttr(ATTR_DEX, 10); // period 5
    const struct {
        const char* name;
        ERestType chosen;
        bool exiting;
        std::vector<uint32_t> sleeps;
    } rows[] = {
        {"one hour", REST_HOUR, false, {720}},
        {"a day", REST_DAY, false, {86400 / 5}},
        {"until 19:00 from 18:00", REST_EVENING, false, {720}},
        {"closed without a choice", REST_ASK, false, {}},
        {"the game ends while the window is open", REST_HOUR, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        game.m_Time = 18 * 3600;
        game.m_Sleeps.clear();
        game.m_Windows.clear();
        // The last row leaves the game in GS_EXITING, so the state is set again for each row.
        game.m_State = GS_PLAYING;
        game.m_OnWindow = [&](int id, int, void* data) {
            if (id == 1038 && data) {
                // The window receives REST_ASK and may leave it unchanged, which is how closing
                // without a choice is told apart.
                EXPECT_EQ(REST_ASK, *static_cast<ERestType*>(data));
                *static_cast<ERestType*>(data) = row.chosen;
            }
            if (row.exiting)
                game.m_State = GS_EXITING;
            return 0;
        };
        hero.Rest(REST_ASK);
        ASSERT_EQ(1u, game.m_Windows.size());
        EXPECT_EQ(1038, game.m_Windows[0].first);
        EXPECT_EQ(row.sleeps, game.m_Sleeps);
        EXPECT_FALSE(hero.m_Resting);
    }
    // The hook refers to the row of the loop, which no longer exists here.
    game.m_OnWindow = nullptr;
}

TEST(CHeroTurnTest, NoRestNextToAHostileCreatureButWaitingATurn)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    // A creature that is not hostile does not prevent the rest.
    game.AddCreature(0, 4, 4, false);
    hero.Rest(REST_HOUR);
    EXPECT_EQ(game.m_Sleeps.size(), 1u);

    CMonster& wolf = game.AddCreature(0, 5, 5, true);
    game.m_Sleeps.clear();
    for (ERestType type : {REST_ASK, REST_HOUR, REST_DAY, REST_HEALED, REST_MORNING, REST_EVENING})
        hero.Rest(type);
    EXPECT_TRUE(game.m_Sleeps.empty());
    EXPECT_EQ(game.Logged(L"STR_GAME_MSG_CANT_REST"), 6u);
    // Waiting one turn is allowed beside an enemy, since otherwise the hero could not pass his
    // turn in a fight.
    hero.Rest(REST_TURN);
    EXPECT_EQ(game.m_Sleeps, std::vector<uint32_t>{1});

    wolf.m_HP = 0; // a dead enemy does not keep the hero awake
    hero.Rest(REST_HOUR);
    EXPECT_EQ(game.m_Sleeps.size(), 2u);
}

// Each sleep lasts as many turns as hit points are missing, and the rest goes on until the hero is
// full or a sleep is cut short. From 10 of 35 the first sleep is 25 turns; if it heals only 10,
// the next is 35 - 20 = 15.
TEST(CHeroTurnTest, RestingUntilHealed)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    const struct {
        const char* name;
        std::vector<uint16_t> healPerSleep; // HP gained in each sleep
        std::vector<bool> completes;        // whether each sleep ran all its turns
        std::vector<uint32_t> sleeps;
        uint16_t hpAfter;
    } rows[] = {
        {"healed in one sleep", {25}, {true}, {25}, 35},
        {"slept again after a full sleep", {10, 15}, {true, true}, {25, 15}, 35},
        {"an interrupted sleep ends the rest", {3, 10}, {false, true}, {25}, 13},
        {"already healed", {}, {}, {}, 35},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(hero.m_MaxHP, 35);
        hero.m_HP = row.sleeps.empty() ? 35 : 10;
        game.m_Sleeps.clear();
        size_t call = 0;
        game.m_OnSleep = [&](uint32_t) {
            EXPECT_TRUE(hero.m_Resting);
            hero.RestoreHP(row.healPerSleep.at(call));
            // The index moves on only after both lists were read. A sleep beyond those in the row
            // makes at() throw, so an extra sleep cannot go unnoticed.
            return static_cast<bool>(row.completes.at(call++));
        };
        hero.Rest(REST_HEALED);
        EXPECT_EQ(game.m_Sleeps, row.sleeps);
        EXPECT_EQ(hero.m_HP, row.hpAfter);
        EXPECT_FALSE(hero.m_Resting);
    }

    // A death inside the sleep leaves the hero not resting.
    hero.m_HP = 10;
    // The flag must be cleared on the way out of an exception too, both in the repeated rest until
    // healed and in a rest of fixed length.
    game.m_OnSleep = [&](uint32_t) -> bool { throw CHeroDeath(); };
    EXPECT_THROW(hero.Rest(REST_HEALED), CHeroDeath);
    EXPECT_FALSE(hero.m_Resting);
    EXPECT_THROW(hero.Rest(REST_HOUR), CHeroDeath);
    EXPECT_FALSE(hero.m_Resting);
}

TEST(CHeroTurnTest, SearchNeedsTheTrapsSkill)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    hero.Search();
    EXPECT_EQ(game.Logged(L"STR_SEARCH_FAIL"), 1u);
    hero.m_Skills[SKILL_TRAPS].m_Level = 1;
    hero.Search();
    // The count stays at 1 from the first search, so the second, with the skill at level 1, logged
    // no failure.
    EXPECT_EQ(game.Logged(L"STR_SEARCH_FAIL"), 1u);
    EXPECT_EQ(hero.GetFOVRadius(), 3);
}

} // namespace
