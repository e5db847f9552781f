// The game window dispatcher and the game's input receiver: the game object runs in this process
// with its window under Xvfb; a game object of the test makes its own game window for the ids it
// is asked, and real input drags, closes and answers the windows.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "engine/ICursorControl.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIElementTypes.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "engine/gui-ext/CGUIToolTip.h"
#include "common/ConsoleCapture.h"
#include "common/ScratchDir.h"
#include "common/Bytes.h"
#include "game/CGame.h"
#include "game/EngineWrap.h"
#include "game/base/CTime.h"
#include "game/Game.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "items/CItem.h"
#include "windows/TNumParams.h"

#include "common/GameWindowFixture.h"
#include "common/XTestDisplay.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a test window saw while it was open.
struct TSeen {
    int frames = 0;
    int openId = 0;
    bool closeAble = true;
    std::vector<qv::CPoint> positions; // after each absorbed mouse move
};

// A game window of the test: 200 x 150 at (100, 80). It may close itself at the first mouse
// move over it, throw from its drawing, or give a result.
class CTestWindow : public eng::gui::CGUIKestruneWindow {
public:
    CTestWindow(eng::gui::IGUIEnvironment* env, eng::gui::IGUIElement* parent, const wchar_t* caption, int id,
                bool modal, TSeen& seen)
        : CGUIKestruneWindow(env, parent, caption, MakeTVRect(100, 80, 200, 150), id, modal), m_Seen(seen)
    {
    }

    bool OnEvent(const eng::SEvent& event) override
    {
        if (CGUIKestruneWindow::OnEvent(event)) {
            if (event.Kind == eng::EK_MOUSE_INPUT && event.Mouse.Event == eng::MK_MOVED)
                m_Seen.positions.push_back(GetWndPos());
            return true;
        }
        if (m_bCloseOnMove && event.Kind == eng::EK_MOUSE_INPUT && event.Mouse.Event == eng::MK_MOVED) {
            Hide();
            return true;
        }
        return false;
    }

    void draw() override
    {
        CGUIKestruneWindow::draw();
        ++m_Seen.frames;
        m_Seen.openId = Game->m_OpenWindowID;
        m_Seen.closeAble = Game->IsCloseAble();
        if (m_bThrowInDraw && m_Seen.frames >= 3)
            throw qv::CException(L"The window broke", 7, L"CGameWindowsTest", L"draw", true);
        if (isModal())
            drawChildren();
    }

    int getReturnValue() const override { return m_Result; }

    bool m_bCloseOnMove = false;
    bool m_bThrowInDraw = false;
    int m_Result = 0;

private:
    TSeen& m_Seen;
};

// The game object of the test makes a CTestWindow for the ids in m_Make; the others go to the
// game's own windows.
class CTestGame : public CGame {
public:
    std::vector<EWindowID> m_Make;
    std::vector<EWindowID> m_Asked;
    TSeen m_Seen;
    std::function<void(CTestWindow&)> m_Setup;
    bool m_bThrowInConstruction = false;
    void* m_pData = nullptr;
    std::vector<qvstring> m_Messages;

    void ImportantMsg(const qvstring& text, bool important) override
    {
        m_Messages.push_back(text);
        CGame::ImportantMsg(text, important);
    }

    // Counts the frames, and the changes of the root's children (a window or box opened or
    // closed) from one frame to the next, for a second client that waits for them.
    void DrawAll(bool force) override
    {
        CGame::DrawAll(force);
        std::vector<eng::gui::IGUIElement*> top;
        for (auto* node = GetDevice()->getGUIEnvironment()->getRootGUIElement()->getChildren().getFirst(); node;
             node = node->next)
            top.push_back(node->element);
        if (top != m_Top) {
            m_Top = top;
            ++m_TreeChanges;
        }
        ++m_Drawn;
    }
    ktest::TFrameCount FrameCount()
    {
        return [this] { return m_Drawn.load(); };
    }
    std::atomic<unsigned long> m_Drawn{0};
    std::atomic<unsigned long> m_TreeChanges{0};

protected:
    eng::gui::CGUIKestruneWindow* CreateKestruneWindow(EWindowID id, eng::gui::IGUIElement* parent,
                                                       const wchar_t* caption, int argument, bool modal,
                                                       void* data) override
    {
        m_Asked.push_back(id);
        m_pData = data;
        bool make = false;
        for (EWindowID m : m_Make)
            make = make || m == id;
        if (!make)
            return CGame::CreateKestruneWindow(id, parent, caption, argument, modal, data);
        if (m_bThrowInConstruction)
            throw qv::CException(L"No window today", 9, L"CGameWindowsTest", L"Create", true);
        CTestWindow* window = new CTestWindow(GetDevice()->getGUIEnvironment(), parent, caption, id, modal, m_Seen);
        if (m_Setup)
            m_Setup(*window);
        return window;
    }

private:
    std::vector<eng::gui::IGUIElement*> m_Top;
};

int CountElements(eng::gui::IGUIElement* element)
{
    int count = 1;
    for (auto* node = element->getChildren().getFirst(); node; node = node->next)
        count += CountElements(node->element);
    return count;
}

