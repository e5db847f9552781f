// Where the shell hands over from one part to the next, tried through the real program kestrune in
// a scratch copy of the content: script errors during play reach the player (console, error.log,
// the game's box, exit code 1), the command-line script tool runs with the game as its context and
// ends with code 1 for a script that fails, a save asks before it replaces a file the game being
// played did not load or write, a save that cannot be loaded shows its box at once and says why,
// a location too large for one-location play is refused by name, a nameless hero is the Wanderer,
// what the command line and the validator set up does not leak into the next game, and New Game
// starts with no game.ini, with the one "-writecfg" writes and in both languages. Keys, clicks and
// window-manager requests come through XTest and the X server under Xvfb.

#include <gtest/gtest.h>

#include "QVLib/FileNames.h"
#include "common/Bytes.h"
#include "common/GameWindowFixture.h"
#include "common/ProgramRun.h"
#include "common/ProgramSession.h"
#include "common/ScratchDir.h"

#include "QVLib/FileNames.h"
#include "windows/CLoadGame.h"
#include "world/CLoc.h"

#include "common/XTestDisplay.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// "error.log" holds wide characters; its ASCII text is what the tests look for.
std::string ErrorLogText()
{
    std::string text;
    for (char c : ktest::ReadBytes("error.log"))
        if (c != '\0')
            text += c;
    return text;
}

// The entries of "error.log" (each written as FF FE and 32-bit little-endian characters), their
// ASCII text without the line end.
std::vector<std::string> ErrorLogEntries()
{
    const std::string bytes = ktest::ReadBytes("error.log");
    std::vector<std::string> entries;
    for (size_t at = bytes.find("\xFF\xFE"); at != std::string::npos;) {
        const size_t next = bytes.find("\xFF\xFE", at + 2);
        const std::string record = bytes.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        std::string text;
        for (size_t i = 0; i + 4 <= record.size(); i += 4)
            text += record[i];
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        entries.push_back(text);
        at = next;
    }
    return entries;
}

// Every entry of "error.log" but the session lines begins with the time of day ("h:mm:ss  ").
void ExpectStampedEntries()
{
    const std::vector<std::string> entries = ErrorLogEntries();
    EXPECT_FALSE(entries.empty());
    for (const std::string& entry : entries) {
        if (entry.rfind("*** Session ", 0) == 0)
            continue;
        EXPECT_TRUE(std::regex_match(entry, std::regex("([01]?[0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9]  [\\s\\S]+"))) << entry;
    }
}

// Replaces the first occurrence of what in the file by with.
void Patch(const std::string& file, const std::string& what, const std::string& with)
{
    std::string text = ktest::ReadBytes(file);
    const size_t at = text.find(what);
    ASSERT_NE(std::string::npos, at) << what;
    text.replace(at, what.size(), with);
    ASSERT_TRUE(ktest::WriteBytes(file, text));
}

using ktest::CProgramSession;

class CGameSeamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(ktest::EnsureXDisplay(&reason)) << reason;
        ASSERT_TRUE(m_client.hasXTest());
        ASSERT_NO_FATAL_FAILURE(ktest::CopyContentHere());
    }

    ktest::ScratchDir m_dir;
    ktest::CXClient m_client;
};

