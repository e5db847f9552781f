// The hero's crafts through TrySkill: mining, founding and smithing with their checks, timing,
// energy, wear, training and products, on a recording context that answers the windows (the
// inventory's pick, the item choice's row) and the waits (time passed, interruptions). The random
// draws are checked by drawing the same sequence from the same seed.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "common/HeroTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Item type numbers. Sword belongs to the hero context, while the types from 30 up get their
// properties from the tables in CCrafts. A cast or a mould names one of these types in its m_Extra
// as the thing to be made.
constexpr uint16_t Sword = 1, Blade = 30, GreatBlade = 31;
constexpr uint16_t Ingot = 40, Pick = 144, Cast = 146, Rubble = 153, Hammer = 156, Charcoal = 157, Mould = 158,
                   Crucible = 159;
// Map objects, not items: they are written into the object map, where a craft looks for them on or
// around the hero's cell.
constexpr uint16_t Furnace = 220, Anvil = 221;
// Skill numbers, used both as the argument of TrySkill and as the index into the hero's skill
// table.
constexpr uint16_t Mining = 19, Founding = 24, Smithing = 16;
constexpr int InventoryWindow = 1025, ItemChoiceWindow = 1044;
constexpr uint16_t HX = 5, HY = 5; // the hero's cell

// The hero of the hero tests on (5, 5) with 10000 of 10000 energy, an item table reaching the
// craft types (all of weight 1), and materials: 0 none and 1 random (both difficulty 0.5), 2 the
// nugget of ore 145, 3 of ore 149, 4 of ore 151 (difficulty 2), 5 the alloy, 6 claiming ore 148.
// Windows and waits go to the hooks below.
class CCrafts {
public:
    // The hooks set here capture this, so a CCrafts has to stay where it was built: a moved or
    // copied one would leave them pointing at the old object.
    CCrafts() : hero(game.Hero())
    {
        std::vector<TItemInfo>& items = game.m_Info.items;
        items.resize(222);
        // Types up to 10 keep what the hero context gave them. The others get a name made from
        // their number, so that a log line shows which type was meant.
        for (uint16_t t = 11; t < items.size(); ++t) {
            items[t].name = items[t].nameb = items[t].namem = items[t].namemd = L"item " + std::to_wstring(t);
            items[t].weight = 1;
        }
        // The durabilities are the base of the wear the tests expect: a loss of 80 % on the pick
        // is 64 of its 80, whatever it has left.
        const struct {
            uint16_t type;
            uint8_t category, dmg2;
            uint16_t durab;
        } types[] = {{Blade, 1, 200, 60},  {GreatBlade, 1, 250, 60}, {Ingot, 18, 0, 50},   {Pick, 2, 0, 80},
                     {145, 18, 0, 100},    {Cast, 18, 0, 50},        {148, 18, 0, 100},    {150, 18, 0, 100},
                     {151, 18, 0, 100},    {152, 18, 0, 100},        {Hammer, 3, 0, 80},   {Charcoal, 18, 0, 20},
                     {Mould, 18, 0, 30},   {Crucible, 18, 0, 40},    {Rubble, 18, 0, 5}};
        for (const auto& row : types) {
            items[row.type].category = row.category;
            items[row.type].dmg2 = row.dmg2;
            items[row.type].durab = row.durab;
        }
        items[Blade].name = items[Blade].nameb = L"blade";
        // Replaces the weight the sword has in the hero context, so that a pack full of swords
        // weighs little.
        items[Sword].weight = 1;

        // A row's position is its material number, so the order matters: ore 145 stands in the
        // third row and therefore gives material 2.
        const struct {
            float diffmod;
            uint16_t nugget;
        } mats[] = {{0.5f, 0}, {0.5f, 0}, {0.5f, 145}, {0.5f, 149}, {2.0f, 151}, {0.5f, 0}, {0.5f, 148}};
        game.m_Info.materials.clear();
        for (const auto& m : mats) {
            TMatInfo info;
            info.diffmod = m.diffmod;
            info.nugget = m.nugget;
            game.m_Info.materials.push_back(info);
        }

        // Each text is its own id, so the tests can compare log lines with ids and need no game
        // texts.
        for (const wchar_t* id :
             {L"STR_MINING_START", L"STR_MINING_SUCCESS", L"STR_MINING_FAIL_ENERGY", L"STR_MINING_FAIL_MAXENERGY",
              L"STR_FOUNDING_START", L"STR_FOUNDING_SUCCESS", L"STR_SMITHING_START", L"STR_SMITHING_SUCCESS",
              L"STR_SMITHING_FAIL_ENERGY", L"STR_SMITHING_FAIL_MAXENERGY", L"STR_GAME_ATR_NO_STR",
              L"STR_GAME_MSG_INTERRUPTED", L"STR_GAME_MSG_FAIL"})
            game.m_Strings.AddString(id, id);
        // These two keep a conversion, so that the argument shows in the log, as in "low skill
        // 16".
        game.m_Strings.AddString(L"low %s", L"STR_OTHER_SKILL_LOW_LEVEL");
        game.m_Strings.AddString(L"mend %s", L"STR_GAME_MSG_REPAIR");

        hero.m_PosX = HX;
        hero.m_PosY = HY;
        hero.m_MaxEnergy = hero.m_Energy = 10000;

        // The test's own change runs first, while the hero is still at work, and only then does
        // time move. Returning false tells the craft that the wait was broken off.
        game.m_OnSleep = [this](uint32_t turns) {
            if (duringSleep)
                duringSleep();
            // An interrupted wait ends one turn early: of 18000 turns asked for, 17999 pass.
            game.m_Time += interrupt ? turns - 1 : turns;
            return !interrupt;
        };
        // The order matters: the pick is made first, then the offer is noted, then the test may
        // change things, and last the game may be left. A change thus always meets a pick that has
        // already been made.
        game.m_OnWindow = [this](int id, int, void* data) {
            // Without a click the selection stays as the craft prepared it, so an old pick that
            // was not cleared would show.
            if (id == InventoryWindow && clicked)
                game.m_InvSelection = click;
            // The window data is the list of items on offer. Each is noted by its m_Extra, which
            // tells the moulds apart; 0xDEAD marks an entry without an item, so that a comparison
            // fails instead of the test crashing.
            if (id == ItemChoiceWindow)
                for (const CItemRef& ref : *static_cast<std::vector<CItemRef>*>(data))
                    offered.push_back(ref.m_pItem ? ref.m_pItem->m_Extra : 0xDEADu);
            if (duringWindow)
                duringWindow(id);
            if (id == exitIn)
                game.m_State = GS_EXITING;
            // Only the item choice has a meaningful answer, the chosen row; the other windows
            // return 0.
            return id == ItemChoiceWindow ? row : 0;
        };
    }

