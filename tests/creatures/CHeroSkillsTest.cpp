/*
 * Exercises how a hero's skills and spells gain and lose levels, how ids and names are checked,
 * and how first aid trains through the same entries. The tests write table entries directly as
 * {level, experience, idle turns}, call UseSkill, AdvanceSkillLevel or TrySkill, and read the
 * effects back from the entries and from the log and tool tips gathered by the context. Where an
 * amount is random, the generator is reset to the same seed before the prediction and again before
 * the call, so both see the same draw.
 */
#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/HeroTestSupport.h"

namespace {

using creature_test::Store;
using hero_test::CHeroContext;

// Skills and spells share one 16-bit id range: a spell's id is its table index plus SpellBase, so
// Spell(1) reaches m_Spells[1]. Quick slots hold the bare index instead, without the base.
constexpr uint16_t Spell(unsigned n)
{
    return static_cast<uint16_t>(CHero::SpellBase + n);
}

TEST(CHeroSkillsTest, TrainingRaisesTheLevelWhenTheExperienceIsReached)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    // Level 3 of a slow skill needs trunc(1.25^3 x 3 + 10) = 15.
    hero.m_Skills[12].m_Level = 3;
    hero.m_Skills[12].m_Idle = 40;
    hero.UseSkill(12, 10);
    EXPECT_EQ(hero.m_Skills[12].m_Level, 3);
    EXPECT_EQ(hero.m_Skills[12].m_XP, 10u);
    EXPECT_EQ(hero.m_Skills[12].m_Idle, 0u);
    EXPECT_TRUE(game.m_Log.empty());
    hero.UseSkill(12, 9);
    EXPECT_EQ(hero.m_Skills[12].m_Level, 4);
    EXPECT_EQ(hero.m_Skills[12].m_XP, 0u); // the surplus is not carried over
    ASSERT_EQ(game.m_Log.size(), 1u);
    EXPECT_EQ(game.m_Log[0], std::make_pair(std::wstring(L"STR_OTHER_SKILL_LEVEL skill 12"), LMT_INFO));

    // No experience given: Rand(1, 5).
    for (int32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        hero.m_Skills[13] = {50, 0, 0};
        qv::CRnd::Reset(seed);
        const uint32_t xp = static_cast<uint32_t>(qv::CRnd::Rand(1, 5));
        // The second reset makes UseSkill draw the number just predicted; this holds only while
        // the experience is the first draw it takes.
        qv::CRnd::Reset(seed);
        hero.UseSkill(13, 0);
        EXPECT_EQ(hero.m_Skills[13].m_XP, xp);
    }

    // Unlearned skills stay as they are, idle count included; the pending idle turns are applied.
    hero.m_Skills[20] = {0, 3, 70};
    hero.m_Skills[21] = {2, 0, 5};
    // Entry 21 is known and goes from 5 to 5 + 4 = 9 although another skill is used; entry 20, at
    // level 0, keeps its 70.
    hero.m_PendingIdle = 4;
    hero.UseSkill(20, 10);
    EXPECT_EQ(hero.m_Skills[20].m_XP, 3u);
    EXPECT_EQ(hero.m_Skills[20].m_Idle, 70u);
    EXPECT_EQ(hero.m_Skills[21].m_Idle, 9u);

    // At the top the experience only gathers, up to the 32-bit limit.
    hero.m_Skills[22] = {100, 0xFFFFFFF0u, 0};
    // A plain 32-bit sum would wrap round to 0xF0, so the addition has to stop at the limit.
    hero.UseSkill(22, 0x100);
    EXPECT_EQ(hero.m_Skills[22].m_Level, 100);
    EXPECT_EQ(hero.m_Skills[22].m_XP, 0xFFFFFFFFu);

    // The unnamed weapon skill 0 rises without a message: it has no name to announce.
    game.m_Log.clear();
    hero.m_Skills[0] = {5, 0, 0};
    hero.UseSkill(0, hero.NeededXP(0));
    EXPECT_EQ(hero.m_Skills[0].m_Level, 6);
    EXPECT_TRUE(game.m_Log.empty());
}