// Every script error of a new game and of play: its file, line and message on the console and in
// error.log, the game's box while the window is up, and exit code 1 once the player closes the box.
TEST_F(CGameSeamsTest, ScriptErrorsInPlayReachThePlayerAndEndWithCodeOne)
{
    struct TRow {
        const char* name;
        const char* file;
        const char* what;
        const char* with;
        const char* where; // "file (line)" as the error names it
        const char* message;
    };
    const TRow rows[] = {
        {"AfterStart gives an unknown alias", "Data/Scripts/_onload.k", "  MsgLog(\"STR_Q_ARRIVAL\", 1)\n",
         "  MsgLog(\"STR_Q_ARRIVAL\", 1)\n  GiveItem(\"NoSuchAlias\")\n", "Data/Scripts/_onload.k (",
         "NoSuchAlias"},
        {"an NPC script that does not parse", "Data/Scripts/tull.k", "//", "for i = 1 to\n//",
         "Data/Scripts/tull.k (", "rror"},
        {"the start location's OnEnter", "Data/Scripts/Locations/odrenholm.k", "  return 0\n",
         "  GiveItem(\"NoSuchAlias\")\n  return 0\n", "Data/Scripts/Locations/odrenholm.k (", "NoSuchAlias"},
    };
    const std::string pristine = "pristine";
    ASSERT_EQ(0, std::system(("mkdir " + pristine + " && cp -r Data " + pristine + "/").c_str()));
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0, std::system(("rm -rf Data error.log && cp -r " + pristine + "/Data .").c_str()));
        ASSERT_NO_FATAL_FAILURE(Patch(row.file, row.what, row.with));
        // The error names the line of the inserted call.
        std::string where = row.where;
        const std::string patched = ktest::ReadBytes(row.file);
        const size_t call = patched.find("NoSuchAlias");
        if (call != std::string::npos)
            where += std::to_string(1 + std::count(patched.begin(), patched.begin() + call, '\n')) + ")";
        CProgramSession game(m_client, {"-new"}, "out.txt");
        // The console has the error while the box waits for the player.
        ASSERT_TRUE(game.WaitFor("Error in script file")) << game.Out();
        ASSERT_TRUE(game.Window());
        ktest::PollUntil([] { return Contains(ErrorLogText(), "Script error"); }, std::chrono::milliseconds(20));
        const std::string out = game.Out();
        EXPECT_TRUE(Contains(out, where)) << out;
        EXPECT_TRUE(Contains(out, row.message)) << out;
        EXPECT_FALSE(Contains(out, "Game started.")) << out;
        const std::string log = ErrorLogText();
        EXPECT_TRUE(Contains(log, std::string("Script error: ") + where)) << log;
        // The box stays until the player closes it: the program is still running frames later.
        game.Frames(10);
        EXPECT_TRUE(game.Running());
        game.Tap(XK_Return);
        EXPECT_EQ(1, game.Wait()) << game.Out();
    }
}

// The command-line tool runs with the game's tables: the checks the game makes at start-up are
// made here too, the shipped scripts that call built-ins run, and a built-in that needs the
// world or the hero fails as a script error. No "Parsing" line in a command-line run.
TEST_F(CGameSeamsTest, TheScriptToolRunsWithTheGame)
{
    struct TRow {
        const char* name;
        std::vector<std::string> args;
        int exitCode; // 1 for a script that does not parse or whose run fails
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/oneparts.k",
                                  "default\naction start {\n  text = \"only one\"\n  option \"bye\" end\n}\n"));
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/baditem.k", "item \"x\" \"No Such Thing\" 1 0 0\ndefault\n"
                                                            "action start {\n  text = \"a|b\"\n"
                                                            "  option \"bye|bye\" end\n}\n"));
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/hero.k", "var s = 0\ns = HeroGetStrength()\n"));
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/logtype.k", "MsgLog(\"STR_Q_ARRIVAL\", 4)\n"));
    const TRow rows[] = {
        {"too few language parts", {"oneparts.k"}, 1, {": error 0064: "}, {"Script OK.", "Parsing "}},
        {"an unknown item name", {"baditem.k"}, 1, {": error 0067: ", "No Such Thing"}, {"Script OK."}},
        {"a trade stock", {"-exec", "brisca_stock.k"}, 0, {"Execution terminated."},
         {"No game", ": error", "Parsing "}},
        {"a trigger", {"-exec", "barrow_rune.k"}, 1, {": error 0044: ", "no world", "Execution terminated."},
         {"No game"}},
        {"a hero built-in", {"-exec", "hero.k"}, 1, {": error 0044: ", "HeroGetStrength", "no hero"},
         {"No hero for"}},
        // A message type the log has no icon for is shown as it is.
        {"a log line of another type",
         {"-exec", "logtype.k"},
         0,
         {"Execution terminated."},
         {": error", "runtime error"}},
        {"a shipped conversation parses", {"brisca.k"}, 0, {"Script OK."}, {": error", "Parsing "}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const int rc = ktest::RunProgram(KESTRUNE_PROGRAM, row.args, "out.txt", false);
        const std::string out = ktest::ReadBytes("out.txt");
        EXPECT_EQ(row.exitCode, rc) << out;
        for (const std::string& p : row.present)
            EXPECT_TRUE(Contains(out, p)) << p << "\n" << out;
        for (const std::string& a : row.absent)
            EXPECT_FALSE(Contains(out, a)) << a << "\n" << out;
    }
}

