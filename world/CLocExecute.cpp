// Using the special object of a cell: doors, triggers, portals and staircases (to other
// locations, tower floors and the levels of a dungeon site).

#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "game/base/KestruneDefs.h"
#include "items/CItem.h"
#include "script/CScriptBase.h"
#include "script/CScriptException.h"
#include "script/TQuestItem.h"
#include "world/BareName.h"
#include "world/CGameContext.h"
#include "world/CWorld.h"
#include "world/TWorldLocInfo.h"

#include <algorithm>
#include <memory>

namespace {

const qvchar* const kSource = L"Loc";
const qvchar* const kFunction = L"ExecuteSpecialObject";

[[noreturn]] void Fail(const qvstring& message, int line)
{
    throw qv::CException(message, line, kSource, kFunction, true);
}

void Tell(const std::wstring& text)
{
    if (CGameContext* game = GameContext())
        game->LogMsg(text.c_str(), LMT_INFO, false);
}

std::wstring ItemName(uint16_t type)
{
    const CGameContext* game = GameContext();
    return game && type < game->m_Info.items.size() ? game->m_Info.items[type].name : std::wstring();
}

// The wait window and the busy cursor while a portal is taken; both go on every way out.
class CPortalWait {
public:
    explicit CPortalWait(CGameContext& game) : m_Game(game)
    {
        m_Game.ShowWaitWindow(true);
        m_Game.SetCursorState(3);
        m_Game.Yield();
    }
    ~CPortalWait()
    {
        m_Game.ShowWaitWindow(false);
        m_Game.SetCursorState(1);
    }
    CPortalWait(const CPortalWait&) = delete;
    CPortalWait& operator=(const CPortalWait&) = delete;

private:
    CGameContext& m_Game;
};

} // namespace

void CLoc::ExecuteSpecialObject(uint16_t x, uint16_t y, bool byHero)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    if (!special.m_Present)
        Fail(L"Incorrect function argument - CLoc::ExecuteSpecialObject, no special object at specified position!",
             __LINE__);
    if (special.m_Type == SOT_DOOR)
        UseDoor(special, x, y, byHero);
    else if (special.m_Type == SOT_TRIGGER)
        RunTrigger(special);
    else if (special.m_Type == SOT_PORTAL)
        TakePortal(special);
}

void CLoc::UseDoor(TSpecialObject& special, uint16_t x, uint16_t y, bool byHero)
{
    CGameContext* game = GameContext();
    const uint32_t flags = special.m_Param >> 16;
    const uint16_t key = static_cast<uint16_t>(special.m_Param & DOOR_KEY_MASK);
    if (!(flags & 0x1))
        return;
    if (flags & 0x2) {
        if (key != NO_OBJECT && !(game && game->m_pHero && game->m_pHero->HasItem(TQuestItem(key)))) {
            Tell(CheckedStrf(CreatureStrings().GetString(L"STR_GAME_MSG_NO_KEY"), L"%s", ItemName(key)));
            return;
        }
        // Unlocked, still closed: the next use opens it. A lock without a key names no item.
        special.m_Param = ((flags & 0xFFFDu) << 16) | key;
        if (key == NO_OBJECT)
            Tell(CreatureStrings().GetString(L"STR_GAME_MSG_DOOR_UNLOCK_KEYLESS"));
        else
            Tell(CheckedStrf(CreatureStrings().GetString(L"STR_GAME_MSG_DOOR_UNLOCK"), L"%s",
                             qv::up_first(ItemName(key))));
        return;
    }
    const uint32_t open = special.m_Param >> 16;
    special.m_Param = ((open & 0xFFFEu) << 16) | key;
    special.m_Value = static_cast<uint16_t>(special.m_Value + 2);
    m_WayTemplate.At(x, y) = 0;
    Tell(CreatureStrings().GetString(L"STR_GAME_MSG_DOOR_OPEN"));
    // A trapped door goes off as it opens.
    TriggerTrap(x, y, byHero);
}

void CLoc::RunTrigger(const TSpecialObject& special)
{
    const qvstring name = special.GetText();
    if (!IsBareName(name))
        Fail(L"The trigger's script name \"" + name + L"\" cannot name a script file.", __LINE__);
    // A trigger's script calls the game's built-ins: it is a game script, as an NPC's is.
    std::unique_ptr<CScriptBase> script = CNpc::NewScript();
    try {
        script->LoadFile(qvstring(Dir_Scripts) + name);
        script->Parse();
        script->InitExecution();
        script->Execute();
    } catch (const CScriptException& e) {
        // A broken trigger script ends the game with its file, line and message.
        e.Handle();
        throw;
    }
}

