// The game's built-in functions of CScript: their table (ids 2 to 68, each at the table position
// equal to its id, after Rnd and Chance of the interpreter) and the dispatch by id. Every built-in
// takes all its arguments first, last argument first; the game operations behind most of them
// are CGameplayInterface's.

#include "scripting/CScript.h"

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "items/CItem.h"
#include "items/CItemRef.h"
#include "QVLib/CConsoleManager.h"
#include "QVLib/CSize.h"
#include "game/base/CStringResource.h"
#include "world/BareName.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "script/CScriptException.h"
#include "scripting/CGameplayInterface.h"
#include "world/CGameContext.h"

#include <iostream>

namespace {

struct TBuiltIn {
    const wchar_t* m_Name;
    const wchar_t* m_Signature;
};

// Ids 2 to 68 in order; entry i has the id i + FirstGameBuiltIn.
constexpr TBuiltIn kBuiltIns[] = {
    {L"SetStartLoc", L"snn"},        {L"EquipItem", L"s"},           {L"AddInvItem", L"sn"},
    {L"AddInvItemByAlias", L"s"},    {L"NPCAddInvItem", L"sn"},      {L"CreateDungeonSite", L"nnnsnn"},
    {L"Reveal", L"n"},               {L"LoadTradeProfile", L"sffnnn"}, {L"DefineTradeItem", L"snnn"},
    {L"DefineRandomTradeItem", L"nn"}, {L"DefineBuyCategory", L"n"}, {L"HasHeroItem", L"s"},
    {L"HasHeroSomeItem", L"s"},      {L"NPCIsAlive", L"ss"},         {L"NPCIsPresentInLoc", L"sss"},
    {L"_Test", L"ns"},               {L"NPCAddSpell", L"sn"},        {L"AddGroup", L"s"},
    {L"AddMonsterToGroup", L"ssnns"}, {L"NPCSetGroup", L"sss"},      {L"NPCStartChat", L"ss"},
    {L"Battle", L"sss"},             {L"NPCSetAttitude", L"ssn"},    {L"AddDragon", L"ssnn"},
    {L"NPCAddEnemy", L"ssss"},       {L"NPCMakeHeroEnemy", L"ss"},   {L"IsBattleEnded", L"s"},
    {L"HasGroupWonBattle", L"ss"},   {L"MsgLog", L"sn"},             {L"MsgBox", L"s"},
    {L"AddLocLightEffect", L"snnnn"}, {L"IsPlayerWoman", L""},       {L"EquipAmmo", L"sn"},
    {L"AddCompanion", L"ss"},        {L"NPCFollowHero", L""},        {L"NPCUnfollowHero", L""},
    {L"AddInvItemEx", L"snnnn"},     {L"EquipItemBS", L"sn"},        {L"EquipAmmoBS", L"snn"},
    {L"KillNPC", L"sss"},            {L"NPCSetActivity", L"ssn"},    {L"NPCActivate", L"ss"},
    {L"NPCDeactivate", L"ss"},       {L"GiveItem", L"s"},            {L"TakeItem", L"s"},
    {L"AddObject", L"snnn"},         {L"DeleteObject", L"snn"},      {L"ActivateSpecial", L"snn"},
    {L"DeactivateSpecial", L"snn"},  {L"AddItem", L"ssnn"},          {L"DeleteItem", L"ssnn"},
    {L"DeleteAllItems", L"snn"},     {L"AddMonster", L"ssnn"},       {L"DeleteAllMonsters", L"s"},
    {L"AnyAliveMonster", L"s"},      {L"HeroLearnSkill", L"sn"},     {L"HeroGetSkillLevel", L"s"},
    {L"HeroGetStrength", L""},       {L"HeroGetDexterity", L""},     {L"HeroGetIntelligence", L""},
    {L"HeroGetVitality", L""},       {L"HeroGetAppearance", L""},    {L"DiffSeconds", L""},
    {L"DiffHours", L""},             {L"DiffDays", L""},             {L"DiffMonths", L""},
    {L"DiffYears", L""},
};

constexpr int FirstGameBuiltIn = 2;
constexpr int LastGameBuiltIn = 68;
static_assert(sizeof kBuiltIns / sizeof kBuiltIns[0] == LastGameBuiltIn - FirstGameBuiltIn + 1,
              "one entry per built-in id");

constexpr uint16_t NoItem = 0xFFFF;
constexpr uint16_t NoMonster = 0xFFFE;
constexpr uint16_t CorpseBase = 50000;
constexpr uint8_t AmmoCategory = 22;
constexpr int RandomBlessFlags = 16;

const wchar_t* const kSource = L"K_ScriptBuiltins";

uint16_t Low16(int value)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

CGameContext& Game()
{
    CGameContext* game = GameContext();
    if (!game)
        throw qv::CException(L"No game for the built-in functions", __LINE__, kSource, L"ExecuteFunction", true);
    return *game;
}

CHero& Hero()
{
    CGameContext& game = Game();
    if (!game.m_pHero)
        throw CMissingGamePart(L"no hero", __LINE__, kSource, L"ExecuteFunction");
    return *game.m_pHero;
}

CGameplayInterface& Gameplay()
{
    CGameplayInterface* owned = Game().m_pGameplayInterface;
    if (!owned)
        throw qv::CException(L"No game operations for the built-in functions", __LINE__, kSource, L"ExecuteFunction",
                             true);
    return *owned;
}

CWorld& World()
{
    CGameContext& game = Game();
    if (!game.m_pWorld)
        throw CMissingGamePart(L"no world", __LINE__, kSource, L"ExecuteFunction");
    return *game.m_pWorld;
}

// The text of a string id, or the id itself when the string files lack it.
std::wstring StringText(const std::wstring& id)
{
    CStringResource* strings = Game().m_pStrings;
    return strings ? strings->GetString(id) : id;
}

uint32_t Channel(int value)
{
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

void CScript::RegisterBuiltIns()
{
    for (int id = FirstGameBuiltIn; id <= LastGameBuiltIn; ++id) {
        const TBuiltIn& b = kBuiltIns[id - FirstGameBuiltIn];
        AddFunctionInfo(b.m_Name, id, b.m_Signature, CLASS_OTHER, SPT_NONE, nullptr);
    }
}

uint16_t CScript::ResolveItemName(const std::wstring& name)
{
    const uint16_t type = Game().GetItemByName(name, L"");
    if (type == NoItem)
        Raise(SE_ITEM_UNKNOWN, L"'" + name + L"'", L"ExecuteFunction", __LINE__);
    return type;
}

int CScript::ExecuteFunction(int index)
{
    const int id = index >= 0 && index < static_cast<int>(m_Functions.size()) ? m_Functions[index].m_Id : -1;
    if (id < FirstGameBuiltIn || id > LastGameBuiltIn)
        return CScriptBase::ExecuteFunction(index);
    try {
        return RunGameBuiltIn(index, id);
    } catch (const CMissingGamePart& e) {
        Raise(SE_BUILTIN, m_Functions[index].m_Name + L": this run has " + e.GetShortMessage(), L"ExecuteFunction",
              __LINE__);
    }
}

int CScript::RunGameBuiltIn(int index, int id)
{
    std::stack<std::wstring>& a = m_Args;
    switch (id) {
    case 3:   // EquipItem
    case 39:  // EquipItemBS
    {
        const int flags = id == 39 ? PopIntArg(a) : 0;
        const std::wstring name = PopStrArg(a);
        RunEquipItem(name, id == 3, flags);
        return 0;
    }
    case 34:  // EquipAmmo
    case 40:  // EquipAmmoBS
    {
        const int flags = id == 40 ? PopIntArg(a) : 0;
        const int count = PopIntArg(a);
        const std::wstring name = PopStrArg(a);
        RunEquipAmmo(name, static_cast<uint32_t>(count), id == 34, flags);
        return 0;
    }
    case 4:   // AddInvItem
    case 38:  // AddInvItemEx
    {
        int material = 0, extra = 0, flags = 0;
        if (id == 38) {
            material = PopIntArg(a);
            extra = PopIntArg(a);
            flags = PopIntArg(a);
        }
        const int count = PopIntArg(a);
        const std::wstring name = PopStrArg(a);
        RunAddInvItem(name, count, flags, extra, material);
        return 0;
    }
    case 9: { // LoadTradeProfile
        const int goldMax = PopIntArg(a), goldMin = PopIntArg(a), restock = PopIntArg(a);
        const float sell = PopFloatArg(a), buy = PopFloatArg(a);
        const std::wstring file = PopStrArg(a);
        RunLoadTradeProfile(file, buy, sell, restock, goldMin, goldMax);
        return 0;
    }
    case 10: { // DefineTradeItem
        const int max = PopIntArg(a), min = PopIntArg(a), period = PopIntArg(a);
        TTradeItem entry;
        entry.m_Type = ResolveItemName(PopStrArg(a));
        entry.m_Period = Low16(period);
        entry.m_Min = static_cast<uint32_t>(min);
        entry.m_Max = static_cast<uint32_t>(max);
        m_ExtraData.m_TradeInfo.m_Stock.push_back(entry);
        return 0;
    }
    case 11: { // DefineRandomTradeItem
        const int category = PopIntArg(a), period = PopIntArg(a);
        TTradeItem entry;
        entry.m_Type = TTradeItem::RandomType;
        entry.m_Period = Low16(period);
        entry.m_Max = static_cast<uint32_t>(category);
        m_ExtraData.m_TradeInfo.m_Stock.push_back(entry);
        return 0;
    }
    case 12: // DefineBuyCategory
        m_ExtraData.m_TradeInfo.m_Categories.push_back(Low16(PopIntArg(a)));
        return 0;
    case 6: { // NPCAddInvItem
        const int count = PopIntArg(a);
        RunNPCAddInvItem(PopStrArg(a), count);
        return 0;
    }
    case 18: { // NPCAddSpell
        const int level = PopIntArg(a);
        RunNPCAddSpell(PopStrArg(a), level);
        return 0;
    }
    case 15: { // NPCIsAlive
        const std::wstring description = PopStrArg(a), name = PopStrArg(a);
        return Game().IsNpcAlive(name, description) ? 1 : 0;
    }
    case 21: { // NPCSetGroup
        const std::wstring group = PopStrArg(a), description = PopStrArg(a), name = PopStrArg(a);
        CGameContext& game = Game();
        CMonster* npc = game.FindNPC(name, description, game.m_pCurLoc);
        uint32_t groupId = 0;
        Gameplay().FindGroup(group, groupId);
        npc->AddToGroupAsMember(groupId);
        return 0;
    }
    case 23: { // Battle
        const std::wstring battle = PopStrArg(a), second = PopStrArg(a), first = PopStrArg(a);
        Game().Battle(first, second, battle);
        return 0;
    }
    case 24: { // NPCSetAttitude
        const uint32_t attitude = static_cast<uint32_t>(PopIntArg(a));
        const std::wstring description = PopStrArg(a), name = PopStrArg(a);
        if (attitude > ATT_HOSTILE)
            Raise(SE_BUILTIN, L"attitude" + qv::strf(L", value: %u, expected 0-2", attitude), L"ExecuteFunction",
                  __LINE__);
        Gameplay().NPCChangeAttitude(name, description, static_cast<EAttitude>(attitude));
        return 0;
    }
    case 26: { // NPCAddEnemy
        const std::wstring otherDescription = PopStrArg(a), otherName = PopStrArg(a);
        const std::wstring description = PopStrArg(a), name = PopStrArg(a);
        CGameContext& game = Game();
        CMonster* npc = game.FindNPC(name, description, game.m_pCurLoc);
        CMonster* other = game.FindNPC(otherName, otherDescription, game.m_pCurLoc);
        // The enemy entry is the other NPC's place in the game's list of NPCs.
        npc->AddEnemy(static_cast<CNpc*>(other)->m_NpcIndex);
        return 0;
    }
    case 27: { // NPCMakeHeroEnemy
        const std::wstring description = PopStrArg(a), name = PopStrArg(a);
        CGameContext& game = Game();
        game.FindNPC(name, description, game.m_pCurLoc)->AddEnemy(HERO_MARKER);
        return 0;
    }
    case 28: // IsBattleEnded
        return Game().GetBattleWinner(PopStrArg(a)).empty() ? 0 : 1;
    case 29: { // HasGroupWonBattle
        const std::wstring battle = PopStrArg(a), group = PopStrArg(a);
        const std::wstring winner = Game().GetBattleWinner(battle);
        return !winner.empty() && CVariable::NamesEqual(winner, group) ? 1 : 0;
    }
    case 2: { // SetStartLoc
        const int y = PopIntArg(a), x = PopIntArg(a);
        const std::wstring uid = PopStrArg(a);
        bool entered = false;
        World().Enter(uid, entered, Low16(x), Low16(y));
        if (!entered)
            throw qv::CException(L"Cannot access the location at specified position - " + uid +
                                     qv::strf(L", x=%u, y=%u", static_cast<unsigned>(x), static_cast<unsigned>(y)),
                                 __LINE__, kSource, L"ExecuteFunction", true);
        return 0;
    }
    case 7: { // CreateDungeonSite
        const int y = PopIntArg(a), x = PopIntArg(a);
        const std::wstring name = PopStrArg(a);
        const int levels = PopIntArg(a), height = PopIntArg(a), width = PopIntArg(a);
        const std::wstring& self = m_Functions[index].m_Name;
        if (width < 20 || width % 20 != 0)
            Raise(SE_BUILTIN, self + L": width", L"ExecuteFunction", __LINE__);
        if (height < 15 || height % 15 != 0)
            Raise(SE_BUILTIN, self + L": height", L"ExecuteFunction", __LINE__);
        if (levels < 1 || levels > 1000)
            Raise(SE_BUILTIN, self + L": levels", L"ExecuteFunction", __LINE__);
        World().CreateDungeonSite(qv::CSize(width, height), static_cast<unsigned short>(levels), name,
                                  qv::CPoint(x, y));
        return 0;
    }
    case 8: // Reveal
        PopIntArg(a);
        // A start script may run before the hero is anywhere: then there is nothing to reveal.
        if (CLoc* loc = Game().m_pCurLoc)
            loc->Reveal();
        else
            std::wcout << qv::yellow << L"Warning, no current location to reveal (Reveal)" << qv::eendl;
        return 0;
    case 32: { // AddLocLightEffect
        const int blue = PopIntArg(a), green = PopIntArg(a), red = PopIntArg(a), alpha = PopIntArg(a);
        const std::wstring uid = PopStrArg(a);
        TWorldLocInfo cell;
        if (!World().FindLoc(uid, cell, FLT_UID))
            throw qv::CException(L"Couldn't find location " + uid, __LINE__, kSource, L"ExecuteFunction", true);
        // A cell whose location was never made has nothing to light; the script goes on.
        if (!cell.m_pLoc) {
            std::wcout << qv::yellow << L"Warning, location not loaded - " << uid << L" (AddLocLightEffect)"
                       << qv::eendl;
            return 0;
        }
        const uint32_t colour = Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
        cell.m_pLoc->AddLocEffect(TLocEffect(LET_LIGHT, colour));
        return 0;
    }
    case 30: { // MsgLog
        const int type = PopIntArg(a);
        const std::wstring text = StringText(PopStrArg(a));
        Game().LogMsg(text.c_str(), static_cast<ELogMsgType>(type), false);
        return 0;
    }
    case 31: // MsgBox
        // A message of the story, shown over the game: the important flag is the error box's,
        // which blacks the screen out.
        Game().ImportantMsg(StringText(PopStrArg(a)), false);
        return 0;
    case 33: { // IsPlayerWoman
        const std::vector<THeroInfo>& heroes = Game().m_HeroInfo;
        const uint16_t kind = Hero().m_HeroKind;
        return kind < heroes.size() && heroes[kind].gender != 0 ? 1 : 0;
    }
    case 64: // DiffSeconds
    {
        // A difference beyond the result's range (about 68 game years) stays at its largest value.
        const uint32_t diff = Game().GetLastVisitTimeDiff();
        return diff > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(diff);
    }
    case 65: return static_cast<int>(Game().GetLastVisitTimeDiff() / 3600u);     // DiffHours
    case 66: return static_cast<int>(Game().GetLastVisitTimeDiff() / 43200u);    // DiffDays
    case 67: return static_cast<int>(Game().GetLastVisitTimeDiff() / 1296000u);  // DiffMonths
    case 68: return static_cast<int>(Game().GetLastVisitTimeDiff() / 15552000u); // DiffYears
    case 17: { // _Test
        const size_t count = a.size();
        const std::wstring text = PopStrArg(a);
        const int number = PopIntArg(a);
        std::wcout << L"Args: " << count << std::endl;
        std::wcout << L"Arg 2: " << text << std::endl;
        std::wcout << L"Arg 1: " << number << std::endl;
        return 0;
    }
    case 16: { // NPCIsPresentInLoc
        const std::wstring description = PopStrArg(a), name = PopStrArg(a), uid = PopStrArg(a);
        return Gameplay().IsNPCPresentInLoc(uid, name, description) ? 1 : 0;
    }
    case 19: // AddGroup
        Gameplay().AddGroup(PopStrArg(a));
        return 0;
    case 20: { // AddMonsterToGroup
        const std::wstring group = PopStrArg(a);
        const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
        const std::wstring monster = PopStrArg(a), uid = PopStrArg(a);
        Gameplay().AddMonsterToGroup(uid, monster, x, y, group);
        return 0;
    }
    case 22: { // NPCStartChat
        const std::wstring description = PopStrArg(a), name = PopStrArg(a);
        Gameplay().NPCStartChat(name, description);
        return 0;
    }
    case 25: { // AddDragon
        const int y = PopIntArg(a), x = PopIntArg(a);
        const std::wstring name = PopStrArg(a), uid = PopStrArg(a);
        Gameplay().AddDragon(uid, name, x, y);
        return 0;
    }
    case 35: { // AddCompanion
        const std::wstring description = PopStrArg(a), monster = PopStrArg(a);
        Gameplay().AddCompanion(monster, description);
        return 0;
    }
    case 36: // NPCFollowHero
        Gameplay().FollowHero(this);
        return 0;
    case 37: // NPCUnfollowHero
        Gameplay().UnfollowHero(this);
        return 0;
    case 41: { // KillNPC
        const std::wstring description = PopStrArg(a), name = PopStrArg(a), uid = PopStrArg(a);
        Gameplay().KillNPC(uid, name, description);
        return 0;
    }
    case 42: { // NPCSetActivity
        const uint32_t activity = static_cast<uint32_t>(PopIntArg(a));
        const std::wstring description = PopStrArg(a), name = PopStrArg(a);
        Gameplay().NPCSetActivity(name, description, static_cast<EMonActivity>(activity));
        return 0;
    }
    case 43: // NPCActivate
    case 44: // NPCDeactivate
    {
        const std::wstring description = PopStrArg(a), name = PopStrArg(a);
        Gameplay().NPCActivate(name, description, id == 43);
        return 0;
    }
    case 47: { // AddObject
        const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a)), object = Low16(PopIntArg(a));
        const std::wstring uid = PopStrArg(a);
        Gameplay().AddObject(uid, object, x, y);
        return 0;
    }
    case 48: { // DeleteObject
        const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
        Gameplay().DeleteObject(PopStrArg(a), x, y);
        return 0;
    }
    case 49: // ActivateSpecial
    case 50: // DeactivateSpecial
    {
        const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
        Gameplay().ActivateSpecial(PopStrArg(a), x, y, id == 49);
        return 0;
    }
    case 51: // AddItem
    case 52: // DeleteItem
    case 54: // AddMonster
    {
        const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
        const std::wstring name = PopStrArg(a), uid = PopStrArg(a);
        if (id == 51)
            Gameplay().AddItem(uid, name, x, y);
        else if (id == 52)
            Gameplay().DeleteItem(uid, name, x, y);
        else
            Gameplay().AddMonster(uid, name, x, y);
        return 0;
    }
    case 53: { // DeleteAllItems
        const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
        Gameplay().DeleteAllItems(PopStrArg(a), x, y);
        return 0;
    }
    case 55: // DeleteAllMonsters
        Gameplay().DeleteAllMonsters(PopStrArg(a));
        return 0;
    case 56: // AnyAliveMonster
        return Gameplay().AnyAliveMonsters(PopStrArg(a)) ? 1 : 0;
    case 57: { // HeroLearnSkill
        const int change = PopIntArg(a);
        Gameplay().HeroLearnSkill(PopStrArg(a), change);
        return 0;
    }
    case 58: // HeroGetSkillLevel
        return Gameplay().HeroGetSkillLevel(PopStrArg(a));
    case 59: return static_cast<int>(Gameplay().HeroGetAttr(ATTR_STR));
    case 60: return static_cast<int>(Gameplay().HeroGetAttr(ATTR_DEX));
    case 61: return static_cast<int>(Gameplay().HeroGetAttr(ATTR_INT));
    case 62: return static_cast<int>(Gameplay().HeroGetAttr(ATTR_VIT));
    case 63: return static_cast<int>(Gameplay().HeroGetAttr(ATTR_APP));
    case 5: { // AddInvItemByAlias
        const std::wstring alias = PopStrArg(a);
        if (alias.size() > 2 && qv::begins_with(alias, L"##"))
            Raise(SE_BUILTIN, L"Monster corpses not supported by the AddInvItemByAlias function!", L"ExecuteFunction",
                  __LINE__);
        TQuestItem quest;
        GetItemByAlias(alias, quest);
        AddQuestItemToInventory(quest);
        return 0;
    }
    case 13: { // HasHeroItem
        const std::wstring alias = PopStrArg(a);
        TQuestItem quest;
        GetItemByAlias(alias, quest);
        if (qv::begins_with(alias, L"##"))
            quest.m_Type = CorpseTypeOfAlias(alias);
        return Hero().HasItem(quest) ? 1 : 0;
    }
    case 14: { // HasHeroSomeItem
        const std::wstring alias = PopStrArg(a);
        TQuestItem quest;
        if (alias.size() > 2 && qv::begins_with(alias, L"##")) {
            quest = TQuestItem(CorpseTypeOfAlias(alias));
            quest.m_Condition = 0;
            quest.m_ItemName.clear();
            quest.m_Alias.clear();
        } else {
            GetItemByAlias(alias, quest);
        }
        quest.m_Count = -1;
        return Hero().HasItem(quest) ? 1 : 0;
    }
    case 45: { // GiveItem
        TQuestItem quest;
        GetItemByAlias(PopStrArg(a), quest);
        GiveQuestItem(quest);
        return 0;
    }
    case 46: { // TakeItem
        TQuestItem quest;
        GetItemByAlias(PopStrArg(a), quest);
        TakeQuestItem(quest);
        return 0;
    }
    default:
        Raise(SE_FUNCTION_UNKNOWN, m_Functions[index].m_Name, L"ExecuteFunction", __LINE__);
    }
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
    if (type >= items.size() || items[type].category != AmmoCategory)
        Raise(SE_INVENTORY_FULL, L": FN_EQUIP_AMMO, bad item category, " + name, L"ExecuteFunction", __LINE__);
    const CItem item(type, count, randomBless, flags, 0, static_cast<EMatType>(0));
    if (!Hero().EquipAdd(item))
        Raise(SE_ITEM_NOT_ADDED, L": FN_EQUIP_AMMO, " + name, L"ExecuteFunction", __LINE__);
}

