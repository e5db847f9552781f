// Entering a location (the hero placed by one of the entry modes, the creatures next to him
// brought along, the area tied to the location, the entry scripts and the upkeep) and leaving it.

#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "script/CScriptBase.h"
#include "script/CScriptException.h"
#include "world/CGameContext.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <vector>

namespace {

const qvchar* const kSource = L"Loc";

[[noreturn]] void Fail(const qvstring& message, const qvchar* function, int line)
{
    throw qv::CException(message, line, kSource, function, true);
}

bool IsTowerUID(const CLoc* loc)
{
    // Decided by the prefix of the UID; a null location or one without a world cell is no tower.
    return loc && loc->m_pWorldLoc && qv::begins_with(loc->m_pWorldLoc->m_UID, L"tower");
}

void Tell(const std::wstring& text)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(text.c_str(), LMT_INFO, false);
}

// The creature's name put into the text of the string id.
void TellWithName(const wchar_t* id, const CMonster& creature)
{
    Tell(CheckedStrf(CreatureStrings().GetString(id), L"%s", creature.GetStatName(CASE_M, true)));
}

// Cells of the creature's block (one cell, or 4 x 3 for a large one) that hold index go empty.
void ClearCreatureCells(CLoc& loc, uint16_t type, const qv::CPoint& pos, uint16_t index)
{
    const bool large = loccells::IsLargeType(type);
    const int64_t w = large ? loccells::LargeWidth : 1, h = large ? loccells::LargeHeight : 1;
    for (int64_t dy = 0; dy < h; ++dy)
        for (int64_t dx = 0; dx < w; ++dx) {
            const int64_t x = pos.x + dx, y = pos.y + dy;
            // The bounds test comes before the casts, since a coordinate of -1 would turn into
            // 65535. Cells that hold another index belong to another creature and keep it.
            if (loccells::Inside(loc, x, y) &&
                loc.m_MonsterMap.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)) == index)
                loc.m_MonsterMap.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)) = NO_MONSTER;
        }
}

// The hero's old cell goes empty; a creature that stands there now (a level rebuilt around him)
// keeps its mark.
void ClearHeroMarker(CLoc* loc, uint16_t x, uint16_t y)
{
    if (loc && loccells::Inside(*loc, x, y) && loc->m_MonsterMap.At(x, y) == HERO_MARKER)
        loc->m_MonsterMap.At(x, y) = NO_MONSTER;
}

// The door or staircase down of a tower floor; null when the floor is not built.
const TSpecialObject* WayDown(CLoc& loc)
{
    // Returns the first match in reading order. The pointer leads into the special map itself, so
    // whatever is needed from it must be copied before the floor is rebuilt.
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            const TSpecialObject& s = loc.m_SpecialMap.At(x, y);
            if (s.m_Present && s.m_Type == SOT_PORTAL && (s.m_Value == 104 || s.m_Value == 35))
                return &s;
        }
    return nullptr;
}

// Moves (x, y) to the floor's staircase up, when it has one.
const TSpecialObject* StaircaseUp(CLoc& loc, uint16_t& x, uint16_t& y)
{
    for (uint16_t cy = 0; cy < loc.m_Height; ++cy)
        for (uint16_t cx = 0; cx < loc.m_Width; ++cx) {
            const TSpecialObject& s = loc.m_SpecialMap.At(cx, cy);
            if (s.m_Present && s.m_Type == SOT_PORTAL && s.m_Value == 36) {
                x = cx;
                y = cy;
                return &s;
            }
        }
    return nullptr;
}

// A script error while the hero enters or leaves ends the game with its file, line and message.
void RunUserFunction(CScriptBase& script, const wchar_t* name)
{
    try {
        script.ExecuteUserFunction(name, false, L"", true, false);
    } catch (const CScriptException& e) {
        // Reported here and then thrown on, so the remaining steps of entering or leaving do not
        // run.
        e.Handle();
        throw;
    }
}

} // namespace

