// The hero's uses of an item picked in the inventory window: eating and drinking, reading books,
// scrolls and items with a script of their own, and dipping an item into a liquid. Each decides
// what the item does and tells the window through its answer and TInvActionFlags whether a piece
// is used up. Anything that lets the game go on meanwhile (a book's hours of reading, a spell, an
// item script, a container put down) may move the picked stack, so what is needed of the item is
// copied first and the item is not touched afterwards.

#include "creatures/CHero.h"

#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "game/base/EWindowID.h"
#include "game/base/KestruneDefs.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint8_t CategoryBook = 14;
constexpr uint8_t CategoryScroll = 15;
constexpr uint8_t CategoryPotion = 16;
constexpr uint8_t CategoryFood = 19;
constexpr uint8_t CategoryAmmunition = 22;
constexpr uint8_t TypeReadable = 0x08;
constexpr uint8_t TypeLiquid = 0x80;

// Item types with a fixed role.
constexpr uint16_t Flask = 8;
constexpr uint16_t HealingPotion = 35;
constexpr uint16_t Mug = 46;
constexpr uint16_t Ale = 47;
constexpr uint16_t PlainDrink = 48;
constexpr uint16_t Apple = 49;
constexpr uint16_t Vial = 54;
constexpr uint16_t Blood = 55;
constexpr uint16_t FocusPotion = 57;
constexpr uint16_t EnergyPotion = 58;
constexpr uint16_t Antidote = 95;
constexpr uint16_t Poison = 96;
constexpr uint16_t Spirit = 133;
constexpr uint16_t IdentifyScroll = 141;
constexpr uint16_t UncurseScroll = 142;
constexpr uint16_t HolyWater = 143;
constexpr uint16_t HistoryBook = 160;

constexpr uint16_t NoContainer = 0;
constexpr uint32_t ReadINTTraining = 600;
constexpr uint16_t ReadingTimeMax = 10800; // game seconds at reading level 1
constexpr uint16_t ReadingTimeMin = 1800;  // at level 100

const TItemInfo* TypeInfo(uint16_t type)
{
    const CGameContext* game = GameContext();
    return game && type < game->m_Info.items.size() ? &game->m_Info.items[type] : nullptr;
}

std::wstring Text(const wchar_t* id)
{
    return CreatureStrings().GetString(id);
}

std::wstring WithName(const wchar_t* id, const std::wstring& name)
{
    return CheckedStrf(Text(id), L"%s", name);
}

// The name the messages of this file use.
std::wstring Name(const CItem& item)
{
    return item.GetStatName(CASE_B, false, true, false);
}

// The three strengths of a potion by its bless state, the curse tested first.
uint16_t Amount(uint8_t flags)
{
    return (flags & FLG_CURSED) ? 5 : (flags & FLG_BLESSED) ? 15 : 10;
}

// The INT level a book of the value asks for.
uint32_t BookINT(uint32_t value)
{
    static const struct {
        uint32_t upTo, level;
    } Steps[] = {{100, 6}, {200, 8}, {300, 10}, {400, 13}, {600, 18}, {1000, 22}, {2000, 25}};
    for (const auto& step : Steps)
        if (value <= step.upTo)
            return step.level;
    return 30;
}

// floor(10800 - (level - 1) x 1000 / 11), kept within 1800..10800.
uint32_t ReadingTime(uint8_t level)
{
    if (level <= 1)
        return ReadingTimeMax;
    const uint32_t cut = ((level - 1u) * 1000u + 10u) / 11u;
    return cut >= ReadingTimeMax - ReadingTimeMin ? ReadingTimeMin : ReadingTimeMax - cut;
}

// A corpse's nutrition is its durability x 200, kept in 16 bits; a curse takes a quarter, a blessing
// adds one.
uint16_t Nutrition(const CItem& food, const TItemInfo* info, bool corpse)
{
    uint16_t nutrition = corpse ? static_cast<uint16_t>(food.m_Durability * 200u) : info->nutrition;
    if (food.m_Flags & FLG_CURSED)
        qv::fmultiply(&nutrition, 0.75f);
    if (food.m_Flags & FLG_BLESSED)
        qv::fmultiply(&nutrition, 1.25f);
    return nutrition;
}

// What eating or drinking an item leaves and says: the empty container that comes back (NoContainer
// for none) and the message after it works (null for none).
struct TEatOutcome {
    uint16_t container = NoContainer;
    const wchar_t* message = nullptr;
};