void CScript::RunAddInvItem(const std::wstring& name, int count, int flags, int extra, int material)
{
    const uint16_t type = ResolveItemName(name);
    const CItem item(type, static_cast<uint32_t>(count), flags == RandomBlessFlags, flags,
                     static_cast<uint32_t>(extra), static_cast<EMatType>(static_cast<uint32_t>(material) & 0xFFu));
    if (Hero().InvAdd(item) != CHero::InvAdded)
        Raise(SE_ITEM_NOT_ADDED, L": FN_ADD_INV_ITEM, " + name + qv::strf(L", quantity %li", static_cast<long>(count)),
              L"ExecuteFunction", __LINE__);
}

void CScript::RunLoadTradeProfile(const std::wstring& file, float buy, float sell, int restock, int goldMin,
                                  int goldMax)
{
    // A profile that loads a profile could load itself without end; its name stays inside the
    // scripts' directory.
    if (m_bProfileRun)
        Raise(SE_BUILTIN, L"LoadTradeProfile: not allowed inside a trade profile ('" + file + L"')", L"ExecuteFunction",
              __LINE__);
    if (!IsBareName(file))
        Raise(SE_BUILTIN, L"LoadTradeProfile: invalid profile file name '" + file + L"'", L"ExecuteFunction", __LINE__);
    CScript profile(L"");
    profile.m_bProfileRun = true;
    profile.LoadFile(L"Data/Scripts/" + file);
    profile.Parse();
    TTradeInfo& terms = profile.m_ExtraData.m_TradeInfo;
    TTradeItem gold;
    gold.m_Type = TTradeInfo::GoldType;
    gold.m_Period = TTradeInfo::GoldPeriod;
    gold.m_Min = static_cast<uint32_t>(goldMin);
    gold.m_Max = static_cast<uint32_t>(goldMax);
    terms.m_Stock.push_back(gold);
    if (!profile.IsParsed())
        profile.Raise(SE_RUNTIME, L"script not parsed", L"ExecuteFunction", __LINE__);
    profile.InitExecution();
    profile.CScriptBase::Execute();
    TTradeInfo& own = m_ExtraData.m_TradeInfo;
    for (TTradeInfo* t : {&terms, &own}) {
        t->m_CanTrade = 1;
        t->m_BuyFactor = buy;
        t->m_SellFactor = sell;
        t->m_DailyRestock = static_cast<uint8_t>(static_cast<uint32_t>(restock) & 0xFFu);
        t->m_GoldMin = static_cast<uint32_t>(goldMin);
        t->m_GoldMax = static_cast<uint32_t>(goldMax);
    }
    own.m_Stock = terms.m_Stock;
    own.m_Categories = terms.m_Categories;
}