// Returns false when the hero finds no place; he then keeps his position and the old location is
// current again. Once he is placed, the rest runs in a fixed order: followers, exit of the
// previous location, view, area cells, hero mark, scripts and upkeep. For a tower floor x and y
// are replaced by the arrival cell before he is placed.
bool CLoc::Enter(uint16_t x, uint16_t y, uint8_t mode, const TPrevLocInfo& prev)
{
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    if (!game || !hero || !game->m_pWorld)
        Fail(L"A location can only be entered by the hero of a game with a world.", L"Enter", __LINE__);
    if (!m_pWorldLoc)
        Fail(L"The location to enter belongs to no world cell.", L"Enter", __LINE__);
    CWorld* world = game->m_pWorld;
    const TWorldLocInfo& cell = *m_pWorldLoc;

    if (IsTowerUID(prev.m_pLoc) && !IsTowerUID(this))
        game->m_Depth = 0;

    CLoc* old = game->m_pCurLoc;
    // Switched before anything is built or placed. Exit relies on it later: a location that is no
    // longer the current one knows that the hero has left it.
    game->m_pCurLoc = this;
    CancelPointDirection();
    // Copied because placing the hero overwrites his position, while the entrance, the old mark
    // and the followers are all looked up by the old one.
    const uint16_t hx = hero->m_PosX, hy = hero->m_PosY;

    // Until the hero stands here, a failure leaves him where he was, in the location he was in.
    std::vector<CMonster*> followers;
    uint16_t baseX = 0, baseY = 0;
    try {
        // Tower floors with a random kind are rebuilt on each entry; any other location is loaded
        // only if that has not been done yet.
        if (IsTowerUID(this) && cell.m_RandomKind != 0)
            BuildTowerFloor(prev, hx, hy, x, y);
        else if (!(m_Flags & LF_LOADED))
            Preload(true);

        baseX = cell.GetBaseX(world);
        baseY = cell.GetBaseY(world);

        // Only collected here; nobody moves until the hero has a place, so a blocked entry leaves
        // the creatures alone. Mode 0 and a re-entry of the same location bring no followers.
        if (mode != 0 && prev.m_pLoc && prev.m_pLoc != this)
            followers = prev.m_pLoc->FollowersAround(hx, hy);

        bool heroPlaced = false;
        if (mode == 0)
            heroPlaced = SetUpRndHeroPos();
        else if (mode == 3)
            heroPlaced = PlaceHeroAcrossEdge(static_cast<int16_t>(x), static_cast<int16_t>(y), old, hx, hy,
                                             baseX, baseY);
        else
            heroPlaced = PlaceHeroOnCell(x, y, old, hx, hy);
        if (!heroPlaced) {
            Tell(CreatureStrings().GetString(L"STR_GAME_MSG_BUMP"));
            game->m_pCurLoc = old;
            return false;
        }
    } catch (...) {
        game->m_pCurLoc = old;
        throw;
    }

    // Must come after the hero's placement, because followers are added at his new position, and
    // before Exit, which would otherwise report companions who came along as left behind.
    const std::vector<CMonster*> placed = PlaceFollowers(followers, prev.m_pLoc);

    if (prev.m_pLoc)
        prev.m_pLoc->Exit(0);

    SetHeroView(baseX, baseY);
    TieAreaCells(*world, baseX, baseY);
    MarkAndRevealHero();
    RunOnEnterLoc(placed, baseX, baseY);
    RunArrival();
    return true;
}

