/*
 * Casts spells on a small map and checks what they leave behind: hit points, timed states,
 * creatures, items, windows and log lines. Four tests are tables of TRow, and RunRow takes each
 * row through the same path: a new CStage, the row's setUp, one cast by the hero or the NPC, the
 * checks common to that caster, then the row's own check. The setUp steers the cast through shared
 * stage fields, m_Aim for the hero and the enemy list for the NPC, so it has to run first. The
 * last three tests call CSpell directly to cover creation, cast parameters, the path of a
 * projectile and the sparkle.
 */
#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "QVLib/CException.h"
#include "creatures/CSpell.h"
#include "creatures/TAttackInfo.h"
#include "items/CItem.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace monster_test;
using namespace spell_test;

constexpr uint16_t Beast = 10;   // 20 hit points, family 0
constexpr uint16_t Husk = 11;    // family 1: its corpse can be raised
constexpr uint16_t Summoned = 12; // the one type the summon may call
constexpr uint16_t Polymorphed = 31;

// The stage of every row: a 14 x 9 open field, explored; the hero at (2, 4), an NPC of type SMITH
// with 30 focus at (10, 4) that lists every spell at level 40; the hero knows every spell at level 50.
class CStage : public CSpellField {
public:
    CStage()
    {
        Map(std::vector<std::string>(9, std::string(14, '.')));
        ExploreAll();
        PlaceHero(2, 4);
        // Both values are raised so that a cast loss reads as a plain difference from 500, and
        // healing has a known ceiling.
        m_Hero.m_HP = m_Hero.m_MaxHP = 500;
        for (uint16_t s = 0; s < SP_COUNT; ++s) {
            m_Hero.m_Spells[s].m_Level = 50;
            // The spell goes on the type SMITH in the monster table, not on this one NPC.
            m_Info.monsters[SMITH].AddSpell(s, 40);
        }
        m_Info.monsters[Husk].family = 1;
        m_Info.monsters[Summoned].flags = 0x10;
        m_Info.monsters[Summoned].hp = 5;
        TMonStrengthInfo strength;
        strength.type = Summoned;
        m_MonStrength.push_back(strength);
        // The downcast holds because the object handed to Add is the CNpc made here. Its AI_ATTACK
        // activity and the 30 focus below are what NPC rows start from.
        m_pNpc = static_cast<CNpc*>(Add(SMITH, 10, 4, AI_ATTACK, new CNpc));
        m_pNpc->m_Focus = 30;
    }

    // Overwrites the hit points after Add, so a creature starts at 100 unless the row says
    // otherwise. With the 20 points of its type, Beast could not show a loss of 30 or 60 as an
    // exact remainder.
    CMonster* AddBeast(int x, int y, uint16_t hp = 100, uint16_t type = Beast)
    {
        CMonster* m = Add(type, x, y);
        m->m_HP = hp;
        return m;
    }

    // Counts living creatures of one type over the whole map. The list may hold null slots, and
    // entries with no hit points are left out; each comparison adds 0 or 1.
    unsigned Count(uint16_t type) const
    {
        unsigned n = 0;
        for (const CMonster* m : m_Loc.m_Monsters)
            n += m && m->m_MonType == type && m->m_HP > 0;
        return n;
    }

    // Asks the hero's own level formula for the value between lo and hi, with the spell turned
    // into a skill number by adding SpellSkillBase. Rows that use it test which range a spell
    // applies, not the formula itself.
    uint32_t Level(ESpellID spell, uint32_t lo, uint32_t hi) const
    {
        return m_Hero.LevelDepValue(static_cast<uint16_t>(SpellSkillBase + spell), lo, hi);
    }

    // Reads the turns of the first entry Find reports for the type. A missing state gives 0, the
    // same as an entry with 0 turns, so rows that must prove absence use IsState or GetStateCount
    // instead.
    static uint16_t Turns(CState& states, EStateType type)
    {
        TStateInfo* entry = nullptr;
        return states.Find(type, &entry) == NOSTATE ? 0 : entry->Turns;
    }

    CNpc* m_pNpc = nullptr;
    // Four cells to the right of the hero on his own row, so a projectile crosses (3, 4), (4, 4)
    // and (5, 4) first. A setUp may move it, and RunRow reads it afterwards.
    qv::CPoint m_Aim{6, 4};
    // Filled by BeastAtAim; it stays null in rows that place their creatures another way, so their
    // checks must not use it.
    CMonster* m_pTarget = nullptr;
};

enum ECaster { HERO, NPC };
// The values are written unchanged into the hero's pending spell flags, so they must match the
// bits the cast reads: 2 blesses and 4 curses. An NPC cast does not use the form of its row.
enum EForm : uint32_t { PLAIN = 0, BLESSED = 2, CURSED = 4 };

struct TRow {
    const char* name;
    ESpellID spell;
    ECaster caster;
    EForm form;
    // Places what the row needs and sets the aim (the hero's) or the NPC's enemy.
    std::function<void(CStage&)> setUp;
    // Must be set in every row: RunRow calls it without a test, and an empty std::function throws
    // when called. Only setUp may be null.
    std::function<void(CStage&)> check;
};

