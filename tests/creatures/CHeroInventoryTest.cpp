/*
 * Checks how a hero stores, wears, searches and gives up items, and how the bonuses of unique
 * items come and go with them. Each test gets a fresh fixture that owns a game context, extends
 * its item table and resets the hero. The tests write slots, sack entries and bonus sets directly,
 * call hero operations and then read the hero's public fields. Several tests walk a table of rows
 * over one hero, so state left by a row reaches the next one unless the loop restores it.
 */
#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/HeroTestSupport.h"
#include "script/TQuestItem.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using hero_test::CHeroContext;

// Item types of the creature context used here, and the ones this fixture adds.
constexpr uint16_t Stone = 0, Sword = 1, Shield = 2, Helm = 3, Armour = 4, Torch = 7, Axe = 8, Gold = 9, Bread = 10;
// These are positions in the item table, continuing from Bread = 10: the constructor appends the
// ring as 11, the amulet as 12 and so on up to the trinket as 17. Moving a row there without
// changing these makes Make and Query name another type.
constexpr uint16_t Ring = 11, Amulet = 12, Herb = 13, UniqueRing = 14, Arrow = 15, UniqueSword = 16, Trinket = 17;
constexpr uint16_t BonusSet = 7;
// The largest count a stack can hold. One more would wrap to 0, so the merge rows work around Full
// - 1 and Full.
constexpr uint32_t Full = std::numeric_limits<uint32_t>::max();

// The hero of the hero tests (STR level 10: a limit of 85) with rings, an amulet, a sack herb,
// arrows, a trinket of category 14, and two unique types of the bonus set BonusSet.
class CHeroInventoryTest : public ::testing::Test {
protected:
    CHeroInventoryTest() : hero(game.Hero())
    {
        // The category decides the equipment slot, flag 0x02 makes the herb a sack item and flag
        // 0x01 makes a type unique. The star ring's data is 0x30007, whose low 16 bits are 7, so
        // it shares its bonus set with the star sword, whose data is plain 7.
        const struct {
            const wchar_t* name;
            uint8_t category, flags;
            uint32_t data;
        } types[] = {{L"ring", 12, 0, 0},        {L"amulet", 13, 0, 0},         {L"herb", 16, 0x02, 0},
                     {L"star ring", 12, 0x01, 0x30000u + BonusSet}, {L"arrow", 21, 0, 0},
                     {L"star sword", 1, 0x01, BonusSet},           {L"trinket", 14, 0, 0}};
        // A type's number is simply where push_back puts it, so the context's table must hold
        // exactly 11 entries here for the ring to become type 11.
        for (const auto& row : types) {
            TItemInfo info;
            info.name = info.nameb = info.namem = info.namemd = row.name;
            info.category = row.category;
            info.flags = row.flags;
            info.data = row.data;
            info.durab = 10;
            game.m_Info.items.push_back(info);
        }
        hero.Reset(0);
    }

    // With the default weight of 1 a stack's load equals its count. Rows about merging or room
    // mostly pass weight 0, so that the carrying limit cannot be the reason for a refusal.
    // Durability is a parameter because stacks that differ in it do not merge.
    static CItem Make(uint16_t type, uint32_t count, uint16_t weight = 1, uint16_t durability = 10)
    {
        CItem item;
        item.m_Type = type;
        item.m_Count = count;
        item.m_Weight = weight;
        item.m_Durability = durability;
        return item;
    }

    // A count of -1 is not an amount: HasItem takes it as "at least one", while TakeItem empties
    // one inventory stack or, for sack items, all matching entries.
    static TQuestItem Query(uint16_t type, int count)
    {
        TQuestItem query(type);
        query.m_Count = count;
        return query;
    }

    // Fills every inventory slot with stacks of stones that differ from one another.
    void FillInventory()
    {
        // Durabilities run from 100 to 129, so no stone equals another or an item with the default
        // 10. Weight 0 leaves the load unchanged, so a refusal afterwards comes from the lack of a
        // slot.
        for (unsigned i = 0; i < CHero::InvSlots; ++i)
            hero.m_Inv[i] = Make(Stone, 1, 0, static_cast<uint16_t>(100 + i));
    }

    // Must stay declared before hero: members are initialised in declaration order, and the
    // reference is bound to what game.Hero() returns.
    CHeroContext game;
    CHero& hero;
};