    static CItem Make(uint16_t type, uint32_t count, uint8_t flags = 0, uint32_t extra = 0, uint8_t material = 0)
    {
        return CItem(type, count, false, flags, extra, static_cast<EMatType>(material));
    }

    // The click the inventory window answers with.
    void Click(CItemRef::EItemRefPlace place, uint32_t index)
    {
        // The item pointer is left null on purpose: the craft has to find the item by place, index
        // and cell.
        click.Set(nullptr, place, index, HX, HY);
        clicked = true;
    }

    // Training starts at 0, so the value afterwards is exactly what one attempt gave. The idle
    // time of 100 is far below the limit for being out of practice.
    void Level(uint16_t skill, uint8_t level) { hero.m_Skills[skill] = {level, 0, 100}; }

    std::vector<std::wstring> Lines() const
    {
        std::vector<std::wstring> lines;
        for (const auto& line : game.m_Log)
            lines.push_back(line.first);
        return lines;
    }

    size_t FloorCount() { return game.m_Loc.GetItemCount(HX, HY); }
    // There must be an item at this index, as the pointer is followed unchecked; the tests assert
    // FloorCount first where the number is in doubt.
    CItem& Floor(uint16_t n) { return *game.m_Loc.GetItem(HX, HY, n); }

    // A hammer in the right hand next to an anvil, smithing at level, a cast of material 2 that
    // makes a blade in inventory slot 0, picked.
    void SetUpAnvil(uint8_t level, uint8_t hammerFlags = 0)
    {
        hero.m_Equip[CHero::SlotRightHand] = Make(Hammer, 1, hammerFlags);
        // The anvil stands on the cell east of the hero, because one under the hero's feet does
        // not count.
        game.m_Loc.m_ObjectMap.At(HX + 1, HY) = Anvil;
        Level(Smithing, level);
        hero.m_Inv[0] = Make(Cast, 1, 0, Blade, 2);
        Click(CItemRef::IRP_INVENTORY, 0);
    }

    // A furnace west of the hero, founding at level, a crucible in slot 0 and three charcoal in
    // slot 1 (charcoalFlags), and the ore in slot 2, picked.
    void SetUpFurnace(uint8_t level, uint16_t ore, uint8_t oreFlags = 0, uint8_t charcoalFlags = 0)
    {
        game.m_Loc.m_ObjectMap.At(HX - 1, HY) = Furnace;
        Level(Founding, level);
        // Slots 0 to 2 are taken, so a product goes into slot 3, the first free one, where the
        // founding tests look for it.
        hero.m_Inv[0] = Make(Crucible, 1);
        hero.m_Inv[1] = Make(Charcoal, 3, charcoalFlags);
        // Two pieces, so that using one up shows as a count of 1 and the slot does not become free
        // for the product.
        hero.m_Inv[2] = Make(ore, 2, oreFlags);
        Click(CItemRef::IRP_INVENTORY, 2);
    }

    // A pick in the right hand on the lode.
    void SetUpLode(uint8_t level, uint16_t lode)
    {
        hero.m_Equip[CHero::SlotRightHand] = Make(Pick, 1);
        game.m_Loc.m_ObjectMap.At(HX, HY) = lode;
        Level(Mining, level);
    }

    hero_test::CHeroContext game;
    // Bound to the hero inside game, so game has to be declared before it: members are initialised
    // in the order of their declaration.
    CHero& hero;
    CItemRef click;
    bool clicked = false;
    // The answer of the item choice, counted within the items on offer and not by inventory slot;
    // -1 stands for a cancelled choice.
    int row = 0;
    // The window during which the game is left. 0 matches none of the windows used here.
    int exitIn = 0;
    bool interrupt = false;
    std::vector<uint32_t> offered;
    // Runs at the start of every wait, before any time has passed; empty when the test changes
    // nothing.
    std::function<void()> duringSleep;
    std::function<void(int)> duringWindow;
};

// Tables build a fresh set-up per row.
class CHeroCraftsTest : public ::testing::Test, public CCrafts {};

TEST_F(CHeroCraftsTest, MiningAtTheFirstAndTheLastLevel)
{
    // At level 1 mining costs 9000 energy and 18000 turns for one piece, at level 100 only 1000
    // energy and 150 turns for ten. The quality range is higher at the last level as well.
    const struct {
        uint8_t level;
        uint32_t energyLeft, turns, pieces, qualityLow, qualityHigh;
        uint16_t pickLeft; // 80 minus the wear: 80 % and 15 % of 80
    } rows[] = {{1, 1000, 18000, 1, 30, 70, 16}, {100, 9000, 150, 10, 95, 100, 68}};
    for (const auto& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.level));
        CCrafts t;
        CHero& hero = t.hero;
        t.SetUpLode(r.level, 199);

        // Makes the four draws in the order in which mining takes them: blessing, quality, amount
        // of rubble, training. There is no draw for success, and one added in between would shift
        // all the values after it.
        qv::CRnd::Reset(7);
        const int bless = qv::CRnd::Rand(1, 10);
        const uint32_t quality = static_cast<uint32_t>(qv::CRnd::Rand(int(r.qualityLow), int(r.qualityHigh)));
        const uint32_t rubble = static_cast<uint32_t>(qv::CRnd::Rand(2, 10));
        const uint32_t xp = static_cast<uint32_t>(qv::CRnd::Rand(1, 3));
        qv::CRnd::Reset(7);
        hero.TrySkill(Mining);

        // All the work is one single wait, not one per piece.
        EXPECT_EQ(t.game.m_Sleeps, std::vector<uint32_t>{r.turns});
        EXPECT_EQ(hero.m_Energy, r.energyLeft);
        EXPECT_EQ(t.game.m_Loc.m_ObjectMap.At(HX, HY), NO_OBJECT);
        ASSERT_EQ(t.FloorCount(), 2u);
        EXPECT_EQ(t.Floor(0).m_Type, 145);
        EXPECT_EQ(t.Floor(0).m_Count, r.pieces);
        EXPECT_EQ(t.Floor(0).m_Durability, quality); // of a durability of 100
        // Of the ten possible values 1 blesses and 2 curses, and the remaining eight leave the ore
        // plain.
        EXPECT_EQ(t.Floor(0).m_Flags, bless == 1 ? FLG_BLESSED : bless == 2 ? FLG_CURSED : 0);
        EXPECT_EQ(t.Floor(1).m_Type, Rubble);
        EXPECT_EQ(t.Floor(1).m_Count, rubble);
        EXPECT_EQ(t.Floor(1).m_Durability, 5);
        EXPECT_EQ(hero.m_Skills[Mining].m_XP, xp);
        EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Durability, r.pickLeft);
        EXPECT_EQ(t.Lines(), (std::vector<std::wstring>{L"STR_MINING_START", L"STR_MINING_SUCCESS"}));
    }
}