// Runs one row on a stage of its own, so damage, states and items from one row cannot reach the
// next.
void RunRow(const TRow& row)
{
    SCOPED_TRACE(row.name);
    CStage s;
    if (row.setUp)
        row.setUp(s);
    // Taken after setUp and before the cast, so the difference checked later is the cost of this
    // cast alone.
    const uint16_t focusBefore = s.m_pNpc->m_Focus;
    if (row.caster == HERO) {
        s.m_Hero.m_PendingSpellFlags = row.form;
        // The aim is passed on only now because setUp may have changed it, as the rows that aim at
        // the hero himself do.
        s.Point(s.m_Aim.x, s.m_Aim.y);
        TAttackInfo attack;
        attack.m_AttackType = AT_MAGIC;
        attack.m_pAttacker = &s.m_Hero;
        s.m_Loc.CastSpell(HERO_ID, qv::CPoint(s.m_Hero.m_PosX, s.m_Hero.m_PosY), row.spell, attack);
        // The cooldown entry carries the spell number as its parameter, so FindEx looks for this
        // spell's entry and not for a cooldown of another one.
        EXPECT_EQ(s.m_Hero.m_States.FindEx(ST_SPELL_COOLDOWN, row.spell), NOSTATE) << "the hero has no cooldown";
    } else {
        // The NPC gets no aim from the row. Its cast relies on what setUp left on the stage, such
        // as an enemy, a corpse or its own wounds.
        s.m_pNpc->CastSpell(static_cast<uint16_t>(row.spell));
        EXPECT_EQ(s.m_pNpc->m_Focus, focusBefore - s.m_Info.spells[row.spell].focuscostbase);
        TStateInfo* cooldown = nullptr;
        // A missing entry would leave the pointer null, so this has to stop before the turns are
        // read. ASSERT returns from RunRow only: the row's check is skipped, and the test goes on
        // with the next row.
        ASSERT_NE(s.m_pNpc->m_States.FindEx(ST_SPELL_COOLDOWN, row.spell, &cooldown), NOSTATE);
        EXPECT_EQ(cooldown->Turns, 10);
    }
    row.check(s);
}

// A creature at the aim, hit by the hero or by the NPC that has it as its enemy.
std::function<void(CStage&)> BeastAtAim(uint16_t hp = 100, uint16_t type = Beast)
{
    return [hp, type](CStage& s) {
        s.m_pTarget = s.AddBeast(s.m_Aim.x, s.m_Aim.y, hp, type);
        s.m_pNpc->AddEnemy(s.m_pTarget->m_ID);
    };
}

// Makes the hero the NPC's enemy. The link is set on the NPC's side only.
void NpcAtHero(CStage& s)
{
    s.m_pNpc->AddEnemy(HERO_ID);
}

