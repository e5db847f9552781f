// Creatures put on a location's map apart from its file: the one entry of new monsters and of
// followers into the creature list, the hero's random arrival cell, summoned creatures, the
// generators on the map, one creature somewhere and the random encounter on entering.

#include "world/CLoc.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "items/CItemList.h"
#include "world/CGameContext.h"
#include "world/LocCells.h"
#include "world/MapView.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <utility>

using namespace loccells;

namespace {

// A random cell search gives up after this many attempts per cell it could draw.
constexpr uint64_t AttemptsPerCell = 64;

// The hero's arrival cell is drawn from columns 1 to 18 and rows 1 to 13, so row 0 and column 0
// are left out.
constexpr uint16_t HeroAreaFirst = 1;
constexpr uint16_t HeroAreaLastX = 18;
constexpr uint16_t HeroAreaLastY = 13;

// Four bytes of kind, then two each for type, minimum and maximum.
constexpr uint32_t GeneratorDataSize = 10;
constexpr uint16_t PersonFamily = 255;
constexpr uint32_t EncounterPause = 129600; // 36 game hours
constexpr int32_t NoEncounterSurface = WLF_UNDERGROUND | WLF_VILLAGE | WLF_CITY;
constexpr int EncounterDraws = 1001;
// An encounter group stands on the eight neighbours of one cell, so a larger group would index
// past them.
constexpr int32_t MaxGroupSize = 8;

// The eight direction codes in random order, by the C library's rand.
void ShuffleDirections(uint8_t (&dirs)[8])
{
    // A Fisher-Yates shuffle from the front: entry i swaps with a random entry from 0 to i, itself
    // included.
    for (int i = 1; i < 8; ++i) {
        const int j = std::rand() % (i + 1);
        std::swap(dirs[i], dirs[j]);
    }
}

// A difficulty truncated toward zero and taken as u16; values beyond any integer count as 0.
uint16_t DifficultyOf(float level)
{
    // Converting a float outside the int32 range is undefined, so infinities, NaN and values from
    // 2^31 up are caught before the cast.
    if (!std::isfinite(level) || std::fabs(level) >= 2147483648.0f)
        return 0;
    return static_cast<uint16_t>(static_cast<int32_t>(level));
}

// Null means either that there is no game context or that the type lies beyond the monster table.
const TMonsterInfo* MonsterType(uint16_t type)
{
    const CGameContext* game = GameContext();
    if (!game || type >= game->m_Info.monsters.size())
        return nullptr;
    return &game->m_Info.monsters[type];
}

} // namespace

// With existing set, that creature is moved to the first fitting neighbour of x, y in direction
// order, type and activity are ignored, and null comes back when no neighbour fits. Otherwise a
// new creature is made on x, y itself. That cell is checked only for lying on the map, so callers
// test beforehand that it is open and free.
CMonster* CLoc::AddMonster(uint16_t type, uint16_t x, uint16_t y, EMonActivity activity, CMonster* existing)
{
    std::unique_ptr<CMonster> made;
    CMonster* creature = existing;
    if (existing) {
        const bool large = IsLarge(*existing);
        const qv::CPoint from(x, y);
        bool found = false;
        for (uint8_t d = 1; d <= 8 && !found; ++d) {
            const qv::CPoint c = from.GetNeighbor(d);
            if (!Inside(*this, c))
                continue;
            const uint16_t cx = static_cast<uint16_t>(c.x), cy = static_cast<uint16_t>(c.y);
            if (IsFree(*this, cx, cy) && IsOpen(*this, cx, cy) && BlockInside(*this, c.x, c.y, large)) {
                existing->m_Pos = c;
                found = true;
            }
        }
        if (!found)
            return nullptr;
    } else {
        // The cells it will stand on are checked before it joins the list.
        const bool large = IsLargeType(type);
        // At is called only for its range error. A large creature covers several cells, and a
        // block reaching over the edge must fail here, before anything is created or the list
        // changes.
        for (uint16_t dy = 0; dy < (large ? LargeHeight : 1); ++dy)
            for (uint16_t dx = 0; dx < (large ? LargeWidth : 1); ++dx)
                m_MonsterMap.At(static_cast<uint16_t>(x + dx), static_cast<uint16_t>(y + dy));
        made = std::make_unique<CMonster>();
        made->Create(type, x, y);
        made->m_Activity = activity;
        if (activity == AI_ATTACK)
            made->AddEnemy(HERO_ID);
        creature = made.get();
    }

    // Only a dead creature's slot is taken; that creature goes for good.
    size_t slot = m_Monsters.size();
    // The first match is reused, so the list does not grow and the other creatures keep their
    // indices. The follower being placed is not taken for a dead one.
    for (size_t i = 0; i < m_Monsters.size(); ++i)
        if (m_Monsters[i] != existing && (!m_Monsters[i] || m_Monsters[i]->m_HP == 0)) {
            slot = i;
            break;
        }
    // From here the list owns the new creature; up to this point an exception would have deleted
    // it. For a follower the pointer is empty and this does nothing.
    made.release();
    if (slot < m_Monsters.size()) {
        CMonster* dead = m_Monsters[slot];
        m_Monsters[slot] = creature;
        if (dead) {
            ClearNpcEntry(dead);
            // The ID is read before the delete because ForgetIds needs it afterwards.
            const uint32_t deadId = dead->m_ID;
            delete dead;
            ForgetIds({deadId});
        }
        // Cells still marked with this slot would now point to the new creature, so they are
        // cleared before MarkBlock enters its real position.
        for (uint16_t cy = 0; cy < m_MonsterMap.m_Height; ++cy)
            for (uint16_t cx = 0; cx < m_MonsterMap.m_Width; ++cx)
                if (m_MonsterMap.At(cx, cy) == slot)
                    m_MonsterMap.At(cx, cy) = NO_MONSTER;
    } else {
        m_Monsters.push_back(creature);
    }
    // The index must equal the position in m_Monsters. The ID is derived from it and MarkBlock
    // writes it into the map, so it is set first.
    creature->m_LocalIndex = static_cast<uint16_t>(slot);
    creature->m_ID = GetMonsterID(creature->m_LocalIndex);
    creature->m_Present = 1;
    MarkBlock(*creature, creature->m_LocalIndex);
    return creature;
}

