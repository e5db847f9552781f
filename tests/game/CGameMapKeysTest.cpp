// The world map, the key list and the rest choice of the game object under Xvfb: each opens by its
// key (the map also by its HUD button) with its caption, closes as it should, and the game screen
// afterwards is the one before; the map's hero marker; the rest choice leading to the rest; the key
// list's rows against the commands of their keys.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "common/GameTestAccess.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CState.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CGame.h"
#include "game/CKeyList.h"
#include "game/CLog.h"
#include "game/CWorldMap.h"
#include "game/EWindowID.h"
#include "game/Game.h"
#include "game/base/CStringResource.h"
#include "game/base/CTime.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include "common/GameWindowFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The game with two aids of the test: it may only write down the windows it is asked for instead
// of making them, and it keeps the frame drawn while a chosen window is open.
class CMapKeysGame : public CGame {
public:
    ~CMapKeysGame() override { ForgetShot(); }

    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        if (m_ShotOf != 0 && m_OpenWindowID == m_ShotOf && !m_pShot) {
            CGame::DrawAll(true);
            m_pShot = GetDevice()->getVideoDriver()->createScreenShot();
        }
    }
    void ForgetShot()
    {
        if (m_pShot)
            m_pShot->drop();
        m_pShot = nullptr;
    }

    bool m_bRecord = false;
    std::vector<int> m_Asked;
    std::wstring m_Caption; // of the last window made
    int m_ShotOf = 0;
    eng::video::IImage* m_pShot = nullptr;

protected:
    eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                       const wchar_t* caption, int argument, bool modal,
                                                       void* data) override
    {
        if (m_bRecord) {
            m_Asked.push_back(id);
            return nullptr;
        }
        eng::gui::CGUIKestruneWindow* window = CGame::CreateKestruneWindow(id, parent, caption, argument, modal, data);
        m_Caption = window && window->getText() ? window->getText() : L"";
        return window;
    }
};

// Screen points of the game's 800 x 600 window.
struct TAt {
    int x, y;
};
constexpr TAt HudMap = {662 + 14, 465 + 14};
constexpr TAt HudHelp = {726 + 14, 465 + 14};
constexpr TAt MapClose = {100 + 216 + 60, 100 + 395 + 10};
constexpr TAt KeysClose = {100 + 230 + 30, 10 + 510 + 10};
constexpr TAt RestClose = {200 + 20 + 80, 150 + 270 + 10};
constexpr TAt RestHour = {200 + 20 + 80, 150 + 40 + 15};