TEST_F(CHeroCraftsTest, EachLodeYieldsItsOre)
{
    // Lodes run from 199 to 219, and the rows include the nearest numbers on both sides, 198 and
    // 220. Several lodes share an ore: 199 to 201 all yield 145.
    const struct {
        uint16_t lode, ore; // 0: not a lode, nothing happens
    } rows[] = {{199, 145}, {200, 145}, {201, 145}, {202, 147}, {205, 148}, {210, 149}, {211, 150}, {219, 152}, {198, 0}, {220, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.lode);
        // All rows share the fixture's one hero, so the ore of the last row, its waits and its
        // energy cost have to be undone first.
        game.m_Loc.RemoveAllItems(HX, HY, false);
        game.m_Sleeps.clear();
        hero.m_Energy = 10000;
        // Also puts a new pick into the hand, so the wear of the earlier rows does not add up
        // until the tool breaks.
        SetUpLode(50, r.lode);
        hero.TrySkill(Mining);
        if (r.ore == 0) {
            EXPECT_TRUE(game.m_Sleeps.empty());
            EXPECT_EQ(game.m_Loc.m_ObjectMap.At(HX, HY), r.lode);
            EXPECT_EQ(FloorCount(), 0u);
        } else {
            ASSERT_EQ(FloorCount(), 2u);
            EXPECT_EQ(Floor(0).m_Type, r.ore);
        }
    }
    // An ore type beyond the item table is a data error; the lode is gone by then.
    game.m_Info.items.resize(152);
    game.m_Loc.RemoveAllItems(HX, HY, false);
    hero.m_Energy = 10000;
    // Lode 219 yields ore 152, the first number past a table of 152 entries.
    SetUpLode(50, 219);
    // Caught by hand instead of with EXPECT_THROW, because the message and the place stored in the
    // exception are checked too.
    try {
        hero.TrySkill(Mining);
        ADD_FAILURE() << "no exception";
    } catch (const qv::CException& e) {
        EXPECT_EQ(e.GetShortMessage(), L"Unknown lode type!");
        EXPECT_EQ(e.GetFile(), L"Hero");
        EXPECT_EQ(e.GetFunction(), L"TrySkill");
    }
    EXPECT_EQ(game.m_Loc.m_ObjectMap.At(HX, HY), NO_OBJECT);
}

TEST_F(CHeroCraftsTest, MiningAndSmithingRefusals)
{
    // Each row spoils one condition of a set-up that would otherwise work. The two energy rows lie
    // one point below the cost at level 1, which is 9000 for mining and 6000 for smithing.
    const struct {
        const char* name;
        uint16_t skill;
        std::function<void(CCrafts&)> setUp;
        const wchar_t* message; // null: silent
    } rows[] = {
        {"pick carried, not held", Mining,
         [](CCrafts& t) {
             t.hero.m_Inv[3] = t.hero.m_Equip[CHero::SlotRightHand];
             t.hero.m_Equip[CHero::SlotRightHand].Clear();
         },
         nullptr},
        {"no lode underfoot", Mining, [](CCrafts& t) { t.game.m_Loc.m_ObjectMap.At(HX, HY) = NO_OBJECT; },
         nullptr},
        {"lode next to the hero only", Mining,
         [](CCrafts& t) {
             t.game.m_Loc.m_ObjectMap.At(HX, HY) = NO_OBJECT;
             t.game.m_Loc.m_ObjectMap.At(HX + 1, HY) = 199;
         },
         nullptr},
        {"maximum 1999, energy to spare", Mining, [](CCrafts& t) { t.hero.m_MaxEnergy = 1999; },
         L"STR_MINING_FAIL_MAXENERGY"},
        {"cost above the energy", Mining, [](CCrafts& t) { t.hero.m_Energy = 8999; }, L"STR_MINING_FAIL_ENERGY"},
        {"no hammer in hand", Smithing, [](CCrafts& t) { t.hero.m_Equip[CHero::SlotRightHand].Clear(); },
         nullptr},
        {"strength training 9", Smithing, [](CCrafts& t) { t.hero.m_AttrTraining[ATTR_STR] = 9; },
         L"STR_GAME_ATR_NO_STR"},
        {"no anvil around", Smithing, [](CCrafts& t) { t.game.m_Loc.m_ObjectMap.At(HX + 1, HY) = NO_OBJECT; },
         nullptr},
        {"anvil underfoot only", Smithing,
         [](CCrafts& t) {
             t.game.m_Loc.m_ObjectMap.At(HX + 1, HY) = NO_OBJECT;
             t.game.m_Loc.m_ObjectMap.At(HX, HY) = Anvil;
         },
         nullptr},
        {"the hammer itself picked", Smithing,
         [](CCrafts& t) { t.Click(CItemRef::IRP_EQUIPMENT, CHero::SlotRightHand); }, nullptr},
        {"nothing picked", Smithing, [](CCrafts& t) { t.clicked = false; }, nullptr},
        {"the game is left in the window", Smithing, [](CCrafts& t) { t.exitIn = InventoryWindow; }, nullptr},
        {"smithing maximum 1999", Smithing, [](CCrafts& t) { t.hero.m_MaxEnergy = 1999; },
         L"STR_SMITHING_FAIL_MAXENERGY"},
        {"smithing cost above the energy", Smithing, [](CCrafts& t) { t.hero.m_Energy = 5999; },
         L"STR_SMITHING_FAIL_ENERGY"},
        {"cast too hard for level 49", Smithing,
         [](CCrafts& t) {
             // Material 4 has a difficulty of 2 instead of the 0.5 of the usual cast, and this is
             // what makes level 49 too low.
             t.hero.m_Inv[0].m_Material = 4;
             t.Level(Smithing, 49);
         },
         L"low skill 16"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CCrafts t;
        if (r.skill == Mining)
            t.SetUpLode(1, 199);
        else
            t.SetUpAnvil(1);
        r.setUp(t);
        // A copy taken before the attempt but after the row's change, since some rows alter the
        // cast or the energy themselves.
        const CItem cast = t.hero.m_Inv[0];
        const uint32_t energy = t.hero.m_Energy;
        t.hero.TrySkill(r.skill);
        EXPECT_TRUE(t.game.m_Sleeps.empty());
        EXPECT_EQ(t.hero.m_Energy, energy);
        EXPECT_EQ(t.hero.m_Inv[0].m_Count, cast.m_Count);
        EXPECT_EQ(t.hero.m_Skills[r.skill].m_XP, 0u);
        // The whole log is compared, so a silent refusal must not add a single line.
        EXPECT_EQ(t.Lines(), r.message ? std::vector<std::wstring>{r.message} : std::vector<std::wstring>{});
    }
    // A pick in the left hand serves as well as one in the right.
    game.m_Log.clear();
    SetUpLode(1, 199);
    hero.m_Equip[CHero::SlotLeftHand] = hero.m_Equip[CHero::SlotRightHand];
    hero.m_Equip[CHero::SlotRightHand].Clear();
    hero.TrySkill(Mining);
    EXPECT_EQ(game.m_Sleeps.size(), 1u);
    EXPECT_EQ(hero.m_Equip[CHero::SlotLeftHand].m_Durability, 16);
}

TEST_F(CHeroCraftsTest, WithAToolInBothHandsTheLeftOneIsUsed)
{
    SetUpLode(1, 199);
    hero.m_Equip[CHero::SlotLeftHand] = Make(Pick, 1);
    hero.m_Equip[CHero::SlotLeftHand].m_Durability = 70;
    hero.TrySkill(Mining);
    // The right pick keeps its full 80, so only one of the two tools is worn.
    EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Durability, 80);
    // The wear is 80 % of the type's full durability of 80, which is 64, and not 80 % of the 70
    // points left.
    EXPECT_EQ(hero.m_Equip[CHero::SlotLeftHand].m_Durability, 70 - 64);
}