TEST_F(CHeroInventoryTest, CarryingLimitRefusesTheFirstUnitAboveIt)
{
    // An assertion that stops the test, because the loads below are chosen around this limit: 80 +
    // 5 = 85 fits and 80 + 6 = 86 does not.
    ASSERT_EQ(hero.MaxLoad(), 85u);
    hero.m_Inv[0] = Make(Stone, 16, 5); // 80
    const CItem upTo85 = Make(Axe, 1, 5);
    const CItem to86 = Make(Axe, 1, 6);
    EXPECT_TRUE(hero.CanCarry(upTo85));
    EXPECT_FALSE(hero.CanCarry(to86));
    EXPECT_EQ(hero.InvAdd(to86), CHero::InvTooHeavy);
    EXPECT_EQ(hero.SackAdd(to86), CHero::InvTooHeavy);
    // A refusal for weight must leave both containers untouched, with no part of the stack stored.
    EXPECT_EQ(hero.m_Inv[1].m_Count, 0u);
    EXPECT_TRUE(hero.m_Sack.empty());
    EXPECT_EQ(hero.InvAdd(upTo85), CHero::InvAdded);
    EXPECT_EQ(hero.CurLoad(), 85u);
    // A count x weight beyond 32 bits is too heavy, not a small wrapped weight.
    EXPECT_FALSE(hero.CanCarry(Make(Stone, 0x10000, 0x10000 - 1)));
    // The product is 0x1FFFFFFFE. Cut to 32 bits it is 0xFFFFFFFE, and adding the 85 already
    // carried would wrap to 83, which looks like it fits. The herb also shows that an item bound
    // for the sack is weighed first.
    EXPECT_EQ(hero.InvAdd(Make(Herb, Full, 2)), CHero::InvTooHeavy);
}