// The container and the message of the food, told by the hero's state before it works.
TEatOutcome EatOutcome(const CHero& hero, const CItem& food, const TItemInfo* info, bool corpse, bool vampire)
{
    const bool cursed = food.m_Flags & FLG_CURSED;
    uint16_t container = NoContainer;
    const wchar_t* message = nullptr;
    switch (corpse ? 0 : food.m_Type) {
    case HealingPotion:
    case FocusPotion: {
        container = Flask;
        const bool healing = food.m_Type == HealingPotion;
        if ((healing ? hero.m_HP >= hero.m_MaxHP : hero.m_Focus >= hero.m_MaxFocus))
            message = L"STR_GAME_MSG_DRINK_HP_NO_EFFECT";
        else
            message = healing ? L"STR_GAME_MSG_HERO_HEALED" : L"STR_GAME_MSG_HERO_FOCUSED";
        break;
    }
    case EnergyPotion:
        container = Flask;
        message = hero.m_Energy >= hero.m_MaxEnergy ? L"STR_GAME_MSG_DRINK_HP_NO_EFFECT" : L"STR_GAME_MSG_HERO_RESTED";
        break;
    case Ale:
    case Spirit:
        container = Mug;
        break;
    case PlainDrink:
        container = Flask;
        message = L"STR_GAME_MSG_DRINK_ANTIDOTE";
        break;
    case Blood:
        container = Vial;
        message = vampire ? L"STR_GAME_MSG_DRINK_BLOOD_V" : L"STR_GAME_MSG_DRINK_BLOOD";
        break;
    case Antidote:
    case Poison:
        container = Flask;
        break;
    case Apple:
        message = L"STR_GAME_MSG_EAT_APPLE";
        break;
    default:
        if (info && (info->flags & TypeLiquid)) {
            // The texts of the liquids' three states are given out crosswise.
            message = cursed                            ? L"STR_GAME_MSG_DRINK_NORMAL_POTION"
                      : (food.m_Flags & FLG_BLESSED) ? L"STR_GAME_MSG_DRINK_BLESSED_POTION"
                                                     : L"STR_GAME_MSG_DRINK_CURSED_POTION";
        } else {
            message = L"STR_GAME_MSG_NO_EFFECT";
        }
        break;
    }
    return {container, message};
}

// The empty container into the inventory, unless the drink lay on the floor; what the inventory
// cannot take goes down on the hero's cell rather than being lost.
void ReturnContainer(CHero& hero, uint16_t container, bool onFloor)
{
    const CItem empty(container, 1, 0, 0, 0, 0, 0, 0, 0);
    CGameContext* game = GameContext();
    CLoc* loc = game ? game->m_pCurLoc : nullptr;
    const bool kept = !onFloor && hero.InvAdd(empty) == CHero::InvAdded;
    if (!kept && loc && hero.m_PosX < loc->m_Width && hero.m_PosY < loc->m_Height)
        loc->AddItem(hero.m_PosX, hero.m_PosY, empty);
}

// What the drink does to the hero; the antidote's message replaces the one given.
void DrinkEffect(CHero& hero, const CItem& food, bool corpse, const wchar_t*& message)
{
    const bool cursed = food.m_Flags & FLG_CURSED;
    const uint16_t amount = Amount(food.m_Flags);
    switch (corpse ? 0 : food.m_Type) {
    case HealingPotion:
        if (hero.m_HP < hero.m_MaxHP)
            hero.RestoreHP(amount);
        break;
    case FocusPotion:
        if (hero.m_Focus < hero.m_MaxFocus)
            hero.RestoreFocus(amount);
        break;
    case EnergyPotion:
        if (hero.m_Energy < hero.m_MaxEnergy)
            hero.RestoreEnergy(1000u * amount);
        break;
    case Ale:
    case Spirit: {
        const uint16_t turns = cursed ? 100 : 15;
        hero.AddState(ST_DELIRIUM, true, turns, turns);
        break;
    }
    case Antidote:
        if (!cursed) {
            message = hero.m_States.DeleteMatching(ST_POISONED) ? L"STR_GAME_MSG_ANTIDOTE" : L"STR_GAME_MSG_NO_EFFECT";
            break;
        }
        hero.AddState(ST_POISONED, true, 10, 10);
        break;
    case Poison:
        hero.AddState(ST_POISONED, true, 10, 10);
        break;
    default:
        break;
    }
}

} // namespace