// A step of real input from a second client while the test's thread is inside a window's nested
// loop: it runs once the game has opened the next window (or box) and drawn it a few frames. A call
// that returns without opening one (join says so) leaves the step undone.
class CLater {
public:
    CLater() = default;
    CLater(CTestGame& game, std::function<void(ktest::CXClient&)> step) : m_pReturned(new std::atomic<bool>(false))
    {
        const unsigned long changes = game.m_TreeChanges;
        std::atomic<bool>* returned = m_pReturned.get();
        m_Thread = std::thread([&game, changes, step, returned] {
            if (!ktest::PollUntil([&] { return game.m_TreeChanges > changes || *returned; }) || *returned)
                return;
            ktest::AwaitFrames(game.FrameCount());
            ktest::CXClient client;
            step(client);
            XFlush(client.display());
        });
    }
    CLater(CLater&&) = default;
    CLater& operator=(CLater&& other)
    {
        join();
        m_Thread = std::move(other.m_Thread);
        m_pReturned = std::move(other.m_pReturned);
        return *this;
    }
    ~CLater() { join(); }

    // After the call: waits for the step.
    void join()
    {
        if (m_pReturned)
            *m_pReturned = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::thread m_Thread;
    std::unique_ptr<std::atomic<bool>> m_pReturned;
};

CLater Later(CTestGame& game, std::function<void(ktest::CXClient&)> step)
{
    return CLater(game, std::move(step));
}

using CConsole = ktest::CConsoleCapture;

bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

class CGameWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        ASSERT_NO_FATAL_FAILURE(ktest::CopyContentHere());
        mkdir("Data/Scripts", 0755);
    }

    void TearDown() override
    {
        if (!m_game)
            return;
        // The end of the game as the outermost loop makes it: only possible once no game window
        // is held open.
        m_game->Exit();
        bool quit = false;
        for (int i = 0; i < 100 && !quit; ++i)
            m_game->TheLoop(&quit);
        EXPECT_TRUE(quit);
        Game = nullptr;
    }

    void Start()
    {
        m_game = new CTestGame;
        Game = m_game;
        std::vector<qvstring> args = {L"kestrune"};
        bool quit = false;
        int exitCode = 0;
        m_game->ParseCmdLine(args, quit, exitCode);
        ASSERT_FALSE(quit);
        m_game->Init();
        m_device = m_game->GetDevice();
        m_env = m_device->getGUIEnvironment();
        m_root = m_env->getRootGUIElement();
        ktest::PollUntil(
            [&] {
                m_device->run();
                m_window = m_client.findWindow("Kestrune");
                return m_window != 0;
            },
            std::chrono::milliseconds(10));
        ASSERT_NE(0u, m_window);
        m_client.windowOrigin(m_window, m_originX, m_originY);
        m_client.movePointer(m_originX + 700, m_originY + 580);
        Pump(150);
    }

    void Pump(int ms) { ktest::PumpFrames(*m_device, *m_game, ms); }

    // Frames until done holds.
    void PumpUntil(const std::function<bool()>& done)
    {
        ktest::PollUntil(
            [&] {
                m_device->run();
                m_game->DrawAll(false);
                return done();
            },
            std::chrono::milliseconds(5));
    }

    // On a second client: a click at a point of the window, once the game has seen the pointer
    // arrive.
    void Click(ktest::CXClient& client, int x, int y)
    {
        ktest::ClickHandled(client, m_originX + x, m_originY + y, m_game->FrameCount());
    }

    ktest::ScratchDir m_dir;
    ktest::CXClient m_client;
    CTestGame* m_game = nullptr;
    eng::IEngineDevice* m_device = nullptr;
    eng::gui::IGUIEnvironment* m_env = nullptr;
    eng::gui::IGUIElement* m_root = nullptr;
    Window m_window = 0;
    int m_originX = 0;
    int m_originY = 0;
};

TEST_F(CGameWindowsTest, IdsOutsideTheTableWarnAndOpenNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int before = CountElements(m_root);
    for (int id : {0, 1023, 1024, 1029, 1030, 1035, 1036, 1037, 1051, 65535}) {
        SCOPED_TRACE(id);
        CConsole console;
        EXPECT_EQ(0, m_game->ShowKestruneWindow(static_cast<EWindowID>(id), 0, true, nullptr));
        EXPECT_EQ(L"Warning: invalid window ID specified - " + std::to_wstring(id) + L"\n", console.Text());
        EXPECT_EQ(1024, m_game->m_OpenWindowID);
        EXPECT_TRUE(m_game->IsCloseAble());
        EXPECT_EQ(before, CountElements(m_root));
    }
    EXPECT_TRUE(m_game->m_Asked.empty());
}

