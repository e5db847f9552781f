/*
 * Exercises a single monster apart from its turns: creation from type data, names, states and
 * their messages, attitude to the hero, speed, healing and the stored byte form. Where type data,
 * texts or the log matter, a CCreatureContext is declared before the monster; some tests alter its
 * tables to reach edge cases and read back what was logged. Store turns a monster into bytes and
 * Restore reads them back, reporting true on failure. Fields outside the stored form, such as the
 * path, need checks of their own.
 */
#include <gtest/gtest.h>

#include "common/CreatureTestSupport.h"
#include "QVLib/CException.h"
#include "creatures/CModuleTestMonster.h"
#include "creatures/CreatureText.h"
#include "creatures/CMonster.h"

#include <sstream>

namespace {

using namespace creature_test;
using Ids = std::vector<uint32_t>;

TEST(CMonsterTest, ConstructedMonsterHasNoType)
{
    CMonster m;
    EXPECT_EQ(m.m_Pos, qv::CPoint(1, 1));
    // Type 0 is also valid for Create, so m_MonType alone cannot tell a fresh monster from a
    // created one; m_HP and m_Present can.
    EXPECT_EQ(m.m_MonType, 0);
    EXPECT_EQ(m.m_HP, 0);
    EXPECT_EQ(m.m_Present, 0);
    EXPECT_EQ(m.Class(), CLASS_MONSTER);
    EXPECT_EQ(m.m_States.GetOwner(), static_cast<IStateOwner*>(&m));
}

TEST(CMonsterTest, CreateTakesTheTypeAndKeepsStatesAndId)
{
    CCreatureContext context;
    CMonster m;
    // Create must keep the id, local index, turn count and states, but clear the path, both lists
    // and the mode. All get other values first, or a wrong reset would not show.
    m.m_ID = 0x00040002;
    m.m_LocalIndex = 2;
    m.m_TurnCount = 9;
    m.m_States.Add(ST_BURNING, 4, false, 0);
    m.AddFriend(5);
    m.AddEnemy(0xFFFF);
    m.m_Path.push(qv::CPoint(3, 3));
    m.m_HasPath = 1;
    m.m_Activity = AI_LOST;

    m.Create(0, 7, 8);
    EXPECT_EQ(m.m_MonType, 0);
    EXPECT_EQ(m.m_Pos, qv::CPoint(7, 8));
    EXPECT_EQ(m.m_HP, 30);
    EXPECT_EQ(m.m_DmgMin, 2);
    EXPECT_EQ(m.m_DmgMax, 6);
    EXPECT_EQ(m.m_ResNormal, 10);
    EXPECT_EQ(m.m_ResFire, 20);
    EXPECT_EQ(m.m_ResCold, 30);
    EXPECT_EQ(m.m_ResMagic, 40);
    EXPECT_EQ(m.m_ToHit, 50);
    EXPECT_EQ(m.m_Present, 1);
    EXPECT_EQ(m.m_Activity, AI_IDLE);
    EXPECT_TRUE(m.m_Path.empty());
    EXPECT_EQ(m.m_HasPath, 0);
    EXPECT_TRUE(m.m_Friends.empty());
    EXPECT_TRUE(m.m_Enemies.empty());
    EXPECT_EQ(m.m_ID, 0x00040002u);
    EXPECT_EQ(m.m_LocalIndex, 2);
    EXPECT_EQ(m.m_TurnCount, 9);
    EXPECT_TRUE(m.m_States.IsState(ST_BURNING));

    // Type 3 is refused with the earlier type and position still in place, so the type has to be
    // checked before these are written.
    EXPECT_THROW(m.Create(3, 0, 0), qv::CException);
    EXPECT_EQ(m.m_MonType, 0);
    EXPECT_EQ(m.m_Pos, qv::CPoint(7, 8));
}

TEST(CMonsterTest, NamesByCase)
{
    CCreatureContext context;
    CMonster m;
    m.Create(0, 0, 0);
    const struct {
        // An int, so that 6 and -1, which name no case, can go through the cast; both give an
        // empty name.
        int grammarCase;
        const wchar_t* plain;
        const wchar_t* capital;
    } rows[] = {
        {CASE_NA, L"wolf", L"Wolf"},       {CASE_M, L"wolf", L"Wolf"},         {CASE_D, L"wolfa", L"Wolfa"},
        {CASE_B, L"wolfb", L"Wolfb"},      {CASE_MD, L"wolvesd", L"Wolvesd"}, {CASE_MM, L"wolves", L"Wolves"},
        {6, L"", L""},                     {-1, L"", L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.grammarCase);
        EXPECT_EQ(m.GetStatName(static_cast<EGrammarCase>(row.grammarCase), false), row.plain);
        EXPECT_EQ(m.GetStatName(static_cast<EGrammarCase>(row.grammarCase), true), row.capital);
    }
    // The change comes after Create and is still seen, so names are looked up at each call. An
    // empty name has no first letter to capitalise and must come back empty.
    context.m_Info.monsters[0].named.clear();
    EXPECT_EQ(m.GetStatName(CASE_D, true), L"");
}

TEST(CMonsterTest, ModuleTestPasses)
{
    CCreatureContext context;
    std::wostringstream out;
    CModuleTestMonster test(&out);
    test.Run();
    EXPECT_EQ(test.GetNumFailed(), 0);
    EXPECT_EQ(test.GetNumPassed(), 12);
    EXPECT_EQ(test.GetName(), "Monster");

    // A name of blanks only counts as empty, which makes two of the checks fail.
    context.m_Info.monsters[0].nameb = L"  ";
    CModuleTestMonster failing(&out);
    failing.Run();
    EXPECT_EQ(failing.GetNumFailed(), 2);
    const std::wstring text = out.str();
    EXPECT_NE(text.find(L"!is_string_empty (mon2->GetStatName (CASE_B, false))"), std::wstring::npos);
}

TEST(CMonsterTest, AddStateLogsTheCreatureMessageBelowType20)
{
    CCreatureContext context;
    CMonster m;
    m.Create(1, 0, 0);
    // The bool stands before the turns here, but after them in m_States.Add.
    EXPECT_TRUE(m.AddState(ST_DELIRIUM, false, 15, 0));
    ASSERT_EQ(context.m_Log.size(), 1u);
    EXPECT_EQ(context.m_Log[0].first, L"T5M Troll");
    EXPECT_EQ(context.m_Log[0].second, LMT_WARNING);
    // Without the flag a second add is refused and the 15 turns stay; with it, 15 + 5 = 20. The
    // refused call logs its message too, hence three entries for three calls.
    EXPECT_FALSE(m.AddState(ST_DELIRIUM, false, 15, 0));
    EXPECT_TRUE(m.AddState(ST_DELIRIUM, true, 5, 0));
    EXPECT_EQ(m.m_States.GetState(0).Turns, 20);
    EXPECT_EQ(context.m_Log.size(), 3u);

    EXPECT_TRUE(m.AddState(ST_SPELL_COOLDOWN, false, 10, 4));
    EXPECT_TRUE(m.AddState(ST_ATTACKING, false, 0xFFFF, 0));
    EXPECT_EQ(context.m_Log.size(), 3u);

    // RemoveState returns true only when the state ends: an absent state gives false, taking 5 of
    // 20 turns gives false and leaves 15, and taking those 15 gives true.
    EXPECT_FALSE(m.RemoveState(ST_HASTED, 1));
    EXPECT_FALSE(m.RemoveState(ST_DELIRIUM, 5));
    EXPECT_EQ(m.m_States.GetState(0).Turns, 15);
    EXPECT_TRUE(m.RemoveState(ST_DELIRIUM, 15));
    EXPECT_FALSE(m.m_States.IsState(ST_DELIRIUM));
}

TEST(CMonsterTest, MessageTextsAreNotFormats)
{
    CCreatureContext context;
    CMonster m;
    m.Create(0, 0, 0);
    const int anchor = context.m_Strings.GetIntID(L"STR_GAME_STATE_BEGIN");
    // Type 1 starts right after the anchor, so the creature text of type t is at anchor + 3 * (t -
    // 1) + 2. For type 4 that is anchor + 11, between the hero text at + 10 and the name at + 12.
    context.m_Strings.GetStrings()[anchor + 3 * ST_BURNING - 1] = L"%d %s %s 100%% %n";
    m.AddState(ST_BURNING, false, 3, 0);
    ASSERT_EQ(context.m_Log.size(), 1u);
    // Only the first %s takes the name, and %% shrinks to %. A printf function would read
    // arguments nobody passed for %d, the second %s and %n.
    EXPECT_EQ(context.m_Log[0].first, L"%d Wolf %s 100% %n");

    // The three texts of a state type follow the anchor in the order hero, creature, name.
    EXPECT_EQ(StateMessage(ST_FROZEN, StateMessageKind::Hero), L"T4H");
    EXPECT_EQ(StateMessage(ST_FROZEN, StateMessageKind::Creature), L"T4M %s");
    EXPECT_EQ(StateMessage(ST_ENERGY_DRAIN, StateMessageKind::Name), L"T19N");
}

TEST(CMonsterTest, SetAttitudeMovesTheHero)
{
    CCreatureContext context;
    // The hero's id 0xFFFF leaves its old list and ends up in one list at most, while other ids
    // such as 3 stay. Only ATT_HOSTILE sets the mode. The value 7 names no attitude and works like
    // ATT_NEUTRAL.
    const struct {
        Ids friends, enemies;
        uint32_t activity;
        EAttitude attitude;
        Ids friendsAfter, enemiesAfter;
        uint32_t activityAfter;
    } rows[] = {
        {{0xFFFF}, {}, AI_IDLE, ATT_HOSTILE, {}, {0xFFFF}, AI_ATTACK},
        {{}, {3, 0xFFFF}, AI_FLEE, ATT_FRIENDLY, {0xFFFF}, {3}, AI_FLEE},
        {{}, {0xFFFF}, AI_FLEE, ATT_NEUTRAL, {}, {}, AI_FLEE},
        {{0xFFFF}, {}, AI_FLEE, ATT_NEUTRAL, {}, {}, AI_FLEE},
        {{0xFFFF}, {}, AI_FLEE, ATT_FRIENDLY, {0xFFFF}, {}, AI_FLEE},
        {{}, {0xFFFF}, AI_FLEE, ATT_HOSTILE, {}, {0xFFFF}, AI_ATTACK},
        {{}, {}, AI_FLEE, ATT_FRIENDLY, {0xFFFF}, {}, AI_FLEE},
        {{0xFFFF}, {}, AI_FLEE, static_cast<EAttitude>(7), {}, {}, AI_FLEE},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE(i);
        CMonster m;
        m.m_Friends = rows[i].friends;
        m.m_Enemies = rows[i].enemies;
        m.m_Activity = rows[i].activity;
        m.SetAttitude(rows[i].attitude);
        EXPECT_EQ(m.m_Friends, rows[i].friendsAfter);
        EXPECT_EQ(m.m_Enemies, rows[i].enemiesAfter);
        EXPECT_EQ(m.m_Activity, rows[i].activityAfter);
    }
}

TEST(CMonsterTest, SpeedFromDexterityAndStates)
{
    CCreatureContext context;
    // Haste multiplies the speed by 1.5 and slowness halves it. Both apply together, so 40 becomes
    // 60 and then 30.
    const struct {
        uint16_t type;
        bool hasted, slowed;
        uint16_t speed;
    } rows[] = {
        {0, false, false, 40}, {0, false, true, 20}, {0, true, true, 30}, {0, true, false, 60},
        {1, false, false, 100}, {1, true, false, 150}, {1, false, true, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << row.hasted << row.slowed);
        CMonster m;
        m.Create(row.type, 0, 0);
        if (row.hasted)
            m.m_States.Add(ST_HASTED, 5, false, 0);
        if (row.slowed)
            m.m_States.Add(ST_SLOWED, 5, false, 0);
        EXPECT_EQ(m.GetSpeed(), row.speed);
    }
    // The result is cut to 16 bits: 5 * 65535 + 40 = 327715, of which the low 16 bits are 35.
    context.m_Info.monsters[0].dexterity = 0xFFFF;
    CMonster fast;
    fast.Create(0, 0, 0);
    EXPECT_EQ(fast.GetSpeed(), static_cast<uint16_t>(5u * 0xFFFFu + 40u));
}

TEST(CMonsterTest, RestoreHPStopsAtTheTypeHitPoints)
{
    CCreatureContext context;
    CMonster m;
    m.Create(0, 0, 0);
    m.m_HP = 10;
    m.RestoreHP(5, nullptr);
    EXPECT_EQ(m.m_HP, 15);
    // In 32 bits 15 + 0xFFFFFFFF wraps to 14, which is under the limit of 30 and would lower the
    // hit points instead of filling them.
    m.RestoreHP(0xFFFFFFFFu, nullptr);
    EXPECT_EQ(m.m_HP, 30);
    m.m_HP = 1;
    m.RestoreHP(100000, nullptr);
    EXPECT_EQ(m.m_HP, 30);
}

TEST(CMonsterTest, StateHooks)
{
    CMonster m;
    TStateInfo burning{ST_BURNING, 3, 0};
    TStateInfo bleeding{ST_BLEEDING, 3, 0};
    IStateOwner& owner = m;
    owner.OnReceiveState(burning);
    EXPECT_EQ(m.m_JustBled, 0);
    owner.OnReceiveState(bleeding);
    EXPECT_EQ(m.m_JustBled, 1);
    // Losing the state does not clear m_JustBled; loading a monster does, as the round trip below
    // shows.
    owner.OnLoseState(bleeding);
    EXPECT_EQ(m.m_JustBled, 1);
}

TEST(CMonsterTest, StoredFormRoundTrip)
{
    CCreatureContext context;
    CMonster m;
    m.Create(1, 300, 2);
    // The fields get values that differ, so that swapped fields or a wrong byte order show up. The
    // coordinates -2 and 70000 need the full 32 bits.
    m.m_Reserved0 = 0xAB;
    m.m_LocalIndex = 0x0102;
    m.m_BlockedSteps = 0x03040506;
    m.m_Pos.Set(-2, 70000);
    m.m_Reserved1 = 0x1111;
    m.m_TurnCount = 0x2222;
    m.m_Reserved2 = 0x3333;
    m.m_Activity = AI_LOST;
    m.m_TargetDist = 0x0A0B0C0D;
    m.m_ID = 0x00070001;
    m.AddEnemy(0xFFFF);
    m.m_States.Add(ST_FROZEN, 4, false, 0);
    m.m_JustBled = 1;
    const Bytes b = Store(m);
    // 43 bytes of fixed fields, then 4 for the state count and 8 for the state, then two list
    // counts, one enemy and the id at 4 bytes each.
    ASSERT_EQ(b.size(), 43u + 12u + 16u);
    EXPECT_EQ(b[0], 0xAB);
    EXPECT_EQ(GetU16(b, 1), 1);
    EXPECT_EQ(GetU16(b, 3), 80);
    EXPECT_EQ(GetU16(b, 9), 0x0102);
    EXPECT_EQ(GetU32(b, 11), 0x03040506u);
    EXPECT_EQ(GetU32(b, 15), 0xFFFFFFFEu);
    EXPECT_EQ(GetU32(b, 19), 70000u);
    EXPECT_EQ(b[23], 0);
    EXPECT_EQ(b[27], 50);
    EXPECT_EQ(GetU16(b, 28), 0x1111);
    EXPECT_EQ(GetU16(b, 30), 0x2222);
    EXPECT_EQ(GetU16(b, 32), 0x3333);
    EXPECT_EQ(b[34], 1);
    EXPECT_EQ(GetU32(b, 35), 100u);
    EXPECT_EQ(GetU32(b, 39), 0x0A0B0C0Du);
    EXPECT_EQ(GetU32(b, 43), 1u);   // one state
    EXPECT_EQ(GetU16(b, 47), ST_FROZEN);
    EXPECT_EQ(GetU32(b, 55), 0u);   // no friends
    EXPECT_EQ(GetU32(b, 59), 1u);   // one enemy
    EXPECT_EQ(GetU32(b, 63), 0xFFFFu);
    EXPECT_EQ(GetU32(b, 67), 0x00070001u);

    CMonster back;
    // These three are not in the stored form, so comparing bytes cannot reveal leftovers. Loading
    // has to clear them, even though m itself had m_JustBled set.
    back.m_Path.push(qv::CPoint(1, 1));
    back.m_HasPath = 1;
    back.m_JustBled = 1;
    EXPECT_FALSE(Restore(back, b));
    EXPECT_EQ(Store(back), b);
    EXPECT_EQ(back.m_States.GetOwner(), static_cast<IStateOwner*>(&back));
    EXPECT_TRUE(back.m_Path.empty());
    EXPECT_EQ(back.m_HasPath, 0);
    EXPECT_EQ(back.m_JustBled, 0);

    CMonster plain;
    EXPECT_EQ(Store(plain).size(), 43u + 4u + 12u);
}

TEST(CMonsterTest, TruncatedInputIsReported)
{
    CCreatureContext context;
    CMonster m;
    m.Create(0, 4, 5);
    m.m_States.Add(ST_FROZEN, 4, false, 0);
    m.AddFriend(9);
    const Bytes full = Store(m);
    // The cuts fall before and at the end of the 43 fixed bytes, inside the state (47 to 54),
    // inside the friend's id (59 to 62) and one byte short of the end.
    for (size_t cut : {size_t(0), size_t(42), size_t(43), size_t(50), size_t(60), full.size() - 1}) {
        SCOPED_TRACE(cut);
        CMonster back;
        EXPECT_TRUE(Restore(back, Bytes(full.begin(), full.begin() + cut)));
        // The fixed fields are taken over as a whole or not at all: 42 bytes leave m_HP at 0,
        // while 43 bring all of it although the call still reports failure.
        if (cut < 43)
            EXPECT_EQ(back.m_HP, 0);
        else
            EXPECT_EQ(back.m_HP, 30);
    }
}

TEST(CMonsterTest, AssignmentKeepsTheOwnStateOwner)
{
    CCreatureContext context;
    CMonster a;
    a.Create(1, 2, 3);
    a.m_States.Add(ST_RAGE, 5, false, 0);
    a.AddFriend(4);
    a.m_Path.push(qv::CPoint(2, 2));
    CMonster b;
    b = a;
    EXPECT_EQ(Store(b), Store(a));
    EXPECT_EQ(b.m_Path.size(), 1u);
    // A copied owner pointer would send the state hooks of b to a, and would dangle once a was
    // gone.
    EXPECT_EQ(b.m_States.GetOwner(), static_cast<IStateOwner*>(&b));
}

TEST(CMonsterTest, STLDebugPrintsTheLocalIndex)
{
    CMonster m;
    m.m_ID = 0x00090007;
    testing::internal::CaptureStdout();
    // The number is the low 16 bits of m_ID; the high half, 9, is left out.
    m.STLDebug();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0007\n");
}

} // namespace
