// The game object and the program kestrune: the command-line tools run the real program in a
// scratch copy of the content and are judged by their output, files and exit codes; start-up,
// the main menu and its tool tips run under Xvfb, in the program or in this process, with real
// input.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "QVLib/FileNames.h"
#include "common/BmpBuilder.h"
#include "common/ProgramRun.h"
#include "common/ScopedEnv.h"
#include "common/ScratchDir.h"
#include "common/TTFontTestSupport.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui-ext/CGUIToolTip.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "creatures/CDirection.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"
#include "common/ProgramSession.h"
#include "common/XTestDisplay.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using eng::video::SColor;

// The scratch folder holds a copy of the content and the pictures the menu needs; the program
// finds its font where the system keeps it.
class ContentDir {
public:
    ContentDir()
    {
        const std::string copy = std::string("cp -r ") + KESTRUNE_CONTENT_DIR + "/. .";
        EXPECT_EQ(0, std::system(copy.c_str()));
        mkdir("Save", 0755);
        mkdir("Data/Scripts", 0755);
        EXPECT_TRUE(ktest::WriteBytes("Graphics/menu.bmp", SolidBmp(800, 600, 0x30, 0x70, 0x30)));
        EXPECT_TRUE(ktest::WriteBytes("Graphics/logo.bmp", SolidBmp(88, 31, 0xC0, 0x20, 0x20)));
    }

    static std::string SolidBmp(uint32_t width, uint32_t height, int r, int g, int b)
    {
        ktest::BmpFields f;
        f.width = width;
        f.height = height;
        const uint32_t stride = (width * 3 + 3) & ~3u;
        f.pixels.assign(static_cast<size_t>(stride) * height, '\0');
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const size_t at = static_cast<size_t>(y) * stride + x * 3;
                f.pixels[at] = static_cast<char>(b);
                f.pixels[at + 1] = static_cast<char>(g);
                f.pixels[at + 2] = static_cast<char>(r);
            }
        return ktest::makeBmp(f);
    }

    // Replaces one "key = value" line of Data/game.ini.
    static void SetConfig(const std::string& key, const std::string& value)
    {
        std::string ini = ktest::ReadBytes("Data/game.ini");
        const size_t at = ini.find("\n" + key + " =");
        ASSERT_NE(std::string::npos, at) << key;
        const size_t end = ini.find('\n', at + 1);
        ini.replace(at + 1, end - at - 1, key + " = " + value);
        ASSERT_TRUE(ktest::WriteBytes("Data/game.ini", ini));
    }

private:
    ktest::ScratchDir m_dir;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Runs the program without a display and returns its exit code; out gets its output.
int RunTool(const std::vector<std::string>& args, std::string& out, int timeoutMs = ktest::HungAfterMs)
{
    const int rc = ktest::RunProgram(KESTRUNE_PROGRAM, args, "out.txt", false, timeoutMs);
    out = ktest::ReadBytes("out.txt");
    return rc;
}

class CGameToolTest : public ::testing::Test {
protected:
    ContentDir m_content;
};

TEST_F(CGameToolTest, WriteCfgWritesTheDefaultsWithoutAWindow)
{
    std::string out;
    ASSERT_EQ(0, RunTool({"-writecfg"}, out)) << out;
    EXPECT_TRUE(Contains(out, "Config file has been written in the current directory.\n")) << out;
    EXPECT_FALSE(Contains(out, "Initializing GUI...")) << out;
    EXPECT_EQ("[config]\r\nlang = \"en\"\r\nlang_script = \"pl\"\r\nfps_limit = 30\r\ncenter_radius = 1\r\n"
              "one_line_log = 0\r\nlog_colors = 1\r\nlog_images = 1\r\nall_available_langs = \"pl|en\"\r\n"
              "cmd_line = \"\"\r\nopengl = 0\r\nworld = \"big.world\"\r\n",
              ktest::ReadBytes("game.ini"));
}