TEST(CHeroSkillsTest, LevelChanges)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    // The new level is clamped to 0..100: 40 + 150 ends at 100 and 3 - 5 at 0. The text follows
    // the level reached, so 5 - 4 = 1 is announced with the learn message just like 0 + 1. A rise
    // from 100 leaves the entry alone, yet a change by 0 there still logs and clears.
    const struct {
        uint8_t level;
        int delta;
        bool quiet;
        uint8_t after;
        const wchar_t* message; // null: nothing logged, experience and idle count kept
    } rows[] = {{40, 150, false, 100, L"STR_OTHER_SKILL_LEVEL skill 15"},
                {100, 1, false, 100, nullptr},
                {100, 0, false, 100, L"STR_OTHER_SKILL_LEVEL skill 15"},
                {3, -5, false, 0, L"STR_OTHER_SKILL_LEVEL skill 15"},
                {5, -4, false, 1, L"STR_OTHER_SKILL_LEARN skill 15"},
                {0, 1, false, 1, L"STR_OTHER_SKILL_LEARN skill 15"},
                {3, -5, true, 0, nullptr},
                {7, 2, true, 9, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level * 1000 + row.delta);
        hero.m_Skills[15] = {row.level, 8, 9};
        game.m_Log.clear();
        hero.AdvanceSkillLevel(15, row.delta, row.quiet);
        EXPECT_EQ(hero.m_Skills[15].m_Level, row.after);
        if (row.message) {
            EXPECT_EQ(game.m_Log, (std::vector<std::pair<std::wstring, ELogMsgType>>{{row.message, LMT_INFO}}));
            EXPECT_EQ(hero.m_Skills[15].m_XP, 0u);
            EXPECT_EQ(hero.m_Skills[15].m_Idle, 0u);
        } else {
            EXPECT_TRUE(game.m_Log.empty());
            EXPECT_EQ(hero.m_Skills[15].m_XP, 8u);
            EXPECT_EQ(hero.m_Skills[15].m_Idle, 9u);
        }
    }
    // Skills beyond the named ones change without an announcement.
    hero.m_Skills[40] = {2, 8, 9};
    game.m_Log.clear();
    // Having no name suppresses only the message: the experience is cleared as for a named skill,
    // unlike in a quiet change, which keeps it.
    hero.AdvanceSkillLevel(40, 1, false);
    EXPECT_EQ(hero.m_Skills[40].m_Level, 3);
    EXPECT_EQ(hero.m_Skills[40].m_XP, 0u);
    EXPECT_TRUE(game.m_Log.empty());
}

TEST(CHeroSkillsTest, IdsOutsideTheTablesAreIgnored)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    const creature_test::Bytes before = Store(hero);
    // The first id past the skills, the last below the spells, the first past the spells and the
    // largest 16-bit value.
    for (uint16_t id : {uint16_t(100), uint16_t(49999), Spell(100), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(id);
        hero.UseSkill(id, 5);
        hero.AdvanceSkillLevel(id, 3, false);
        hero.TrySkill(id);
    }
    EXPECT_EQ(Store(hero), before);
    EXPECT_TRUE(game.m_Log.empty());
}