TEST_F(CGameWindowsTest, WindowsOfLaterBuildsSayThatTheyAreMissing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(ktest::WriteBytes("Save/autosave.sav", "SAVEGAME"));
    const int before = CountElements(m_root);
    for (int id = 1025; id <= 1050; ++id) {
        // The rest choice (1038), the world map (1040) and the key list (1041) are part of this
        // build (CGameMapKeysTest).
        if (id == 1038 || id == 1040 || id == 1041)
            continue;
        // The statistics window (1039, CGameTurnTest), the inventory (1025, CInvShellTest), the
        // detected items (1032), the number and name prompts (1034, 1043), the item choice (1044),
        // the conversation (1031, CDialogTest), character creation (1042), the load game window
        // (1049, CLoadGameTest), the crafting window (1050) and the trade window (1033,
        // CGameTradeTest) are part of this build.
        if (id == 1029 || id == 1030 || id == 1035 || id == 1036 || id == 1037 || id == 1039 || id == 1025 ||
            id == 1031 || id == 1032 || id == 1033 || id == 1034 || id == 1042 || id == 1043 || id == 1044 ||
            id == 1049 || id == 1050)
            continue;
        // The GUI inspector, the variable editor and the cheat window (1045-1047, tests/editor/:
        // CGUISpyTest, CGUIEditVarsTest, CGUICheatTest).
        if (id == 1045 || id == 1046 || id == 1047)
            continue;
        // The spell book (1027) and the bestiary (1048): CGameBooksTest.
        if (id == 1027 || id == 1048)
            continue;
        SCOPED_TRACE(id);
        // The character screen (1026) and the skill window (1028): CCharacterScreenTest, CGUISkillWindowTest.
        if (id == 1026 || id == 1028)
            continue;
        for (bool modal : {true, false}) {
            CConsole console;
            EXPECT_EQ(0, m_game->ShowKestruneWindow(static_cast<EWindowID>(id), 0, modal, nullptr));
            EXPECT_TRUE(Has(console.Text(), L"Window " + std::to_wstring(id) + L": ")) << console.Text();
            EXPECT_TRUE(Has(console.Text(), L" is not part of this build.\n")) << console.Text();
            EXPECT_EQ(1024, m_game->m_OpenWindowID);
            EXPECT_TRUE(m_game->IsCloseAble());
            EXPECT_EQ(before, CountElements(m_root));
        }
    }
    EXPECT_TRUE(m_game->m_Messages.empty());
}

TEST_F(CGameWindowsTest, LoadWindowWithoutSavedGamesShowsItsMessage)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct TRow {
        const char* name;
        std::function<void()> prepare;
        bool message; // else the load game window opens, and Escape closes it
    };
    const TRow rows[] = {
        {"an empty Save", [] {}, true},
        {"no Save at all", [] { ASSERT_EQ(0, rmdir("Save")); }, true},
        {"only the autosave", [] {
             mkdir("Save", 0755);
             ASSERT_TRUE(ktest::WriteBytes("Save/autosave.sav", "SAVEGAME"));
         }, false},
    };
    const std::wstring text = m_game->m_Strings.GetString(L"STR_GAME_NO_GAMES");
    ASSERT_EQ(L"There are no saved games.", text);
    const int before = CountElements(m_root);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        m_game->m_Messages.clear();
        m_game->m_Asked.clear();
        // The box holds the thread until it is answered.
        const KeySym key = row.message ? XK_Return : XK_Escape;
        CLater answer = Later(*m_game, [key](ktest::CXClient& c) { c.tapKey(key); });
        EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_LOADGAME, 0, true, nullptr));
        answer.join();
        Pump(100);
        if (row.message) {
            ASSERT_EQ(1u, m_game->m_Messages.size());
            EXPECT_EQ(text, m_game->m_Messages[0]);
            EXPECT_TRUE(m_game->m_Asked.empty());
        } else {
            EXPECT_TRUE(m_game->m_Messages.empty());
            ASSERT_EQ(1u, m_game->m_Asked.size());
            EXPECT_EQ(WND_LOADGAME, m_game->m_Asked[0]);
        }
        EXPECT_EQ(1024, m_game->m_OpenWindowID);
        EXPECT_EQ(before, CountElements(m_root));
    }
}

TEST_F(CGameWindowsTest, TheLoadButtonOfTheMenuAsksTheDispatcher)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The menu is up: the click opens the box, Return answers it once it is drawn.
    std::atomic<bool> answered{false};
    std::thread clicks([&] {
        ktest::CXClient c;
        ktest::AwaitFrames(m_game->FrameCount());
        const unsigned long changes = m_game->m_TreeChanges;
        Click(c, 590, 255);
        ktest::PollUntil([&] { return m_game->m_TreeChanges > changes; });
        ktest::AwaitFrames(m_game->FrameCount());
        c.tapKey(XK_Return);
        answered = true;
    });
    PumpUntil([&] { return answered.load(); });
    clicks.join();
    Pump(100);
    ASSERT_EQ(1u, m_game->m_Messages.size());
    EXPECT_EQ(L"There are no saved games.", m_game->m_Messages[0]);
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
}

TEST_F(CGameWindowsTest, AModalWindowHoldsTheIdAndTheCloseLockUntilEscape)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    m_game->m_Make = {WND_KEYS};
    const int before = CountElements(m_root);
    CLater escape = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_KEYS, 0, true, nullptr));
    escape.join();
    EXPECT_GT(m_game->m_Seen.frames, 0);
    EXPECT_EQ(1041, m_game->m_Seen.openId);
    EXPECT_FALSE(m_game->m_Seen.closeAble);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_TRUE(m_game->IsCloseAble());
    // The window and its modal screen are gone.
    EXPECT_EQ(nullptr, m_root->getElementFromId(WND_KEYS, true));
    EXPECT_EQ(before, CountElements(m_root));
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
}

