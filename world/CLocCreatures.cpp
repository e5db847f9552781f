/*
 * Keeps a location's creature list and its occupant map in step: who stands where, who is alive
 * and which id each creature carries. The map holds indexes into m_Monsters, with markers for the
 * hero and for an empty cell, and an id joins the location's base cell to that index. Whatever
 * moves a creature within the list must therefore renumber it, rename its id in the friend, enemy
 * and group lists and redraw the map. Removing a creature from a cell only zeroes its hit points;
 * the object is deleted later, by the compacting cleanup or when a new NPC takes its slot.
 */
#include "world/CLoc.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "QVLib/Files.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "game/base/KestruneDefs.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CWorld.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace {

const qvchar* const kSource = L"Loc";

constexpr uint8_t LargeMonster = 0x2;
// A large creature covers four columns by three rows, counted from m_Pos toward higher x and y: at
// (10, 5) it holds x 10 to 13 and y 5 to 7.
constexpr uint16_t LargeWidth = 4;
constexpr uint16_t LargeHeight = 3;

bool Alive(const CMonster* creature)
{
    return creature && creature->m_HP != 0;
}

bool Active(const CMonster* creature)
{
    return creature && (creature->m_Present & 1) != 0;
}

// Every id list the relations of creatures live in: this location's creatures,
// the hero and the game's groups.
template <typename F> void ForEachIdList(std::vector<CMonster*>& creatures, F&& visit)
{
    for (CMonster* creature : creatures)
        if (creature) {
            visit(creature->m_Friends);
            visit(creature->m_Enemies);
        }
    CGameContext* game = GameContext();
    if (!game)
        return;
    if (game->m_pHero) {
        visit(game->m_pHero->m_Friends);
        visit(game->m_pHero->m_Enemies);
    }
    for (CGroup* group : game->m_Groups)
        if (group) {
            visit(group->m_MemberIDs);
            visit(group->m_EnemyIDs);
        }
}

} // namespace

// Numbers the world cells row by row: in a world 20 wide, base cell (3, 2) gives 2 * 20 + 3 = 43.
// Without a world the answer is 0.
uint16_t CLoc::BaseCellIndex() const
{
    CGameContext* game = GameContext();
    if (!m_pWorldLoc || !game || !game->m_pWorld)
        return 0;
    CWorld* world = game->m_pWorld;
    const uint16_t x = m_pWorldLoc->GetBaseX(world);
    const uint16_t y = m_pWorldLoc->GetBaseY(world);
    return static_cast<uint16_t>(uint32_t(y) * world->m_Width + x);
}

// The high half is the base cell and the low half the place in m_Monsters: base 43 and index 5
// give 0x002B0005. The id therefore changes whenever the index does.
uint32_t CLoc::GetMonsterID(uint16_t localIndex) const
{
    return (uint32_t(BaseCellIndex()) << 16) | localIndex;
}

bool CLoc::OwnsMonsterID(uint32_t id) const
{
    CGameContext* game = GameContext();
    if (!m_pWorldLoc || !game || !game->m_pWorld)
        return (id >> 16) == 0;
    CWorld* world = game->m_pWorld;
    const uint32_t index =
        uint32_t(m_pWorldLoc->GetBaseY(world)) * world->m_Width + m_pWorldLoc->GetBaseX(world);
    return (id >> 16) == index;
}

// Looks only at the low half of the id, so for an id from another location it would return
// whichever creature has that index here; OwnsMonsterID tells them apart. An index past the end
// throws, while an empty slot gives null.
CMonster* CLoc::GetMonster(uint32_t id)
{
    const uint16_t index = static_cast<uint16_t>(id & 0xFFFFu);
    if (index >= m_Monsters.size())
        throw qv::CException(qv::strf(L"GetMonster failed, localID = %hu", index), __LINE__, kSource,
                             L"GetMonster", true);
    return m_Monsters[index];
}