TEST_F(CHeroInventoryTest, WhereInvAddAndSackAddPutAnItem)
{
    struct Row {
        const char* name;
        bool full; // the inventory is filled first
        std::function<void(CHero&)> setUp;
        CItem item;
        uint16_t result;
        std::function<void(const CHero&)> check;
    };
    // Together the rows fix the order of choices in InvAdd: a sack type goes to the sack, other
    // items join an equal stack in whatever slot it lies, and only then is the first empty slot
    // used. Thus 5 axes join the 7 in slot 3 although slot 0 is free. A corpse is ruled out of the
    // sack even when its number is CorpseBase plus that of a sack type.
    const Row rows[] = {
        {"equal stacks join whatever their counts", false, [](CHero& h) { h.m_Inv[3] = Make(Axe, 7, 0); },
         Make(Axe, 5, 0), CHero::InvAdded,
         [](const CHero& h) {
             EXPECT_EQ(h.m_Inv[3].m_Count, 12u);
             EXPECT_EQ(h.m_Inv[0].m_Count, 0u);
         }},
        {"another durability takes a new slot", false, [](CHero& h) { h.m_Inv[3] = Make(Axe, 7, 0); },
         Make(Axe, 5, 0, 9), CHero::InvAdded,
         [](const CHero& h) {
             EXPECT_EQ(h.m_Inv[3].m_Count, 7u);
             EXPECT_EQ(h.m_Inv[0].m_Count, 5u);
         }},
        {"other flags take a new slot", false,
         [](CHero& h) {
             h.m_Inv[0] = Make(Axe, 7, 0);
             h.m_Inv[0].m_Flags = FLG_BLESS_KNOWN;
         },
         Make(Axe, 5, 0), CHero::InvAdded, [](const CHero& h) { EXPECT_EQ(h.m_Inv[1].m_Count, 5u); }},
        {"a sack item goes to the sack even with a full inventory", true, nullptr, Make(Herb, 3), CHero::InvAdded,
         [](const CHero& h) {
             ASSERT_EQ(h.m_Sack.size(), 1u);
             EXPECT_EQ(h.m_Sack[0].m_Count, 3u);
         }},
        {"an ordinary item finds no room in a full inventory, sack or not", true, nullptr, Make(Axe, 1, 0),
         CHero::InvNoRoom, [](const CHero& h) { EXPECT_TRUE(h.m_Sack.empty()); }},
        {"a corpse never goes to the sack", true, nullptr, Make(CItem::CorpseBase + Herb, 1, 0), CHero::InvNoRoom,
         [](const CHero& h) { EXPECT_TRUE(h.m_Sack.empty()); }},
        {"a sack item joins its equal entry", false, [](CHero& h) { h.m_Sack = {Make(Stone, 1), Make(Herb, 4)}; },
         Make(Herb, 3), CHero::InvAdded,
         [](const CHero& h) {
             ASSERT_EQ(h.m_Sack.size(), 2u);
             EXPECT_EQ(h.m_Sack[1].m_Count, 7u);
         }},
        {"a merge past 0xFFFFFFFF takes a new slot", false, [](CHero& h) { h.m_Inv[0] = Make(Gold, Full - 1, 0); },
         Make(Gold, 2, 0), CHero::InvAdded,
         [](const CHero& h) {
             // Full - 1 plus 2 is 0x100000000, which would wrap to 0 and lose the gold. The old
             // stack therefore keeps its count and the whole new stack goes to slot 1, without
             // being split.
             EXPECT_EQ(h.m_Inv[0].m_Count, Full - 1);
             EXPECT_EQ(h.m_Inv[1].m_Count, 2u);
         }},
        {"a merge up to exactly 0xFFFFFFFF joins", false, [](CHero& h) { h.m_Inv[0] = Make(Gold, Full - 1, 0); },
         Make(Gold, 1, 0), CHero::InvAdded, [](const CHero& h) { EXPECT_EQ(h.m_Inv[0].m_Count, Full); }},
        {"a merge past 0xFFFFFFFF with a full inventory is refused", false,
         [](CHero& h) {
             // Each slot holds equal gold at the maximum count, so there is neither a stack to
             // join nor an empty slot to take.
             for (CItem& slot : h.m_Inv)
                 slot = Make(Gold, Full, 0);
         },
         Make(Gold, 1, 0), CHero::InvNoRoom, [](const CHero& h) { EXPECT_EQ(h.m_Inv[29].m_Count, Full); }},
        {"a sack merge past 0xFFFFFFFF appends an entry", false, [](CHero& h) { h.m_Sack = {Make(Herb, Full, 0)}; },
         Make(Herb, 1, 0), CHero::InvAdded,
         [](const CHero& h) {
             // The sack is not bound to a fixed number of slots here, so a merge that would
             // overflow adds an entry where a full inventory has to refuse.
             ASSERT_EQ(h.m_Sack.size(), 2u);
             EXPECT_EQ(h.m_Sack[0].m_Count, Full);
             EXPECT_EQ(h.m_Sack[1].m_Count, 1u);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Earlier rows leave stacks behind that could merge with the next item or use up its room.
        // The clearing must come before the filling, and setUp last, since it overwrites chosen
        // slots.
        for (CItem& slot : hero.m_Inv)
            slot.Clear();
        hero.m_Sack.clear();
        if (row.full)
            FillInventory();
        // Rows without preparation pass nullptr, which gives an empty std::function; calling one
        // throws std::bad_function_call.
        if (row.setUp)
            row.setUp(hero);
        EXPECT_EQ(hero.InvAdd(row.item), row.result);
        row.check(hero);
    }
}

TEST_F(CHeroInventoryTest, EquipAddChoosesTheSlotByCategory)
{
    // Rings: slot 12, then 7, then none.
    EXPECT_TRUE(hero.EquipAdd(Make(Ring, 1)));
    EXPECT_TRUE(hero.EquipAdd(Make(Ring, 1)));
    EXPECT_FALSE(hero.EquipAdd(Make(Ring, 1)));
    EXPECT_EQ(hero.m_Equip[12].m_Type, Ring);
    EXPECT_EQ(hero.m_Equip[7].m_Type, Ring);
    // A shield in the right hand sends the next weapon to the left; a third is refused.
    EXPECT_TRUE(hero.EquipAdd(Make(Shield, 1)));
    EXPECT_TRUE(hero.EquipAdd(Make(Sword, 1)));
    EXPECT_FALSE(hero.EquipAdd(Make(Axe, 1)));
    EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Type, Shield);
    EXPECT_EQ(hero.m_Equip[CHero::SlotLeftHand].m_Type, Sword);
    EXPECT_TRUE(hero.EquippedItem(Sword));
    EXPECT_FALSE(hero.EquippedItem(Axe));
    // Fixed slots refuse a second item.
    const struct {
        uint16_t type, slot;
    } fixed[] = {{Helm, CHero::SlotHead}, {Armour, CHero::SlotBody}, {Amulet, 2}};
    for (const auto& row : fixed) {
        SCOPED_TRACE(row.type);
        // The slot is emptied first so that the first EquipAdd must succeed. The worn item has
        // durability 3 and the refused one 10, so the last check shows that the second did not
        // replace the first.
        hero.m_Equip[row.slot].Clear();
        EXPECT_TRUE(hero.EquipAdd(Make(row.type, 1, 1, 3)));
        EXPECT_FALSE(hero.EquipAdd(Make(row.type, 1)));
        EXPECT_EQ(hero.m_Equip[row.slot].m_Durability, 3);
    }
    // Categories without a slot, corpses and types outside the table; the weight is not checked.
    hero.m_Equip[CHero::SlotRightHand].Clear();
    hero.m_Equip[CHero::SlotLeftHand].Clear();
    // Both hands were just emptied, so these refusals come from the item's type or category and
    // not from an occupied hand.
    for (const CItem& item : {Make(Stone, 1), Make(Bread, 1), Make(Trinket, 1), Make(CItem::CorpseBase + 1, 1),
                              Make(999, 1)}) {
        SCOPED_TRACE(item.m_Type);
        EXPECT_FALSE(hero.EquipAdd(item));
    }
    EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Count, 0u);
    // Ammunition: category 22 is taken but is no hand's item for EquippedItem; 21 is.
    EXPECT_TRUE(hero.EquipAdd(Make(Torch, 1, 500)));
    EXPECT_FALSE(hero.EquippedItem(Torch));
    EXPECT_TRUE(hero.EquipAdd(Make(Arrow, 20)));
    EXPECT_TRUE(hero.EquippedItem(Arrow));
    // The arrows went to the left hand because the torch holds the right one. Only the count is
    // zeroed and the type stays Arrow, so EquippedItem has to look at the count as well as the
    // type.
    hero.m_Equip[CHero::SlotLeftHand].m_Count = 0;
    EXPECT_FALSE(hero.EquippedItem(Arrow)) << "an empty slot holds nothing";
}