// Replaces the contents of cells with the eight neighbours of centre in random order. They may lie
// off the map, so the caller checks each one.
void CLoc::ShuffleNearCells(std::vector<qv::CPoint>& cells, const qv::CPoint& centre)
{
    cells.clear();
    cells.reserve(8);
    for (uint8_t d = 1; d <= 8; ++d)
        cells.push_back(centre.GetNeighbor(d));
    for (size_t i = 1; i < 8; ++i) {
        const size_t j = static_cast<size_t>(std::rand()) % (i + 1);
        std::swap(cells[i], cells[j]);
    }
}

// Returns false, with the hero left where he was, when there is no hero, no cell of the area fits
// or the random draws run out.
bool CLoc::SetUpRndHeroPos()
{
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    if (!hero)
        return false;
    // Inside comes first because the location may be smaller than the area, and the other two
    // tests need a cell on the map.
    const auto fits = [this](uint16_t x, uint16_t y) {
        return Inside(*this, x, y) && IsOpen(*this, x, y) && IsFree(*this, x, y);
    };
    // A full scan first tells whether the random search can succeed at all; without it a crowded
    // area would cost all the attempts for nothing.
    bool any = false;
    for (uint16_t y = HeroAreaFirst; y <= HeroAreaLastY && !any; ++y)
        for (uint16_t x = HeroAreaFirst; x <= HeroAreaLastX && !any; ++x)
            any = fits(x, y);
    if (!any)
        return false;
    // 18 times 13 is 234 cells, which allows 14976 attempts.
    const uint64_t cells = uint64_t(HeroAreaLastX) * HeroAreaLastY;
    for (uint64_t attempt = 0; attempt < AttemptsPerCell * cells; ++attempt) {
        const uint16_t x = static_cast<uint16_t>(qv::CRnd::Rand(HeroAreaFirst, HeroAreaLastX));
        const uint16_t y = static_cast<uint16_t>(qv::CRnd::Rand(HeroAreaFirst, HeroAreaLastY));
        if (fits(x, y)) {
            hero->m_PosX = x;
            hero->m_PosY = y;
            hero->m_ViewX = 0;
            hero->m_ViewY = 0;
            return true;
        }
    }
    return false;
}