void CLoc::TakePortal(const TSpecialObject& special)
{
    CGameContext* game = GameContext();
    CPortalWait wait(*game);
    CHero* hero = game->m_pHero;
    if (!hero || !game->m_pWorld)
        Fail(L"A portal can only be taken by the hero of a game with a world.", __LINE__);
    CWorld& world = *game->m_pWorld;
    CLoc* old = game->m_pCurLoc;
    const uint16_t hx = hero->m_PosX, hy = hero->m_PosY;
    const bool down = special.m_Value == 18 || special.m_Value == 35;
    const qvstring text = special.GetText();
    const uint16_t px = static_cast<uint16_t>(special.m_Param & 0xFFFF);
    const uint16_t py = static_cast<uint16_t>(special.m_Param >> 16);
    const uint32_t param = special.m_Param;

    if (m_pWorldLoc && m_pWorldLoc->m_SiteMark != 0 && (down || game->m_Depth > 0)) {
        EnterSiteLevel(down);
    } else if (qv::begins_with(text, L"tower")) {
        EnterTower(world, text, px, py, hx, hy);
    } else if (text.empty()) {
        Fail(L"Target location not set.", __LINE__);
    } else if (qv::begins_with(text, L"DungeonSite")) {
        qv::CPoint at;
        if (!world.FindLoc(text, at, FLT_FILENAME))
            Fail(L"Location not found: " + text, __LINE__);
        game->m_SiteLevels =
            world.m_Cells.At(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y)).m_SiteLevels;
        world.ReadyLoc(L"", static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), px, py, 2);
    } else if (param == 0xFFFF) {
        world.ReadyLoc(text, 0, 0, 0, 0, 0);
    } else {
        world.ReadyLoc(text, 0, 0, px, py, 2);
    }

    if (game->m_pCurLoc != old) {
        if (old && old->m_MonsterMap.At(hx, hy) == HERO_MARKER)
            old->m_MonsterMap.At(hx, hy) = NO_MONSTER;
        Tell(CheckedStrf(CreatureStrings().GetString(down ? L"STR_GAME_MSG_GO_DOWNSTAIRS" : L"STR_GAME_MSG_GO_UPSTAIRS"),
                         L"%s", game->m_pCurLoc->m_Name));
    }
}

void CLoc::EnterTower(CWorld& world, const qvstring& uid, uint16_t px, uint16_t py, uint16_t hx, uint16_t hy)
{
    qv::CPoint at;
    if (!world.FindLoc(uid, at, FLT_UID))
        Fail(L"Location not found: " + uid, __LINE__);
    TWorldLocInfo& cell = world.m_Cells.At(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
    if ((px == 0xFFFF || py == 0xFFFF) && !cell.IsRandom())
        Fail(L"Portal target to non-random location not set.", __LINE__);
    if (!cell.m_pLoc) {
        // Entering loads a fixed tower and builds a random floor.
        cell.m_pLoc = new CLoc;
        cell.m_pLoc->m_pWorldLoc = &cell;
    }
    TPrevLocInfo prev;
    prev.m_Target = m_FileName;
    prev.m_pLoc = this;
    prev.m_X = hx;
    prev.m_Y = hy;
    cell.m_pLoc->Enter(px, py, 2, prev);
}

void CLoc::EnterSiteLevel(bool down)
{
    CGameContext* game = GameContext();
    CHero* hero = game->m_pHero;
    const TWorldLocInfo& cell = *m_pWorldLoc;
    const uint16_t hx = hero->m_PosX, hy = hero->m_PosY;
    const uint16_t depth = static_cast<uint16_t>(down ? game->m_Depth + 1 : game->m_Depth - 1);
    const qvstring name = CheckedStrf(game->m_pStrings ? game->m_pStrings->GetLocName(L"default_random_dungeon")
                                                       : std::wstring(),
                                      L"Level %u", unsigned(depth + 1));

    // The creatures next to the hero come along; the others of the level being left are
    // deleted (NPCs taken off the game's list) and forgotten. The followers leave the hero's
    // friend list until they stand on the new level, so that nobody is missed on leaving.
    std::vector<CMonster*> followers = FollowersAround(hx, hy);
    std::vector<uint32_t> friendIds;
    for (CMonster* creature : followers)
        if (hero->RemoveFriend(creature->m_ID))
            friendIds.push_back(creature->m_ID);
    DeleteCreaturesBut(followers);
    // Whoever cannot come along (the level fails to build, or no room by the hero) goes too.
    const auto dropFollowers = [&](const std::vector<CMonster*>& keep) {
        for (CMonster* creature : followers)
            if (std::find(keep.begin(), keep.end(), creature) == keep.end()) {
                hero->RemoveFriend(creature->m_ID);
                ClearNpcEntry(creature);
                delete creature;
            }
    };

    bool entered = false;
    try {
        game->m_Depth = depth;
        qv::CPoint arrival;
        GenerateLocForSite(cell.m_Width, cell.m_Height, depth, game->m_SiteLevels, arrival, !down,
                           cell.m_SiteOuterFile, cell.m_SiteEntrance, name);
        m_Flags = static_cast<uint16_t>(m_Flags | LF_LOADED);
        TPrevLocInfo prev;
        prev.m_pLoc = this;
        prev.m_X = hx;
        prev.m_Y = hy;
        entered = Enter(static_cast<uint16_t>(arrival.x), static_cast<uint16_t>(arrival.y), 2, prev);
    } catch (...) {
        dropFollowers({});
        throw;
    }
    if (!entered) {
        dropFollowers({});
        return;
    }
    for (uint32_t id : friendIds)
        hero->AddFriend(id);
    const std::vector<CMonster*> placed = PlaceFollowers(followers, nullptr);
    dropFollowers(placed);
    RunOnEnterLoc(placed, cell.GetBaseX(game->m_pWorld), cell.GetBaseY(game->m_pWorld));
}
