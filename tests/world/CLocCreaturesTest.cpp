/*
 * Checks how a CLoc keeps its creatures: the list m_Monsters, the ids built from it, and
 * m_MonsterMap, where a cell holds a list index, HERO_MARKER or NO_MONSTER. The fixture ties a
 * world, a hero and one location to a game context, and its Add puts creatures in by hand. The
 * tests then look up, swap, remove, add or compact, and check that list, map, ids, friends,
 * enemies, groups and m_NPCs still agree. Compaction closes the gaps left by the dead, so an index
 * or id taken before it may no longer fit.
 */
#include "common/FixedNpcScriptHost.h"
#include "common/WorldTestSupport.h"

#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using wtest::CWorldContext;

// A world 100 cells wide whose location covers cells (3, 2) and (4, 2), with a
// hero on (1, 1) that is not in the location.
class CLocCreaturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Game.m_pWorld = &m_World;
        m_Game.m_pHero = &m_Hero;
        m_World.Resize(100, 5);
        for (uint16_t x = 3; x <= 4; ++x) {
            m_World.m_Cells.At(x, 2).m_UID = L"town";
            m_World.m_Cells.At(x, 2).m_FileName = L"town.map";
        }
        m_Loc.CreateLoc(L"Town", 40, 15, 0, 0);
        m_Loc.m_FileName = L"town.map";
        // This is the second of the two cells, yet ids are built from the first: (3, 2) gives 2 *
        // 100 + 3 = 203.
        m_Loc.m_pWorldLoc = &m_World.m_Cells.At(4, 2);
        m_Hero.m_PosX = 1;
        m_Hero.m_PosY = 1;
        // An empty script is enough; AddNPC refuses an NPC whose script file does not exist.
        wtest::Write("Data/Scripts/npc.k", "");
    }
    void TearDown() override
    {
        m_Loc.DestroyLoc();
        // Members are destroyed in reverse order, m_Loc before m_World, so the cells must not keep
        // the pointers that ActivatingNpcs gives them.
        for (uint16_t x = 3; x <= 4; ++x)
            m_World.m_Cells.At(x, 2).m_pLoc = nullptr;
        m_Game.m_pWorld = nullptr;
        m_Game.m_pHero = nullptr;
        m_Game.m_pCurLoc = nullptr;
    }

    // Appends a creature the way placing does: index, id, cell.
    CMonster* Add(uint16_t type, uint16_t x, uint16_t y, bool npc = false)
    {
        CMonster* creature = npc ? new CNpc(L"Brisca", L"npc.k", type, x, y, AI_IDLE) : new CMonster;
        if (!npc)
            creature->Create(type, x, y);
        // Taken before push_back, so it equals the slot the creature is about to get.
        creature->m_LocalIndex = static_cast<uint16_t>(m_Loc.m_Monsters.size());
        creature->m_ID = m_Loc.GetMonsterID(creature->m_LocalIndex);
        m_Loc.m_Monsters.push_back(creature);
        if (npc) {
            CNpc* n = static_cast<CNpc*>(creature);
            m_Game.m_NPCs.push_back(n);
            // This is the slot in the game-wide NPC list, separate from m_LocalIndex, the slot in
            // this location.
            n->m_NpcIndex = static_cast<uint16_t>(m_Game.m_NPCs.size() - 1);
            n->m_HomeLocFile = L"town.map";
        }
        // Makes the newcomer visible to lookups by cell; false keeps the dead on the map. Tests
        // that write map cells by hand do so after their last Add, since a rebuild would overwrite
        // them.
        m_Loc.CreateMonsterMap(false);
        return creature;
    }

    CWorldContext m_Game;
    CWorld m_World;
    CHero m_Hero;
    CLoc m_Loc;
};