TEST_F(CHeroCraftsTest, AnInterruptionKeepsTheMaterialsButCostsEnergyAndWear)
{
    SetUpLode(1, 199);
    interrupt = true;
    hero.TrySkill(Mining);
    EXPECT_EQ(game.m_Loc.m_ObjectMap.At(HX, HY), 199);
    EXPECT_EQ(FloorCount(), 0u);
    // The full cost of 9000 is charged although the wait did not run to its end.
    EXPECT_EQ(hero.m_Energy, 1000u);
    EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Durability, 16);
    EXPECT_EQ(hero.m_Skills[Mining].m_XP, 0u);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"STR_MINING_START", L"STR_GAME_MSG_INTERRUPTED"}));

    game.m_Log.clear();
    SetUpAnvil(25);
    // Mining has just used most of the energy, and smithing would be refused without a refill.
    hero.m_Energy = 10000;
    hero.TrySkill(Smithing);
    EXPECT_EQ(hero.m_Inv[0].m_Count, 1u); // the cast stays
    // The cost falls from 60 % at the first level to 5 % at the last. One percent of 10000 energy
    // is 100, hence the factor.
    EXPECT_EQ(hero.m_Energy, 10000u - hero.LevelDepValue(Smithing, 60, 5) * 100);
    EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Durability, 80 - 80 * hero.LevelDepValue(Smithing, 20, 5) / 100);
    EXPECT_EQ(hero.m_Skills[Smithing].m_XP, 0u);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"STR_SMITHING_START", L"STR_GAME_MSG_INTERRUPTED"}));

    // A tool that left the hand while the hero worked is not worn.
    game.m_Log.clear();
    SetUpLode(1, 199);
    hero.m_Energy = 10000;
    // The interruption is still switched on, so this attempt yields nothing either. The energy is
    // charged all the same, while the pick, by then in the pack, keeps its 80.
    duringSleep = [this] {
        hero.m_Inv[5] = hero.m_Equip[CHero::SlotRightHand];
        hero.m_Equip[CHero::SlotRightHand].Clear();
    };
    hero.TrySkill(Mining);
    EXPECT_EQ(hero.m_Inv[5].m_Durability, 80);
    EXPECT_EQ(hero.m_Energy, 1000u);
}

TEST_F(CHeroCraftsTest, SmithingACastWithTheHammersBlessing)
{
    // A cursed hammer doubles the 7200 turns and a blessed one halves them; with both flags the
    // two cancel out. The damage is multiplied by 0.8 or 1.2, and by both for a hammer with both
    // flags: 200 becomes 160, 240 or 192. For the great blade 250 x 1.2 would be 300, which is
    // held at 255.
    const struct {
        uint8_t hammer;
        uint32_t turns; // at level 1
        uint16_t product;
        uint8_t dmg2;
    } rows[] = {{0, 7200, Blade, 200},
                {FLG_CURSED, 14400, Blade, 160},
                {FLG_BLESSED, 3600, Blade, 240},
                {FLG_BLESSED | FLG_CURSED, 7200, Blade, 192},
                {FLG_BLESSED, 3600, GreatBlade, 255}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.hammer) << " " << r.product);
        CCrafts t;
        t.SetUpAnvil(1, r.hammer);
        // The type to be made is read from the cast, so changing it here is enough to get the
        // other blade.
        t.hero.m_Inv[0].m_Extra = r.product;
        // A seed whose success draw at 50 succeeds, found by drawing.
        int seed = 1;
        for (;; ++seed) {
            qv::CRnd::Reset(seed);
            if (qv::CRnd::Chance(50, 100))
                break;
        }
        // The sequence is started again and the success draw used up, so the next two draws are
        // the blessing and the training, as in the attempt itself.
        qv::CRnd::Reset(seed);
        qv::CRnd::Chance(50, 100);
        const int bless = qv::CRnd::Rand(1, 10);
        const uint32_t xp = static_cast<uint32_t>(qv::CRnd::Rand(1, 3));
        qv::CRnd::Reset(seed);
        t.hero.TrySkill(Smithing);
        EXPECT_EQ(t.game.m_Sleeps, std::vector<uint32_t>{r.turns});
        EXPECT_EQ(t.hero.m_Energy, 4000u);
        const CItem& product = t.hero.m_Inv[0]; // the cast's slot came free first
        EXPECT_EQ(product.m_Type, r.product);
        // The blade takes over the material of the cast, while its blessing is drawn anew.
        EXPECT_EQ(product.m_Material, 2);
        EXPECT_EQ(product.m_Dmg2, r.dmg2);
        EXPECT_EQ(product.m_Flags, bless == 1 ? FLG_BLESSED : bless == 2 ? FLG_CURSED : 0);
        EXPECT_EQ(t.hero.m_Skills[Smithing].m_XP, xp);
        EXPECT_EQ(t.hero.m_Equip[CHero::SlotRightHand].m_Durability, 80 - 16);
        // The piece used up goes through the selection, once per attempt.
        EXPECT_EQ(t.game.m_SelectionDestroys, 1);
        EXPECT_EQ(t.Lines(), (std::vector<std::wstring>{L"STR_SMITHING_START", L"STR_SMITHING_SUCCESS"}));
    }
    // A failed attempt uses the cast up as well.
    int seed = 1;
    // The opposite search: the first seed whose success draw at level 1 does not succeed.
    for (;; ++seed) {
        qv::CRnd::Reset(seed);
        if (!qv::CRnd::Chance(50, 100))
            break;
    }
    SetUpAnvil(1);
    // With two pieces the loss of one can be told from an untouched slot.
    hero.m_Inv[0].m_Count = 2;
    qv::CRnd::Reset(seed);
    hero.TrySkill(Smithing);
    EXPECT_EQ(hero.m_Inv[0].m_Count, 1u);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"STR_SMITHING_START", L"STR_GAME_MSG_FAIL"}));
    // A failed attempt trains the skill as well.
    EXPECT_NE(hero.m_Skills[Smithing].m_XP, 0u);
}