bool CHero::Eat(CItem& item, bool onFloor, bool fromContainer)
{
    const CItem food = item;
    const bool corpse = food.IsCorpse();
    const TItemInfo* info = corpse ? nullptr : TypeInfo(food.m_Type);
    const uint8_t category = corpse ? CategoryFood : info ? info->category : 0;
    const bool edible = corpse || (info && (category == CategoryPotion || category == CategoryFood) &&
                                   food.m_Type != Flask && food.m_Type != Mug && food.m_Type != Vial);
    if (!edible || food.m_Count == 0) {
        Say(L"STR_GAME_MSG_NOT_EDIBLE", LMT_INFO);
        return false;
    }

    uint16_t nutrition = Nutrition(food, info, corpse);
    if (m_States.IsState(ST_BLOATED)) {
        Say(L"STR_GAME_MSG_CANT_EAT", LMT_INFO);
        return false;
    }
    if (static_cast<uint64_t>(m_Food) + nutrition > m_FoodCapacity)
        AddState(ST_BLOATED, false, TStateInfo::Permanent, 0);
    const bool vampire = m_States.IsState(ST_VAMPIRE);
    if (vampire && food.m_Type != Blood)
        nutrition = 0;
    RestoreFood(nutrition);

    if (corpse || category == CategoryFood)
        Say(WithName(L"STR_GAME_MSG_HERO_EAT", Name(food)), LMT_INFO);
    else if (food.m_Type == Blood && !fromContainer)
        Say(L"STR_GAME_MSG_HERO_DRINK_BLOOD", LMT_INFO);
    else
        Say(WithName(L"STR_GAME_MSG_HERO_DRINK", Name(food)), LMT_INFO);

    const TEatOutcome outcome = EatOutcome(*this, food, info, corpse, vampire);
    // The empty container comes back before the drink works. The picked stack may lie on the same
    // cell, so it is not used past this point.
    if (outcome.container != NoContainer && fromContainer)
        ReturnContainer(*this, outcome.container, onFloor);
    const wchar_t* message = outcome.message;
    DrinkEffect(*this, food, corpse, message);
    if (message)
        Say(message, LMT_INFO);
    return true;
}

bool CHero::Read(CItem& item, TInvActionFlags& flags)
{
    if (item.IsCorpse())
        return false;
    const TItemInfo* info = TypeInfo(item.m_Type);
    if (!info || !((info->flags & TypeReadable) || info->category == CategoryBook || info->category == CategoryScroll))
        return false;
    if (GetLevel(SKILL_READING) == 0) {
        Say(L"STR_GAME_MSG_READ_FAILED", LMT_INFO);
        return false;
    }
    CGameContext* game = GameContext();
    if (info->data != 0) {
        if (info->category == CategoryBook) {
            if (game)
                game->HideGameWindow(WND_INVENTORY);
            return ReadBook(item, flags);
        }
        return info->category == CategoryScroll && ReadScroll(item, flags);
    }
    if (item.m_Type == HistoryBook) {
        Say(L"STR_GAME_MSG_READ_KESTRUNE_BOOK", LMT_INFO);
        UseSkill(SKILL_READING, 1);
        return false;
    }
    const qvstring path = qvstring(Dir_Scripts) + L"items/item" + std::to_wstring(item.m_Type) + L".k";
    if (game && game->RunScriptFunction(path, L"OnRead")) {
        UseSkill(SKILL_READING, 1);
        return false;
    }
    return ReadScroll(item, flags);
}

bool CHero::ReadBook(CItem& item, TInvActionFlags& flags)
{
    const CItem book = item;
    const TItemInfo* info = TypeInfo(book.m_Type);
    CGameContext* game = GameContext();
    if (!info || !game)
        return false;
    const uint32_t data = info->data;
    const int levels = (book.m_Flags & FLG_BLESSED) ? 2 : 1;
    if (book.m_Flags & FLG_CURSED) {
        Say(L"STR_GAME_MSG_READ_CURSED", LMT_INFO);
        flags.m_bDestroy = true;
        return false;
    }
    const std::wstring name = Name(book);
    Say(WithName(L"STR_GAME_MSG_READ_START", name), LMT_INFO);
    if (GetAttr(ATTR_INT) < BookINT(info->value)) {
        Say(L"STR_GAME_MSG_READ_FAILED", LMT_INFO);
        return false;
    }

    const uint8_t reading = GetLevel(SKILL_READING);
    const uint32_t time = ReadingTime(reading);
    const uint64_t before = game->GetGameTimeInSeconds();
    game->Sleep(time);
    if (m_HP == 0)
        return false;
    const uint64_t after = game->GetGameTimeInSeconds();
    if (after < before || after - before < time) {
        Say(L"STR_GAME_MSG_INTERRUPTED", LMT_INFO);
        UseAttr(ATTR_INT, ReadINTTraining);
        return false;
    }
    if (!qv::CRnd::Chance(reading, 100)) {
        Say(L"STR_GAME_MSG_READ_FAILED", LMT_INFO);
        UseSkill(SKILL_READING, 1);
        UseAttr(ATTR_INT, ReadINTTraining);
        return false;
    }
    Say(WithName(L"STR_GAME_MSG_READ_SUCCESS", name), LMT_INFO);
    AdvanceSkillLevel(static_cast<uint16_t>(SpellBase + data - 1), levels, false);
    flags.m_bDestroy = true;
    Say(WithName(L"STR_GAME_MSG_BOOK_DISAPPEARS", book.GetStatName(CASE_M, true, true, false)), LMT_INFO);
    UseSkill(SKILL_READING, 3);
    return true;
}