TEST_F(CLocCreaturesTest, IdsAndLookups)
{
    // An id holds the world cell number in its high 16 bits and the list index in the low 16: 203
    // << 16 is 13303808, so index 5 gives 13303813. The same index under cell 204 is not owned
    // here.
    const uint32_t base = (2u * 100u + 3u) << 16;
    EXPECT_EQ(m_Loc.GetMonsterID(5), base | 5u);
    EXPECT_TRUE(m_Loc.OwnsMonsterID(base | 77u));
    EXPECT_FALSE(m_Loc.OwnsMonsterID((204u << 16) | 5u));
    for (int i = 0; i < 6; ++i)
        Add(0, static_cast<uint16_t>(10 + i), 3);
    EXPECT_EQ(m_Loc.GetMonster(base | 5u), m_Loc.m_Monsters[5]);
    // GetMonster goes by the low 16 bits alone, so an id from another location still finds this
    // one's creature 5. OwnsMonsterID is what tells them apart.
    EXPECT_EQ(m_Loc.GetMonster((9u << 16) | 5u), m_Loc.m_Monsters[5]);
    try {
        m_Loc.GetMonster(base | 9u);
        ADD_FAILURE() << "no error";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"GetMonster failed, localID = 9");
    }

    EXPECT_EQ(m_Loc.GetMonster(uint16_t(12), uint16_t(3)), m_Loc.m_Monsters[2]);
    m_Loc.m_MonsterMap.At(1, 1) = HERO_MARKER;
    m_Loc.m_MonsterMap.At(2, 1) = 6; // beyond the list
    // By cell, an empty place, the hero and a stale index all give nullptr, where an id with a bad
    // index throws.
    EXPECT_EQ(m_Loc.GetMonster(uint16_t(0), uint16_t(0)), nullptr);
    EXPECT_EQ(m_Loc.GetMonster(uint16_t(1), uint16_t(1)), nullptr);
    EXPECT_EQ(m_Loc.GetMonster(uint16_t(2), uint16_t(1)), nullptr);
    EXPECT_EQ(m_Loc.GetNPC(12, 3), nullptr);

    EXPECT_TRUE(m_Loc.IsMonster(HERO_ID));
    EXPECT_TRUE(m_Loc.IsMonster(base | 1u));
    m_Loc.m_Monsters[1]->m_HP = 0;
    EXPECT_FALSE(m_Loc.IsMonster(base | 1u));
    EXPECT_FALSE(m_Loc.IsMonster(base | 99u));

    EXPECT_FALSE(m_Loc.IsAnyMonster());
    // Creature 1 was killed above, so its enmity does not count; creature 4 is alive and its
    // enmity does.
    m_Loc.m_Monsters[1]->AddEnemy(HERO_ID);
    EXPECT_FALSE(m_Loc.IsAnyMonster());
    m_Loc.m_Monsters[4]->AddEnemy(HERO_ID);
    EXPECT_TRUE(m_Loc.IsAnyMonster());
}

TEST_F(CLocCreaturesTest, Swapping)
{
    CMonster* a = Add(0, 5, 5);
    CMonster* b = Add(0, 6, 5);
    m_Loc.m_MonsterMap.At(1, 1) = HERO_MARKER;
    // The hero takes part through his marker, not a list index; positions and map cells must
    // change together.
    m_Loc.SwapMonsters(qv::CPoint(1, 1), qv::CPoint(5, 5));
    EXPECT_EQ(m_Hero.m_PosX, 5);
    EXPECT_EQ(a->m_Pos, qv::CPoint(1, 1));
    EXPECT_EQ(m_Loc.m_MonsterMap.At(5, 5), HERO_MARKER);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(1, 1), 0);

    m_Loc.SwapMonsters(qv::CPoint(6, 5), qv::CPoint(1, 1));
    EXPECT_EQ(b->m_Pos, qv::CPoint(1, 1));
    EXPECT_EQ(a->m_Pos, qv::CPoint(6, 5));
    EXPECT_EQ(m_Loc.m_MonsterMap.At(6, 5), 0);

    // An empty cell is no partner: nothing moves.
    m_Loc.SwapMonsters(qv::CPoint(6, 5), qv::CPoint(9, 9));
    EXPECT_EQ(a->m_Pos, qv::CPoint(6, 5));
    EXPECT_EQ(m_Loc.m_MonsterMap.At(9, 9), NO_MONSTER);
}