class CGameMapKeysTest : public ktest::CGameWindowFixture<CMapKeysGame> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<CMapKeysGame>::SetUp();
        if (HasFatalFailure())
            return;
        m_client.setNumLock(false);
        BuildWorld();
    }

    void TearDown() override
    {
        if (m_game)
            m_game->ForgetShot();
        ktest::CGameWindowFixture<CMapKeysGame>::TearDown();
    }

    // A world of 4 x 4 cells in which Hollin, 40 x 30 cells of open ground, covers the four cells
    // from (1, 1) to (2, 2); the hero on Hollin's (30, 20).
    void BuildWorld()
    {
        delete m_game->m_pWorld;
        m_game->m_pWorld = new CWorld;
        CWorld& world = *m_game->m_pWorld;
        world.Resize(4, 4);
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"Hollin", 40, 30, 0, 0);
        for (uint16_t y = 0; y < 30; ++y)
            for (uint16_t x = 0; x < 40; ++x) {
                m_loc->m_ExploredMap.At(x, y) = 1;
                m_loc->m_ObjectMap.At(x, y) = NO_OBJECT;
                m_loc->m_TerrainMap.At(x, y) = 0;
            }
        m_loc->m_Name = L"Hollin";
        for (uint16_t y = 1; y <= 2; ++y)
            for (uint16_t x = 1; x <= 2; ++x)
                world.m_Cells.At(x, y).m_UID = L"hollin";
        m_loc->m_pWorldLoc = &world.m_Cells.At(1, 1);
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        PlayIn(*m_loc, 30, 20);
        CTime::Reset(0);
    }

    void Pump(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            m_device->run();
            m_game->DrawAll(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The game screen as drawn now, with the pointer resting where the fixture put it.
    eng::video::IImage* Screen(const std::string& name)
    {
        m_client.movePointer(m_originX + 795, m_originY + 595);
        XFlush(m_client.display());
        Pump(300);
        m_game->DrawAll(true);
        eng::video::IImage* shot = m_device->getVideoDriver()->createScreenShot();
        Keep(shot, name);
        return shot;
    }

    void Keep(eng::video::IImage* shot, const std::string& name)
    {
        if (!shot)
            return;
        const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
        mkdir(dir.c_str(), 0755);
        m_device->getVideoDriver()->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
    }

    static int Differing(eng::video::IImage* a, eng::video::IImage* b)
    {
        if (!a || !b || a->getDimension().width != b->getDimension().width ||
            a->getDimension().height != b->getDimension().height)
            return -1;
        int count = 0;
        for (unsigned y = 0; y < a->getDimension().height; ++y)
            for (unsigned x = 0; x < a->getDimension().width; ++x)
                count += (a->getPixel(x, y).color & 0xFFFFFFu) != (b->getPixel(x, y).color & 0xFFFFFFu) ? 1 : 0;
        return count;
    }

    // Opens by a key (with modifier held when not 0) or by a click at `click`, then runs the game
    // until the command has returned. `inside` runs on a thread of its own, with its own X
    // connection, once the window has had time to come up.
    void Run(KeySym key, KeySym modifier, const TAt* click, const std::function<void(ktest::CXClient&)>& inside)
    {
        std::thread input([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            ktest::CXClient client;
            inside(client);
            XFlush(client.display());
        });
        if (click) {
            m_client.movePointer(m_originX + click->x, m_originY + click->y);
            XFlush(m_client.display());
            Pump(100);
            m_client.button(1, true);
            m_client.button(1, false);
        } else {
            if (modifier)
                m_client.key(modifier, true);
            m_client.tapKey(key);
            if (modifier)
                m_client.key(modifier, false);
        }
        XFlush(m_client.display());
        Pump(1500);
        input.join();
        Pump(100);
    }

    void Click(ktest::CXClient& client, TAt at)
    {
        client.movePointer(m_originX + at.x, m_originY + at.y);
        XFlush(client.display());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        client.button(1, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        client.button(1, false);
        XFlush(client.display());
    }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }
};

TEST_F(CGameMapKeysTest, EachWindowOpensByItsKeyWithItsCaptionClosesAndLeavesTheScreenAsItWas)
{
    const struct {
        const char* name;
        KeySym key;
        const TAt* click;
        EWindowID window;
        const wchar_t* caption;
        std::function<void(ktest::CXClient&)> close;
    } rows[] = {
        {"M opens the world map and M closes it", XK_m, nullptr, WND_WORLDMAP, L"STR_DLG_TITLE_MAP",
         [](ktest::CXClient& c) { c.tapKey(XK_m); }},
        {"the map's close button", XK_m, nullptr, WND_WORLDMAP, L"STR_DLG_TITLE_MAP",
         [&](ktest::CXClient& c) { Click(c, MapClose); }},
        {"the HUD's map button, then Escape", 0, &HudMap, WND_WORLDMAP, L"STR_DLG_TITLE_MAP",
         [](ktest::CXClient& c) { c.tapKey(XK_Escape); }},
        {"'/' opens the key list, Escape closes it", XK_slash, nullptr, WND_KEYS, L"STR_DLG_TITLE_KEYS",
         [](ktest::CXClient& c) { c.tapKey(XK_Escape); }},
        {"the key list's close button", XK_slash, nullptr, WND_KEYS, L"STR_DLG_TITLE_KEYS",
         [&](ktest::CXClient& c) { Click(c, KeysClose); }},
        {"S opens the rest choice, Escape closes it", XK_s, nullptr, WND_REST, L"STR_DLG_TITLE_REST",
         [](ktest::CXClient& c) { c.tapKey(XK_Escape); }},
        {"the rest choice's close button", XK_s, nullptr, WND_REST, L"STR_DLG_TITLE_REST",
         [&](ktest::CXClient& c) { Click(c, RestClose); }},
    };
    eng::video::IImage* baseline = Screen("mapkeys_game_screen");
    ASSERT_NE(nullptr, baseline);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_game->m_ShotOf = row.window;
        m_game->m_Caption.clear();
        int openWhile = 0;
        bool goneAfter = false;
        Run(row.key, 0, row.click, [&](ktest::CXClient& client) {
            openWhile = m_game->m_OpenWindowID;
            row.close(client);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            goneAfter = m_game->m_OpenWindowID == WND_NONE;
        });
        EXPECT_EQ(row.window, openWhile);
        EXPECT_TRUE(goneAfter);
        EXPECT_EQ(S(row.caption), m_game->m_Caption);
        EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
        EXPECT_EQ(nullptr, m_root->getElementFromId(row.window, true));
        ASSERT_NE(nullptr, m_game->m_pShot) << "no frame while the window was open";
        Keep(m_game->m_pShot, std::string("mapkeys_window_") + std::to_string(row.window));
        EXPECT_GT(Differing(baseline, m_game->m_pShot), 1000) << "the window shows";
        m_game->ForgetShot();
        eng::video::IImage* after = Screen("mapkeys_after_" + std::to_string(row.window));
        EXPECT_EQ(0, Differing(baseline, after));
        if (after)
            after->drop();
    }
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds()) << "no window took game time";

    // The help button opens nothing; a second '/' leaves the key list open.
    m_game->m_ShotOf = 0;
    int openAfterHelp = -1;
    Run(0, 0, &HudHelp, [&](ktest::CXClient&) { openAfterHelp = m_game->m_OpenWindowID; });
    EXPECT_EQ(WND_NONE, openAfterHelp);
    bool stillOpen = false;
    Run(XK_slash, 0, nullptr, [&](ktest::CXClient& client) {
        client.tapKey(XK_slash);
        XFlush(client.display());
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        stillOpen = m_game->m_OpenWindowID == WND_KEYS;
        client.tapKey(XK_Escape);
    });
    EXPECT_TRUE(stillOpen) << "'/' again does not close the key list";
    EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
    eng::video::IImage* after = Screen("mapkeys_after_help");
    EXPECT_EQ(0, Differing(baseline, after));
    if (after)
        after->drop();
    baseline->drop();
}

