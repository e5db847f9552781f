/*
 * Carries out script commands on the installed game. Game, World and Hero reach its parts and
 * throw when one is absent; FindCell and FindLoc turn a UID into a world cell or a location, and
 * the operations then change that location's maps, items or creatures. Where FindLoc gives null
 * the operation does nothing, except AnyAliveMonsters, which answers true. Operations without a
 * UID work on the current location, the hero or the list of groups.
 */
#include "scripting/CGameplayInterface.h"

#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/base/EWindowID.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCells.h"

namespace {

constexpr uint16_t NpcFamily = 255;
constexpr uint8_t DragonFlag = 0x2;

// Being [[noreturn]], it can stand as the last statement of functions with a result, such as
// FindSkill, without a return after it.
[[noreturn]] void Fail(const std::wstring& text, const wchar_t* function)
{
    throw qv::CException(text, __LINE__, L"GameplayInterface", function, true);
}

CGameContext& Game()
{
    CGameContext* game = GameContext();
    if (!game)
        Fail(L"No game", L"Game");
    return *game;
}

CWorld& World()
{
    CGameContext& game = Game();
    // A missing world has its own exception type, as a missing hero does below, so that a caller
    // can tell it from the failures raised through Fail.
    if (!game.m_pWorld)
        throw CMissingGamePart(L"no world", __LINE__, L"GameplayInterface", L"World");
    return *game.m_pWorld;
}

CHero& Hero()
{
    CGameContext& game = Game();
    if (!game.m_pHero)
        throw CMissingGamePart(L"no hero", __LINE__, L"GameplayInterface", L"Hero");
    return *game.m_pHero;
}

// The world cell with the UID; null when none.
TWorldLocInfo* FindCell(const std::wstring& uid)
{
    CWorld& world = World();
    qv::CPoint at;
    if (!world.FindLoc(uid, at, FLT_UID))
        return nullptr;
    // The address is that of the world's own cell, not of a copy, so changes through it reach the
    // world and the caller must not delete it.
    return &world.m_Cells.At(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
}

// Compares the entry of the creature's type, not the creature itself: m_MonType indexes the game's
// monster table, and an index past the table's end counts as no match.
bool IsNpcOfType(const CMonster* creature, const std::wstring& name, const std::wstring& description)
{
    if (!creature || creature->Class() != CLASS_NPC)
        return false;
    const std::vector<TMonsterInfo>& types = Game().m_Info.monsters;
    if (creature->m_MonType >= types.size())
        return false;
    const TMonsterInfo& type = types[creature->m_MonType];
    return qv::equals(type.name, name, false) && qv::equals(type.description, description, false);
}

// Recognises the NPC by the address of its script object, so two NPCs running the same script file
// stay distinct. A null script or no current location gives null.
CNpc* NpcOwning(const CScriptBase* script)
{
    CLoc* loc = Game().m_pCurLoc;
    if (!loc || !script)
        return nullptr;
    // The class test has to stand before the cast, because only a CNpc may be read through
    // GetScript here.
    for (CMonster* creature : loc->m_Monsters)
        if (creature && creature->Class() == CLASS_NPC && &static_cast<CNpc*>(creature)->GetScript() == script)
            return static_cast<CNpc*>(creature);
    return nullptr;
}

} // namespace

CLoc* CGameplayInterface::FindLoc(const std::wstring& uid)
{
    CGameContext& game = Game();
    CLoc* current = game.m_pCurLoc;
    // Trying the current location first saves the world search; when it has no world cell
    // attached, the search below decides.
    if (current && current->m_pWorldLoc && qv::equals(current->m_pWorldLoc->m_UID, uid, false)) {
        current->Preload(false);
        return current;
    }
    TWorldLocInfo* cell = FindCell(uid);
    if (!cell)
        Fail(L"Cannot find location, UID = " + uid, L"FindLoc");
    // A cell without a location object is no error, unlike an unknown UID, so callers must test
    // the result for null.
    CLoc* loc = cell->m_pLoc;
    if (loc)
        loc->Preload(false);
    return loc;
}

uint16_t CGameplayInterface::FindSkill(const std::wstring& name)
{
    const CGameContext& game = Game();
    // Ids are tried upwards from 1, so the lowest id wins if two names agree. The names compared
    // are those GetSkillName gives under the m_bScriptLangDiffers setting.
    for (uint16_t id = 1; id <= LastNamedSkill; ++id)
        if (qv::equals(game.GetSkillName(id, game.m_bScriptLangDiffers), name, false))
            return id;
    Fail(L"Cannot find skill " + name, L"FindSkill");
}

int CGameplayInterface::NPCStartChat(const std::wstring& name, const std::wstring& description)
{
    CGameContext& game = Game();
    // Without a current location the search is skipped and the call ends in the same error as an
    // unknown NPC.
    if (game.m_pCurLoc)
        for (CMonster* creature : game.m_pCurLoc->m_Monsters)
            if (IsNpcOfType(creature, name, description))
                return game.ShowGameWindow(WND_DIALOG, static_cast<int>(creature->m_ID), nullptr);
    Fail(L"Cannot find NPC " + name + L" (" + description + L")", L"NPCStartChat");
}

void CGameplayInterface::KillNPC(const std::wstring& uid, const std::wstring& name, const std::wstring& description)
{
    CLoc* loc = FindLoc(uid);
    if (!loc)
        return;
    CMonster* npc = Game().FindNPC(name, description, loc);
    // The loss equals the hit points the NPC has left, 40 if it has 40, so death comes about
    // through LoseHP and not by removing the creature here.
    npc->LoseHP(npc->m_HP, nullptr, loc);
}

CMonster* CGameplayInterface::NPCSetActivity(const std::wstring& name, const std::wstring& description,
                                             EMonActivity activity)
{
    CMonster* npc = Game().FindNPC(name, description, Game().m_pCurLoc);
    npc->m_Activity = activity;
    return npc;
}

void CGameplayInterface::NPCActivate(const std::wstring& name, const std::wstring& description, bool active)
{
    CGameContext& game = Game();
    CMonster* npc = game.FindNPC(name, description, game.m_pCurLoc);
    // ActivateNPC is given a monster type and not a creature; the NPC found above only supplies
    // that number.
    game.m_pCurLoc->ActivateNPC(npc->m_MonType, active);
}

void CGameplayInterface::NPCChangeAttitude(const std::wstring& name, const std::wstring& description,
                                           EAttitude attitude)
{
    CGameContext& game = Game();
    if (!qv::is_blank(name)) {
        game.FindNPC(name, description, game.m_pCurLoc)->SetAttitude(attitude);
        return;
    }
    CMonster* talker = game.GetTalker();
    // With a blank name, having no talker or one that is not an NPC is an error, and no attitude
    // changes.
    if (!talker || talker->Class() != CLASS_NPC)
        Fail(L"The NPCChangeAttitude function only applies to NPCs!", L"NPCChangeAttitude");
    talker->SetAttitude(attitude);
}

// The skill is looked up before the hero is asked for, so an unknown name is reported even when
// there is no hero.
void CGameplayInterface::HeroLearnSkill(const std::wstring& skill, int change)
{
    const uint16_t id = FindSkill(skill);
    Hero().AdvanceSkillLevel(id, change, false);
}

uint8_t CGameplayInterface::HeroGetSkillLevel(const std::wstring& skill)
{
    const uint16_t id = FindSkill(skill);
    // The id serves as the index directly, with no shift by one, although skill ids begin at 1.
    return Hero().m_Skills[id].m_Level;
}

uint32_t CGameplayInterface::HeroGetAttr(EHeroAttr attr)
{
    return Hero().GetAttr(attr);
}

void CGameplayInterface::AddObject(const std::wstring& uid, uint16_t object, uint16_t x, uint16_t y)
{
    CLoc* loc = FindLoc(uid);
    // This is the byte ActivateSpecial writes, so switching a special off there opens the cell to
    // AddObject again.
    if (!loc || loc->m_SpecialMap.At(x, y).m_Present)
        return;
    loc->m_ObjectMap.At(x, y) = object;
}

// Unlike AddObject, this clears the cell whether or not a special object is present.
void CGameplayInterface::DeleteObject(const std::wstring& uid, uint16_t x, uint16_t y)
{
    if (CLoc* loc = FindLoc(uid))
        loc->m_ObjectMap.At(x, y) = NO_OBJECT;
}

void CGameplayInterface::ActivateSpecial(const std::wstring& uid, uint16_t x, uint16_t y, bool active)
{
    if (CLoc* loc = FindLoc(uid))
        loc->m_SpecialMap.At(x, y).m_Present = active ? 1 : 0;
}

void CGameplayInterface::AddItem(const std::wstring& uid, const std::wstring& item, uint16_t x, uint16_t y)
{
    CLoc* loc = FindLoc(uid);
    // Leaving before the name is resolved means an unknown item name goes unreported while the
    // location has no object. DeleteItem, AddMonster and AddMonsterToGroup keep the same order.
    if (!loc)
        return;
    unsigned short type = 0;
    Game().FindEntity(EID_ITEM, item, type);
    loc->AddItem(x, y, CItem(type, 1, 0, 0, 0, 0, 0, 0, 0));
}

void CGameplayInterface::DeleteItem(const std::wstring& uid, const std::wstring& item, uint16_t x, uint16_t y)
{
    CLoc* loc = FindLoc(uid);
    if (!loc)
        return;
    unsigned short type = 0;
    Game().FindEntity(EID_ITEM, item, type);
    std::vector<CItem>& stacks = loc->m_ItemMap.At(x, y);
    // Goes from the last stack down, since removing one may shift those behind it: after stack 1
    // of 0, 1, 2 is removed, stack 0 is next and has not moved. The test comes before the
    // decrement, so the unsigned n stops after 0 and an empty cell runs no pass. The amount
    // 0xFFFFFFFF takes each stack whole.
    for (size_t n = stacks.size(); n-- > 0;)
        if (stacks[n].m_Type == type)
            loc->RemoveItem(x, y, static_cast<uint16_t>(n), 0xFFFFFFFFu);
}

void CGameplayInterface::DeleteAllItems(const std::wstring& uid, uint16_t x, uint16_t y)
{
    if (CLoc* loc = FindLoc(uid))
        loc->RemoveAllItems(x, y, false);
}

void CGameplayInterface::AddMonster(const std::wstring& uid, const std::wstring& monster, uint16_t x, uint16_t y)
{
    CLoc* loc = FindLoc(uid);
    if (!loc)
        return;
    unsigned short type = 0;
    Game().FindEntity(EID_MONSTER, monster, type);
    loc->AddMonster(type, x, y, AI_ATTACK, nullptr);
}

void CGameplayInterface::DeleteAllMonsters(const std::wstring& uid)
{
    CLoc* loc = FindLoc(uid);
    if (!loc)
        return;
    // The scan goes over the map cells and not the creature list because RemoveMonster takes a
    // position.
    for (uint16_t y = 0; y < loc->m_Height; ++y)
        for (uint16_t x = 0; x < loc->m_Width; ++x) {
            const uint16_t index = loc->m_MonsterMap.At(x, y);
            // The first two values are marks and not list indexes; the size test then keeps any
            // other value from reading past the list.
            if (index == NO_MONSTER || index == HERO_MARKER || index >= loc->m_Monsters.size())
                continue;
            const CMonster* creature = loc->m_Monsters[index];
            if (creature && creature->Class() != CLASS_NPC)
                loc->RemoveMonster(x, y);
        }
    // Compaction waits until the scan is over, as it changes the list positions that the map's
    // indexes refer to.
    loc->MonsterCleanup(true);
}

bool CGameplayInterface::AnyAliveMonsters(const std::wstring& uid)
{
    CLoc* loc = FindLoc(uid);
    return !loc || loc->IsAnyMonster();
}

bool CGameplayInterface::IsNPCPresentInLoc(const std::wstring& uid, const std::wstring& name,
                                           const std::wstring& description)
{
    // FindCell is used in place of FindLoc because FindLoc would call Preload, and this question
    // must not load a location.
    TWorldLocInfo* cell = FindCell(uid);
    if (!cell)
        Fail(L"Location not found: " + uid, L"IsNPCPresentInLoc");
    CLoc* loc = cell->m_pLoc;
    if (!loc || !(loc->m_Flags & LF_LOADED))
        Fail(L"Location not loaded: " + uid, L"IsNPCPresentInLoc");
    for (const CMonster* creature : loc->m_Monsters)
        if (IsNpcOfType(creature, name, description))
            return true;
    return false;
}

void CGameplayInterface::AddDragon(const std::wstring& uid, const std::wstring& name, int x, int y)
{
    TWorldLocInfo* cell = FindCell(uid);
    if (!cell)
        Fail(L"Location not found: " + uid, L"AddDragon");
    const std::vector<TMonsterInfo>& types = Game().m_Info.monsters;
    size_t dragon = 0;
    // Tests one bit, so other flags do not matter: for flags 1, 4 and 6 the scan stops at index 2,
    // since only 6 contains the bit 2. Reaching the table's size means no type has it.
    while (dragon < types.size() && !(types[dragon].flags & DragonFlag))
        ++dragon;
    if (dragon == types.size())
        Fail(L"No dragon defined (AddDragon)", L"AddDragon");
    // A world cell without its location object holds nothing to put the dragon into.
    CLoc* loc = cell->m_pLoc;
    if (!loc)
        Fail(L"Location not loaded: " + uid, L"AddDragon");
    loc->Preload(true);
    const CNpc npc(name, L"dragon.k", static_cast<unsigned short>(dragon), static_cast<uint16_t>(x),
                   static_cast<uint16_t>(y), AI_IDLE);
    loc->AddNPC(npc);
}

void CGameplayInterface::FollowHero(const CScriptBase* script)
{
    CNpc* npc = NpcOwning(script);
    if (!npc)
        return;
    // Friendship is recorded on both sides, the hero keeping the NPC's id and the NPC keeping
    // HERO_ID, before the order is issued. UnfollowHero takes back both halves.
    Hero().AddFriend(npc->m_ID);
    npc->AddFriend(HERO_ID);
    Game().IssueOrder(npc, ST_ORDER_FOLLOW);
}

void CGameplayInterface::UnfollowHero(const CScriptBase* script)
{
    CNpc* npc = NpcOwning(script);
    if (!npc)
        return;
    Hero().RemoveFriend(npc->m_ID);
    npc->RemoveFriend(HERO_ID);
    Game().IssueOrder(npc, ST_ORDER_GOODBYE);
}

void CGameplayInterface::AddCompanion(const std::wstring& monster, const std::wstring& description)
{
    CGameContext& game = Game();
    // The index found in these tables is later passed to AddMonster as the type, so they must
    // number the monsters as the location does.
    const std::vector<TMonsterInfo>& types = game.ScriptTables().monsters;
    size_t type = 0;
    // The description counts only for types of family 255; any other type matches by name alone.
    // The first match wins.
    while (type < types.size() &&
           !(qv::equals(types[type].name, monster, false) &&
             (types[type].family != NpcFamily || qv::equals(types[type].description, description, false))))
        ++type;
    if (type == types.size())
        Fail(L"Monster not found - " + monster + L" (AddCompanion)", L"AddCompanion");
    // The type and the hero are settled before the location, so either error is raised even when
    // there is no current location.
    CHero& hero = Hero();
    CLoc* loc = game.m_pCurLoc;
    if (!loc)
        return;
    const qv::CPoint at(hero.m_PosX, hero.m_PosY);
    for (uint8_t d = 1; d <= 8; ++d) {
        const qv::CPoint c = at.GetNeighbor(d);
        // Must come before the casts to uint16_t: beside a hero at x 0, a neighbour at x -1 would
        // otherwise turn into 65535.
        if (!loccells::Inside(*loc, c))
            continue;
        const uint16_t cx = static_cast<uint16_t>(c.x), cy = static_cast<uint16_t>(c.y);
        if (!loccells::IsOpen(*loc, cx, cy) || !loccells::IsFree(*loc, cx, cy))
            continue;
        CMonster* companion = loc->AddMonster(static_cast<uint16_t>(type), cx, cy, AI_FOLLOW, nullptr);
        hero.AddFriend(companion->m_ID);
        companion->AddFriend(HERO_ID);
        return;
    }
}

// Whenever it returns, the result is true; an unknown name throws and leaves id as it was.
bool CGameplayInterface::FindGroup(const std::wstring& name, uint32_t& id)
{
    unsigned int found = 0;
    if (!CGroup::FindGroup(name, found))
        Fail(L"Group not found: " + name, L"FindGroup");
    id = found;
    return true;
}

void CGameplayInterface::AddMonsterToGroup(const std::wstring& uid, const std::wstring& monster, uint16_t x,
                                           uint16_t y, const std::wstring& group)
{
    CLoc* loc = FindLoc(uid);
    if (!loc)
        return;
    unsigned short type = 0;
    Game().FindEntity(EID_MONSTER, monster, type);
    // The monster is placed before the group is looked up, so an unknown group raises its error
    // with the monster already on the map.
    CMonster* added = loc->AddMonster(type, x, y, AI_ATTACK, nullptr);
    uint32_t id = 0;
    FindGroup(group, id);
    added->AddToGroupAsMember(id);
}

void CGameplayInterface::AddGroup(const std::wstring& name)
{
    // This class keeps no pointer to the new group; from here on it is reached through the game's
    // list.
    Game().m_Groups.push_back(new CGroup(name));
}