// Answers NO_MONSTER for the hero, an empty cell, an index past the list and an empty slot alike,
// so callers can use any other result to index m_Monsters directly.
uint16_t CLoc::OccupantIndex(uint16_t x, uint16_t y)
{
    const uint16_t value = m_MonsterMap.At(x, y);
    if (value == NO_MONSTER || value == HERO_MARKER || value >= m_Monsters.size() || !m_Monsters[value])
        return NO_MONSTER;
    return value;
}

CMonster* CLoc::GetMonster(uint16_t x, uint16_t y)
{
    const uint16_t index = OccupantIndex(x, y);
    return index == NO_MONSTER ? nullptr : m_Monsters[index];
}

CNpc* CLoc::GetNPC(uint16_t x, uint16_t y)
{
    return dynamic_cast<CNpc*>(GetMonster(x, y));
}

// Compares whole ids, not indexes; the hero counts without a look at his hit points, and a dead
// creature does not count.
bool CLoc::IsMonster(uint32_t id)
{
    if (id == HERO_ID)
        return true;
    for (CMonster* creature : m_Monsters)
        if (creature && creature->m_ID == id)
            return creature->m_HP != 0;
    return false;
}

bool CLoc::IsAnyMonster()
{
    for (CMonster* creature : m_Monsters)
        if (Alive(creature) && creature->IsEnemyOf(HERO_ID))
            return true;
    return false;
}

void CLoc::SwapMonsters(qv::CPoint a, qv::CPoint b)
{
    const uint16_t ax = static_cast<uint16_t>(a.x), ay = static_cast<uint16_t>(a.y);
    const uint16_t bx = static_cast<uint16_t>(b.x), by = static_cast<uint16_t>(b.y);
    const uint16_t ia = m_MonsterMap.At(ax, ay);
    const uint16_t ib = m_MonsterMap.At(bx, by);
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    // Each cell must hold the hero or a creature; anything else is left alone.
    const bool aValid = ia == HERO_MARKER ? hero != nullptr : OccupantIndex(ax, ay) != NO_MONSTER;
    const bool bValid = ib == HERO_MARKER ? hero != nullptr : OccupantIndex(bx, by) != NO_MONSTER;
    if (!aValid || !bValid)
        return;
    const auto place = [&](uint16_t who, const qv::CPoint& to) {
        if (who == HERO_MARKER) {
            hero->m_PosX = static_cast<uint16_t>(to.x);
            hero->m_PosY = static_cast<uint16_t>(to.y);
        } else {
            m_Monsters[who]->m_Pos = to;
        }
    };
    place(ia, b);
    place(ib, a);
    m_MonsterMap.At(bx, by) = ia;
    m_MonsterMap.At(ax, ay) = ib;
}

bool CLoc::IsLarge(const CMonster& creature) const
{
    CGameContext* game = GameContext();
    if (!game || creature.m_MonType >= game->m_Info.monsters.size())
        return false;
    return (game->m_Info.monsters[creature.m_MonType].flags & LargeMonster) != 0;
}

// Writes the value into the cells the creature covers: its index to occupy them, NO_MONSTER to
// free them.
void CLoc::MarkBlock(const CMonster& creature, uint16_t value)
{
    const uint16_t x = static_cast<uint16_t>(creature.m_Pos.x);
    const uint16_t y = static_cast<uint16_t>(creature.m_Pos.y);
    if (!IsLarge(creature)) {
        m_MonsterMap.At(x, y) = value;
        return;
    }
    // Cells of the block beyond the edge are skipped: placing checks the block first.
    for (uint16_t dy = 0; dy < LargeHeight; ++dy)
        for (uint16_t dx = 0; dx < LargeWidth; ++dx) {
            // Summed in 32 bits so that a block near 65535 cannot wrap round to column 0.
            const uint32_t cx = uint32_t(x) + dx, cy = uint32_t(y) + dy;
            if (cx < m_MonsterMap.m_Width && cy < m_MonsterMap.m_Height)
                m_MonsterMap.At(static_cast<uint16_t>(cx), static_cast<uint16_t>(cy)) = value;
        }
}

