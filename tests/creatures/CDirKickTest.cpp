/*
 * Checks what a kick does to the thing in the cell beside the hero: which texts it logs, what is
 * left in the cells, what it costs the hero and whether it ends the turn. The field fixture
 * prepares the texts, item and object data and the hero, and a test then puts a target at (2, 1).
 * PointDirection(PD_KICK, nullptr) runs the whole kick in that one call: no key press follows, and
 * the tests expect no direction prompt to stay open. The outcome is read back from the field's
 * log, maps and counters.
 */
#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "items/CItem.h"

#include <string>

namespace {

using namespace monster_test;
using namespace spell_test;

constexpr uint16_t Beast = 10; // 20 hit points
constexpr uint16_t Potion = 35;
constexpr uint16_t FirePotion = 91;
constexpr uint16_t Anvil = 57;
constexpr uint16_t Spikes = 5;
constexpr uint16_t Cactus = 1;

// The spell field (blasts on record) with the kick texts, two potions, a heavy anvil, a spiked
// object and a cactus; the hero (STR 10) at (1, 1) kicks east.
class CKickField : public CSpellField {
public:
    CKickField()
    {
        // These texts equal their ids, so a test can look for the id in the log.
        for (const wchar_t* id : {L"STR_OTHER_OUCH", L"STR_OTHER_KICK_CACTUS", L"STR_OTHER_KICK_NOTHING",
                                  L"STR_OTHER_KICK_POINT_DIRECTION"})
            m_Strings.AddString(id, id);
        // A real format here, so that the logged line also proves which name was filled in, as in
        // "Kick anvil."
        m_Strings.AddString(L"Kick %s.", L"STR_OTHER_KICK");
        m_Strings.AddString(L"%s fall apart.", L"STR_GAME_MSG_ITEM_DESTROYED_PLURAL");
        m_Strings.AddString(L"Strained.", L"STR_GAME_MSG_STRAINED");
        // Must come before the entries below are filled in: 100 entries cover index 91, the
        // highest one used.
        m_Info.items.resize(100);
        for (uint16_t type : {Potion, FirePotion}) {
            m_Info.items[type].name = m_Info.items[type].nameb = L"potion" + std::to_wstring(type);
            m_Info.items[type].category = 16;
            m_Info.items[type].durab = 3;
        }
        m_Info.items[Anvil].name = m_Info.items[Anvil].nameb = L"anvil";
        m_Info.objects[Spikes].nameb = L"spikes";
        m_Info.objects[Spikes].flags = 0x20;
        m_Info.objects[Cactus].nameb = L"cactus";
        // Differs from the spikes only in bit 0x01; the tests expect 3 hit points lost here
        // against 1 there.
        m_Info.objects[Cactus].flags = 0x21;
        m_Info.objects[0].nameb = L"wall";
        Map({".....", ".....", "....."});
        PlaceHero(1, 1);
        m_Hero.SetAttr(ATTR_STR, 10);
        m_Hero.m_Energy = m_Hero.m_MaxEnergy = 100;
    }

