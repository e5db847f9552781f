#pragma once

// Real input for a game whose main loop runs on the test's own thread: a game object that copies
// what the test needs to see (a snapshot of type TShot) at the end of every frame it draws, also
// inside nested main loops, and a player on a second thread that types, clicks and waits for the
// snapshot to show what it expects. Only the game's thread touches the game; the player sees it
// through the snapshot alone.
// Include it after gtest: it pulls in Xlib.

#include <gtest/gtest.h>

#include "engine/IEngineDevice.h"
#include "engine/gui/IGUIElement.h"
#include "game/CGame.h"

#include "common/XTestDisplay.h"
#include "common/Waiting.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ktest {

// The centre of an element on the screen, relative to the game window.
inline qv::CPoint Centre(const eng::gui::IGUIElement* element)
{
    if (!element)
        return qv::CPoint(-1, -1);
    const eng::core::rect<eng::s32>& r = element->getAbsolutePosition();
    return qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2);
}

template <class TShot>
class CSnapshotGame : public CGame {
public:
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        if (!m_Take)
            return;
        TShot shot = m_Take(*this);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Shot = shot;
        ++m_Frames;
    }

    TShot Shown()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Shot;
    }
    unsigned long Frames()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Frames;
    }

    // Called on the game's thread after each frame.
    std::function<TShot(CGame&)> m_Take;

private:
    std::mutex m_Mutex;
    TShot m_Shot;
    unsigned long m_Frames = 0;
};

template <class TShot>
class CPlayer {
public:
    CPlayer(CSnapshotGame<TShot>& game, int originX, int originY) : m_Game(game), m_X(originX), m_Y(originY) {}

    // Waits until ready holds for a snapshot; the failure names what was awaited.
    bool WaitFor(const char* what, const std::function<bool(const TShot&)>& ready)
    {
        if (m_bFailed)
            return false;
        if (PollUntil([&] { return ready(m_Game.Shown()); }))
            return true;
        ADD_FAILURE() << "waited for " << what;
        m_bFailed = true;
        return false;
    }

    // The latest snapshot.
    TShot Now() { return m_Game.Shown(); }

    // Lets a few frames pass, for input that is expected to change nothing.
    void Settle(unsigned long frames = 20)
    {
        const unsigned long start = m_Game.Frames();
        PollUntil([&] { return m_Game.Frames() >= start + frames; });
    }

    void Tap(KeySym key)
    {
        m_Client.tapKey(key);
        XFlush(m_Client.display());
    }
    void Chord(KeySym modifier, KeySym key)
    {
        m_Client.key(modifier, true);
        m_Client.tapKey(key);
        m_Client.key(modifier, false);
        XFlush(m_Client.display());
    }
    // Presses and releases the left button at a point of the game window.
    void Click(qv::CPoint at)
    {
        m_Client.movePointer(m_X + at.x, m_Y + at.y);
        m_Client.button(1, true);
        m_Client.button(1, false);
        XFlush(m_Client.display());
    }
    // Clicks into an edit box, selects all it holds and types text over it (digits, letters,
    // '-', '_' and space; capitals with Shift).
    void Type(qv::CPoint box, const std::wstring& text)
    {
        Click(box);
        Settle(5);
        Tap(XK_End);
        Chord(XK_Shift_L, XK_Home);
        Tap(XK_BackSpace);
        for (wchar_t c : text) {
            if (c >= L'A' && c <= L'Z')
                Chord(XK_Shift_L, static_cast<KeySym>(XK_a + (c - L'A')));
            else if (c >= L'a' && c <= L'z')
                Tap(static_cast<KeySym>(XK_a + (c - L'a')));
            else if (c >= L'0' && c <= L'9')
                Tap(static_cast<KeySym>(XK_0 + (c - L'0')));
            else if (c == L'-')
                Tap(XK_minus);
            else if (c == L'_')
                Chord(XK_Shift_L, XK_minus);
            else if (c == L' ')
                Tap(XK_space);
        }
        Settle(5);
    }

    bool Failed() const { return m_bFailed; }

private:
    CSnapshotGame<TShot>& m_Game;
    CXClient m_Client;
    int m_X, m_Y;
    bool m_bFailed = false;
};

// Runs steps on a player thread while the game's thread first calls open (which may run a nested
// main loop until a window closes), then runs frames until the player is done and no game window
// is open (or the wait counts as hung). After a failed step the player presses Escape a few times.
template <class TShot>
void PlayWith(CSnapshotGame<TShot>& game, int originX, int originY, const std::function<void()>& open,
              const std::function<void(CPlayer<TShot>&)>& steps)
{
    std::atomic<bool> done{false};
    std::thread player([&] {
        CPlayer<TShot> p(game, originX, originY);
        steps(p);
        // After a failure Escape takes away whatever is still open, so the game's thread returns.
        if (p.Failed())
            for (int i = 0; i < 4; ++i) {
                p.Tap(XK_Escape);
                p.Settle(10);
            }
        done = true;
    });
    eng::IEngineDevice* device = game.GetDevice();
    if (open)
        open();
    const auto end = HangDeadline();
    while ((!done || game.m_OpenWindowID != WND_NONE) && std::chrono::steady_clock::now() < end) {
        device->run();
        game.DrawAll(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player.join();
}

} // namespace ktest