void CScript::RunNPCAddInvItem(const std::wstring& item, int count)
{
    const uint16_t type = ResolveItemName(item);
    TMonsterInfo* monster = Game().m_pCurrentMonsterType;
    if (!monster)
        Raise(SE_SETUP_ONLY, L"NPCAddInvItem: no current NPC found (bad function usage)", L"ExecuteFunction", __LINE__);
    monster->inventory.emplace_back(type, static_cast<uint32_t>(count));
}

void CScript::RunNPCAddSpell(const std::wstring& spell, int level)
{
    const uint16_t value = Low16(level);
    if (value < 1 || value > 100)
        Raise(SE_BUILTIN, L"spell_level" + qv::strf(L", value: %u, expected 1-100", static_cast<unsigned>(value)),
              L"ExecuteFunction", __LINE__);
    const std::vector<TSpellInfo>& spells = Game().ScriptTables().spells;
    for (size_t i = 0; i < spells.size(); ++i) {
        if (!CVariable::NamesEqual(spells[i].name, spell))
            continue;
        TMonsterInfo* monster = Game().m_pCurrentMonsterType;
        if (!monster)
            Raise(SE_SETUP_ONLY, L"NPCAddSpell: no current NPC found (bad function usage)", L"ExecuteFunction",
                  __LINE__);
        monster->AddSpell(static_cast<uint16_t>(i), value);
        return;
    }
    Raise(SE_SPELL_UNKNOWN, spell, L"ExecuteFunction", __LINE__);
}