TEST_F(CGameWindowsTest, TitleBarDragsStopAtTheLeftAndTopEdges)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    m_game->m_Make = {WND_STATS};
    const int before = CountElements(m_root);
    // The window lies at (100, 80), 200 wide: its title bar runs along its top, its close button
    // sits 4 pixels from the right edge.
    CLater input = Later(*m_game, [this](ktest::CXClient& c) {
        c.movePointer(m_originX + 150, m_originY + 86);
        ktest::AwaitFrames(m_game->FrameCount());
        c.button(1, true);
        ktest::AwaitFrames(m_game->FrameCount());
        // 130 left and 84 up: the window would leave the screen at both edges.
        c.movePointer(m_originX + 20, m_originY + 2);
        ktest::AwaitFrames(m_game->FrameCount());
        // The anchor followed the pointer: 5 back to the right and down moves the window by 5.
        c.movePointer(m_originX + 25, m_originY + 7);
        ktest::AwaitFrames(m_game->FrameCount());
        c.button(1, false);
        ktest::AwaitFrames(m_game->FrameCount());
        // The close button of the window now at (5, 5).
        Click(c, 5 + 200 - 4 - 7, 5 + 10);
    });
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_STATS, 0, true, nullptr));
    input.join();
    const std::vector<qv::CPoint>& at = m_game->m_Seen.positions;
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(qv::CPoint(0, 0), at[0]);
    EXPECT_EQ(qv::CPoint(5, 5), at.back());
    EXPECT_EQ(1039, m_game->m_Seen.openId);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_TRUE(m_game->IsCloseAble());
    EXPECT_EQ(before, CountElements(m_root));
}

TEST_F(CGameWindowsTest, ANonModalWindowStaysOpenAfterTheCall)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    m_game->m_Make = {WND_BESTIARY};
    const int before = CountElements(m_root);
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_BESTIARY, 0, false, nullptr));
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_TRUE(m_game->IsCloseAble());
    eng::gui::IGUIElement* window = m_root->getElementFromId(WND_BESTIARY, true);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(m_root, window->getParent());
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_DLG_TITLE_BESTIARY"), window->getText());
    // Its close button takes it away without touching the loop.
    std::atomic<bool> clicked{false};
    std::thread click([&] {
        ktest::AwaitFrames(m_game->FrameCount());
        ktest::CXClient c;
        Click(c, 100 + 200 - 4 - 7, 80 + 10);
        clicked = true;
    });
    PumpUntil([&] { return clicked && !m_root->getElementFromId(WND_BESTIARY, true); });
    click.join();
    EXPECT_EQ(nullptr, m_root->getElementFromId(WND_BESTIARY, true));
    EXPECT_EQ(before, CountElements(m_root));
}

TEST_F(CGameWindowsTest, ResultsOfTheNumberPromptAndTheItemChoice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    m_game->m_Make = {WND_NUMBER, WND_CREATEITEM};
    m_game->m_Setup = [this](CTestWindow& w) {
        w.m_bCloseOnMove = true;
        const TNumParams* params = static_cast<const TNumParams*>(m_game->m_pData);
        w.m_Result = params ? static_cast<int>(params->m_Initial) : 3;
    };
    struct TRow {
        const char* name;
        int outerId; // open-window id before the call
        bool outerElement; // an element with that id exists
        bool focusBack;
    };
    const TRow rows[] = {
        {"no window open", 1024, false, false},
        {"from the inventory", 1025, true, true},
        {"from a window that is gone", 1033, false, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        eng::gui::IGUIElement* outer = nullptr;
        if (row.outerElement) {
            outer = m_env->addStaticText(L"outer", MakeTVRect(10, 10, 50, 20), false, true, m_root, row.outerId, false);
            m_env->setFocus(nullptr);
        }
        m_game->m_OpenWindowID = row.outerId;
        m_game->m_Seen = TSeen();
        CLater move = Later(*m_game, [this](ktest::CXClient& c) {
            c.movePointer(m_originX + 150, m_originY + 150);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.movePointer(m_originX + 160, m_originY + 160);
        });
        EXPECT_EQ(77u, m_game->GetNumber(1, 100, 77, L"How many?"));
        move.join();
        // The second move must not reach the next window.
        Pump(200);
        EXPECT_GT(m_game->m_Seen.frames, 0);
        EXPECT_EQ(1034, m_game->m_Seen.openId);
        EXPECT_FALSE(m_game->m_Seen.closeAble);
        EXPECT_EQ(row.outerId, m_game->m_OpenWindowID);
        EXPECT_EQ(row.outerId == 1024, m_game->IsCloseAble());
        if (row.focusBack) {
            EXPECT_TRUE(m_env->hasFocus(outer));
        }
        if (outer)
            outer->remove();
        m_game->m_OpenWindowID = 1024;
    }
    // The item choice leaves the open-window id and the close lock alone.
    m_game->m_OpenWindowID = 1025;
    m_game->m_Seen = TSeen();
    CLater move = Later(*m_game, [this](ktest::CXClient& c) {
        c.movePointer(m_originX + 170, m_originY + 150);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c.movePointer(m_originX + 180, m_originY + 160);
    });
    EXPECT_EQ(3, m_game->ShowKestruneWindow(WND_CREATEITEM, 0, true, nullptr));
    move.join();
    EXPECT_EQ(1025, m_game->m_Seen.openId);
    EXPECT_EQ(1025, m_game->m_OpenWindowID);
    m_game->m_OpenWindowID = 1024;
}

TEST_F(CGameWindowsTest, ThePromptsAndTheItemChoiceAnswerThroughTheDispatcher)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int before = CountElements(m_root);
    // The number prompt: digits typed over the initial value, then Enter.
    CLater keys = Later(*m_game, [](ktest::CXClient& c) {
        for (KeySym key : {XK_BackSpace, XK_1, XK_2, XK_Return})
            c.tapKey(key);
    });
    EXPECT_EQ(12u, m_game->GetNumber(1, 20, 3, L"How many?"));
    keys.join();
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_TRUE(m_game->IsCloseAble());
    // Escape gives 0.
    keys = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    EXPECT_EQ(0u, m_game->GetNumber(1, 20, 3, L"How many?"));
    keys.join();

    // The name prompt writes the opener's string.
    qvstring name = L"old";
    keys = Later(*m_game, [](ktest::CXClient& c) {
        for (KeySym key : {XK_a, XK_b, XK_Return})
            c.tapKey(key);
    });
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_NAME, 0, true, &name));
    keys.join();
    EXPECT_EQ(L"ab", name);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_TRUE(m_game->IsCloseAble());

    // The item choice answers the template's index: the close button confirms the first row,
    // Escape chooses nothing.
    CItem templates[2] = {CItem(CItem::Mould, 1, false, 0, 1, MAT_NONE), CItem(CItem::Mould, 1, false, 0, 2, MAT_NONE)};
    std::vector<CItemRef> refs = {CItemRef(&templates[0], CItemRef::IRP_INVENTORY, 0),
                                  CItemRef(&templates[1], CItemRef::IRP_INVENTORY, 1)};
    m_game->m_OpenWindowID = 1025;
    keys = Later(*m_game, [this](ktest::CXClient& c) { Click(c, 510, 330); });
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_CREATEITEM, 0, true, &refs));
    keys.join();
    EXPECT_EQ(1025, m_game->m_OpenWindowID);
    keys = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    EXPECT_EQ(-1, m_game->ShowKestruneWindow(WND_CREATEITEM, 0, true, &refs));
    keys.join();
    m_game->m_OpenWindowID = 1024;

    // The detected items of a game without a location: an empty list, closed by Escape.
    keys = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_DETECT, 0, true, nullptr));
    keys.join();
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    Pump(100);
    EXPECT_EQ(before, CountElements(m_root));
}