// Walks outward from centre, depth first and in random directions, and puts attacking creatures on
// fitting cells in the hero's view. count is lowered for each one, so on return it holds how many
// found no place.
void CLoc::FillMonsters(const qv::CPoint& centre, uint16_t type, unsigned& count, unsigned maxStack)
{
    CGameContext* game = GameContext();
    const CHero* hero = game ? game->m_pHero : nullptr;
    if (!hero || count == 0)
        return;
    const int32_t left = hero->m_ViewX, top = hero->m_ViewY;
    // The centre counts as visited from the start, so it gets no creature itself. The set also
    // keeps cells from being stacked twice.
    std::set<std::pair<int32_t, int32_t>> visited{{centre.x, centre.y}};
    std::vector<qv::CPoint> stack{centre};
    while (!stack.empty()) {
        const qv::CPoint c = stack.back();
        stack.pop_back();
        uint8_t dirs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ShuffleDirections(dirs);
        for (uint8_t d : dirs) {
            const qv::CPoint n = c.GetNeighbor(d);
            if (!visited.insert({n.x, n.y}).second)
                continue;
            // The cell is stacked before it is tested, so the walk passes through walls and
            // occupied cells and even leaves the map. That is why maxStack is needed to end it.
            stack.push_back(n);
            const bool inView = n.x >= left && n.x <= left + mapview::Columns - 1 && n.y >= top &&
                                n.y <= top + mapview::Rows - 1;
            if (!inView || !Inside(*this, n))
                continue;
            const uint16_t nx = static_cast<uint16_t>(n.x), ny = static_cast<uint16_t>(n.y);
            if (!IsOpen(*this, nx, ny) || !IsFree(*this, nx, ny) || !RoomFor(*this, type, nx, ny))
                continue;
            AddMonster(type, nx, ny, AI_ATTACK, nullptr);
            if (--count == 0)
                return;
        }
        // Tested only after all eight neighbours of a cell: with maxStack 7 the walk ends after
        // the first ring, whose eight cells are then on the stack.
        if (stack.size() > maxStack)
            return;
    }
}

// Works only while the location is not yet marked visited. The flag is read here but not set, so
// the caller has to run this before marking the visit.
void CLoc::RunGenerators()
{
    if (m_Flags & LF_VISITED)
        return;
    for (uint16_t gy = 0; gy < m_Height; ++gy)
        for (uint16_t gx = 0; gx < m_Width; ++gx) {
            TSpecialObject& special = m_SpecialMap.At(gx, gy);
            if (!special.m_Present || special.m_Type != SOT_GENERATOR)
                continue;
            // A generator that loses this draw is skipped and stays on the map unchanged.
            if (!qv::CRnd::Chance(1, 3))
                continue;
            uint32_t kind = 0;
            uint16_t type = 0, minimum = 0, maximum = 0;
            special.m_Position = 0;
            // Shorter data leaves all four values at 0. memcpy is used because the bytes need not
            // be aligned for the wider types.
            if (special.m_Bytes.size() >= GeneratorDataSize) {
                std::memcpy(&kind, &special.m_Bytes[0], 4);
                std::memcpy(&type, &special.m_Bytes[4], 2);
                std::memcpy(&minimum, &special.m_Bytes[6], 2);
                std::memcpy(&maximum, &special.m_Bytes[8], 2);
                special.m_Position = GeneratorDataSize;
            }
            if (kind != GT_FIRECAMP && kind != GT_CREATURES)
                continue;
            // A range whose maximum lies below its minimum gives the minimum.
            const int32_t drawn = qv::CRnd::Rand(minimum, maximum);
            const uint16_t wanted = maximum < minimum ? minimum : static_cast<uint16_t>(drawn);
            CItemList loot;
            if (kind == GT_FIRECAMP)
                loot.CreateMonsterFirecampList();
            const std::vector<CItem>& items = loot.m_Items;
            // When 0 creatures are wanted, the loot is not laid out either, and an unknown type
            // gives no warning.
            if (wanted != 0 && !MonsterType(type)) {
                std::wcout << qv::yellow << L"WARNING - generator at (" << gx << L"," << gy
                           << L") names monster type " << type << L", which does not exist" << qv::eendl;
            } else if (wanted != 0) {
                const qv::CPoint at(gx, gy);
                uint16_t placed = 0;
                size_t used = 0;
                // Places a creature on c when there is room, then maybe the next item.
                const auto visit = [&](const qv::CPoint& c, bool secondRing) {
                    if (!Inside(*this, c))
                        return;
                    const uint16_t cx = static_cast<uint16_t>(c.x), cy = static_cast<uint16_t>(c.y);
                    if (!IsOpen(*this, cx, cy))
                        return;
                    // The neighbours of a neighbour include the generator's own cell, which must
                    // stay clear of creatures. Loot may still fall there.
                    if ((!secondRing || c != at) && IsFree(*this, cx, cy) && RoomFor(*this, type, cx, cy)) {
                        AddMonster(type, cx, cy, AI_ATTACK, nullptr);
                        ++placed;
                    }
                    // Loot does not depend on a creature having been placed: an open but occupied
                    // cell can get an item too. In the first ring each open cell visited takes the
                    // next item, later only when 1 is drawn out of 1 to 4.
                    if (kind == GT_FIRECAMP && used < items.size() && (!secondRing || qv::CRnd::Rand(1, 4) == 1)) {
                        AddItem(cx, cy, items[used]);
                        ++used;
                    }
                };
                // Both rings stop as soon as enough creatures stand, so items not yet laid out by
                // then are dropped.
                for (uint8_t d = 1; d <= 8 && placed < wanted; ++d)
                    visit(at.GetNeighbor(d), false);
                // These 64 visits cover the 5 by 5 block around the generator, so cells come up
                // repeatedly. IsFree keeps a second creature off them, but a cell may collect
                // several items.
                for (uint8_t d1 = 1; d1 <= 8 && placed < wanted; ++d1) {
                    const qv::CPoint p = at.GetNeighbor(d1);
                    for (uint8_t d2 = 1; d2 <= 8 && placed < wanted; ++d2)
                        visit(p.GetNeighbor(d2), true);
                }
            }
            // A creature generator is used up even if it placed nothing; a fire camp stays on the
            // map.
            if (kind == GT_CREATURES)
                special.m_Present = 0;
        }
}

