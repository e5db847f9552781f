/*
 * Carries out the script calls that equip the hero, change or test what he carries, and read or
 * change his skills and attributes. Handlers pop their arguments from the stack and then use the
 * hero directly, call a shared Run or quest-item method, or go through the gameplay interface.
 * Item names and aliases are resolved before the hero is touched, so an unknown one raises while
 * nothing has changed yet. An item that finds no place raises too, except in GiveQuestItem, which
 * turns to the hero's cell.
 */
#include "scripting/CScript.h"

#include "creatures/CHero.h"
#include "items/CItem.h"
#include "items/CItemRef.h"
#include "script/CScriptException.h"
#include "scripting/CGameplayInterface.h"
#include "scripting/ScriptBuiltinsSupport.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

// The game built-ins of the hero and his items: equipping, the inventory, quest items by alias, the
// sex of the player and the skills and attributes.

using namespace builtins;

// EquipItem blesses or curses at random; EquipItemBS takes the flags as given.
int CScript::BuiltInEquipItem(std::stack<std::wstring>& a, int, int)
{
    const std::wstring name = PopStrArg(a);
    RunEquipItem(name, true, 0);
    return 0;
}

int CScript::BuiltInEquipItemBS(std::stack<std::wstring>& a, int, int)
{
    // The script passes the name first and the flags second, so the flags lie on top of the stack
    // and must be popped first.
    const int flags = PopIntArg(a);
    const std::wstring name = PopStrArg(a);
    RunEquipItem(name, false, flags);
    return 0;
}

int CScript::BuiltInAddInvItem(std::stack<std::wstring>& a, int, int)
{
    const int count = PopIntArg(a);
    const std::wstring name = PopStrArg(a);
    RunAddInvItem(name, count, 0, 0, 0);
    return 0;
}

int CScript::BuiltInAddInvItemEx(std::stack<std::wstring>& a, int, int)
{
    const int material = PopIntArg(a);
    const int extra = PopIntArg(a);
    const int flags = PopIntArg(a);
    const int count = PopIntArg(a);
    const std::wstring name = PopStrArg(a);
    RunAddInvItem(name, count, flags, extra, material);
    return 0;
}

int CScript::BuiltInAddInvItemByAlias(std::stack<std::wstring>& a, int, int)
{
    const std::wstring alias = PopStrArg(a);
    // Corpse aliases are refused before the lookup, so this message appears even when the alias is
    // unknown. "##" alone has two characters and goes on to the lookup.
    if (alias.size() > 2 && qv::begins_with(alias, L"##"))
        Raise(SE_BUILTIN, L"Monster corpses not supported by the AddInvItemByAlias function!", L"ExecuteFunction",
              __LINE__);
    TQuestItem quest;
    GetItemByAlias(alias, quest);
    AddQuestItemToInventory(quest);
    return 0;
}

int CScript::BuiltInHasHeroItem(std::stack<std::wstring>& a, int, int)
{
    const std::wstring alias = PopStrArg(a);
    TQuestItem quest;
    GetItemByAlias(alias, quest);
    // The lookup above also accepts an alias from the global declarations, but the corpse type is
    // searched in this script's own item lines. The declared count and condition stay in force;
    // just the type is replaced.
    if (qv::begins_with(alias, L"##"))
        quest.m_Type = CorpseTypeOfAlias(alias);
    return Hero().HasItem(quest) ? 1 : 0;
}

int CScript::BuiltInHasHeroSomeItem(std::stack<std::wstring>& a, int, int)
{
    const std::wstring alias = PopStrArg(a);
    TQuestItem quest;
    if (alias.size() > 2 && qv::begins_with(alias, L"##")) {
        // The corpse is described by its type alone: the condition and names of the item line take
        // no part in the test.
        quest = TQuestItem(CorpseTypeOfAlias(alias));
        quest.m_Condition = 0;
        quest.m_ItemName.clear();
        quest.m_Alias.clear();
    } else {
        GetItemByAlias(alias, quest);
    }
    // -1 stands for "at least one", so an item line that declares 5 pieces no longer demands five.
    quest.m_Count = -1;
    return Hero().HasItem(quest) ? 1 : 0;
}

int CScript::BuiltInIsPlayerWoman(std::stack<std::wstring>&, int, int)
{
    const std::vector<THeroInfo>& heroes = Game().m_HeroInfo;
    const uint16_t kind = Hero().m_HeroKind;
    // The range test comes first, so a hero kind without an entry answers 0 and is not used as an
    // index.
    return kind < heroes.size() && heroes[kind].gender != 0 ? 1 : 0;
}

