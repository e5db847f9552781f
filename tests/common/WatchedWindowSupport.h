#pragma once

// Support for the tests that open a game window with real input and look at what it draws: a
// font that writes down the texts drawn through it while it passes them on to the real font, and
// a game object that watches one window id. While that window is open, the game's third frame
// is drawn with the recording font as the default and the skin's font, saved as a screenshot and
// kept as `m_Texts` and `m_Pixels`; the flag `m_bSeen` then tells the input thread that the window is up.
// CWatchedWindowTest is the fixture: the game of CGameWindowFixture as a CWatchGame, with a
// location of its own played, and `Session`, which opens a window with a real key or click and
// runs a step of real input from a second client once the window has drawn its recorded frame.
// Include it after gtest (GameWindowFixture.h pulls in Xlib).

#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUIFontFactory.h"
#include "engine/gui/IGUISkin.h"
#include "game/CGame.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"
#include "common/XTestDisplay.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace ktest {

struct TDrawnText {
    std::wstring text;
    eng::core::rect<eng::s32> rect;
    unsigned colour;
};

class CRecordingFont : public eng::gui::IGUIFont {
public:
    explicit CRecordingFont(eng::gui::IGUIFont* inner) : m_pInner(inner) {}
    void draw(const wchar_t* text, const eng::core::rect<eng::s32>& position, eng::video::SColor color, bool hcenter,
              bool vcenter, const eng::core::rect<eng::s32>* clip) override
    {
        m_Calls.push_back({text, position, color.color});
        if (m_pInner)
            m_pInner->draw(text, position, color, hcenter, vcenter, clip);
    }
    eng::core::dimension2d<eng::s32> getDimension(const wchar_t* text) override
    {
        return m_pInner ? m_pInner->getDimension(text) : eng::core::dimension2d<eng::s32>(0, 0);
    }
    eng::s32 getCharacterFromPos(const wchar_t* text, eng::s32 pixelX) override
    {
        return m_pInner ? m_pInner->getCharacterFromPos(text, pixelX) : -1;
    }

    std::vector<TDrawnText> m_Calls;

private:
    eng::gui::IGUIFont* m_pInner;
};

class CWatchGame : public CGame {
public:
    EWindowID m_Watched = WND_NONE;
    std::string m_ShotName;            // screenshots/<name>.bmp
    std::vector<EWindowID> m_Asked;    // every window id the dispatcher made
    std::vector<TDrawnText> m_Texts;   // of the recorded frame
    std::wstring m_Caption;            // of the watched window
    eng::core::rect<eng::s32> m_Rect;  // of the watched window, on the screen
    std::vector<unsigned> m_Pixels;    // of the recorded frame, 800 x 600, row by row, RGB
    std::function<void(eng::gui::IGUIElement&)> m_OnSeen; // runs on the recorded frame
    std::atomic<bool> m_bSeen{false};
    std::atomic<bool> m_bOpen{false}; // the watched window was there at the last frame
    std::atomic<unsigned long> m_Drawn{0}; // frames drawn so far

    // Arms the watch for the next opening of the window.
    void Watch(EWindowID id, const std::string& shotName)
    {
        m_Watched = id;
        m_ShotName = shotName;
        m_Frames = 0;
        m_Texts.clear();
        m_Caption.clear();
        m_bSeen = false;
    }

    void DrawAll(bool force) override
    {
        ++m_Drawn;
        eng::gui::IGUIEnvironment* env = GetDevice()->getGUIEnvironment();
        eng::gui::IGUIElement* window =
            m_Watched == WND_NONE ? nullptr : env->getRootGUIElement()->getElementFromId(m_Watched, true);
        m_bOpen = window != nullptr;
        if (!window || m_bSeen || ++m_Frames < 3) {
            CGame::DrawAll(force);
            return;
        }
        m_Caption = window->getText() ? window->getText() : L"";
        m_Rect = window->getAbsolutePosition();
        eng::gui::IGUISkin* skin = env->getSkin();
        eng::gui::IGUIFont* defaultFont = eng::gui::IGUIFontFactory::DefaultFont;
        eng::gui::IGUIFont* skinFont = skin ? skin->getFont() : nullptr;
        if (skinFont)
            skinFont->grab();
        CRecordingFont* recorder = new CRecordingFont(defaultFont);
        CRecordingFont* skinRecorder = skinFont == defaultFont ? recorder : new CRecordingFont(skinFont);
        eng::gui::IGUIFontFactory::DefaultFont = recorder;
        if (skin)
            skin->setFont(skinRecorder);
        CGame::DrawAll(true);
        eng::gui::IGUIFontFactory::DefaultFont = defaultFont;
        if (skin)
            skin->setFont(skinFont);
        if (skinFont)
            skinFont->drop();
        m_Texts = recorder->m_Calls;
        if (skinRecorder != recorder) {
            m_Texts.insert(m_Texts.end(), skinRecorder->m_Calls.begin(), skinRecorder->m_Calls.end());
            skinRecorder->drop();
        }
        recorder->drop();
        eng::video::IVideoDriver* driver = GetDevice()->getVideoDriver();
        if (eng::video::IImage* shot = driver->createScreenShot()) {
            m_Pixels.clear();
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    m_Pixels.push_back(shot->getPixel(x, y).color & 0xFFFFFFu);
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(shot, (dir + "/" + m_ShotName + ".bmp").c_str());
            shot->drop();
        }
        if (m_OnSeen)
            m_OnSeen(*window);
        m_bSeen = true;
    }

protected:
    eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                       const wchar_t* caption, int argument, bool modal,
                                                       void* data) override
    {
        m_Asked.push_back(id);
        return CGame::CreateKestruneWindow(id, parent, caption, argument, modal, data);
    }