TEST_F(CGameToolTest, CommandLineRows)
{
    struct TRow {
        const char* name;
        std::vector<std::string> args;
        const char* cmdLine; // value of "cmd_line", null: unchanged
        int exitCode;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const TRow rows[] = {
        {"writecfg then a save game ends there", {"-writecfg", "hero.sav"}, nullptr, 0, {"Config file has been"},
         {"Initializing GUI", "loading a saved game"}},
        {"unknown words are reported and skipped", {"-bogus", "-NOAUTOSAVE", "-ki", "-writecfg"}, nullptr, 0,
         {"Unrecognized command '-bogus' ignored", "Config file has been"}, {"'-NOAUTOSAVE'", "'-ki'"}},
        {"option words ignore case", {"-WriteCfg"}, nullptr, 0, {"Config file has been"}, {"Unrecognized"}},
        {"@lp appends cmd_line after the real arguments", {"@lp", "-first"}, "\"-second\t -writecfg \"", 0,
         {"'-first' ignored", "'-second' ignored", "Config file has been"}, {}},
        {"@lp inside cmd_line is not expanded again", {"@lp"}, "\"@lp -writecfg\"", 0,
         {"'@lp' ignored", "Config file has been"}, {}},
        {"@lp with an empty cmd_line adds nothing", {"@lp", "-writecfg"}, nullptr, 0, {"Config file has been"},
         {"ignored"}},
        {"-ddd lists Save", {"-ddd", "-writecfg"}, nullptr, 0, {"List dir output:\nkeep.txt\n"}, {}},
        {"no display: the device error is printed, exit 2", {}, nullptr, 2, {"Engine device not created."},
         {"Displaying menu."}},
    };
    ASSERT_TRUE(ktest::WriteBytes("Save/keep.txt", "x"));
    const std::string ini = ktest::ReadBytes("Data/game.ini");
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(ktest::WriteBytes("Data/game.ini", ini));
        if (row.cmdLine)
            ContentDir::SetConfig("cmd_line", row.cmdLine);
        std::string out;
        EXPECT_EQ(row.exitCode, RunTool(row.args, out)) << out;
        for (const std::string& p : row.present)
            EXPECT_TRUE(Contains(out, p)) << p << "\n" << out;
        for (const std::string& a : row.absent)
            EXPECT_FALSE(Contains(out, a)) << a << "\n" << out;
    }
    // No device was made, so no error box and no entry in error.log.
    EXPECT_FALSE(qv::FileExists(L"error.log"));
    EXPECT_EQ("x", ktest::ReadBytes("Save/keep.txt"));
}

TEST_F(CGameToolTest, MissingErrorTextsEndWithCodeTwoAndTheirText)
{
    ASSERT_EQ(0, std::remove("Data/errors.txt"));
    std::string out;
    EXPECT_EQ(2, RunTool({"-writecfg"}, out)) << out;
    EXPECT_TRUE(Contains(out, "errors.txt")) << out;
    EXPECT_FALSE(qv::FileExists(L"game.ini"));
}

// Each script argument's output and exit code: 1 when the file is missing, the parse fails, the
// run fails or "-exec" refuses a dialog script (nothing ran), 0 otherwise ("-compile" included).
TEST_F(CGameToolTest, ScriptArgumentsParseAndRun)
{
    struct TRow {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/hello.k", "println \"hi there\"\n"));
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/broken.k", "for i = 1 to 3\nprintln i\n"));
    ASSERT_TRUE(ktest::WriteBytes("own.k", "println \"own folder\"\n"));
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/shell.k", "system \"echo from the shell\"\nprintln \"after\"\n"));
    // A built-in that needs the hero fails at run time: the command line has none.
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/bad2.k", "println \"before\"\nvar s = 0\ns = HeroGetStrength()\n"));
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/talk.k",
                                  "default\naction start {\n  text = \"a|b\"\n  option \"bye|bye\" end\n}\n"));
    const TRow rows[] = {
        {"a script the player runs may use the shell", {"-exec", "shell.k"}, 0, {"from the shell\n", "after\n"},
         {"not allowed"}},
        {"a script is parsed only", {"hello.k"}, 0, {"Script OK."}, {"hi there", "Execution terminated."}},
        {"-exec runs it", {"-exec", "hello.k"}, 0, {"hi there\n", "Execution terminated."}, {"Script OK."}},
        {"-exec after the script does nothing", {"hello.k", "-exec"}, 0, {"Script OK."}, {"hi there"}},
        {"the scan ends at the script", {"hello.k", "-writecfg"}, 0, {"Script OK."}, {"Config file"}},
        {"a script outside Data/Scripts is taken by its own name", {"-exec", "own.k"}, 0, {"own folder"}, {}},
        {"a failed parse prints the error and runs nothing", {"-exec", "broken.k"}, 1, {": error 0"},
         {"Execution terminated.", "Script OK."}},
        {"a failed parse without -exec", {"broken.k"}, 1, {": error 0"}, {"Script OK."}},
        {"a run that fails", {"-exec", "bad2.k"}, 1, {"before\n", ": error 0044: ", "Execution terminated."},
         {"Script OK."}},
        {"a dialog script is not run", {"-exec", "talk.k"}, 1, {"Cannot execute dialog script in batch mode!"},
         {"Execution terminated."}},
        {"a dialog script parses", {"talk.k"}, 0, {"Script OK."}, {}},
        {"-compile prints its notice", {"-compile", "hello.k"}, 0,
         {"The compile feature is only available for Win32."}, {"Script OK."}},
        {"-compile of a broken script only prints the notice", {"-compile", "broken.k"}, 0,
         {"The compile feature is only available for Win32."}, {": error"}},
        {"a missing script is reported on the console", {"-exec", "missing.k"}, 1, {"File not found (missing.k)"},
         {"Script OK.", "Execution terminated."}},
        {"a missing script without -exec", {"nosuch.k"}, 1, {"File not found (nosuch.k)"}, {"Script OK."}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out;
        EXPECT_EQ(row.exitCode, RunTool(row.args, out)) << out;
        for (const std::string& p : row.present)
            EXPECT_TRUE(Contains(out, p)) << p << "\n" << out;
        for (const std::string& a : row.absent)
            EXPECT_FALSE(Contains(out, a)) << a << "\n" << out;
    }
}