TEST(CSpellTest, BlastSpells)
{
    // A plain Fireball takes 30 points from the creature it hits, 100 to 70, and a blessed one
    // takes 60. Snowball takes 15 and 30 in the same way.
    const TRow rows[] = {
        {"Fireball", SP_FIREBALL, HERO, PLAIN,
         [](CStage& s) {
             BeastAtAim()(s);
             s.AddBeast(7, 4);
         },
         [](CStage& s) {
             EXPECT_EQ(s.m_pTarget->m_HP, 70);
             EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, ST_BURNING), 10);
             CMonster* ring = s.m_Loc.GetMonster(7, 4);
             // The neighbour catches fire but loses no hit points in the cast itself; only the
             // blessed form below also wounds it, by 10.
             EXPECT_EQ(ring->m_HP, 100);
             EXPECT_EQ(CStage::Turns(ring->m_States, ST_BURNING), 10);
             EXPECT_EQ(s.m_Hero.m_HP, 500);
         }},
        {"Fireball blessed", SP_FIREBALL, HERO, BLESSED,
         [](CStage& s) {
             BeastAtAim()(s);
             // Diagonal to the aim, so the blessed blast must reach corner cells and not just the
             // four straight neighbours.
             s.AddBeast(7, 5);
         },
         [](CStage& s) {
             EXPECT_EQ(s.m_pTarget->m_HP, 40);
             EXPECT_EQ(s.m_Loc.GetMonster(7, 5)->m_HP, 90);
         }},
        {"Fireball cursed bursts on the caster", SP_FIREBALL, HERO, CURSED,
         [](CStage& s) {
             BeastAtAim()(s);
             // Next to the hero at (2, 4) and three cells from the target. It burns only if the
             // blast is centred on the caster, while the target keeps its 100 points.
             s.AddBeast(3, 4);
         },
         [](CStage& s) {
             EXPECT_EQ(s.m_pTarget->m_HP, 100);
             EXPECT_EQ(CStage::Turns(s.m_Loc.GetMonster(3, 4)->m_States, ST_BURNING), 10);
             EXPECT_EQ(s.m_Hero.m_HP, 470) << "the hero's own blast hurts him by its damage, with no blow";
             EXPECT_TRUE(s.m_Hero.m_States.IsState(ST_BURNING));
         }},
        {"Fireball of an NPC at the hero", SP_FIREBALL, NPC, PLAIN, NpcAtHero,
         [](CStage& s) {
             // Just a loss is required, since an NPC's hit on the hero has no fixed amount here.
             EXPECT_LT(s.m_Hero.m_HP, 500);
             EXPECT_TRUE(s.m_Hero.m_States.IsState(ST_BURNING));
         }},
        {"Fireball stops on the first creature", SP_FIREBALL, HERO, PLAIN,
         [](CStage& s) {
             BeastAtAim()(s);
             // Stands between the hero and the aim. It takes the full 30 points and the creature
             // at the aim none, so the spell hits where the projectile stops, not where it was
             // pointed.
             s.AddBeast(4, 4);
         },
         [](CStage& s) {
             EXPECT_EQ(s.m_Loc.GetMonster(4, 4)->m_HP, 70);
             EXPECT_EQ(s.m_pTarget->m_HP, 100);
         }},
        {"Snowball", SP_SNOWBALL, HERO, PLAIN,
         [](CStage& s) {
             BeastAtAim()(s);
             s.AddBeast(6, 3);
         },
         [](CStage& s) {
             EXPECT_EQ(s.m_pTarget->m_HP, 85);
             // Unsigned on purpose of the bounds: a creature that gained points would wrap to a
             // huge number and fail the upper limit.
             const unsigned ring = 100u - s.m_Loc.GetMonster(6, 3)->m_HP;
             EXPECT_GE(ring, 2u);
             EXPECT_LE(ring, 5u);
             EXPECT_EQ(s.m_pTarget->m_States.GetStateCount(), 0);
         }},
        {"Snowball blessed", SP_SNOWBALL, HERO, BLESSED,
         [](CStage& s) {
             BeastAtAim()(s);
             s.AddBeast(6, 3);
         },
         [](CStage& s) {
             EXPECT_EQ(s.m_pTarget->m_HP, 70);
             EXPECT_EQ(s.m_Loc.GetMonster(6, 3)->m_HP, 95);
         }},
        {"Snowball cursed", SP_SNOWBALL, HERO, CURSED, BeastAtAim(),
         [](CStage& s) {
             EXPECT_EQ(s.m_pTarget->m_HP, 100);
             // The curse turns the 15 points of the plain form on the hero, 500 to 485, and spares
             // the creature.
             EXPECT_EQ(s.m_Hero.m_HP, 485);
         }},
        {"HolyBolt on a creature of another family", SP_HOLYBOLT, HERO, PLAIN, BeastAtAim(),
         [](CStage& s) { EXPECT_EQ(s.m_pTarget->m_HP, 99); }},
        {"HolyBolt blessed doubles", SP_HOLYBOLT, HERO, BLESSED, BeastAtAim(),
         [](CStage& s) { EXPECT_EQ(s.m_pTarget->m_HP, 98); }},
        {"HolyBolt on the undead", SP_HOLYBOLT, HERO, PLAIN, BeastAtAim(100, GOLEM),
         [](CStage& s) {
             // The loss is random between two bounds that both grow with the level, the lower from
             // 10 to 15 and the upper from 15 to 25. A creature outside this family loses a single
             // point whatever the level, as the rows above show.
             const uint32_t loss = 100u - s.m_pTarget->m_HP;
             EXPECT_GE(loss, s.Level(SP_HOLYBOLT, 10, 15));
             EXPECT_LE(loss, s.Level(SP_HOLYBOLT, 15, 25));
         }},
        {"HolyBolt cursed on the undead", SP_HOLYBOLT, HERO, CURSED, BeastAtAim(100, GOLEM),
         [](CStage& s) { EXPECT_EQ(s.m_pTarget->m_HP, 99); }},
        {"HolyBolt blessed on the hero himself", SP_HOLYBOLT, HERO, BLESSED,
         [](CStage& s) { s.m_Aim.Set(s.m_Hero.m_PosX, s.m_Hero.m_PosY); },
         [](CStage& s) { EXPECT_EQ(s.m_Hero.m_HP, 498); }},
        {"HolyBolt of an NPC at the hero", SP_HOLYBOLT, NPC, PLAIN, NpcAtHero,
         [](CStage& s) {
             const unsigned loss = 500u - s.m_Hero.m_HP;
             EXPECT_GE(loss, 1u);
             EXPECT_LE(loss, 2u) << "1 point, a blow to the head at most doubles it";
         }},
    };
    for (const TRow& row : rows)
        RunRow(row);
}