TEST_F(CHeroInventoryTest, UnwieldFindsCursesAndKeepsCursedItemsOn)
{
    const struct {
        uint8_t flags;
        bool off, curseFound;
        uint8_t after;
    } rows[] = {
        {0, true, false, FLG_BLESS_KNOWN},
        {FLG_BLESSED, true, false, FLG_BLESS_KNOWN | FLG_BLESSED},
        {FLG_CURSED, false, true, FLG_BLESS_KNOWN | FLG_CURSED},
        {FLG_CURSED | FLG_BLESS_KNOWN, false, false, FLG_BLESS_KNOWN | FLG_CURSED},
    };
    // Unwield always makes the blessing state known, and a cursed item stays on. A curse counts as
    // found only if it was not known before: the third row reports it, the fourth does not.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        CItem& worn = hero.m_Equip[CHero::SlotHead];
        worn = Make(Helm, 1);
        worn.m_Flags = row.flags;
        // Starts as the opposite of the expected result, so the check fails if Unwield leaves the
        // output parameter unset.
        bool curseFound = !row.curseFound;
        EXPECT_EQ(hero.Unwield(worn, curseFound), row.off);
        EXPECT_EQ(curseFound, row.curseFound);
        EXPECT_EQ(worn.m_Flags, row.after);
        EXPECT_EQ(worn.m_Count, 1u) << "the caller takes the item out";
    }
}

TEST_F(CHeroInventoryTest, CorpsesThrowAndChangeNothing)
{
    // The set changes strength, so a bonus applied by mistake would show in the training value
    // saved below.
    game.m_UniqueBonus[BonusSet] = {{1, ATTR_STR, 5, 0}};
    CItem corpse = Make(CItem::CorpseBase, 1);
    const uint32_t training = hero.m_AttrTraining[ATTR_STR];
    const struct {
        const wchar_t* text;
        std::function<void()> call;
    } rows[] = {
        {L"Wield called on corpse.", [&] { hero.Wield(corpse); }},
        {L"Unwield called on corpse.",
         [&] {
             bool curse = false;
             hero.Unwield(corpse, curse);
         }},
        {L"ProcessUniqueBonuses called on corpse.", [&] { hero.ProcessUniqueBonuses(corpse, true); }},
    };
    for (const auto& row : rows) {
        // Copies the wide text character by character into a narrow string for the trace, which
        // works because the messages are plain ASCII.
        SCOPED_TRACE(std::string(row.text, row.text + wcslen(row.text)));
        try {
            row.call();
            ADD_FAILURE() << "no exception";
        } catch (const qv::CException& e) {
            EXPECT_EQ(e.GetShortMessage(), row.text);
            EXPECT_EQ(e.GetFile(), L"Hero.cpp");
        }
        // The corpse is shared by all rows, so these checks also catch a call that marks the item
        // or applies a bonus before it throws.
        EXPECT_EQ(corpse.m_Flags, 0);
        EXPECT_EQ(hero.m_AttrTraining[ATTR_STR], training);
    }
}

