/*
 * Carries out script calls that concern NPCs, monsters, groups and battles. The handlers that take
 * arguments pop them from a stack of strings, the script's last argument first, then pass them to
 * Gameplay(), to Game() or to an NPC looked up in the current location. They return 1 or 0 for a
 * question and 0 for an order. The two Run methods at the end change a monster type instead of a
 * living NPC: they work on Game().m_pCurrentMonsterType, which must be set before a script calls
 * them, and they raise without it.
 */
#include "scripting/CScript.h"

#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "script/CScriptException.h"
#include "scripting/CGameplayInterface.h"
#include "scripting/ScriptBuiltinsSupport.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

// The game built-ins of NPCs and groups: the set-up of an NPC type, attitudes, enemies, activity,
// following the hero, companions, groups and battles.

using namespace builtins;

int CScript::BuiltInNPCAddInvItem(std::stack<std::wstring>& a, int, int)
{
    // The count gets a statement of its own because C++ leaves open the order in which call
    // arguments are evaluated; two pops inside one call could swap item and count.
    const int count = PopIntArg(a);
    RunNPCAddInvItem(PopStrArg(a), count);
    return 0;
}

int CScript::BuiltInNPCIsAlive(std::stack<std::wstring>& a, int, int)
{
    // Variables in one declaration are initialised from left to right, so the description, given
    // last by the script, leaves the stack before the name. Reordering them would swap the two.
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    return Game().IsNpcAlive(name, description) ? 1 : 0;
}

int CScript::BuiltInNPCIsPresentInLoc(std::stack<std::wstring>& a, int, int)
{
    const std::wstring description = PopStrArg(a), name = PopStrArg(a), uid = PopStrArg(a);
    return Gameplay().IsNPCPresentInLoc(uid, name, description) ? 1 : 0;
}

int CScript::BuiltInNPCAddSpell(std::stack<std::wstring>& a, int, int)
{
    const int level = PopIntArg(a);
    RunNPCAddSpell(PopStrArg(a), level);
    return 0;
}

int CScript::BuiltInAddGroup(std::stack<std::wstring>& a, int, int)
{
    Gameplay().AddGroup(PopStrArg(a));
    return 0;
}

int CScript::BuiltInAddMonsterToGroup(std::stack<std::wstring>& a, int, int)
{
    const std::wstring group = PopStrArg(a);
    // The script gives uid, monster, x, y and group, and the pops take them backwards. Coordinates
    // keep their low 16 bits to fit the parameters of AddMonsterToGroup.
    const uint16_t y = Low16(PopIntArg(a)), x = Low16(PopIntArg(a));
    const std::wstring monster = PopStrArg(a), uid = PopStrArg(a);
    Gameplay().AddMonsterToGroup(uid, monster, x, y, group);
    return 0;
}

int CScript::BuiltInNPCSetGroup(std::stack<std::wstring>& a, int, int)
{
    const std::wstring group = PopStrArg(a), description = PopStrArg(a), name = PopStrArg(a);
    CGameContext& game = Game();
    CMonster* npc = game.FindNPC(name, description, game.m_pCurLoc);
    uint32_t groupId = 0;
    // FindGroup fills groupId from the group's name, since AddToGroupAsMember takes the number.
    Gameplay().FindGroup(group, groupId);
    npc->AddToGroupAsMember(groupId);
    return 0;
}

int CScript::BuiltInNPCStartChat(std::stack<std::wstring>& a, int, int)
{
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    Gameplay().NPCStartChat(name, description);
    return 0;
}

int CScript::BuiltInBattle(std::stack<std::wstring>& a, int, int)
{
    const std::wstring battle = PopStrArg(a), second = PopStrArg(a), first = PopStrArg(a);
    Game().Battle(first, second, battle);
    return 0;
}

int CScript::BuiltInNPCSetAttitude(std::stack<std::wstring>& a, int, int)
{
    // The cast to unsigned lets one comparison refuse both ends: -1 becomes 4294967295 and fails
    // the test just as 3 does.
    const uint32_t attitude = static_cast<uint32_t>(PopIntArg(a));
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    if (attitude > ATT_HOSTILE)
        Raise(SE_BUILTIN, L"attitude" + qv::strf(L", value: %u, expected 0-2", attitude), L"ExecuteFunction",
              __LINE__);
    Gameplay().NPCChangeAttitude(name, description, static_cast<EAttitude>(attitude));
    return 0;
}