TEST(CSpellTest, CreatureSpells)
{
    // Puts two stacks on the aimed cell, in an order the checks rely on: index 0 is a single item
    // that must be left alone, index 1 a pile of two Husk corpses. A successful cast uses up one
    // corpse, so the pile goes from 2 to 1.
    auto corpse = [](CStage& s) {
        s.m_Loc.AddItem(6, 4, s.Item(41, 1, 12));
        s.m_Loc.AddItem(6, 4, s.Item(static_cast<uint16_t>(CItem::CorpseBase + Husk), 2, 10));
    };
    const TRow rows[] = {
        {"Animate a corpse for the hero", SP_ANIMATE, HERO, PLAIN, corpse,
         [](CStage& s) {
             CMonster* raised = s.m_Loc.GetMonster(6, 4);
             ASSERT_NE(raised, nullptr);
             // The raised creature is of type SMITH, not of the type the corpse came from.
             EXPECT_EQ(raised->m_MonType, SMITH);
             EXPECT_TRUE(raised->IsFriendOf(HERO_ID));
             // Friendship is checked from both sides because each creature keeps its own view of
             // the other.
             EXPECT_TRUE(s.m_Hero.IsFriendOf(raised->m_ID));
             EXPECT_EQ(CStage::Turns(raised->m_States, ST_ORDER_FOLLOW), TStateInfo::Permanent);
             ASSERT_EQ(s.m_Loc.GetItemCount(6, 4), 2);
             EXPECT_EQ(s.m_Loc.GetItem(6, 4, 0)->m_Count, 1u) << "the ashes are no corpse";
             EXPECT_EQ(s.m_Loc.GetItem(6, 4, 1)->m_Count, 1u);
         }},
        {"Animate cursed", SP_ANIMATE, HERO, CURSED, corpse,
         [](CStage& s) {
             CMonster* raised = s.m_Loc.GetMonster(6, 4);
             ASSERT_NE(raised, nullptr);
             // The curse still raises the creature, but as an enemy of the hero that is already
             // attacking.
             EXPECT_TRUE(raised->IsEnemyOf(HERO_ID));
             EXPECT_EQ(raised->m_Activity, AI_ATTACK);
         }},
        {"Animate under a creature does nothing", SP_ANIMATE, HERO, PLAIN,
         [corpse](CStage& s) {
             corpse(s);
             s.AddBeast(6, 4);
         },
         [](CStage& s) { EXPECT_EQ(s.m_Loc.GetItem(6, 4, 1)->m_Count, 2u); }},
        {"Animate by an NPC finds the corpse itself", SP_ANIMATE, NPC, PLAIN,
         [corpse](CStage& s) {
             corpse(s);
             // The corpse is not given to the NPC as a target, so it has to find it. The hero is
             // its enemy so that the raised creature can take over that enmity, which the check
             // looks for.
             NpcAtHero(s);
         },
         [](CStage& s) {
             CMonster* raised = s.m_Loc.GetMonster(6, 4);
             ASSERT_NE(raised, nullptr);
             EXPECT_TRUE(raised->IsFriendOf(s.m_pNpc->m_ID));
             EXPECT_TRUE(s.m_pNpc->IsFriendOf(raised->m_ID));
             EXPECT_TRUE(raised->IsEnemyOf(HERO_ID));
             EXPECT_EQ(CStage::Turns(raised->m_States, ST_ATTACKING), TStateInfo::Permanent);
             EXPECT_TRUE(s.Logged(raised->GetStatName(CASE_B, false) + L" rises from the dead!"));
         }},
        {"Summon", SP_SUMMON, HERO, PLAIN, nullptr,
         [](CStage& s) {
             // The plain form brings 4 to 8 creatures and the blessed form three times as many, 12
             // to 24. The cursed form brings exactly one.
             EXPECT_GE(s.Count(Summoned), 4u);
             EXPECT_LE(s.Count(Summoned), 8u);
         }},
        {"Summon blessed", SP_SUMMON, HERO, BLESSED, nullptr,
         [](CStage& s) {
             EXPECT_GE(s.Count(Summoned), 12u);
             EXPECT_LE(s.Count(Summoned), 24u);
         }},
        {"Summon cursed", SP_SUMMON, HERO, CURSED, nullptr, [](CStage& s) { EXPECT_EQ(s.Count(Summoned), 1u); }},
        {"Summon by an NPC", SP_SUMMON, NPC, PLAIN, NpcAtHero,
         [](CStage& s) { EXPECT_GE(s.Count(Summoned), 4u); }},
        {"Polymorph", SP_POLYMORPH, HERO, PLAIN, BeastAtAim(),
         [](CStage& s) {
             // The creature changes in place, so m_pTarget still points to it. Its 100 hit points
             // are replaced by 30, and the plain form leaves no state on it.
             EXPECT_EQ(s.m_pTarget->m_MonType, WOLF);
             EXPECT_EQ(s.m_pTarget->m_HP, 30);
             EXPECT_EQ(s.m_pTarget->m_States.GetStateCount(), 0);
         }},
        {"Polymorph blessed", SP_POLYMORPH, HERO, BLESSED, BeastAtAim(),
         [](CStage& s) { EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, ST_DELIRIUM), 15); }},
        {"Polymorph cursed", SP_POLYMORPH, HERO, CURSED, BeastAtAim(),
         [](CStage& s) { EXPECT_EQ(s.m_pTarget->m_MonType, Polymorphed); }},
        {"Polymorph on an NPC", SP_POLYMORPH, HERO, PLAIN, [](CStage& s) { s.m_Aim = s.m_pNpc->m_Pos; },
         [](CStage& s) {
             EXPECT_EQ(s.m_pNpc->m_MonType, SMITH);
             EXPECT_TRUE(s.Logged(L"No effect."));
         }},
    };
    for (const TRow& row : rows)
        RunRow(row);
}

