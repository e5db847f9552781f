// The hero's eating, drinking, reading and dipping on the spell field: item types with the roles
// the rules give them (named "i<type>"), message texts that are their own ids ("<id> %s" where a
// name goes in), and the context's hooks for the sleep of a book, the item scripts and the
// windows. Each table row gives the item, the hero before, and the answer, the log lines and the
// hero, his items and the floor after.

#include <gtest/gtest.h>

#include "common/SpellTestSupport.h"
#include "creatures/CDirection.h"
#include "creatures/CHeroDeath.h"
#include "creatures/CSpell.h"
#include "items/TInvActionFlags.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::wstring>;

// Type ids that double as indexes into the item table, so the table must stay larger than the
// highest of them, 165. The same number gives an item its name, as in i35 for the healing potion,
// and its script file name. None of them is 0, which leaves 0 free to mean "no container" in the
// eating rows.
constexpr uint16_t Sword = 1, Armour = 4, Torch = 7, Flask = 8, Bread = 10, HealingPotion = 35, Mug = 46,
                   Ale = 47, PlainDrink = 48, Apple = 49, Vial = 54, Blood = 55, FocusPotion = 57,
                   EnergyPotion = 58, Antidote = 95, Poison = 96, Spirit = 133, IdentifyScroll = 141,
                   UncurseScroll = 142, HolyWater = 143, HistoryBook = 160, Notice = 161, SpellBook = 162,
                   DetectScroll = 163, HasteScroll = 164, BlankScroll = 165;

// A small world with one hero and a hand-made item table. The tests build a fresh one for each
// table row, because a row changes the hero's states, the log and the floor, and leftovers would
// change the answers of the next row.
class CItemField : public spell_test::CSpellField {
public:
    CItemField()
    {
        // Six rows of ten open cells. The hero's cell at 3, 2 is repeated as a literal in OnFloor,
        // so moving him here means changing it there too.
        Map(std::vector<std::string>(6, std::string(10, '.')));
        ExploreAll();
        PlaceHero(3, 2);
        m_State = GS_PLAYING;
        // This has to come before the first call of Type, which indexes the vector without a
        // bounds check and hands out a reference into it. A later resize could move the elements
        // and leave such a reference dangling.
        m_Info.items.resize(170);
        // The second argument is the category, and the tests lean on the differences: poison takes
        // on the sword (1), the torch (22) and the bread (19), but not on the armour (11).
        Type(Sword, 1);
        Type(Armour, 11);
        Type(Torch, 22);
        Type(Bread, 19, 300);
        // The containers get a category of their own, apart from the drinks' 16, and that is what
        // the row with the empty flask relies on when it expects the flask to be refused as not
        // edible.
        for (uint16_t t : {Flask, Mug, Vial})
            Type(t, 18);
        for (uint16_t t : {HealingPotion, Ale, PlainDrink, Blood, FocusPotion, EnergyPotion, Antidote, Spirit})
            Type(t, 16);
        // The 0x80 bit lets a potion serve as the liquid of a dip. Poison and holy water carry it;
        // the healing potion shares their category without it, and the last dipping row expects it
        // to be refused.
        Type(Poison, 16, 0, 0x80);
        Type(HolyWater, 16, 0, 0x80);
        Type(Apple, 19, 80);
        Type(IdentifyScroll, 15);
        Type(UncurseScroll, 15);
        Type(HistoryBook, 14, 0, 0x08);
        Type(Notice, 15, 0, 0x08);
        // The last argument holds the spell's number plus one, so that 0 can stand for "no spell",
        // as on the blank scroll. The value of 101 sets the intelligence the book asks for: a hero
        // with 8 may read it, one with 7 fails.
        Type(SpellBook, 14, 0, 0, SP_HEAL + 1).value = 101;
        Type(DetectScroll, 15, 0, 0, SP_DETECTITEMS + 1);
        Type(HasteScroll, 15, 0, 0, SP_HASTE + 1);
        Type(BlankScroll, 15);
        // The text goes first and the id second. With both equal, a log line shows directly which
        // message was chosen, and the tests don't depend on real wording.
        for (const wchar_t* id :
             {L"STR_GAME_MSG_NOT_EDIBLE", L"STR_GAME_MSG_CANT_EAT", L"STR_GAME_MSG_HERO_DRINK_BLOOD",
              L"STR_GAME_MSG_DRINK_HP_NO_EFFECT", L"STR_GAME_MSG_HERO_FOCUSED", L"STR_GAME_MSG_HERO_RESTED",
              L"STR_GAME_MSG_DRINK_ANTIDOTE", L"STR_GAME_MSG_DRINK_BLOOD_V", L"STR_GAME_MSG_DRINK_BLOOD",
              L"STR_GAME_MSG_ANTIDOTE", L"STR_GAME_MSG_EAT_APPLE", L"STR_GAME_MSG_DRINK_NORMAL_POTION",
              L"STR_GAME_MSG_DRINK_BLESSED_POTION", L"STR_GAME_MSG_DRINK_CURSED_POTION", L"STR_GAME_MSG_READ_FAILED",
              L"STR_GAME_MSG_READ_KESTRUNE_BOOK", L"STR_GAME_MSG_READ_CURSED", L"STR_GAME_MSG_INTERRUPTED",
              L"STR_GAME_MSG_BAD_EFFECT", L"STR_GAME_MSG_GOOD_EFFECT", L"STR_GAME_MSG_READ_NO_EFFECT",
              L"STR_GAME_MSG_SOME_EFFECT_ITEM", L"STR_GAME_MSG_ITEM_POISONED", L"STR_OTHER_SPELL_LEARN"})
            m_Strings.AddString(id, id);
        // These messages take an item name, so their text is the id followed by a placeholder.
        // Named builds the same string for the expected side; the two must change together.
        for (const wchar_t* id : {L"STR_GAME_MSG_HERO_EAT", L"STR_GAME_MSG_HERO_DRINK", L"STR_GAME_MSG_READ_START",
                                  L"STR_GAME_MSG_READ_SUCCESS", L"STR_GAME_MSG_BOOK_DISAPPEARS"})
            m_Strings.AddString(std::wstring(id) + L" %s", id);
        m_Strings.AddString(L"dip %s into %s", L"STR_GAME_MSG_DIP");
        m_Strings.AddString(L"corpse of %s", L"STR_OTHER_CORPSEOF");
        m_Strings.AddString(L" - pick a target", L"STR_OTHER_SPELL_POINT_TARGET");
        // Start values picked to leave room both ways. At 20 of 40 health a gain of 10 shows in
        // full as 30, while a row that starts at 35 runs into the maximum. Food at 5000 of 10000
        // lets small meals add up without bloating the hero.
        m_Hero.m_MaxHP = 40;
        m_Hero.m_HP = 20;
        m_Hero.m_Focus = m_Hero.m_MaxFocus = 30;
        m_Hero.m_Energy = m_Hero.m_MaxEnergy = 20000;
        m_Hero.m_FoodCapacity = 10000;
        m_Hero.m_Food = 5000;
        // Reading needs at least level 1; at 0 the hero fails before anything else happens. The
        // reading tests overwrite this with the level of their row.
        m_Hero.m_Skills[SKILL_READING].m_Level = 1;
        // With no resistance, poison lasts its full 10 turns. The row that sets 50 expects half of
        // that, 5 turns.
        m_Hero.m_PoisonRes = 0;
        // The clock runs the turns a sleep asks for.
        m_OnSleep = [this](uint32_t turns) {
            // True reports a sleep that ran to its end. The clock has to move as well, since
            // reading a book takes game time. The book test replaces this hook to cut the sleep
            // short or to let the hero die in it.
            m_Time += turns;
            return true;
        };
    }