// Two games in one folder, both heroes without a name of their own ("-new"): the second game's
// save asks before it replaces the first one's file; No keeps it, Yes replaces it, and from then
// on the file is the game's own. A game loaded from the file saves over it without a question.
TEST_F(CGameSeamsTest, ASaveAsksBeforeItReplacesAnotherGamesFile)
{
    const std::string file = "Save/Wanderer.sav";
    {
        CProgramSession first(m_client, {"-new"}, "first.txt");
        ASSERT_TRUE(first.WaitFor("Game started.")) << first.Out();
        ASSERT_TRUE(first.Window());
        first.Tap(XK_s, true);
        ASSERT_TRUE(first.WaitFor("Game saved successfully.")) << first.Out();
        // Its own file again: no question.
        first.Tap(XK_s, true);
        ASSERT_TRUE(first.WaitFor("Game saved successfully.", 2)) << first.Out();
        first.Close();
        EXPECT_EQ(0, first.Wait()) << first.Out();
    }
    // The other hero's file, marked so that a replacement shows.
    std::string saved = ktest::ReadBytes(file);
    ASSERT_GT(saved.size(), 19u);
    saved += "other hero";
    ASSERT_TRUE(ktest::WriteBytes(file, saved));
    {
        CProgramSession second(m_client, {"-new"}, "second.txt");
        ASSERT_TRUE(second.WaitFor("Game started.")) << second.Out();
        ASSERT_TRUE(second.Window());
        second.Tap(XK_s, true);
        second.Tap(XK_Escape);
        ASSERT_TRUE(second.WaitFor("Save cancelled")) << second.Out();
        EXPECT_EQ(saved, ktest::ReadBytes(file));
        EXPECT_FALSE(Contains(second.Out(), "Game saved successfully.")) << second.Out();
        second.Tap(XK_s, true);
        second.Tap(XK_Return);
        ASSERT_TRUE(second.WaitFor("Game saved successfully.")) << second.Out();
        EXPECT_NE(saved, ktest::ReadBytes(file));
        second.Tap(XK_s, true);
        ASSERT_TRUE(second.WaitFor("Game saved successfully.", 2)) << second.Out();
        EXPECT_EQ(1u, ktest::Occurrences(second.Out(), "Save cancelled")) << second.Out();
        second.Close();
        EXPECT_EQ(0, second.Wait()) << second.Out();
    }
    {
        CProgramSession loaded(m_client, {"Wanderer.sav"}, "third.txt");
        ASSERT_TRUE(loaded.WaitFor("Game loaded successfully.")) << loaded.Out();
        ASSERT_TRUE(loaded.Window());
        loaded.Tap(XK_s, true);
        ASSERT_TRUE(loaded.WaitFor("Game saved successfully.")) << loaded.Out();
        EXPECT_FALSE(Contains(loaded.Out(), "Save cancelled")) << loaded.Out();
        loaded.Close();
        EXPECT_EQ(0, loaded.Wait()) << loaded.Out();
    }
}

