/*
 * Follows thrown and shot items from the hand or the inventory to the floor. A small field fixture
 * supplies the item table, the messages and helpers that fill a hand, list where pieces lie and
 * count log lines. The tests lay out a map, place hero and beast, call ThrowItem and then compare
 * stacks, hit points, states, messages and turns. The form of ThrowItem with a target cell alone
 * takes the piece from the hero, while the longer form is given the item and both ends of the
 * flight, which lets a test do without a thrower.
 */
#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "creatures/TAttackInfo.h"
#include "items/CItem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace monster_test;
using namespace spell_test;

constexpr uint16_t Beast = 10; // 20 hit points

// The values are indices into the item table, which the fixture sizes to 200, so a new entry must
// stay below that.
enum : uint16_t {
    Dagger = 51,
    Bow = 52,
    Arrow = 53,
    Bolt = 54,
    Potion = 55,
    Stone = 56,
    Sword = 57,
    Crossbow = 58,
    Shield = 59,
    FirePotion = 91,
    GasPotion = 92,
    Bomb = 198,
};

class CThrowField : public CSpellField {
public:
    CThrowField()
    {
        // The table must be sized first, because the loop below writes entries by item type.
        m_Info.items.resize(200);
        const struct {
            uint16_t type;
            const wchar_t* name;
            uint8_t category, dmg1, dmg2, flags;
            uint16_t durab;
        } types[] = {
            {Dagger, L"dagger", 5, 4, 4, 0, 10},   {Bow, L"bow", 4, 0, 0, 0x20, 30},
            {Arrow, L"arrow", 22, 7, 7, 0x20, 5},  {Bolt, L"bolt", 22, 6, 6, 0x40, 5},
            {Potion, L"potion", 16, 0, 0, 0, 1},   {Stone, L"stone", 18, 2, 2, 0, 0},
            {Sword, L"sword", 1, 6, 6, 0, 20},     {Crossbow, L"crossbow", 4, 1, 1, 0x40, 30},
            {Shield, L"shield", 9, 0, 0, 0, 20},   {FirePotion, L"fire flask", 16, 0, 0, 0, 1},
            {GasPotion, L"gas flask", 16, 0, 0, 0, 1}, {Bomb, L"bomb", 18, 0, 0, 0, 1},
        };
        // The flags 0x20 and 0x40 divide launchers and ammunition into classes: bow and arrow
        // share the first, crossbow and bolt the second.
        for (const auto& t : types) {
            TItemInfo& info = m_Info.items[t.type];
            // The same word goes into all four name fields, so a log line reads alike whichever of
            // them it uses.
            info.name = info.nameb = info.namem = info.namemd = t.name;
            info.category = t.category;
            info.dmg1 = t.dmg1;
            info.dmg2 = t.dmg2;
            info.flags = t.flags;
            info.durab = t.durab;
            info.invpicindex = static_cast<uint16_t>(t.type);
        }
        const wchar_t* texts[][2] = {
            {L"STR_OTHER_THROW", L"You throw %s."},
            {L"STR_GAME_MSG_RANGEDOBSTACLE", L"%s hits nothing."},
            {L"STR_GAME_MSG_NOWEAPON", L"You hold nothing to throw."},
            {L"STR_GAME_MSG_NOAMMO", L"No ammunition."},
            {L"STR_GAME_MSG_ITEM_CURSED", L"%s is cursed."},
        };
        // AddString takes the text first and the id second, the reverse of the order in the table.
        for (const auto& t : texts)
            m_Strings.AddString(t[1], t[0]);
        m_Hero.m_ThrowAccuracy = 100;
        // The range depends on strength; at 5 a dagger flies 7 cells, which the landing cells in
        // the first test rely on.
        m_Hero.SetAttr(ATTR_STR, 5);
    }

    // Writes the slot directly, without any effect of putting a piece on. A test that needs the
    // bonuses of a unique piece must apply them itself.
    void Hold(uint16_t slot, uint16_t type, uint32_t count, uint8_t flags = 0)
    {
        // A piece as the tables make it: a type that never wears has durability 0.
        m_Hero.m_Equip[slot] = Item(type, count, m_Info.items[type].durab);
        m_Hero.m_Equip[slot].m_Flags = flags;
    }