TEST_F(CGameWindowsTest, AnExceptionTakesTheWindowAwayAndRestoresWhatWasHeld)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct TRow {
        const char* name;
        EWindowID id;
        int heldId;
        bool inConstruction;
    };
    const TRow rows[] = {
        {"in the nested loop of a window", WND_KEYS, 1024, false},
        {"in the nested loop of a window opened from another", WND_REST, 1025, false},
        {"in the number prompt opened from another", WND_NUMBER, 1025, false},
        {"in the construction of a window", WND_STATS, 1024, true},
    };
    const int before = CountElements(m_root);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        m_game->m_Make = {row.id};
        m_game->m_Seen = TSeen();
        m_game->m_bThrowInConstruction = row.inConstruction;
        m_game->m_Setup = [](CTestWindow& w) { w.m_bThrowInDraw = true; };
        m_game->m_OpenWindowID = row.heldId;
        bool thrown = false;
        try {
            m_game->ShowKestruneWindow(row.id, 0, true, nullptr);
        } catch (qv::CException& e) {
            thrown = true;
            EXPECT_EQ(row.inConstruction ? L"No window today" : L"The window broke", e.GetShortMessage());
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(row.heldId, m_game->m_OpenWindowID);
        EXPECT_TRUE(m_game->IsCloseAble());
        EXPECT_EQ(nullptr, m_root->getElementFromId(row.id, true));
        EXPECT_EQ(before, CountElements(m_root));
        m_game->m_OpenWindowID = 1024;
    }
    // Nothing holds the game any more: Exit ends it (in TearDown).
    m_game->m_bThrowInConstruction = false;
}

// Blue pixels of a tool tip's box, which lies right of the pointer and above it.
int TipPixels(eng::IEngineDevice* device, CGame* game, int x, int y)
{
    device->run();
    game->DrawAll(true);
    eng::video::IImage* shot = device->getVideoDriver()->createScreenShot();
    if (!shot)
        return -1;
    int blue = 0;
    for (int py = y - 14; py < y - 1; ++py)
        for (int px = x + 14; px < x + 40; ++px) {
            const eng::video::SColor c = shot->getPixel(px, py);
            blue += (c.getBlue() > c.getRed() + 80 && c.getBlue() > c.getGreen() + 40) ? 1 : 0;
        }
    shot->drop();
    return blue;
}