TEST_F(CHeroInventoryTest, FindingAndTakingByQuery)
{
    hero.m_Inv[2] = Make(Axe, 2);
    hero.m_Inv[5] = Make(Axe, 3);
    hero.m_Inv[9] = Make(Axe, 4);
    hero.m_Equip[CHero::SlotRightHand] = Make(Axe, 1);

    std::vector<CItemRef> refs;
    unsigned total = 0;
    // Slot 2 gives 2 and slot 5 brings the total to 5, which covers the wanted 4, so slot 9 is not
    // reached. The total counts whole stacks and may exceed the request.
    hero.FindInvItem(Query(Axe, 4), refs, total);
    ASSERT_EQ(refs.size(), 2u) << "stops once the wanted count is reached";
    EXPECT_EQ(refs[1].m_Index, 5u);
    EXPECT_EQ(refs[1].m_Place, CItemRef::IRP_INVENTORY);
    EXPECT_EQ(total, 5u);

    // Takes in slot order: both axes of slot 2, then the remaining 2 from slot 5, which keeps 1.
    hero.TakeItem(Query(Axe, 4));
    EXPECT_EQ(hero.m_Inv[2].m_Count, 0u);
    EXPECT_EQ(hero.m_Inv[5].m_Count, 1u);
    EXPECT_EQ(hero.m_Inv[9].m_Count, 4u);
    // -1 empties exactly one inventory stack; the worn axe is never searched.
    hero.TakeItem(Query(Axe, -1));
    EXPECT_EQ(hero.m_Inv[5].m_Count, 0u);
    EXPECT_EQ(hero.m_Inv[9].m_Count, 4u);
    EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Count, 1u);

    // Sack items: every matching entry, with no early stop; empty entries stay.
    hero.m_Sack = {Make(Herb, 2), Make(Stone, 1), Make(Herb, 5, 1, 4)};
    refs.clear();
    // The total starts afresh on each call: 2 + 5 = 7, not 12 with the 5 of the search above. The
    // entries differ in durability, which a query by type ignores.
    hero.FindInvItem(Query(Herb, 1), refs, total);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[1].m_Place, CItemRef::IRP_SACK);
    EXPECT_EQ(refs[1].m_Index, 2u);
    EXPECT_EQ(total, 7u);
    const uint32_t load = hero.CurLoad();
    hero.TakeItem(Query(Herb, -1));
    // Emptied entries are not erased, so the indices in references to later sack entries still
    // hold. The load falls by 7 because the 2 + 5 herbs weigh 1 each.
    ASSERT_EQ(hero.m_Sack.size(), 3u);
    EXPECT_EQ(hero.m_Sack[0].m_Count, 0u);
    EXPECT_EQ(hero.m_Sack[2].m_Count, 0u);
    EXPECT_EQ(hero.CurLoad(), load - 7);
    // The found total keeps to 32 bits.
    hero.m_Sack = {Make(Herb, Full), Make(Herb, 9, 1, 2)};
    refs.clear();
    hero.FindInvItem(Query(Herb, -1), refs, total);
    // Full + 9 would wrap to 8, so the sum stops at the maximum instead.
    EXPECT_EQ(total, Full);
}

TEST_F(CHeroInventoryTest, HasItemCountsTheFloorOfTheHerosCell)
{
    EXPECT_FALSE(hero.HasItem(Query(Axe, -1)));
    game.m_Loc.AddItem(hero.m_PosX, hero.m_PosY, Make(Axe, 1));
    EXPECT_TRUE(hero.HasItem(Query(Axe, -1)));
    EXPECT_FALSE(hero.HasItem(Query(Axe, 3)));
    hero.m_Inv[0] = Make(Axe, 2);
    // One axe on the floor and two in the inventory make up the 3 asked for.
    EXPECT_TRUE(hero.HasItem(Query(Axe, 3)));
    hero.m_Equip[CHero::SlotLeftHand] = Make(Axe, 5);
    EXPECT_FALSE(hero.HasItem(Query(Axe, 4))) << "worn items do not count";
}