private:
    int m_Frames = 0;
};

class CWatchedWindowTest : public CGameWindowFixture<CWatchGame> {
protected:
    void SetUp() override
    {
        CGameWindowFixture<CWatchGame>::SetUp();
        if (HasFatalFailure())
            return;
        m_client.setNumLock(false);
        MakeOpenLoc(L"Hollin", 20, 15);
        ResetHero();
        m_game->m_pHero->m_Name = L"Aldric";
        PlayIn(*m_loc, 3, 7);
    }

    // The game screen as a frame draws it now (pixels of the 800 x 600 screen, row by row).
    std::vector<unsigned> Shot()
    {
        m_device->run();
        m_game->DrawAll(true);
        std::vector<unsigned> pixels;
        eng::video::IImage* shot = m_device->getVideoDriver()->createScreenShot();
        if (!shot)
            return pixels;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels.push_back(shot->getPixel(x, y).color & 0xFFFFFFu);
        shot->drop();
        return pixels;
    }

    static int Differences(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
    {
        if (a.size() != b.size())
            return -1;
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }

    // A press and release of the first mouse button at (x, y) of the game window.
    void Click(CXClient& client, int x, int y) const
    {
        client.movePointer(m_originX + x, m_originY + y);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        client.button(1, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        client.button(1, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    void RestPointer(CXClient& client) const { client.movePointer(m_originX + 795, m_originY + 595); }

    // Watches the window, runs open (real input of this thread's client) and then frames until the
    // window has been seen and closed again; inWindow runs on a second client once the recorded
    // frame is drawn. False when the window never showed or did not close by inWindow's input
    // (Escape then closes it, so that the test goes on).
    bool Session(EWindowID id, const std::string& shotName, const std::function<void(CXClient&)>& open,
                 const std::function<void(CXClient&)>& inWindow)
    {
        m_game->Watch(id, shotName);
        const std::atomic<bool>& seen = m_game->m_bSeen;
        const std::atomic<bool>& stillOpen = m_game->m_bOpen;
        const std::atomic<unsigned long>& drawn = m_game->m_Drawn;
        bool forced = false;
        std::atomic<bool> done{false};
        std::thread later([&seen, &stillOpen, &drawn, &forced, &done, inWindow] {
            struct TDone {
                std::atomic<bool>& flag;
                ~TDone() { flag = true; }
            } atEnd{done};
            if (!PollUntil([&] { return seen.load(); }, std::chrono::milliseconds(10)))
                return;
            // A few frames more, so that the window takes input.
            const unsigned long at = drawn;
            PollUntil([&] { return drawn >= at + 3; });
            CXClient client;
            inWindow(client);
            XFlush(client.display());
            PollUntil([&] { return !stillOpen; }, std::chrono::milliseconds(10));
            if (stillOpen) {
                forced = true;
                client.tapKey(XK_Escape);
                XFlush(client.display());
            }
        });
        open(m_client);
        XFlush(m_client.display());
        const auto end = HangDeadline();
        while (!done && std::chrono::steady_clock::now() < end) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        later.join();
        Pump(150);
        m_game->m_Watched = WND_NONE;
        eng::gui::IGUIElement* root = m_device->getGUIEnvironment()->getRootGUIElement();
        return m_game->m_bSeen && !forced && !root->getElementFromId(id, true);
    }

    // The game's string of the id.
    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }

    // A Session of the window, checked: open made the window id and no other, with the caption of
    // the string captionId, as the one open window and closable; the hero is still on x 3 (the
    // window kept the keys from the map); after close, the screen is baseline again.
    void CheckSession(EWindowID id, const std::string& shotName, const wchar_t* captionId,
                      const std::vector<unsigned>& baseline, const std::function<void(CXClient&)>& open,
                      const std::function<void(CXClient&)>& close)
    {
        m_game->m_Asked.clear();
        ASSERT_TRUE(Session(id, shotName, open, close));
        EXPECT_EQ(std::vector<EWindowID>{id}, m_game->m_Asked);
        EXPECT_EQ(S(captionId), m_game->m_Caption);
        EXPECT_EQ(1024, m_game->m_OpenWindowID);
        EXPECT_TRUE(m_game->IsCloseAble());
        EXPECT_EQ(3, m_game->m_pHero->m_PosX) << "the window swallowed the keys";
        RestPointer(m_client);
        Pump(200);
        EXPECT_EQ(0, Differences(baseline, Shot()));
    }
};

} // namespace ktest