// A save that cannot be written, under a file-size limit smaller than the save or into a "Save"
// that is a plain file: the program lives on, the old save stays as it was and no temporary file
// is left; the player reads that the game was not saved, and the console and "error.log" (time
// stamped) say which file and why.
TEST_F(CGameSeamsTest, ASaveThatCannotBeWrittenKeepsTheOldSaveAndSaysWhy)
{
    struct TRow {
        const char* name;
        std::vector<std::string> limit; // prlimit's options, empty for none
        bool folderIsAFile;
        const char* reason;
    };
    const TRow rows[] = {
        {"a file-size limit smaller than the save", {"--fsize=10000"}, false,
         "Error - Save/Wanderer.sav: The file could not be written: File too large."},
        {"a plain file named Save", {}, true,
         "Error - Save/Wanderer.sav: File cannot be open for write: Not a directory."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0, std::system("rm -rf Save error.log && mkdir Save"));
        // Another game's save, which the question lets this one replace.
        const std::string old = "SAVEGAME of another game";
        if (row.folderIsAFile) {
            ASSERT_EQ(0, std::system("rmdir Save"));
            ASSERT_TRUE(ktest::WriteBytes("Save", old));
        } else {
            ASSERT_TRUE(ktest::WriteBytes("Save/Wanderer.sav", old));
        }
        std::string program = KESTRUNE_PROGRAM;
        std::vector<std::string> args = {"-new"};
        if (!row.limit.empty()) {
            program = "/usr/bin/prlimit";
            args = row.limit;
            args.insert(args.end(), {"--", KESTRUNE_PROGRAM, "-new"});
        }
        CProgramSession game(m_client, program, args, "out.txt");
        ASSERT_TRUE(game.WaitFor("Game started.")) << game.Out();
        ASSERT_TRUE(game.Window());
        game.Tap(XK_s, true);
        // Yes to the question about the other game's file, whose box the handled key brought up.
        game.Tap(XK_Return);
        const char* const failed = "Error - file write error occurred, game not saved!";
        ASSERT_TRUE(game.WaitFor(row.reason)) << game.Out();
        const std::string out = game.Out();
        EXPECT_LT(out.find(failed), out.find(row.reason)) << out;
        EXPECT_FALSE(Contains(out, "Game saved successfully.")) << out;
        EXPECT_TRUE(game.Running());
        if (row.folderIsAFile) {
            EXPECT_EQ(old, ktest::ReadBytes("Save"));
        } else {
            EXPECT_EQ(old, ktest::ReadBytes("Save/Wanderer.sav"));
            std::vector<qvstring> left;
            ASSERT_TRUE(qv::ListDir(L"Save/", left, nullptr));
            EXPECT_EQ(std::vector<qvstring>{L"Wanderer.sav"}, left);
        }
        ktest::PollUntil([&] { return Contains(ErrorLogText(), row.reason); }, std::chrono::milliseconds(20));
        const std::vector<std::string> entries = ErrorLogEntries();
        const auto ends = [](const std::string& entry, const std::string& text) {
            return entry.size() >= text.size() && entry.compare(entry.size() - text.size(), text.size(), text) == 0;
        };
        const auto first = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) { return ends(e, failed); });
        ASSERT_NE(entries.end(), first) << ErrorLogText();
        ASSERT_NE(entries.end(), first + 1);
        EXPECT_TRUE(ends(first[1], row.reason)) << first[1];
        ExpectStampedEntries();
        game.Close();
        EXPECT_EQ(0, game.Wait()) << game.Out();
    }
}

// The validator's copies of the locations leave nothing in the game's NPC list: a new game after
// "-validate" starts and activates its NPCs.
TEST_F(CGameSeamsTest, ANewGameAfterTheValidatorStarts)
{
    // The chandler is looked up in the NPC list at once.
    ASSERT_NO_FATAL_FAILURE(Patch("Data/Scripts/_onload.k", "  MsgLog(\"STR_Q_ARRIVAL\", 1)\n",
                                  "  MsgLog(\"STR_Q_ARRIVAL\", 1)\n  NPCActivate(\"Brisca Fenwold\", \"kramarka\")\n"));
    CProgramSession game(m_client, {"-validate", "-nocreate"}, "out.txt");
    ASSERT_TRUE(game.WaitFor("Validator finished.")) << game.Out();
    ASSERT_TRUE(game.Window());
    // Its result box or window first; then N on the main menu.
    game.Tap(XK_Return);
    game.Tap(XK_n);
    ASSERT_TRUE(game.WaitFor("Game started.")) << game.Out();
    EXPECT_FALSE(Contains(game.Out(), "does not hold it")) << game.Out();
    game.Close();
    EXPECT_EQ(0, game.Wait()) << game.Out();
}