TEST_F(CGameWindowsTest, AWindowHoldsToolTipsBackForTwoSeconds)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    m_game->m_Make = {WND_KEYS};
    const auto moved = std::chrono::steady_clock::now();
    m_client.movePointer(m_originX + 560, m_originY + 220);
    Pump(1300);
    EXPECT_GT(TipPixels(m_device, m_game, 560, 220), 100);
    EXPECT_EQ(0, m_game->ShowKestruneWindow(WND_KEYS, 0, false, nullptr));
    eng::gui::IGUIElement* window = m_root->getElementFromId(WND_KEYS, true);
    ASSERT_NE(nullptr, window);
    window->remove();
    // The pointer came to rest after it was moved, and the window holds the tip back until three
    // seconds of rest: a frame finished before then has none (a machine too loaded to draw the
    // frames in time says nothing about it).
    const auto heldBack = [&moved](int pixels) {
        if (std::chrono::steady_clock::now() - moved < std::chrono::milliseconds(3000)) {
            EXPECT_EQ(0, pixels);
        }
    };
    heldBack(TipPixels(m_device, m_game, 560, 220));
    Pump(1500);
    heldBack(TipPixels(m_device, m_game, 560, 220));
    Pump(1700);
    EXPECT_GT(TipPixels(m_device, m_game, 560, 220), 100);
}

eng::SEvent MouseEvent(eng::EMOUSE_EVENT_KIND kind, int x, int y)
{
    eng::SEvent e{};
    e.Kind = eng::EK_MOUSE_INPUT;
    e.Mouse.Event = kind;
    e.Mouse.X = x;
    e.Mouse.Y = y;
    return e;
}

eng::SEvent KeyEvent(unsigned key, bool pressed)
{
    eng::SEvent e{};
    e.Kind = eng::EK_KEY_INPUT;
    e.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(key);
    e.Key.Pressed = pressed;
    return e;
}

eng::SEvent GuiEvent(eng::gui::IGUIElement* caller, unsigned code)
{
    eng::SEvent e{};
    e.Kind = eng::EK_GUI_EVENT;
    e.Gui.Caller = caller;
    e.Gui.Code = static_cast<eng::gui::EGUI_EVENT_CODE>(code);
    return e;
}

TEST_F(CGameWindowsTest, MouseAndKeysAreAbsorbedByGameState)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct TRow {
        const char* name;
        EGameState state;
        eng::SEvent event;
        bool absorbed;
        bool hidesLook; // the look popup, shown before, is hidden afterwards
    };
    const TRow rows[] = {
        {"right press left of the map", GS_PLAYING, MouseEvent(eng::MK_RIGHT_DOWN, 4, 100), false, false},
        {"right press right of the map", GS_PLAYING, MouseEvent(eng::MK_RIGHT_DOWN, 645, 100), false, false},
        {"right press on the HUD", GS_PLAYING, MouseEvent(eng::MK_RIGHT_DOWN, 700, 300), false, false},
        {"right press below the map", GS_PLAYING, MouseEvent(eng::MK_RIGHT_DOWN, 100, 500), false, false},
        {"right press at the map's first pixel", GS_PLAYING, MouseEvent(eng::MK_RIGHT_DOWN, 5, 20), true, false},
        {"right press at the map's last pixel", GS_PLAYING, MouseEvent(eng::MK_RIGHT_DOWN, 644, 499), true, false},
        {"right press in the menu", GS_MAINMENU, MouseEvent(eng::MK_RIGHT_DOWN, 100, 100), false, false},
        {"right release while playing", GS_PLAYING, MouseEvent(eng::MK_RIGHT_UP, 100, 100), true, true},
        {"right release in the menu", GS_MAINMENU, MouseEvent(eng::MK_RIGHT_UP, 100, 100), false, false},
        {"right release in the credits", GS_CREDITS, MouseEvent(eng::MK_RIGHT_UP, 100, 100), false, false},
        {"left press while playing", GS_PLAYING, MouseEvent(eng::MK_LEFT_DOWN, 100, 100), true, false},
        {"left press in the menu", GS_MAINMENU, MouseEvent(eng::MK_LEFT_DOWN, 100, 100), false, false},
        {"left release while playing", GS_PLAYING, MouseEvent(eng::MK_LEFT_UP, 100, 100), false, false},
        {"middle press in the menu", GS_MAINMENU, MouseEvent(eng::MK_MIDDLE_DOWN, 100, 100), true, false},
        {"middle press while playing", GS_PLAYING, MouseEvent(eng::MK_MIDDLE_DOWN, 100, 100), true, false},
        {"middle press in the credits", GS_CREDITS, MouseEvent(eng::MK_MIDDLE_DOWN, 100, 100), true, false},
        {"middle release", GS_PLAYING, MouseEvent(eng::MK_MIDDLE_UP, 100, 100), false, false},
        {"wheel", GS_PLAYING, MouseEvent(eng::MK_WHEEL, 100, 100), false, false},
        {"move in the menu", GS_MAINMENU, MouseEvent(eng::MK_MOVED, 100, 100), true, false},
        {"move while playing", GS_PLAYING, MouseEvent(eng::MK_MOVED, 100, 100), true, false},
        {"L released in the menu", GS_MAINMENU, KeyEvent(76, false), true, true},
        {"L released in the credits", GS_CREDITS, KeyEvent(76, false), true, true},
        {"another key released", GS_PLAYING, KeyEvent(65, false), false, false},
        {"Escape pressed in the menu", GS_MAINMENU, KeyEvent(27, true), false, false},
        {"a key pressed in the credits leaves them", GS_CREDITS, KeyEvent(65, true), true, false},
    };
    eng::gui::IGUIElement* look = m_root->getElementFromId(WND_LOOK, true);
    ASSERT_NE(nullptr, look);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        m_game->ChangeState(row.state);
        look->setVisible(true);
        CConsole console;
        EXPECT_EQ(row.absorbed, m_game->OnEvent(row.event));
        EXPECT_EQ(!row.hidesLook, look->isVisible());
        EXPECT_EQ(1024, m_game->m_OpenWindowID);
    }
    look->setVisible(false);
    m_game->ChangeState(GS_MAINMENU);
    // A move hides the system pointer: the game draws its own.
    m_device->getCursorControl()->setVisible(true);
    EXPECT_TRUE(m_game->OnEvent(MouseEvent(eng::MK_MOVED, 200, 200)));
    EXPECT_FALSE(m_device->getCursorControl()->isVisible());
}

