#pragma once

// Locations that a tool loads for itself (the validator's targets, the batch tools' copies) and
// deletes again: deleting one takes its NPCs off the game's NPC list (their entries become null),
// and the null entries left at the end of the list are dropped, so that runs of a tool leave the
// list as long as they found it. No live NPC holds an index among the dropped entries.

#include "creatures/CNpc.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

inline void DropTrailingNpcEntries()
{
    CGameContext* game = GameContext();
    if (!game)
        return;
    while (!game->m_NPCs.empty() && !game->m_NPCs.back())
        game->m_NPCs.pop_back();
}

inline void DeleteTemporaryLoc(CLoc* loc)
{
    delete loc;
    DropTrailingNpcEntries();
}