// The program under Xvfb.
class CGameProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
    }

    // The window once the main menu is displayed; 0 when the program ended first.
    Window WaitForWindow(const ktest::SProgramRun& run)
    {
        Window window = 0;
        ktest::PollUntil(
            [&] {
                int status = 0;
                if (waitpid(run.pid, &status, WNOHANG) == run.pid)
                    return true;
                if (Contains(ktest::ReadBytes(run.outputFile), "Displaying menu."))
                    window = m_client.findWindow("Kestrune");
                return window != 0;
            },
            std::chrono::milliseconds(10));
        return window;
    }

    // Waits until the console shows the font box's text and the box is drawn, then answers the
    // box with Return, the pointer resting on the window. The box holds the program until it is
    // answered.
    void AnswerFontBox(ktest::CProgramSession& program, const std::string& text)
    {
        ASSERT_TRUE(program.WaitFor(text)) << program.Out();
        ASSERT_TRUE(program.Window()) << program.Out();
        ASSERT_TRUE(program.Running()) << program.Out();
        program.Frames();
        program.Tap(XK_Return);
    }

    ContentDir m_content;
    ktest::CXClient m_client;
};

TEST_F(CGameProgramTest, StartUpPrintsItsStepsAndTheWindowManagerEndsIt)
{
    ASSERT_TRUE(ktest::WriteBytes("Save/autosave.sav", "SAVEGAME"));
    ContentDir::SetConfig("fps_limit", "0");
    // Nothing but the system shows the program its font.
    ASSERT_FALSE(qv::FileExists(L"tahoma.ttf"));
    ktest::CScopedEnv fontPath("KESTRUNE_FONT_PATH", nullptr);
    const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, {}, "out.txt", true);
    const Window window = WaitForWindow(run);
    ASSERT_NE(0u, window) << ktest::ReadBytes("out.txt");
    m_client.sendDeleteRequest(window);
    EXPECT_EQ(0, ktest::WaitProgram(run));

    const std::string out = ktest::ReadBytes("out.txt");
    const char* steps[] = {"Initializing GUI...",          "Loading localized resources...", "Loading graphics...",
                           "Initializing fonts...",        "Initializing GUI skin...",       "Creating game objects...",
                           "Creating GUI elements...",     "Loading game data...",           "Analyzing monster parameters...",
                           "Displaying menu."};
    size_t at = 0;
    for (const char* step : steps) {
        const size_t found = out.find(step, at);
        EXPECT_NE(std::string::npos, found) << step << "\n" << out;
        if (found != std::string::npos)
            at = found;
    }
    // Leaving through the window manager is the end of the game: the autosave goes with it.
    EXPECT_FALSE(qv::FileExists(L"Save/autosave.sav"));
}

TEST_F(CGameProgramTest, SelfTestsPassAndLeaveSaveAlone)
{
    ASSERT_TRUE(ktest::WriteBytes("Save/autosave.sav", "SAVEGAME"));
    const int rc = ktest::RunProgram(KESTRUNE_PROGRAM, {"-test"}, "out.txt", true);
    const std::string out = ktest::ReadBytes("out.txt");
    EXPECT_EQ(0, rc) << out;
    EXPECT_TRUE(Contains(out, "Suite \"QVLib\"")) << out;
    EXPECT_TRUE(Contains(out, "Suite \"Game\"")) << out;
    EXPECT_TRUE(Contains(out, "Test \"Grammar\"")) << out;
    EXPECT_TRUE(Contains(out, "All Suites Total:")) << out;
    EXPECT_FALSE(Contains(out, "Displaying menu.")) << out;
    EXPECT_EQ("SAVEGAME", ktest::ReadBytes("Save/autosave.sav"));
}