    // Overwrites the table entry for the type and returns it, so that a caller can set a further
    // field on the spot, as is done for the spell book's value. Arguments left out reset their
    // field to 0.
    TItemInfo& Type(uint16_t type, uint8_t category, uint16_t nutrition = 0, uint8_t flags = 0, uint32_t data = 0)
    {
        TItemInfo& info = m_Info.items[type];
        // All the name forms are alike, so an expected line doesn't depend on which form a message
        // asks for. A capital first letter still shows: the line about the vanishing book expects
        // I162, not i162.
        info.name = info.nameb = info.namem = info.namemd = L"i" + std::to_wstring(type);
        info.category = category;
        info.nutrition = nutrition;
        info.flags = flags;
        info.data = data;
        info.durab = 5;
        info.weight = 1;
        return info;
    }

    // The flags are set after the item is built and replace whatever it came with, so a test knows
    // the exact starting bits and can compare the whole flag field afterwards.
    CItem Make(uint16_t type, uint8_t flags = 0, uint32_t count = 1)
    {
        CItem item = Item(type, count);
        item.m_Flags = flags;
        return item;
    }

    Lines Log() const
    {
        Lines lines;
        // Keeps the first half of each log entry, the text, and drops the other half, so the tests
        // compare wording and order alone.
        for (const auto& line : m_Log)
            lines.push_back(line.first);
        return lines;
    }

    // The log from line from on.
    Lines LogFrom(size_t from) const
    {
        const Lines all = Log();
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }

    // Pieces of the type on the hero's cell and in the inventory.
    uint32_t OnFloor(uint16_t type)
    {
        // Adds up stack sizes instead of counting entries, so two flasks merged into one stack
        // still count as 2.
        uint32_t n = 0;
        for (uint16_t i = 0; i < m_Loc.GetItemCount(3, 2); ++i)
            if (m_Loc.GetItem(3, 2, i)->m_Type == type)
                n += m_Loc.GetItem(3, 2, i)->m_Count;
        return n;
    }
    uint32_t Carried(uint16_t type) const
    {
        uint32_t n = 0;
        // An inventory slot with a count of 0 is empty whatever type it still holds, hence the
        // test of the count. Equipment and sack are not searched, so an item that ended up there
        // would not be found.
        for (const CItem& item : m_Hero.m_Inv)
            if (item.m_Count && item.m_Type == type)
                n += item.m_Count;
        return n;
    }
};