TEST_F(CLocCreaturesTest, CompactionRenumbersAndForgets)
{
    CGroup group;
    m_Game.m_Groups.push_back(&group);
    for (int i = 0; i < 5; ++i)
        Add(0, static_cast<uint16_t>(10 + i), 4, i == 1 || i == 2);
    std::vector<CMonster*> before = m_Loc.m_Monsters;
    std::vector<uint32_t> ids;
    for (CMonster* c : before)
        ids.push_back(c->m_ID);
    // These links point at the dead (1 and 3) as well as at survivors. Slots 2 and 4 become 1 and
    // 2, so links to them must be rewritten and links to the dead dropped, or they would name the
    // wrong creature.
    before[0]->AddEnemy(ids[1]);
    before[0]->AddFriend(ids[2]);
    before[2]->AddEnemy(ids[4]);
    before[4]->AddFriend(ids[3]);
    m_Hero.AddFriend(ids[4]);
    m_Hero.AddEnemy(ids[3]);
    group.AddMember(ids[2]);
    group.AddEnemy(ids[1]);
    before[1]->m_HP = 0; // a dead NPC
    before[3]->m_HP = 0;
    const uint16_t keptNpcIndex = static_cast<CNpc*>(before[2])->m_NpcIndex;
    m_Loc.m_MonsterMap.At(1, 1) = HERO_MARKER;

    // While a conversation holds the list nothing moves.
    CLoc::s_pCompactionHeld = &m_Loc;
    m_Loc.MonsterCleanup(true);
    // The pointer is static and would go on holding the list, so without this reset the next
    // cleanup would move nothing.
    CLoc::s_pCompactionHeld = nullptr;
    EXPECT_EQ(m_Loc.m_Monsters, before);
    EXPECT_EQ(before[2]->m_ID, ids[2]);

    m_Loc.MonsterCleanup(true);
    ASSERT_EQ(m_Loc.m_Monsters.size(), 3u);
    const uint32_t base = (2u * 100u + 3u) << 16;
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_Loc.m_Monsters[i]->m_LocalIndex, i);
        EXPECT_EQ(m_Loc.m_Monsters[i]->m_ID, base | i);
    }
    // The survivors keep their order and their addresses; before[1] and before[3] are not read
    // after the cleanup.
    EXPECT_EQ(m_Loc.m_Monsters[1], before[2]);
    EXPECT_EQ(m_Loc.m_Monsters[2], before[4]);
    EXPECT_TRUE(before[0]->m_Enemies.empty());
    EXPECT_EQ(before[0]->m_Friends, std::vector<uint32_t>{base | 1u});
    EXPECT_EQ(before[2]->m_Enemies, std::vector<uint32_t>{base | 2u});
    EXPECT_TRUE(before[4]->m_Friends.empty());
    EXPECT_EQ(m_Hero.m_Friends, std::vector<uint32_t>{base | 2u});
    EXPECT_TRUE(m_Hero.m_Enemies.empty());
    EXPECT_EQ(group.m_MemberIDs, std::vector<uint32_t>{base | 1u});
    EXPECT_TRUE(group.m_EnemyIDs.empty());
    EXPECT_EQ(m_Game.m_NPCs[0], nullptr);
    // The NPC list is not closed up: the dead NPC's slot turns null, so the survivor's m_NpcIndex
    // still fits.
    EXPECT_EQ(m_Game.m_NPCs[keptNpcIndex], before[2]);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(12, 4), 1);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(14, 4), 2);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(11, 4), NO_MONSTER);
    // Not the current location: the hero's marker is gone with the rebuild.
    EXPECT_EQ(m_Loc.m_MonsterMap.At(1, 1), NO_MONSTER);

    // For the current location the rebuild puts the marker back at the hero's position, (1, 1).
    m_Game.m_pCurLoc = &m_Loc;
    m_Loc.MonsterCleanup(true);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(1, 1), HERO_MARKER);
    // The group is a local variable, so the game must not keep its address.
    m_Game.m_Groups.clear();
}

TEST_F(CLocCreaturesTest, OccupantRebuild)
{
    CMonster* rat = Add(0, 3, 3);
    CMonster* beast = Add(2, 10, 5);
    CMonster* asleep = Add(0, 7, 7);
    asleep->m_Present = 0;
    // True leaves out creatures without hit points and false keeps them, as the rat shows below. A
    // sleeper, with m_Present at 0, is left out here although it is alive.
    m_Loc.CreateMonsterMap(true);
    // A creature of type 2 covers four cells by three with its own position at the top left: x 10
    // to 13, y 5 to 7, each cell holding its index 1.
    for (uint16_t y = 5; y <= 7; ++y)
        for (uint16_t x = 10; x <= 13; ++x)
            EXPECT_EQ(m_Loc.m_MonsterMap.At(x, y), 1) << x << "," << y;
    EXPECT_EQ(m_Loc.m_MonsterMap.At(14, 5), NO_MONSTER);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(7, 7), NO_MONSTER);
    rat->m_HP = 0;
    m_Loc.CreateMonsterMap(false);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(3, 3), 0);
    m_Loc.CreateMonsterMap(true);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(3, 3), NO_MONSTER);
    (void)beast;
}

