// The game's built-in functions of CScript as one table: a row per built-in with its name, its argument
// signature and its handler, ids 2 to 68 each at the table position equal to its id (after Rnd and
// Chance of the interpreter), and the dispatch by id. Every built-in takes all its arguments first, last
// argument first; the game operations behind most of them are CGameplayInterface's. The handlers live
// by family: hero and items (ScriptBuiltinsHero.cpp), trade (ScriptBuiltinsTrade.cpp), NPCs and groups
// (ScriptBuiltinsNpc.cpp), the world (ScriptBuiltinsWorld.cpp), messages and time
// (ScriptBuiltinsMessages.cpp).

#include "scripting/CScript.h"

#include "script/CScriptException.h"
#include "scripting/ScriptBuiltinsSupport.h"
#include "world/CGameContext.h"

#include <iterator>

using namespace builtins;

namespace {

// Both bounds are inclusive, so the table needs 68 - 2 + 1 = 67 rows. Smaller ids stay with the
// interpreter, which is why a row's position is its id minus 2.
constexpr int FirstGameBuiltIn = 2;
// A new built-in needs a row at the end of the table and this number raised by one; a row inserted
// in the middle would shift the ids behind it.
constexpr int LastGameBuiltIn = 68;

} // namespace

// Ids 2 to 68 in order; row i has the id i + FirstGameBuiltIn.
const CScript::TBuiltIn CScript::s_BuiltIns[] = {
    {L"SetStartLoc", L"snn", &CScript::BuiltInSetStartLoc}, // 2
    {L"EquipItem", L"s", &CScript::BuiltInEquipItem}, // 3
    {L"AddInvItem", L"sn", &CScript::BuiltInAddInvItem}, // 4
    {L"AddInvItemByAlias", L"s", &CScript::BuiltInAddInvItemByAlias}, // 5
    {L"NPCAddInvItem", L"sn", &CScript::BuiltInNPCAddInvItem}, // 6
    {L"CreateDungeonSite", L"nnnsnn", &CScript::BuiltInCreateDungeonSite}, // 7
    {L"Reveal", L"n", &CScript::BuiltInReveal}, // 8
    {L"LoadTradeProfile", L"sffnnn", &CScript::BuiltInLoadTradeProfile}, // 9
    {L"DefineTradeItem", L"snnn", &CScript::BuiltInDefineTradeItem}, // 10
    {L"DefineRandomTradeItem", L"nn", &CScript::BuiltInDefineRandomTradeItem}, // 11
    {L"DefineBuyCategory", L"n", &CScript::BuiltInDefineBuyCategory}, // 12
    {L"HasHeroItem", L"s", &CScript::BuiltInHasHeroItem}, // 13
    {L"HasHeroSomeItem", L"s", &CScript::BuiltInHasHeroSomeItem}, // 14
    {L"NPCIsAlive", L"ss", &CScript::BuiltInNPCIsAlive}, // 15
    {L"NPCIsPresentInLoc", L"sss", &CScript::BuiltInNPCIsPresentInLoc}, // 16
    {L"_Test", L"ns", &CScript::BuiltInTest}, // 17
    {L"NPCAddSpell", L"sn", &CScript::BuiltInNPCAddSpell}, // 18
    {L"AddGroup", L"s", &CScript::BuiltInAddGroup}, // 19
    {L"AddMonsterToGroup", L"ssnns", &CScript::BuiltInAddMonsterToGroup}, // 20
    {L"NPCSetGroup", L"sss", &CScript::BuiltInNPCSetGroup}, // 21
    {L"NPCStartChat", L"ss", &CScript::BuiltInNPCStartChat}, // 22
    {L"Battle", L"sss", &CScript::BuiltInBattle}, // 23
    {L"NPCSetAttitude", L"ssn", &CScript::BuiltInNPCSetAttitude}, // 24
    {L"AddDragon", L"ssnn", &CScript::BuiltInAddDragon}, // 25
    {L"NPCAddEnemy", L"ssss", &CScript::BuiltInNPCAddEnemy}, // 26
    {L"NPCMakeHeroEnemy", L"ss", &CScript::BuiltInNPCMakeHeroEnemy}, // 27
    {L"IsBattleEnded", L"s", &CScript::BuiltInIsBattleEnded}, // 28
    {L"HasGroupWonBattle", L"ss", &CScript::BuiltInHasGroupWonBattle}, // 29
    {L"MsgLog", L"sn", &CScript::BuiltInMsgLog}, // 30
    {L"MsgBox", L"s", &CScript::BuiltInMsgBox}, // 31
    {L"AddLocLightEffect", L"snnnn", &CScript::BuiltInAddLocLightEffect}, // 32
    {L"IsPlayerWoman", L"", &CScript::BuiltInIsPlayerWoman}, // 33
    {L"EquipAmmo", L"sn", &CScript::BuiltInEquipAmmo}, // 34
    {L"AddCompanion", L"ss", &CScript::BuiltInAddCompanion}, // 35
    {L"NPCFollowHero", L"", &CScript::BuiltInNPCFollowHero}, // 36
    {L"NPCUnfollowHero", L"", &CScript::BuiltInNPCUnfollowHero}, // 37
    {L"AddInvItemEx", L"snnnn", &CScript::BuiltInAddInvItemEx}, // 38
    {L"EquipItemBS", L"sn", &CScript::BuiltInEquipItemBS}, // 39
    {L"EquipAmmoBS", L"snn", &CScript::BuiltInEquipAmmoBS}, // 40
    {L"KillNPC", L"sss", &CScript::BuiltInKillNPC}, // 41
    {L"NPCSetActivity", L"ssn", &CScript::BuiltInNPCSetActivity}, // 42
    {L"NPCActivate", L"ss", &CScript::BuiltInNPCActivate}, // 43
    {L"NPCDeactivate", L"ss", &CScript::BuiltInNPCDeactivate}, // 44
    {L"GiveItem", L"s", &CScript::BuiltInGiveItem}, // 45
    {L"TakeItem", L"s", &CScript::BuiltInTakeItem}, // 46
    {L"AddObject", L"snnn", &CScript::BuiltInAddObject}, // 47
    {L"DeleteObject", L"snn", &CScript::BuiltInDeleteObject}, // 48
    {L"ActivateSpecial", L"snn", &CScript::BuiltInActivateSpecial}, // 49
    {L"DeactivateSpecial", L"snn", &CScript::BuiltInDeactivateSpecial}, // 50
    {L"AddItem", L"ssnn", &CScript::BuiltInAddItem}, // 51
    {L"DeleteItem", L"ssnn", &CScript::BuiltInDeleteItem}, // 52
    {L"DeleteAllItems", L"snn", &CScript::BuiltInDeleteAllItems}, // 53
    {L"AddMonster", L"ssnn", &CScript::BuiltInAddMonster}, // 54
    {L"DeleteAllMonsters", L"s", &CScript::BuiltInDeleteAllMonsters}, // 55
    {L"AnyAliveMonster", L"s", &CScript::BuiltInAnyAliveMonster}, // 56
    {L"HeroLearnSkill", L"sn", &CScript::BuiltInHeroLearnSkill}, // 57
    {L"HeroGetSkillLevel", L"s", &CScript::BuiltInHeroGetSkillLevel}, // 58
    {L"HeroGetStrength", L"", &CScript::BuiltInHeroGetStrength}, // 59
    {L"HeroGetDexterity", L"", &CScript::BuiltInHeroGetDexterity}, // 60
    {L"HeroGetIntelligence", L"", &CScript::BuiltInHeroGetIntelligence}, // 61
    {L"HeroGetVitality", L"", &CScript::BuiltInHeroGetVitality}, // 62
    {L"HeroGetAppearance", L"", &CScript::BuiltInHeroGetAppearance}, // 63
    {L"DiffSeconds", L"", &CScript::BuiltInDiffSeconds}, // 64
    {L"DiffHours", L"", &CScript::BuiltInDiffHours}, // 65
    {L"DiffDays", L"", &CScript::BuiltInDiffDays}, // 66
    {L"DiffMonths", L"", &CScript::BuiltInDiffMonths}, // 67
    {L"DiffYears", L"", &CScript::BuiltInDiffYears}, // 68
};

