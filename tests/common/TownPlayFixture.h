#pragma once

// The shipped town of Odrenholm played through real input, for the game-window tests whose player
// talks, trades and fights there. CTownFixture enters the town with the hero Aldric; its Play runs
// the player's steps on a second X client and thread while the test's thread runs the game's
// frames. CPlayerClient is the base of such a player: it waits, before each step, until the game
// shows what that step needs (TGame::Shown() gives the snapshot the game took at its latest
// frame, TSnapshot, which TakeTownShot starts), then taps keys and clicks. Coordinates are pixels
// of the game window.
// Include it after gtest: it pulls in Xlib.

#include <gtest/gtest.h>

#include "QVLib/CPoint.h"
#include "common/GameTestAccess.h"
#include "common/GameWindowFixture.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/gui-ext/CGUITextBox.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "game/CDialog.h"
#include "game/base/EWindowID.h"
#include "game/base/CTime.h"
#include "scripting/CGlobals.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ktest {

// The middle of an element, in window pixels.
inline qv::CPoint Centre(eng::gui::IGUIElement* element)
{
    const eng::core::rect<eng::s32> r = element->getAbsolutePosition();
    return qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
}

// What a played test's snapshot holds of the conversation and the pending command; its own
// snapshot adds what its steps wait for.
struct TTownShot {
    bool dialog = false;
    std::wstring speech;
    std::vector<std::wstring> answers; // the visible answer buttons, top to bottom
    std::vector<qv::CPoint> centres;   // their centres in window pixels
    bool direction = false;            // a directed command is pending
};

// Fills shot from the game's GUI tree below root and its current location.
inline void TakeTownShot(CGame& game, eng::gui::IGUIElement* root, TTownShot& shot)
{
    if (auto* dialog = dynamic_cast<CDialog*>(root->getElementFromId(WND_DIALOG, true))) {
        shot.dialog = true;
        shot.speech = dialog->GetSpeechBox()->getText();
        for (int i = 0; i < CDialog::AnswerCount; ++i) {
            eng::gui::CGUIXButton* button = dialog->GetAnswerButton(i);
            if (!button->isVisible())
                continue;
            shot.answers.push_back(button->getText());
            shot.centres.push_back(Centre(button));
        }
    }
    shot.direction = game.m_pCurLoc && game.m_pCurLoc->m_pDirection != nullptr;
}

template <class TGame, class TSnapshot>
class CPlayerClient {
public:
    CPlayerClient(TGame& game, int originX, int originY) : m_Game(game), m_X(originX), m_Y(originY) {}
    virtual ~CPlayerClient() = default;

    // Waits until the game shows what ready wants; when it never does, a failure naming what was
    // awaited and (Describe) what was shown. After a failure every wait fails at once.
    bool WaitFor(const char* what, const std::function<bool(const TSnapshot&)>& ready)
    {
        if (m_bFailed)
            return false;
        const auto end = HangDeadline();
        TSnapshot shot;
        while (std::chrono::steady_clock::now() < end) {
            shot = m_Game.Shown();
            if (ready(shot))
                return true;
            // Polls the frames the game draws; the game's thread needs the processor meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "waited for " << what << "; shown: " << Describe(shot);
        m_bFailed = true;
        return false;
    }

    void Tap(KeySym key)
    {
        m_Client.tapKey(key);
        XFlush(m_Client.display());
    }

    // A press and release of a mouse button (1 left, 3 right) at a point of the game window.
    void Click(qv::CPoint at, unsigned button = 1)
    {
        m_Client.movePointer(m_X + at.x, m_Y + at.y);
        m_Client.button(button, true);
        m_Client.button(button, false);
        XFlush(m_Client.display());
    }

protected:
    // What a failed wait reports of the snapshot.
    virtual std::string Describe(const TSnapshot&) const { return std::string(); }

    TGame& m_Game;
    CXClient m_Client;
    int m_X, m_Y;
    bool m_bFailed = false;
};

// Odrenholm entered at (20, 7) by Aldric at clock 1000, the global script reloaded and the game
// playing. TPlayer is made with the game and the window's origin for each Play.
template <class TGame, class TPlayer>
class CTownFixture : public CGameWindowFixture<TGame> {
protected:
    void SetUp() override
    {
        CGameWindowFixture<TGame>::SetUp();
        if (this->HasFatalFailure())
            return;
        TGame& game = *this->m_game;
        TheGlobals.Reload(L"Data/Scripts/_global.k", false);
        game.m_pWorld = new CWorld;
        game.m_pWorld->Load(game.m_Config.GetValue(L"world").ConvertToString(), false);
        CHero& hero = *game.m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        hero.m_Name = L"Aldric";
        CTime::Reset(1000);
        bool entered = false;
        game.m_pWorld->Enter(L"odrenholm", entered, 20, 7);
        ASSERT_TRUE(entered);
        game.ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(game, true);
    }

    // The hero moves to (x, y) of the town, a free cell (beside the one he is to talk to).
    void Stand(uint16_t x, uint16_t y)
    {
        CLoc& loc = *this->m_game->m_pCurLoc;
        CHero& hero = *this->m_game->m_pHero;
        ASSERT_EQ(NO_MONSTER, loc.m_MonsterMap.At(x, y)) << "the cell is taken";
        loc.m_MonsterMap.At(hero.m_PosX, hero.m_PosY) = NO_MONSTER;
        hero.m_PosX = x;
        hero.m_PosY = y;
        loc.m_MonsterMap.At(x, y) = HERO_MARKER;
        this->m_game->CenterView();
    }

    // The local index of the NPC speaking the script; -1 when nobody does.
    int NpcIndex(const wchar_t* script)
    {
        const std::vector<CMonster*>& list = this->m_game->m_pCurLoc->m_Monsters;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->Class() == CLASS_NPC && static_cast<CNpc*>(list[i])->m_ScriptFile == script)
                return int(i);
        return -1;
    }

    // The NPC speaking the script; a failure and null when nobody does.
    CNpc* Person(const wchar_t* script)
    {
        const int i = NpcIndex(script);
        if (i < 0) {
            ADD_FAILURE() << "nobody speaks " << qv::UnicodeToStr(script);
            return nullptr;
        }
        return static_cast<CNpc*>(this->m_game->m_pCurLoc->m_Monsters[size_t(i)]);
    }

    // Runs the player's steps while this thread runs the game's frames, until the steps are done
    // and no window is open (or the wait counts as hung); no window may be left open.
    void Play(const std::function<void(TPlayer&)>& steps)
    {
        TGame& game = *this->m_game;
        std::atomic<bool> done{false};
        std::thread player([&] {
            TPlayer p(game, this->m_originX, this->m_originY);
            steps(p);
            done = true;
        });
        const auto end = HangDeadline();
        while ((!done || game.m_OpenWindowID != WND_NONE) && std::chrono::steady_clock::now() < end) {
            this->m_device->run();
            game.DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        player.join();
        EXPECT_EQ(WND_NONE, game.m_OpenWindowID);
    }
};

} // namespace ktest