TEST_F(CLocCreaturesTest, RemovingCreatures)
{
    CMonster* rat = Add(0, 3, 3);
    CMonster* npc = Add(1, 4, 4, true);
    // RemoveNPC passes over a creature that is no NPC, while RemoveMonster takes NPCs too. Removal
    // sets the hit points to 0 and frees the cell but leaves the list alone, so indices hold until
    // a cleanup.
    m_Loc.RemoveNPC(3, 3);
    EXPECT_EQ(rat->m_HP, 10);
    m_Loc.RemoveMonster(3, 3);
    EXPECT_EQ(rat->m_HP, 0);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(3, 3), NO_MONSTER);
    m_Loc.RemoveMonster(3, 3); // only a console warning
    // The hero's cell and a stale index name no creature to remove.
    m_Loc.m_MonsterMap.At(1, 1) = HERO_MARKER;
    m_Loc.m_MonsterMap.At(2, 1) = 7;
    for (uint16_t x : {1, 2}) {
        m_Loc.RemoveMonster(x, 1);
        m_Loc.RemoveNPC(x, 1);
    }
    EXPECT_EQ(m_Loc.m_MonsterMap.At(1, 1), HERO_MARKER);
    EXPECT_EQ(npc->m_HP, 10);
    m_Loc.RemoveMonster(4, 4);
    EXPECT_EQ(npc->m_HP, 0);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(4, 4), NO_MONSTER);
    EXPECT_EQ(m_Loc.m_Monsters.size(), 2u);
}

TEST_F(CLocCreaturesTest, ShrinkingTakesCreaturesOffTheMap)
{
    CMonster* rat = Add(0, 20, 3);
    CMonster* npc = Add(1, 25, 4, true);
    CMonster* stays = Add(0, 19, 3);
    // Columns 0 to 19 remain. The creatures at 20 and 25 lose their hit points, and the one at 19
    // keeps index 2 because the list is not closed up.
    m_Loc.Resize(20, 15);
    EXPECT_EQ(rat->m_HP, 0);
    EXPECT_EQ(npc->m_HP, 0);
    EXPECT_EQ(stays->m_HP, 10);
    EXPECT_EQ(m_Loc.m_Monsters.size(), 3u);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(19, 3), 2);
}

TEST_F(CLocCreaturesTest, AddingNpcs)
{
    Add(0, 1, 2);
    Add(0, 2, 2);
    CMonster* dead = Add(0, 3, 2, true);
    const uint32_t deadId = dead->m_ID;
    // The dead NPC's index 2, and with it its id, passes to the newcomer. These links must be
    // dropped on the way, or the newcomer would inherit an enemy and a friend.
    m_Loc.m_Monsters[0]->AddEnemy(deadId);
    m_Hero.AddFriend(deadId);
    dead->m_HP = 0;
    ASSERT_EQ(m_Game.m_NPCs.size(), 1u);

    CNpc model(L"Fenna", L"npc.k", 1, 8, 8, AI_IDLE);
    CNpc* added = m_Loc.AddNPC(model);
    ASSERT_EQ(m_Loc.m_Monsters.size(), 3u);
    EXPECT_EQ(m_Loc.m_Monsters[2], added);
    EXPECT_EQ(added->m_LocalIndex, 2);
    EXPECT_EQ(added->m_ID, m_Loc.GetMonsterID(2));
    EXPECT_EQ(added->m_HomeLocFile, L"town.map");
    EXPECT_EQ(m_Game.m_NPCs[0], nullptr);
    // The newcomer gets a new slot; the emptied slot 0 is not used again.
    ASSERT_EQ(m_Game.m_NPCs.size(), 2u);
    EXPECT_EQ(m_Game.m_NPCs[1], added);
    EXPECT_EQ(added->m_NpcIndex, 1);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(8, 8), 2);
    EXPECT_TRUE(m_Loc.m_Monsters[0]->m_Enemies.empty());
    EXPECT_TRUE(m_Hero.m_Friends.empty());

    // A creature that is only asleep keeps its slot.
    m_Loc.m_Monsters[1]->m_Present = 0;
    CNpc* appended = m_Loc.AddNPC(model);
    EXPECT_EQ(appended->m_LocalIndex, 3);

    CNpc large(L"Wyrm", L"npc.k", 2, 10, 5, AI_IDLE);
    m_Loc.AddNPC(large);
    for (uint16_t y = 5; y <= 7; ++y)
        for (uint16_t x = 10; x <= 13; ++x)
            EXPECT_EQ(m_Loc.m_MonsterMap.At(x, y), 4) << x << "," << y;
}