void CScript::GiveQuestItem(const TQuestItem& quest)
{
    const uint16_t type = ResolveItemName(quest.m_ItemName);
    // A declared count of -1 means "at least one": giving it hands over one piece.
    const uint32_t count = quest.m_Count == -1 ? 1u : static_cast<uint32_t>(quest.m_Count);
    const CItem item(type, count, 0, 0, 0, 0, 0, 0, 0);
    CHero& hero = Hero();
    if (hero.InvAdd(item) == CHero::InvAdded)
        return;
    if (CLoc* loc = Game().m_pCurLoc)
        loc->AddItem(hero.m_PosX, hero.m_PosY, item);
}

void CScript::TakeQuestItem(const TQuestItem& quest)
{
    CHero& hero = Hero();
    std::vector<CItemRef> carried;
    unsigned held = 0;
    hero.FindInvItem(quest, carried, held);
    hero.TakeItem(quest);
    CLoc* loc = Game().m_pCurLoc;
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
    std::vector<std::pair<uint16_t, uint32_t>> takes; // stack number, pieces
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
    for (const TCommand& c : m_Results.m_Commands)
        if (c.m_Type == CMD_ITEM && CVariable::NamesEqual(c.m_Name, alias)) {
            line = &c;
            break;
        }
    if (!line || line->m_ArgText.empty())
        Raise(SE_CORPSE_ALIAS, alias, L"ExecuteFunction", __LINE__);
    const uint16_t monster = Game().GetMonsterByName(line->m_ArgText);
    if (monster == NoMonster || monster >= 0x10000 - CorpseBase)
        Raise(SE_CORPSE_ALIAS, alias + L" (but alias is OK)", L"ExecuteFunction", __LINE__);
    return static_cast<uint16_t>(CorpseBase + monster);
}