// Sets the depth from the entrance the hero stands on, rebuilds the floor and links its arrival
// cell back to where he came from. x and y go in as the requested cell and come out as the arrival
// cell.
void CLoc::BuildTowerFloor(const TPrevLocInfo& prev, uint16_t hx, uint16_t hy, uint16_t& x, uint16_t& y)
{
    CGameContext* game = GameContext();
    if (!prev.m_pLoc)
        Fail(L"Location system inconsistency; no entrance found in " + prev.m_Target, L"Enter", __LINE__);
    const TSpecialObject& entrance = prev.m_pLoc->m_SpecialMap.At(hx, hy);
    if (!entrance.m_Present)
        Fail(L"Location system inconsistency; no entrance found in " + prev.m_Target, L"Enter", __LINE__);
    // The tower's door starts at the ground floor; a staircase down leads one floor lower,
    // any other way one higher.
    if (entrance.m_Value == 104)
        game->m_Depth = 0;
    else if (entrance.m_Value == 18 || entrance.m_Value == 35)
        game->m_Depth = game->m_Depth > 0 ? static_cast<uint16_t>(game->m_Depth - 1) : 0;
    else
        game->m_Depth = static_cast<uint16_t>(game->m_Depth + 1);
    const std::wstring prevUid = prev.m_pLoc->m_pWorldLoc ? prev.m_pLoc->m_pWorldLoc->m_UID : L"";
    // Coming down, the new floor's way down (its door or staircase) leads where the old
    // floor's did, and the hero arrives on its staircase up.
    const bool descending = entrance.m_Value == 18 || entrance.m_Value == 35;
    // Text and parameter are copied now, because the rebuild below replaces the special map this
    // pointer leads into.
    const TSpecialObject* oldWayDown = descending ? WayDown(*this) : nullptr;
    const bool keepWayDown = oldWayDown != nullptr;
    const qvstring wayDownText = keepWayDown ? oldWayDown->GetText() : qvstring();
    const uint32_t wayDownParam = keepWayDown ? oldWayDown->m_Param : 0;
    // A floor is built anew on every entry; the creatures of the old one go with it.
    DeleteCreaturesBut({});
    CreateLocForTower(game->m_Depth, 6, prev, x, y, m_pWorldLoc->m_UID);
    if (descending) {
        // Here x and y still name the new floor's way down; StaircaseUp then moves them to the
        // arrival cell, or leaves them if the floor has no staircase up.
        TSpecialObject& way = m_SpecialMap.At(x, y);
        if (keepWayDown) {
            way.SetText(wayDownText);
            way.m_Param = wayDownParam;
        }
        StaircaseUp(*this, x, y);
    }
    TSpecialObject& arrival = m_SpecialMap.At(x, y);
    // The old position packed into one number, row in the high 16 bits and column in the low ones:
    // column 5, row 3 gives 3 * 65536 + 5 = 196613.
    arrival.m_Param = (uint32_t(hy) << 16) | hx;
    arrival.SetText(prevUid);
}

// Turns a step off the old location into a cell of this one by way of world coordinates, where a
// world cell measures 20 x 15 map cells. The hero changes only if the target cell is open and
// empty.
bool CLoc::PlaceHeroAcrossEdge(int16_t dx, int16_t dy, CLoc* old, uint16_t hx, uint16_t hy, uint16_t baseX,
                               uint16_t baseY)
{
    CHero* hero = GameContext()->m_pHero;
    if ((dx < 0 && dy < 0) || (dx == 0 && dy == 0))
        Fail(L"This should never happen... (both iHeadX and iHeadY are negative)", L"Enter", __LINE__);
    // With a step of 1 from column 19, a previous world column of 4 and a base of 5, this gives 1
    // + 19 + 80 - 100 = column 0. A negative result wraps to a large number (-1 becomes 65535) and
    // is caught by the size check below.
    const uint16_t nx = static_cast<uint16_t>(dx + hx + 20 * hero->m_PrevLocX - 20 * baseX);
    const uint16_t ny = static_cast<uint16_t>(dy + hy + 15 * hero->m_PrevLocY - 15 * baseY);
    if (nx >= m_Width || ny >= m_Height)
        Fail(qv::strf(L"Hero coordinates (%u,%u) exceed location size (%ux%u). The author should receive a "
                      L"mighty kick for this error!",
                      unsigned(nx), unsigned(ny), unsigned(m_Width), unsigned(m_Height)),
             L"Enter", __LINE__);
    if (!loccells::IsOpen(*this, nx, ny) || m_MonsterMap.At(nx, ny) != NO_MONSTER)
        return false;
    ClearHeroMarker(old, hx, hy);
    hero->m_PosX = nx;
    hero->m_PosY = ny;
    return true;
}

// Unlike the move across an edge, this accepts a cell that bears the hero's own mark, so he can be
// put where he is already marked.
bool CLoc::PlaceHeroOnCell(uint16_t x, uint16_t y, CLoc* old, uint16_t hx, uint16_t hy)
{
    CHero* hero = GameContext()->m_pHero;
    const uint16_t occupant = m_MonsterMap.At(x, y);
    if (!loccells::IsOpen(*this, x, y) || (occupant != NO_MONSTER && occupant != HERO_MARKER))
        return false;
    // Both flags must be set before the old map is touched; one of them is not enough. If the old
    // and new cell are the same, MarkAndRevealHero sets the mark again.
    if (old && (old->m_Flags & (LF_LOADED | LF_GENERATED)) == (LF_LOADED | LF_GENERATED))
        ClearHeroMarker(old, hx, hy);
    hero->m_PosX = x;
    hero->m_PosY = y;
    return true;
}