TEST_F(CLocCreaturesTest, AddedNpcsAreSetUpAfresh)
{
    ktest::CFixedNpcScriptHost host;
    host.m_Profile.m_Stock = {{3, 1, 4, 4}};
    CNpc model(L"Fenna", L"npc.k", 1, 8, 8, AI_IDLE);
    model.m_Stock = {CItem(1, 1, 0, 0, 0, 0, 0, 0, 0)};
    CNpc* added = m_Loc.AddNPC(model);
    // The model's own stock of type 1 is not carried over: the script runs once for the added NPC,
    // and the host's profile supplies type 3 instead.
    EXPECT_EQ(host.m_Runs, 1);
    ASSERT_EQ(added->m_Stock.size(), 1u);
    EXPECT_EQ(added->m_Stock[0].m_Type, 3);
    EXPECT_EQ(added->m_TradeInfo.m_Stock.size(), 1u);
}

TEST_F(CLocCreaturesTest, RefusedNpcsChangeNothing)
{
    // Four cells wide, it would need columns 38 to 41 on a map that ends at 39. Cells 38 and 39
    // are checked below to show that no part of the block was written before the refusal.
    CNpc edge(L"Wyrm", L"npc.k", 2, 38, 5, AI_IDLE);
    CNpc unnamed(L"", L"npc.k", 1, 5, 5, AI_IDLE);
    CNpc escaping(L"Tull", L"../../game.ini", 1, 5, 5, AI_IDLE);
    CNpc missing(L"Tull", L"nothere.k", 1, 5, 5, AI_IDLE);
    struct Row {
        const char* name;
        const CNpc* npc;
        const wchar_t* message; // null: the map's bounds error
    } rows[] = {
        {"block past the edge", &edge, nullptr},
        {"no name", &unnamed, L"Cannot create NPC with no name"},
        {"script outside its directory", &escaping, L"Invalid NPC script file name: ../../game.ini"},
        {"missing script", &missing, L"Script file not found - Data/Scripts/nothere.k"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            m_Loc.AddNPC(*row.npc);
            ADD_FAILURE() << "added";
        } catch (const qv::CException& e) {
            if (row.message) {
                EXPECT_EQ(e.GetShortMessage(), row.message);
            }
        }
        EXPECT_TRUE(m_Loc.m_Monsters.empty());
        EXPECT_TRUE(m_Game.m_NPCs.empty());
        EXPECT_EQ(m_Loc.m_MonsterMap.At(38, 5), NO_MONSTER);
        EXPECT_EQ(m_Loc.m_MonsterMap.At(39, 5), NO_MONSTER);
    }

    // In the editor a missing script is written and the author told.
    m_Game.m_State = GS_EDITOR;
    CNpc* added = m_Loc.AddNPC(missing);
    EXPECT_TRUE(std::filesystem::exists("Data/Scripts/nothere.k"));
    ASSERT_EQ(m_Game.m_Important.size(), 1u);
    EXPECT_NE(m_Game.m_Important[0].find(L"A default script has been generated."), std::wstring::npos);
    EXPECT_EQ(added->m_ScriptFile, L"nothere.k");
}

TEST_F(CLocCreaturesTest, ActivatingNpcs)
{
    // The NPC is sought by type number and its home by m_HomeLocFile, so the world cells are made
    // to lead to m_Loc.
    m_World.m_Cells.At(3, 2).m_pLoc = &m_Loc;
    m_World.m_Cells.At(4, 2).m_pLoc = &m_Loc;
    CMonster* npc = Add(1, 6, 6, true);
    m_Loc.ActivateNPC(1, false);
    // Switching off clears bit 0 of m_Present and frees the cell, but the NPC keeps its list index
    // 0, which returns to the map below.
    EXPECT_EQ(npc->m_Present & 1, 0);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(6, 6), NO_MONSTER);
    m_Loc.ActivateNPC(1, true);
    EXPECT_EQ(m_Loc.m_MonsterMap.At(6, 6), 0);
    try {
        m_Loc.ActivateNPC(2, true);
        ADD_FAILURE() << "found";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"NPC not found - type ID: 2");
    }
    static_cast<CNpc*>(npc)->m_HomeLocFile = L"elsewhere.map";
    try {
        m_Loc.ActivateNPC(1, true);
        ADD_FAILURE() << "found";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"No starting location for NPC Brisca (elsewhere.map).");
    }
}

TEST_F(CLocCreaturesTest, DestroyingClearsNpcEntries)
{
    Add(1, 6, 6, true);
    Add(0, 7, 6);
    Add(1, 8, 6, true);
    ASSERT_EQ(m_Game.m_NPCs.size(), 2u);
    m_Loc.DestroyLoc();
    EXPECT_TRUE(m_Loc.m_Monsters.empty());
    // The slots turn null and the list keeps its length. TearDown calls DestroyLoc again, so it
    // has to cope with a location already emptied.
    EXPECT_EQ(m_Game.m_NPCs, (std::vector<CNpc*>{nullptr, nullptr}));
}

} // namespace