TEST_F(CHeroInventoryTest, TakeItemPartialByPlace)
{
    game.m_UniqueBonus[BonusSet] = {{6, 0, 4, 0}};
    hero.m_Inv[4] = Make(Axe, 5);
    hero.m_Sack = {Make(Herb, 2)};
    hero.m_Equip[12] = Make(UniqueRing, 1);
    hero.m_Equip[12].m_Flags = FLG_CURSED;
    // The ring was written straight into its slot, which applies nothing, so Wield is called to
    // add the 4 damage. The value saved next therefore already includes the bonus.
    hero.Wield(hero.m_Equip[12]);
    const uint16_t damage = hero.m_MinDamage;

    hero.TakeItem_Partial(CItemRef(&hero.m_Inv[4], CItemRef::IRP_INVENTORY, 4), 2);
    EXPECT_EQ(hero.m_Inv[4].m_Count, 3u);
    // Asking for 7 of 2 herbs empties the entry; the count must not wrap below 0.
    hero.TakeItem_Partial(CItemRef(&hero.m_Sack[0], CItemRef::IRP_SACK, 0), 7);
    EXPECT_EQ(hero.m_Sack[0].m_Count, 0u);
    EXPECT_EQ(hero.m_MinDamage, damage);
    // A cursed worn item loses its pieces, and its bonuses go with the last one.
    hero.TakeItem_Partial(CItemRef(&hero.m_Equip[12], CItemRef::IRP_EQUIPMENT, 12), 1);
    EXPECT_EQ(hero.m_Equip[12].m_Count, 0u);
    EXPECT_EQ(hero.m_Equip[12].m_Flags, FLG_CURSED | FLG_BLESS_KNOWN);
    EXPECT_EQ(hero.m_MinDamage, damage - 4);
    // Pieces left of a worn stack keep its bonuses, cursed or not.
    for (const uint8_t flags : {uint8_t{0}, uint8_t{FLG_CURSED}}) {
        SCOPED_TRACE(flags);
        // The damage stands at damage - 4 on entry to each pass, and Wield raises it to damage
        // again. Taking 2 of 3 swords leaves one and keeps the bonus; the second call finds only
        // that one and removes the bonus with it.
        hero.m_Equip[CHero::SlotRightHand] = Make(UniqueSword, 3);
        hero.m_Equip[CHero::SlotRightHand].m_Flags = flags;
        hero.Wield(hero.m_Equip[CHero::SlotRightHand]);
        // The item pointer is null, so a worn item has to be found through its place and index.
        hero.TakeItem_Partial(CItemRef(nullptr, CItemRef::IRP_EQUIPMENT, CHero::SlotRightHand), 2);
        EXPECT_EQ(hero.m_MinDamage, damage);
        hero.TakeItem_Partial(CItemRef(nullptr, CItemRef::IRP_EQUIPMENT, CHero::SlotRightHand), 2);
        EXPECT_EQ(hero.m_MinDamage, damage - 4);
    }
    // Floor references and indices beyond their place change nothing.
    hero.TakeItem_Partial(CItemRef(&hero.m_Inv[4], CItemRef::IRP_FLOOR, 4), 1);
    // Valid inventory indices end at 29, and the one sack entry has index 0. All three references
    // point at slot 4, so following the pointer in spite of a bad place or index would lower its
    // count of 3.
    hero.TakeItem_Partial(CItemRef(&hero.m_Inv[4], CItemRef::IRP_INVENTORY, 30), 1);
    hero.TakeItem_Partial(CItemRef(&hero.m_Inv[4], CItemRef::IRP_SACK, 1), 1);
    EXPECT_EQ(hero.m_Inv[4].m_Count, 3u);
}