TEST_F(CHeroCraftsTest, TheAnvilsRepairOfEverythingElse)
{
    // The anvil takes one piece and hands it back through the inventory. From a stack in the pack
    // it rejoins that stack, so 3 stay 3; of two swords on the floor one ends up in the pack. A
    // cast whose m_Extra names no item type is treated like any other item. Durability, time,
    // energy and training stay as they were.
    const struct {
        const char* name;
        CItem item;
        CItemRef::EItemRefPlace place;
        uint32_t left;     // pieces where it was picked
        uint32_t inInv;    // pieces of it in the inventory afterwards
    } rows[] = {
        {"a stack of three in the inventory", Make(Sword, 3), CItemRef::IRP_INVENTORY, 3, 3},
        {"a single sword", Make(Sword, 1), CItemRef::IRP_INVENTORY, 1, 1},
        {"two on the floor", Make(Sword, 2), CItemRef::IRP_FLOOR, 1, 1},
        {"a cast of no item type", Make(Cast, 1, 0, 9999, 2), CItemRef::IRP_INVENTORY, 1, 1},
        {"a hammer carried", Make(Hammer, 1), CItemRef::IRP_INVENTORY, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CCrafts t;
        t.SetUpAnvil(1);
        // The cast from the set-up has to go, as the picked item lies in slot 4 or on the floor
        // and the pack is counted afterwards.
        t.hero.m_Inv[0].Clear();
        if (r.place == CItemRef::IRP_FLOOR) {
            t.game.m_Loc.AddItem(HX, HY, r.item);
            t.Click(CItemRef::IRP_FLOOR, 0);
        } else {
            t.hero.m_Inv[4] = r.item;
            t.Click(CItemRef::IRP_INVENTORY, 4);
        }
        t.hero.TrySkill(Smithing);
        const CItem& where = r.place == CItemRef::IRP_FLOOR ? t.Floor(0) : t.hero.m_Inv[4];
        EXPECT_EQ(where.m_Count, r.left);
        uint32_t inInv = 0;
        // Counts equal items over the whole pack, because the piece handed back may lie in another
        // slot than the one picked from.
        for (const CItem& item : t.hero.m_Inv)
            if (item.m_Count && item == r.item)
                inInv += item.m_Count;
        EXPECT_EQ(inInv, r.inInv);
        EXPECT_EQ(where.m_Durability, r.item.m_Durability);
        EXPECT_TRUE(t.game.m_Sleeps.empty());
        EXPECT_EQ(t.hero.m_Energy, 10000u);
        EXPECT_EQ(t.hero.m_Skills[Smithing].m_XP, 0u);
        EXPECT_EQ(t.Lines(), std::vector<std::wstring>{L"mend " + r.item.GetStatName(CASE_B, false, true, false)});
    }
}

TEST_F(CHeroCraftsTest, FoundingOreWithItsAlloyPartner)
{
    // An ore finds its material through the nugget entry: 145 gives 2. Ore 147 is claimed by none
    // and gives 0. Ores 148 and 150 work only together and give the alloy 5; material 6 claims
    // 148, yet 148 alone is still refused. A second stack of 150 is no partner for 150.
    const struct {
        const char* name;
        uint16_t ore;
        uint16_t partner; // carried in slot 5; 0 none
        bool works;
        uint8_t material;
    } rows[] = {
        {"bog iron by its nugget", 145, 0, true, 2},
        {"an ore no material claims", 147, 0, true, 0},
        {"copper", 149, 0, true, 3},
        {"148 alone", 148, 0, false, 0},
        {"148 with 150", 148, 150, true, 5},
        {"150 with 148", 150, 148, true, 5},
        {"150 with another 150", 150, 150, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CCrafts t;
        // The blessing raises the chance at level 1 to 100 %, so a row without a product cannot be
        // bad luck.
        t.SetUpFurnace(1, r.ore, FLG_BLESSED); // certain success
        if (r.partner)
            t.hero.m_Inv[5] = Make(r.partner, 4);
        qv::CRnd::Reset(5);
        t.hero.TrySkill(Founding);
        if (!r.works) {
            EXPECT_TRUE(t.game.m_Sleeps.empty());
            EXPECT_TRUE(t.Lines().empty());
            // A refusal comes before anything is used up, so the ore is complete and no time has
            // passed.
            EXPECT_EQ(t.hero.m_Inv[2].m_Count, 2u);
            continue;
        }
        EXPECT_EQ(t.game.m_Sleeps, std::vector<uint32_t>{14400});
        EXPECT_EQ(t.hero.m_Inv[1].m_Count, 2u); // charcoal
        EXPECT_EQ(t.hero.m_Inv[2].m_Count, 1u); // the ore
        if (r.partner) {
            // One piece of the partner goes into the ingot along with one of the ore, so 4 become
            // 3.
            EXPECT_EQ(t.hero.m_Inv[5].m_Count, 3u);
        }
        const CItem& ingot = t.hero.m_Inv[3];
        EXPECT_EQ(ingot.m_Type, Ingot);
        EXPECT_EQ(ingot.m_Material, r.material);
        EXPECT_EQ(t.hero.m_Inv[0].m_Durability, 40 - 8); // 20 % of the crucible's 40
        EXPECT_EQ(t.hero.m_Energy, 10000u);              // founding costs none
        EXPECT_EQ(t.Lines(), (std::vector<std::wstring>{L"STR_FOUNDING_START", L"STR_FOUNDING_SUCCESS"}));
    }
}

// The level gives 25 %. A blessing multiplies this by four to 100, a curse divides it by four to
// 6. One of each cancels out, and two curses count no more than one.
TEST_F(CHeroCraftsTest, BlessModifiersDecideTheFoundingChance)
{
    const struct {
        const char* name;
        uint8_t ore, charcoal, partner;
        int chance; // at level 1
    } rows[] = {
        {"plain", 0, 0, 0, 25},
        {"blessed ore", FLG_BLESSED, 0, 0, 100},
        {"cursed ore", FLG_CURSED, 0, 0, 6},
        {"blessed ore, cursed charcoal", FLG_BLESSED, FLG_CURSED, 0, 25},
        {"cursed ore, cursed partner", FLG_CURSED, 0, FLG_CURSED, 6},
        {"blessed charcoal and partner", 0, FLG_BLESSED, FLG_BLESSED, 100},
        {"blessed and cursed ore counts as blessed", FLG_BLESSED | FLG_CURSED, 0, 0, 100},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        int successes = 0;
        for (int seed = 1; seed <= 40; ++seed) {
            // Every seed needs a fresh set-up, because an attempt uses up its materials.
            CCrafts t;
            t.SetUpFurnace(1, 148, r.ore, r.charcoal);
            t.hero.m_Inv[5] = Make(150, 1, r.partner);
            qv::CRnd::Reset(seed);
            // The success draw is the first one founding makes. Comparing it for 40 seeds with the
            // result tells a wrong chance from the right one, which a single seed could not do.
            const bool expected = qv::CRnd::Chance(r.chance, 100);
            qv::CRnd::Reset(seed);
            t.hero.TrySkill(Founding);
            // After a failure slot 3 stays empty, so its type tells whether an ingot was made.
            EXPECT_EQ(t.hero.m_Inv[3].m_Type == Ingot, expected) << seed;
            EXPECT_EQ(t.Lines().back(), expected ? L"STR_FOUNDING_SUCCESS" : L"STR_GAME_MSG_FAIL");
            successes += expected;
            // Used up whatever the outcome.
            EXPECT_EQ(t.hero.m_Inv[2].m_Count, 1u);
            EXPECT_EQ(t.hero.m_Inv[5].m_Count, 0u);
            EXPECT_EQ(t.hero.m_Inv[1].m_Count, 2u);
        }
        if (r.chance == 100) {
            EXPECT_EQ(successes, 40);
        }
    }
}

TEST_F(CHeroCraftsTest, FoundingAnIngotInAChosenMould)
{
    // The ingot takes the place of the ore in slot 2; founding then makes a cast and asks for a
    // mould.
    SetUpFurnace(1, Ingot, FLG_BLESSED);
    hero.m_Inv[2].m_Material = 3;
    hero.m_Inv[2].m_Count = 1;
    hero.m_Inv[6] = Make(Mould, 1, 0, Sword);
    hero.m_Inv[7] = Make(Mould, 1, 0, 9999); // names no item type: not offered
    hero.m_Inv[8] = Make(Mould, 1, FLG_BLESSED, Blade);
    // Counts only what is on offer: slot 7 is left out, so row 0 is the mould in slot 6 and row 1
    // the one in slot 8.
    row = 1; // the blessed mould: a certain success at level 1
    hero.TrySkill(Founding);
    EXPECT_EQ(offered, (std::vector<uint32_t>{Sword, Blade}));
    EXPECT_EQ(game.m_Windows, (std::vector<std::pair<int, int>>{{InventoryWindow, 8}, {ItemChoiceWindow, 0}}));
    // The ingot (its last piece) is used up; the cast takes its material and blessing from the copy.
    EXPECT_NE(hero.m_Inv[2].m_Type, Ingot);
    // The ingot's slot became free, so the cast may lie there and is looked for by its type in the
    // whole pack.
    CItem made;
    for (const CItem& item : hero.m_Inv)
        if (item.m_Count && item.m_Type == Cast)
            made = item;
    EXPECT_EQ(made.m_Extra, Blade);
    EXPECT_EQ(made.m_Material, 3);
    EXPECT_TRUE(made.m_Flags & FLG_BLESSED);
    EXPECT_EQ(made.m_Flags & ~(FLG_BLESSED | FLG_CURSED), 0);
    EXPECT_EQ(hero.m_Inv[8].m_Durability, 30 - 6); // 20 % of the mould's 30
    // The mould that was offered but not chosen is not worn.
    EXPECT_EQ(hero.m_Inv[6].m_Durability, 30);
    EXPECT_EQ(hero.m_Inv[0].m_Durability, 40 - 8);
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"STR_FOUNDING_START", L"STR_FOUNDING_SUCCESS"}));

    // A cursed ingot gives a cursed cast (the blessed mould of row 0 makes it certain); a cancelled
    // choice and a row past the list use nothing and take no time.
    const struct {
        const char* name;
        int row;
        bool casts;
    } choices[] = {{"first row", 0, true}, {"cancelled", -1, false}, {"a row past the list", 2, false}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        CCrafts t;
        t.SetUpFurnace(1, Ingot, FLG_CURSED);
        t.hero.m_Inv[6] = Make(Mould, 1, FLG_BLESSED, Sword);
        t.hero.m_Inv[7] = Make(Mould, 1, 0, Blade);
        // Two moulds are on offer, so rows 0 and 1 exist and 2 is the first number past the list.
        t.row = c.row;
        qv::CRnd::Reset(2);
        t.hero.TrySkill(Founding);
        if (!c.casts) {
            EXPECT_TRUE(t.game.m_Sleeps.empty());
            EXPECT_TRUE(t.Lines().empty());
            EXPECT_EQ(t.hero.m_Inv[2].m_Count, 2u);
            EXPECT_EQ(t.hero.m_Inv[1].m_Count, 3u);
            EXPECT_EQ(t.hero.m_Inv[6].m_Durability, 30);
            continue;
        }
        ASSERT_EQ(t.hero.m_Inv[3].m_Type, Cast);
        EXPECT_EQ(t.hero.m_Inv[3].m_Extra, Sword);
        EXPECT_TRUE(t.hero.m_Inv[3].m_Flags & FLG_CURSED);
    }
}