// New Game from the main menu with the hero creation offers, under every configuration a player
// meets: no game.ini (the defaults), the file "-writecfg" writes, the shipped one (English for the
// player, the scripts in Polish) and the shipped one switched to Polish. Each starts the game: the
// starting set is handed out and the start-up script runs to its end, with no error.
TEST_F(CGameSeamsTest, NewGameStartsUnderEveryConfiguration)
{
    struct TRow {
        const char* name;
        std::function<void()> configure;
    };
    const TRow rows[] = {
        {"no game.ini", [] { ASSERT_EQ(0, std::remove("Data/game.ini")); }},
        {"the file -writecfg writes",
         [] {
             ASSERT_EQ(0, ktest::RunProgram(KESTRUNE_PROGRAM, {"-writecfg"}, "cfg.txt", false));
             ASSERT_EQ(0, std::rename("game.ini", "Data/game.ini"));
         }},
        {"the shipped game.ini", [] {}},
        {"the shipped game.ini in Polish", [] { Patch("Data/game.ini", "lang = \"en\"", "lang = \"pl\""); }},
    };
    const std::string pristine = "pristine";
    ASSERT_EQ(0, std::system(("mkdir " + pristine + " && cp -r Data " + pristine + "/").c_str()));
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string reset = "rm -rf Data Save error.log && mkdir Save && cp -r " + pristine + "/Data .";
        ASSERT_EQ(0, std::system(reset.c_str()));
        ASSERT_NO_FATAL_FAILURE(row.configure());
        CProgramSession game(m_client, {}, "out.txt");
        ASSERT_TRUE(game.WaitFor("Displaying menu.")) << game.Out();
        ASSERT_TRUE(game.Window());
        game.Tap(XK_n);
        // The creation window's OK button, at (230, 370) of the window at (100, 100); clicked until
        // the window has taken it.
        for (int i = 0; i < 40 && !Contains(game.Out(), "Preparing a new game...") && game.Running(); ++i)
            game.Click(100 + 230 + 30, 100 + 370 + 10);
        ktest::PollUntil(
            [&] {
                const std::string out = game.Out();
                return !game.Running() || Contains(out, "Game started.") || Contains(out, "rror");
            },
            std::chrono::milliseconds(20));
        const std::string out = game.Out();
        EXPECT_TRUE(Contains(out, "Launching the OnLoad commands...")) << out;
        EXPECT_TRUE(Contains(out, "Game started.")) << out;
        EXPECT_FALSE(Contains(out, "rror")) << out;
        EXPECT_FALSE(qv::FileExists(L"error.log")) << ErrorLogText();
        game.Close();
        EXPECT_EQ(0, game.Wait()) << out;
    }
}

// Closing the window while the character is being created ends the program without building the
// world.
TEST_F(CGameSeamsTest, ClosingTheWindowDuringCreationBuildsNothing)
{
    CProgramSession game(m_client, {}, "out.txt");
    ASSERT_TRUE(game.WaitFor("Displaying menu.")) << game.Out();
    ASSERT_TRUE(game.Window());
    game.Tap(XK_n);
    game.Close();
    EXPECT_EQ(0, game.Wait()) << game.Out();
    const std::string out = game.Out();
    EXPECT_FALSE(Contains(out, "Preparing a new game...")) << out;
    EXPECT_FALSE(Contains(out, "Game started.")) << out;
}