int CScript::BuiltInAddDragon(std::stack<std::wstring>& a, int, int)
{
    // Here x and y stay int, where AddMonsterToGroup gets them cut to 16 bits.
    const int y = PopIntArg(a), x = PopIntArg(a);
    const std::wstring name = PopStrArg(a), uid = PopStrArg(a);
    Gameplay().AddDragon(uid, name, x, y);
    return 0;
}

int CScript::BuiltInNPCAddEnemy(std::stack<std::wstring>& a, int, int)
{
    // The enemy's pair is given last and so comes off first. With these two lines exchanged, the
    // other NPC would gain the enemy entry.
    const std::wstring otherDescription = PopStrArg(a), otherName = PopStrArg(a);
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    CGameContext& game = Game();
    CMonster* npc = game.FindNPC(name, description, game.m_pCurLoc);
    CMonster* other = game.FindNPC(otherName, otherDescription, game.m_pCurLoc);
    // The enemy entry is the other NPC's place in the game's list of NPCs.
    npc->AddEnemy(static_cast<CNpc*>(other)->m_NpcIndex);
    return 0;
}

int CScript::BuiltInNPCMakeHeroEnemy(std::stack<std::wstring>& a, int, int)
{
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    CGameContext& game = Game();
    // HERO_MARKER goes where BuiltInNPCAddEnemy passes an m_NpcIndex, so hero and NPCs share one
    // way of recording enemies.
    game.FindNPC(name, description, game.m_pCurLoc)->AddEnemy(HERO_MARKER);
    return 0;
}

int CScript::BuiltInIsBattleEnded(std::stack<std::wstring>& a, int, int)
{
    // An empty winner name stands for a battle that is still undecided.
    return Game().GetBattleWinner(PopStrArg(a)).empty() ? 0 : 1;
}

int CScript::BuiltInHasGroupWonBattle(std::stack<std::wstring>& a, int, int)
{
    const std::wstring battle = PopStrArg(a), group = PopStrArg(a);
    const std::wstring winner = Game().GetBattleWinner(battle);
    // The empty test keeps an undecided battle from being compared with the group name at all, so
    // an empty group name cannot pass for a winner.
    return !winner.empty() && CVariable::NamesEqual(winner, group) ? 1 : 0;
}

int CScript::BuiltInAddCompanion(std::stack<std::wstring>& a, int, int)
{
    const std::wstring description = PopStrArg(a), monster = PopStrArg(a);
    Gameplay().AddCompanion(monster, description);
    return 0;
}

int CScript::BuiltInNPCFollowHero(std::stack<std::wstring>&, int, int)
{
    Gameplay().FollowHero(this);
    return 0;
}

int CScript::BuiltInNPCUnfollowHero(std::stack<std::wstring>&, int, int)
{
    Gameplay().UnfollowHero(this);
    return 0;
}

int CScript::BuiltInKillNPC(std::stack<std::wstring>& a, int, int)
{
    const std::wstring description = PopStrArg(a), name = PopStrArg(a), uid = PopStrArg(a);
    Gameplay().KillNPC(uid, name, description);
    return 0;
}

int CScript::BuiltInNPCSetActivity(std::stack<std::wstring>& a, int, int)
{
    const uint32_t activity = static_cast<uint32_t>(PopIntArg(a));
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    Gameplay().NPCSetActivity(name, description, static_cast<EMonActivity>(activity));
    return 0;
}

int CScript::BuiltInNPCActivate(std::stack<std::wstring>& a, int, int)
{
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    Gameplay().NPCActivate(name, description, true);
    return 0;
}

int CScript::BuiltInNPCDeactivate(std::stack<std::wstring>& a, int, int)
{
    const std::wstring description = PopStrArg(a), name = PopStrArg(a);
    Gameplay().NPCActivate(name, description, false);
    return 0;
}

// Appends one inventory entry per call: naming the same item twice gives two entries, not one with
// a larger count. The item name is resolved first, so an unknown name is dealt with before the
// test for a current monster type.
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
    // The level is cut to 16 bits before the range test, so -1 turns into 65535 and is refused.
    const uint16_t value = Low16(level);
    if (value < 1 || value > 100)
        Raise(SE_BUILTIN, L"spell_level" + qv::strf(L", value: %u, expected 1-100", static_cast<unsigned>(value)),
              L"ExecuteFunction", __LINE__);
    const std::vector<TSpellInfo>& spells = Game().ScriptTables().spells;
    // The spell's position in the table is the number stored with the monster, so the table's
    // order matters. The first matching name wins, and the monster type is looked at only after a
    // match.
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
    // Reached only when no table entry has the name, as a match returns from inside the loop.
    Raise(SE_SPELL_UNKNOWN, spell, L"ExecuteFunction", __LINE__);
}