// Searches the whole map for a random cell with room. It throws for an unknown type and returns
// null when nothing fits or the draws run out, so callers must handle both.
CMonster* CLoc::AddMonsterSomewhere(uint16_t type, bool hostile)
{
    const TMonsterInfo* info = MonsterType(type);
    if (!info)
        throw qv::CException(qv::strf(L"Invalid monster type %hu", type), __LINE__, L"Loc", L"AddMonsterSomewhere",
                             true);
    const bool large = (info->flags & LargeMonsterFlag) != 0;
    CGameContext* game = GameContext();
    // No null check is needed: MonsterType finds an entry only when there is a game context.
    const CHero* hero = game->m_pHero;
    const auto fits = [&](uint16_t x, uint16_t y) {
        return !(hero && hero->m_PosX == x && hero->m_PosY == y) && BlockFree(*this, x, y, large);
    };
    // As in SetUpRndHeroPos, a scan rules out a hopeless search before cells are drawn.
    bool any = false;
    for (uint16_t y = 0; y < m_Height && !any; ++y)
        for (uint16_t x = 0; x < m_Width && !any; ++x)
            any = fits(x, y);
    if (!any)
        return nullptr;
    // A map of 50 by 40 has 2000 cells and allows 128000 attempts.
    const uint64_t cells = uint64_t(m_Width) * m_Height;
    for (uint64_t attempt = 0; attempt < AttemptsPerCell * cells; ++attempt) {
        const uint16_t x = static_cast<uint16_t>(qv::CRnd::Rand(0, m_Width - 1));
        const uint16_t y = static_cast<uint16_t>(qv::CRnd::Rand(0, m_Height - 1));
        if (!fits(x, y))
            continue;
        CMonster* creature = nullptr;
        // Persons need a CNpc and go through AddNPC, here with an empty script name; other
        // families go straight to AddMonster.
        if (info->family == PersonFamily)
            creature = AddNPC(CNpc(info->name, L"", type, x, y, AI_ATTACK));
        else
            creature = AddMonster(type, x, y, AI_ATTACK, nullptr);
        if (hostile)
            creature->AddEnemy(HERO_ID);
        return creature;
    }
    return nullptr;
}