// The turns of the hero's first state entry of the type; 0 when none.
uint16_t Turns(const CHero& hero, EStateType type)
{
    // Stops at the first match. With two poisonings on the hero, this gives the turns of the one
    // listed first, not their sum or the longer one.
    for (uint16_t i = 0; i < hero.m_States.GetStateCount(); ++i)
        if (hero.m_States.GetStateType(i) == type)
            return hero.m_States.GetState(i).Turns;
    return 0;
}

// Gives the text that a message of the form "<id> %s" has once the name is filled in, for example
// STR_GAME_MSG_HERO_EAT i10 for bread.
std::wstring Named(const wchar_t* id, const std::wstring& name)
{
    return std::wstring(id) + L" " + name;
}

// Each row runs Eat once on a new field and checks the answer, the whole log and where the
// container went; the optional after function checks what is special to the row. The corpse is
// handled below the table because it needs a durability and a second meal on the same hero.
TEST(CHeroItemsTest, EatingAndDrinking)
{
    const uint16_t wolfCorpse = CItem::CorpseBase + 0;
    const struct {
        const char* what;
        uint16_t type;
        uint8_t flags;
        bool onFloor, fromContainer;
        std::function<void(CHero&)> before;
        bool eaten;
        Lines log;
        uint16_t carried, floor; // the container given back into the inventory, onto the cell
        std::function<void(const CHero&)> after;
    } rows[] = {
        {"a healing potion heals 10", HealingPotion, 0, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i35"), L"Your wounds heal."}, Flask, 0,
         [](const CHero& h) { EXPECT_EQ(30, h.m_HP); }},
        {"a blessed one from the floor heals up to the maximum, its flask on the floor", HealingPotion, FLG_BLESSED,
         true, true, [](CHero& h) { h.m_HP = 35; }, true, {Named(L"STR_GAME_MSG_HERO_DRINK", L"i35"), L"Your wounds heal."},
         0, Flask, [](const CHero& h) { EXPECT_EQ(40, h.m_HP); }},
        {"at full health nothing happens but the flask", HealingPotion, FLG_CURSED, false, true,
         [](CHero& h) { h.m_HP = 40; }, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i35"), L"STR_GAME_MSG_DRINK_HP_NO_EFFECT"}, Flask, 0,
         [](const CHero& h) { EXPECT_EQ(40, h.m_HP); }},
        {"a cursed focus potion gives 5", FocusPotion, FLG_CURSED, false, true, [](CHero& h) { h.m_Focus = 10; }, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i57"), L"STR_GAME_MSG_HERO_FOCUSED"}, Flask, 0,
         [](const CHero& h) { EXPECT_EQ(15, h.m_Focus); }},
        {"an energy potion gives 10000 and ends the strain", EnergyPotion, 0, false, true,
         [](CHero& h) {
             // Well below the maximum of 20000, so the gain of 10000 arrives uncut and the result
             // is exactly 10500.
             h.m_Energy = 500;
             h.m_States.Add(ST_STRAINED, TStateInfo::Permanent, false, 0);
         },
         true, {Named(L"STR_GAME_MSG_HERO_DRINK", L"i58"), L"STR_GAME_MSG_HERO_RESTED"}, Flask, 0,
         [](const CHero& h) {
             EXPECT_EQ(10500u, h.m_Energy);
             EXPECT_FALSE(h.m_States.IsState(ST_STRAINED));
         }},
        {"cursed ale: 100 turns of delirium and a mug", Ale, FLG_CURSED, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i47"), L"T5H"}, Mug, 0,
         [](const CHero& h) { EXPECT_EQ(100, Turns(h, ST_DELIRIUM)); }},
        {"spirit: 15 turns", Spirit, 0, false, true, nullptr, true, {Named(L"STR_GAME_MSG_HERO_DRINK", L"i133"), L"T5H"},
         Mug, 0, [](const CHero& h) { EXPECT_EQ(15, Turns(h, ST_DELIRIUM)); }},
        {"the drink that only speaks", PlainDrink, 0, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i48"), L"STR_GAME_MSG_DRINK_ANTIDOTE"}, Flask, 0, nullptr},
        {"blood from a bite: no container", Blood, 0, false, false, nullptr, true,
         {L"STR_GAME_MSG_HERO_DRINK_BLOOD", L"STR_GAME_MSG_DRINK_BLOOD"}, 0, 0, nullptr},
        {"a vampire drinks a vial of blood, keeps the vial and its nutrition", Blood, 0, false, true,
         [](CHero& h) { h.m_States.Add(ST_VAMPIRE, TStateInfo::Permanent, false, 0); }, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i55"), L"STR_GAME_MSG_DRINK_BLOOD_V"}, Vial, 0, nullptr},
        {"an antidote ends every poisoning", Antidote, 0, false, true,
         [](CHero& h) {
             // Two separate entries, so a cure that removed just the first would leave the hero
             // poisoned and fail the row.
             h.m_States.Add(ST_POISONED, 5, true, 0);
             h.m_States.Add(ST_POISONED, 7, true, 0);
         },
         true, {Named(L"STR_GAME_MSG_HERO_DRINK", L"i95"), L"STR_GAME_MSG_ANTIDOTE"}, Flask, 0,
         [](const CHero& h) { EXPECT_FALSE(h.m_States.IsState(ST_POISONED)); }},
        {"an antidote without poison", Antidote, 0, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i95"), L"No effect."}, Flask, 0, nullptr},
        {"a cursed antidote poisons for 10 turns", Antidote, FLG_CURSED, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i95"), L"T2H"}, Flask, 0,
         [](const CHero& h) { EXPECT_EQ(10, Turns(h, ST_POISONED)); }},
        {"poison, scaled by the resistance", Poison, 0, false, true, [](CHero& h) { h.m_PoisonRes = 50; }, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i96"), L"T2H"}, Flask, 0,
         [](const CHero& h) { EXPECT_EQ(5, Turns(h, ST_POISONED)); }},
        {"a blessed apple gives 100", Apple, FLG_BLESSED, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_EAT", L"i49"), L"STR_GAME_MSG_EAT_APPLE"}, 0, 0,
         [](const CHero& h) { EXPECT_EQ(5100u, h.m_Food); }},
        {"a cursed apple gives 60", Apple, FLG_CURSED, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_EAT", L"i49"), L"STR_GAME_MSG_EAT_APPLE"}, 0, 0,
         [](const CHero& h) { EXPECT_EQ(5060u, h.m_Food); }},
        {"a vampire gets nothing from bread", Bread, 0, false, true,
         [](CHero& h) { h.m_States.Add(ST_VAMPIRE, TStateInfo::Permanent, false, 0); }, true,
         {Named(L"STR_GAME_MSG_HERO_EAT", L"i10"), L"No effect."}, 0, 0,
         [](const CHero& h) { EXPECT_EQ(5000u, h.m_Food); }},
        {"plain holy water gets the cursed text", HolyWater, 0, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i143"), L"STR_GAME_MSG_DRINK_CURSED_POTION"}, 0, 0, nullptr},
        {"cursed holy water gets the plain text", HolyWater, FLG_CURSED, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i143"), L"STR_GAME_MSG_DRINK_NORMAL_POTION"}, 0, 0, nullptr},
        {"blessed holy water", HolyWater, FLG_BLESSED, false, true, nullptr, true,
         {Named(L"STR_GAME_MSG_HERO_DRINK", L"i143"), L"STR_GAME_MSG_DRINK_BLESSED_POTION"}, 0, 0, nullptr},
        {"an empty flask is no drink", Flask, 0, false, true, nullptr, false, {L"STR_GAME_MSG_NOT_EDIBLE"}, 0, 0, nullptr},
        {"nor is a sword", Sword, 0, false, true, nullptr, false, {L"STR_GAME_MSG_NOT_EDIBLE"}, 0, 0, nullptr},
        {"a bloated hero drinks nothing", HealingPotion, 0, false, true,
         [](CHero& h) { h.m_States.Add(ST_BLOATED, TStateInfo::Permanent, false, 0); }, false,
         {L"STR_GAME_MSG_CANT_EAT"}, 0, 0, [](const CHero& h) { EXPECT_EQ(20, h.m_HP); }},
        {"a full inventory leaves the flask on the cell", HealingPotion, 0, false, true,
         [](CHero& h) {
             // Swords fill every slot, which leaves the flask nowhere to go but the hero's cell.
             // They are not among the containers counted below, so they don't disturb the check.
             for (CItem& slot : h.m_Inv)
                 slot = CItem(Sword, 1, 0, 0, 0, 0, 0, 0, 0);
         },
         true, {Named(L"STR_GAME_MSG_HERO_DRINK", L"i35"), L"Your wounds heal."}, 0, Flask, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CItemField field;
        CHero& hero = field.m_Hero;
        if (row.before)
            row.before(hero);
        // Taken after the row's preparation and before the meal, so that a refused item can be
        // shown to have left the food untouched.
        const uint32_t food = hero.m_Food;
        CItem item = field.Make(row.type, row.flags);
        EXPECT_EQ(row.eaten, hero.Eat(item, row.onFloor, row.fromContainer));
        EXPECT_EQ(row.log, field.Log());
        // Looks for all three containers in both places, so a wrong container, a second copy or
        // one given back after a refusal fails as well. For cursed ale, one mug must be carried,
        // with no flask or vial anywhere.
        for (uint16_t container : {Flask, Mug, Vial}) {
            EXPECT_EQ(container == row.carried ? 1u : 0u, field.Carried(container)) << container;
            EXPECT_EQ(container == row.floor ? 1u : 0u, field.OnFloor(container)) << container;
        }
        if (!row.eaten) {
            EXPECT_EQ(food, hero.m_Food);
        }
        if (row.after)
            row.after(hero);
    }

    // A corpse of durability 400 gives 80000 kept in 16 bits, past the capacity: bloated, and
    // still the whole of it.
    CItemField field;
    CItem corpse = field.Make(wolfCorpse);
    corpse.m_Durability = 400;
    EXPECT_TRUE(field.m_Hero.Eat(corpse, true, true));
    // Worked out: 400 of durability at 200 each is 80000, and 80000 - 65536 leaves 14464. Added to
    // 5000 that makes 19464, which is not cut back to the capacity of 10000.
    EXPECT_EQ(5000u + 14464u, field.m_Hero.m_Food);
    EXPECT_TRUE(field.m_Hero.m_States.IsState(ST_BLOATED));
    ASSERT_EQ(3u, field.Log().size());
    // The order matters here: the line that comes with the bloating is logged before the line
    // about eating.
    EXPECT_EQ(L"T10H", field.Log()[0]);
    // The fixture gives corpses no i<type> name, so the expected line asks the item itself for the
    // form used in the message.
    EXPECT_EQ(Named(L"STR_GAME_MSG_HERO_EAT", corpse.GetStatName(CASE_B, false, true, false)), field.Log()[1]);
    EXPECT_EQ(L"No effect.", field.Log()[2]);
    // Now nothing more goes down.
    CItem apple = field.Make(Apple);
    // Relies on the hero still being bloated from the corpse, so it has to run on the same field.
    EXPECT_FALSE(field.m_Hero.Eat(apple, false, true));
    EXPECT_EQ(L"STR_GAME_MSG_CANT_EAT", field.Log().back());
}

// Read reports through TInvActionFlags: whether the item is used up, whether the inventory closes
// and which mode it opens next, with -1 for none. A plain identify or uncurse scroll therefore
// changes nothing itself; it sets the mode in which the player picks the item.
TEST(CHeroItemsTest, ReadingScrollsAndScriptedItems)
{
    const struct {
        const char* what;
        uint16_t type;
        uint8_t flags;
        uint8_t reading;
        bool script; // the item's script has OnRead
        Lines log;
        bool destroy, close;
        int32_t mode;
        uint32_t readingXP;
    } rows[] = {
        {"no reading skill", IdentifyScroll, 0, 0, false, {L"STR_GAME_MSG_READ_FAILED"}, false, true, -1, 0},
        {"a sword is not read", Sword, 0, 1, false, {}, false, true, -1, 0},
        {"the history book only speaks", HistoryBook, 0, 1, false, {L"STR_GAME_MSG_READ_KESTRUNE_BOOK"}, false, true, -1,
         1},
        {"an item script reads the notice", Notice, 0, 1, true, {}, false, true, -1, 1},
        {"without its script the notice reads as a scroll", Notice, 0, 1, false,
         {Named(L"STR_GAME_MSG_READ_START", L"i161"), Named(L"STR_GAME_MSG_READ_SUCCESS", L"i161"),
          L"STR_GAME_MSG_READ_NO_EFFECT"},
         false, true, -1, 1},
        {"a scroll without a spell", BlankScroll, 0, 1, false,
         {Named(L"STR_GAME_MSG_READ_START", L"i165"), Named(L"STR_GAME_MSG_READ_SUCCESS", L"i165"),
          L"STR_GAME_MSG_READ_NO_EFFECT"},
         false, true, -1, 1},
        {"identification asks for the item and is used up", IdentifyScroll, 0, 1, false,
         {Named(L"STR_GAME_MSG_READ_START", L"i141"), Named(L"STR_GAME_MSG_READ_SUCCESS", L"i141")}, true, true,
         INV_IDENTIFY, 1},
        {"curse removal asks for the item", UncurseScroll, 0, 1, false,
         {Named(L"STR_GAME_MSG_READ_START", L"i142"), Named(L"STR_GAME_MSG_READ_SUCCESS", L"i142")}, true, true,
         INV_UNCURSE, 1},
        {"a cursed one is used up for nothing", UncurseScroll, FLG_CURSED, 1, false,
         {Named(L"STR_GAME_MSG_READ_START", L"i142"), Named(L"STR_GAME_MSG_READ_SUCCESS", L"i142"),
          L"STR_GAME_MSG_BAD_EFFECT"},
         true, true, -1, 1},
        {"a blessed one works on everything", IdentifyScroll, FLG_BLESSED, 1, false,
         {Named(L"STR_GAME_MSG_READ_START", L"i141"), Named(L"STR_GAME_MSG_READ_SUCCESS", L"i141"),
          L"STR_GAME_MSG_GOOD_EFFECT"},
         true, true, -1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CItemField field;
        CHero& hero = field.m_Hero;
        hero.m_Skills[SKILL_READING].m_Level = row.reading;
        // Answers whether the item's script handled the reading. On false, Read goes on with its
        // own rules, which is why the notice without a script is read like a blank scroll.
        field.m_OnScript = [&](const qvstring&, const std::wstring&) { return row.script; };
        // Cursed and unknown items in the inventory, the equipment and the sack.
        hero.m_Inv[5] = field.Make(Sword, FLG_CURSED);
        hero.m_Equip[CHero::SlotBody] = field.Make(Armour, FLG_CURSED);
        hero.m_Sack.push_back(field.Make(Torch, FLG_CURSED));
        CItem item = field.Make(row.type, row.flags);
        TInvActionFlags flags;
        hero.Read(item, flags);
        EXPECT_EQ(row.log, field.Log());
        EXPECT_EQ(row.destroy, flags.m_bDestroy);
        EXPECT_EQ(row.close, flags.m_bClose);
        EXPECT_EQ(row.mode, flags.m_NewMode);
        // Practice is earned by the attempt, not by success: a scroll without effect or a cursed
        // one still gives 1 point. A hero without the skill, or an item that can't be read, gives
        // 0.
        EXPECT_EQ(row.readingXP, hero.m_Skills[SKILL_READING].m_XP);
        // The blessed identify scroll alone touches all three carried places. It makes the items
        // known and keeps them cursed; in the other rows the flags must stay exactly as they were
        // set.
        const bool everything = row.type == IdentifyScroll && row.flags == FLG_BLESSED;
        for (const CItem* carried : {&hero.m_Inv[5], &hero.m_Equip[CHero::SlotBody], &hero.m_Sack[0]})
            EXPECT_EQ(everything ? FLG_CURSED | FLG_BLESS_KNOWN | FLG_IDENTIFIED : FLG_CURSED, carried->m_Flags);
        // Readable items without a spell but the history book look for their script first.
        const bool scripted = row.reading > 0 && row.type != Sword && row.type != HistoryBook;
        // The count must be exact: even scrolls with built-in effects ask for a script once before
        // those effects run, and the refused readings never ask. The stop on failure also protects
        // the access to entry 0 below.
        ASSERT_EQ(scripted ? 1u : 0u, field.m_ScriptRuns.size());
        if (scripted) {
            // The path comes from the type number, so the notice looks for item161.k.
            EXPECT_EQ(L"Data/Scripts/items/item" + std::to_wstring(row.type) + L".k", field.m_ScriptRuns[0].first);
            EXPECT_EQ(L"OnRead", field.m_ScriptRuns[0].second);
        }
    }

    // A blessed scroll of curse removal frees everything carried of its curse.
    CItemField field;
    field.m_Hero.m_Inv[5] = field.Make(Sword, FLG_CURSED | FLG_BLESS_KNOWN);
    field.m_Hero.m_Sack.push_back(field.Make(Torch, FLG_CURSED));
    CItem scroll = field.Make(UncurseScroll, FLG_BLESSED);
    TInvActionFlags flags;
    EXPECT_TRUE(field.m_Hero.Read(scroll, flags));
    // Lifting a curse clears that one bit. The sword keeps the knowledge it had, and the torch,
    // whose curse was unknown, ends with 0 and gains no knowledge.
    EXPECT_EQ(FLG_BLESS_KNOWN, field.m_Hero.m_Inv[5].m_Flags);
    EXPECT_EQ(0, field.m_Hero.m_Sack[0].m_Flags);
}

TEST(CHeroItemsTest, SpellScrollsCastFreeOfFocus)
{
    // Detect items is cast at once, with a cell left in the pending target by an earlier command
    // cleared first; the scroll is used up, cursed or not, and no focus is spent.
    for (uint8_t flags : {uint8_t(0), uint8_t(FLG_CURSED)}) {
        SCOPED_TRACE(flags);
        CItemField field;
        // With no focus at all, a cast that charged for the spell could not pass as free.
        field.m_Hero.m_Focus = 0;
        // Leaves a target behind on purpose. If Read didn't clear it, the scroll would start with
        // a stale cell, and the check for -1 below would have nothing to prove.
        field.Point(7, 4);
        CItem scroll = field.Make(DetectScroll, flags);
        TInvActionFlags result;
        EXPECT_TRUE(field.m_Hero.Read(scroll, result));
        EXPECT_TRUE(result.m_bDestroy);
        EXPECT_EQ(1, std::count(field.m_Windows.begin(), field.m_Windows.end(), std::make_pair(1032, 0)));
        EXPECT_EQ(0, field.m_Hero.m_Focus);
        EXPECT_EQ(CHero::NoSpell, field.m_Hero.m_PendingSpell);
        EXPECT_EQ(-1, field.m_Loc.m_PendingTarget);
        // A spell cast from a scroll gives no practice in that spell.
        EXPECT_EQ(0u, field.m_Hero.m_Spells[SP_DETECTITEMS].m_XP);
        const Lines log = field.Log();
        // A curse adds its message but doesn't stop the cast: both passes expect the same window
        // and the same use of the scroll.
        EXPECT_EQ(flags != 0, std::find(log.begin(), log.end(), L"STR_GAME_MSG_READ_CURSED") != log.end());
    }

    // Haste waits for its target, free of focus; the scroll is gone already.
    CItemField field;
    field.m_Hero.m_Focus = 0;
    CItem scroll = field.Make(HasteScroll);
    TInvActionFlags result;
    EXPECT_TRUE(field.m_Hero.Read(scroll, result));
    EXPECT_TRUE(result.m_bDestroy);
    // Has to stop the test on failure, because the next line goes through this pointer.
    ASSERT_NE(nullptr, field.m_Loc.m_pDirection);
    EXPECT_EQ(PD_SPELL, field.m_Loc.m_pDirection->GetMode());
    EXPECT_EQ(SP_HASTE, field.m_Hero.m_PendingSpell);
    // Read has returned by now and the scroll is spent, so the hero himself must remember that the
    // cast is free until the target is chosen.
    EXPECT_TRUE(field.m_Hero.m_PendingSpellFree);
    EXPECT_EQ(0u, field.m_Hero.m_PendingSpellFlags);
    field.m_Loc.CancelPointDirection();

    // A cast that ends the game leaves the scroll.
    CItemField exiting;
    // Ends the game from inside the window that the spell opens, so the exit happens in the middle
    // of Read.
    exiting.m_OnWindow = [&](int, int, void*) {
        exiting.Exit();
        return 0;
    };
    CItem last = exiting.Make(DetectScroll);
    TInvActionFlags none;
    // Read still answers true although the scroll stays. A caller must go by m_bDestroy, not by
    // the answer, when deciding whether to remove the item.
    EXPECT_TRUE(exiting.m_Hero.Read(last, none));
    EXPECT_FALSE(none.m_bDestroy);
}

// Reading a book goes through fixed stages: the window is hidden, curse and intelligence are
// checked, the hero sleeps for the reading time, and only then is the outcome settled. Each row
// stops at a different stage, and the sleep list, the last log lines and the training show which
// one it was.
TEST(CHeroItemsTest, BooksTeachTheirSpellAfterHoursOfReading)
{
    const struct {
        const char* what;
        uint8_t flags;
        uint32_t intLevel;
        uint8_t reading;
        uint32_t passes; // game seconds the sleep lets pass; 0: all it asks for
        bool dies;
        bool learnt;
        uint8_t levels;
        uint32_t sleep; // turns asked for, 0: no sleep
        Lines tail;     // the last log lines
        bool destroy;
    } rows[] = {
        {"a plain book at reading level 1 takes 10800 s and may fail", 0, 8, 1, 0, false, false, 0, 10800,
         {L"STR_GAME_MSG_READ_FAILED"}, false},
        {"at level 100 it takes 1800 s and succeeds", 0, 8, 100, 0, false, true, 1, 1800,
         {Named(L"STR_GAME_MSG_READ_SUCCESS", L"i162"), L"STR_OTHER_SPELL_LEARN",
          Named(L"STR_GAME_MSG_BOOK_DISAPPEARS", L"I162")},
         true},
        {"a blessed book gives two levels", FLG_BLESSED, 8, 100, 0, false, true, 2, 1800,
         {Named(L"STR_GAME_MSG_READ_SUCCESS", L"i162"), L"STR_OTHER_SPELL_LEARN",
          Named(L"STR_GAME_MSG_BOOK_DISAPPEARS", L"I162")},
         true},
        {"a value of 101 needs INT 8", 0, 7, 100, 0, false, false, 0, 0, {L"STR_GAME_MSG_READ_FAILED"}, false},
        {"an interruption", 0, 8, 100, 1799, false, false, 0, 1800, {L"STR_GAME_MSG_INTERRUPTED"}, false},
        {"death while reading", 0, 8, 100, 0, true, false, 0, 1800, {Named(L"STR_GAME_MSG_READ_START", L"i162")}, false},
        {"a cursed book crumbles unread", FLG_CURSED, 8, 100, 0, false, false, 0, 0, {L"STR_GAME_MSG_READ_CURSED"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CItemField field;
        CHero& hero = field.m_Hero;
        hero.SetAttr(ATTR_INT, row.intLevel);
        // Read after the attribute is set, so that the comparison below sees just what the reading
        // itself added.
        const uint32_t intTraining = hero.m_AttrTraining[ATTR_INT];
        hero.m_Skills[SKILL_READING].m_Level = row.reading;
        // Stands in for the sleep. An interrupted row lets 1799 of the 1800 seconds pass and
        // returns false. Death is different: it sets the health to 0 and still returns true, so
        // Read has to look at the hero after the sleep and can't rely on the answer alone.
        field.m_OnSleep = [&](uint32_t turns) {
            field.m_Time += row.passes ? row.passes : turns;
            if (row.dies)
                hero.m_HP = 0;
            return row.passes == 0;
        };
        // At reading level 1 the success roll of 1 in 100 fails with this seed.
        CItem book = field.Make(SpellBook, row.flags);
        TInvActionFlags flags;
        EXPECT_EQ(row.learnt, hero.Read(book, flags));
        // Expected in every row, even for a cursed book or a hero who isn't clever enough, so the
        // window is hidden before any of those checks.
        EXPECT_EQ(std::vector<int>{1025}, field.m_HiddenWindows);
        EXPECT_EQ(row.sleep ? std::vector<uint32_t>{row.sleep} : std::vector<uint32_t>{}, field.m_Sleeps);
        const Lines log = field.Log();
        // Guards the iterator arithmetic below, which would start before the beginning of a log
        // shorter than the tail.
        ASSERT_GE(log.size(), row.tail.size());
        EXPECT_EQ(row.tail, Lines(log.end() - static_cast<std::ptrdiff_t>(row.tail.size()), log.end()));
        EXPECT_EQ(row.levels, hero.m_Spells[SP_HEAL].m_Level);
        EXPECT_EQ(row.destroy, flags.m_bDestroy);
        // Intelligence is trained by 600 when time was spent without learning the spell, after a
        // failed roll or an interruption alike. Success, death and a refusal before the sleep give
        // nothing.
        const bool trainedINT = row.passes != 0 || (row.sleep && !row.learnt && !row.dies);
        EXPECT_EQ(trainedINT ? intTraining + 600 : intTraining, hero.m_AttrTraining[ATTR_INT]);
    }
}

// A liquid is used up once the dip takes place, even when it has no effect, as with plain water on
// armour. Only a refused dip keeps it, and that one logs nothing either.
TEST(CHeroItemsTest, Dipping)
{
    const struct {
        const char* what;
        uint16_t item;
        uint8_t itemFlags;
        uint16_t liquid;
        uint8_t liquidFlags;
        bool result, usedUp;
        const wchar_t* message; // after the dip line
        uint8_t flagsAfter;
    } rows[] = {
        {"blessed water blesses a plain item", Sword, 0, HolyWater, FLG_BLESSED, true, true,
         L"STR_GAME_MSG_SOME_EFFECT_ITEM", FLG_BLESSED | FLG_BLESS_KNOWN},
        {"and lifts a curse without a word", Sword, FLG_CURSED, HolyWater, FLG_BLESSED, true, true, L"No effect.",
         FLG_BLESS_KNOWN},
        {"cursed water curses", Armour, 0, HolyWater, FLG_CURSED, true, true, L"STR_GAME_MSG_SOME_EFFECT_ITEM",
         FLG_CURSED | FLG_BLESS_KNOWN},
        {"plain water does nothing", Armour, 0, HolyWater, 0, true, true, L"No effect.", 0},
        {"poison poisons ammunition", Torch, 0, Poison, 0, true, true, L"STR_GAME_MSG_ITEM_POISONED", FLG_POISONED},
        {"and a weapon", Sword, 0, Poison, 0, true, true, L"STR_GAME_MSG_ITEM_POISONED", FLG_POISONED},
        {"and food", Bread, 0, Poison, 0, true, true, L"STR_GAME_MSG_ITEM_POISONED", FLG_POISONED},
        {"not armour", Armour, 0, Poison, 0, true, true, L"No effect.", 0},
        {"cursed poison poisons nothing", Sword, 0, Poison, FLG_CURSED, true, true, L"No effect.", 0},
        {"a potion without the liquid flag is no liquid", Sword, 0, HealingPotion, 0, false, false, nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CItemField field;
        CItem item = field.Make(row.item, row.itemFlags);
        CItem liquid = field.Make(row.liquid, row.liquidFlags);
        // Starts at the opposite of the expected value, so the check passes only if Dip really
        // writes it.
        bool usedUp = !row.usedUp;
        EXPECT_EQ(row.result, field.m_Hero.Dip(item, liquid, usedUp));
        EXPECT_EQ(row.usedUp, usedUp);
        // Compares all bits, not just the one of interest. Blessed water on a cursed sword shows
        // why: the curse goes, no blessing replaces it, and FLG_BLESS_KNOWN alone remains.
        EXPECT_EQ(row.flagsAfter, item.m_Flags);
        // A row without a message expects an empty log. Otherwise there are exactly two lines,
        // such as "dip i1 into i143" and then the result.
        const Lines expected = row.message ? Lines{L"dip i" + std::to_wstring(row.item) + L" into i" +
                                                       std::to_wstring(row.liquid),
                                                   row.message}
                                           : Lines{};
        EXPECT_EQ(expected, field.Log());
    }

    // Empty stacks and corpses are never dipped.
    CItemField field;
    CItem water = field.Make(HolyWater, FLG_BLESSED);
    // A default item serves as the empty stack.
    CItem empty;
    CItem corpse = field.Make(CItem::CorpseBase);
    // Set to true so that the refusal has to clear it; a caller could otherwise remove a liquid
    // that was never used.
    bool usedUp = true;
    EXPECT_FALSE(field.m_Hero.Dip(empty, water, usedUp));
    EXPECT_FALSE(usedUp);
    EXPECT_FALSE(field.m_Hero.Dip(corpse, water, usedUp));
    EXPECT_TRUE(field.Log().empty());
}

} // namespace