    // Puts a stack on the cell east of the hero. ASSERT_TRUE needs a void function and leaves only
    // this helper when it fails, so the calling test would still run on.
    void Lay(uint16_t type, uint32_t count, uint16_t weight)
    {
        CItem item = Item(type, count, 200); // outlasts the blast of the fire potion
        item.m_Weight = weight;
        ASSERT_TRUE(m_Loc.AddItem(2, 1, item));
    }
};

TEST(CDirKickTest, APotionBreaksOnePieceAndTheFirePotionBlastsWithoutEndingTheTurn)
{
    for (uint16_t type : {Potion, FirePotion}) {
        SCOPED_TRACE(type);
        CKickField g;
        g.Lay(type, 3, 1);
        // (3, 2) touches the kicked cell (2, 1) diagonally but is two columns from the hero, so
        // only the blast can hurt the beast.
        CMonster* beast = g.Add(Beast, 3, 2); // in the blast, out of reach of the kick
        g.m_Loc.PointDirection(PD_KICK, nullptr);
        EXPECT_TRUE(g.Logged(L"Kick potion" + std::to_wstring(type) + L"."));
        // An ASSERT, because the next line dereferences the first stack: three pieces less the
        // broken one leave 2.
        ASSERT_EQ(g.m_Loc.GetItemCount(2, 1), 1u);
        EXPECT_EQ(g.m_Loc.GetItem(2, 1, 0)->m_Count, 2u);
        EXPECT_EQ(g.m_EndTurns, 0);
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        if (type == FirePotion) {
            EXPECT_GE(20 - beast->m_HP, 1);
            EXPECT_LE(20 - beast->m_HP, 10);
            EXPECT_NE(beast->m_States.Find(ST_BURNING), NOSTATE);
        } else {
            EXPECT_EQ(beast->m_HP, 20);
        }
    }
}

TEST(CDirKickTest, CreaturesHeavyItemsAndObjectsEndTheTurn)
{
    const struct {
        const char* name;
        // Selects which target the loop builds; object counts only for 2, where 0 is the wall.
        int what; // 0 a creature, 1 an anvil of weight 60, 2 an object
        uint16_t object;
        const wchar_t* log;
        const wchar_t* after; // logged too; null: none
        uint16_t hpLoss;
        int energyLoss; // -1: the blow's own cost, not looked at
    } rows[] = {
        {"a creature takes a fist blow", 0, 0, nullptr, nullptr, 0, -1},
        {"too heavy to move", 1, 0, L"Kick anvil.", L"STR_OTHER_OUCH", 0, 0},
        {"a wall", 2, 0, L"Kick wall.", nullptr, 0, 4},
        {"spikes hurt", 2, Spikes, L"Kick spikes.", L"STR_OTHER_OUCH", 1, 4},
        {"a cactus hurts more", 2, Cactus, L"Kick cactus.", L"STR_OTHER_KICK_CACTUS", 3, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CKickField g;
        CMonster* beast = nullptr;
        if (row.what == 0)
            beast = g.AddHostile(Beast, 2, 1);
        // By the reckoning in the flight test below, 10 x 5 / 60 is less than one cell, so the
        // anvil stays where it is.
        if (row.what == 1)
            g.Lay(Anvil, 1, 60);
        if (row.what == 2)
            g.m_Loc.m_ObjectMap.At(2, 1) = row.object;
        const uint32_t energy = g.m_Hero.m_Energy;
        g.m_Loc.PointDirection(PD_KICK, nullptr);
        EXPECT_EQ(g.m_EndTurns, 1);
        EXPECT_EQ(g.m_Loc.m_pDirection, nullptr);
        if (row.log) {
            EXPECT_TRUE(g.Logged(row.log));
        }
        if (row.after) {
            EXPECT_TRUE(g.Logged(row.after));
        }
        // The hero starts with 50 hit points, so the cactus row expects 47 left.
        EXPECT_EQ(50 - g.m_Hero.m_HP, row.hpLoss);
        if (row.energyLoss >= 0) {
            EXPECT_EQ(energy - g.m_Hero.m_Energy, static_cast<uint32_t>(row.energyLoss));
        }
        if (beast) {
            EXPECT_TRUE(beast->IsEnemyOf(HERO_ID));
        }
        if (row.what == 1) {
            EXPECT_EQ(g.m_Loc.GetItemCount(2, 1), 1u);
        }
    }
    // With nothing around the hero the kick only logs a text, and the turn goes on.
    CKickField g;
    g.m_Loc.PointDirection(PD_KICK, nullptr);
    EXPECT_TRUE(g.Logged(L"STR_OTHER_KICK_NOTHING"));
    EXPECT_EQ(g.m_EndTurns, 0);
}

TEST(CDirKickTest, ALighterItemFliesAwayFromTheHeroUpToTheMapEdge)
{
    const struct {
        const char* name;
        uint16_t weight;
        uint32_t strength;
        // Counted from the item's cell at column 2: one cell ends on 3, while 16 cells would end
        // on 18, past the last column, 9.
        uint16_t lies; // the column the piece ends on, row 1
    } rows[] = {
        // STR 10: weight 30 flies 10 x 5 / 30 = 1 cell, weight 3 would fly 16, capped by the map.
        {"a short kick", 30, 10, 3},
        {"a long kick stops at the edge", 3, 10, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CKickField g;
        // Replaces the fixture's five-column map, which has no column 9, so the hero is placed
        // again afterwards.
        g.Map({"..........", "..........", ".........."});
        g.PlaceHero(1, 1);
        g.m_Hero.SetAttr(ATTR_STR, row.strength);
        g.Lay(Anvil, 2, row.weight);
        g.m_Loc.PointDirection(PD_KICK, nullptr);
        EXPECT_TRUE(g.Logged(L"Kick anvil."));
        EXPECT_EQ(g.m_EndTurns, 1);
        ASSERT_EQ(g.m_Loc.GetItemCount(2, 1), 1u);
        EXPECT_EQ(g.m_Loc.GetItem(2, 1, 0)->m_Count, 1u); // one piece flew
        ASSERT_EQ(g.m_Loc.GetItemCount(row.lies, 1), 1u);
        EXPECT_EQ(g.m_Loc.GetItem(row.lies, 1, 0)->m_Type, Anvil);
    }
}

} // namespace