TEST(CHeroSkillsTest, SpellsTakeAndLeaveQuickSlots)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    // Learning announces the spell; slot 0 is taken, so the spell goes into slot 1.
    hero.m_QuickSpells[0] = 7;
    hero.AdvanceSkillLevel(Spell(1), 1, false);
    EXPECT_EQ(hero.m_Spells[1].m_Level, 1);
    EXPECT_EQ(game.Logged(L"STR_OTHER_SPELL_LEARN frost"), 1u);
    EXPECT_EQ(hero.m_QuickSpells[1], 1);
    // Tool tip ids run from 65 for slot 0, so slot 1 is 66. The exact map also shows that slot 0
    // was not rewritten.
    EXPECT_EQ(game.m_ToolTips, (std::map<int, std::wstring>{{66, L"frost"}}));

    // Training to the next level is silent; the slot stays.
    hero.m_Spells[1].m_Level = 3;
    // A spell at level 3 needs 10 x 3 = 30 points, so this is just enough.
    hero.UseSkill(Spell(1), 30);
    EXPECT_EQ(hero.m_Spells[1].m_Level, 4);
    EXPECT_EQ(hero.m_Spells[1].m_XP, 0u);
    EXPECT_EQ(game.m_Log.size(), 1u);
    EXPECT_EQ(hero.m_QuickSpells[2], CHero::NoSpell);

    // A known spell taken out of the slots returns to the first empty one when it rises.
    hero.m_QuickSpells[1] = CHero::NoSpell;
    hero.AdvanceSkillLevel(Spell(1), 1, true);
    EXPECT_EQ(hero.m_QuickSpells[1], 1);

    // Down to 0 the slot and its tool tip are emptied.
    hero.AdvanceSkillLevel(Spell(1), -10, false);
    EXPECT_EQ(hero.m_Spells[1].m_Level, 0);
    EXPECT_EQ(hero.m_QuickSpells[1], CHero::NoSpell);
    EXPECT_EQ(game.m_ToolTips[66], L"");

    // With every slot taken a new spell gets none; the announcement depends on the old level only.
    for (uint16_t& slot : hero.m_QuickSpells)
        slot = 9;
    game.m_Log.clear();
    hero.AdvanceSkillLevel(Spell(2), -1, false);
    EXPECT_EQ(hero.m_Spells[2].m_Level, 0);
    EXPECT_EQ(game.Logged(L"STR_OTHER_SPELL_LEARN mend"), 1u);
    hero.AdvanceSkillLevel(Spell(2), 1, false);
    EXPECT_EQ(hero.m_Spells[2].m_Level, 1);
    EXPECT_EQ(std::count(hero.m_QuickSpells, hero.m_QuickSpells + 4, 9), 4);

    // At the top a rise changes nothing at all.
    hero.m_Spells[0] = {100, 12, 13};
    // The call returns before the experience is cleared, which would otherwise have turned 12 into
    // 0.
    hero.AdvanceSkillLevel(Spell(0), 1, false);
    EXPECT_EQ(hero.m_Spells[0].m_XP, 12u);
}

TEST(CHeroSkillsTest, FirstAidTendsBleedingBeforePoison)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    // The bleeding rows fit a cut of turns x level / 100 and the poison rows half of that,
    // truncated but at least 1: at level 50, 100 bleeding turns lose 50; at level 100, 3 poison
    // turns lose 1, while at level 1 either loses 1. A cut to 0 turns gives the stopped message.
    // One use tends one state, so 20 turns of poison stay when bleeding is treated.
    const struct {
        uint8_t level;
        uint16_t bleeding, poison; // 0: none
        uint16_t bleedingAfter, poisonAfter;
        const wchar_t* message;
    } rows[] = {{1, 12, 0, 11, 0, L"STR_FIRSTAID_REDUCED_BLEEDING"},
                {50, 100, 0, 50, 0, L"STR_FIRSTAID_REDUCED_BLEEDING"},
                {100, 40, 0, 0, 0, L"STR_FIRSTAID_STOPPED_BLEEDING"},
                {1, 1, 0, 0, 0, L"STR_FIRSTAID_STOPPED_BLEEDING"},
                {100, 30, 20, 0, 20, L"STR_FIRSTAID_STOPPED_BLEEDING"},
                {1, 0, 1, 0, 0, L"STR_FIRSTAID_STOPPED_POISONING"},
                {100, 0, 2, 0, 1, L"STR_FIRSTAID_REDUCED_POISONING"},
                {100, 0, 3, 0, 2, L"STR_FIRSTAID_REDUCED_POISONING"},
                {100, 0, 100, 0, 50, L"STR_FIRSTAID_REDUCED_POISONING"},
                {1, 0, 100, 0, 99, L"STR_FIRSTAID_REDUCED_POISONING"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level * 100000 + row.bleeding * 1000 + row.poison);
        hero.m_States.Empty();
        if (row.bleeding)
            hero.m_States.Add(ST_BLEEDING, row.bleeding, false, 0);
        if (row.poison)
            hero.m_States.Add(ST_POISONED, row.poison, false, 0);
        // With no experience gathered the wait between uses does not apply, so each row can treat
        // at once with an idle count of 0.
        hero.m_Skills[SKILL_FIRSTAID] = {row.level, 0, 0};
        game.m_Log.clear();
        qv::CRnd::Reset(2);
        const uint32_t xp = static_cast<uint32_t>(qv::CRnd::Rand(1, 3));
        qv::CRnd::Reset(2);
        hero.TrySkill(SKILL_FIRSTAID);
        TStateInfo* entry = nullptr;
        EXPECT_EQ(hero.m_States.Find(ST_BLEEDING, &entry) == NOSTATE ? 0 : entry->Turns, row.bleedingAfter);
        EXPECT_EQ(hero.m_States.Find(ST_POISONED, &entry) == NOSTATE ? 0 : entry->Turns, row.poisonAfter);
        EXPECT_EQ(game.m_Log.front(), std::make_pair(std::wstring(row.message), LMT_INFO));
        if (row.level < 100) {
            EXPECT_EQ(hero.m_Skills[SKILL_FIRSTAID].m_XP, xp);
        }
    }

    // Nothing to tend: no experience.
    hero.m_States.Empty();
    hero.m_Skills[SKILL_FIRSTAID] = {10, 0, 0};
    game.m_Log.clear();
    hero.TrySkill(SKILL_FIRSTAID);
    EXPECT_EQ(game.Logged(L"STR_FIRSTAID_NOPOINT"), 1u);
    EXPECT_EQ(hero.m_Skills[SKILL_FIRSTAID].m_XP, 0u);
}

