#pragma once

// The game object of the benchmarks that run the real game: made, installed as the global game,
// started with an empty command line in the working directory (a scratch copy of the content,
// ScratchContent.h) and seeded; and ended as the program ends it, its exit run through the loop.

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "game/CAutoMap.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "world/CLoc.h"

#include "common/BareGL.h"
#include "common/GameTestAccess.h"
#include "common/ScratchContent.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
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

// The time of count whole frames of the game screen, in milliseconds.
inline double FrameTime(CGame& game, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        game.DrawAll(true);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An open field of plain ground, every cell seen.
inline std::unique_ptr<CLoc> MakeField(const wchar_t* name, uint16_t width, uint16_t height)
{
    auto loc = std::make_unique<CLoc>();
    loc->CreateLoc(name, width, height, 0, 0);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            loc->m_TerrainMap.At(x, y) = 0;
            loc->m_ObjectMap.At(x, y) = NO_OBJECT;
        }
    loc->Reveal();
    return loc;
}

// The benchmarks' game on a scratch copy of the shipped content, with a location of its own and a
// fresh hero, Aldric, standing in it. The set-up runs in the owner's constructor through SetUp;
// the destructor ends the game before the location, and the copy goes last.
struct SBenchPlay {
    CGame* game = nullptr;
    std::unique_ptr<CLoc> loc;
    bool ok = false;

    SBenchPlay() = default;
    SBenchPlay(const SBenchPlay&) = delete;
    SBenchPlay& operator=(const SBenchPlay&) = delete;

    ~SBenchPlay()
    {
        if (game) {
            game->m_pCurLoc = nullptr;
            loc.reset();
            EndGame(game);
        }
    }

    // Runs start(); an exception from the game is told on stderr and leaves ok false.
    template <typename F> void SetUp(F&& start)
    {
        try {
            start();
        } catch (const qv::CException& e) {
            const std::wstring text = e.GetMesage();
            std::fprintf(stderr, "set-up failed: %ls\n", text.c_str());
        }
    }

    // The X server and the scratch copy of contentDir named after the benchmark, then the game;
    // false when either is missing.
    bool StartGame(const char* name, const char* contentDir)
    {
        if (!HaveXServer() || !m_copy.Make(name, contentDir))
            return false;
        game = bench::StartGame();
        return true;
    }

    // The hero made afresh and set at (x, y) of the location.
    void PlaceHero(uint16_t x, uint16_t y)
    {
        CHero& hero = *game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        hero.m_Name = L"Aldric";
        hero.m_PosX = x;
        hero.m_PosY = y;
        loc->m_MonsterMap.At(x, y) = HERO_MARKER;
    }

    // The location made current and the game playing, as starting a game leaves it, with the
    // greeting as the first log line.
    void Play(const wchar_t* greeting)
    {
        game->m_pCurLoc = loc.get();
        game->CenterView();
        game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*game, true);
        CGameTestAccess::AutoMap(*game)->SetUp(loc->m_Width, loc->m_Height);
        game->LogMsg(greeting, LMT_INFO, false);
    }

private:
    CScratchContent m_copy;
};

} // namespace bench