// The files a save replaces unasked belong to the game being played: a new game that starts and a
// load that succeeds begin the list anew. Heroes without a name ("-nocreate" holds for every new
// game of the run) all save to "Wanderer.sav", so each game meets the file of the game before.
TEST_F(CGameSeamsTest, AGameReplacesOnlyItsOwnSavesUnasked)
{
    const std::string file = "Save/Wanderer.sav";
    // The save of a game one turn on, to be loaded later as "Other.sav".
    {
        CProgramSession first(m_client, {"-new"}, "first.txt");
        ASSERT_TRUE(first.WaitFor("Game started.")) << first.Out();
        ASSERT_TRUE(first.Window());
        first.Tap(XK_5);
        first.Tap(XK_s, true);
        ASSERT_TRUE(first.WaitFor("Game saved successfully.")) << first.Out();
        first.Close();
        EXPECT_EQ(0, first.Wait()) << first.Out();
    }
    ASSERT_EQ(0, std::rename(file.c_str(), "Save/Other.sav"));

    CProgramSession game(m_client, {"-nocreate"}, "out.txt");
    ASSERT_TRUE(game.WaitFor("Displaying menu.")) << game.Out();
    ASSERT_TRUE(game.Window());
    // A new game writes the file: no file was there.
    game.Tap(XK_n);
    ASSERT_TRUE(game.WaitFor("Game started.")) << game.Out();
    game.Tap(XK_s, true);
    ASSERT_TRUE(game.WaitFor("Game saved successfully.")) << game.Out();
    const std::string newGame = ktest::ReadBytes(file);
    ASSERT_GT(newGame.size(), 19u);

    // Q and Control+Y: the main menu; the load window loads "Other.sav" (its rows in the order
    // the folder lists them, the first selected).
    game.Tap(XK_q);
    game.Chord(XK_Control_L, XK_y);
    ASSERT_TRUE(game.WaitFor("Displaying menu.", 2)) << game.Out();
    const std::vector<std::wstring> rows = eng::gui::CLoadGame::ListSaves();
    const auto other = std::find(rows.begin(), rows.end(), L"Other.sav");
    ASSERT_NE(rows.end(), other);
    game.Click(590, 255);
    for (auto row = rows.begin(); row != other; ++row)
        game.Tap(XK_Down);
    game.Tap(XK_Return);
    ASSERT_TRUE(game.WaitFor("Game loaded successfully.")) << game.Out();
    // The loaded game did not load or write "Wanderer.sav": its save asks; No keeps the file.
    game.Tap(XK_s, true);
    game.Tap(XK_Escape);
    ASSERT_TRUE(game.WaitFor("Save cancelled")) << game.Out();
    EXPECT_EQ(newGame, ktest::ReadBytes(file));
    game.Tap(XK_s, true);
    game.Tap(XK_Return);
    ASSERT_TRUE(game.WaitFor("Game saved successfully.", 2)) << game.Out();
    const std::string loadedGame = ktest::ReadBytes(file);
    EXPECT_NE(newGame, loadedGame);

    // Back to the menu and a new game: the file the loaded game wrote is not the new game's.
    game.Tap(XK_q);
    game.Chord(XK_Control_L, XK_y);
    ASSERT_TRUE(game.WaitFor("Displaying menu.", 3)) << game.Out();
    game.Tap(XK_n);
    ASSERT_TRUE(game.WaitFor("Game started.", 2)) << game.Out();
    game.Tap(XK_s, true);
    game.Tap(XK_Escape);
    ASSERT_TRUE(game.WaitFor("Save cancelled", 2)) << game.Out();
    EXPECT_EQ(loadedGame, ktest::ReadBytes(file));
    game.Tap(XK_s, true);
    game.Tap(XK_Return);
    ASSERT_TRUE(game.WaitFor("Game saved successfully.", 3)) << game.Out();
    EXPECT_NE(loadedGame, ktest::ReadBytes(file));
    EXPECT_EQ(2u, ktest::Occurrences(game.Out(), "Save cancelled")) << game.Out();
    game.Close();
    EXPECT_EQ(0, game.Wait()) << game.Out();
}