TEST_F(CHeroInventoryTest, EachBonusKindAppliesAndGoes)
{
    // Each row names one value and what it must be before the ring is worn, while it is worn and
    // after it comes off.
    struct Row {
        const char* name;
        TUniqueBonusData bonus;
        std::function<void(CHero&)> setUp;
        std::function<int64_t(const CHero&)> value;
        int64_t before, applied, removed;
    };
    // Captures type by value because the returned lambda is called long after this parameter is
    // gone.
    const auto state = [](EStateType type) {
        return [type](const CHero& h) { return static_cast<int64_t>(h.m_States.IsState(type)); };
    };
    // Removal subtracts the bonus from the current value and limits the result again; it does not
    // restore the old value. Dexterity 10 with +50 stops at 30, and 30 - 50 ends at the minimum of
    // 1. With -40 it drops to 1, and 1 + 40 is cut to 30. Likewise skill 95 with +10 becomes 100
    // and then 90.
    const Row rows[] = {
        {"attribute", {1, ATTR_DEX, 5, 0}, [](CHero& h) { h.SetAttr(ATTR_DEX, 10); },
         [](const CHero& h) { return static_cast<int64_t>(h.GetAttr(ATTR_DEX)); }, 10, 15, 10},
        {"attribute kept to 30", {1, ATTR_DEX, 50, 0}, [](CHero& h) { h.SetAttr(ATTR_DEX, 10); },
         [](const CHero& h) { return static_cast<int64_t>(h.GetAttr(ATTR_DEX)); }, 10, 30, 1},
        {"attribute removal leaves at least 1", {1, ATTR_DEX, -40, 0}, [](CHero& h) { h.SetAttr(ATTR_DEX, 10); },
         [](const CHero& h) { return static_cast<int64_t>(h.GetAttr(ATTR_DEX)); }, 10, 1, 30},
        {"attribute outside the six", {1, 6, 5, 0}, nullptr,
         [](const CHero& h) { return static_cast<int64_t>(h.GetAttr(ATTR_STR)); }, 10, 10, 10},
        {"spell", {2, 1, 15, 0}, [](CHero& h) { h.m_Spells[1].m_Level = 20; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_Spells[1].m_Level); }, 20, 35, 20},
        {"skill", {3, 9, 10, 0}, [](CHero& h) { h.m_Skills[9].m_Level = 95; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_Skills[9].m_Level); }, 95, 100, 90},
        {"fire resistance", {4, 1, 50, 0}, [](CHero& h) { h.m_FireRes = 10; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_FireRes); }, 10, 60, 10},
        {"cold resistance at the cap", {4, 2, 60, 0}, [](CHero& h) { h.m_ColdRes = 70; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_ColdRes); }, 70, 100, 40},
        {"magic resistance", {4, 3, 5, 0}, [](CHero& h) { h.m_MagicRes = 0; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_MagicRes); }, 0, 5, 0},
        {"poison resistance", {4, 5, 5, 0}, [](CHero& h) { h.m_PoisonRes = 1; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_PoisonRes); }, 1, 6, 1},
        {"any other resistance is melee", {4, 4, 8, 0}, [](CHero& h) { h.m_MeleeRes = 2; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_MeleeRes); }, 2, 10, 2},
        {"resistance removal leaves at least 0", {4, 9, -30, 0}, [](CHero& h) { h.m_MeleeRes = 20; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_MeleeRes); }, 20, 0, 30},
        {"damage", {6, 0, 3, 0}, [](CHero& h) { h.m_MinDamage = 1, h.m_MaxDamage = 2; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_MinDamage * 1000 + h.m_MaxDamage); }, 1002, 4005,
         1002},
        {"accuracy", {7, 0, 30, 0}, [](CHero& h) { h.m_ThrowAccuracy = 80; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_ThrowAccuracy); }, 80, 100, 70},
        {"accuracy removal leaves at least 0", {7, 0, -30, 0}, [](CHero& h) { h.m_ThrowAccuracy = 10; },
         [](const CHero& h) { return static_cast<int64_t>(h.m_ThrowAccuracy); }, 10, 0, 30},
        {"life drain", {5, 5, 1, 2}, nullptr, state(ST_LIFE_DRAIN), 0, 1, 0},
        {"vampirism", {8, 0, 0, 0}, nullptr, state(ST_VAMPIRE), 0, 1, 0},
        {"vampirism kept off by the hero's flag", {8, 0, 0, 0}, [](CHero& h) { h.m_HeroFlags = 1; },
         state(ST_VAMPIRE), 0, 0, 0},
        {"no hunger", {9, 0, 0, 0}, nullptr, state(ST_NO_HUNGER), 0, 1, 0},
        {"double hunger", {10, 0, 0, 0}, nullptr, state(ST_DOUBLE_HUNGER), 0, 1, 0},
        {"energy drain", {11, 0, 0, 0}, nullptr, state(ST_ENERGY_DRAIN), 0, 1, 0},
        {"kind 0 and kinds above 11 do nothing", {12, 0, 5, 0}, nullptr,
         [](const CHero& h) { return static_cast<int64_t>(h.m_States.GetStateCount()); }, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Bonuses cut off by a limit do not return to the starting value, so each row begins with
        // a reset hero and attributes of 10 before its own preparation.
        hero.Reset(0);
        hero.SetAttr(ATTR_STR, 10);
        hero.SetAttr(ATTR_DEX, 10);
        if (row.setUp)
            row.setUp(hero);
        // A bonus of kind 0 stands first in each set: it must change nothing and must not stop the
        // bonus after it from being applied.
        game.m_UniqueBonus[BonusSet] = {{0, 0, 0, 0}, row.bonus};
        EXPECT_EQ(row.value(hero), row.before);
        // The ring's data carries the set number in its low 16 bits.
        ASSERT_TRUE(hero.EquipAdd(Make(UniqueRing, 1)));
        EXPECT_EQ(row.value(hero), row.applied);
        bool curse = false;
        ASSERT_TRUE(hero.Unwield(hero.m_Equip[12], curse));
        // Unwield removes the bonuses but leaves the ring in place. Clearing the slot lets the
        // next row's ring land in slot 12 again, where the loop expects it.
        hero.m_Equip[12].Clear();
        EXPECT_EQ(row.value(hero), row.removed);
    }
}