// EquipAmmo blesses or curses at random; EquipAmmoBS takes the flags as given.
int CScript::BuiltInEquipAmmo(std::stack<std::wstring>& a, int, int)
{
    const int count = PopIntArg(a);
    const std::wstring name = PopStrArg(a);
    RunEquipAmmo(name, static_cast<uint32_t>(count), true, 0);
    return 0;
}

int CScript::BuiltInEquipAmmoBS(std::stack<std::wstring>& a, int, int)
{
    const int flags = PopIntArg(a);
    const int count = PopIntArg(a);
    const std::wstring name = PopStrArg(a);
    RunEquipAmmo(name, static_cast<uint32_t>(count), false, flags);
    return 0;
}

int CScript::BuiltInGiveItem(std::stack<std::wstring>& a, int, int)
{
    TQuestItem quest;
    GetItemByAlias(PopStrArg(a), quest);
    GiveQuestItem(quest);
    return 0;
}

int CScript::BuiltInTakeItem(std::stack<std::wstring>& a, int, int)
{
    TQuestItem quest;
    GetItemByAlias(PopStrArg(a), quest);
    TakeQuestItem(quest);
    return 0;
}

int CScript::BuiltInHeroLearnSkill(std::stack<std::wstring>& a, int, int)
{
    // Popped in a statement of its own because C++ does not fix the order in which call arguments
    // are evaluated; two pops inside the call could swap the name and the number.
    const int change = PopIntArg(a);
    Gameplay().HeroLearnSkill(PopStrArg(a), change);
    return 0;
}

int CScript::BuiltInHeroGetSkillLevel(std::stack<std::wstring>& a, int, int)
{
    return Gameplay().HeroGetSkillLevel(PopStrArg(a));
}

int CScript::BuiltInHeroGetStrength(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Gameplay().HeroGetAttr(ATTR_STR));
}

int CScript::BuiltInHeroGetDexterity(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Gameplay().HeroGetAttr(ATTR_DEX));
}

int CScript::BuiltInHeroGetIntelligence(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Gameplay().HeroGetAttr(ATTR_INT));
}

int CScript::BuiltInHeroGetVitality(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Gameplay().HeroGetAttr(ATTR_VIT));
}

int CScript::BuiltInHeroGetAppearance(std::stack<std::wstring>&, int, int)
{
    return static_cast<int>(Gameplay().HeroGetAttr(ATTR_APP));
}

void CScript::RunEquipItem(const std::wstring& name, bool randomBless, int flags)
{
    const uint16_t type = ResolveItemName(name);
    const CItem item(type, 1, randomBless, flags, 0, static_cast<EMatType>(0));
    if (!Hero().EquipAdd(item))
        Raise(SE_ITEM_NOT_ADDED, L": FN_EQUIP_ITEM, item = '" + name + L"'", L"ExecuteFunction", __LINE__);
}

void CScript::RunEquipAmmo(const std::wstring& name, uint32_t count, bool randomBless, int flags)
{
    const uint16_t type = ResolveItemName(name);
    const std::vector<TItemInfo>& items = Game().m_Info.items;
    // The range test guards the table access after it, since a "#" name can give a number that the
    // table does not hold.
    if (type >= items.size() || items[type].category != AmmoCategory)
        Raise(SE_INVENTORY_FULL, L": FN_EQUIP_AMMO, bad item category, " + name, L"ExecuteFunction", __LINE__);
    const CItem item(type, count, randomBless, flags, 0, static_cast<EMatType>(0));
    if (!Hero().EquipAdd(item))
        Raise(SE_ITEM_NOT_ADDED, L": FN_EQUIP_AMMO, " + name, L"ExecuteFunction", __LINE__);
}

void CScript::RunAddInvItem(const std::wstring& name, int count, int flags, int extra, int material)
{
    const uint16_t type = ResolveItemName(name);
    // A flags value equal to RandomBlessFlags switches the random blessing on and is still passed
    // along as flags. The material keeps its low byte, so 258 becomes 2.
    const CItem item(type, static_cast<uint32_t>(count), flags == RandomBlessFlags, flags,
                     static_cast<uint32_t>(extra), static_cast<EMatType>(static_cast<uint32_t>(material) & 0xFFu));
    // InvAdd returns a code and not a bool, so it is compared with InvAdded. A refused item raises
    // here and is not laid on the floor.
    if (Hero().InvAdd(item) != CHero::InvAdded)
        Raise(SE_ITEM_NOT_ADDED, L": FN_ADD_INV_ITEM, " + name + qv::strf(L", quantity %li", static_cast<long>(count)),
              L"ExecuteFunction", __LINE__);
}