TEST(CSpellTest, StateSpells)
{
    auto selfAim = [](CStage& s) { s.m_Aim.Set(s.m_Hero.m_PosX, s.m_Hero.m_PosY); };
    // Poisons both casters, so the same step serves the hero's rows and the NPC's. The hero's 300
    // turns leave room for the blessed form: even four times 50 turns would leave 100.
    auto poisoned = [selfAim](CStage& s) {
        selfAim(s);
        s.m_Hero.m_States.Add(ST_POISONED, 300, false, 0);
        s.m_pNpc->m_States.Add(ST_POISONED, 30, false, 0);
    };
    // One line per spell that puts a timed state on a creature. A plain cast by the hero lasts
    // between lo and hi turns by his level, a blessed one the fixed number in blessed, and an
    // NPC's cast npcLo to npcHi turns, both ends included.
    struct TTimed {
        ESpellID spell;
        EStateType state;
        uint32_t lo, hi;
        uint16_t blessed;
        int npcLo, npcHi;
    } timed[] = {
        {SP_SHIELD, ST_SHIELDED, 6, 45, 300, 10, 15},
        {SP_SLOW, ST_SLOWED, 5, 35, 500, 5, 10},
        {SP_HASTE, ST_HASTED, 5, 35, 500, 5, 10},
        {SP_RAGE, ST_RAGE, 5, 40, 500, 5, 10},
    };
    std::vector<TRow> rows;
    // Each spell gives five rows: plain, blessed, cursed, on the hero himself, and by the NPC. The
    // cursed form still sets the state, but for 1 turn.
    for (const TTimed& t : timed) {
        rows.push_back({"timed state", t.spell, HERO, PLAIN, BeastAtAim(), [t](CStage& s) {
                            EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, t.state), s.Level(t.spell, t.lo, t.hi));
                        }});
        rows.push_back({"timed state blessed", t.spell, HERO, BLESSED, BeastAtAim(), [t](CStage& s) {
                            EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, t.state), t.blessed);
                        }});
        rows.push_back({"timed state cursed", t.spell, HERO, CURSED, BeastAtAim(),
                        [t](CStage& s) { EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, t.state), 1); }});
        rows.push_back({"timed state on the hero", t.spell, HERO, PLAIN, selfAim, [t](CStage& s) {
                            EXPECT_EQ(CStage::Turns(s.m_Hero.m_States, t.state), s.Level(t.spell, t.lo, t.hi));
                        }});
        // Shield, Haste and Rage go on the NPC itself, Slow on its enemy.
        rows.push_back({"timed state by an NPC", t.spell, NPC, PLAIN, BeastAtAim(), [t](CStage& s) {
                            // The spell table decides who is affected: neutrality 2 puts the state
                            // on the NPC, other values on its enemy. BeastAtAim provides that
                            // enemy in both cases.
                            CMonster* on = s.m_Info.spells[t.spell].neutrality == 2 ? s.m_pNpc : s.m_pTarget;
                            const int turns = CStage::Turns(on->m_States, t.state);
                            EXPECT_GE(turns, t.npcLo);
                            EXPECT_LE(turns, t.npcHi);
                        }});
    }
    const TRow more[] = {
        {"DispelPoison", SP_DISPELPOISON, HERO, PLAIN, poisoned,
         [](CStage& s) {
             EXPECT_EQ(CStage::Turns(s.m_Hero.m_States, ST_POISONED), 300 - s.Level(SP_DISPELPOISON, 10, 50));
         }},
        {"DispelPoison blessed", SP_DISPELPOISON, HERO, BLESSED, poisoned,
         [](CStage& s) {
             // The blessed form takes off four times the turns of the plain one.
             EXPECT_EQ(CStage::Turns(s.m_Hero.m_States, ST_POISONED), 300 - 4 * s.Level(SP_DISPELPOISON, 10, 50));
         }},
        {"DispelPoison cursed", SP_DISPELPOISON, HERO, CURSED, poisoned,
         [](CStage& s) { EXPECT_EQ(CStage::Turns(s.m_Hero.m_States, ST_POISONED), 300); }},
        {"DispelPoison by an NPC on itself", SP_DISPELPOISON, NPC, PLAIN, poisoned,
         [](CStage& s) {
             // The NPC's cast removes 10 to 20 of its 30 turns, so 10 to 20 must be left.
             const int left = CStage::Turns(s.m_pNpc->m_States, ST_POISONED);
             EXPECT_GE(left, 10);
             EXPECT_LE(left, 20);
         }},
        {"Freeze puts out the fire", SP_FREEZE, HERO, PLAIN,
         [](CStage& s) {
             BeastAtAim()(s);
             // A short fire is lit first, so its absence afterwards can come only from the
             // freezing.
             s.m_pTarget->m_States.Add(ST_BURNING, 5, false, 0);
         },
         [](CStage& s) {
             EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, ST_FROZEN), 10);
             EXPECT_FALSE(s.m_pTarget->m_States.IsState(ST_BURNING));
         }},
        {"Freeze blessed", SP_FREEZE, HERO, BLESSED, BeastAtAim(),
         [](CStage& s) { EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, ST_FROZEN), 1000); }},
        {"Freeze cursed freezes the hero", SP_FREEZE, HERO, CURSED, BeastAtAim(),
         [](CStage& s) {
             // The curse moves the whole effect to the caster: the target stays free, and the hero
             // gets the same 10 turns the plain form would give.
             EXPECT_FALSE(s.m_pTarget->m_States.IsState(ST_FROZEN));
             EXPECT_EQ(CStage::Turns(s.m_Hero.m_States, ST_FROZEN), 10);
         }},
        {"Freeze on a large creature", SP_FREEZE, HERO, PLAIN, BeastAtAim(100, GIANT),
         [](CStage& s) { EXPECT_FALSE(s.m_pTarget->m_States.IsState(ST_FROZEN)); }},
        {"Freeze by an NPC on the hero", SP_FREEZE, NPC, PLAIN, NpcAtHero,
         [](CStage& s) { EXPECT_EQ(CStage::Turns(s.m_Hero.m_States, ST_FROZEN), 10); }},
        {"Delirium", SP_DELIRIUM, HERO, PLAIN, BeastAtAim(),
         [](CStage& s) { EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, ST_DELIRIUM), 15); }},
        {"Delirium blessed", SP_DELIRIUM, HERO, BLESSED, BeastAtAim(),
         [](CStage& s) { EXPECT_EQ(CStage::Turns(s.m_pTarget->m_States, ST_DELIRIUM), 500); }},
        {"Delirium cursed", SP_DELIRIUM, HERO, CURSED, BeastAtAim(),
         [](CStage& s) {
             EXPECT_FALSE(s.m_pTarget->m_States.IsState(ST_DELIRIUM));
             EXPECT_EQ(CStage::Turns(s.m_Hero.m_States, ST_DELIRIUM), 15);
         }},
        {"Heal the hero", SP_HEAL, HERO, PLAIN,
         [selfAim](CStage& s) {
             selfAim(s);
             s.m_Hero.m_HP = 100;
         },
         [](CStage& s) {
             // Healing stops at the hero's maximum of 500. From 100 points, a level value above
             // 400 is cut to that limit.
             EXPECT_EQ(s.m_Hero.m_HP, std::min<uint32_t>(500, 100 + s.Level(SP_HEAL, 10, 1000)));
             EXPECT_TRUE(s.Logged(L"Your wounds heal."));
         }},
        {"Heal blessed heals what the hero misses, cast on a creature", SP_HEAL, HERO, BLESSED,
         [](CStage& s) {
             BeastAtAim(10)(s);
             // The hero misses 7 of his 500 points, and this gap sets the amount healed. The
             // creature starts at 10, so it must end at 17.
             s.m_Hero.m_HP = 493;
         },
         [](CStage& s) {
             EXPECT_EQ(s.m_pTarget->m_HP, 17);
             EXPECT_TRUE(s.Logged(s.m_pTarget->GetStatName(CASE_M, true) + L" recovers."));
         }},
        {"Heal cursed hurts the hero", SP_HEAL, HERO, CURSED, selfAim,
         [](CStage& s) {
             // The curse costs the hero 1 to 5 of his 500 points.
             EXPECT_GE(s.m_Hero.m_HP, 495);
             EXPECT_LE(s.m_Hero.m_HP, 499);
         }},
        {"Heal by an NPC on itself", SP_HEAL, NPC, PLAIN, [](CStage& s) { s.m_pNpc->m_HP = 5; },
         [](CStage& s) { EXPECT_EQ(s.m_pNpc->m_HP, 40); }},
    };
    rows.insert(rows.end(), std::begin(more), std::end(more));
    for (const TRow& row : rows)
        RunRow(row);
}