// A save named on the command line that cannot be read: its box is drawn over the loading screen
// from the first frames, without a click (the loading screen itself is black with one white
// line); Enter answers it and the main menu follows. As root the program runs as "nobody" to
// meet a file it may not read: in a copy of the scratch folder and of the program under /tmp,
// since the program opens its pictures by absolute path, and the folders above the build tree
// (a clone in root's home) may be closed to other users.
TEST_F(CGameSeamsTest, AnUnreadableSaveOnTheCommandLineShowsItsBoxAtOnce)
{
    struct TRow {
        const char* name;
        bool unreadable; // else missing
    };
    const TRow rows[] = {{"a missing save", false}, {"a save the player may not read", true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove("Save/Wanderer.sav");
        std::string program = KESTRUNE_PROGRAM;
        std::vector<std::string> args = {"Wanderer.sav"};
        std::string probe = KESTRUNE_PROBE;
        std::unique_ptr<ktest::ScratchDir> shared;
        if (row.unreadable) {
            ASSERT_TRUE(ktest::WriteBytes("Save/Wanderer.sav", "SAVEGAME"));
            ASSERT_EQ(0, chmod("Save/Wanderer.sav", 0));
            if (geteuid() == 0) {
                const auto skip = [&](const std::string& why) {
                    std::cout << "[  SKIPPED ] " << row.name << ": " << why << "\n";
                };
                if (access("/usr/bin/setpriv", X_OK) != 0) {
                    skip("running as root without setpriv");
                    GTEST_SKIP();
                }
                if (access("/tmp", W_OK | X_OK) != 0) {
                    skip("no folder can be made under /tmp");
                    GTEST_SKIP();
                }
                const std::string scratch = m_dir.path();
                shared = std::make_unique<ktest::ScratchDir>("/tmp");
                // Everything else of the copy is the new user's to read and write.
                const std::string copy = "cp -r '" + scratch + "'/. . && cp '" + KESTRUNE_PROGRAM + "' kestrune && cp '" +
                                         KESTRUNE_PROBE +
                                         "' probe.so && chmod 0755 . && chmod -R a+rwX . && chmod 0 Save/Wanderer.sav";
                if (shared->path().empty() || std::system(copy.c_str()) != 0) {
                    skip("the copy under /tmp could not be made");
                    GTEST_SKIP();
                }
                program = "/usr/bin/setpriv";
                const std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
                std::string reach = program;
                for (const std::string& a : asNobody)
                    reach += " " + a;
                reach += " /bin/sh -c 'test -x ./kestrune && test -r probe.so && test -r Graphics/menu.bmp && test -w Save'";
                if (std::system(reach.c_str()) != 0) {
                    skip("the user nobody cannot reach " + shared->path());
                    GTEST_SKIP();
                }
                args = asNobody;
                args.push_back(shared->path() + "/kestrune");
                args.push_back("Wanderer.sav");
                probe = shared->path() + "/probe.so";
            }
        }
        CProgramSession game(m_client, program, args, "out.txt", probe);
        ASSERT_TRUE(game.WaitFor("Error - file containing saved game cannot be read!")) << game.Out();
        ASSERT_TRUE(game.Window());
        // The box's pixels: far more than the loading line's few hundred.
        long lit = 0;
        ktest::PollUntil(
            [&] {
                lit = game.CountPixels(0, 0, 800, 600, [](int r, int g, int b) { return r + g + b > 60; });
                return lit >= 8000;
            },
            std::chrono::milliseconds(100));
        EXPECT_GE(lit, 8000) << game.Out();
        EXPECT_FALSE(Contains(game.Out(), "Displaying menu.")) << game.Out();
        game.Tap(XK_Return);
        ASSERT_TRUE(game.WaitFor("Displaying menu.")) << game.Out();
        game.Close();
        EXPECT_EQ(0, game.Wait()) << game.Out();
    }
}

// A save the load window (or the question about the automatic save) cannot load: the box says
// only that the game could not be loaded; the console and "error.log" say why, naming the file.
TEST_F(CGameSeamsTest, AFailedLoadIsExplainedOnTheConsoleAndInTheErrorLog)
{
    const std::string played = ktest::ReadBytes(KESTRUNE_CONTENT_DIR "/../tests/fuzz/corpus/save/played.sav");
    ASSERT_GT(played.size(), 1000u);
    std::string old = played;
    old[10] = 4; // version 0.7.4
    struct TRow {
        const char* name;
        const char* file;
        std::string bytes;
        bool autosave; // answered Yes to the question at start-up, else chosen in the load window
        const char* reason;
    };
    const TRow rows[] = {
        {"a save cut short", "Save/Bad.sav", played.substr(0, played.size() / 2), false,
         "Error - the saved game could not be loaded: Invalid file content (Save/Bad.sav): invalid "},
        {"a save of another version", "Save/Old.sav", old, false,
         "Error - the saved game could not be loaded: Invalid file version (Save/Old.sav): incorrect version"},
        {"the automatic save cut short", "Save/autosave.sav", played.substr(0, 40), true,
         "Error - the saved game could not be loaded: Invalid file content (Save/autosave.sav): invalid "},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0, std::system("rm -f Save/* error.log"));
        ASSERT_TRUE(ktest::WriteBytes(row.file, row.bytes));
        CProgramSession game(m_client, {}, "out.txt");
        ASSERT_TRUE(game.WaitFor("Displaying menu.")) << game.Out();
        ASSERT_TRUE(game.Window());
        if (row.autosave) {
            // Yes to the question, once its box is up: it comes right after the line, and its
            // frames are the next ones.
            game.Frames();
        } else {
            game.Click(590, 255);
        }
        game.Tap(XK_Return);
        ASSERT_TRUE(game.WaitFor(row.reason)) << game.Out();
        ktest::PollUntil([&] { return Contains(ErrorLogText(), row.reason); }, std::chrono::milliseconds(20));
        EXPECT_TRUE(Contains(ErrorLogText(), row.reason)) << ErrorLogText();
        ExpectStampedEntries();
        // The box waits for the player; the window (or the main menu) stays.
        game.Frames(10);
        EXPECT_TRUE(game.Running());
        game.Tap(XK_Return);
        game.Tap(XK_Escape);
        // The file stays as it was (the automatic save goes with the end of the game).
        if (!row.autosave) {
            EXPECT_EQ(row.bytes, ktest::ReadBytes(row.file));
        }
        game.Close();
        EXPECT_EQ(0, game.Wait()) << game.Out();
    }
}