// The game of the screen tests: a second client answers boxes whose loop holds the test's thread.
class CBoxWatchingGame : public ktest::CFrameCounting<CGame> {
public:
    // On a second client: once a box has been drawn a few frames, a tap of the key.
    void TapInBox(ktest::CXClient& client, KeySym key)
    {
        if (!ktest::PollUntil([this] { return BoxShown(); }))
            return;
        ktest::AwaitFrames(FrameCount());
        m_bTapped = true;
        client.tapKey(key);
        XFlush(client.display());
    }

    std::atomic<bool> m_bTapped{false}; // set just before the tap
};

// The game object in this process, with its window under Xvfb and real input.
class CGameScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
    }
    void TearDown() override
    {
        if (m_game) {
            // The end of the game as the outermost loop makes it.
            m_game->Exit();
            bool quit = false;
            for (int i = 0; i < 100 && !quit; ++i)
                m_game->TheLoop(&quit);
            EXPECT_TRUE(quit);
            Game = nullptr;
        }
    }

    void Start(std::vector<qvstring> args = {L"kestrune"})
    {
        // A test that answers a box of start-up makes the game before.
        if (!m_game)
            m_game = new CBoxWatchingGame;
        Game = m_game;
        bool quit = false;
        int exitCode = 0;
        m_game->ParseCmdLine(args, quit, exitCode);
        ASSERT_FALSE(quit);
        m_game->Init();
        m_device = m_game->GetDevice();
        m_env = m_device->getGUIEnvironment();
        ktest::PollUntil(
            [&] {
                m_device->run();
                m_window = m_client.findWindow("Kestrune");
                return m_window != 0;
            },
            std::chrono::milliseconds(10));
        ASSERT_NE(0u, m_window);
        m_client.windowOrigin(m_window, m_originX, m_originY);
        Pump(100);
    }

    // The device's events for ms milliseconds, and at least a few times: the input sent before
    // (each XTest request is synchronous) is then handled however slow the machine.
    void Pump(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (int runs = 0; runs < 3 || std::chrono::steady_clock::now() < end; ++runs) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Draws a forced frame, reads it back and saves it under the build's screenshots.
    eng::video::IImage* Shot(const char* name)
    {
        m_device->run();
        m_game->DrawAll(true);
        eng::video::IImage* shot = m_device->getVideoDriver()->createScreenShot();
        if (shot) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            m_device->getVideoDriver()->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
        }
        return shot;
    }

    void PointAt(int x, int y)
    {
        m_client.movePointer(m_originX + x, m_originY + y);
        Pump(50);
    }

    int CountIds(eng::gui::IGUIElement* element, int id)
    {
        int count = element->getID() == id ? 1 : 0;
        for (auto* node = element->getChildren().getFirst(); node; node = node->next)
            count += CountIds(node->element, id);
        return count;
    }

    ContentDir m_content;
    ktest::CXClient m_client;
    CBoxWatchingGame* m_game = nullptr;
    eng::IEngineDevice* m_device = nullptr;
    eng::gui::IGUIEnvironment* m_env = nullptr;
    Window m_window = 0;
    int m_originX = 0;
    int m_originY = 0;
};

bool Near(SColor c, int r, int g, int b)
{
    return std::abs(static_cast<int>(c.getRed()) - r) < 12 && std::abs(static_cast<int>(c.getGreen()) - g) < 12 &&
           std::abs(static_cast<int>(c.getBlue()) - b) < 12;
}