// The id comes from the row's position and is not stored in the row. For the place in m_Functions
// to equal the id, the interpreter's two functions, and nothing else, have to be there already
// when this runs.
void CScript::RegisterBuiltIns()
{
    // Counts rows and nothing more: a forgotten or extra row stops the build, while two swapped
    // rows still compile and exchange their ids.
    static_assert(std::size(s_BuiltIns) == LastGameBuiltIn - FirstGameBuiltIn + 1, "one row per built-in id");
    for (int id = FirstGameBuiltIn; id <= LastGameBuiltIn; ++id) {
        // For example, id 45 reads row 43, which is GiveItem.
        const TBuiltIn& b = s_BuiltIns[id - FirstGameBuiltIn];
        // The signature has one letter per argument in script order: "sn" of AddInvItem is a
        // string, then a number. It must agree with the handler's pops, which run the other way.
        AddFunctionInfo(b.m_Name, id, b.m_Signature, CLASS_OTHER, SPT_NONE, nullptr);
    }
}

// Turns NoItem into an exception, so callers need not test for it. A name made of "#" and a number
// can still give a type past the end of the item table, so code that indexes the table checks the
// range itself.
uint16_t CScript::ResolveItemName(const std::wstring& name)
{
    const uint16_t type = Game().GetItemByName(name, L"");
    if (type == NoItem)
        Raise(SE_ITEM_UNKNOWN, L"'" + name + L"'", L"ExecuteFunction", __LINE__);
    return type;
}

// index is a place in m_Functions, not an id: the entry found there supplies the id, and the id
// picks the row. The handler's result is returned unchanged.
int CScript::ExecuteFunction(int index)
{
    // A position outside the list gives -1, which fails the range test below, so a bad index goes
    // to the interpreter without being used to read the list here.
    const int id = index >= 0 && index < static_cast<int>(m_Functions.size()) ? m_Functions[index].m_Id : -1;
    if (id < FirstGameBuiltIn || id > LastGameBuiltIn)
        return CScriptBase::ExecuteFunction(index);
    const TBuiltIn& row = s_BuiltIns[id - FirstGameBuiltIn];
    // Calling through a null member pointer is undefined behaviour, so a row without a handler is
    // reported as an unknown function.
    if (!row.m_Run)
        Raise(SE_FUNCTION_UNKNOWN, m_Functions[index].m_Name, L"ExecuteFunction", __LINE__);
    try {
        // The handler works on the argument stack itself, not on a copy, and has to pop as many
        // values as its signature has letters; leftovers would stay on the stack.
        return (this->*row.m_Run)(m_Args, index, id);
    } catch (const CMissingGamePart& e) {
        // Keeps the rule that failures reach the caller as a CScriptException. The short message
        // finishes the sentence, so for GiveItem it has to read well after "GiveItem: this run has
        // ".
        Raise(SE_BUILTIN, m_Functions[index].m_Name + L": this run has " + e.GetShortMessage(), L"ExecuteFunction",
              __LINE__);
    }
}