// The view starts 19 columns and 14 rows before the hero but not below 0, as the unsigned
// subtraction would wrap. At column 25 it starts at 6, and the world column is 25 / 20 = 1 past
// the base; at column 19 it starts at 0.
void CLoc::SetHeroView(uint16_t baseX, uint16_t baseY)
{
    CGameContext* game = GameContext();
    CHero* hero = game->m_pHero;
    hero->m_ViewX = hero->m_PosX > 19 ? static_cast<uint16_t>(hero->m_PosX - 19) : 0;
    hero->m_ViewY = hero->m_PosY > 14 ? static_cast<uint16_t>(hero->m_PosY - 14) : 0;
    hero->m_WorldX = static_cast<uint16_t>(hero->m_PosX / 20 + baseX);
    hero->m_WorldY = static_cast<uint16_t>(hero->m_PosY / 15 + baseY);
    game->CenterView();
}

// Points each world cell the location covers in full at it. The divisions drop remainders: 45 x 30
// map cells tie 2 x 2 world cells. Less than 20 columns or 15 rows tie none.
void CLoc::TieAreaCells(CWorld& world, uint16_t baseX, uint16_t baseY)
{
    if (m_Width < 20)
        return;
    for (uint16_t j = 0; j < m_Height / 15; ++j)
        for (uint16_t i = 0; i < m_Width / 20; ++i)
            world.m_Cells.At(static_cast<uint16_t>(baseX + i), static_cast<uint16_t>(baseY + j)).m_pLoc = this;
}

void CLoc::MarkAndRevealHero()
{
    CGameContext* game = GameContext();
    CHero* hero = game->m_pHero;
    // The placing methods set only the coordinates; from here on the map shows the hero too.
    m_MonsterMap.At(hero->m_PosX, hero->m_PosY) = HERO_MARKER;
    Reveal(hero->m_PosX, hero->m_PosY, hero->GetFOVRadius());
    game->SetUpAutoMap(m_Width, m_Height);
}

// The visited flag is set after the encounters and the upkeep, which still find it as it was
// before this entry, and ahead of OnEnter, which finds it set.
void CLoc::RunArrival()
{
    RunEncounters();
    TimeEffects();
    m_Flags = static_cast<uint16_t>(m_Flags | LF_VISITED);
    if (m_pScript)
        RunUserFunction(*m_pScript, L"OnEnter");
}