void CScript::GiveQuestItem(const TQuestItem& quest)
{
    // The type comes from the item name, not from the quest item's m_Type as in
    // AddQuestItemToInventory.
    const uint16_t type = ResolveItemName(quest.m_ItemName);
    // A declared count of -1 means "at least one": giving it hands over one piece.
    const uint32_t count = quest.m_Count == -1 ? 1u : static_cast<uint32_t>(quest.m_Count);
    const CItem item(type, count, 0, 0, 0, 0, 0, 0, 0);
    CHero& hero = Hero();
    if (hero.InvAdd(item) == CHero::InvAdded)
        return;
    // A refusal by the inventory is no error here. Without a current location there is no cell to
    // put the item on, and the method just ends.
    if (CLoc* loc = Game().m_pCurLoc)
        loc->AddItem(hero.m_PosX, hero.m_PosY, item);
}

void CScript::TakeQuestItem(const TQuestItem& quest)
{
    CHero& hero = Hero();
    std::vector<CItemRef> carried;
    unsigned held = 0;
    // The pieces held must be counted before TakeItem removes them; afterwards the shortfall could
    // no longer be worked out.
    hero.FindInvItem(quest, carried, held);
    hero.TakeItem(quest);
    CLoc* loc = Game().m_pCurLoc;
    // The cell is read further down, so a hero outside the map ends the method here, after his own
    // pieces have been taken.
    if (!loc || hero.m_PosX >= loc->m_Width || hero.m_PosY >= loc->m_Height)
        return;
    const bool anyCount = quest.m_Count == -1;
    if (anyCount ? held > 0 : held >= static_cast<uint32_t>(quest.m_Count))
        return;
    // The rest comes from the floor stacks that HasHeroItem counts, in their order.
    uint32_t missing = anyCount ? 0xFFFFFFFFu : static_cast<uint32_t>(quest.m_Count) - held;
    std::vector<CItemRef> floor;
    uint32_t onFloor = 0;
    loc->FindItem(hero.m_PosX, hero.m_PosY, quest, floor, onFloor);
    // The removals are gathered first because the references found hold stack numbers of the cell,
    // which removing a stack can shift.
    std::vector<std::pair<uint16_t, uint32_t>> takes; // stack number, pieces
    // With 5 wanted and 3 held, 2 are missing; floor stacks of 1 and 4 then give up 1 piece each,
    // and the loop stops at zero. For a count of -1 the first stack is marked for complete removal
    // and missing drops to 0 at once.
    for (const CItemRef& ref : floor) {
        if (missing == 0)
            break;
        const uint32_t stack = loc->m_ItemMap.At(hero.m_PosX, hero.m_PosY)[ref.m_Index].m_Count;
        const uint32_t n = anyCount ? 0xFFFFFFFFu : std::min(stack, missing);
        takes.emplace_back(static_cast<uint16_t>(ref.m_Index), n);
        missing = anyCount ? 0 : missing - std::min(stack, missing);
    }
    // From the last stack back, so that the stack numbers still to use stay valid.
    for (auto it = takes.rbegin(); it != takes.rend(); ++it)
        loc->RemoveItem(hero.m_PosX, hero.m_PosY, it->first, it->second);
}

void CScript::AddQuestItemToInventory(const TQuestItem& quest)
{
    const uint32_t count = quest.m_Count == -1 ? 1u : static_cast<uint32_t>(quest.m_Count);
    if (Hero().InvAdd(CItem(quest.m_Type, count, 0, 0, 0, 0, 0, 0, 0)) != CHero::InvAdded)
        Raise(SE_INVENTORY_FULL, L"FN_ADD_INV_ITEM_BY_ALIAS, " + quest.m_Alias, L"ExecuteFunction", __LINE__);
}

uint16_t CScript::CorpseTypeOfAlias(const std::wstring& alias)
{
    const TCommand* line = nullptr;
    // The first item line with the alias wins, even if its name is empty and a later line has one.
    for (const TCommand& c : m_Results.m_Commands)
        if (c.m_Type == CMD_ITEM && CVariable::NamesEqual(c.m_Name, alias)) {
            line = &c;
            break;
        }
    if (!line || line->m_ArgText.empty())
        Raise(SE_CORPSE_ALIAS, alias, L"ExecuteFunction", __LINE__);
    const uint16_t monster = Game().GetMonsterByName(line->m_ArgText);
    // With a base of 50000 the largest monster type that fits is 15535, giving 65535; 15536 would
    // wrap to item type 0 in 16 bits. Monster type 12 gives 50012.
    if (monster == NoMonster || monster >= 0x10000 - CorpseBase)
        Raise(SE_CORPSE_ALIAS, alias + L" (but alias is OK)", L"ExecuteFunction", __LINE__);
    return static_cast<uint16_t>(CorpseBase + monster);
}