TEST_F(CGameScreenTest, MainMenuShowsItsPicturesButtonsAndNotice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(33u, m_game->GetFrameInterval());
    eng::gui::IGUIElement* root = m_env->getRootGUIElement();
    for (int id : {73, 74, 75, 76, 77, 78, 1036, 1037, 16006})
        EXPECT_EQ(1, CountIds(root, id)) << id;
    EXPECT_EQ(8, CountIds(root, 666));
    for (int id : {1036, 1037}) {
        ASSERT_NE(nullptr, root->getElementFromId(id, true));
        EXPECT_FALSE(root->getElementFromId(id, true)->isVisible()) << id;
    }
    // Six menu tips, eight HUD tips, four quick-spell areas.
    EXPECT_EQ(18u, m_game->GetToolTips().size());
    eng::gui::CGUIToolTip* second = m_game->FindToolTip(66);
    ASSERT_NE(nullptr, second);
    eng::core::rect<int> area;
    second->GetActivationRect(area);
    EXPECT_EQ(691, area.upperLeft.x);
    EXPECT_EQ(378, area.upperLeft.y);
    m_game->RemoveToolTip(999);
    EXPECT_EQ(18u, m_game->GetToolTips().size());

    PointAt(790, 10);
    eng::video::IImage* shot = Shot("game_main_menu");
    ASSERT_NE(nullptr, shot);
    EXPECT_TRUE(Near(shot->getPixel(20, 20), 0x30, 0x70, 0x30));
    EXPECT_TRUE(Near(shot->getPixel(300, 500), 0x30, 0x70, 0x30));
    // logo.bmp at (700, 560), 88 x 31.
    EXPECT_TRUE(Near(shot->getPixel(701, 561), 0xC0, 0x20, 0x20));
    EXPECT_TRUE(Near(shot->getPixel(787, 590), 0xC0, 0x20, 0x20));
    EXPECT_TRUE(Near(shot->getPixel(699, 561), 0x30, 0x70, 0x30));
    EXPECT_TRUE(Near(shot->getPixel(701, 558), 0x30, 0x70, 0x30));
    // The six buttons at x 540, 100 x 30, from y 200 in steps of 40: no menu colour inside.
    for (int top = 200; top <= 400; top += 40) {
        SCOPED_TRACE(top);
        EXPECT_FALSE(Near(shot->getPixel(590, top + 15), 0x30, 0x70, 0x30));
        EXPECT_TRUE(Near(shot->getPixel(535, top + 15), 0x30, 0x70, 0x30));
        EXPECT_TRUE(Near(shot->getPixel(645, top + 15), 0x30, 0x70, 0x30));
    }
    EXPECT_TRUE(Near(shot->getPixel(590, 235), 0x30, 0x70, 0x30));
    // The notice: black text from (450, 570), nothing black left of it.
    int black = 0;
    for (int y = 570; y < 600; ++y)
        for (int x = 450; x < 700; ++x)
            black += Near(shot->getPixel(x, y), 0, 0, 0) ? 1 : 0;
    EXPECT_GT(black, 20);
    int blackLeft = 0;
    for (int y = 570; y < 600; ++y)
        for (int x = 300; x < 449; ++x)
            blackLeft += Near(shot->getPixel(x, y), 0, 0, 0) ? 1 : 0;
    EXPECT_EQ(0, blackLeft);
    shot->drop();
}

TEST_F(CGameScreenTest, EachMenuButtonShowsItsToolTipAfterTheRest)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int tops[6] = {200, 240, 280, 320, 360, 400};
    // The first frame makes the glyph textures and the GL driver's state: drawn here, it does not
    // stretch the first early shot past the tip's second of rest.
    m_game->DrawAll(true);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(tops[i]);
        const int x = 560;
        const int y = tops[i] + 20;
        const auto pointed = std::chrono::steady_clock::now();
        PointAt(x, y);
        eng::video::IImage* early = Shot((std::string("game_menu_tip_early_") + std::to_string(i)).c_str());
        // The pointer has rested at most this long when the early frame looked at the clock.
        const auto restedAtMost = std::chrono::steady_clock::now() - pointed;
        Pump(1150);
        eng::video::IImage* late = Shot((std::string("game_menu_tip_") + std::to_string(i)).c_str());
        ASSERT_NE(nullptr, early);
        ASSERT_NE(nullptr, late);
        // The tip's box lies 15 pixels right of the pointer and above it, blue over the menu.
        int blueEarly = 0;
        int blueLate = 0;
        for (int py = y - 14; py < y - 1; ++py)
            for (int px = x + 14; px < x + 40; ++px) {
                const SColor e = early->getPixel(px, py);
                const SColor l = late->getPixel(px, py);
                blueEarly += (e.getBlue() > e.getRed() + 80 && e.getBlue() > e.getGreen() + 40) ? 1 : 0;
                blueLate += (l.getBlue() > l.getRed() + 80 && l.getBlue() > l.getGreen() + 40) ? 1 : 0;
            }
        // On a machine too loaded to draw within the second, the early frame says nothing.
        if (restedAtMost < std::chrono::milliseconds(1000)) {
            EXPECT_EQ(0, blueEarly);
        }
        EXPECT_GT(blueLate, 100);
        early->drop();
        late->drop();
    }
}