TEST(CHeroSkillsTest, FirstAidNeedsSixtyTurnsBetweenUses)
{
    CHeroContext game;
    CHero& hero = game.Hero();
    hero.m_Skills[SKILL_FIRSTAID] = {30, 0, 0};
    // 500 turns outlast the uses below; if the bleeding ended, entry 0 would no longer be there to
    // read.
    hero.m_States.Add(ST_BLEEDING, 500, false, 0);
    hero.TrySkill(SKILL_FIRSTAID);
    // The wait is enforced only once experience has been gathered, so the refusal below depends on
    // this.
    ASSERT_NE(hero.m_Skills[SKILL_FIRSTAID].m_XP, 0u);
    const uint16_t left = hero.m_States.GetState(0).Turns;

    hero.m_Skills[SKILL_FIRSTAID].m_Idle = 59;
    hero.TrySkill(SKILL_FIRSTAID);
    EXPECT_EQ(game.Logged(L"STR_OTHER_SKILL_USED_TOO_OFTEN"), 1u);
    EXPECT_EQ(hero.m_States.GetState(0).Turns, left);

    hero.m_Skills[SKILL_FIRSTAID].m_Idle = 60;
    hero.TrySkill(SKILL_FIRSTAID);
    EXPECT_LT(hero.m_States.GetState(0).Turns, left);

    // A use that raised the level leaves the experience at 0: the next use may follow at once.
    hero.m_Skills[SKILL_FIRSTAID] = {1, 10, 60};
    hero.TrySkill(SKILL_FIRSTAID);
    // Level 1 needs 11 points, and 10 plus at least 1 reaches them whatever is drawn.
    ASSERT_EQ(hero.m_Skills[SKILL_FIRSTAID].m_Level, 2);
    hero.TrySkill(SKILL_FIRSTAID);
    EXPECT_EQ(game.Logged(L"STR_OTHER_SKILL_USED_TOO_OFTEN"), 1u);
}

TEST(CHeroSkillsTest, SkillNames)
{
    CHeroContext game;
    EXPECT_EQ(game.GetSkillName(1, false), L"skill 1");
    EXPECT_EQ(game.GetSkillName(3, false), L"skill 3");
    EXPECT_EQ(game.GetSkillName(27, false), L"skill 27");
    // 0 names no skill: the text before the names is refused as 28 is.
    EXPECT_THROW(game.GetSkillName(0, false), qv::CException);
    EXPECT_THROW(game.GetSkillName(28, false), qv::CException);
    EXPECT_THROW(game.GetSkillName(29, true), qv::CException);
    EXPECT_THROW(game.GetSkillName(0, true), qv::CException);
    try {
        game.GetSkillName(28, true);
        ADD_FAILURE();
    } catch (const qv::CException& error) {
        EXPECT_EQ(error.GetShortMessage(), L"Invalid Skill ID (28)");
    }
    // A valid id without a script name gives an empty text, not an exception. Names are stored
    // from id 1, so id 2 reads the second entry.
    EXPECT_EQ(game.GetSkillName(2, true), L"");
    game.m_ScriptSkillNames = {L"Bron boczna", L"Miecze"};
    EXPECT_EQ(game.GetSkillName(2, true), L"Miecze");
    EXPECT_EQ(game.GetSkillName(3, true), L"");
}

} // namespace
