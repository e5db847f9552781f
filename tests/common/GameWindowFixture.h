#pragma once

// The game object in its real window under a private Xvfb, for the game-window tests: SetUp works
// in a scratch copy of the shipped content (with the Tahoma font where the system has it and an
// empty "Save/"), makes the game (TGame, CGame or a subclass of the test), parses an empty command
// line, starts it, waits for the "Kestrune" window, rests the pointer outside the map view and the
// HUD and seeds the game's random source. TearDown forgets the current location, frees the
// location of the test (m_loc) and lets Exit end the main loop. A test that keeps more adds it in
// its own SetUp after this one's and frees it in its TearDown before this one's.
// Include it after gtest: it pulls in Xlib.

#include <gtest/gtest.h>

#include "common/FindElement.h"
#include "common/GameTestAccess.h"
#include "common/ScratchDir.h"
#include "common/Waiting.h"
#include "creatures/CHero.h"
#include "game/CAutoMap.h"
#include "engine/IEngineDevice.h"
#include "engine/gui/CGUIMessageBox.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/Game.h"
#include "world/CLoc.h"

#include "common/XTestDisplay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ktest {

// The working directory made a copy of the shipped content with an empty "Save/" (the game finds
// its font where the system keeps it).
inline void CopyContentHere()
{
    const std::string copy = std::string("cp -r ") + KESTRUNE_CONTENT_DIR + "/. .";
    ASSERT_EQ(0, std::system(copy.c_str()));
    mkdir("Save", 0755);
}

// Frames of the game for ms milliseconds, and at least a few: the device's events, a frame, a
// short rest. The input sent before (each XTest request is synchronous) is then handled however
// slow the machine.
inline void PumpFrames(eng::IEngineDevice& device, CGame& game, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (int frames = 0; frames < 3 || std::chrono::steady_clock::now() < end; ++frames) {
        device.run();
        game.DrawAll(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The game of a test (TGame) that also counts the frames it draws, nested loops' included, and
// notes whether a message box was up in the latest, for a second client that waits for them
// (AwaitFrames, ClickHandled).
template <class TGame>
class CFrameCounting : public TGame {
public:
    void DrawAll(bool force) override
    {
        TGame::DrawAll(force);
        m_bBox = this->GetDevice() &&
                 FindBelow<eng::gui::CGUIMessageBox>(this->GetDevice()->getGUIEnvironment()->getRootGUIElement());
        ++m_Drawn;
    }
    TFrameCount FrameCount()
    {
        return [this] { return m_Drawn.load(); };
    }
    bool BoxShown() const { return m_bBox; }

private:
    std::atomic<unsigned long> m_Drawn{0};
    std::atomic<bool> m_bBox{false};
};

template <class TGame = CGame>
class CGameWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(EnsureXDisplay(&reason)) << reason;
        ASSERT_NO_FATAL_FAILURE(CopyContentHere());
        m_game = new TGame;
        Game = m_game;
        std::vector<qvstring> args = m_args;
        bool quit = false;
        int exitCode = 0;
        m_game->ParseCmdLine(args, quit, exitCode);
        ASSERT_FALSE(quit);
        m_game->Init();
        m_device = m_game->GetDevice();
        m_root = m_device->getGUIEnvironment()->getRootGUIElement();
        PollUntil(
            [&] {
                m_device->run();
                m_window = m_client.findWindow("Kestrune");
                return m_window != 0;
            },
            std::chrono::milliseconds(10));
        ASSERT_NE(0u, m_window);
        m_client.windowOrigin(m_window, m_originX, m_originY);
        m_client.movePointer(m_originX + 795, m_originY + 595);
        m_game->Randomize();
    }

    void TearDown() override
    {
        if (!m_game)
            return;
        m_game->m_pCurLoc = nullptr;
        m_loc.reset();
        m_game->Exit();
        bool quit = false;
        for (int i = 0; i < 100 && !quit; ++i)
            m_game->TheLoop(&quit);
        EXPECT_TRUE(quit);
        Game = nullptr;
    }

    // Puts the hero on (x, y) of loc, makes loc the current location and plays it: the view
    // centred on the hero, the playing state, the ready flag and the mini-map of loc's size.
    void PlayIn(CLoc& loc, uint16_t x, uint16_t y)
    {
        m_game->m_pHero->m_PosX = x;
        m_game->m_pHero->m_PosY = y;
        loc.m_MonsterMap.At(x, y) = HERO_MARKER;
        m_game->m_pCurLoc = &loc;
        m_game->CenterView();
        m_game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*m_game, true);
        CGameTestAccess::AutoMap(*m_game)->SetUp(loc.m_Width, loc.m_Height);
    }

    // Frames for ms milliseconds.
    void Pump(int ms) { PumpFrames(*m_device, *m_game, ms); }

    // m_loc made a location of width x height cells of terrain 0 without objects, every cell
    // explored unless explored is false.
    void MakeOpenLoc(const wchar_t* name, uint16_t width, uint16_t height, bool explored = true)
    {
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(name, width, height, 0, 0);
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x) {
                if (explored)
                    m_loc->m_ExploredMap.At(x, y) = 1;
                m_loc->m_ObjectMap.At(x, y) = NO_OBJECT;
                m_loc->m_TerrainMap.At(x, y) = 0;
            }
    }

    // The hero made afresh: default attributes, then reset.
    void ResetHero()
    {
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
    }

    // The command line SetUp parses; a test may set it before SetUp runs.
    std::vector<qvstring> m_args = {L"kestrune"};
    ScratchDir m_dir;
    CXClient m_client;
    TGame* m_game = nullptr;
    eng::IEngineDevice* m_device = nullptr;
    eng::gui::IGUIElement* m_root = nullptr;
    std::unique_ptr<CLoc> m_loc;
    Window m_window = 0;
    int m_originX = 0;
    int m_originY = 0;
};

} // namespace ktest
