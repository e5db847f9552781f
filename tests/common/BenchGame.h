#pragma once

// The game object of the benchmarks that run the real game: made, installed as the global game,
// started with an empty command line in the working directory (a scratch copy of the content,
// ScratchContent.h) and seeded; and ended as the program ends it, its exit run through the loop.

#include "game/CGame.h"
#include "game/Game.h"

#include <vector>

namespace bench {

inline CGame* StartGame()
{
    CGame* game = new CGame;
    Game = game;
    std::vector<qvstring> args = {L"kestrune"};
    bool quit = false;
    int exitCode = 0;
    game->ParseCmdLine(args, quit, exitCode);
    game->Init();
    game->Randomize();
    return game;
}

// Exit and the loop runs that carry it out; the game object frees itself on the way.
inline void EndGame(CGame* game)
{
    game->Exit();
    bool quit = false;
    for (int i = 0; i < 100 && !quit; ++i)
        game->TheLoop(&quit);
    Game = nullptr;
}

} // namespace bench