TEST(CSpellTest, ItemSpells)
{
    // Makes a step that lays one stack of damaged pieces on the aimed cell, each with durability
    // 2. The count matters to the cursed form, which takes one piece from the stack.
    auto damaged = [](uint32_t count) {
        return [count](CStage& s) { s.m_Loc.AddItem(6, 4, s.Item(1, count, 2)); };
    };
    const TRow rows[] = {
        {"Telekinesis", SP_TELEKINESIS, HERO, PLAIN, [](CStage& s) { s.m_Loc.AddItem(6, 4, s.Item(0, 1)); },
         [](CStage& s) {
             EXPECT_FALSE(s.m_Loc.IsAnyItem(6, 4));
             EXPECT_EQ(s.m_Hero.m_Inv[0].m_Type, 0);
             EXPECT_EQ(s.m_Hero.m_Inv[0].m_Count, 1u);
             EXPECT_TRUE(s.Logged(L"You pull stone towards you."));
         }},
        {"Telekinesis with a full inventory lands on the caster's cell", SP_TELEKINESIS, HERO, PLAIN,
         [](CStage& s) {
             // With every slot taken by an item of another type, the pulled stack finds no room.
             // All 100 pieces must then lie on the hero's cell (2, 4), none of them lost.
             for (CItem& slot : s.m_Hero.m_Inv)
                 slot = s.Item(3, 1);
             s.m_Loc.AddItem(6, 4, s.Item(0, 100));
         },
         [](CStage& s) {
             EXPECT_FALSE(s.m_Loc.IsAnyItem(6, 4));
             ASSERT_EQ(s.m_Loc.GetItemCount(2, 4), 1);
             EXPECT_EQ(s.m_Loc.GetItem(2, 4, 0)->m_Count, 100u);
         }},
        {"Telekinesis cursed drops junk on the hero", SP_TELEKINESIS, HERO, CURSED,
         [](CStage& s) { s.m_Loc.AddItem(6, 4, s.Item(0, 1)); },
         [](CStage& s) {
             // The aimed item stays where it is, so the one on the hero's cell is an extra item
             // and not the pulled one.
             EXPECT_EQ(s.m_Loc.GetItemCount(6, 4), 1);
             EXPECT_EQ(s.m_Loc.GetItemCount(2, 4), 1);
         }},
        {"DetectItems", SP_DETECTITEMS, HERO, PLAIN, nullptr,
         [](CStage& s) {
             ASSERT_EQ(s.m_Windows.size(), 1u);
             EXPECT_EQ(s.m_Windows[0].first, 1032);
         }},
        {"DetectItems cursed", SP_DETECTITEMS, HERO, CURSED, nullptr,
         [](CStage& s) { EXPECT_TRUE(s.m_Windows.empty()); }},
        {"Repair by the level", SP_REPAIR, HERO, PLAIN, damaged(1),
         [](CStage& s) {
             // The full durability is 10, so a piece at 2 misses 8. At level 50 half of that is
             // mended: 2 + 4 = 6. The blessed form restores all 8.
             EXPECT_EQ(s.m_Loc.GetItem(6, 4, 0)->m_Durability, 6) << "half of the 8 missing points";
             EXPECT_TRUE(s.Logged(L"You mend sword."));
         }},
        {"Repair blessed", SP_REPAIR, HERO, BLESSED, damaged(1),
         [](CStage& s) { EXPECT_EQ(s.m_Loc.GetItem(6, 4, 0)->m_Durability, 10); }},
        {"Repair cursed breaks a piece", SP_REPAIR, HERO, CURSED, damaged(3),
         [](CStage& s) {
             ASSERT_EQ(s.m_Loc.GetItemCount(6, 4), 1);
             // One of the three pieces is gone, and the two that remain keep their durability of
             // 2.
             EXPECT_EQ(s.m_Loc.GetItem(6, 4, 0)->m_Count, 2u);
             EXPECT_EQ(s.m_Loc.GetItem(6, 4, 0)->m_Durability, 2);
         }},
        {"Repair of two stacks does nothing", SP_REPAIR, HERO, PLAIN,
         [damaged](CStage& s) {
             damaged(1)(s);
             // A second stack on the cell makes the cast do nothing, so the first stack stays at
             // durability 2.
             s.m_Loc.AddItem(6, 4, s.Item(3, 1, 1));
         },
         [](CStage& s) { EXPECT_EQ(s.m_Loc.GetItem(6, 4, 0)->m_Durability, 2); }},
    };
    for (const TRow& row : rows)
        RunRow(row);
}

