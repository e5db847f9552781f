/*
 * Checks the path of a hero's spell from AttemptCastSpell to its effect, and the upkeep of the
 * four quick slots. An unaimed spell runs through at once: focus is checked and taken, then
 * energy, then the effect follows. An aimed spell stops at a direction command on the map and is
 * paid for only when a click there is accepted. CCaster supplies the field, the pools and known
 * costs; the tests compare pools, training, log, windows and the pending-spell fields before and
 * after.
 */
#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "creatures/CDirection.h"
#include "creatures/CHeroDeath.h"
#include "creatures/CSpell.h"
#include "engine/SEvent.h"
#include "world/TWorldLocInfo.h"

#include <string>
#include <vector>

namespace {

using namespace monster_test;
using namespace spell_test;

// The hero at (3, 2) of an open 10 x 6 field, knowing every spell at level 50, with 40 focus and
// plenty of energy; detect items costs 10 focus and 3 energy, heal 6 focus and 2 energy.
class CCaster : public CSpellField {
public:
    CCaster()
    {
        Map(std::vector<std::string>(6, std::string(10, '.')));
        ExploreAll();
        PlaceHero(3, 2);
        m_State = GS_PLAYING;
        for (uint16_t s = 0; s < SP_COUNT; ++s)
            m_Hero.m_Spells[s].m_Level = 50;
        m_Hero.m_Focus = m_Hero.m_MaxFocus = 40;
        m_Hero.m_Energy = m_Hero.m_MaxEnergy = 5000;
        m_Info.spells[SP_DETECTITEMS].energyamount = 3;
        m_Info.spells[SP_HEAL].energyamount = 2;
        // The prompt is the spell's name followed by this text, hence its leading blank.
        m_Strings.AddString(L" - pick a target", L"STR_OTHER_SPELL_POINT_TARGET");
        for (const wchar_t* id : {L"STR_GAME_MSG_NO_MAGIC_FOCUS", L"STR_GAME_MSG_BAD_EFFECT", L"STR_LOC_NO_SPELLS",
                                  L"STR_GAME_MSG_EXHAUSTED"})
            m_Strings.AddString(id, id);
    }

    // A detection that took effect leaves a window numbered 1032. Counting these tells a working
    // cast from one that was merely paid for.
    unsigned Detections() const
    {
        unsigned n = 0;
        for (const auto& window : m_Windows)
            n += window.first == 1032;
        return n;
    }