TEST_F(CGameScreenTest, CreditsAreLeftByAKeyAndExitEndsTheGame)
{
    ASSERT_TRUE(ktest::WriteBytes("Save/autosave.sav", "SAVEGAME"));
    // The autosave question runs its box inside start-up: a second client answers No (Escape)
    // once the window is up.
    m_game = new CBoxWatchingGame;
    std::thread answer([game = m_game] {
        ktest::CXClient client;
        Window window = 0;
        if (!ktest::PollUntil([&] { return (window = client.findWindow("Kestrune")) != 0; },
                              std::chrono::milliseconds(10)))
            return;
        int x = 0;
        int y = 0;
        client.windowOrigin(window, x, y);
        client.movePointer(x + 100, y + 100);
        game->TapInBox(client, XK_Escape);
    });
    Start();
    answer.join();
    ASSERT_TRUE(m_game->m_bTapped);
    ASSERT_NE(nullptr, m_game->GetDevice());
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    PointAt(590, 375);
    m_client.button(1, true);
    Pump(30);
    m_client.button(1, false);
    Pump(100);
    EXPECT_EQ(GS_CREDITS, m_game->GetGameState());
    eng::video::IImage* shot = Shot("game_credits");
    ASSERT_NE(nullptr, shot);
    EXPECT_TRUE(Near(shot->getPixel(20, 20), 0, 0, 0));
    shot->drop();
    m_client.tapKey(XK_space);
    Pump(100);
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());

    PointAt(590, 415);
    m_client.button(1, true);
    Pump(30);
    m_client.button(1, false);
    Pump(100);
    EXPECT_EQ(GS_EXITING, m_game->GetGameState());
    bool quit = false;
    m_game->TheLoop(&quit);
    EXPECT_TRUE(quit);
    m_game = nullptr;
    Game = nullptr;
    EXPECT_FALSE(qv::FileExists(L"Save/autosave.sav"));
}

// While playing, every key goes to the current location's pending question: Escape and other keys
// are swallowed, N closes it, the yes key of the string table leaves the game.
TEST_F(CGameScreenTest, KeysWhilePlayingGoToThePendingQuestion)
{
    Start();
    ASSERT_EQ(GS_MAINMENU, m_game->GetGameState());
    CLoc loc;
    loc.CreateLoc(L"field", 30, 20, 0, 0);
    struct Detach {
        CGame* game;
        ~Detach() { game->m_pCurLoc = nullptr; }
    } detach{m_game};
    m_game->ChangeState(GS_PLAYING);
    m_game->m_pCurLoc = &loc;
    loc.PointDirection(PD_QUIT_YN, nullptr);
    ASSERT_NE(nullptr, loc.m_pDirection);

    for (KeySym key : {KeySym(XK_Escape), KeySym(XK_q), KeySym(XK_Left)}) {
        m_client.tapKey(key);
        Pump(80);
        EXPECT_NE(nullptr, loc.m_pDirection) << key;
    }
    m_client.tapKey(XK_n);
    Pump(80);
    EXPECT_EQ(nullptr, loc.m_pDirection);
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());

    loc.PointDirection(PD_QUIT_YN, nullptr);
    const unsigned yes = m_game->GetYesKeyID();
    ASSERT_GE(yes, unsigned('A'));
    ASSERT_LE(yes, unsigned('Z'));
    m_client.tapKey(static_cast<KeySym>(XK_a + (yes - 'A')));
    Pump(80);
    EXPECT_EQ(GS_EXITING, m_game->GetGameState());
    EXPECT_EQ(nullptr, loc.m_pDirection);
}

// The bytes of text as error.log stores it: 32-bit little-endian characters.
std::string Utf32(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        out += std::string(3, '\0');
    }
    return out;
}

TEST_F(CGameScreenTest, AnErrorShowsABoxAndLeavesAnEntryInErrorLog)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    PointAt(100, 100);
    std::thread enter([game = m_game] {
        ktest::CXClient client;
        game->TapInBox(client, XK_Return);
    });
    qv::CException error(L"Broken table for the test", 12, L"CGameTest", L"Run", true);
    error.Handle();
    // The box held the thread until it was answered.
    EXPECT_TRUE(m_game->m_bTapped);
    enter.join();
    const std::string log = ktest::ReadBytes("error.log");
    EXPECT_NE(std::string::npos, log.find(Utf32("Broken table for the test")));
    EXPECT_NE(std::string::npos, log.find(Utf32("*** Session started: ")));
    EXPECT_NE(std::string::npos, log.find(Utf32("*** Session closed.")));
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
}