TEST_F(CGameWindowsTest, MenuAndHudButtonsAct)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(ktest::WriteBytes("Save/autosave.sav", "SAVEGAME"));
    std::vector<eng::gui::IGUIElement*> hud;
    for (auto* node = m_root->getChildren().getFirst(); node; node = node->next)
        if (node->element->getID() == 666)
            hud.push_back(node->element);
    ASSERT_EQ(8u, hud.size());
    // The inventory button opens the inventory window (CInvShellTest), the new-game button
    // character creation (CCharacterCreationTest), the character and skills buttons their windows
    // (CCharacterScreenTest, CGUISkillWindowTest), the spells button the spell book (CGameBooksTest),
    // the help button the key list (CGameMapKeysTest).
    struct TRow {
        const char* name;
        eng::gui::IGUIElement* caller;
        unsigned code;
        bool absorbed;
        const wchar_t* console; // a part of the console output; null: nothing written
        EGameState after;
    };
    const TRow rows[] = {
        {"a button's focus change", m_root->getElementFromId(73, true), 0, false, nullptr, GS_MAINMENU},
        // Without a game there is nothing to save (CGameSaveTest saves one).
        {"save", hud[5], 3, true, nullptr, GS_MAINMENU},
        {"another element", m_root->getElementFromId(16006, true), 3, false, nullptr, GS_MAINMENU},
        {"credits: not absorbed", m_root->getElementFromId(76, true), 3, false, nullptr, GS_CREDITS},
        {"editor", m_root->getElementFromId(78, true), 3, true, L"Editor started.", GS_EDITOR},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(nullptr, row.caller);
        CConsole console;
        EXPECT_EQ(row.absorbed, m_game->OnEvent(GuiEvent(row.caller, row.code)));
        if (row.console)
            EXPECT_TRUE(Has(console.Text(), row.console)) << console.Text();
        else
            EXPECT_EQ(L"", console.Text());
        EXPECT_EQ(row.after, m_game->GetGameState());
        EXPECT_EQ(1024, m_game->m_OpenWindowID);
    }
    // The map button opens the world map (CGameMapKeysTest); Escape closes it.
    m_game->m_Asked.clear();
    CLater closeMap = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    EXPECT_TRUE(m_game->OnEvent(GuiEvent(hud[4], 3)));
    closeMap.join();
    EXPECT_EQ(m_game->m_Asked, std::vector<EWindowID>{WND_WORLDMAP});
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    // The load game button opens the load game window over the menu; Escape closes it.
    m_game->ChangeState(GS_MAINMENU);
    m_game->m_Asked.clear();
    CLater escape = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    EXPECT_TRUE(m_game->OnEvent(GuiEvent(m_root->getElementFromId(75, true), 3)));
    escape.join();
    EXPECT_EQ(m_game->m_Asked, std::vector<EWindowID>{WND_LOADGAME});
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    // The exit button ends the game.
    EXPECT_TRUE(m_game->OnEvent(GuiEvent(m_root->getElementFromId(77, true), 3)));
    EXPECT_EQ(GS_EXITING, m_game->GetGameState());
}

TEST_F(CGameWindowsTest, TheHerosDeathShowsTheStatisticsThenTheMainMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    m_game->m_Make = {WND_STATS};
    m_game->ChangeState(GS_PLAYING);
    CLater escape = Later(*m_game, [](ktest::CXClient& c) { c.tapKey(XK_Escape); });
    m_game->OnHeroDeath();
    escape.join();
    EXPECT_EQ(m_game->m_Asked, std::vector<EWindowID>{WND_STATS});
    EXPECT_EQ(1039, m_game->m_Seen.openId);
    EXPECT_EQ(1024, m_game->m_OpenWindowID);
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
}

TEST_F(CGameWindowsTest, ServicesOfTheGameContext)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The quick-spell slots' tool tips (65 to 68) come with the HUD.
    m_game->SetToolTipText(66, L"frost");
    m_game->SetToolTipText(9999, L"nobody's");
    ASSERT_NE(nullptr, m_game->FindToolTip(66));
    EXPECT_EQ(std::wstring(L"frost"), m_game->FindToolTip(66)->getText());
    EXPECT_EQ(nullptr, m_game->FindToolTip(9999));

    CTime::Reset(3 * CTime::Day + 7 * CTime::Hour);
    m_game->RefreshTime();
    eng::gui::IGUIElement* time = m_root->getElementFromId(16006, true);
    ASSERT_NE(nullptr, time);
    EXPECT_EQ(CTime::GetGameTimeStr(), time->getText());
    CTime::Reset(0);
}

} // namespace