bool CHero::ReadScroll(CItem& item, TInvActionFlags& flags)
{
    const CItem scroll = item;
    const TItemInfo* info = TypeInfo(scroll.m_Type);
    const std::wstring name = Name(scroll);
    Say(WithName(L"STR_GAME_MSG_READ_START", name), LMT_INFO);
    Say(WithName(L"STR_GAME_MSG_READ_SUCCESS", name), LMT_INFO);
    const bool cursed = scroll.m_Flags & FLG_CURSED;

    if (scroll.m_Type == IdentifyScroll || scroll.m_Type == UncurseScroll) {
        const bool identify = scroll.m_Type == IdentifyScroll;
        flags.m_bDestroy = true;
        if (cursed)
            Say(L"STR_GAME_MSG_BAD_EFFECT", LMT_INFO);
        if (scroll.m_Flags & FLG_BLESSED) {
            ::Identify identifyAll;
            ::Uncurse uncurseAll;
            ForEachItem(identify ? static_cast<CItem::Functor&>(identifyAll) : uncurseAll);
            Say(L"STR_GAME_MSG_GOOD_EFFECT", LMT_INFO);
            UseSkill(SKILL_READING, 1);
            flags.m_bClose = true;
            return true;
        }
        UseSkill(SKILL_READING, 1);
        if (cursed)
            flags.m_bClose = true;
        else
            flags.m_NewMode = identify ? INV_IDENTIFY : INV_UNCURSE;
        return true;
    }

    if (info && info->data != 0) {
        if (cursed)
            Say(L"STR_GAME_MSG_READ_CURSED", LMT_INFO);
        UseSkill(SKILL_READING, 1);
        // The spell goes the way of a cast of the hero's own, free of focus: an aimed one waits for
        // its target, any other is cast now.
        AttemptCastSpell(static_cast<uint16_t>(info->data - 1), true, 0);
        const CGameContext* game = GameContext();
        if (!game || game->m_State != GS_EXITING)
            flags.m_bDestroy = true;
        return true;
    }

    Say(L"STR_GAME_MSG_READ_NO_EFFECT", LMT_INFO);
    UseSkill(SKILL_READING, 1);
    return true;
}

bool CHero::Dip(CItem& item, CItem& liquid, bool& usedUp)
{
    usedUp = false;
    if (item.m_Count == 0 || liquid.m_Count == 0 || item.IsCorpse() || liquid.IsCorpse())
        return false;
    const TItemInfo* liquidInfo = TypeInfo(liquid.m_Type);
    if (!liquidInfo || !(liquidInfo->flags & TypeLiquid))
        return false;
    Say(CheckedStrf(Text(L"STR_GAME_MSG_DIP"), L"%s %s", item.GetStatName(CASE_B, false, false, false),
                    liquid.GetStatName(CASE_B, false, true, false)),
        LMT_INFO);

    const bool liquidCursed = liquid.m_Flags & FLG_CURSED;
    if (liquid.m_Type == HolyWater && (liquidCursed || (liquid.m_Flags & FLG_BLESSED))) {
        const bool changed = !(item.m_Flags & FLG_CURSED);
        if (changed)
            Say(L"STR_GAME_MSG_SOME_EFFECT_ITEM", LMT_INFO);
        item.AlterBlessState(liquidCursed ? FLG_CURSED : FLG_BLESSED);
        item.Identify(FLG_BLESS_KNOWN);
        if (changed) {
            usedUp = true;
            return true;
        }
    } else if (liquid.m_Type == Poison && !liquidCursed) {
        const uint8_t category = item.GetCateg();
        if (category <= 8 || category == CategoryFood || category == CategoryAmmunition) {
            item.m_Flags = static_cast<uint8_t>(item.m_Flags | FLG_POISONED);
            Say(L"STR_GAME_MSG_ITEM_POISONED", LMT_INFO);
            usedUp = true;
            return true;
        }
    }
    Say(L"STR_GAME_MSG_NO_EFFECT", LMT_INFO);
    usedUp = true;
    return true;
}