// A location file written by the game's own writer: width x height cells of open floor.
void WriteOpenMap(const std::wstring& name, uint16_t width, uint16_t height)
{
    CLoc loc;
    loc.CreateLoc(L"Arena", width, height, 0, 0);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            loc.m_ObjectMap.At(x, y) = NO_OBJECT;
            loc.m_TerrainMap.At(x, y) = 0;
        }
    loc.SaveToFile(L"Data/Locations/" + name, true);
}

// A location file on the command line plays in a world of 2 x 2 world cells, 40 x 30 cells: a
// larger location is refused with a message that names the file, its size and the largest that
// fits (console, "error.log", the box; exit code 2 once the box is answered). 40 x 30 plays.
TEST_F(CGameSeamsTest, ALocationTooLargeForOneLocationPlayIsRefusedByName)
{
    struct TRow {
        uint16_t width, height;
        bool plays;
    };
    const TRow rows[] = {{100, 75, false}, {41, 30, false}, {40, 31, false}, {40, 30, true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        std::remove("error.log");
        WriteOpenMap(L"arena.map", row.width, row.height);
        CProgramSession game(m_client, {"arena.map"}, "out.txt");
        if (row.plays) {
            ASSERT_TRUE(game.WaitFor("Game started.")) << game.Out();
            ASSERT_TRUE(game.Window());
            game.Close();
            EXPECT_EQ(0, game.Wait()) << game.Out();
            EXPECT_FALSE(Contains(ErrorLogText(), "Details:")) << ErrorLogText();
            continue;
        }
        const std::string message = "The location Data/Locations/arena.map is " + std::to_string(row.width) + " x " +
                                    std::to_string(row.height) +
                                    " cells: a game in one location takes a location of at most 40 x 30 cells.";
        ASSERT_TRUE(game.WaitFor(message)) << game.Out();
        ASSERT_TRUE(game.Window());
        ktest::PollUntil([&] { return Contains(ErrorLogText(), message); }, std::chrono::milliseconds(20));
        EXPECT_TRUE(Contains(ErrorLogText(), message)) << ErrorLogText();
        ExpectStampedEntries();
        // The box holds the program until it is answered.
        game.Frames(10);
        EXPECT_TRUE(game.Running());
        game.Tap(XK_Return);
        EXPECT_EQ(2, game.Wait()) << game.Out();
        EXPECT_FALSE(Contains(game.Out(), "Game started.")) << game.Out();
        EXPECT_FALSE(Contains(ErrorLogText(), "Invalid array subscript")) << ErrorLogText();
    }
}

// A hero without a name of his own ("-new") is the Wanderer on the HUD, the name his save has:
// the name field (664, 3, 100 x 13) shows white text.
TEST_F(CGameSeamsTest, ANamelessHeroShowsTheWandererOnTheHud)
{
    CProgramSession game(m_client, {"-new"}, "out.txt");
    ASSERT_TRUE(game.WaitFor("Game started.")) << game.Out();
    ASSERT_TRUE(game.Window());
    // The frame picture is dark there: without a name not one light pixel.
    const auto light = [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; };
    long lit = 0;
    ktest::PollUntil(
        [&] {
            lit = game.CountPixels(664, 3, 100, 13, light);
            return lit >= 60;
        },
        std::chrono::milliseconds(100));
    EXPECT_GE(lit, 60);
    game.Tap(XK_s, true);
    ASSERT_TRUE(game.WaitFor("Game saved successfully.")) << game.Out();
    EXPECT_TRUE(qv::FileExists(L"Save/Wanderer.sav"));
    game.Close();
    EXPECT_EQ(0, game.Wait()) << game.Out();
}

} // namespace
