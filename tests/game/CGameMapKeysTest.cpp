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
#include "engine/gui/IGUIStaticText.h"
#include "game/CGame.h"
#include "game/CKeyList.h"
#include "game/CLog.h"
#include "game/CWorldMap.h"
#include "game/base/EWindowID.h"
#include "game/Game.h"
#include "game/base/CStringResource.h"
#include "game/base/CTime.h"
#include "items/CItem.h"
#include "script/TQuestItem.h"
#include "world/LocCells.h"
#include "world/TSpecialObject.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include "common/GameWindowFixture.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <functional>
#include <iterator>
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

class CGameMapKeysTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CMapKeysGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CMapKeysGame>>::SetUp();
        if (HasFatalFailure())
            return;
        m_client.setNumLock(false);
        BuildWorld();
    }

    void TearDown() override
    {
        if (m_game)
            m_game->ForgetShot();
        ktest::CGameWindowFixture<ktest::CFrameCounting<CMapKeysGame>>::TearDown();
    }

    // A world of 4 x 4 cells in which Hollin, 40 x 30 cells of open ground, covers the four cells
    // from (1, 1) to (2, 2); the hero on Hollin's (30, 20).
    void BuildWorld()
    {
        delete m_game->m_pWorld;
        m_game->m_pWorld = new CWorld;
        CWorld& world = *m_game->m_pWorld;
        world.Resize(4, 4);
        MakeOpenLoc(L"Hollin", 40, 30);
        m_loc->m_Name = L"Hollin";
        for (uint16_t y = 1; y <= 2; ++y)
            for (uint16_t x = 1; x <= 2; ++x)
                world.m_Cells.At(x, y).m_UID = L"hollin";
        m_loc->m_pWorldLoc = &world.m_Cells.At(1, 1);
        ResetHero();
        PlayIn(*m_loc, 30, 20);
        CTime::Reset(0);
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
    // connection, once the window is open and drawn.
    void Run(KeySym key, KeySym modifier, const TAt* click, const std::function<void(ktest::CXClient&)>& inside)
    {
        std::atomic<bool> done{false};
        std::thread input([&] {
            ktest::PollUntil([&] { return m_game->m_OpenWindowID != WND_NONE; });
            ktest::AwaitFrames(m_game->FrameCount());
            ktest::CXClient client;
            inside(client);
            XFlush(client.display());
            done = true;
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
        // The window's own loop runs inside the first of these frames.
        ktest::PollUntil([&] {
            Pump(5);
            return done.load();
        });
        input.join();
        Pump(100);
    }

    void Click(ktest::CXClient& client, TAt at)
    {
        ktest::ClickHandled(client, m_originX + at.x, m_originY + at.y, m_game->FrameCount());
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
    eng::video::IImage* keys = nullptr; // the key list's frame
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_game->m_ShotOf = row.window;
        m_game->m_Caption.clear();
        int openWhile = 0;
        bool goneAfter = false;
        Run(row.key, 0, row.click, [&](ktest::CXClient& client) {
            openWhile = m_game->m_OpenWindowID;
            // A step key and a click on the map view stay inside the window.
            client.tapKey(XK_Right);
            Click(client, {20, 590 - 100});
            ktest::AwaitFrames(m_game->FrameCount());
            row.close(client);
            goneAfter = ktest::PollUntil([&] { return m_game->m_OpenWindowID == WND_NONE; });
        });
        EXPECT_EQ(row.window, openWhile);
        EXPECT_TRUE(goneAfter);
        EXPECT_EQ(S(row.caption), m_game->m_Caption);
        EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
        EXPECT_EQ(nullptr, m_root->getElementFromId(row.window, true));
        ASSERT_NE(nullptr, m_game->m_pShot) << "no frame while the window was open";
        Keep(m_game->m_pShot, std::string("mapkeys_window_") + std::to_string(row.window));
        EXPECT_GT(Differing(baseline, m_game->m_pShot), 1000) << "the window shows";
        if (row.window == WND_KEYS && !keys) {
            keys = m_game->m_pShot;
            m_game->m_pShot = nullptr;
        }
        m_game->ForgetShot();
        eng::video::IImage* after = Screen("mapkeys_after_" + std::to_string(row.window));
        EXPECT_EQ(0, Differing(baseline, after));
        if (after)
            after->drop();
    }
    EXPECT_EQ(0u, CTime::GetGameTimeInSeconds()) << "no window took game time";
    EXPECT_EQ(30, m_game->m_pHero->m_PosX);

    // The key list's table at (110, 40): the title row and 29 rows, each under a grid line, and the
    // line between the two columns (60 pixels from the left edge) only below the title.
    ASSERT_NE(nullptr, keys);
    auto grid = [&](int x, int y) { return (keys->getPixel(x, y).color & 0xFFFFFFu) == 0xB9B989u; };
    std::vector<int> lines;
    for (int y = 35; y < 600; ++y)
        if (grid(115, y) && !grid(115, y - 1))
            lines.push_back(y);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(40, lines[0]);
    const int pitch = lines[1] - lines[0];
    auto lineAt = [&](int y) { return std::find(lines.begin(), lines.end(), y) != lines.end(); };
    for (int k = 0; k <= 30; ++k)
        EXPECT_TRUE(lineAt(40 + k * pitch)) << k << ": " << ::testing::PrintToString(lines);
    EXPECT_FALSE(lineAt(40 + 31 * pitch)) << "no 30th row";
    EXPECT_TRUE(grid(110, lines[0] + 3));
    EXPECT_FALSE(grid(170, lines[0] + 3)) << "no column line in the title";
    EXPECT_TRUE(grid(170, lines[1] + 3));
    EXPECT_TRUE(grid(420, lines[1] + 3)) << "the 250-pixel column's right edge";
    keys->drop();

    // The help button opens the key list too; a second '/' leaves it open.
    m_game->m_ShotOf = 0;
    int openAfterHelp = -1;
    Run(0, 0, &HudHelp, [&](ktest::CXClient& client) {
        openAfterHelp = m_game->m_OpenWindowID;
        client.tapKey(XK_Escape);
    });
    EXPECT_EQ(WND_KEYS, openAfterHelp);
    EXPECT_EQ(WND_NONE, m_game->m_OpenWindowID);
    bool stillOpen = false;
    Run(XK_slash, 0, nullptr, [&](ktest::CXClient& client) {
        client.tapKey(XK_slash);
        XFlush(client.display());
        ktest::AwaitFrames(m_game->FrameCount(), 10);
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

namespace {

// What pressing a row's key shows of its command on Hollin's open ground, where the directed
// commands find nothing to act on and say so.
enum EIssued {
    IS_WINDOW,       // the dispatcher is asked for the window
    IS_WINDOW_LATER, // a window whose key comes with the window: if asked, for this one only
    IS_LINE,         // the command's own answer in the log
    IS_PENDING,      // the directed command waits for its answer
    IS_TURN,         // a turn passes where the hero stands
    IS_STEP_EAST,
    IS_CENTRE,       // the view is centred on the hero
    IS_LOOK,         // the look popup shows
    IS_LOG_CLEARED,
    IS_PICK_UP,      // the one stack of the hero's cell is in his pack
    IS_STAIRS,       // the staircase of this object on the hero's cell is taken
    IS_HEALED,       // the hero rests until his hit points are full
    IS_CANCELLED,    // a pending directed command is dropped
};

TEST_F(CGameMapKeysTest, EachKeyListRowNamesTheCommandOfItsKey)
{
    const struct {
        const wchar_t* id;
        unsigned code;
        bool shift, control;
        const wchar_t* en;
        const wchar_t* pl;
        EIssued issued;
        int value; // a window, a string id's row below, a directed command or an object
    } rows[] = {
        {L"STR_KEYB_NUM5", 0x65, false, false, L"5|wait a turn", L"5|czekaj turę", IS_TURN, 0},
        {L"STR_KEYB_DOT", 0xBE, false, false, L".|stairs down", L".|schody w dół", IS_STAIRS, 18},
        {L"STR_KEYB_COMMA", 0xBC, false, false, L",|stairs up", L",|schody w górę", IS_STAIRS, 19},
        {L"STR_KEYB_NUMBERS", 0x66, false, false, L"1-9|move (keypad)", L"1-9|ruch (klawiatura numeryczna)",
         IS_STEP_EAST, 0},
        {L"STR_KEYB_A", 0x41, false, false, L"A|skills", L"A|umiejętności", IS_WINDOW_LATER, WND_SKILLS},
        {L"STR_KEYB_B", 0x42, false, false, L"B|bestiary", L"B|bestiariusz", IS_WINDOW_LATER, WND_BESTIARY},
        {L"STR_KEYB_C", 0x43, false, false, L"C|character", L"C|postać", IS_WINDOW_LATER, WND_CHARACTER},
        {L"STR_KEYB_CC", 0x43, false, true, L"Ctrl+C|close a door", L"Ctrl+C|zamknij drzwi", IS_LINE, 0},
        {L"STR_KEYB_D", 0x44, false, false, L"D|dip", L"D|zanurz", IS_WINDOW_LATER, WND_INVENTORY},
        {L"STR_KEYB_E", 0x45, false, false, L"E|eat or drink", L"E|jedz lub pij", IS_WINDOW_LATER, WND_INVENTORY},
        {L"STR_KEYB_G", 0x47, false, false, L"G|swap places", L"G|zamień się miejscami", IS_LINE, 1},
        {L"STR_KEYB_H", 0x48, false, false, L"H|centre the view", L"H|wyśrodkuj widok", IS_CENTRE, 0},
        {L"STR_KEYB_I", 0x49, false, false, L"I|inventory", L"I|ekwipunek", IS_WINDOW, WND_INVENTORY},
        {L"STR_KEYB_L", 0x4C, false, false, L"L|look", L"L|rozejrzyj się", IS_LOOK, 0},
        {L"STR_KEYB_CL", 0x4C, false, true, L"Ctrl+L|lock a door", L"Ctrl+L|zamknij drzwi na klucz", IS_LINE, 2},
        {L"STR_KEYB_SL", 0x4C, true, false, L"Shift+L|clear the log", L"Shift+L|wyczyść dziennik", IS_LOG_CLEARED, 0},
        {L"STR_KEYB_M", 0x4D, false, false, L"M|world map", L"M|mapa świata", IS_WINDOW, WND_WORLDMAP},
        {L"STR_KEYB_Q", 0x51, false, false, L"Q|quit", L"Q|wyjście z gry", IS_PENDING, PD_QUIT_YN},
        {L"STR_KEYB_R", 0x52, false, false, L"R|read", L"R|czytaj", IS_WINDOW_LATER, WND_INVENTORY},
        {L"STR_KEYB_P", 0x50, false, false, L"P|pick up", L"P|podnieś", IS_PICK_UP, 0},
        {L"STR_KEYB_S", 0x53, false, false, L"S|rest", L"S|odpoczynek", IS_WINDOW, WND_REST},
        {L"STR_KEYB_CS", 0x53, false, true, L"Ctrl+S|rest until healed", L"Ctrl+S|odpoczywaj do wyleczenia",
         IS_HEALED, 0},
        {L"STR_KEYB_SS", 0x53, true, false, L"Shift+S|save the game", L"Shift+S|zapisz grę", IS_LINE, 3},
        {L"STR_KEYB_T", 0x54, false, false, L"T|talk", L"T|rozmawiaj", IS_LINE, 4},
        {L"STR_KEYB_V", 0x56, false, false, L"V|bite", L"V|ugryź", IS_LINE, 5},
        {L"STR_KEYB_SV", 0x56, true, false, L"Shift+V|bite into a vial", L"Shift+V|ugryź, krew do fiolki", IS_LINE, 5},
        {L"STR_KEYB_W", 0x57, false, false, L"W|shoot", L"W|strzelaj", IS_LINE, 6},
        {L"STR_KEYB_Z", 0x5A, false, false, L"Z|spell book", L"Z|księga czarów", IS_WINDOW_LATER, WND_SPELLS},
        {L"STR_KEYB_ESC", 0x1B, false, false, L"Esc|cancel, close a window", L"Esc|anuluj, zamknij okno",
         IS_CANCELLED, 0},
    };
    const wchar_t* const lines[] = {L"STR_GAME_MSG_NO_DOOR",       L"STR_OTHER_NO_MONSTER_SWAP",
                                    L"STR_GAME_MSG_NO_DOOR_TO_LOCK", L"STR_GAME_SAVED",
                                    L"STR_OTHER_NO_MONSTER_TALK",  L"STR_OTHER_NO_MONSTER",
                                    L"STR_GAME_MSG_NOWEAPON"};
    CStringResource en, pl;
    en.SetQuiet(true);
    pl.SetQuiet(true);
    en.LoadFile(L"Data/strings.en.txt", nullptr);
    pl.LoadFile(L"Data/strings.pl.txt", nullptr);
    ASSERT_EQ(static_cast<size_t>(eng::gui::CKeyList::RowCount), std::size(rows));
    EXPECT_EQ(L"Key - command", en.GetString(eng::gui::CKeyList::TitleID));
    EXPECT_EQ(L"Klawisz - polecenie", pl.GetString(eng::gui::CKeyList::TitleID));

    CHero& hero = *m_game->m_pHero;
    CLog& log = *m_game->GetLog();
    eng::gui::IGUIElement* look = m_root->getElementFromId(WND_LOOK, true);
    ASSERT_NE(nullptr, look);
    m_game->m_bRecord = true;
    for (size_t r = 0; r < std::size(rows); ++r) {
        const auto& row = rows[r];
        SCOPED_TRACE(qv::UnicodeToStr(row.id));
        EXPECT_EQ(std::wstring(row.id), eng::gui::CKeyList::RowIDs[r]) << "the key list's order";
        EXPECT_EQ(row.en, en.GetString(row.id));
        EXPECT_EQ(row.pl, pl.GetString(row.id));

        // The place each row's probe starts from.
        const uint16_t x = hero.m_PosX, y = hero.m_PosY;
        hero.m_ViewX = 0;
        hero.m_HP = hero.m_MaxHP;
        switch (row.issued) {
        case IS_LOG_CLEARED:
            m_game->LogMsg(L"a line", LMT_INFO, false);
            break;
        case IS_PICK_UP:
            ASSERT_TRUE(m_loc->AddItem(x, y, CItem(1, 2, false, 0, 0, MAT_NONE)));
            break;
        case IS_STAIRS:
            // Both staircases lead to a place the world does not have: taking one raises its error.
            m_loc->AddPortal(static_cast<uint16_t>(row.value == 18 ? 19 : 18), x, y, L"nowhere", 0);
            break;
        case IS_HEALED:
            hero.m_HP = static_cast<uint16_t>(hero.m_MaxHP - 1);
            break;
        case IS_CANCELLED:
            // Two blocking objects beside the hero: the kick asks which.
            for (uint16_t i = 0; i < m_game->m_Info.objects.size() && m_loc->m_ObjectMap.At(x, y - 1) == NO_OBJECT; ++i)
                if (!loccells::ObjectPassable(i))
                    m_loc->m_ObjectMap.At(x, y - 1) = m_loc->m_ObjectMap.At(x, y + 1) = i;
            m_loc->PointDirection(PD_KICK, nullptr);
            ASSERT_NE(nullptr, m_loc->m_pDirection);
            break;
        default:
            break;
        }
        if (row.code == 0x56 && !row.shift)
            hero.m_States.Add(ST_VAMPIRE, 100, false, 0);

        eng::SEvent event{};
        event.Kind = eng::EK_KEY_INPUT;
        event.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(row.code);
        event.Key.Pressed = true;
        event.Key.Shift = row.shift;
        event.Key.Control = row.control;
        auto press = [&] {
            try {
                m_game->KeyDown(event);
                return std::string();
            } catch (const qv::CException& e) {
                return qv::UnicodeToStr(e.GetMesage());
            }
        };
        if (row.issued == IS_STAIRS) {
            // The other kind's key leaves the staircase alone; this row's key takes its own.
            EXPECT_EQ("", press()) << "a staircase of the other kind";
            m_loc->m_SpecialMap.At(x, y) = TSpecialObject();
            m_loc->AddPortal(static_cast<uint16_t>(row.value), x, y, L"nowhere", 0);
        }
        m_game->m_Asked.clear();
        const size_t lineCount = log.GetMessages().size();
        const uint64_t time = CTime::GetGameTimeInSeconds();
        const std::string error = press();
        const std::wstring last = log.GetMessages().empty() ? std::wstring() : log.GetMessages().back().m_Text;
        switch (row.issued) {
        case IS_WINDOW:
            EXPECT_EQ(std::vector<int>{row.value}, m_game->m_Asked);
            break;
        case IS_WINDOW_LATER:
            for (int asked : m_game->m_Asked)
                EXPECT_EQ(row.value, asked);
            break;
        case IS_LINE:
            EXPECT_GT(log.GetMessages().size(), lineCount);
            EXPECT_EQ(m_game->m_Strings.GetString(lines[row.value]), last);
            break;
        case IS_PENDING:
            ASSERT_NE(nullptr, m_loc->m_pDirection);
            EXPECT_EQ(row.value, m_loc->m_pDirection->GetMode());
            break;
        case IS_TURN:
            EXPECT_GT(CTime::GetGameTimeInSeconds(), time);
            EXPECT_EQ(x, hero.m_PosX);
            break;
        case IS_STEP_EAST:
            EXPECT_EQ(x + 1, hero.m_PosX);
            EXPECT_EQ(y, hero.m_PosY);
            break;
        case IS_CENTRE:
            EXPECT_EQ(20, hero.m_ViewX);
            break;
        case IS_LOOK:
            EXPECT_TRUE(look->isVisible());
            look->setVisible(false);
            break;
        case IS_LOG_CLEARED:
            EXPECT_TRUE(log.GetMessages().empty());
            break;
        case IS_PICK_UP:
            EXPECT_FALSE(m_loc->IsAnyItem(x, y));
            EXPECT_TRUE(hero.HasItem(TQuestItem(1)));
            break;
        case IS_STAIRS:
            EXPECT_NE(std::string::npos, error.find("nowhere")) << error;
            m_loc->m_SpecialMap.At(x, y) = TSpecialObject();
            break;
        case IS_HEALED:
            EXPECT_EQ(hero.m_MaxHP, hero.m_HP);
            EXPECT_GT(CTime::GetGameTimeInSeconds(), time);
            break;
        case IS_CANCELLED:
            EXPECT_EQ(nullptr, m_loc->m_pDirection);
            break;
        }
        if (row.issued != IS_STAIRS) {
            EXPECT_EQ("", error);
        }
        if (row.issued != IS_WINDOW && row.issued != IS_WINDOW_LATER) {
            EXPECT_TRUE(m_game->m_Asked.empty());
        }
        m_loc->CancelPointDirection();
        hero.m_States.Empty();
    }

    // Shift is tested before Control: Shift+Control+S saves.
    log.Clear();
    eng::SEvent both{};
    both.Kind = eng::EK_KEY_INPUT;
    both.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(0x53);
    both.Key.Pressed = true;
    both.Key.Shift = both.Key.Control = true;
    m_game->m_Asked.clear();
    EXPECT_TRUE(m_game->KeyDown(both));
    ASSERT_FALSE(log.GetMessages().empty());
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_GAME_SAVED"), log.GetMessages().back().m_Text);
    EXPECT_TRUE(m_game->m_Asked.empty());
}

} // namespace
