/*
 * Checks which spell an NPC picks, when a cast goes through, what it costs and whom it hits. Most
 * tests use one caster seven cells from its enemy, the hero, and enter at one of three levels:
 * AttackMagic for the random choice, CastSpell for a given spell, NextTurn for the whole turn. A
 * cast is recognised by the cooldown state it leaves on the caster and by the focus it takes. The
 * hero's 500 hit points leave room to see damage without a death.
 */
#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "creatures/CSpell.h"
#include "world/TWorldLocInfo.h"

#include <string>
#include <vector>

namespace {

using namespace monster_test;
using namespace spell_test;

constexpr uint16_t Beast = 10;

// An NPC of type SMITH with the given spell list at (8, 2) and the hero at (1, 2), its enemy.
struct CCaster : CSpellField {
    explicit CCaster(const std::vector<uint16_t>& spells, uint16_t focus = 30, uint16_t maxFocus = 30)
    {
        Map(std::vector<std::string>(5, std::string(12, '.')));
        PlaceHero(1, 2);
        m_Hero.m_HP = m_Hero.m_MaxHP = 500;
        for (uint16_t spell : spells)
            m_Info.monsters[SMITH].AddSpell(spell, 10);
        npc = static_cast<CNpc*>(Add(SMITH, 8, 2, AI_ATTACK, new CNpc));
        // Focus is set before the maximum, and the tests keep it at or below that maximum.
        npc->m_Focus = focus;
        npc->SetMaxFocus(maxFocus);
        npc->AddEnemy(HERO_ID);
    }

    // Reads the cooldown state that a cast leaves behind for its spell. It proves a cast only if
    // that state was not there before, so the row that starts with a cooldown relies on UntilCast
    // instead.
    bool CastOnce(ESpellID spell) { return npc->m_States.FindEx(ST_SPELL_COOLDOWN, spell) != NOSTATE; }

    // AttackMagic until it casts (it draws its one-in-six chance first); the number of calls, 0 when
    // 200 calls cast nothing.
    int UntilCast()
    {
        // With one chance in six per call, 200 calls without a cast have a probability of about
        // 1.5e-16, so 0 can be read as a refusal.
        for (int i = 1; i <= 200; ++i)
            if (npc->AttackMagic())
                return i;
        return 0;
    }