TEST_F(CHeroCraftsTest, FoundingRefusals)
{
    // Each row spoils one condition of a set-up that works. The crucible counts only in the pack
    // and not in the hand, and leaving the game in either window ends the attempt without a word.
    const struct {
        const char* name;
        std::function<void(CCrafts&)> setUp;
        const wchar_t* message;
    } rows[] = {
        {"no furnace around", [](CCrafts& t) { t.game.m_Loc.m_ObjectMap.At(HX - 1, HY) = NO_OBJECT; }, nullptr},
        {"no crucible", [](CCrafts& t) { t.hero.m_Inv[0].Clear(); }, nullptr},
        {"crucible in hand only", [](CCrafts& t) { t.hero.m_Equip[CHero::SlotRightHand] = t.hero.m_Inv[0].Remove(); },
         nullptr},
        {"no charcoal", [](CCrafts& t) { t.hero.m_Inv[1].Clear(); }, nullptr},
        {"nothing picked", [](CCrafts& t) { t.clicked = false; }, nullptr},
        {"charcoal picked", [](CCrafts& t) { t.Click(CItemRef::IRP_INVENTORY, 1); }, nullptr},
        {"the game is left", [](CCrafts& t) { t.exitIn = InventoryWindow; }, nullptr},
        {"an ingot without moulds", [](CCrafts& t) { t.hero.m_Inv[2].m_Type = Ingot; }, nullptr},
        {"only moulds of no item type",
         [](CCrafts& t) {
             t.hero.m_Inv[2] = Make(Ingot, 1);
             // Cut down to 16 bits this number would be the sword. The mould must be judged by the
             // whole value, which names no item type.
             t.hero.m_Inv[6] = Make(Mould, 1, 0, 0x10000u + Sword);
         },
         nullptr},
        {"the game is left in the item choice",
         [](CCrafts& t) {
             t.hero.m_Inv[2] = Make(Ingot, 1);
             t.hero.m_Inv[6] = Make(Mould, 1, 0, Sword);
             t.exitIn = ItemChoiceWindow;
         },
         nullptr},
        {"silver at level 49", [](CCrafts& t) { t.Level(Founding, 49); }, L"low skill 24"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CCrafts t;
        t.SetUpFurnace(1, 151);
        t.Level(Founding, 50); // silver's difficulty 2 needs level 50
        r.setUp(t);
        // Read after the row's change, since one row takes the charcoal away itself.
        const uint32_t charcoal = t.hero.m_Inv[1].m_Count;
        t.hero.TrySkill(Founding);
        EXPECT_TRUE(t.game.m_Sleeps.empty());
        EXPECT_EQ(t.Lines(), r.message ? std::vector<std::wstring>{r.message} : std::vector<std::wstring>{});
        EXPECT_EQ(t.hero.m_Inv[1].m_Count, charcoal);
    }
    // The same ore at level 50 without any change does go to work, so the refusals above come from
    // the rows' changes.
    SetUpFurnace(50, 151);
    hero.TrySkill(Founding);
    EXPECT_EQ(game.m_Sleeps.size(), 1u);
}

// The pick of an earlier window is never taken for this one: closing the inventory without a
// click picks nothing.
TEST_F(CHeroCraftsTest, AnEarlierPickIsForgottenBeforeTheWindowOpens)
{
    SetUpAnvil(25);
    // The old pick is a perfectly good cast. If it were still valid after the window closed, the
    // hero would start smithing.
    game.m_InvSelection.Set(&hero.m_Inv[0], CItemRef::IRP_INVENTORY, 0, HX, HY);
    clicked = false;
    hero.TrySkill(Smithing);
    EXPECT_EQ(game.m_SelectionClears, 1);
    EXPECT_EQ(game.m_Windows, (std::vector<std::pair<int, int>>{{InventoryWindow, 8}}));
    EXPECT_EQ(hero.m_Inv[0].m_Count, 1u);
    EXPECT_TRUE(game.m_Sleeps.empty());
    EXPECT_TRUE(Lines().empty());
}

// Whatever the player or the game changed while a window was open or the hero worked: the craft
// goes on only with the very items it found, where it found them.
TEST_F(CHeroCraftsTest, ItemsChangedMeanwhileEndTheAttemptSilently)
{
    // Several changes leave something that looks just as usable: the charcoal is still in the pack
    // but in slot 9, the hammer is in the other hand, the ore is an ore of another kind. The craft
    // must therefore compare both the item and its place, and not merely look for something
    // suitable again.
    const struct {
        const char* name;
        uint16_t skill;
        int window;                        // the change comes while this window is open; 0: while working
        std::function<void(CCrafts&)> change;
    } rows[] = {
        {"charcoal moved in the inventory", Founding, InventoryWindow,
         [](CCrafts& t) { std::swap(t.hero.m_Inv[1], t.hero.m_Inv[9]); }},
        {"crucible dropped in the inventory", Founding, InventoryWindow,
         [](CCrafts& t) { t.game.m_Loc.AddItem(HX, HY, t.hero.m_Inv[0].Remove()); }},
        {"the picked ingot gone in the item choice", Founding, ItemChoiceWindow,
         [](CCrafts& t) { t.hero.m_Inv[2].Clear(); }},
        {"the mould swapped in the item choice", Founding, ItemChoiceWindow,
         [](CCrafts& t) { t.hero.m_Inv[6] = Make(Mould, 1, 0, 11); }},
        {"the ore replaced while working", Founding, 0,
         [](CCrafts& t) { t.hero.m_Inv[2] = Make(145, 2, FLG_CURSED); }},
        {"the partner used while working", Founding, 0, [](CCrafts& t) { t.hero.m_Inv[5].Clear(); }},
        {"another item picked while working", Founding, 0,
         [](CCrafts& t) { t.game.m_InvSelection.m_Index = 1; }},
        {"the cast replaced while working", Smithing, 0, [](CCrafts& t) { t.hero.m_Inv[0] = Make(Sword, 1); }},
        {"the hammer moved in the inventory", Smithing, InventoryWindow,
         [](CCrafts& t) { std::swap(t.hero.m_Equip[CHero::SlotRightHand], t.hero.m_Equip[CHero::SlotLeftHand]); }},
        {"the hammer dropped while working", Smithing, 0,
         [](CCrafts& t) { t.hero.m_Equip[CHero::SlotRightHand].Clear(); }},
        {"the lode gone while working", Mining, 0,
         [](CCrafts& t) { t.game.m_Loc.m_ObjectMap.At(HX, HY) = NO_OBJECT; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CCrafts t;
        if (r.skill == Founding) {
            // A change in the item choice needs an ingot, as ore never opens that window. The
            // other rows use ore 148 with its partner in slot 5, and the blessing rules out a
            // failure by chance.
            t.SetUpFurnace(1, r.window == ItemChoiceWindow ? Ingot : 148, FLG_BLESSED);
            t.hero.m_Inv[5] = Make(150, 1);
            t.hero.m_Inv[6] = Make(Mould, 1, FLG_BLESSED, Sword);
        } else if (r.skill == Smithing) {
            t.SetUpAnvil(1);
        } else {
            t.SetUpLode(1, 199);
        }
        if (r.window)
            t.duringWindow = [&t, &r](int id) {
                // Founding an ingot opens the inventory first, so the change has to wait for the
                // window named in the row.
                if (id == r.window)
                    r.change(t);
            };
        else
            t.duringSleep = [&t, &r] { r.change(t); };
        // A change in a window ends the attempt before the work begins. A change during the work
        // comes when the start line is logged and the one wait has been entered.
        const size_t logged = r.window ? 0 : 1; // the start of the work
        t.hero.TrySkill(r.skill);
        EXPECT_EQ(t.game.m_Log.size(), logged);
        EXPECT_EQ(t.game.m_Sleeps.size(), logged);
        // Nothing may be used up once the items no longer match.
        EXPECT_EQ(t.game.m_SelectionDestroys, 0);
        EXPECT_EQ(t.hero.m_Skills[r.skill].m_XP, 0u);
        // No product anywhere but in the pick's own slot.
        for (uint32_t i = 0; i < CHero::InvSlots; ++i)
            if (i != t.click.m_Index && t.hero.m_Inv[i].m_Count) {
                EXPECT_TRUE(t.hero.m_Inv[i].m_Type != Ingot && t.hero.m_Inv[i].m_Type != Cast &&
                            t.hero.m_Inv[i].m_Type != Blade)
                    << i;
            }
        // Only the crucible that its own row dropped may lie on the floor. The name is a plain
        // character pointer, so it is turned into a string to compare the text and not the
        // address.
        EXPECT_EQ(t.FloorCount(), r.name == std::string("crucible dropped in the inventory") ? 1u : 0u);
    }
}

TEST_F(CHeroCraftsTest, ProductsTheInventoryRefusesLandOnTheHerosCell)
{
    // 30 stacks of unequal swords fill the inventory; the cast is one of two pieces on the floor.
    SetUpAnvil(25);
    // A different m_Extra in each slot keeps the swords from being equal, so nothing can be
    // stacked and no slot is free. The set-up's cast in slot 0 is overwritten as well.
    for (uint32_t i = 0; i < CHero::InvSlots; ++i)
        hero.m_Inv[i] = Make(Sword, 1, 0, i + 1);
    game.m_Loc.AddItem(HX, HY, Make(Cast, 2, 0, Blade, 2));
    Click(CItemRef::IRP_FLOOR, 0);
    int seed = 1;
    // Looks for a seed whose success draw comes out at level 25, where the chance lies between 50
    // % at the first level and 95 % at the last.
    for (;; ++seed) {
        qv::CRnd::Reset(seed);
        if (qv::CRnd::Chance(hero.LevelDepValue(Smithing, 50, 95), 100))
            break;
    }
    qv::CRnd::Reset(seed);
    hero.TrySkill(Smithing);
    ASSERT_EQ(FloorCount(), 2u);
    EXPECT_EQ(Floor(0).m_Count, 1u); // the cast's other piece
    EXPECT_EQ(Floor(1).m_Type, Blade);

    // The anvil's piece split off a floor stack goes back onto it.
    game.m_Log.clear();
    game.m_Loc.RemoveAllItems(HX, HY, false);
    // These swords have an m_Extra of 0 and match none in the pack, so the piece handed back finds
    // no room there.
    game.m_Loc.AddItem(HX, HY, Make(Sword, 3));
    hero.TrySkill(Smithing);
    ASSERT_EQ(FloorCount(), 1u);
    EXPECT_EQ(Floor(0).m_Count, 3u);
    EXPECT_EQ(Lines(), std::vector<std::wstring>{L"mend sword"});

    // A founding product likewise.
    CCrafts t;
    t.SetUpFurnace(1, 145, FLG_BLESSED);
    // Slots 0 to 2 keep the crucible, the charcoal and two pieces of ore. One piece of ore
    // remains, so slot 2 does not become free for the ingot.
    for (uint32_t i = 3; i < CHero::InvSlots; ++i)
        t.hero.m_Inv[i] = Make(Sword, 1, 0, i + 1);
    t.hero.TrySkill(Founding);
    ASSERT_EQ(t.FloorCount(), 1u);
    EXPECT_EQ(t.Floor(0).m_Type, Ingot);
}

// The piece is taken where the pick lies, on the pick's own cell, even when the hero stands
// elsewhere by then; the product goes to the hero's cell.
TEST_F(CHeroCraftsTest, AFloorPickIsUsedOnItsOwnCell)
{
    SetUpAnvil(100);
    hero.m_Inv[0].Clear();
    game.m_Loc.AddItem(HX, HY, Make(Cast, 2, 0, Blade, 2));
    // An equal stack on the cell the hero moves to: if the piece were taken from the hero's cell,
    // this count would drop and not that of the picked stack.
    game.m_Loc.AddItem(HX, HY + 1, Make(Cast, 2, 0, Blade, 2));
    Click(CItemRef::IRP_FLOOR, 0);
    duringSleep = [this] { hero.m_PosY = HY + 1; };
    hero.TrySkill(Smithing);
    // No seed is needed, as a failed attempt uses up the cast just like a successful one.
    EXPECT_EQ(Floor(0).m_Count, 1u);
    EXPECT_EQ(game.m_Loc.GetItem(HX, HY + 1, 0)->m_Count, 2u);
    EXPECT_EQ(game.m_SelectionDestroys, 1);
}

// Texts from the string files are formats only when their conversions fit the arguments.
TEST_F(CHeroCraftsTest, CraftMessagesUseCheckedFormats)
{
    // The texts are replaced in the loaded table. The first now asks for a number where only a
    // name is passed, and the second holds a conversion that would write through an argument.
    game.m_Strings.GetStrings()[game.m_Strings.GetIntID(L"STR_GAME_MSG_REPAIR")] = L"mend %d of %s";
    game.m_Strings.GetStrings()[game.m_Strings.GetIntID(L"STR_OTHER_SKILL_LOW_LEVEL")] = L"%n%s";
    SetUpAnvil(1);
    hero.m_Inv[0] = Make(Sword, 1);
    hero.TrySkill(Smithing);
    SetUpAnvil(1);
    // The harder material at level 1 brings up the text about a skill level that is too low.
    hero.m_Inv[0].m_Material = 4;
    hero.TrySkill(Smithing);
    // When the conversions do not fit, the bare argument is logged in place of the formatted text.
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"sword", L"skill 16"}));
}

} // namespace
