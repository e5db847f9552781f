/*
 * Checks how a blast on a map cell spreads, is drawn and does harm, using small maps written as
 * text. A test sets up a CSpellField, places the hero and creatures, and has CalcExplosionArea
 * fill a nine-entry mask of the cells reached. The mask then goes to ExplodeEffect, which draws,
 * or to HurtEffect, which takes one damage for the centre and one for the ring around it. Mask
 * entries stand for directions from the centre, so the mask has to be computed for the same point
 * that is passed on with it.
 */
#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "creatures/CHeroDeath.h"
#include "creatures/CSpell.h"
#include "creatures/TAttackInfo.h"
#include "items/CItem.h"

#include <string>
#include <vector>

namespace {

using namespace monster_test;
using namespace spell_test;

constexpr uint16_t Beast = 10; // 20 hit points, no special rules

// Turns the mask into digits in mask order, such as 101001111, so that a failed comparison shows
// which directions are wrong.
std::string AreaText(const std::vector<char>& area)
{
    std::string text;
    for (char c : area)
        text += c ? '1' : '0';
    return text;
}

// Fills in the attack type alone and leaves m_pAttacker at its default; the spell tests below set
// it, and whom it points to changes how the hero is hurt.
TAttackInfo Trap(EAttackType type = AT_EXPLOSION)
{
    TAttackInfo a;
    a.m_AttackType = type;
    return a;
}

TEST(CLocBlastTest, AreaFollowsWallsDoorsAndTheEdge)
{
    // Entries: centre, NW, N, NE, E, SE, S, SW, W.
    const struct {
        const char* name;
        std::vector<std::string> map;
        int x, y;
        // True means that the centre must be passable, and a wall or closed door there empties the
        // whole mask. False counts the centre as hit whatever stands on it. The same door at (1,
        // 1) gives 101001111 with false, the zeros being the walls to the NW, NE and E, and
        // 000000000 with true.
        bool includeCentre;
        const char* area;
    } rows[] = {
        {"open ground", {".....", ".....", "....."}, 2, 1, true, "111111111"},
        {"walls around, trap on a closed door", {"#.#..", ".+#..", "....."}, 1, 1, false, "101001111"},
        {"the same door with the centre counted", {"#.#..", ".+#..", "....."}, 1, 1, true, "000000000"},
        {"blast spell aimed at a wall", {".....", "..#..", "....."}, 2, 1, true, "000000000"},
        {"top-left corner", {".....", ".....", "....."}, 0, 0, true, "100011100"},
        {"bottom-right corner", {".....", ".....", "....."}, 4, 2, false, "111000001"},
        {"open door passes", {"./...", ".....", "....."}, 1, 1, true, "111111111"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CSpellField game;
        game.Map(row.map);
        std::vector<char> area(9, 0);
        game.m_Loc.CalcExplosionArea(qv::CPoint(row.x, row.y), area, row.includeCentre);
        EXPECT_EQ(AreaText(area), row.area);
    }
}

TEST(CLocBlastTest, PicturesOnVisibleCellsThenOnePause)
{
    CSpellField game;
    game.Map(std::vector<std::string>(20, std::string(30, '.')));
    game.m_bScreen = true;
    game.m_Hero.m_ViewX = 5;
    game.m_Hero.m_ViewY = 2;
    // A gas blast on the view's left edge: the west column lies off screen.
    std::vector<char> area(9, 0);
    game.m_Loc.CalcExplosionArea(qv::CPoint(5, 4), area, false);
    game.m_Loc.ExplodeEffect(qv::CPoint(5, 4), area, 32, 3, nullptr);
    // All nine cells are on the map, but the view starts at column 5, so the three at x = 4 are
    // dropped: 9 - 3 = 6. The ASSERT protects the read of m_Pictures[0] below.
    ASSERT_EQ(game.m_View.m_Pictures.size(), 6u);
    for (const auto& p : game.m_View.m_Pictures) {
        EXPECT_EQ(p.sheet, IAnimationView::SHEET_SPELLS);
        // First picture 32 and a count of 3 allow 32, 33 and 34.
        EXPECT_GE(p.picture, 32);
        EXPECT_LE(p.picture, 34);
        EXPECT_GE(p.x, 5);
    }
    // Centre first: view cell (0, 2).
    EXPECT_EQ(game.m_View.m_Pictures[0].x, 5);
    // Cells are 32 pixels apart and the view begins at pixel row 20: 20 + (4 - 2) * 32 = 84.
    EXPECT_EQ(game.m_View.m_Pictures[0].y, 20 + 64);
    EXPECT_EQ(game.m_View.m_PostDraws, 6);
    EXPECT_EQ(game.m_View.m_Paused, 200u);
    EXPECT_EQ(game.m_View.m_Scenes, 1);
    EXPECT_EQ(game.m_View.m_Presents, 1);

    // An empty area draws nothing and still pauses.
    CRecordingView fresh;
    // A new recorder drops the old counts, so the 200 checked below comes from the second call
    // alone.
    game.m_View = fresh;
    game.m_Loc.ExplodeEffect(qv::CPoint(5, 4), std::vector<char>(9, 0), 4, 1, nullptr);
    EXPECT_TRUE(game.m_View.m_Pictures.empty());
    EXPECT_EQ(game.m_View.m_Paused, 200u);
}

TEST(CLocBlastTest, EveryoneLosesTheirOwnCellsDamage)
{
    CSpellField game;
    game.Map({".....", ".....", "....."});
    game.PlaceHero(2, 1);
    CMonster* west = game.Add(Beast, 1, 1);
    CMonster* east = game.Add(Beast, 3, 1);
    std::vector<char> area(9, 0);
    game.m_Loc.CalcExplosionArea(qv::CPoint(1, 1), area, false);
    // Centre on the west beast: it loses 7, the hero and no one else 2.
    game.m_Loc.HurtEffect(qv::CPoint(1, 1), area, CLoc::BlastPhysical, Trap(), 7, 2, static_cast<EStateType>(0));
    EXPECT_EQ(west->m_HP, 13);
    EXPECT_EQ(east->m_HP, 20);
    EXPECT_EQ(game.m_Hero.m_HP, 48);
    // Centre on the hero: both beasts on the ring.
    game.m_Loc.CalcExplosionArea(qv::CPoint(2, 1), area, false);
    // This adds to what the first blast left: west 13 - 3 = 10, east 20 - 3 = 17, hero 48 - 5 =
    // 43.
    game.m_Loc.HurtEffect(qv::CPoint(2, 1), area, CLoc::BlastPhysical, Trap(), 5, 3, static_cast<EStateType>(0));
    EXPECT_EQ(west->m_HP, 10);
    EXPECT_EQ(east->m_HP, 17);
    EXPECT_EQ(game.m_Hero.m_HP, 43);
}

TEST(CLocBlastTest, StatesOfFireFrostAndGas)
{
    // A new state starts at 10 turns. Frost and gas add 10 to turns already there (6 + 10 = 16, 3
    // + 10 = 13), while fire on a burning beast leaves its 4 alone. Fire and frost remove each
    // other. Where before and after name the same state, both turn columns describe one entry.
    const struct {
        const char* name;
        EStateType blast;
        EStateType before;
        uint16_t beforeTurns;
        bool large;
        uint16_t loss;    // a large creature is struck once for each of its cells in the blast
        EStateType after; // on the creature
        int afterTurns;   // -1: none of that state
        int removedLeft;  // turns of the state before, -1 gone
    } rows[] = {
        {"fire on a burning beast keeps its turns", ST_BURNING, ST_BURNING, 4, false, 1, ST_BURNING, 4, 4},
        {"fire melts the frost", ST_BURNING, ST_FROZEN, 6, false, 1, ST_BURNING, 10, -1},
        {"frost puts out the fire", ST_FROZEN, ST_BURNING, 6, false, 1, ST_FROZEN, 10, -1},
        {"frost adds to frost", ST_FROZEN, ST_FROZEN, 6, false, 1, ST_FROZEN, 16, 16},
        {"gas stacks", ST_POISONED, ST_POISONED, 3, false, 1, ST_POISONED, 13, 13},
        {"a large creature takes no state", ST_POISONED, ST_HASTED, 3, true, 4, ST_POISONED, -1, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CSpellField game;
        game.Map({"........", "........", "........", "........"});
        // The hero stands out of reach of the blast around (1, 0), so the creature alone is
        // struck.
        game.PlaceHero(7, 3);
        CMonster* m = game.Add(row.large ? static_cast<uint16_t>(GIANT) : Beast, 1, 0);
        m->m_HP = 60;
        m->m_States.Add(row.before, row.beforeTurns, false, 0);
        std::vector<char> area(9, 0);
        game.m_Loc.CalcExplosionArea(qv::CPoint(1, 0), area, true);
        game.m_Loc.HurtEffect(qv::CPoint(1, 0), area, CLoc::BlastPhysical, Trap(), 1, 1, row.blast);
        EXPECT_EQ(60 - m->m_HP, row.loss);
        TStateInfo* state = nullptr;
        if (row.afterTurns < 0) {
            EXPECT_EQ(m->m_States.Find(row.after), NOSTATE);
        } else {
            // Find sets the pointer when it finds the state, so this must pass before Turns is
            // read.
            ASSERT_NE(m->m_States.Find(row.after, &state), NOSTATE);
            EXPECT_EQ(state->Turns, row.afterTurns);
        }
        if (row.removedLeft < 0) {
            EXPECT_EQ(m->m_States.Find(row.before), NOSTATE);
        } else {
            ASSERT_NE(m->m_States.Find(row.before, &state), NOSTATE);
            EXPECT_EQ(state->Turns, row.removedLeft);
        }
    }
}

TEST(CLocBlastTest, TheHeroBurnsTenTurnsMoreEachTime)
{
    CSpellField game;
    game.Map({"...", "...", "..."});
    game.PlaceHero(1, 1);
    game.m_Hero.m_States.Add(ST_FROZEN, 5, false, 0);
    std::vector<char> area(9, 0);
    game.m_Loc.CalcExplosionArea(qv::CPoint(1, 1), area, true);
    // Zero damage still brings the state. The first blast removes the frost and gives 10 turns,
    // the second makes them 20, whereas a burning creature would keep the turns it had.
    game.m_Loc.HurtEffect(qv::CPoint(1, 1), area, CLoc::BlastPhysical, Trap(), 0, 0, ST_BURNING);
    game.m_Loc.HurtEffect(qv::CPoint(1, 1), area, CLoc::BlastPhysical, Trap(), 0, 0, ST_BURNING);
    TStateInfo* burning = nullptr;
    ASSERT_NE(game.m_Hero.m_States.Find(ST_BURNING, &burning), NOSTATE);
    EXPECT_EQ(burning->Turns, 20);
    EXPECT_FALSE(game.m_Hero.m_States.IsState(ST_FROZEN));
    EXPECT_EQ(game.m_Hero.m_HP, 50);
}

TEST(CLocBlastTest, ASpellBlastHurtsTheHeroAsMagic)
{
    CSpellField game;
    game.Map({".....", ".....", "....."});
    game.PlaceHero(2, 1);
    // A wide margin over the damage of 30 keeps him alive. The check below asks for some loss, not
    // an exact one, because his defence has a say.
    game.m_Hero.m_HP = game.m_Hero.m_MaxHP = 500;
    CMonster* caster = game.Add(Beast, 0, 0);
    TAttackInfo spell;
    spell.m_AttackType = AT_MAGIC;
    spell.m_pAttacker = caster;
    std::vector<char> area(9, 0);
    game.m_Loc.CalcExplosionArea(qv::CPoint(2, 1), area, true);
    game.m_Loc.HurtEffect(qv::CPoint(2, 1), area, SP_FIREBALL, spell, 30, 0, ST_BURNING);
    // The hero's dodge may turn the bolt aside; with the seeded draws it lands.
    EXPECT_LT(game.m_Hero.m_HP, 500);
    EXPECT_TRUE(game.m_Hero.m_States.IsState(ST_BURNING));
}

// The hero caught in the blast of his own spell loses the cell's damage as it stands, with a text
// of its own and no defence (no dodge, no training); a fatal one is recorded as a fatal spell.
TEST(CLocBlastTest, TheHerosOwnSpellBlastHurtsHimWithoutADefence)
{
    for (const bool fatal : {false, true}) {
        SCOPED_TRACE(fatal ? "fatal" : "survived");
        CSpellField game;
        game.Map({".....", ".....", "....."});
        game.PlaceHero(2, 1);
        // Against a damage of 30, 25 hit points end at 0 and throw CHeroDeath, while 40 leave 10.
        game.m_Hero.m_HP = fatal ? 25 : 40;
        const uint32_t dexTraining = game.m_Hero.m_AttrTraining[ATTR_DEX];
        TAttackInfo spell;
        spell.m_AttackType = AT_MAGIC;
        spell.m_pAttacker = &game.m_Hero;
        std::vector<char> area(9, 0);
        game.m_Loc.CalcExplosionArea(qv::CPoint(2, 1), area, true);
        if (fatal) {
            EXPECT_THROW(game.m_Loc.HurtEffect(qv::CPoint(2, 1), area, SP_FIREBALL, spell, 30, 0, ST_BURNING),
                         CHeroDeath);
            EXPECT_EQ(game.m_Hero.m_HP, 0);
            EXPECT_EQ(game.m_StatDetails.reason, DR_FATALSPELL);
            EXPECT_TRUE(game.m_StatDetails.killer.name.empty());
        } else {
            game.m_Loc.HurtEffect(qv::CPoint(2, 1), area, SP_FIREBALL, spell, 30, 0, ST_BURNING);
            EXPECT_EQ(game.m_Hero.m_HP, 10);
            EXPECT_TRUE(game.m_Hero.m_States.IsState(ST_BURNING));
        }
        EXPECT_EQ(game.m_Hero.m_AttrTraining[ATTR_DEX], dexTraining);
        EXPECT_TRUE(game.Logged(L"Your own spell catches you."));
        for (const auto& entry : game.m_Log)
            EXPECT_EQ(entry.first.find(L"attacks"), std::wstring::npos) << qv::UnicodeToStr(entry.first);
    }
}

TEST(CLocBlastTest, TheHerosDeathEndsTheBlast)
{
    CSpellField game;
    game.Map({".....", ".....", "....."});
    game.PlaceHero(1, 1);
    game.m_Hero.m_HP = 5;
    CMonster* later = game.Add(Beast, 2, 1);
    game.m_Loc.AddItem(1, 1, game.Item(1, 1, 10));
    std::vector<char> area(9, 0);
    game.m_Loc.CalcExplosionArea(qv::CPoint(1, 1), area, true);
    // The centre is struck first and the exception ends the call, so the beast in the next cell
    // keeps its 20 hit points. The item lies in the hero's own cell and keeps its durability,
    // which shows that he is struck before the things at his feet.
    EXPECT_THROW(game.m_Loc.HurtEffect(qv::CPoint(1, 1), area, CLoc::BlastPhysical, Trap(), 9, 9, ST_BURNING),
                 CHeroDeath);
    EXPECT_EQ(game.m_Hero.m_HP, 0);
    EXPECT_EQ(later->m_HP, 20);
    ASSERT_EQ(game.m_Loc.GetItemCount(1, 1), 1);
    EXPECT_EQ(game.m_Loc.GetItem(1, 1, 0)->m_Durability, 10);
}

TEST(CLocBlastTest, FloorItemsWearAndBrokenOnesGo)
{
    // An item goes once the damage reaches its durability: with 4, 10 becomes 6, and both 3 and
    // the exact 4 are removed. Those two are neighbours, so a walk that skipped the item after a
    // removed one would show up here.
    const struct {
        uint16_t damage;
        std::vector<uint16_t> before, after;
    } rows[] = {
        {4, {10, 3, 4}, {6}},
        {0, {10, 3}, {10, 3}},
        {9, {10}, {1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.damage);
        CSpellField game;
        game.Map({"...", "...", "..."});
        for (size_t i = 0; i < row.before.size(); ++i)
            game.m_Loc.AddItem(0, 1, game.Item(static_cast<uint16_t>(1 + i), 1, row.before[i]));
        std::vector<char> area(9, 0);
        game.m_Loc.CalcExplosionArea(qv::CPoint(1, 1), area, true);
        // The items lie on the western ring cell, so the second damage applies to them; the 50
        // falls on the empty centre.
        game.m_Loc.HurtEffect(qv::CPoint(1, 1), area, CLoc::BlastPhysical, Trap(), 50, row.damage,
                              static_cast<EStateType>(0));
        std::vector<uint16_t> left;
        for (uint16_t i = 0; i < game.m_Loc.GetItemCount(0, 1); ++i)
            left.push_back(game.m_Loc.GetItem(0, 1, i)->m_Durability);
        EXPECT_EQ(left, row.after);
    }
}

} // namespace