// With rebuild the map is sized and emptied first, which also wipes the hero's mark; without it
// the marks are added over what is there. Dead and inactive creatures get none.
void CLoc::CreateMonsterMap(bool rebuild)
{
    if (rebuild) {
        m_MonsterMap.Resize(m_Width, m_Height);
        for (uint16_t y = 0; y < m_Height; ++y)
            for (uint16_t x = 0; x < m_Width; ++x)
                m_MonsterMap.At(x, y) = NO_MONSTER;
    }
    for (CMonster* creature : m_Monsters)
        if (Alive(creature) && Active(creature))
            MarkBlock(*creature, creature->m_LocalIndex);
}

void CLoc::MarkHero()
{
    CGameContext* game = GameContext();
    if (!game || game->m_pCurLoc != this || !game->m_pHero)
        return;
    const CHero* hero = game->m_pHero;
    if (hero->m_PosX < m_MonsterMap.m_Width && hero->m_PosY < m_MonsterMap.m_Height)
        m_MonsterMap.At(hero->m_PosX, hero->m_PosY) = HERO_MARKER;
}

void CLoc::RemoveNPC(uint16_t x, uint16_t y)
{
    const uint16_t index = OccupantIndex(x, y);
    if (index == NO_MONSTER || m_Monsters[index]->Class() != 2)
        return;
    CMonster* npc = m_Monsters[index];
    m_MonsterMap.At(x, y) = NO_MONSTER;
    // The rest of a large NPC's block goes with it.
    if (IsLarge(*npc) && npc->m_Pos.x >= 0 && npc->m_Pos.y >= 0 && npc->m_Pos.x < m_Width &&
        npc->m_Pos.y < m_Height) {
        const uint16_t px = static_cast<uint16_t>(npc->m_Pos.x), py = static_cast<uint16_t>(npc->m_Pos.y);
        for (uint16_t dy = 0; dy < LargeHeight; ++dy)
            for (uint16_t dx = 0; dx < LargeWidth; ++dx) {
                const uint32_t cx = uint32_t(px) + dx, cy = uint32_t(py) + dy;
                // Only cells still holding this index are freed, so the hero or another creature
                // inside the block keeps its mark.
                if (cx < m_Width && cy < m_Height && m_MonsterMap.At(uint16_t(cx), uint16_t(cy)) == index)
                    m_MonsterMap.At(uint16_t(cx), uint16_t(cy)) = NO_MONSTER;
            }
    }
    // Zero hit points is the mark of removal; the object stays in the list, and pointers to it
    // hold, until it is compacted away or its slot is reused.
    npc->m_HP = 0;
}

void CLoc::RemoveMonster(uint16_t x, uint16_t y)
{
    if (m_MonsterMap.At(x, y) == NO_MONSTER) {
        std::wcout << qv::red << L"WARNING - called RemoveMonster on a cell with value NOMONSTER" << qv::eendl;
        return;
    }
    const uint16_t index = OccupantIndex(x, y);
    if (index == NO_MONSTER)
        return;
    CMonster* creature = m_Monsters[index];
    if (creature->Class() == 2) {
        RemoveNPC(x, y);
        return;
    }
    creature->m_HP = 0;
    m_MonsterMap.At(x, y) = NO_MONSTER;
    // For a large creature the whole map is searched, so its cells are found without relying on
    // m_Pos; for a small one the loop does not run.
    for (uint16_t cy = 0; IsLarge(*creature) && cy < m_Height; ++cy)
        for (uint16_t cx = 0; cx < m_Width; ++cx)
            if (m_MonsterMap.At(cx, cy) == index)
                m_MonsterMap.At(cx, cy) = NO_MONSTER;
}

void CLoc::MonsterCleanup(uint32_t id)
{
    for (CMonster* creature : m_Monsters)
        if (creature) {
            creature->RemoveEnemy(id);
            creature->RemoveFriend(id);
        }
}

void CLoc::ForgetIds(const std::vector<uint32_t>& ids)
{
    if (ids.empty())
        return;
    ForEachIdList(m_Monsters, [&ids](std::vector<uint32_t>& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&ids](uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }),
                   list.end());
    });
}

