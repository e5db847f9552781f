// The game operations behind the script built-ins, on the small game of BuiltinsTestSupport.h.

#include "scripting/CGameplayInterface.h"

#include "common/BuiltinsTestSupport.h"

#include "QVLib/CException.h"
#include "items/CItem.h"
#include "world/CEntityError.h"

#include <gtest/gtest.h>

namespace {

// Calls the game operations directly, without a script, and checks what they change in the test
// game: the maps and creature lists of its locations, the hero, the groups and the orders given.
// The operations object is not handed the game; both meet through shared state, so a game must
// exist while the operations run. Names are matched without regard to case throughout. Failures
// are checked by their exact message through ErrorOf, or by exception type where the text does not
// matter.
class CGameplayInterfaceTest : public ::testing::Test {
protected:
    // The message of the qv::CException that f raises; "" when it raises none.
    template <typename F> std::wstring ErrorOf(F f)
    {
        // Only qv::CException is turned into text; an exception of an unrelated type leaves
        // ErrorOf and fails the test. Since a call that raises nothing gives "", comparing with a
        // non-empty message also proves that the error was raised.
        try {
            f();
        } catch (const qv::CException& e) {
            return e.GetShortMessage();
        }
        return L"";
    }

    // Members are built in the order of declaration and destroyed in reverse, so the game is there
    // before m_Ops and outlives it.
    btest::CBuiltinsGame m_Game;
    CGameplayInterface m_Ops;
};

TEST_F(CGameplayInterfaceTest, FindLocByUid)
{
    // FindLoc has three outcomes: a pointer for a loaded location, null for a known cell that has
    // no location object, and an exception for a UID the world does not have. Callers have to
    // handle null separately from the error.
    EXPECT_EQ(CGameplayInterface::FindLoc(L"TOWN"), &m_Game.m_Town);
    EXPECT_EQ(CGameplayInterface::FindLoc(L"field"), &m_Game.m_Field);
    EXPECT_EQ(CGameplayInterface::FindLoc(L"barrow"), nullptr) << "no location object yet";
    EXPECT_EQ(ErrorOf([] { CGameplayInterface::FindLoc(L"nowhere"); }), L"Cannot find location, UID = nowhere");
    // Operations on a cell without a location object do nothing; AnyAliveMonsters answers true.
    m_Ops.AddItem(L"barrow", L"seal", 1, 1);
    EXPECT_TRUE(m_Ops.AnyAliveMonsters(L"barrow"));
}

TEST_F(CGameplayInterfaceTest, ObjectsAndSpecialObjects)
{
    CLoc& town = m_Game.m_Town;
    town.m_SpecialMap.At(2, 2).m_Present = 1;
    m_Ops.AddObject(L"town", 7, 2, 2);
    EXPECT_EQ(town.m_ObjectMap.At(2, 2), NO_OBJECT) << "a special object keeps the cell";
    m_Ops.AddObject(L"town", 7, 3, 2);
    EXPECT_EQ(town.m_ObjectMap.At(3, 2), 7);
    m_Ops.DeleteObject(L"town", 3, 2);
    // Nothing lies at (4, 2), so this deletion checks that clearing an empty cell is harmless and
    // leaves NO_OBJECT.
    m_Ops.DeleteObject(L"town", 4, 2);
    EXPECT_EQ(town.m_ObjectMap.At(3, 2), NO_OBJECT);
    EXPECT_EQ(town.m_ObjectMap.At(4, 2), NO_OBJECT);
    // Activation only switches m_Present between 0 and 1; the special object's entry stays in the
    // map and can be switched on again.
    m_Ops.ActivateSpecial(L"town", 2, 2, false);
    EXPECT_EQ(town.m_SpecialMap.At(2, 2).m_Present, 0);
    m_Ops.ActivateSpecial(L"town", 2, 2, true);
    EXPECT_EQ(town.m_SpecialMap.At(2, 2).m_Present, 1);
    EXPECT_ANY_THROW(m_Ops.DeleteObject(L"town", 20, 0)) << "off the layer";
}

TEST_F(CGameplayInterfaceTest, ItemsOnACell)
{
    CLoc& field = m_Game.m_Field;
    field.m_ItemMap.At(1, 1).push_back(CItem(20, 2, 0, 0, 0, 0, 0, 1, 0));
    field.m_ItemMap.At(1, 1).push_back(CItem(22, 1, 0, 0, 0, 0, 0, 0, 0));
    field.m_ItemMap.At(1, 1).push_back(CItem(20, 1, 0, 0, 0, 0, 0, 2, 0));
    field.m_ItemMap.At(1, 1).push_back(CItem(20, 5, 0, 0, 0, 0, 0, 4, 0));
    // Three of the four stacks are of type 20, with counts 2, 1 and 5 and other values that
    // differ. One call removes all three whatever their counts, and only the type 22 item is left.
    m_Ops.DeleteItem(L"field", L"SEAL", 1, 1);
    ASSERT_EQ(field.m_ItemMap.At(1, 1).size(), 1u);
    EXPECT_EQ(field.m_ItemMap.At(1, 1)[0].m_Type, 22);
    m_Ops.DeleteItem(L"field", L"seal", 2, 2);
    EXPECT_TRUE(field.m_ItemMap.At(2, 2).empty());

    m_Ops.AddItem(L"field", L"seal", 2, 2);
    ASSERT_EQ(field.m_ItemMap.At(2, 2).size(), 1u);
    EXPECT_EQ(field.m_ItemMap.At(2, 2)[0].m_Type, 20);
    EXPECT_EQ(field.m_ItemMap.At(2, 2)[0].m_Count, 1u);
    m_Ops.DeleteAllItems(L"field", 1, 1);
    EXPECT_TRUE(field.m_ItemMap.At(1, 1).empty());
    // A bad item name raises CEntityError, unlike a cell without a location object, where AddItem
    // quietly does nothing.
    EXPECT_THROW(m_Ops.AddItem(L"field", L"crown", 2, 2), CEntityError);
}

TEST_F(CGameplayInterfaceTest, MonstersOfALocation)
{
    CLoc& town = m_Game.m_Town;
    m_Ops.AddMonster(L"town", L"Beast", 1, 1);
    ASSERT_EQ(town.m_Monsters.size(), 1u);
    EXPECT_EQ(town.m_Monsters[0]->m_Activity, AI_ATTACK);
    EXPECT_TRUE(town.m_Monsters[0]->IsEnemyOf(HERO_ID));
    EXPECT_TRUE(m_Ops.AnyAliveMonsters(L"town"));
    CMonster* npc = m_Game.Add(town, 3, 8, 8, true);
    m_Game.Add(town, 1, 9, 9);
    // The list holds the added Beast, the NPC and one more monster at this point. Both monsters
    // go, the NPC stays, and the hero's marker at (5, 5) in the monster map must survive the
    // clearing.
    m_Ops.DeleteAllMonsters(L"town");
    ASSERT_EQ(town.m_Monsters.size(), 1u);
    EXPECT_EQ(town.m_Monsters[0], npc);
    EXPECT_EQ(town.m_MonsterMap.At(5, 5), HERO_MARKER);
    EXPECT_FALSE(m_Ops.AnyAliveMonsters(L"town")) << "the NPC is not hostile";
    EXPECT_THROW(m_Ops.AddMonster(L"town", L"griffin", 1, 1), CEntityError);
}

TEST_F(CGameplayInterfaceTest, NpcLookupsAndTheirErrors)
{
    CMonster* npc = m_Game.Add(m_Game.m_Town, 3, 8, 8, true);
    // Both the name and the second text have to match, and only within the given location. A wrong
    // NPC gives false, but an unknown or unloaded location is an error, so false always means that
    // the location was searched.
    EXPECT_TRUE(m_Ops.IsNPCPresentInLoc(L"town", L"brisca", L"MERCHANT"));
    EXPECT_FALSE(m_Ops.IsNPCPresentInLoc(L"town", L"Brisca", L"smith"));
    EXPECT_FALSE(m_Ops.IsNPCPresentInLoc(L"field", L"Brisca", L"merchant"));
    EXPECT_EQ(ErrorOf([&] { m_Ops.IsNPCPresentInLoc(L"moor", L"Brisca", L"merchant"); }), L"Location not found: moor");
    EXPECT_EQ(ErrorOf([&] { m_Ops.IsNPCPresentInLoc(L"barrow", L"Brisca", L"merchant"); }),
              L"Location not loaded: barrow");

    // An empty second text matches on the name alone, and the NPC found is returned so that the
    // caller can go on with it.
    EXPECT_EQ(m_Ops.NPCSetActivity(L"BRISCA", L"", AI_WANDER), npc);
    EXPECT_EQ(npc->m_Activity, AI_WANDER);
    m_Ops.NPCChangeAttitude(L"Brisca", L"", ATT_HOSTILE);
    EXPECT_TRUE(npc->IsEnemyOf(HERO_ID));
    // A name of nothing but spaces and tabs is treated as no name and gets its own message, not
    // the one for an NPC that was not found.
    EXPECT_EQ(ErrorOf([&] { m_Ops.NPCChangeAttitude(L" \t", L"", ATT_FRIENDLY); }),
              L"The NPCChangeAttitude function only applies to NPCs!");
    EXPECT_EQ(ErrorOf([&] { m_Ops.NPCSetActivity(L"Olaf", L"guard", AI_IDLE); }), L"NPC not found: Olaf, guard");

    // The conversation window gets the NPC's creature id.
    int argument = -1;
    // The start value -1 means that no window was opened and -2 that a window with another id was,
    // so a failure below tells which of the two went wrong.
    m_Game.m_OnWindow = [&](int id, int arg, void*) {
        argument = id == 1031 ? arg : -2;
        return 0;
    };
    m_Ops.NPCStartChat(L"brisca", L"merchant");
    EXPECT_EQ(argument, static_cast<int>(npc->m_ID));
    EXPECT_EQ(ErrorOf([&] { m_Ops.NPCStartChat(L"Brisca", L"smith"); }), L"Cannot find NPC Brisca (smith)");

    m_Ops.KillNPC(L"town", L"Brisca", L"merchant");
    // Killing brings the hit points to 0 but keeps the creature object, so the pointer taken at
    // the start can still be read.
    EXPECT_EQ(npc->m_HP, 0);
}

TEST_F(CGameplayInterfaceTest, DragonNeedsALocationAndADragonType)
{
    EXPECT_EQ(ErrorOf([&] { m_Ops.AddDragon(L"moor", L"Ashfang", 1, 1); }), L"Location not found: moor");
    EXPECT_EQ(ErrorOf([&] { m_Ops.AddDragon(L"barrow", L"Ashfang", 1, 1); }), L"Location not loaded: barrow");
    m_Ops.AddDragon(L"field", L"Ashfang", 1, 1);
    ASSERT_EQ(m_Game.m_Field.m_Monsters.size(), 1u);
    const CMonster* dragon = m_Game.m_Field.m_Monsters[0];
    // This must hold before the cast to CNpc below, since static_cast does not check the real
    // type.
    ASSERT_EQ(dragon->Class(), CLASS_NPC);
    EXPECT_EQ(dragon->m_MonType, 2);
    EXPECT_EQ(static_cast<const CNpc*>(dragon)->m_ScriptFile, L"dragon.k");
    // The dragon type is found by the flags of the monster types. With those of type 2 cleared no
    // type qualifies, and the same call that worked above now fails.
    m_Game.m_Info.monsters[2].flags = 0;
    EXPECT_EQ(ErrorOf([&] { m_Ops.AddDragon(L"field", L"Ashfang", 3, 3); }), L"No dragon defined (AddDragon)");
}

TEST_F(CGameplayInterfaceTest, CompanionTakesTheFirstOpenNeighbour)
{
    CLoc& town = m_Game.m_Town;
    // North-west holds an impassable object, north a creature: north-east comes next.
    town.m_ObjectMap.At(4, 4) = 5;
    m_Game.Add(town, 0, 5, 4);
    // The hero stands at (5, 5). The search tries (4, 4), blocked by object 5, then (5, 4), taken
    // by a creature, and settles on (6, 4).
    m_Ops.AddCompanion(L"beast", L"ignored for monsters");
    ASSERT_EQ(town.m_Monsters.size(), 2u);
    CMonster* companion = town.m_Monsters[1];
    EXPECT_EQ(companion->m_Pos, qv::CPoint(6, 4));
    EXPECT_EQ(companion->m_Activity, AI_FOLLOW);
    // Friendship is kept on each side separately, so both the companion and the hero are asked.
    EXPECT_TRUE(companion->IsFriendOf(HERO_ID));
    EXPECT_TRUE(m_Game.m_Hero.IsFriendOf(companion->m_ID));
    EXPECT_EQ(ErrorOf([&] { m_Ops.AddCompanion(L"Brisca", L"smith"); }), L"Monster not found - Brisca (AddCompanion)");

    // In the corner with every neighbour inside the map blocked nothing is added.
    m_Game.m_Hero.m_PosX = 0;
    m_Game.m_Hero.m_PosY = 0;
    town.m_ObjectMap.At(1, 0) = 5;
    town.m_ObjectMap.At(0, 1) = 5;
    town.m_ObjectMap.At(1, 1) = 5;
    // From (0, 0) only (1, 0), (0, 1) and (1, 1) lie inside the map. With all three blocked the
    // call gives up without an error, and the count stays at 2.
    m_Ops.AddCompanion(L"beast", L"");
    EXPECT_EQ(town.m_Monsters.size(), 2u);
}

TEST_F(CGameplayInterfaceTest, FollowAndUnfollowByTheNpcsScript)
{
    CNpc* npc = static_cast<CNpc*>(m_Game.Add(m_Game.m_Town, 3, 8, 8, true));
    CScriptBase other(L"");
    // The NPC is recognised by the script object passed in. A script that belongs to no NPC
    // changes no friendship and gives no order.
    m_Ops.FollowHero(&other);
    EXPECT_FALSE(npc->IsFriendOf(HERO_ID));
    EXPECT_TRUE(m_Game.m_Orders.empty());
    m_Ops.FollowHero(&npc->GetScript());
    EXPECT_TRUE(npc->IsFriendOf(HERO_ID));
    EXPECT_TRUE(m_Game.m_Hero.IsFriendOf(npc->m_ID));
    m_Ops.UnfollowHero(&npc->GetScript());
    EXPECT_FALSE(npc->IsFriendOf(HERO_ID));
    EXPECT_FALSE(m_Game.m_Hero.IsFriendOf(npc->m_ID));
    // Each gives its order to the NPC, follow then goodbye.
    ASSERT_EQ(m_Game.m_Orders.size(), 2u);
    // The pointer is cast to CMonster* so that the pair has the type of the entries in m_Orders.
    EXPECT_EQ(m_Game.m_Orders[0], std::make_pair(static_cast<CMonster*>(npc), ST_ORDER_FOLLOW));
    EXPECT_EQ(m_Game.m_Orders[1], std::make_pair(static_cast<CMonster*>(npc), ST_ORDER_GOODBYE));
}

TEST_F(CGameplayInterfaceTest, GroupsByName)
{
    m_Ops.AddGroup(L"Raiders");
    // A name that differs only in case is accepted as a second group. Lookups then give the first
    // one added, which is why the id below is that of m_Groups[0].
    m_Ops.AddGroup(L"raiders");
    ASSERT_EQ(m_Game.m_Groups.size(), 2u);
    uint32_t id = 0;
    EXPECT_TRUE(m_Ops.FindGroup(L"RAIDERS", id));
    EXPECT_EQ(id, m_Game.m_Groups[0]->m_GroupID);
    EXPECT_EQ(ErrorOf([&] { m_Ops.FindGroup(L"Guards", id); }), L"Group not found: Guards");

    m_Ops.AddMonsterToGroup(L"field", L"beast", 3, 3, L"raiders");
    ASSERT_EQ(m_Game.m_Field.m_Monsters.size(), 1u);
    const CMonster* member = m_Game.m_Field.m_Monsters[0];
    // Membership is recorded both in the group and in the monster, and the two have to agree.
    EXPECT_TRUE(m_Game.m_Groups[0]->IsMember(member->m_ID));
    EXPECT_TRUE(member->IsMemberOf(id));
    // An unknown group leaves the new monster outside any group.
    EXPECT_EQ(ErrorOf([&] { m_Ops.AddMonsterToGroup(L"field", L"beast", 4, 4, L"Guards"); }),
              L"Group not found: Guards");
    // The count rises from 1 to 2 although the call raised an error, because the monster is
    // created before the group is looked up.
    EXPECT_EQ(m_Game.m_Field.m_Monsters.size(), 2u);
}

TEST_F(CGameplayInterfaceTest, HeroSkillsAndAttributes)
{
    EXPECT_EQ(CGameplayInterface::FindSkill(L"SKILL27"), 27);
    m_Ops.HeroLearnSkill(L"skill3", 15);
    EXPECT_EQ(m_Ops.HeroGetSkillLevel(L"skill3"), 15);
    // A negative amount is allowed, but the level stops at 0: after 15, a change of -40 leaves 0
    // and not a negative level.
    m_Ops.HeroLearnSkill(L"skill3", -40);
    EXPECT_EQ(m_Ops.HeroGetSkillLevel(L"skill3"), 0);
    EXPECT_EQ(ErrorOf([&] { m_Ops.HeroGetSkillLevel(L"juggling"); }), L"Cannot find skill juggling");
    m_Game.m_Hero.SetAttr(ATTR_INT, 12);
    EXPECT_EQ(m_Ops.HeroGetAttr(ATTR_INT), 12u);
}

} // namespace
