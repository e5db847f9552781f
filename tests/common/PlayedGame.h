#pragma once

// The played game of the save and load benchmarks, in the working directory (a scratch copy of the
// shipped content, ScratchContent.h): the program's game object with its device and window, a new
// game started ("-new": the world made, its start-up scripts run, the barrow's dungeon site among
// them), then every location with a file entered, creatures added and items dropped about them;
// back in the location the hero stands in. And Shift+S, the save, as the window hands it on.

#include "QVLib/CException.h"
#include "creatures/CMonster.h"
#include "engine/IEngineDevice.h"
#include "engine/SEvent.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <cstddef>
#include <iostream>
#include <set>
#include <vector>

namespace bench {

struct SPlayedWorld {
    size_t locations = 0, creatures = 0, stacks = 0;
};

// The game, or null when it did not come to play.
inline CGame* StartPlayedGame(SPlayedWorld& out, size_t creatures = 250, size_t itemStacks = 300)
{
    CGame* game = new CGame;
    Game = game;
    std::vector<qvstring> args = {L"kestrune", L"-new"};
    bool quit = false;
    int exitCode = 0;
    game->ParseCmdLine(args, quit, exitCode);
    game->Init();
    if (game->GetGameState() != GS_PLAYING || !game->m_pWorld)
        return nullptr;
    CLoc* here = game->m_pCurLoc;
    CWorld& world = *game->m_pWorld;
    std::vector<qvstring> uids;
    for (uint16_t y = 0; y < world.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Width; ++x) {
            const TWorldLocInfo& cell = world.m_Cells.At(x, y);
            // A tower's floors are built only when the hero climbs them through the tower's gate.
            if (!cell.m_UID.empty() && cell.m_UID.compare(0, 5, L"tower") != 0 &&
                (uids.empty() || uids.back() != cell.m_UID))
                uids.push_back(cell.m_UID);
        }
    // No random encounter on the way: its message box would wait for a player.
    const std::vector<TEncounterInfo> encounters = std::move(game->m_Info.encounters);
    game->m_Info.encounters.clear();
    for (const qvstring& uid : uids) {
        bool entered = false;
        try {
            world.Enter(uid, entered, 0xFFFF, 0xFFFF);
        } catch (const qv::CException& e) {
            std::wcerr << L"not entered: " << uid << L": " << e.GetShortMessage() << std::endl;
        }
    }
    game->m_Info.encounters = encounters;
    game->m_pCurLoc = here;
    std::set<CLoc*> seen;
    std::vector<CLoc*> visited;
    for (uint16_t y = 0; y < world.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Width; ++x) {
            CLoc* loc = world.m_Cells.At(x, y).m_pLoc;
            if (loc && (loc->m_Flags & LF_LOADED) && (loc->m_Flags & (LF_VISITED | LF_DUNGEONSITE)) &&
                seen.insert(loc).second)
                visited.push_back(loc);
        }
    auto count = [&visited](bool monsters) {
        size_t n = 0;
        for (CLoc* loc : visited)
            if (monsters) {
                for (CMonster* m : loc->m_Monsters)
                    n += m != nullptr;
            } else {
                for (uint16_t y = 0; y < loc->m_Height; ++y)
                    for (uint16_t x = 0; x < loc->m_Width; ++x)
                        n += loc->m_ItemMap.At(x, y).size();
            }
        return n;
    };
    // The beasts of the fens (the types of the monster brain), spread over the locations in turn.
    std::vector<uint16_t> beasts;
    for (size_t t = 0; t < game->m_Info.monsters.size(); ++t)
        if (game->m_Info.monsters[t].brain == L"monbase.k")
            beasts.push_back(static_cast<uint16_t>(t));
    for (size_t i = 0, misses = 0; !beasts.empty() && count(true) < creatures && misses < visited.size(); ++i) {
        const bool added = visited[i % visited.size()]->AddMonsterSomewhere(beasts[i % beasts.size()], false);
        misses = added ? 0 : misses + 1;
    }
    for (int round = 0; round < 200 && count(false) < itemStacks; ++round)
        for (CLoc* loc : visited)
            loc->GenerateItems(0.3f);
    out.locations = visited.size();
    out.creatures = count(true);
    out.stacks = count(false);
    return game;
}

// Shift+S as the window hands it on: the GUI first, then the game's key commands.
inline void PressShiftS(CGame& game)
{
    eng::SEvent event{};
    event.Kind = eng::EK_KEY_INPUT;
    event.Key.Char = L'S';
    event.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(0x53);
    event.Key.Pressed = true;
    event.Key.Shift = true;
    game.GetDevice()->postEventFromUser(event);
    event.Key.Pressed = false;
    game.GetDevice()->postEventFromUser(event);
}

} // namespace bench