TEST_F(CGameProgramTest, AMissingFontSaysWhatToDoAndEndsWithCodeTwo)
{
    // The font hidden from every place the program looks: none in the working folder, no
    // KESTRUNE_FONT_PATH, shared-data directories without wine/fonts/ and a fontconfig that knows
    // no fonts at all.
    ASSERT_TRUE(ktest::WriteBytes("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n"));
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    const std::string here = cwd;
    ktest::CScopedEnv fontPath("KESTRUNE_FONT_PATH", nullptr);
    ktest::CScopedEnv dataDirs("XDG_DATA_DIRS", here.c_str());
    ktest::CScopedEnv fontconfig("FONTCONFIG_FILE", (here + "/fonts.conf").c_str());
    ktest::CScopedEnv home("HOME", here.c_str());
    ktest::CProgramSession program(m_client, {}, "out.txt");

    const char* text = "Font \"tahoma\" (tahoma.ttf) not found. Debian's package fonts-wine ships it: "
                       "apt-get install fonts-wine";
    ASSERT_NO_FATAL_FAILURE(AnswerFontBox(program, text));
    EXPECT_EQ(2, program.Wait());

    const std::string out = ktest::ReadBytes("out.txt");
    EXPECT_FALSE(Contains(out, "Initializing GUI skin...")) << out;
    const std::string log = ktest::ReadBytes("error.log");
    for (const std::string& part : {std::string("Details: ") + text, std::string("Source file: CGame.cpp"),
                                    std::string("Function: CGame::Init"), std::string("Line: ")})
        EXPECT_NE(std::string::npos, log.find(Utf32(part))) << part;
}

// A damaged tahoma.ttf (cut short, or not a font at all) is named on the console and skipped, the
// search going on; when the only copies found are damaged, the box names them instead of calling
// the font missing.
TEST_F(CGameProgramTest, ADamagedFontIsNamedOnTheConsoleAndInTheBox)
{
    const std::string sound = ktest::ReadBytes(ktest::TahomaDir() + "/tahoma.ttf");
    ASSERT_GT(sound.size(), 4096u) << "tahoma.ttf not found (install fonts-wine or set KESTRUNE_FONT_PATH)";
    ASSERT_TRUE(ktest::WriteBytes("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n"));
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    char* resolved = realpath(cwd, nullptr);
    ASSERT_NE(nullptr, resolved);
    const std::string here = resolved;
    std::free(resolved);
    ASSERT_EQ(0, mkdir("broken", 0755));
    ASSERT_EQ(0, mkdir("sound", 0755));
    ASSERT_TRUE(ktest::WriteBytes("tahoma.ttf", "This is no font file.\n"));
    ASSERT_TRUE(ktest::WriteBytes("broken/tahoma.ttf", sound.substr(0, sound.size() / 64)));
    ASSERT_TRUE(ktest::WriteBytes("sound/tahoma.ttf", sound));
    ktest::CScopedEnv dataDirs("XDG_DATA_DIRS", here.c_str());
    ktest::CScopedEnv fontconfig("FONTCONFIG_FILE", (here + "/fonts.conf").c_str());
    ktest::CScopedEnv home("HOME", here.c_str());
    const std::string working = here + "/tahoma.ttf", cut = here + "/broken/tahoma.ttf";
    const auto told = [](const std::string& file) { return "TrueType font file damaged, skipped: " + file; };

    {
        SCOPED_TRACE("a sound copy after a damaged one");
        ktest::CScopedEnv fontPath("KESTRUNE_FONT_PATH", (here + "/sound").c_str());
        const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, {}, "out.txt", true);
        const Window window = WaitForWindow(run);
        ASSERT_NE(0u, window) << ktest::ReadBytes("out.txt");
        m_client.sendDeleteRequest(window);
        EXPECT_EQ(0, ktest::WaitProgram(run));
        const std::string out = ktest::ReadBytes("out.txt");
        // Told once, though each of the three sizes meets it.
        EXPECT_EQ(1u, Count(out, told(working))) << out;
        EXPECT_FALSE(Contains(out, "Could not load TrueType font")) << out;
    }
    {
        SCOPED_TRACE("damaged copies only");
        std::remove("error.log");
        ktest::CScopedEnv fontPath("KESTRUNE_FONT_PATH", (here + "/nowhere:" + here + "/broken").c_str());
        ktest::CProgramSession program(m_client, {}, "out.txt");
        const std::string text = "Font \"tahoma\" (tahoma.ttf): the copies found are damaged: " + working + ", " + cut +
                                 ". Replace them with a sound copy; Debian's package fonts-wine ships one: "
                                 "apt-get install --reinstall fonts-wine";
        ASSERT_NO_FATAL_FAILURE(AnswerFontBox(program, text));
        EXPECT_EQ(2, program.Wait());
        const std::string out = ktest::ReadBytes("out.txt");
        EXPECT_EQ(1u, Count(out, told(working))) << out;
        EXPECT_EQ(1u, Count(out, told(cut))) << out;
        EXPECT_FALSE(Contains(out, "not found")) << out;
        const std::string log = ktest::ReadBytes("error.log");
        EXPECT_NE(std::string::npos, log.find(Utf32("Details: " + text)));
    }
}