TEST(CSpellTest, CreateAndCastParameters)
{
    {
        CStage s;
        try {
            // The delete frees the spell should Create return one, before the failure is recorded.
            delete CSpell::Create(static_cast<ESpellID>(17));
            ADD_FAILURE() << "no spell 17";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetShortMessage(), L"Invalid spell type.");
        }
        // Lengthens the table so that number 17 gets past the range check. Create must then refuse
        // it for another reason, with the second message.
        s.m_Info.spells.emplace_back();
        try {
            delete CSpell::Create(static_cast<ESpellID>(17));
            ADD_FAILURE() << "no class for spell 17";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetShortMessage(), L"The spell table lists a spell the game has no class for.");
        }
    }
    // The flags are bits, and 2 and 4 together cancel out: 6 gives a spell neither blessed nor
    // cursed. The last row has an NPC cast while the hero's curse flag is pending; the flag must
    // not touch it, and the level is the NPC's 40 rather than the hero's 50.
    const struct {
        uint32_t caster; // HERO_ID or the NPC
        uint32_t flags;
        bool blessed, cursed;
        uint16_t level;
    } rows[] = {{HERO_ID, 0, false, false, 50}, {HERO_ID, 2, true, false, 50}, {HERO_ID, 4, false, true, 50},
                {HERO_ID, 6, false, false, 50}, {0, 4, false, false, 40}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        CStage s;
        s.m_Hero.m_PendingSpellFlags = row.flags;
        s.Point(7, 3);
        std::unique_ptr<CSpell> spell(CSpell::Create(SP_SLOW));
        // The NPC's number is known only once the stage exists, so the table holds 0 for it.
        const uint32_t caster = row.caster == HERO_ID ? HERO_ID : s.m_pNpc->m_ID;
        ASSERT_TRUE(spell->SetCastParams(caster, qv::CPoint(1, 2), SP_SLOW, TAttackInfo()));
        // The target is the pointed cell for both casters, while the origin is taken from the
        // argument even though nobody stands at (1, 2).
        EXPECT_EQ(spell->m_Target, qv::CPoint(7, 3));
        EXPECT_EQ(spell->m_Origin, qv::CPoint(1, 2));
        EXPECT_EQ(spell->m_bBlessed, row.blessed);
        EXPECT_EQ(spell->m_bCursed, row.cursed);
        EXPECT_EQ(spell->m_CasterLevel, row.level);
        // The hero is filled in even when the NPC casts.
        EXPECT_EQ(spell->m_pHero, &s.m_Hero);
    }
    // An aimed spell without a target and without its own search.
    CStage s;
    std::unique_ptr<CSpell> spell(CSpell::Create(SP_SLOW));
    try {
        spell->SetCastParams(HERO_ID, qv::CPoint(1, 2), SP_SLOW, TAttackInfo());
        ADD_FAILURE() << "Slow has no target search";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Spell 'spell14' is not intended to look for a target.");
    }
    // Animate searches: no corpse, no cast.
    std::unique_ptr<CSpell> animate(CSpell::Create(SP_ANIMATE));
    // A search that finds nothing is reported by false and not by an exception, so a caller has to
    // test the result before it goes on with the cast.
    EXPECT_FALSE(animate->SetCastParams(s.m_pNpc->m_ID, s.m_pNpc->m_Pos, SP_ANIMATE, TAttackInfo()));
}