    // Where the pieces of a type lie: "x,y" per stack, in map order.
    std::string Floor(uint16_t type)
    {
        // Empty when there is no such piece. Stacks of count 0 are passed over, and a cell with
        // two matching stacks is listed twice.
        std::string where;
        for (uint16_t y = 0; y < m_Loc.m_Height; ++y)
            for (uint16_t x = 0; x < m_Loc.m_Width; ++x)
                for (const CItem& item : m_Loc.m_ItemMap.At(x, y))
                    if (item.m_Type == type && item.m_Count != 0)
                        where += (where.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
        return where;
    }

    // Counts the log lines made from a text. The logged line has the item's name where the text
    // has %s, so the whole text cannot be searched for.
    size_t Logs(const wchar_t* id)
    {
        // The longest fixed part of the text tells its lines apart.
        const std::wstring text = m_Strings.GetString(id);
        std::wstring key;
        // Splits the text at each %s and keeps the longest piece: "%s hits nothing." gives " hits
        // nothing.", and "You throw %s." gives "You throw ". Without a further %s, at becomes the
        // text's length and the next from lies beyond it, which ends the loop. An empty text
        // leaves the key empty, and that would match every log line.
        for (size_t from = 0; from <= text.size();) {
            const size_t at = std::min(text.find(L"%s", from), text.size());
            if (at - from > key.size())
                key = text.substr(from, at - from);
            from = at + 2;
        }
        size_t n = 0;
        for (const auto& entry : m_Log)
            n += entry.first.find(key) != std::wstring::npos ? 1 : 0;
        return n;
    }
};

TEST(CLocThrowTest, ThrownAndShotItemsFlyHitBreakExplodeOrLand)
{
    // The beast starts with 20 hit points and takes 1 more than the damage dealt. A dagger of 4
    // leaves 15, a sword of 6 leaves 13, and a potion of 0 leaves 19. A blessed dagger makes 4 *
    // 1.4 = 5.6, rounded to 6, and leaves 13 as well.
    const struct {
        const char* name;
        std::string map; // one row; 'H' the hero, 'b' a beast, '#' a wall
        uint16_t right, rightCount, type;
        uint8_t flags;
        int targetX;
        const char* lies;    // where the thrown type lies afterwards
        bool obstacle;       // "hits nothing" logged
        int beastHP;         // -1: no beast on the row
        uint32_t beastState; // a state the beast has afterwards, 0 none
    } rows[] = {
        {"a dagger against a wall next to the hero falls back onto his cell", "H#....", Dagger, 2, Dagger, 0, 4,
         "0,0", true, -1, 0},
        {"with STR 5 a dagger lands 7 cells away", "H...........", Dagger, 1, Dagger, 0, 11, "7,0", true, -1, 0},
        {"a line shorter than the range lands on the picked cell", "H.....", Dagger, 1, Dagger, 0, 3, "3,0", false,
         -1, 0},
        {"a dagger hits the beast in its way and lies under it", "H..b..", Dagger, 1, Dagger, 0, 5, "3,0", false,
         15, 0},
        {"a sword flies like a dagger with its own damage", "H.b...", Sword, 1, Sword, 0, 4, "2,0", false, 13, 0},
        {"a blessed dagger deals 1.4 times its damage", "H.b...", Dagger, 1, Dagger, FLG_BLESSED, 2, "2,0", false, 13,
         0},
        {"a poisoned dagger poisons the beast", "H.b...", Dagger, 1, Dagger, FLG_POISONED, 2, "2,0", false, 15,
         ST_POISONED},
        {"a potion breaks on the beast", "H.b...", Potion, 1, Potion, 0, 2, "", false, 19, 0},
        {"a potion breaks on the floor", "H.....", Potion, 1, Potion, 0, 3, "", false, -1, 0},
        {"a stone of a type that never wears lands", "H.....", Stone, 1, Stone, 0, 3, "3,0", false, -1, 0},
        {"a throw at the hero's own cell lands there", "H.....", Dagger, 1, Dagger, 0, 0, "0,0", false, -1, 0},
        {"a fire flask explodes on an empty cell and sets the beast burning", "H...b.", FirePotion, 1, FirePotion, 0,
         3, "", false, -2, ST_BURNING},
        {"a gas flask poisons the area", "H...b.", GasPotion, 1, GasPotion, 0, 3, "", false, 20, ST_POISONED},
        {"a bomb blasts the beast beside it", "H...b.", Bomb, 1, Bomb, 0, 3, "", false, -2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new field for each row, so the log, the turn counter and the floor start empty.
        CThrowField g;
        g.Map({row.map});
        g.PlaceHero(0, 0);
        CMonster* beast = nullptr;
        const size_t b = row.map.find('b');
        if (b != std::string::npos)
            beast = g.Add(Beast, static_cast<int>(b), 0);
        g.Hold(CHero::SlotRightHand, row.right, row.rightCount, row.flags);

        g.m_Loc.ThrowItem(static_cast<uint16_t>(row.targetX), 0);

        // One piece leaves the hand per throw, even from a stack of two.
        EXPECT_EQ(g.m_Hero.m_Equip[CHero::SlotRightHand].m_Count, row.rightCount - 1);
        EXPECT_EQ(g.Logs(L"STR_OTHER_THROW"), 1u);
        EXPECT_EQ(g.Floor(row.type), row.lies);
        EXPECT_EQ(g.Logs(L"STR_GAME_MSG_RANGEDOBSTACLE"), row.obstacle ? 1u : 0u);
        EXPECT_EQ(g.m_EndTurns, 1);
        if (beast && row.beastHP >= 0) {
            EXPECT_EQ(beast->m_HP, row.beastHP);
        }
        // The value -2 asks only that the blast cost the beast something, without fixing the
        // amount.
        if (beast && row.beastHP == -2) {
            EXPECT_LT(beast->m_HP, 20);
        }
        if (beast && row.beastState) {
            EXPECT_TRUE(beast->m_States.IsState(static_cast<EStateType>(row.beastState)));
        }
    }
}

TEST(CLocThrowTest, PoisonIsSpentOnThrownWeaponsButStaysOnArrows)
{
    const struct {
        const char* name;
        bool bow;
        uint16_t type;
        bool poisonedOnTheFloor;
    } rows[] = {{"dagger", false, Dagger, false}, {"arrow", true, Arrow, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CThrowField g;
        g.Map({"H.b..."});
        CMonster* beast = g.Add(Beast, 2, 0);
        if (row.bow) {
            g.Hold(CHero::SlotRightHand, Bow, 1);
            g.Hold(CHero::SlotLeftHand, Arrow, 3, FLG_POISONED);
        } else {
            g.Hold(CHero::SlotRightHand, Dagger, 3, FLG_POISONED);
        }
        // The throw aims past the beast, which stands in the way on cell 2 and is hit there.
        g.m_Loc.ThrowItem(4, 0);
        EXPECT_TRUE(beast->m_States.IsState(ST_POISONED));
        // Stops the test when nothing lies there, since the next check reads the first stack of
        // that cell.
        ASSERT_EQ(g.Floor(row.type), "2,0");
        EXPECT_EQ((g.m_Loc.m_ItemMap.At(2, 0)[0].m_Flags & FLG_POISONED) != 0, row.poisonedOnTheFloor);
        // The piece left in the hand keeps its poison.
        EXPECT_NE(g.m_Hero.m_Equip[row.bow ? CHero::SlotLeftHand : CHero::SlotRightHand].m_Flags & FLG_POISONED, 0);
    }
}

TEST(CLocThrowTest, ABowShootsAmmunitionOfItsClassFromTheHandOrTheInventory)
{
    CThrowField g;
    g.Map({"H.b........."});
    CMonster* beast = g.Add(Beast, 2, 0);
    g.Hold(CHero::SlotRightHand, Bow, 1);
    // The bolts come first in the inventory, so taking simply the first ammunition would be
    // noticed.
    g.m_Hero.m_Inv[0] = g.Item(Bolt, 4);
    g.m_Hero.m_Inv[1] = g.Item(Arrow, 2);
    g.m_Hero.m_Inv[1].m_Flags = FLG_BLESSED;
    // No arrow in hand: the first inventory ammunition of the bow's class, the bolts passed over.
    // A blessed arrow of 7 deals 10, and the defence adds 1.
    g.m_Loc.ThrowItem(9, 0);
    EXPECT_EQ(g.m_Hero.m_Inv[0].m_Count, 4u);
    EXPECT_EQ(g.m_Hero.m_Inv[1].m_Count, 1u);
    // The shot costs 10 + 1 hit points, 20 - 11 = 9.
    EXPECT_EQ(beast->m_HP, 9);
    EXPECT_EQ(g.Floor(Arrow), "2,0");

    // A piece of both classes fits a launcher of one class; a launcher of both classes takes
    // only pieces of one.
    g.m_Info.items[Bolt].flags = 0x60;
    // With the arrows gone the bolts are the only ammunition left, so the bow either takes them or
    // has nothing to shoot.
    g.m_Hero.m_Inv[1].Clear();
    g.m_Loc.ThrowItem(9, 0);
    EXPECT_EQ(g.m_Hero.m_Inv[0].m_Count, 3u);
    g.m_Info.items[Bow].flags = 0x60;
    g.m_Hero.m_Inv[2] = g.Item(Arrow, 1);
    g.m_Loc.ThrowItem(9, 0);
    EXPECT_EQ(g.m_Hero.m_Inv[0].m_Count, 3u);
    EXPECT_EQ(g.m_Hero.m_Inv[2].m_Count, 0u);
    EXPECT_EQ(g.m_EndTurns, 3);
}

TEST(CLocThrowTest, RefusedThrowsChangeNothingAndPassNoTurn)
{
    const struct {
        const char* name;
        uint16_t right, left;
        uint8_t rightFlags;
        const wchar_t* message;
    } rows[] = {
        {"nothing in hand", 0, 0, 0, L"STR_GAME_MSG_NOWEAPON"},
        {"only a shield", 0, Shield, 0, L"STR_GAME_MSG_NOWEAPON"},
        {"a cursed dagger", Dagger, 0, FLG_CURSED, L"STR_GAME_MSG_ITEM_CURSED"},
        {"a crossbow and only arrows", Crossbow, 0, 0, L"STR_GAME_MSG_NOAMMO"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CThrowField g;
        g.Map({"H....."});
        if (row.right)
            g.Hold(CHero::SlotRightHand, row.right, 2, row.rightFlags);
        if (row.left)
            g.Hold(CHero::SlotLeftHand, row.left, 1);
        // Arrows are carried in every row. They must not be thrown without a launcher, and they
        // are of the wrong class for the crossbow.
        g.m_Hero.m_Inv[0] = g.Item(Arrow, 5);
        g.m_Loc.ThrowItem(4, 0);
        EXPECT_EQ(g.Logs(row.message), 1u);
        EXPECT_EQ(g.Logs(L"STR_OTHER_THROW"), 0u);
        // A refusal costs the hero no time, so no turn may end.
        EXPECT_EQ(g.m_EndTurns, 0);
        EXPECT_EQ(g.m_Hero.m_Equip[CHero::SlotRightHand].m_Count, row.right ? 2u : 0u);
        EXPECT_EQ(g.m_Hero.m_Inv[0].m_Count, 5u);
        // Stricter than Floor, which would overlook a stack of count 0 left behind.
        for (uint16_t x = 0; x < 6; ++x)
            EXPECT_TRUE(g.m_Loc.m_ItemMap.At(x, 0).empty());
    }
}

TEST(CLocThrowTest, AFlightLeavingTheMapLandsOnTheLastCellInside)
{
    const struct {
        const char* name;
        uint16_t fromX, fromY, toX, toY;
        const char* lies;
    } rows[] = {
        {"beyond the right edge", 1, 1, 40, 1, "5,1"},
        {"beyond the bottom-right corner", 3, 1, 65535, 65535, "5,3"},
        {"a piece on the edge kicked towards it", 5, 2, 5, 2, "5,2"},
    };
    // The map is 6 x 4. From (3, 1) towards the largest coordinates the path is almost diagonal,
    // (4, 2) and then (5, 3), and the next step would leave the map, so the piece lies on (5, 3).
    // When both ends are the same cell, the piece stays where it is.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CThrowField g;
        g.Map({"......", "......", "......", "......"});
        TAttackInfo attack;
        attack.m_AttackType = AT_RANGED;
        CItem stone = g.Item(Stone, 1);
        g.m_Loc.ThrowItem(stone, &attack, 99, row.fromX, row.fromY, row.toX, row.toY);
        EXPECT_EQ(g.Floor(Stone), row.lies);
    }
}

TEST(CLocThrowTest, TheLastUniquePieceOutOfTheHandTakesItsBonusesAlong)
{
    CThrowField g;
    g.Map({"H....."});
    // The type's flag and its data value 7 tie the dagger to entry 7 of the bonus table, which
    // adds 30 to the throwing accuracy.
    g.m_Info.items[Dagger].flags = 0x01;
    g.m_Info.items[Dagger].data = 7;
    g.m_UniqueBonus[7] = {TUniqueBonusData{7, 0, 30, 0}};
    g.Hold(CHero::SlotRightHand, Dagger, 2);
    g.m_Hero.m_ThrowAccuracy = 60;
    // Hold only fills the slot, so the bonus is applied here by hand: 60 + 30 = 90. Without this
    // step the later removal would have nothing to take back.
    g.m_Hero.ProcessUniqueBonuses(g.m_Hero.m_Equip[CHero::SlotRightHand], true);
    ASSERT_EQ(g.m_Hero.m_ThrowAccuracy, 90u);
    // One of two pieces thrown: the bonus stays.
    g.m_Loc.ThrowItem(3, 0);
    EXPECT_EQ(g.m_Hero.m_ThrowAccuracy, 90u);
    // The last: it goes.
    g.m_Loc.ThrowItem(3, 0);
    EXPECT_EQ(g.m_Hero.m_Equip[CHero::SlotRightHand].m_Count, 0u);
    // The bonus is taken off exactly once, 90 - 30 = 60, when the stack in the hand runs out.
    EXPECT_EQ(g.m_Hero.m_ThrowAccuracy, 60u);
}

TEST(CLocThrowTest, TheFlightIsDrawnOnTheCellsInView)
{
    CThrowField g;
    g.Map({std::string(30, '.')});
    // Turns drawing on; the recording view then keeps the pictures, redrawn cells and pauses for
    // the checks.
    g.m_bScreen = true;
    g.PlaceHero(14, 0);
    g.m_Hero.m_ViewX = 10;
    TAttackInfo attack;
    CItem dagger = g.Item(Dagger, 1);
    // From 14 to 25: cells 15..25 fly, of which 15..29 lie in view up to 29 (10 + 19).
    g.m_Loc.ThrowItem(dagger, &attack, 99, 14, 0, 25, 0);
    // The start cell 14 is not drawn, which leaves 25 - 14 = 11 cells.
    ASSERT_EQ(g.m_View.m_Pictures.size(), 11u);
    EXPECT_EQ(g.m_View.m_Pictures[0].sheet, IAnimationView::SHEET_ITEMS);
    EXPECT_EQ(g.m_View.m_Pictures[0].picture, Dagger - 1);
    // Cell 15 is column 5 of a view that starts at 10, so its picture lies 5 columns of 32 pixels
    // from the left, plus an inset of 5.
    EXPECT_EQ(g.m_View.m_Pictures[0].x, 5 + 32 * 5);
    // Each drawn cell waits 45, so the flight pauses 495 in total.
    EXPECT_EQ(g.m_View.m_Paused, 11u * 45u);
    EXPECT_EQ(g.m_View.m_Cells.size(), 11u);

    // Out of view nothing is drawn and nobody waits.
    g.m_View = CRecordingView();
    g.m_Hero.m_ViewX = 0;
    // The view now starts at row 5, below the flight on row 0, so no cell of the path is in sight.
    g.m_Hero.m_ViewY = 5;
    g.m_Loc.ThrowItem(dagger, &attack, 99, 14, 0, 25, 0);
    EXPECT_TRUE(g.m_View.m_Pictures.empty());
    EXPECT_EQ(g.m_View.m_Paused, 0u);
}

} // namespace
