// Saving and loading a game on the shipped world, in the real game window under Xvfb: the header,
// save -> load -> save giving the same bytes after turns played in several locations, the global
// variables kept, refused files of every kind (header, version, each truncation, damaged records)
// leaving the main menu with nothing loaded, failed writes keeping the old save, the player's
// files beside the save left alone, a child killed while it replaces the save, the load game window's listing,
// the brains run by a load, the battles saved and loaded, and a new game played across the world
// that saves, loads and saves the same bytes and repeats to the same file.

#include <gtest/gtest.h>

#include "QVLib/Files.h"
#include "QVLib/FileNames.h"
#include "QVLib/SafeFileWrite.h"
#include "QVLib/Serialization.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/gui/IGUIListBox.h"
#include "game/CLog.h"
#include "game/base/CTime.h"
#include "scripting/CGlobals.h"
#include "windows/CLoadGame.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/TimeSeed.h"

#include "common/ConsoleCapture.h"
#include "common/GameWindowFixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <signal.h>
#include <thread>

namespace {

std::string ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The offset of the first byte in which the two differ, or -1 when they are the same.
long FirstDifference(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

void WriteBytes(const char* path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A global declarations script for a content tree without one: the variable changed during play.
const char* const GlobalScript = "var SealQuest = 0\n";

class CGameSaveTest : public ktest::CGameWindowFixture<ktest::CFrameCounting<CGame>> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<ktest::CFrameCounting<CGame>>::SetUp();
        if (HasFatalFailure())
            return;
        if (access("Data/Scripts/_global.k", R_OK) != 0) {
            std::ofstream out("Data/Scripts/_global.k");
            out << GlobalScript;
        }
        TheGlobals.Reload(L"Data/Scripts/_global.k", false);
    }

    void TearDown() override
    {
        FixTimeSeed(false, 0);
        ktest::CGameWindowFixture<ktest::CFrameCounting<CGame>>::TearDown();
    }

    // A game on the shipped world, the hero in Odrenholm.
    void StartGame(const wchar_t* name)
    {
        m_game->m_pWorld = new CWorld;
        m_game->m_pWorld->Load(m_game->m_Config.GetValue(L"world").ConvertToString(), false);
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        hero.m_Name = name;
        CTime::Reset(1000);
        EnterFile(L"odrenholm.map", 20, 9);
        m_game->ChangeState(GS_PLAYING);
        CGameTestAccess::SetReady(*m_game, true);
    }

    void EnterFile(const wchar_t* file, uint16_t x, uint16_t y)
    {
        qv::CPoint cell;
        ASSERT_TRUE(m_game->m_pWorld->FindLoc(file, cell, FLT_FILENAME)) << "no cell for the file";
        const qvstring uid = m_game->m_pWorld->m_Cells.At(uint16_t(cell.x), uint16_t(cell.y)).m_UID;
        bool entered = false;
        m_game->m_pWorld->Enter(uid, entered, x, y);
        ASSERT_TRUE(entered);
        ASSERT_NE(nullptr, m_game->m_pCurLoc);
    }

    void Turns(int n)
    {
        // The hero is kept alive: the barrow's creatures fight him.
        for (int i = 0; i < n; ++i) {
            m_game->m_pHero->m_HP = 5000;
            m_game->m_pHero->Rest(REST_TURN);
        }
    }

    // A new game on the shipped world without character creation, as "-nocreate" starts it, from
    // the seeded random source (the hero's resistances are drawn before New seeds it again).
    void NewGame()
    {
        CGameTestAccess::SetNoCreate(*m_game, true);
        m_game->ChangeState(GS_MAINMENU);
        m_game->Randomize();
        // The generated levels take their seed from the clock: the same one every time here.
        FixTimeSeed(true, 4242);
        m_game->New();
        ASSERT_EQ(GS_PLAYING, m_game->GetGameState());
        ASSERT_NE(nullptr, m_game->m_pCurLoc);
        ASSERT_EQ(L"Odrenholm", m_game->m_pCurLoc->m_Name);
    }

    // One step of the hero (a turn when he moves or bumps), kept alive like Turns.
    void Walk(EHeading heading)
    {
        m_game->m_pHero->m_HP = 5000;
        m_game->m_pHero->Move(heading, false, false);
    }

    // The new game played across the world: from the start cell along Odrenholm's main street out
    // of the west gate into the Cressel Downs (a row further north while the Downs' edge is
    // overgrown), turns there among the encounter, back into the town, then the barrow and down
    // its staircase into the first level of Drownroot Delve, with turns in each.
    void PlayAcrossTheWorld()
    {
        NewGame();
        if (HasFatalFailure())
            return;
        CLoc* town = m_game->m_pCurLoc;
        Turns(40);
        Walk(HEAD_SW);
        Walk(HEAD_SW);
        for (int i = 0; i < 18; ++i)
            Walk(HEAD_W);
        ASSERT_EQ(0, m_game->m_pHero->m_PosX) << "at the west gate";
        for (int tries = 0; tries < 6 && m_game->m_pCurLoc == town; ++tries) {
            Walk(HEAD_W);
            if (m_game->m_pCurLoc == town)
                Walk(HEAD_N);
        }
        ASSERT_NE(town, m_game->m_pCurLoc);
        ASSERT_EQ(L"Cressel Downs", m_game->m_pCurLoc->m_Name);
        Turns(120);
        CLoc* downs = m_game->m_pCurLoc;
        for (int tries = 0; tries < 6 && m_game->m_pCurLoc == downs; ++tries)
            Walk(HEAD_E);
        ASSERT_EQ(town, m_game->m_pCurLoc);
        Turns(40);
        EnterFile(L"barrow.map", 10, 7);
        ASSERT_EQ(L"barrow.map", m_game->m_pCurLoc->m_FileName);
        Turns(60);
        CLoc* barrow = m_game->m_pCurLoc;
        m_game->UseStairs(18, 35, 168);
        ASSERT_NE(barrow, m_game->m_pCurLoc) << "down the barrow's staircase";
        Turns(60);
    }

    std::string DefaultSavePath() const
    {
        return "Save/" + qv::UnicodeToStr(m_game->m_Strings.GetString(L"STR_GAME_DEFAULT_HERO_NAME")) + ".sav";
    }

    CVariable* Global(const wchar_t* name) { return TheGlobals.GetGlobalVars().GetVariable(name, true); }

    std::wstring LastLog() const
    {
        const auto& msgs = m_game->GetLog()->GetMessages();
        return msgs.empty() ? std::wstring() : msgs.back().m_Text;
    }

    // Saves the game played in Odrenholm and the barrow and returns the bytes of the file.
    std::string PlayedSave()
    {
        StartGame(L"Aldric");
        Turns(150);
        EnterFile(L"barrow.map", 0xFFFF, 0xFFFF);
        Turns(150);
        EXPECT_TRUE(m_game->Save(false));
        return ReadBytes("Save/Aldric.sav");
    }

    int LoadError(const wchar_t* name)
    {
        m_errorFile.clear();
        m_errorText.clear();
        try {
            m_game->Load(name);
        } catch (const qv::CFileException& e) {
            m_errorFile = e.GetFileName();
            m_errorText = e.GetMesage();
            return e.GetType();
        }
        return 0;
    }

    // How many times the console shows the line.
    static size_t Count(const std::wstring& text, const std::wstring& line)
    {
        size_t n = 0;
        for (size_t at = text.find(line); at != std::wstring::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    }

    // The file and the whole text of the last refusal LoadError saw.
    qvstring m_errorFile;
    qvstring m_errorText;
};

TEST_F(CGameSaveTest, SaveLoadSaveGivesTheSameBytesAndKeepsTheGlobals)
{
    StartGame(L"Aldric");
    Turns(200);
    ASSERT_NE(nullptr, Global(L"SealQuest"));
    Global(L"SealQuest")->SetValue(77);
    EnterFile(L"barrow.map", 0xFFFF, 0xFFFF);
    Turns(200);
    const uint64_t time = CTime::GetGameTimeInSeconds();
    const uint16_t x = m_game->m_pHero->m_PosX, y = m_game->m_pHero->m_PosY;
    const qvstring where = m_game->m_pCurLoc->m_Name;
    ASSERT_TRUE(m_game->Save(false));
    EXPECT_EQ(0, CGameTestAccess::SaveProgress(*m_game));
    const std::string first = ReadBytes("Save/Aldric.sav");
    ASSERT_GT(first.size(), 19u);
    EXPECT_EQ(0, std::memcmp(first.data(), "SAVEGAME\0\7\5", 11));
    uint64_t stored = 0;
    std::memcpy(&stored, first.data() + 11, 8);
    EXPECT_EQ(time, stored);
    EXPECT_EQ(L"Game saved.", LastLog());

    // The next game's start would give the variables their declared values.
    Global(L"SealQuest")->SetValue(0);
    m_game->ChangeState(GS_MAINMENU);
    ASSERT_TRUE(m_game->Load(L"Aldric.sav"));
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
    EXPECT_TRUE(m_game->IsReady());
    EXPECT_EQ(77u, Global(L"SealQuest")->GetValue());
    EXPECT_EQ(time, CTime::GetGameTimeInSeconds());
    EXPECT_EQ(x, m_game->m_pHero->m_PosX);
    EXPECT_EQ(y, m_game->m_pHero->m_PosY);
    EXPECT_EQ(where, m_game->m_pCurLoc->m_Name);
    EXPECT_EQ(HERO_MARKER, m_game->m_pCurLoc->m_MonsterMap.At(x, y));
    EXPECT_EQ(L"Game loaded.", LastLog());
    // Odrenholm (40 x 15) covers two world cells and comes back as one location in both.
    qv::CPoint town;
    ASSERT_TRUE(m_game->m_pWorld->FindLoc(L"odrenholm.map", town, FLT_FILENAME));
    CLoc* odrenholm = m_game->m_pWorld->m_Cells.At(uint16_t(town.x), uint16_t(town.y)).m_pLoc;
    ASSERT_NE(nullptr, odrenholm);
    EXPECT_TRUE(odrenholm->m_Flags & LF_LOADED);
    EXPECT_EQ(odrenholm, m_game->m_pWorld->m_Cells.At(uint16_t(town.x + 1), uint16_t(town.y)).m_pLoc);

    ASSERT_TRUE(m_game->Save(false));
    const std::string second = ReadBytes("Save/Aldric.sav");
    EXPECT_EQ(-1, FirstDifference(first, second)) << first.size() << " and " << second.size() << " bytes";
}

TEST_F(CGameSaveTest, NamesTheFileAfterTheHeroOrTheDefaultName)
{
    StartGame(L"Bran/of:the*Fen");
    ASSERT_TRUE(m_game->Save(false));
    EXPECT_EQ(0, access("Save/Bran_of_the_Fen.sav", R_OK));
    m_game->m_pHero->m_Name.clear();
    ASSERT_TRUE(m_game->Save(false));
    const std::string fallback = "Save/" + qv::UnicodeToStr(m_game->m_Strings.GetString(L"STR_GAME_DEFAULT_HERO_NAME")) + ".sav";
    EXPECT_EQ(0, access(fallback.c_str(), R_OK));
    ASSERT_TRUE(m_game->Save(true));
    EXPECT_EQ(0, access("Save/autosave.sav", R_OK));
}

// Each refused file: the kind of the error, the main menu (or the state before, for a header or
// version refused before anything changed), nothing loaded, the game still usable afterwards.
TEST_F(CGameSaveTest, RefusedFilesLeaveNothingLoaded)
{
    const std::string good = PlayedSave();
    ASSERT_GT(good.size(), 100u);
    m_game->ChangeState(GS_MAINMENU);

    std::string older = good, newer = good, magic = good;
    older[10] = 4;
    newer[10] = 6;
    magic[0] = 'X';
    const struct {
        const char* what;
        std::string bytes;
        int kind;
    } rows[] = {
        {"0.7.4", older, qv::FET_INVALID_VERSION},
        {"0.7.6", newer, qv::FET_INVALID_VERSION},
        {"header", magic, qv::FET_INVALID_CONTENT},
        {"empty", std::string(), qv::FET_INVALID_CONTENT},
        {"header only", good.substr(0, 19), qv::FET_INVALID_CONTENT},
        {"half", good.substr(0, good.size() / 2), qv::FET_INVALID_CONTENT},
        {"one byte short", good.substr(0, good.size() - 1), qv::FET_INVALID_CONTENT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes("Save/Bad.sav", row.bytes);
        EXPECT_EQ(row.kind, LoadError(L"Bad.sav"));
        EXPECT_EQ(L"Save/Bad.sav", m_errorFile);
        EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
        EXPECT_EQ(nullptr, m_game->m_pWorld);
        EXPECT_EQ(nullptr, m_game->m_pCurLoc);
    }
    // Every cut of the file is refused (a cut in a string shortens it: checked every 7 bytes).
    for (size_t cut = 19; cut < good.size(); cut += 7) {
        WriteBytes("Save/Bad.sav", good.substr(0, cut));
        ASSERT_EQ(qv::FET_INVALID_CONTENT, LoadError(L"Bad.sav")) << "cut at " << cut;
        // The message names the save, whichever record inside it was cut.
        ASSERT_EQ(L"Save/Bad.sav", m_errorFile) << "cut at " << cut;
        ASSERT_EQ(nullptr, m_game->m_pWorld);
        ASSERT_FALSE(m_game->IsReady());
    }
    // Flipped bytes load or are refused, and never end the process. A flip in the name of an
    // NPC's script names a file the content lacks: the save is refused, naming that file inside.
    std::mt19937 random(7);
    for (int i = 0; i < 60; ++i) {
        std::string damaged = good;
        for (int k = 0; k < 4; ++k)
            damaged[19 + random() % (damaged.size() - 19)] = static_cast<char>(random());
        WriteBytes("Save/Bad.sav", damaged);
        const int kind = LoadError(L"Bad.sav");
        EXPECT_TRUE(kind == 0 || kind == qv::FET_INVALID_CONTENT) << kind;
        if (kind != 0) {
            EXPECT_EQ(nullptr, m_game->m_pWorld);
            EXPECT_EQ(L"Save/Bad.sav", m_errorFile);
        }
        if (kind == 0)
            m_game->ChangeState(GS_MAINMENU);
    }
    // A missing file: a message box, answered here, and the state as it was.
    std::thread player([this] {
        ktest::PollUntil([this] { return m_game->BoxShown(); });
        ktest::AwaitFrames(m_game->FrameCount());
        m_client.tapKey(XK_Return);
    });
    EXPECT_FALSE(m_game->Load(L"Nobody.sav"));
    player.join();
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());

    ASSERT_TRUE(m_game->Load(L"Aldric.sav"));
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
}

// A tile beyond the game-data tables in a saved location: the load refuses the save by its name
// and says which location and index, before anything is drawn.
TEST_F(CGameSaveTest, ABadTileInASavedLocationRefusesTheSave)
{
    StartGame(L"Aldric");
    m_game->m_pCurLoc->m_TerrainMap.At(10, 3) = 1033;
    ASSERT_TRUE(m_game->Save(false));
    m_game->ChangeState(GS_MAINMENU);
    EXPECT_EQ(qv::FET_INVALID_CONTENT, LoadError(L"Aldric.sav"));
    EXPECT_EQ(L"Save/Aldric.sav", m_errorFile);
    EXPECT_NE(std::wstring::npos, m_errorText.find(L"the location \"odrenholm.map\""))
        << qv::UnicodeToStr(m_errorText);
    EXPECT_NE(std::wstring::npos, m_errorText.find(L"terrain index 1033 at 10,3")) << qv::UnicodeToStr(m_errorText);
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(nullptr, m_game->m_pWorld);
}

// OK clicked on the load window with a keypad Enter queued behind the click: the game loads once
// (the Enter waits until the load has ended and the window has gone), and the window's loop ends.
TEST_F(CGameSaveTest, AnOkClickWithAQueuedEnterLoadsOnce)
{
    StartGame(L"Aldric");
    ASSERT_TRUE(m_game->Save(false));
    m_game->ChangeState(GS_MAINMENU);
    Pump(100);
    // The events wait in the queue until the window's loop reads them: OK is at (330, 50) of the
    // window at (230, 45).
    m_client.movePointer(m_originX + 610, m_originY + 105);
    m_client.button(1, true);
    m_client.button(1, false);
    m_client.tapKey(XK_KP_Enter);
    ktest::CConsoleCapture console;
    m_game->ShowKestruneWindow(WND_LOADGAME, 0, true, nullptr);
    EXPECT_EQ(1u, Count(console.Text(), L"Game loaded successfully.")) << qv::UnicodeToStr(console.Text());
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
    Pump(200);
    EXPECT_EQ(nullptr, m_root->getElementFromId(WND_LOADGAME, true));
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
}

// The main menu's Load game button pressed, then character creation opened over it (the N key)
// and the button released there: the button takes no click through the modal window. The keypad
// Enter that follows would load the game in a load window, were one open; Escape then cancels
// the creation.
TEST_F(CGameSaveTest, MenuButtonsTakeNoClicksUnderAModalWindow)
{
    StartGame(L"Aldric");
    ASSERT_TRUE(m_game->Save(false));
    m_game->ChangeState(GS_MAINMENU);
    Pump(100);
    eng::gui::IGUIElement* load = m_root->getElementFromId(75, true);
    ASSERT_NE(nullptr, load);
    const auto box = load->getAbsolutePosition();
    m_client.movePointer(m_originX + (box.upperLeft.x + box.lowerRight.x) / 2,
                         m_originY + (box.upperLeft.y + box.lowerRight.y) / 2);
    m_client.button(1, true);
    Pump(200);
    m_client.tapKey(XK_n);
    m_client.button(1, false);
    m_client.tapKey(XK_KP_Enter);
    m_client.tapKey(XK_Escape);
    ktest::CConsoleCapture console;
    // New runs inside this pump, with its own loop until the Escape.
    const auto end = ktest::HangDeadline();
    while (std::chrono::steady_clock::now() < end && Count(console.Text(), L"Displaying menu.") == 0) {
        m_device->run();
        m_game->DrawAll(false);
    }
    EXPECT_EQ(0u, Count(console.Text(), L"Game loaded successfully.")) << qv::UnicodeToStr(console.Text());
    EXPECT_EQ(GS_MAINMENU, m_game->GetGameState());
    EXPECT_EQ(nullptr, m_root->getElementFromId(WND_LOADGAME, true));
}

TEST_F(CGameSaveTest, AFailedWriteKeepsTheOldSaveAndSaysSo)
{
    StartGame(L"Aldric");
    ASSERT_TRUE(m_game->Save(false));
    const std::string old = ReadBytes("Save/Aldric.sav");
    // The player's copies beside the save, some named as a temporary file would be, and the
    // temporary file of another game saving at the same time: the save touches none of them.
    const char* const others[] = {"Save/Aldric.sav.backup", "Save/Old hero.sav.copy01", "Save/Aldric.sav.Ab12cD",
                                  "Save/notes.txt"};
    for (const char* other : others)
        WriteBytes(other, std::string("mine: ") + other);
    Turns(20);
    ASSERT_TRUE(m_game->Save(false));
    for (const char* other : others)
        EXPECT_EQ(std::string("mine: ") + other, ReadBytes(other)) << other;
    const std::string fresh = ReadBytes("Save/Aldric.sav");
    EXPECT_NE(old, fresh);

    // A fresh installation without a save folder: the save makes it.
    ASSERT_EQ(0, std::system("rm -rf Save"));
    ASSERT_TRUE(m_game->Save(false));
    EXPECT_EQ(fresh, ReadBytes("Save/Aldric.sav"));

    // "Save" replaced by a plain file: nothing can be written there.
    ASSERT_EQ(0, std::system("rm -rf Save && echo x > Save"));
    {
        ktest::CConsoleCapture console;
        EXPECT_FALSE(m_game->Save(false));
        EXPECT_NE(std::wstring::npos, console.Text().find(L"Error - the folder Save/ cannot be made: "))
            << console.Text();
    }
    EXPECT_EQ(0, CGameTestAccess::SaveProgress(*m_game));
    EXPECT_EQ(m_game->m_Strings.GetString(L"STR_GAME_CANNOT_SAVE"),
              LastLog());
}

// A full disk, made by a limit on the size of files this process may write (the signal it would
// raise ignored, so that the write fails with EFBIG as it would with ENOSPC): the save stops at
// the header, inside the body and one byte short of its end. Each time the old save stays whole,
// no partial file is left beside it and the player reads that the game was not saved; once the
// disk has room again the save goes through.
TEST_F(CGameSaveTest, AFullDiskKeepsTheOldSaveAndSaysSo)
{
    StartGame(L"Aldric");
    ASSERT_TRUE(m_game->Save(false));
    const std::string old = ReadBytes("Save/Aldric.sav");
    Turns(20);
    ASSERT_TRUE(m_game->Save(false));
    const std::string fresh = ReadBytes("Save/Aldric.sav");
    ASSERT_NE(old, fresh);
    WriteBytes("Save/Aldric.sav", old);

    rlimit saved {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(0, sigaction(SIGXFSZ, &ignore, &before));
    const rlim_t limits[] = {0, 1, 19, 4096, fresh.size() / 2, fresh.size() - 1};
    for (const rlim_t limit : limits) {
        SCOPED_TRACE(testing::Message() << "room for " << limit << " bytes");
        m_game->LogMsg(L"-", LMT_INFO, false);
        rlimit small = saved;
        small.rlim_cur = limit;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        const bool savedGame = m_game->Save(false);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(savedGame);
        EXPECT_EQ(old, ReadBytes("Save/Aldric.sav"));
        std::vector<qvstring> left;
        ASSERT_TRUE(qv::ListDir(L"Save/", left, nullptr));
        EXPECT_EQ(std::vector<qvstring>{L"Aldric.sav"}, left);
        EXPECT_EQ(m_game->m_Strings.GetString(L"STR_GAME_CANNOT_SAVE"), LastLog());
        EXPECT_EQ(0, CGameTestAccess::SaveProgress(*m_game));
    }
    sigaction(SIGXFSZ, &before, nullptr);

    ASSERT_TRUE(m_game->Save(false));
    EXPECT_EQ(fresh, ReadBytes("Save/Aldric.sav"));
}

// A child replaces the save again and again with one of two games and is killed at random
// moments: the save is always one of the two, whole, and no listing sees a temporary file.
TEST_F(CGameSaveTest, KilledWhileSavingLeavesTheOldOrTheNewSaveWhole)
{
    StartGame(L"Aldric");
    ASSERT_TRUE(m_game->Save(false));
    const std::string a = ReadBytes("Save/Aldric.sav");
    Turns(50);
    ASSERT_TRUE(m_game->Save(false));
    const std::string b = ReadBytes("Save/Aldric.sav");
    ASSERT_NE(a, b);
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i) {
                const std::string& bytes = i % 2 ? a : b;
                try {
                    qv::WriteFileReplacing(L"Save/Aldric.sav", bytes.data(), 19, bytes.data() + 19,
                                       static_cast<uint32_t>(bytes.size() - 19));
                } catch (...) {
                    _exit(3);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = ReadBytes("Save/Aldric.sav");
        ASSERT_TRUE(now == a || now == b) << "a torn save of " << now.size() << " bytes";
        EXPECT_EQ(std::vector<std::wstring>{L"Aldric.sav"}, eng::gui::CLoadGame::ListSaves());
    }
    // The next save goes through; what the killed writer left is not taken for its own.
    std::vector<qvstring> before;
    ASSERT_TRUE(qv::ListDir(L"Save/", before, nullptr));
    ASSERT_TRUE(m_game->Save(false));
    std::vector<qvstring> left;
    ASSERT_TRUE(qv::ListDir(L"Save/", left, nullptr));
    std::sort(before.begin(), before.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(before, left);
    EXPECT_EQ(std::vector<std::wstring>{L"Aldric.sav"}, eng::gui::CLoadGame::ListSaves());
}

// A new game played a few hundred turns through the town, the Downs, the barrow and the Delve:
// save -> load -> save gives the same bytes, and the same turns of a second new game with the
// same seed give the same file.
TEST_F(CGameSaveTest, ANewGamePlayedAcrossTheWorldRoundTripsAndRepeats)
{
    PlayAcrossTheWorld();
    ASSERT_FALSE(HasFatalFailure());
    const qvstring where = m_game->m_pCurLoc->m_Name;
    ASSERT_TRUE(m_game->Save(false));
    const std::string first = ReadBytes(DefaultSavePath().c_str());
    ASSERT_GT(first.size(), 19u);

    m_game->ChangeState(GS_MAINMENU);
    ASSERT_TRUE(m_game->Load(qv::StrToUnicode(DefaultSavePath().substr(5))));
    EXPECT_EQ(where, m_game->m_pCurLoc->m_Name);
    ASSERT_TRUE(m_game->Save(false));
    const std::string again = ReadBytes(DefaultSavePath().c_str());
    EXPECT_EQ(-1, FirstDifference(first, again)) << first.size() << " and " << again.size() << " bytes";

    PlayAcrossTheWorld();
    ASSERT_FALSE(HasFatalFailure());
    // The file is the loaded game's, not the new one's: its save would ask before replacing it.
    ASSERT_EQ(0, std::remove(DefaultSavePath().c_str()));
    ASSERT_TRUE(m_game->Save(false));
    const std::string repeated = ReadBytes(DefaultSavePath().c_str());
    EXPECT_EQ(-1, FirstDifference(first, repeated)) << first.size() << " and " << repeated.size() << " bytes";
}

// The brains' Init runs at a new game and again after a load, from the lists as the tables were
// loaded: the ferryman's type holds its brain's item once each time; a refused load runs nothing.
TEST_F(CGameSaveTest, LoadRunsTheBrainsOnTheLoadedMonsterLists)
{
    std::ofstream("Data/Scripts/Brains/npcwander.k")
        << "function Init() {\n  NPCAddInvItem(\"bochenek na łoju\", 2)\n}\n";
    const auto type = std::find_if(m_game->m_Info.monsters.begin(), m_game->m_Info.monsters.end(),
                                   [](const TMonsterInfo& t) { return t.brain == L"npcwander.k"; });
    ASSERT_NE(m_game->m_Info.monsters.end(), type);
    const auto loaded = type->inventory;
    auto withItem = loaded;
    withItem.emplace_back(0, 2);
    auto holdsItOnce = [&] {
        ASSERT_EQ(withItem.size(), type->inventory.size());
        EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), type->inventory.begin()));
        EXPECT_EQ(2u, type->inventory.back().second);
        EXPECT_EQ(L"tallow loaf", m_game->m_Info.items.at(type->inventory.back().first).name);
    };

    NewGame();
    ASSERT_FALSE(HasFatalFailure());
    holdsItOnce();
    ASSERT_TRUE(m_game->Save(false));
    const std::string bytes = ReadBytes(DefaultSavePath().c_str());
    const qvstring name = qv::StrToUnicode(DefaultSavePath().substr(5));

    // The tables as a fresh process has them, before any game.
    type->inventory = loaded;
    CMonster::BrainList.clear();
    CMonster::BrainMap.clear();
    m_game->ChangeState(GS_MAINMENU);
    WriteBytes("Save/Bad.sav", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(qv::FET_INVALID_CONTENT, LoadError(L"Bad.sav"));
    EXPECT_EQ(loaded, type->inventory);
    EXPECT_TRUE(CMonster::BrainList.empty());

    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        m_game->ChangeState(GS_MAINMENU);
        ASSERT_TRUE(m_game->Load(name));
        holdsItOnce();
        EXPECT_FALSE(CMonster::BrainList.empty());
    }
}

// Battles registered in a game come back with it: the same records in order, the same answers
// for a battle going on, one with a winner (a group without members has lost) and an unknown name.
TEST_F(CGameSaveTest, BattlesAreSavedAndLoaded)
{
    StartGame(L"Aldric");
    const std::vector<CMonster*>& folk = m_game->m_pCurLoc->m_Monsters;
    ASSERT_GE(folk.size(), 3u);
    auto group = [this](const wchar_t* name, std::vector<CMonster*> members) {
        auto* g = new CGroup(name);
        m_game->m_Groups.push_back(g);
        for (CMonster* m : members)
            g->AddMember(m->m_ID);
    };
    group(L"reeds", {folk[0], folk[1]});
    group(L"ferry", {folk[2]});
    group(L"ghosts", {});
    m_game->Battle(L"reeds", L"ferry", L"Quarrel at the Jetty");
    m_game->Battle(L"ferry", L"ghosts", L"Ford");
    m_game->Battle(L"ferry", L"nobody", L"Unregistered");
    ASSERT_EQ(2u, m_game->m_Battles.size());

    auto answers = [this] {
        std::vector<std::wstring> out;
        for (const wchar_t* name : {L"QUARREL AT THE JETTY", L"ford", L"Unregistered"}) {
            try {
                TBattleInfo found;
                m_game->FindBattle(name, found);
                out.push_back(found.m_Name + L"|" + found.m_FirstGroup + L"|" + found.m_SecondGroup + L"|" +
                              m_game->GetBattleWinner(name));
            } catch (const qv::CException& e) {
                out.push_back(e.GetShortMessage());
            }
        }
        return out;
    };
    const std::vector<std::wstring> before = answers();
    EXPECT_EQ((std::vector<std::wstring>{L"Quarrel at the Jetty|reeds|ferry|", L"Ford|ferry|ghosts|ferry",
                                         L"Battle not found: Unregistered"}),
              before);
    ASSERT_TRUE(m_game->Save(false));
    const std::string first = ReadBytes("Save/Aldric.sav");

    m_game->ChangeState(GS_MAINMENU);
    EXPECT_TRUE(m_game->m_Battles.empty()) << "the registry goes with the game";
    ASSERT_TRUE(m_game->Load(L"Aldric.sav"));
    ASSERT_EQ(2u, m_game->m_Battles.size());
    EXPECT_EQ(before, answers());
    ASSERT_TRUE(m_game->Save(false));
    EXPECT_EQ(-1, FirstDifference(first, ReadBytes("Save/Aldric.sav")));

    // A battle count the bytes left cannot hold, and a cut inside the last record, are refused
    // with nothing loaded.
    const size_t battles = first.size() - (3 * 4 + 2 * (20 + 5 + 5)) - (3 * 4 + 2 * (4 + 5 + 6));
    std::string huge = first.substr(0, battles);
    huge.resize(battles + 20, '\0');
    huge[battles - 4 + 0] = '\xff';
    huge[battles - 4 + 1] = '\xff';
    ASSERT_EQ(2, static_cast<unsigned char>(first[battles - 4]));
    for (const std::string& bad : {huge, first.substr(0, first.size() - 3)}) {
        m_game->ChangeState(GS_MAINMENU);
        WriteBytes("Save/Bad.sav", bad);
        EXPECT_EQ(qv::FET_INVALID_CONTENT, LoadError(L"Bad.sav"));
        EXPECT_TRUE(m_game->m_Battles.empty());
        EXPECT_EQ(nullptr, m_game->m_pWorld);
    }
}

} // namespace