std::vector<CMonster*> CLoc::FollowersAround(uint16_t hx, uint16_t hy)
{
    // A large creature is met on several cells but comes once.
    std::vector<CMonster*> followers;
    followers.reserve(8);
    for (uint8_t d = 1; d <= 8; ++d) {
        const qv::CPoint c = qv::CPoint(hx, hy).GetNeighbor(d);
        if (!loccells::Inside(*this, c))
            continue;
        CMonster* creature = GetMonster(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
        if (!creature || creature->m_HP == 0 ||
            std::find(followers.begin(), followers.end(), creature) != followers.end())
            continue;
        // NPCs come only as friends of the hero; creatures of any other class next to him follow
        // whether friendly or not.
        if (creature->Class() != CLASS_NPC || creature->IsFriendOf(HERO_ID))
            followers.push_back(creature);
    }
    return followers;
}

// Moves each follower over with its relation to the hero. One that AddMonster cannot place is
// skipped before anything else changes, so it stays in the old location with its lists intact.
// Returns those that came.
std::vector<CMonster*> CLoc::PlaceFollowers(const std::vector<CMonster*>& followers, CLoc* from)
{
    CHero* hero = GameContext()->m_pHero;
    std::vector<CMonster*> placed;
    for (CMonster* creature : followers) {
        // Identity, slot and position are noted before AddMonster, since the clean-up of the old
        // location below needs the old values.
        const uint32_t oldId = creature->m_ID;
        const uint16_t oldIndex = creature->m_LocalIndex;
        const uint16_t type = creature->m_MonType;
        const qv::CPoint oldPos = creature->m_Pos;
        if (!AddMonster(0xFFFF, hero->m_PosX, hero->m_PosY, EMonActivity(0), creature))
            continue;
        // Removing the old id also tells whether it was a friend. Only the tie to the hero is
        // restored afterwards; those to creatures left behind are dropped on both sides.
        const bool wasFriend = hero->RemoveFriend(oldId);
        const bool wasEnemy = !wasFriend && creature->IsEnemyOf(HERO_ID);
        creature->ClearBothLists();
        if (from) {
            for (CMonster* other : from->m_Monsters)
                if (other && other != creature) {
                    other->RemoveEnemy(oldId);
                    other->RemoveFriend(oldId);
                }
            ClearCreatureCells(*from, type, oldPos, oldIndex);
            // The slot gets a blank creature instead of being erased, because map cells and ids
            // refer to creatures by slot number and the later ones would shift. It also keeps the
            // old location from deleting a creature that now lives here.
            if (oldIndex < from->m_Monsters.size() && from->m_Monsters[oldIndex] == creature)
                from->m_Monsters[oldIndex] = new CMonster();
        }
        if (wasFriend) {
            hero->AddFriend(creature->m_ID);
            creature->AddFriend(HERO_ID);
        } else if (wasEnemy) {
            creature->AddEnemy(HERO_ID);
        }
        TellWithName(L"STR_GAME_MSG_FOLLOW", *creature);
        placed.push_back(creature);
    }
    return placed;
}

void CLoc::RunOnEnterLoc(const std::vector<CMonster*>& creatures, uint16_t baseX, uint16_t baseY)
{
    for (CMonster* creature : creatures) {
        // This test also guards the cast below, which is valid for NPCs only.
        if (creature->Class() != CLASS_NPC)
            continue;
        CScriptBase& script = static_cast<CNpc*>(creature)->GetScript();
        script.PushUserArg(L"LocWorldY", baseY);
        script.PushUserArg(L"LocWorldX", baseX);
        RunUserFunction(script, L"OnEnterLoc");
    }
}

// Creatures in keep are not deleted but still lose their slot, as the whole list is cleared; the
// caller has to hold on to them. An empty keep removes everyone.
void CLoc::DeleteCreaturesBut(const std::vector<CMonster*>& keep)
{
    const auto kept = [&keep](const CMonster* c) { return std::find(keep.begin(), keep.end(), c) != keep.end(); };
    std::vector<uint32_t> gone;
    for (CMonster* creature : m_Monsters)
        if (creature && !kept(creature))
            gone.push_back(creature->m_ID);
    // Takes place while the creatures still exist; afterwards no id of a deleted one should be
    // looked up through its slot.
    ForgetIds(gone);
    for (CMonster* creature : m_Monsters)
        if (creature && !kept(creature)) {
            ClearNpcEntry(creature);
            delete creature;
        }
    m_Monsters.clear();
    // The marks are slot numbers of the list just cleared, so all of them go; the hero's mark is
    // no slot and stays.
    for (uint16_t y = 0; y < m_MonsterMap.m_Height; ++y)
        for (uint16_t x = 0; x < m_MonsterMap.m_Width; ++x)
            if (m_MonsterMap.At(x, y) != HERO_MARKER)
                m_MonsterMap.At(x, y) = NO_MONSTER;
}

// Names the living companions who stay behind, runs the exit script and then notes the time. The
// script and the time stamp also apply when the hero re-enters the same location.
void CLoc::Exit(uint8_t)
{
    CGameContext* game = GameContext();
    if (!game)
        return;
    // Entering the location the hero is already in leaves nobody behind.
    CHero* hero = game->m_pCurLoc != this ? game->m_pHero : nullptr;
    if (hero) {
        const uint16_t base = BaseCellIndex();
        // The list is copied: a companion's name lookup must not see it change.
        const std::vector<uint32_t> friends = hero->m_Friends;
        for (uint32_t id : friends) {
            // An id holds the base cell in its high 16 bits and the slot in the low ones:
            // 0x00120003 is slot 3 of base cell 18. Friends from other locations and slots beyond
            // the list are passed over.
            if ((id >> 16) != base || (id & 0xFFFF) >= m_Monsters.size())
                continue;
            const CMonster* creature = m_Monsters[id & 0xFFFF];
            if (creature && creature->m_HP != 0 && (creature->m_Present & 1))
                TellWithName(L"STR_GAME_MSG_COMP_LEFT_BEHIND", *creature);
        }
    }
    if (m_pScript)
        RunUserFunction(*m_pScript, L"OnExit");
    // Written last, so an exit script that throws leaves the earlier time in place.
    m_LastExitTime = game->GetGameTimeInSeconds();
}