    // Turns a cell into a pixel 7 inside it, for a view that starts at (5, 20) with cells of 32:
    // cell (3, 2) becomes (108, 91).
    bool ClickCell(int x, int y) { return RouteDirectionMouse(m_Loc, Click(5 + 32 * x + 7, 20 + 32 * y + 7)); }
};

TEST(CHeroSpellsTest, AnUnaimedCastPaysTrainsAndCastsOrIsRefused)
{
    // Flag 2 is the blessed cast and 4 the cursed one. The focus check is inclusive: 10 passes for
    // a cost of 10 and 9 does not. The blessed row needs only 1 and ends at 0, so taking the cost
    // has to stop at 0 rather than wrap. A free cast skips the focus and the spell's experience,
    // but still costs energy and trains intelligence.
    const struct {
        const char* name;
        uint16_t focus;
        bool free;
        uint32_t flags;
        bool cast;
        uint16_t focusAfter;
        uint32_t energySpent;
        uint32_t spellXP; // the spell's experience gained
        const wchar_t* message; // logged, or null
    } rows[] = {
        {"focus equal to the cost", 10, false, 0, true, 0, 3, 1, nullptr},
        {"plenty of focus", 40, false, 0, true, 30, 3, 1, nullptr},
        {"too little focus", 9, false, 0, false, 9, 0, 0, L"STR_GAME_MSG_NO_MAGIC_FOCUS"},
        {"free cast without focus", 0, true, 0, true, 0, 3, 0, nullptr},
        {"blessed: the check asks for 1, the full cost is taken, no energy", 1, false, 2, true, 0, 0, 1, nullptr},
        {"blessed without any focus", 0, false, 2, false, 0, 0, 0, L"STR_GAME_MSG_NO_MAGIC_FOCUS"},
        {"cursed still casts after the warning", 20, false, 4, true, 10, 3, 1, L"STR_GAME_MSG_BAD_EFFECT"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCaster g;
        CHero& hero = g.m_Hero;
        hero.m_Focus = row.focus;
        const uint32_t intTraining = hero.m_AttrTraining[ATTR_INT];
        const uint32_t energy = hero.m_Energy;
        // A cell kept by an earlier command.
        g.Point(7, 4);

        // The result says that the command was accepted, not that the spell did something: the
        // cursed row returns true.
        EXPECT_EQ(hero.AttemptCastSpell(SP_DETECTITEMS, row.free, row.flags), row.cast);

        // The cursed detection shows nothing, but is paid for all the same.
        EXPECT_EQ(g.Detections(), row.cast && row.flags != 4 ? 1u : 0u);
        EXPECT_EQ(hero.m_Focus, row.focusAfter);
        EXPECT_EQ(energy - hero.m_Energy, row.energySpent);
        EXPECT_EQ(hero.m_Spells[SP_DETECTITEMS].m_XP, row.spellXP);
        EXPECT_EQ(hero.m_AttrTraining[ATTR_INT] - intTraining, row.cast ? 600u : 0u);
        EXPECT_EQ(hero.m_PendingSpell, CHero::NoSpell);
        EXPECT_FALSE(hero.m_PendingSpellFree);
        // The flags are noted before the focus is checked and are not cleared later, unlike the
        // pending spell: the refused blessed cast leaves 2 behind.
        EXPECT_EQ(hero.m_PendingSpellFlags, row.flags);
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        for (const wchar_t* message : {L"STR_GAME_MSG_NO_MAGIC_FOCUS", L"STR_GAME_MSG_BAD_EFFECT"})
            EXPECT_EQ(g.Logged(message), row.message && std::wstring(row.message) == message);
        // A cast that does not aim forgets the kept cell; a refused one leaves it.
        EXPECT_EQ(g.m_Loc.m_PendingTarget, row.cast ? -1 : static_cast<int32_t>(7 | 4 << 16));
        EXPECT_EQ(g.m_Frames, row.cast ? std::vector<bool>{true} : std::vector<bool>{});
    }
}

TEST(CHeroSpellsTest, AnAimedSpellWaitsForAClickOnTheMapAndPaysOnlyThen)
{
    CCaster g;
    CHero& hero = g.m_Hero;
    hero.m_HP = 10;
    hero.m_MaxHP = 100;
    const uint32_t energy = hero.m_Energy;

    ASSERT_TRUE(hero.AttemptCastSpell(SP_HEAL, false, 0));
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(g.m_Loc.m_pDirection->GetMode(), PD_SPELL);
    EXPECT_EQ(g.m_Loc.m_pDirection->GetType(), DK_AIM);
    EXPECT_EQ(g.m_Prompt, L"spell7 - pick a target");
    EXPECT_EQ(g.m_CursorStates, std::vector<int>{2});
    EXPECT_EQ(hero.m_PendingSpell, SP_HEAL);
    EXPECT_EQ(hero.m_Focus, 40);

    // Direction keys, a click beside the view and a click past the map's edge keep it waiting.
    EXPECT_TRUE(RouteDirectionKey(g.m_Loc, CCaster::KeyPress(39)));
    EXPECT_TRUE(RouteDirectionMouse(g.m_Loc, CCaster::Click(700, 100)));
    // Column 12 is past the field's columns 0 to 9. Each of these inputs is consumed without
    // choosing a target.
    EXPECT_TRUE(g.ClickCell(12, 2));
    ASSERT_NE(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(hero.m_Focus, 40);
    EXPECT_EQ(hero.m_HP, 10);

    EXPECT_TRUE(g.ClickCell(3, 2));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_GT(hero.m_HP, 10);
    EXPECT_EQ(hero.m_Focus, 34);
    EXPECT_EQ(energy - hero.m_Energy, 2u);
    EXPECT_EQ(hero.m_Spells[SP_HEAL].m_XP, 1u);
    EXPECT_EQ(hero.m_PendingSpell, CHero::NoSpell);
    // A cell is packed with x in the low 16 bits and y above them: (3, 2) is 3 + 2 x 65536 =
    // 131075.
    EXPECT_EQ(g.m_Loc.m_PendingTarget, static_cast<int32_t>(3 | 2 << 16));
    EXPECT_EQ(g.m_Prompt, L"");

    // Escape drops the command and nothing is spent.
    ASSERT_TRUE(hero.AttemptCastSpell(SP_HEAL, false, 0));
    EXPECT_TRUE(RouteDirectionKey(g.m_Loc, CCaster::KeyPress(27)));
    EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(hero.m_Focus, 34);
}

TEST(CHeroSpellsTest, AnAntiMagicalAuraStopsTheCastBeforeAnythingIsSpentAndNoCooldownFollows)
{
    CCaster g;
    CHero& hero = g.m_Hero;
    TWorldLocInfo tower;
    tower.m_UID = L"tower_5";
    g.m_Loc.m_pWorldLoc = &tower;
    const uint32_t energy = hero.m_Energy;
    const uint32_t intTraining = hero.m_AttrTraining[ATTR_INT];

    // The place is what forbids magic here. The call still returns true, so the caller cannot tell
    // from the result that nothing was cast; the log line does.
    EXPECT_TRUE(hero.AttemptCastSpell(SP_DETECTITEMS, false, 0));
    EXPECT_TRUE(g.Logged(L"STR_LOC_NO_SPELLS"));
    EXPECT_EQ(g.Detections(), 0u);
    EXPECT_EQ(hero.m_Focus, 40);
    EXPECT_EQ(hero.m_Energy, energy);
    EXPECT_EQ(hero.m_AttrTraining[ATTR_INT], intTraining);
    EXPECT_EQ(hero.m_Spells[SP_DETECTITEMS].m_XP, 0u);
    // The early exit skips the clearing of the pending spell, and the next attempt has to work in
    // spite of it.
    EXPECT_EQ(hero.m_PendingSpell, SP_DETECTITEMS);

    // Elsewhere the same cast works, and again at once: the hero has no cooldown.
    g.m_Loc.m_pWorldLoc = nullptr;
    EXPECT_TRUE(hero.AttemptCastSpell(SP_DETECTITEMS, false, 0));
    EXPECT_TRUE(hero.AttemptCastSpell(SP_DETECTITEMS, false, 0));
    EXPECT_EQ(g.Detections(), 2u);
    EXPECT_EQ(hero.m_Focus, 20);
    EXPECT_FALSE(hero.m_States.IsState(ST_SPELL_COOLDOWN));
}

TEST(CHeroSpellsTest, ExhaustionKillsTheCasterBeforeTheSpellAndUnknownNumbersAreRefused)
{
    CCaster g;
    CHero& hero = g.m_Hero;
    // 3 is exactly the cost, so the energy reaches 0, which already counts as exhaustion. Death
    // leaves the call as an exception, so the effect is not reached.
    hero.m_Energy = 3;
    EXPECT_THROW(hero.AttemptCastSpell(SP_DETECTITEMS, false, 0), CHeroDeath);
    EXPECT_EQ(hero.m_HP, 0);
    EXPECT_EQ(g.Detections(), 0u);
    EXPECT_EQ(hero.m_Focus, 30); // the focus went before the energy

    CCaster h;
    // SP_COUNT is the first number past the table. A free cast does not get round the range check,
    // and a refusal here leaves the pending spell empty.
    EXPECT_FALSE(h.m_Hero.AttemptCastSpell(SP_COUNT, false, 0));
    EXPECT_FALSE(h.m_Hero.AttemptCastSpell(CHero::NoSpell, true, 0));
    EXPECT_EQ(h.m_Hero.m_PendingSpell, CHero::NoSpell);
    EXPECT_EQ(h.m_Hero.m_Focus, 40);
    EXPECT_EQ(h.m_Loc.m_pDirection, nullptr);
    EXPECT_EQ(h.m_Hero.GetSpellCost(SP_HEAL, 0), 6u);
    EXPECT_EQ(h.m_Hero.GetSpellCost(SP_HEAL, 2), 1u);
    EXPECT_EQ(h.m_Hero.GetSpellCost(SP_HEAL, 4), 6u);
}

TEST(CHeroSpellsTest, QuickSlotsHoldEachSpellOnceWithItsToolTip)
{
    const uint16_t E = CHero::NoSpell;
    // SetQuickSpell writes the slot and empties every other slot with the same value. With NoSpell
    // as the value this hits the free slots too, which changes nothing in them but writes their
    // tool tips again: for {E, 3, 4, E} those are 65 and 68 besides 66. SortQuickSpells places a
    // known spell that has no slot, removes an unknown one and otherwise writes nothing.
    const struct {
        const char* name;
        uint16_t before[4];
        bool set; // SetQuickSpell(spell, slot), else SortQuickSpells(spell)
        uint16_t spell, slot;
        bool known;
        uint16_t after[4];
        std::vector<int> tips; // the tool tips written, each to its slot's spell name or empty
    } rows[] = {
        {"a spell moved to another slot leaves the first", {7, E, E, E}, true, 7, 2, true, {E, E, 7, E}, {67, 65}},
        {"emptying a slot empties the other empty ones too", {E, 3, 4, E}, true, E, 1, true, {E, E, 4, E}, {66, 65, 68}},
        {"sorting a known spell takes the first free slot", {1, E, 2, E}, false, 9, 0, true, {1, 9, 2, E}, {66}},
        {"a known spell already in a slot stays there", {1, E, 9, E}, false, 9, 0, true, {1, E, 9, E}, {}},
        {"no free slot", {1, 2, 3, 4}, false, 9, 0, true, {1, 2, 3, 4}, {}},
        {"an unknown spell leaves its slot", {E, 9, E, E}, false, 9, 0, false, {E, E, E, E}, {66}},
        {"an unknown spell in no slot", {1, E, E, E}, false, 9, 0, false, {1, E, E, E}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCaster g;
        CHero& hero = g.m_Hero;
        std::copy(row.before, row.before + 4, hero.m_QuickSpells);
        hero.m_Spells[row.spell == E ? 0 : row.spell].m_Level = row.known ? 10 : 0;
        // The old text marks slots that were not written; an empty text would look the same as a
        // cleared one.
        for (int id = 65; id <= 68; ++id)
            g.m_ToolTips[id] = L"old";
        if (row.set)
            hero.SetQuickSpell(row.spell, row.slot);
        else
            hero.SortQuickSpells(row.spell);
        EXPECT_EQ(std::vector<uint16_t>(hero.m_QuickSpells, hero.m_QuickSpells + 4),
                  std::vector<uint16_t>(row.after, row.after + 4));
        for (int id = 65; id <= 68; ++id) {
            SCOPED_TRACE(id);
            const bool written = std::find(row.tips.begin(), row.tips.end(), id) != row.tips.end();
            const uint16_t spell = hero.m_QuickSpells[id - 65];
            const std::wstring expected =
                !written ? L"old" : spell == E ? L"" : L"spell" + std::to_wstring(spell);
            EXPECT_EQ(g.m_ToolTips[id], expected);
        }
    }

    // Learning a spell gives it a slot, forgetting it takes the slot away.
    CCaster g;
    std::fill(g.m_Hero.m_QuickSpells, g.m_Hero.m_QuickSpells + 4, E);
    g.m_Hero.m_Spells[5].m_Level = 0;
    // AdvanceSkillLevel takes the common id with SpellBase added, while the slot holds the bare
    // number 5.
    g.m_Hero.AdvanceSkillLevel(static_cast<uint16_t>(CHero::SpellBase + 5), 1, true);
    EXPECT_EQ(g.m_Hero.m_QuickSpells[0], 5);
    EXPECT_EQ(g.m_ToolTips[65], L"spell5");
    g.m_Hero.AdvanceSkillLevel(static_cast<uint16_t>(CHero::SpellBase + 5), -1, true);
    EXPECT_EQ(g.m_Hero.m_QuickSpells[0], E);
    EXPECT_EQ(g.m_ToolTips[65], L"");
}

} // namespace