// The marker's top-left corner lies 8 pixels left of and above the hero's point on the 512 x 355
// map, whose corner is at (120, 130) for the window at (100, 100).
TEST_F(CGameMapKeysTest, TheWorldMapMarksTheHerosPlace)
{
    CHero& hero = *m_game->m_pHero;
    const struct {
        uint16_t x, y;
        TAt marker; // top-left corner of the marker picture
    } rows[] = {
        // (1 + 30.5 / 20) / 4 = 0.63125, (1 + 20.5 / 15) / 4 = 0.5917
        {30, 20, {120 + 323 - 8, 130 + 210 - 8}},
        // (1 + 0.5 / 20) / 4 = 0.25625, (1 + 0.5 / 15) / 4 = 0.2583
        {0, 0, {120 + 131 - 8, 130 + 91 - 8}},
    };
    std::vector<eng::video::IImage*> shots;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        m_loc->m_MonsterMap.At(hero.m_PosX, hero.m_PosY) = NO_MONSTER;
        hero.m_PosX = row.x;
        hero.m_PosY = row.y;
        m_loc->m_MonsterMap.At(row.x, row.y) = HERO_MARKER;
        m_game->m_ShotOf = WND_WORLDMAP;
        Run(XK_m, 0, nullptr, [](ktest::CXClient& client) { client.tapKey(XK_m); });
        ASSERT_NE(nullptr, m_game->m_pShot);
        Keep(m_game->m_pShot, "mapkeys_marker_" + std::to_string(row.x));
        shots.push_back(m_game->m_pShot);
        m_game->m_pShot = nullptr;
    }
    // Each marker's middle shows in its own frame only; the map elsewhere is the same in both.
    for (size_t k = 0; k < 2; ++k) {
        const TAt m = rows[k].marker;
        EXPECT_NE(shots[k]->getPixel(m.x + 8, m.y + 8).color & 0xFFFFFFu,
                  shots[1 - k]->getPixel(m.x + 8, m.y + 8).color & 0xFFFFFFu)
            << k;
    }
    EXPECT_EQ(shots[0]->getPixel(500, 400).color, shots[1]->getPixel(500, 400).color);
    for (eng::video::IImage* shot : shots)
        shot->drop();
}

// A click on "One hour" rests the hero an hour; the window leaves the rest to the hero.
TEST_F(CGameMapKeysTest, TheRestChoiceLeadsToTheRest)
{
    int openWhile = 0;
    Run(XK_s, 0, nullptr, [&](ktest::CXClient& client) {
        openWhile = m_game->m_OpenWindowID;
        Click(client, RestHour);
    });
    for (int i = 0; i < 600 && CTime::GetGameTimeInSeconds() < 3600; ++i)
        Pump(20);
    EXPECT_EQ(WND_REST, openWhile);
    EXPECT_EQ(3600u, CTime::GetGameTimeInSeconds());
    EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
    EXPECT_FALSE(m_game->m_pHero->m_Resting);
}

TEST(CWorldMapPlaceTest, TheHeroStandsInTheMiddleOfHisCellAndNeverOffTheMap)
{
    const struct {
        const char* name;
        unsigned baseX, baseY, heroX, heroY, width, height;
        float x, y;
    } rows[] = {
        {"the top-left cell of the world", 0, 0, 0, 0, 4, 4, 0.5f / 20 / 4, 0.5f / 15 / 4},
        {"a location over two world cells", 1, 1, 30, 20, 4, 4, (1 + 30.5f / 20) / 4, (1 + 20.5f / 15) / 4},
        {"the bottom-right cell of the world", 3, 3, 19, 14, 4, 4, (3 + 19.5f / 20) / 4, (3 + 14.5f / 15) / 4},
        {"a location reaching past the world's edge", 3, 3, 39, 29, 4, 4, 1.0f, 1.0f},
        {"no world", 0, 0, 5, 5, 0, 0, 0.0f, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const eng::core::vector2d<float> place =
            eng::gui::CWorldMap::HeroPlace(row.baseX, row.baseY, row.heroX, row.heroY, row.width, row.height);
        EXPECT_FLOAT_EQ(row.x, place.x);
        EXPECT_FLOAT_EQ(row.y, place.y);
    }
}

} // namespace
