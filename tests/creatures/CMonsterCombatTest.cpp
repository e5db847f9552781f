/*
 * Lets creatures on a small open map take blows, bites, spells and poison, and checks hit points,
 * states, enemies, log lines and what is left on the ground. A blow is either handed directly to
 * Defend as a TAttackInfo or made by a creature through Attack or NextTurn; a loss of hit points
 * may lead on to flight or death, and a death touches the map cell, the other creatures' lists and
 * the hero's kill count. Creatures are added after the map is laid out and after their type's
 * values are changed. Blows that depend on chance are made certain with a hit chance of 0 or 100,
 * or repeated many times.
 */
#include <gtest/gtest.h>

#include "common/MonsterTestSupport.h"
#include "creatures/CGroup.h"
#include "creatures/CMonster.h"
#include "creatures/TAttackInfo.h"
#include "items/CItem.h"

#include <set>
#include <string>
#include <vector>

namespace {

using namespace monster_test;

const std::vector<std::string> kOpen = {
    "..........", "..........", "..........", "..........", "..........", "..........",
};

// With strength 10 and no resistance, a melee or ranged hit costs one point more than the damage
// given here, so a damage of 5 takes 6. The default hit chance of 100 makes the hit certain.
TAttackInfo Blow(CGroupMember* attacker, uint16_t damage, EAttackType type = AT_MELEE, uint16_t hitChance = 100)
{
    TAttackInfo a;
    a.m_AttackType = type;
    a.m_pAttacker = attacker;
    a.m_HitChance = hitChance;
    a.m_Damage = damage;
    a.m_Strength = 10;
    return a;
}

// Strength scales the whole blow: 6 points at strength 10 become 18 at strength 30. Half
// resistance leaves 4 of the 6, not 3. A vampire is hurt only by the silver weapon, which doubles
// the 6 to 12; another weapon or none does nothing.
TEST(CMonsterCombatTest, DamageOfABlow)
{
    const struct {
        const char* name;
        uint16_t type, damage, strength;
        uint8_t resistance;
        bool shielded;
        int weapon; // item type, -1 none
        unsigned loss;
    } rows[] = {
        {"plain", TROLL, 5, 10, 0, false, -1, 6},
        {"half resistance", TROLL, 5, 10, 50, false, -1, 4},
        {"shielded", TROLL, 2, 10, 0, true, -1, 2},
        {"strong attacker", TROLL, 5, 30, 0, false, -1, 18},
        {"vampire, silver", VAMPIRE, 5, 10, 0, false, 50, 12},
        {"vampire, other weapon", VAMPIRE, 5, 10, 0, false, 1, 0},
        {"vampire, no weapon", VAMPIRE, 5, 10, 0, false, -1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFieldContext game;
        game.Map(kOpen);
        CMonster* wolf = game.Add(WOLF, 1, 1);
        CMonster* m = game.Add(row.type, 2, 1);
        // Enough hit points for the hardest row, 18, so that the loss is never cut short by death.
        m->m_HP = 60;
        m->m_ResNormal = row.resistance;
        if (row.shielded)
            m->m_States.Add(ST_SHIELDED, 10, false, 0);
        CItem weapon;
        weapon.m_Type = static_cast<uint16_t>(row.weapon);
        weapon.m_Count = 1;
        TAttackInfo a = Blow(wolf, row.damage);
        a.m_Strength = row.strength;
        // For -1 the weapon type above is a meaningless 65535, but the blow then carries no weapon
        // at all and never looks at it.
        a.m_pWeapon = row.weapon >= 0 ? &weapon : nullptr;
        m->Defend(a);
        EXPECT_EQ(60u - m->m_HP, row.loss);
        // A hit without effect is still announced, with its own ending instead of a wound text.
        if (row.loss == 0) {
            EXPECT_TRUE(game.Logged(L"Wolf attacks " + m->GetStatName(CASE_B) + L". No harm to it."))
                << "the game ends the line after the pronoun";
        }
    }
}

// The text goes by the share of hit points left after the blow, and each limit belongs to the
// worse wound, except the first. From 10 points, 9 left is a graze, 8 a wound, 6 a bad wound and 3
// a critical one. Explosions and magic ignore the hit chance, take exactly the given damage and
// log nothing.
TEST(CMonsterCombatTest, MessagesOfHitsAndMisses)
{
    CItem blade;
    blade.m_Type = 50;
    blade.m_Count = 1;
    enum EBy { HERO, MONSTER, NOBODY };
    const struct {
        const char* name;
        EBy by;
        EAttackType type;
        uint16_t hitChance, damage; // the blow does damage + 1
        std::wstring expected;      // "" nothing logged; <W> the blade's name
        unsigned loss;
    } rows[] = {
        {"graze at exactly nine tenths", HERO, AT_MELEE, 100, 0, L"You attack beast9. Graze it.", 1},
        {"wound", HERO, AT_MELEE, 100, 1, L"You attack beast9. Wound it.", 2},
        {"exactly six tenths is bad", HERO, AT_MELEE, 100, 3, L"You attack beast9. Badly it.", 4},
        {"exactly three tenths is critical", HERO, AT_MELEE, 100, 6, L"You attack beast9. Crit it!", 7},
        {"by a monster", MONSTER, AT_MELEE, 100, 0, L"Wolf attacks beast9. Graze it.", 1},
        {"by nobody", NOBODY, AT_MELEE, 100, 0, L" Graze it.", 1},
        {"ranged hit", HERO, AT_RANGED, 100, 0, L"<M> hits beast9, Graze it.", 1},
        {"hero misses", HERO, AT_MELEE, 0, 5, L"You miss beast9.", 0},
        {"monster misses quietly", MONSTER, AT_MELEE, 0, 5, L"", 0},
        {"ranged miss", HERO, AT_RANGED, 0, 5, L"<N> misses beast9.", 0},
        {"unknown type misses quietly", HERO, static_cast<EAttackType>(0), 0, 5, L"", 0},
        {"fire: straight loss", NOBODY, AT_EXPLOSION, 0, 5, L"", 5},
        {"magic: straight loss", HERO, AT_MAGIC, 0, 5, L"", 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFieldContext game;
        // Set before the creature is added, which starts with its type's hit points. Ten points
        // make every point of loss one tenth.
        game.m_Info.monsters[9].hp = 10;
        game.Map(kOpen);
        CMonster* wolf = game.Add(WOLF, 1, 1);
        CMonster* m = game.Add(9, 2, 1);
        // The hero and a monster are different types, so the cast gives the branches of the
        // conditional a common one.
        CGroupMember* attacker = row.by == HERO ? static_cast<CGroupMember*>(&game.m_Hero)
                                 : row.by == MONSTER ? wolf : nullptr;
        TAttackInfo a = Blow(attacker, row.damage, row.type, row.hitChance);
        if (row.type == AT_RANGED)
            a.m_pWeapon = &blade;
        CConsoleCapture console;
        m->Defend(a);
        EXPECT_EQ(10u - m->m_HP, row.loss);
        std::wstring expected = row.expected;
        // The blade's name is not written out in the table. A leading tag picks the grammatical
        // case, M for a hit and NA for a miss, and its three characters are replaced by the name
        // in that case.
        for (const auto& [tag, grammarCase] : {std::pair{L"<M>", CASE_M}, std::pair{L"<N>", CASE_NA}})
            if (expected.rfind(tag, 0) == 0)
                expected.replace(0, 3, blade.GetStatName(grammarCase, true, false, false));
        if (expected.empty()) {
            EXPECT_TRUE(game.m_Log.empty());
        } else {
            ASSERT_FALSE(game.m_Log.empty());
            EXPECT_EQ(game.m_Log[0].first, expected);
            EXPECT_EQ(game.m_Log[0].second, LMT_INFO);
        }
        // Only the unknown type is reported on the console; it does no damage and leaves the
        // game's log empty.
        EXPECT_EQ(console.Text().find(L"Unknown attack type!") != std::wstring::npos, row.type == 0);
    }
}

// Being attacked is enough to start the fight, so the blow is made to miss. The hero's friend list
// mixes a usable companion with entries that must be passed over: a dead and an absent creature, a
// group, an id without a creature, and the target itself.
TEST(CMonsterCombatTest, TheAttackersCompanionsJoinTheFight)
{
    CFieldContext game;
    game.Map(kOpen);
    CMonster* target = game.Add(WOLF, 5, 2, AI_WANDER);
    CMonster* companion = game.Add(TROLL, 1, 1, AI_FOLLOW);
    CMonster* dead = game.Add(TROLL, 1, 2, AI_FOLLOW);
    CMonster* away = game.Add(TROLL, 1, 3, AI_FOLLOW);
    dead->m_HP = 0;
    away->m_Present = 0;
    // Creating a group uses up an id, so the first one exists only to give the party an id
    // different from the hero's.
    CGroup first(L"first"), party(L"party"); // the first group's id is that of the hero
    for (CMonster* c : {companion, dead, away})
        game.m_Hero.AddFriend(c->m_ID);
    game.m_Hero.m_Friends.push_back(party.m_GroupID);
    game.m_Hero.m_Friends.push_back(0x00000040); // no such creature
    // A target that is also a friend of its attacker must not be sent against itself, which is why
    // it ends with the hero as its sole enemy and without any state.
    game.m_Hero.m_Friends.push_back(target->m_ID);

    CConsoleCapture console;
    target->Defend(Blow(&game.m_Hero, 1, AT_MELEE, 0));
    EXPECT_EQ(target->m_Activity, AI_ATTACK);
    EXPECT_EQ(target->m_Enemies, std::vector<uint32_t>{HERO_ID});
    EXPECT_EQ(companion->m_Enemies, std::vector<uint32_t>{target->m_ID});
    EXPECT_TRUE(companion->m_States.IsState(ST_ATTACKING));
    // The order to attack has no time limit; it lasts until something removes it.
    EXPECT_EQ(companion->m_States.GetState(0).Turns, TStateInfo::Permanent);
    EXPECT_TRUE(target->m_States.GetStateCount() == 0);
    for (CMonster* c : {dead, away}) {
        EXPECT_TRUE(c->m_Enemies.empty());
        EXPECT_FALSE(c->m_States.IsState(ST_ATTACKING));
    }
    // Exactly one decision is printed, so none of the other friends was sent. The place in
    // brackets is the target's, x 5 and y 2.
    EXPECT_EQ(console.Text(), std::to_wstring(companion->m_ID) + L" decides to attack " +
                                  std::to_wstring(target->m_ID) + L" (wolf at 5.2)\n");

    // A fleeing creature does not turn on its attacker, and nobody joins.
    CMonster* runner = game.Add(WOLF, 7, 4, AI_FLEE);
    runner->Defend(Blow(&game.m_Hero, 1, AT_MELEE, 0));
    EXPECT_EQ(runner->m_Activity, AI_FLEE);
    EXPECT_TRUE(runner->m_Enemies.empty());
    EXPECT_EQ(companion->m_Enemies, std::vector<uint32_t>{target->m_ID});
}

// The limit is a third of the type's hit points rounded down. At 10 of 30 the creature still
// fights and at 9 it runs. Golems and skeletons fight on regardless.
TEST(CMonsterCombatTest, FlightAtAThirdOfTheHitPoints)
{
    const struct {
        uint16_t type;
        bool flees;
    } rows[] = {{9, true}, {GHOST, true}, {GOLEM, false}, {SKELETON, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        CFieldContext game;
        game.m_Info.monsters[row.type].hp = 30; // flight at 9 (0.33 x 30 = 9.9)
        game.Map(kOpen);
        CMonster* m = game.Add(row.type, 3, 3);
        m->LoseHP(20, nullptr, nullptr);
        EXPECT_EQ(m->m_HP, 10);
        EXPECT_EQ(m->m_Activity, AI_ATTACK);
        m->LoseHP(1, nullptr, nullptr);
        EXPECT_EQ(m->m_Activity, row.flees ? AI_FLEE : AI_ATTACK);
        EXPECT_EQ(game.Logged(m->GetStatName(CASE_M, true) + L" flees."), row.flees);
    }
    // In another location the creature flees without a message.
    CFieldContext game;
    game.Map(kOpen);
    CLoc elsewhere;
    // A location other than the one the game is showing. The flight itself is the same there, and
    // just the message is left out.
    elsewhere.CreateLoc(L"Elsewhere", 4, 4, 0, 0);
    CMonster* m = game.Add(9, 3, 3);
    // Leaves 5 of the type's 20 points, under the limit of 6.
    m->LoseHP(15, nullptr, &elsewhere);
    EXPECT_EQ(m->m_Activity, AI_FLEE);
    EXPECT_TRUE(game.m_Log.empty());
}

// Bleeding and poison do not take on ghosts, golems and skeletons, while paralysis does, already
// at the first blow.
TEST(CMonsterCombatTest, HeavyBlowsBleedAndStatesStickButNotOnEveryFamily)
{
    const struct {
        uint16_t type;
        bool bleeds, poisoned;
    } rows[] = {{9, true, true}, {GHOST, false, false}, {GOLEM, false, false}, {SKELETON, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        CFieldContext game;
        game.Map(kOpen);
        CMonster* wolf = game.Add(WOLF, 1, 1);
        CMonster* m = game.Add(row.type, 2, 1);
        // Survives all forty blows with plenty to spare. The bleeding limit is measured against
        // the type's hit points, so this large number does not make a blow of 11 count as light.
        m->m_HP = 60000;
        // Repeated so that a state which does not take at every blow still has many occasions to
        // appear.
        for (int i = 0; i < 40; ++i) {
            // 11 points: more than half of the type's 20 hit points.
            TAttackInfo a = Blow(wolf, 10);
            a.m_State = ST_POISONED;
            a.m_StateTurns = 5;
            m->Defend(a);
        }
        // The loss is the blows alone: a state does its damage in the creature's own turn, and no
        // turn passes here.
        EXPECT_EQ(m->m_HP, 60000 - 40 * 11);
        EXPECT_EQ(m->m_States.IsState(ST_BLEEDING), row.bleeds);
        EXPECT_EQ(m->m_States.IsState(ST_POISONED), row.poisoned);
        TAttackInfo a = Blow(wolf, 1);
        a.m_State = ST_PARALYSED;
        a.m_StateTurns = 3;
        m->Defend(a);
        EXPECT_TRUE(m->m_States.IsState(ST_PARALYSED));
    }
    // A light blow never starts bleeding.
    CFieldContext game;
    game.Map(kOpen);
    CMonster* m = game.Add(9, 2, 1);
    m->m_HP = 60000;
    // A damage of 9 costs 10 points, exactly half of 20, and bleeding needs more than half.
    for (int i = 0; i < 40; ++i)
        m->Defend(Blow(nullptr, 9));
    EXPECT_FALSE(m->m_States.IsState(ST_BLEEDING));
}

// Normally a corpse stays behind whose type is CorpseBase plus the creature's type. A burning
// creature leaves ashes, item 41, with a third of its weight but at least 1: 40 / 3 = 13, while 2
// / 3 = 0 is raised to 1. Only the hero as killer raises the kill count.
TEST(CMonsterCombatTest, DeathLeavesRemainsFreesTheCellAndCountsTheHerosKills)
{
    enum EBy { HERO, MONSTER, NOBODY };
    const struct {
        const char* name;
        EBy by;
        uint16_t weight;
        bool burning, elsewhere;
        uint16_t item, durability, itemWeight;
        unsigned kills;
    } rows[] = {
        {"corpse", HERO, 40, false, false, CItem::CorpseBase + WOLF, 40, 40, 1},
        {"ashes", HERO, 40, true, false, 41, 12, 13, 1},
        {"light ashes", NOBODY, 2, true, false, 41, 12, 1, 0},
        {"killed by a monster", MONSTER, 40, false, false, CItem::CorpseBase + WOLF, 40, 40, 0},
        {"killed in another location", HERO, 40, false, true, CItem::CorpseBase + WOLF, 40, 40, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFieldContext game;
        game.m_Info.monsters[WOLF].weight = row.weight;
        game.Map(kOpen);
        CMonster* troll = game.Add(TROLL, 1, 1);
        CMonster* wolf = game.Add(WOLF, 4, 2);
        if (row.burning)
            wolf->m_States.Add(ST_BURNING, 5, false, 0);
        CLoc other;
        other.CreateLoc(L"Other", 10, 6, 0, 0);
        // The wolf was placed on the game's own map, so its mark is entered here by hand to give
        // the death a cell to clear in the other location.
        other.m_MonsterMap.At(4, 2) = wolf->m_LocalIndex;
        CLoc& where = row.elsewhere ? other : game.m_Loc;
        CGroupMember* killer = row.by == HERO ? static_cast<CGroupMember*>(&game.m_Hero)
                               : row.by == MONSTER ? troll : nullptr;
        // Gives the troll a reason to care about the wolf, so that its list shows whether word of
        // the death reached it.
        troll->AddEnemy(wolf->m_ID);
        // The repeated loss must change nothing, or there would be a second corpse, a second
        // message and a second kill.
        for (int i = 0; i < 2; ++i) // the second loss meets a dead creature
            wolf->LoseHP(100, killer, row.elsewhere ? &other : nullptr);
        EXPECT_EQ(wolf->m_HP, 0);
        EXPECT_EQ(where.m_MonsterMap.At(4, 2), NO_MONSTER);
        ASSERT_EQ(where.GetItemCount(4, 2), 1);
        const CItem& remains = *where.GetItem(4, 2, 0);
        EXPECT_EQ(remains.m_Type, row.item);
        EXPECT_EQ(remains.m_Count, 1u);
        EXPECT_EQ(remains.m_Durability, row.durability);
        EXPECT_EQ(remains.m_Weight, row.itemWeight);
        EXPECT_EQ(game.m_Kills[WOLF], row.kills);
        // A death in another location is counted and leaves remains, but is not told to the
        // player.
        EXPECT_EQ(game.m_Log.size(), row.elsewhere ? 0u : 1u);
        if (!row.elsewhere) {
            EXPECT_TRUE(game.Logged(L"Wolf dies."));
            EXPECT_EQ(game.m_Log[0].second, LMT_WARNING);
        }
        // Every living creature of that location hears of the death.
        EXPECT_EQ(troll->m_Enemies.empty(), !row.elsewhere);
        // The dead wolf stays in the location's list with 0 hit points. Code that walks the list
        // therefore has to skip the dead itself.
        EXPECT_EQ(game.m_Loc.m_Monsters.size(), 2u);
    }
}

// A creature covering several cells clears just those that still carry its own index, so the
// hero's mark and a neighbour's survive its death. It leaves ashes across its block, though it was
// not burning: 12 at (2, 2), but 6 at (7, 4), close to the right and lower edges of the 10 by 6
// map.
TEST(CMonsterCombatTest, ALargeCreatureDiesOnlyOffItsOwnCellsAndLeavesAshes)
{
    const struct {
        int x, y;
        unsigned ashes;
    } rows[] = {{2, 2, 12}, {7, 4, 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        CFieldContext game;
        game.Map(kOpen);
        CMonster* giant = game.Add(GIANT, row.x, row.y);
        // The hero stands where the block would reach.
        game.m_Loc.m_MonsterMap.At(uint16_t(row.x + 1), uint16_t(row.y + 1)) = HERO_MARKER;
        game.m_Hero.m_PosX = uint16_t(row.x + 1);
        game.m_Hero.m_PosY = uint16_t(row.y + 1);
        CMonster* neighbour = game.Add(WOLF, row.x - 1, row.y);
        giant->LoseHP(1000, nullptr, nullptr);
        unsigned ashes = 0;
        // Goes over the whole map, so ashes outside the block would raise the count too and a
        // leftover mark would be found anywhere.
        for (uint16_t y = 0; y < 6; ++y)
            for (uint16_t x = 0; x < 10; ++x) {
                for (uint16_t n = 0; n < game.m_Loc.GetItemCount(x, y); ++n) {
                    EXPECT_EQ(game.m_Loc.GetItem(x, y, n)->m_Type, 41);
                    ++ashes;
                }
                EXPECT_NE(game.Occupant(x, y), giant->m_LocalIndex);
            }
        EXPECT_EQ(ashes, row.ashes);
        EXPECT_EQ(game.Occupant(row.x + 1, row.y + 1), HERO_MARKER);
        EXPECT_EQ(game.Occupant(neighbour->m_Pos.x, neighbour->m_Pos.y), neighbour->m_LocalIndex);
    }
}

// When its victim dies, a companion under orders looks for another hostile creature nearby. From x
// 2 a foe at x 5 is three cells away and is taken, one at x 7 is five away and is not. Without a
// new foe the order ends and the attacking state goes with it.
TEST(CMonsterCombatTest, ACompanionOrderedToAttackTurnsToTheNextFoeOfItsLeader)
{
    const struct {
        const char* name;
        int foeX; // -1 no foe
        bool retargets;
    } rows[] = {{"foe within three", 5, true}, {"foe too far", 7, false}, {"no foe", -1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFieldContext game;
        game.Map(kOpen);
        CMonster* companion = game.Add(TROLL, 2, 2, AI_ATTACK);
        CMonster* victim = game.Add(WOLF, 3, 2);
        // Friendship with the hero makes him the companion's leader, whose foes it then takes on.
        companion->AddFriend(HERO_ID);
        companion->BeginAttack(victim->m_ID);
        CMonster* foe = row.foeX >= 0 ? game.AddHostile(WOLF, row.foeX, 2) : nullptr;
        CMonster* bystander = game.Add(WOLF, 0, 5);
        // A death also has to be cleared from friend lists, not just from those of enemies.
        bystander->AddFriend(victim->m_ID);
        CConsoleCapture console;
        victim->LoseHP(100, companion, nullptr);
        EXPECT_TRUE(bystander->m_Friends.empty());
        EXPECT_EQ(companion->m_States.IsState(ST_ATTACKING), row.retargets);
        if (row.retargets) {
            EXPECT_EQ(companion->m_Enemies, std::vector<uint32_t>{foe->m_ID});
            EXPECT_EQ(console.Text(), std::to_wstring(victim->m_ID) + L" dies, so " + std::to_wstring(companion->m_ID) +
                                          L" decides to attack " + std::to_wstring(foe->m_ID) + L" (wolf at 5.2)\n");
        } else {
            EXPECT_TRUE(companion->m_Enemies.empty());
        }
    }
}

TEST(CMonsterCombatTest, TwoMonstersFightToTheDeath)
{
    CFieldContext game;
    game.Map(kOpen);
    CMonster* wolf = game.Add(WOLF, 4, 2);
    CMonster* troll = game.Add(TROLL, 5, 2);
    wolf->AddEnemy(troll->m_ID);
    troll->AddEnemy(wolf->m_ID);
    // Plays the seconds as the game would, giving a turn to creatures that are alive and present.
    // The limit of 2000 seconds keeps a fight without a winner from running forever; the assertion
    // after the loop then fails.
    for (game.m_Time = 0; game.m_Time < 2000 && wolf->m_HP && troll->m_HP; ++game.m_Time)
        for (CMonster* m : game.m_Loc.m_Monsters)
            if (m->m_HP && (m->m_Present & 1))
                m->NextTurn();
    ASSERT_TRUE(wolf->m_HP == 0 || troll->m_HP == 0);
    CMonster* dead = wolf->m_HP ? troll : wolf;
    CMonster* survivor = wolf->m_HP ? wolf : troll;
    const qv::CPoint at = dead->m_Pos;
    EXPECT_EQ(game.Occupant(at.x, at.y), NO_MONSTER);
    ASSERT_EQ(game.m_Loc.GetItemCount(uint16_t(at.x), uint16_t(at.y)), 1);
    EXPECT_EQ(game.m_Loc.GetItem(uint16_t(at.x), uint16_t(at.y), 0)->m_Type, CItem::CorpseBase + dead->m_MonType);
    // The death takes the loser off the winner's list, so no enemy is left to pursue.
    EXPECT_TRUE(survivor->m_Enemies.empty());
    EXPECT_TRUE(game.Logged(dead->GetStatName(CASE_NA, true) + L" dies."));
    // The hero had no part in this fight, so nothing is counted for him.
    EXPECT_TRUE(game.m_Kills.empty());
}

TEST(CMonsterCombatTest, TheBlowDropsUnknownEnemiesAndCarriesPoisonAndParalysis)
{
    CFieldContext game;
    game.Map(kOpen);
    CMonster* attacker = game.Add(WOLF, 1, 1);
    CMonster* target = game.Add(TROLL, 2, 1);
    CMonster* dead = game.Add(TROLL, 3, 1);
    dead->m_HP = 0;
    // One usable enemy, one dead and two ids that belong to no creature. Attack removes the last
    // three and strikes the first.
    attacker->m_Enemies = {target->m_ID, dead->m_ID, 0x0001FFFFu, 0x00000033u};
    attacker->m_ToHit = 100;
    // Equal limits take the chance out of the damage: 4 costs the target 5 points, and 7 once the
    // attacker is in a rage.
    attacker->m_DmgMin = attacker->m_DmgMax = 4;
    attacker->Attack();
    EXPECT_EQ(attacker->m_Enemies, std::vector<uint32_t>{target->m_ID});
    EXPECT_EQ(target->m_HP, 80 - 5);
    EXPECT_EQ(target->m_Enemies, std::vector<uint32_t>{attacker->m_ID});
    attacker->m_States.Add(ST_RAGE, 5, false, 0);
    attacker->Attack();
    EXPECT_EQ(target->m_HP, 80 - 5 - 7);
    attacker->m_Enemies = {0x00000033u};
    // When the cleaning leaves nobody to strike, the attack simply ends with an empty list.
    EXPECT_NO_THROW(attacker->Attack());
    EXPECT_TRUE(attacker->m_Enemies.empty());

    const struct {
        uint16_t type;
        std::set<uint16_t> states;
    } rows[] = {{SPIDER, {ST_POISONED}}, {JELLY, {ST_PARALYSED}}, {WYVERN, {ST_POISONED, ST_PARALYSED}}, {WOLF, {}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        CFieldContext field;
        field.Map(kOpen);
        CMonster* biter = field.Add(row.type, 1, 1);
        CMonster* victim = field.Add(TROLL, 2, 1);
        biter->m_ToHit = 100;
        biter->AddEnemy(victim->m_ID);
        std::set<uint16_t> seen;
        // Poison and paralysis may fail to take in a single attack, so the states seen over sixty
        // are collected. Comparing whole sets also proves that a type carries nothing it should
        // not, such as a wolf's bite.
        for (int i = 0; i < 60; ++i) {
            // Hit points and states are put back before each attack, so the victim does not die
            // and a state found afterwards comes from this attack.
            victim->m_HP = 80;
            victim->m_States.Empty();
            biter->Attack();
            for (uint16_t s = 0; s < victim->m_States.GetStateCount(); ++s)
                if (victim->m_States.GetStateType(s) != ST_BLEEDING)
                    seen.insert(victim->m_States.GetStateType(s));
        }
        EXPECT_EQ(seen, row.states);
    }
}

TEST(CMonsterCombatTest, ABiteMissesOrDrawsBlood)
{
    CFieldContext game;
    game.Map(kOpen);
    CMonster* m = game.Add(WOLF, 3, 3, AI_WANDER);
    // Starts as true so that the miss has to write false itself.
    bool bitten = true;
    // Even a miss makes the creature turn from wandering to attack and remember the biter as an
    // enemy.
    m->Bitten(HERO_ID, 0, bitten);
    EXPECT_FALSE(bitten);
    EXPECT_EQ(m->m_HP, 30);
    EXPECT_EQ(m->m_Activity, AI_ATTACK);
    EXPECT_TRUE(m->IsEnemyOf(HERO_ID));
    ASSERT_EQ(game.m_Log.size(), 1u);
    EXPECT_EQ(game.m_Log[0], std::make_pair(std::wstring(L"Snap."), LMT_WARNING));
    m->Bitten(HERO_ID, 100, bitten);
    EXPECT_TRUE(bitten);
    // A bite takes 1 to 3 points, so 30 becomes 27 to 29.
    EXPECT_GE(m->m_HP, 27);
    EXPECT_LE(m->m_HP, 29);
    m->m_HP = 1;
    m->Bitten(HERO_ID, 100, bitten);
    EXPECT_EQ(m->m_HP, 0);
    // The biter is known only by his id, and the kill is still counted as the hero's.
    EXPECT_EQ(game.m_Kills[WOLF], 1u);
}

// The poison works before the creature acts. Dying of it has to end the turn there, or a dead wolf
// would still strike the troll beside it, which could not miss at a hit chance of 100.
TEST(CMonsterCombatTest, AMonsterKilledByItsPoisonInItsTurnDoesNothingMore)
{
    CFieldContext game;
    game.Map(kOpen);
    CMonster* m = game.Add(WOLF, 3, 3);
    CMonster* enemy = game.Add(TROLL, 4, 3);
    m->AddEnemy(enemy->m_ID);
    m->m_HP = 2;
    m->m_ToHit = 100;
    m->m_States.Add(ST_POISONED, 10, false, 0);
    EXPECT_FALSE(m->NextTurn());
    EXPECT_EQ(m->m_HP, 0);
    EXPECT_EQ(m->m_Pos, qv::CPoint(3, 3));
    EXPECT_EQ(enemy->m_HP, 80);
    EXPECT_TRUE(enemy->m_Enemies.empty());
    ASSERT_EQ(game.m_Loc.GetItemCount(3, 3), 1);
    // One corpse, so the death was handled a single time. A death by poison has no killer and adds
    // no kill.
    EXPECT_EQ(game.m_Loc.GetItem(3, 3, 0)->m_Count, 1u);
    EXPECT_TRUE(game.m_Kills.empty());
}

// Only a neutrality of 0 marks a spell as hostile here. Spell 1 has another value and number 7
// lies beyond the two that exist, so both are ignored without harm or enmity. The hostile one
// takes its 5 points straight.
TEST(CMonsterCombatTest, OnlyHostileSpellsAreDefended)
{
    CFieldContext game;
    game.m_Info.spells.resize(2);
    game.m_Info.spells[0].neutrality = 0;
    game.m_Info.spells[1].neutrality = 2;
    game.Map(kOpen);
    CMonster* m = game.Add(TROLL, 3, 3);
    const TAttackInfo spell = Blow(&game.m_Hero, 5, AT_MAGIC);
    m->DefendMagic(spell, 1);
    m->DefendMagic(spell, 7);
    EXPECT_EQ(m->m_HP, 80);
    EXPECT_TRUE(m->m_Enemies.empty());
    m->DefendMagic(spell, 0);
    EXPECT_EQ(m->m_HP, 75);
    EXPECT_TRUE(m->IsEnemyOf(HERO_ID));
}

} // namespace

TEST(CMonsterCombatTest, ABlowAtTheHeroReachesHisDefenceAndAVampireBiteMakesHimOneOnce)
{
    CFieldContext game;
    game.m_Strings.AddString(L"vampire!", L"STR_GAME_MSG_YOU_ARE_VAMPIRE");
    game.Map(kOpen);
    game.PlaceHero(2, 1);
    CMonster* vampire = game.Add(VAMPIRE, 1, 1);
    vampire->AddEnemy(HERO_ID);
    vampire->m_ToHit = 100;
    uint32_t lost = 0;
    for (int i = 0; i < 300; ++i) {
        // Full hit points before each attack keep the hero alive through all 300. The losses are
        // added up because a single attack may do nothing.
        game.m_Hero.m_HP = game.m_Hero.m_MaxHP;
        vampire->Attack();
        lost += game.m_Hero.m_MaxHP - game.m_Hero.m_HP;
    }
    EXPECT_GT(lost, 0u);
    EXPECT_TRUE(game.m_Hero.m_States.IsState(ST_VAMPIRE));
    // Becoming a vampire sets the lowest bit of the hero's flags as well as the state.
    EXPECT_EQ(game.m_Hero.m_HeroFlags & 1u, 1u);
    // The box comes once: a vampire is not bitten into one again.
    ASSERT_EQ(game.m_Important.size(), 1u);
    EXPECT_EQ(game.m_Important[0], L"vampire!");

    // Another type never makes him one.
    CFieldContext other;
    other.Map(kOpen);
    other.PlaceHero(2, 1);
    CMonster* wolf = other.Add(WOLF, 1, 1);
    wolf->AddEnemy(HERO_ID);
    for (int i = 0; i < 300; ++i) {
        other.m_Hero.m_HP = other.m_Hero.m_MaxHP;
        wolf->Attack();
    }
    EXPECT_FALSE(other.m_Hero.m_States.IsState(ST_VAMPIRE));
    EXPECT_TRUE(other.m_Important.empty());
}