TEST_F(CHeroInventoryTest, OnlyUniqueItemsOfAKnownSetBringBonuses)
{
    hero.m_FireRes = 0;
    game.m_UniqueBonus[BonusSet] = {{4, 1, 10, 0}};
    hero.Wield(Make(Ring, 1));
    EXPECT_EQ(hero.m_FireRes, 0) << "not unique";
    game.m_UniqueBonus.clear();
    hero.Wield(Make(UniqueRing, 1));
    EXPECT_EQ(hero.m_FireRes, 0) << "no set of that number";
    // Both bonuses raise fire resistance, so 10 + 5 = 15 shows that the second adds to the first
    // and does not replace it.
    game.m_UniqueBonus[BonusSet] = {{4, 1, 10, 0}, {4, 1, 5, 0}};
    hero.Wield(Make(UniqueSword, 1));
    EXPECT_EQ(hero.m_FireRes, 15) << "every bonus of the set in order";
}

TEST_F(CHeroInventoryTest, WornUniqueItemsLoseTheirBonusesWhenDestroyedOrDropped)
{
    game.m_UniqueBonus[BonusSet] = {{4, 1, 10, 0}};
    hero.m_FireRes = 0;
    ASSERT_TRUE(hero.EquipAdd(Make(UniqueRing, 1, 1, 1)));
    EXPECT_EQ(hero.m_FireRes, 10);
    CItem& ring = hero.m_Equip[12];
    // With durability 1, a loss of 1 destroys the ring. It is worn, so its 10 points of fire
    // resistance must go with it, though Unwield is not called here.
    ring.AlterDurability(1, 0, CItemRef::IRP_EQUIPMENT, nullptr, true);
    EXPECT_EQ(ring.m_Count, 0u);
    EXPECT_EQ(hero.m_FireRes, 0);
    // A cursed one too, though it could not be taken off.
    ASSERT_TRUE(hero.EquipAdd(Make(UniqueRing, 1, 1, 1)));
    // The curse is set after the ring is worn, so what is tested is its loss and not how a cursed
    // ring is put on. The reference still names slot 12, which the new ring has filled.
    ring.m_Flags = FLG_CURSED;
    ring.AlterDurability(1, 0, CItemRef::IRP_EQUIPMENT, nullptr, true);
    EXPECT_EQ(ring.m_Count, 0u);
    EXPECT_EQ(hero.m_FireRes, 0);

    // A weapon falling from an unpractised hand takes its bonuses with it.
    game.AddCreature(0, hero.m_PosX + 1, hero.m_PosY, true);
    // The destroyed rings left fire resistance at 0, so the 10 checked next comes from the sword
    // alone.
    ASSERT_TRUE(hero.EquipAdd(Make(UniqueSword, 1)));
    EXPECT_EQ(hero.m_FireRes, 10);
    hero.m_Skills[1] = {5, 0, 604800};
    hero.Attack(0, AT_MELEE, false);
    EXPECT_EQ(hero.m_Equip[CHero::SlotRightHand].m_Count, 0u);
    EXPECT_EQ(hero.m_FireRes, 0);
}

TEST_F(CHeroInventoryTest, ForEachItemVisitsEverySlotInOrder)
{
    class Counter : public CItem::Functor {
    public:
        // The functor is called through a const operator, so it records through a pointer to the
        // outer vector and not in a member of its own.
        void operator()(CItem& item) const override { m_Seen->push_back(item.m_Count); }
        std::vector<uint32_t>* m_Seen = nullptr;
    };
    std::vector<uint32_t> seen;
    Counter counter;
    counter.m_Seen = &seen;
    for (CItem& slot : hero.m_Inv)
        slot.Clear();
    for (CItem& slot : hero.m_Equip)
        slot.Clear();
    hero.m_Inv[29] = Make(Axe, 1);
    hero.m_Equip[0] = Make(Axe, 2);
    hero.m_Sack = {Make(Herb, 0), Make(Herb, 3)};
    hero.ForEachItem(counter);
    // Empty slots and the sack entry with count 0 are visited too, so the size is the sum of all
    // places. The counts 1, 2 and 3 serve as marks: the last inventory slot comes at 29, the first
    // equipment slot at 30 and the last sack entry at the end.
    ASSERT_EQ(seen.size(), CHero::InvSlots + CHero::EquipSlots + 2);
    EXPECT_EQ(seen[29], 1u);
    EXPECT_EQ(seen[30], 2u);
    EXPECT_EQ(seen.back(), 3u);
}

} // namespace