// Decides whether an encounter happens, picks one suited to the area's level and places its
// groups. Each early return leaves the map untouched.
void CLoc::RunEncounters()
{
    CGameContext* game = GameContext();
    if (!game || !m_pWorldLoc)
        return;
    const TWorldLocInfo& area = *m_pWorldLoc;
    if ((area.m_Flags & NoEncounterSurface) || area.m_RandomKind == 0 || game->m_State == GS_EDITOR)
        return;
    // The pause applies only to return visits; a first visit goes on to the draw at once.
    if ((m_Flags & LF_VISITED) && game->GetLastVisitTimeDiff() < EncounterPause)
        return;
    const uint16_t level = area.m_Level;
    // A draw that succeeds means no encounter. Areas up to level 5 use other odds than higher
    // ones.
    if (level <= 5 ? qv::CRnd::Chance(5, 6) : qv::CRnd::Chance(3, 5))
        return;

    const std::vector<TEncounterInfo>& table = game->m_Info.encounters;
    if (table.empty())
        return;
    // Half the level, with a half rounded up: level 7 gives 4, level 10 gives 5.
    const uint16_t half = static_cast<uint16_t>(static_cast<float>(level) * 0.5f + 0.5f);
    const TEncounterInfo* chosen = nullptr;
    // The number of draws is limited because the table may hold no entry that suits the level;
    // then no encounter takes place.
    for (int draw = 0; draw < EncounterDraws && !chosen; ++draw) {
        const int32_t e = qv::CRnd::Rand(0, static_cast<int32_t>(table.size() - 1));
        if (e < 0 || static_cast<size_t>(e) >= table.size())
            continue;
        const uint16_t d = DifficultyOf(table[static_cast<size_t>(e)].DifficultyLevel);
        // Accepts the upper half of the range up to the level, and the easiest entries at any
        // level that reaches them. At level 10, difficulties 0 to 3 and 6 to 10 pass, while 4, 5
        // and 11 are refused.
        if ((d > half || d <= 3) && d <= level)
            chosen = &table[static_cast<size_t>(e)];
    }
    if (!chosen)
        return;

    // AI_ATTACK also makes AddMonster enter the hero as an enemy; AI_ROAM does not.
    const EMonActivity activity = chosen->MonAttitude == ATT_HOSTILE ? AI_ATTACK : AI_ROAM;
    unsigned placed = 0;
    std::vector<qv::CPoint> cells;
    for (const TEncounterGroup& group : chosen->Groups) {
        // A group with a lower bound of 0 or with reversed bounds is skipped before anything is
        // drawn for it.
        if (group.MonNumLow == 0 || group.MonNumLow > group.NumberHigh)
            continue;
        // The centre keeps one cell away from the edge so that its neighbours lie on the map: a
        // width of 50 gives 1 to 48, with neighbours from 0 to 49.
        const int32_t cx = qv::CRnd::Rand(1, m_Width - 2);
        const int32_t cy = qv::CRnd::Rand(1, m_Height - 2);
        ShuffleNearCells(cells, qv::CPoint(cx, cy));
        const int32_t n = std::min(qv::CRnd::Rand(group.MonNumLow, group.NumberHigh), MaxGroupSize);
        const TMonsterInfo* info = MonsterType(group.MonType);
        if (!info) {
            std::wcout << qv::yellow << L"WARNING - encounter \"" << chosen->InternalText << L"\" names monster type "
                       << group.MonType << L", which does not exist" << qv::eendl;
            continue;
        }
        // Each creature has one cell of the shuffled list, and a blocked cell is not replaced by
        // another. A group of 5 with two of its cells blocked brings 3.
        for (int32_t i = 0; i < n; ++i) {
            const qv::CPoint& c = cells[static_cast<size_t>(i)];
            if (!Inside(*this, c))
                continue;
            const uint16_t x = static_cast<uint16_t>(c.x), y = static_cast<uint16_t>(c.y);
            if (!IsOpen(*this, x, y) || !IsFree(*this, x, y) || !RoomFor(*this, group.MonType, x, y))
                continue;
            CMonster* creature = nullptr;
            if (info->family == PersonFamily) {
                // A person whose script is missing (or who cannot be made) stays away; the
                // others of the encounter still come.
                try {
                    creature = AddNPC(CNpc(info->name, group.Script, group.MonType, x, y, activity));
                } catch (const qv::CException& e) {
                    std::wcout << qv::yellow << L"WARNING - encounter \"" << chosen->InternalText
                               << L"\": a creature is left out: " << e.GetMesage() << qv::eendl;
                    // Skipping the rest matters: creature is still null here, and SetAttitude
                    // would be called on it.
                    continue;
                }
            } else {
                creature = AddMonster(group.MonType, x, y, activity, nullptr);
            }
            // Set after creation for persons and monsters alike, since neither call above is given
            // the attitude.
            creature->SetAttitude(static_cast<EAttitude>(chosen->MonAttitude));
            ++placed;
        }
    }
    // placed counts over all groups, so the text is shown once, and not at all when no creature
    // found room.
    if (placed > 0)
        game->ImportantMsg(chosen->EncounterText, false);
}