// Each id is looked up once, so renames do not chain: with 7 to 6 and 6 to 5, a 7 becomes 6 and
// stays there.
void CLoc::RenameIds(const std::vector<std::pair<uint32_t, uint32_t>>& renames)
{
    std::map<uint32_t, uint32_t> to;
    for (const auto& r : renames)
        if (r.first != r.second)
            to[r.first] = r.second;
    if (to.empty())
        return;
    ForEachIdList(m_Monsters, [&to](std::vector<uint32_t>& list) {
        for (uint32_t& id : list) {
            auto it = to.find(id);
            if (it != to.end())
                id = it->second;
        }
    });
}

const CLoc* CLoc::s_pCompactionHeld = nullptr;

// Deletes the dead and closes the gaps. With a living creature at 0, a dead one at 1 and a living
// one at 2, the last moves to index 1 and takes the id that the dead one had.
void CLoc::MonsterCleanup(bool compact)
{
    // Dead creatures stay in their places while a conversation holds the list.
    if (!compact || s_pCompactionHeld == this)
        return;
    std::vector<CMonster*> kept;
    std::vector<uint32_t> removed;
    std::vector<std::pair<uint32_t, uint32_t>> renames;
    // Room is reserved beforehand so that no push in the loop needs memory while creatures are
    // already being deleted.
    kept.reserve(m_Monsters.size());
    removed.reserve(m_Monsters.size());
    renames.reserve(m_Monsters.size());
    for (CMonster*& creature : m_Monsters) {
        if (!creature)
            continue;
        if (creature->m_HP != 0) {
            const uint32_t oldId = creature->m_ID;
            creature->m_LocalIndex = static_cast<uint16_t>(kept.size());
            creature->m_ID = GetMonsterID(creature->m_LocalIndex);
            renames.emplace_back(oldId, creature->m_ID);
            kept.push_back(creature);
        } else {
            ClearNpcEntry(creature);
            removed.push_back(creature->m_ID);
            delete creature;
            creature = nullptr;
        }
    }
    m_Monsters.swap(kept);
    // Forgetting must come before renaming: a survivor can take over a removed id, and in the
    // other order the relations to that survivor would be erased with it.
    ForgetIds(removed);
    RenameIds(renames);
    // The map still holds the old indexes and is drawn afresh; that clears the hero's mark, so
    // MarkHero has to follow.
    CreateMonsterMap(true);
    MarkHero();
}

// Switches an NPC on or off in its home location, which need not be this one. It throws when the
// type, the home cell or the NPC's place in that location's list is not found.
void CLoc::ActivateNPC(uint16_t typeId, bool active)
{
    CGameContext* game = GameContext();
    CNpc* npc = nullptr;
    if (game)
        for (CNpc* candidate : game->m_NPCs)
            if (candidate && candidate->m_MonType == typeId) {
                npc = candidate;
                break;
            }
    if (!npc)
        throw qv::CException(qv::strf(L"NPC not found - type ID: %hu", typeId), __LINE__, kSource, L"ActivateNPC",
                             true);
    npc->m_Present = active ? static_cast<uint8_t>(npc->m_Present | 1) : static_cast<uint8_t>(npc->m_Present & ~1);
    CWorld* world = game->m_pWorld;
    TWorldLocInfo* home = nullptr;
    if (world)
        for (uint16_t y = 0; y < world->m_Height; ++y)
            for (uint16_t x = 0; x < world->m_Width; ++x) {
                TWorldLocInfo& cell = world->m_Cells.At(x, y);
                if (cell.m_FileName == npc->m_HomeLocFile) {
                    home = &cell;
                    break;
                }
            }
    if (!home)
        throw qv::CException(L"No starting location for NPC " + npc->m_Name + L" (" + npc->m_HomeLocFile + L").",
                             __LINE__, kSource, L"ActivateNPC", true);
    CLoc* loc = home->m_pLoc;
    // The slot must hold this very object, as MarkBlock is about to write its index into the map
    // of that location.
    if (!loc || npc->m_LocalIndex >= loc->m_Monsters.size() || loc->m_Monsters[npc->m_LocalIndex] != npc)
        throw qv::CException(L"The home location of NPC " + npc->m_Name + L" (" + npc->m_HomeLocFile +
                                 L") does not hold it.",
                             __LINE__, kSource, L"ActivateNPC", true);
    loc->MarkBlock(*npc, active ? npc->m_LocalIndex : NO_MONSTER);
}