TEST_F(CGameScreenTest, EachBreakEndsExactlyOneNestedLoop)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CGame::BreakMainGameLoop();
    CGame::BreakMainGameLoop();
    // Two pending breaks: two nested runs return, each taking one; a third would run on.
    const auto before = std::chrono::steady_clock::now();
    CGame::ExecuteMainGameLoop();
    CGame::ExecuteMainGameLoop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, ktest::HungAfter);
    // A break pending in the outermost loop returns it without ending the game.
    m_game->BreakTheLoop();
    bool quit = false;
    m_game->TheLoop(&quit);
    EXPECT_FALSE(quit);
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
}

TEST_F(CGameScreenTest, ScriptLanguageLendsOnlyItsSkillNames)
{
    ContentDir::SetConfig("lang_script", "\"pl\"");
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<qvstring>& skills = m_game->GetScriptSkillNames();
    ASSERT_EQ(27u, skills.size());
    CStringResource polish;
    polish.LoadFile(L"Data/strings.pl.txt", nullptr);
    CStringResource english;
    english.LoadFile(L"Data/strings.en.txt", nullptr);
    EXPECT_EQ(polish.GetString(L"STR_OTHER_SKILL_SIDEARMS"), skills[0]);
    EXPECT_EQ(english.GetString(L"STR_OTHER_SKILL_SIDEARMS"), m_game->m_Strings.GetString(L"STR_OTHER_SKILL_SIDEARMS"));
    EXPECT_EQ(english.GetString(L"STR_MENU_NEWGAME"), m_game->m_Strings.GetString(L"STR_MENU_NEWGAME"));
    EXPECT_NE(skills[0], m_game->m_Strings.GetString(L"STR_OTHER_SKILL_SIDEARMS"));
}

TEST_F(CGameScreenTest, FpsLimitsOutsideTheRangeFallBack)
{
    struct TRow {
        const char* value;
        unsigned interval;
    };
    const TRow rows[] = {{"0", 33}, {"60", 16}, {"1", 1000}, {"1000", 1}, {"5000", 33}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.value);
        ContentDir::SetConfig("fps_limit", row.value);
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(row.interval, m_game->GetFrameInterval());
        TearDown();
        m_game = nullptr;
        m_window = 0;
    }
}

// Pictures missing from "Graphics/": the game goes on (black ground, no menu picture, no log
// icon), and each one is named on the console and in "error.log".
TEST_F(CGameProgramTest, MissingPicturesAreNamedOnTheConsoleAndInTheErrorLog)
{
    const char* const missing[] = {"Graphics/terrain.bmp", "Graphics/menu.bmp", "Graphics/logicon1.bmp"};
    for (const char* file : missing)
        ASSERT_EQ(0, std::remove(file)) << file;
    ContentDir::SetConfig("fps_limit", "0");
    const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, {}, "out.txt", true);
    const Window window = WaitForWindow(run);
    ASSERT_NE(0u, window) << ktest::ReadBytes("out.txt");
    m_client.sendDeleteRequest(window);
    EXPECT_EQ(0, ktest::WaitProgram(run));
    const std::string out = ktest::ReadBytes("out.txt");
    const std::string log = ktest::ReadBytes("error.log");
    for (const char* file : missing) {
        const std::string line = std::string("Warning: the picture ") + file + " is missing or cannot be read";
        EXPECT_TRUE(Contains(out, line)) << line << "\n" << out;
        // Stamped with the time of day, which two blanks part from the text.
        EXPECT_TRUE(Contains(log, Utf32("  " + line))) << line;
    }
}

// A damaged save on the command line ends the program with the error box and exit code 2; the box
// and "error.log" name the save, not the location record inside it that was cut.
TEST_F(CGameProgramTest, ADamagedSaveOnTheCommandLineIsNamedInTheErrorLog)
{
    const std::string good = ktest::ReadBytes(KESTRUNE_CONTENT_DIR "/../tests/fuzz/corpus/save/played.sav");
    ASSERT_GT(good.size(), 1000u);
    ASSERT_TRUE(ktest::WriteBytes("Save/Bad.sav", good.substr(0, good.size() / 2)));
    ContentDir::SetConfig("fps_limit", "0");
    ktest::CProgramSession program(m_client, {"Bad.sav"}, "out.txt");
    ASSERT_TRUE(program.Window()) << program.Out();
    // Enter, each once the program has drawn the frame before, until the box has taken one.
    ktest::PollUntil([&] {
        if (!program.Running())
            return true;
        program.Tap(XK_Return);
        return false;
    });
    EXPECT_EQ(2, program.Wait()) << program.Out();
    const std::string log = ktest::ReadBytes("error.log");
    EXPECT_TRUE(Contains(log, Utf32("Invalid file content (Save/Bad.sav)"))) << ktest::ReadBytes("out.txt");
    EXPECT_FALSE(Contains(log, Utf32("(Data/Locations/")));
}

} // namespace