namespace {

// The bank's prompts: what each asks, and the gold that moves with the answer (the test's prompt
// answers its initial amount at the first pointer move).
TEST_F(CGameWindowsTest, TheBankAsksThroughTheNumberPrompt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<TNumParams> asked;
    m_game->m_Make = {WND_NUMBER};
    m_game->m_Setup = [this, &asked](CTestWindow& w) {
        w.m_bCloseOnMove = true;
        const TNumParams* params = static_cast<const TNumParams*>(m_game->m_pData);
        ASSERT_NE(params, nullptr);
        asked.push_back(*params);
        w.m_Result = static_cast<int>(params->m_Initial);
    };
    CHero& hero = *m_game->m_pHero;
    CItem gold;
    gold.m_Type = 9;
    gold.m_Count = 10;
    ASSERT_EQ(hero.InvAdd(gold), CHero::InvAdded);
    CNpc ilvo(L"Ilvo", L"", 0, 4, 4, AI_IDLE);
    ilvo.GetScript().AddGlobalVariable(L"bank_deposit", 0);
    ilvo.GetScript().AddGlobalVariable(L"bank_deposit_time", 0);
    const auto answer = [this](EBankAction action, CNpc& banker) {
        CLater move = Later(*m_game, [this](ktest::CXClient& c) {
            c.movePointer(m_originX + 150, m_originY + 150);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.movePointer(m_originX + 160, m_originY + 160);
        });
        m_game->InvokeBankAction(action, &banker);
        move.join();
    };
    answer(BANK_DEPOSIT, ilvo);
    answer(BANK_DEPOSIT, ilvo);
    answer(BANK_DEPOSIT, ilvo);
    ASSERT_EQ(asked.size(), 3u);
    // 10 gold: 8 proposed; then 2: 2 (1.5 halves up); then none: nothing to propose.
    const unsigned expected[3][2] = {{10, 8}, {2, 2}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(asked[i].m_Minimum, 0u);
        EXPECT_EQ(asked[i].m_Maximum, expected[i][0]);
        EXPECT_EQ(asked[i].m_Initial, expected[i][1]);
        EXPECT_EQ(asked[i].m_Prompt, m_game->m_Strings.GetString(L"STR_BANK_DEPOSIT_PROMPT"));
    }
    EXPECT_EQ(hero.GetTotalGoldAmount(), 0u);
    EXPECT_EQ(ilvo.BankBalance(), 10u);

    answer(BANK_WITHDRAW, ilvo);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3].m_Maximum, 10u);
    EXPECT_EQ(asked[3].m_Initial, 10u);
    EXPECT_EQ(asked[3].m_Prompt, m_game->m_Strings.GetString(L"STR_BANK_WITHDRAW_PROMPT"));
    EXPECT_EQ(ilvo.BankBalance(), 0u);
    EXPECT_EQ(hero.GetTotalGoldAmount(), 10u);
}

} // namespace

namespace {

TEST_F(CGameWindowsTest, TheHudsToolTipsAtTheRightEdgeShowTheirWholeBox)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<eng::gui::IGUIElement*> hud;
    for (auto* node = m_root->getChildren().getFirst(); node; node = node->next)
        if (node->element->getID() == 666)
            hud.push_back(node->element);
    ASSERT_EQ(8u, hud.size());
    // The buttons show as in play.
    for (eng::gui::IGUIElement* button : hud)
        button->setVisible(true);
    const int screenWidth = static_cast<int>(m_device->getVideoDriver()->getScreenSize().width);
    // The last column's buttons: the pointer rests near their right end, so that the tip would
    // run past the screen's right edge.
    for (int k : {3, 7}) {
        SCOPED_TRACE(k);
        const eng::core::rect<eng::s32> r = hud[k]->getAbsolutePosition();
        const int x = r.lowerRight.x - 3, y = (r.upperLeft.y + r.lowerRight.y) / 2;
        m_client.movePointer(m_originX + x, m_originY + y);
        Pump(1400);
        m_device->run();
        m_game->DrawAll(true);
        eng::video::IImage* shot = m_device->getVideoDriver()->createScreenShot();
        ASSERT_NE(nullptr, shot);
        // The box spans y - 15 to y - 1; its right outline is the screen's last column, and the
        // text with its shadow ends inside the box, left of its padding.
        int lastYellow = -1, lastBlue = -1;
        for (int py = y - 14; py < y - 1; ++py)
            for (int px = screenWidth - 120; px < screenWidth; ++px) {
                const eng::video::SColor c = shot->getPixel(px, py);
                if (c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() < 90)
                    lastYellow = std::max(lastYellow, px);
                if (c.getBlue() > c.getRed() + 80 && c.getBlue() > c.getGreen() + 40)
                    lastBlue = std::max(lastBlue, px);
            }
        const eng::video::SColor edge = shot->getPixel(screenWidth - 1, y - 8);
        shot->drop();
        ASSERT_GT(lastYellow, 0) << "the tip shows";
        EXPECT_EQ(0u, edge.color & 0xFFFFFFu) << "the box's right outline is on the screen";
        EXPECT_EQ(screenWidth - 2, lastBlue) << "the box's padding ends at its outline";
        EXPECT_LE(lastYellow, screenWidth - 4) << "the text ends inside the box";
    }
}

} // namespace