    CNpc* npc = nullptr;
};

TEST(CNpcMagicTest, ChoiceOfTheSpell)
{
    // The last two rows differ only in maximum focus. With 6 of 30 the caster can still save up
    // for Freeze and holds back Dispel Poison; with 6 of 9 it could never reach the price, so
    // Dispel Poison is cast.
    const struct {
        const char* name;
        std::vector<uint16_t> spells;
        uint16_t focus, maxFocus;
        int cooldownOn; // spell on cooldown before, -1 none
        int cast;       // the spell cast, -1 none
    } rows[] = {
        {"the only spell", {SP_DISPELPOISON}, 30, 30, -1, SP_DISPELPOISON},
        {"the only affordable spell is cooling down", {SP_DISPELPOISON, SP_POLYMORPH}, 10, 30, SP_DISPELPOISON, -1},
        {"an affordable priority spell goes first", {SP_DISPELPOISON, SP_HEAL}, 30, 30, -1, SP_HEAL},
        {"an unaffordable priority spell within the maximum saves the focus", {SP_DISPELPOISON, SP_FREEZE}, 6, 30,
         -1, -1},
        {"a priority spell beyond the maximum is skipped", {SP_DISPELPOISON, SP_FREEZE}, 6, 9, -1,
         SP_DISPELPOISON},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCaster game(row.spells, row.focus, row.maxFocus);
        if (row.cooldownOn >= 0)
            game.npc->AddState(ST_SPELL_COOLDOWN, false, 10, static_cast<uint32_t>(row.cooldownOn));
        // True even in rows where nothing will be cast: the answer does not depend on focus or
        // cooldown at the moment.
        EXPECT_TRUE(game.npc->CouldUseMagicAttack());
        const int calls = game.UntilCast();
        if (row.cast < 0) {
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(game.npc->m_Focus, row.focus);
        } else {
            EXPECT_GT(calls, 0);
            EXPECT_TRUE(game.CastOnce(static_cast<ESpellID>(row.cast)));
            // UntilCast calls AttackMagic without taking turns, so no focus grows back in between
            // and the difference is exactly the price.
            EXPECT_EQ(game.npc->m_Focus, row.focus - game.m_Info.spells[row.cast].focuscostbase);
        }
    }
    // A plain monster answers no to both calls.
    CMonster plain;
    EXPECT_FALSE(plain.CouldUseMagicAttack());
    EXPECT_FALSE(plain.AttackMagic());
}

TEST(CNpcMagicTest, FocusAuraAndTargets)
{
    // CastSpell is called directly, so neither the one-in-six draw nor the choice among spells
    // plays a part. The first two rows mark the limit: 9 focus pays for Holy Bolt and leaves 0, 8
    // does not.
    const struct {
        const char* name;
        uint16_t focus;
        ESpellID spell;
        int enemy; // 0 the hero, 1 a group id, 2 a creature of another location, 3 a creature here
        bool cast;
    } rows[] = {
        {"exactly the focus it costs", 9, SP_HOLYBOLT, 0, true},
        {"one focus short", 8, SP_HOLYBOLT, 0, false},
        {"an enemy that is a group", 30, SP_HOLYBOLT, 1, false},
        {"an enemy in another location", 30, SP_HOLYBOLT, 2, false},
        {"a creature here", 30, SP_HOLYBOLT, 3, true},
        {"an aimed spell an NPC cannot aim", 30, SP_TELEKINESIS, 0, false},
        {"a spell without aim", 30, SP_DETECTITEMS, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CCaster game({static_cast<uint16_t>(row.spell)}, row.focus);
        CMonster* beast = game.Add(Beast, 4, 4);
        beast->m_HP = 100;
        game.npc->m_Enemies.clear();
        // The third ID has the beast's own local index in its low half but another high half. A
        // lookup by the low half alone would wrongly find the beast here.
        const uint32_t enemies[] = {HERO_ID, 3u << 16 | 0xFFFFu, 0x7FFF0000u | beast->m_LocalIndex, beast->m_ID};
        game.npc->AddEnemy(enemies[row.enemy]);
        game.npc->CastSpell(static_cast<uint16_t>(row.spell));
        EXPECT_EQ(game.CastOnce(row.spell), row.cast);
        const uint16_t cost = game.m_Info.spells[row.spell].focuscostbase;
        // A refused cast must leave the focus whole.
        EXPECT_EQ(game.npc->m_Focus, row.cast ? row.focus - cost : row.focus);
        if (row.spell == SP_HOLYBOLT) {
            // The bolt takes one point from the beast, and only when the beast is the enemy; a
            // bolt at the hero must not touch it.
            EXPECT_EQ(beast->m_HP, row.cast && row.enemy == 3 ? 99 : 100);
        }
    }
}

TEST(CNpcMagicTest, ALargeCasterLeavesFromTheEdgeOfItsBody)
{
    // A giant covering columns 1..4 and rows 1..3, the hero east of it: the fireball leaves from
    // the body's east edge and bursts on the hero, not on the giant's own next cell.
    CSpellField game;
    game.Map(std::vector<std::string>(5, std::string(14, '.')));
    game.PlaceHero(8, 2);
    game.m_Hero.m_HP = game.m_Hero.m_MaxHP = 500;
    game.m_Info.monsters[GIANT].AddSpell(SP_FIREBALL, 10);
    CNpc* giant = static_cast<CNpc*>(game.Add(GIANT, 1, 1, AI_ATTACK, new CNpc));
    giant->m_Focus = 30;
    giant->AddEnemy(HERO_ID);
    giant->CastSpell(SP_FIREBALL);
    // The target packs the column into the low 16 bits and the row into the high ones: 8 + 2 *
    // 65536 = 131080, the hero's cell.
    EXPECT_EQ(game.m_Loc.m_PendingTarget, static_cast<int32_t>(8u | 2u << 16));
    EXPECT_LT(game.m_Hero.m_HP, 500);
    // The giant keeps its 20 hit points, so the burst does not reach back to its caster.
    EXPECT_EQ(giant->m_HP, 20);
}

// Seek Treasure cast by an NPC in its turn opens no window of the player's.
TEST(CNpcMagicTest, AnNpcSeekingTreasureShowsThePlayerNothing)
{
    CCaster game({SP_DETECTITEMS});
    bool cast = false;
    // Casting is left to chance within the turn, so up to 600 turns are allowed and the loop ends
    // at the first cast.
    for (int second = 0; second < 600 && !cast; ++second) {
        game.npc->NextTurn();
        cast = game.CastOnce(SP_DETECTITEMS);
    }
    EXPECT_TRUE(cast);
    EXPECT_TRUE(game.m_Windows.empty());
}

TEST(CNpcMagicTest, NoSpellsUnderAnAntiMagicalAura)
{
    CCaster game({SP_HOLYBOLT});
    TWorldLocInfo cell;
    cell.m_UID = L"tower_5";
    // Only the world location is different from the tests where Holy Bolt does go off. The pointer
    // refers to a local that is destroyed before game, which is why it is cleared again at the
    // end.
    game.m_Loc.m_pWorldLoc = &cell;
    game.npc->CastSpell(SP_HOLYBOLT);
    EXPECT_EQ(game.npc->m_Focus, 30);
    EXPECT_FALSE(game.CastOnce(SP_HOLYBOLT));
    game.m_Loc.m_pWorldLoc = nullptr;
}

// Covers the whole way from the turn to the hit: the NPC has to decide on the spell by itself, and
// the bolt has to cross from column 8 to the hero in column 1.
TEST(CNpcMagicTest, TheMonsterTurnCastsAtTheEnemy)
{
    CCaster game({SP_HOLYBOLT});
    bool cast = false;
    for (int second = 0; second < 600 && !cast; ++second) {
        game.npc->NextTurn();
        cast = game.CastOnce(SP_HOLYBOLT);
    }
    EXPECT_TRUE(cast);
    EXPECT_LT(game.m_Hero.m_HP, 500);
}

} // namespace