TEST(CSpellTest, ProjectileStopsAtWallsCreaturesAndTheEdge)
{
    // The map is 30 cells wide and the view shows its columns 0..19.
    const struct {
        const char* name;
        int wall, door, creature; // column, -1 none
        qv::CPoint from, to, stop;
        size_t drawn;
    } rows[] = {
        {"open line leaving the view", -1, -1, -1, {16, 0}, {24, 0}, {24, 0}, 3},
        {"a closed wall", 22, -1, -1, {16, 0}, {26, 0}, {21, 0}, 3},
        {"a closed door", -1, 18, -1, {16, 0}, {26, 0}, {17, 0}, 1},
        {"a creature", -1, -1, 20, {16, 0}, {26, 0}, {20, 0}, 3},
        {"blocked at once", 17, -1, -1, {16, 0}, {26, 0}, {26, 0}, 0},
        {"a line leaving the map", -1, -1, -1, {25, 0}, {40, 0}, {29, 0}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CSpellField game;
        std::string line(30, '.');
        if (row.wall >= 0)
            line[static_cast<size_t>(row.wall)] = '#';
        if (row.door >= 0)
            line[static_cast<size_t>(row.door)] = '+';
        game.Map({line});
        if (row.creature >= 0)
            game.Add(Beast, row.creature, 0);
        game.m_bScreen = true;
        std::unique_ptr<CSpell> spell(CSpell::Create(SP_FIREBALL));
        // The end point is passed by reference and comes back as the cell where the flight
        // stopped, so a copy of the constant row is needed.
        qv::CPoint to = row.to;
        spell->SpellFlyEffect(row.from, to, 4, nullptr);
        EXPECT_EQ(to, row.stop);
        EXPECT_EQ(game.m_View.m_Pictures.size(), row.drawn);
        // The pause is 45 for each picture drawn; cells outside the view cost no time.
        EXPECT_EQ(game.m_View.m_Paused, 45u * row.drawn);
    }
}

TEST(CSpellTest, SparkleOnlyOnExploredCells)
{
    CSpellField game;
    game.Map({"....", "...."});
    game.m_bScreen = true;
    std::unique_ptr<CSpell> spell(CSpell::Create(SP_HASTE));
    // The cells are not explored yet, so the effect must draw nothing, wait for nothing and
    // present no frame.
    spell->SpellEffect(9, 1, 1);
    EXPECT_TRUE(game.m_View.m_Pictures.empty());
    EXPECT_EQ(game.m_View.m_Paused, 0u);
    EXPECT_TRUE(game.m_Frames.empty());

    game.ExploreAll();
    spell->SpellEffect(9, 1, 1);
    ASSERT_EQ(game.m_View.m_Pictures.size(), 6u);
    // The first argument of SpellEffect is an index into the spell table, and the entry there
    // names the first picture.
    const uint16_t sparkle = game.m_Info.spells[9].picstart;
    for (size_t i = 0; i < 6; ++i) {
        // Two pictures take turns, beginning with the second: picstart + 1, picstart, and so on,
        // so the sixth and last is picstart.
        EXPECT_EQ(game.m_View.m_Pictures[i].picture, i % 2 == 0 ? sparkle + 1 : sparkle);
        // Cell (1, 1) lies one 32-pixel cell from the view's corner, which is itself at (5, 20).
        EXPECT_EQ(game.m_View.m_Pictures[i].x, 5 + 32);
        EXPECT_EQ(game.m_View.m_Pictures[i].y, 20 + 32);
    }
    // Six pictures share a pause of 1200, which is 200 for each.
    EXPECT_EQ(game.m_View.m_Paused, 1200u);
    EXPECT_EQ(game.m_View.m_Cells.size(), 6u);
    EXPECT_EQ(game.m_Frames.size(), 1u);
}

} // namespace