// Adds a copy of the source; the location's list owns it, and m_NPCs of the game points to the
// same object. The name, script and cells are checked before the copy is made, so a throw there
// changes nothing.
CNpc* CLoc::AddNPC(const CNpc& source)
{
    if (source.m_Name.empty())
        throw qv::CException(L"Cannot create NPC with no name", __LINE__, kSource, L"AddNPC", true);
    CGameContext* game = GameContext();
    const qvstring& script = source.m_ScriptFile;
    const qvstring scriptPath = qvstring(Dir_Scripts) + script;
    bool scriptPresent = false;
    if (!script.empty()) {
        if (!IsBareName(script))
            throw qv::CException(L"Invalid NPC script file name: " + script, __LINE__, kSource, L"AddNPC", true);
        scriptPresent = qv::FileExists(scriptPath.c_str());
        if (!scriptPresent && !(game && game->m_State == GS_EDITOR))
            throw qv::CException(L"Script file not found - " + scriptPath, __LINE__, kSource, L"AddNPC", true);
    }
    // The cells it will stand on are checked before it joins any list.
    const bool active = (source.m_Present & 1) != 0;
    if (active) {
        const uint16_t x = static_cast<uint16_t>(source.m_Pos.x), y = static_cast<uint16_t>(source.m_Pos.y);
        const bool large = IsLarge(source);
        for (uint16_t dy = 0; dy < (large ? LargeHeight : 1); ++dy)
            for (uint16_t dx = 0; dx < (large ? LargeWidth : 1); ++dx)
                m_MonsterMap.At(static_cast<uint16_t>(x + dx), static_cast<uint16_t>(y + dy));
    }

    CNpc* npc = new CNpc;
    *npc = source;

    // A dead creature's slot is reused; the creature goes for good.
    size_t slot = m_Monsters.size();
    for (size_t i = 0; i < m_Monsters.size(); ++i)
        if (m_Monsters[i] && m_Monsters[i]->m_HP == 0) {
            slot = i;
            break;
        }
    if (slot < m_Monsters.size()) {
        CMonster* dead = m_Monsters[slot];
        ClearNpcEntry(dead);
        const uint32_t deadId = dead->m_ID;
        delete dead;
        m_Monsters[slot] = npc;
        // The newcomer takes over this slot and its id, so old friendships and enmities under that
        // id must be wiped first.
        ForgetIds({deadId});
        // Stale marks with this index would now point at the new NPC, so they go before its own
        // block is marked.
        for (uint16_t y = 0; y < m_MonsterMap.m_Height; ++y)
            for (uint16_t x = 0; x < m_MonsterMap.m_Width; ++x)
                if (m_MonsterMap.At(x, y) == slot)
                    m_MonsterMap.At(x, y) = NO_MONSTER;
    } else {
        m_Monsters.push_back(npc);
    }
    if (game) {
        game->m_NPCs.push_back(npc);
        npc->m_NpcIndex = static_cast<uint16_t>(game->m_NPCs.size() - 1);
    }
    npc->m_LocalIndex = static_cast<uint16_t>(slot);
    npc->m_ID = GetMonsterID(npc->m_LocalIndex);
    if (active)
        MarkBlock(*npc, npc->m_LocalIndex);
    // ActivateNPC finds the NPC's home by this file name.
    npc->m_HomeLocFile = qv::GetFileTitleExt(m_FileName);
    if (scriptPresent && CNpc::GetScriptHost())
        npc->ReparseScript(false, true);
    // Only the editor gets here, since a missing script has thrown otherwise, so game is not null.
    if (!script.empty() && !scriptPresent) {
        npc->GenerateDefaultScript(script);
        game->ImportantMsg(L"No script has been found for the character, " + npc->GetStatName(CASE_NA, false) +
                               L". A default script has been generated.",
                           false);
    }
    return npc;
}
