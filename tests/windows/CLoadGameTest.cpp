// The load game window on a real OpenGL device under Xvfb with real keys, over a scratch "Save/"
// and a host of the test: what it lists, the keys, loading (and the refusals, which keep the window
// open over the main menu) and deleting with its question answered both ways.

#include "windows/CLoadGame.h"
#include "windows/ILoadGameHost.h"

#include "QVLib/CDate.h"
#include "QVLib/Files.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIListBox.h"
#include "game/base/CStringResource.h"

#include <gtest/gtest.h>

#include "common/StringWindowTest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace eng::gui;
using ktest::CGuiTestDevice;

const char* const StringFile = "STR_DLG_BTN_OK OK\n"
                               "STR_DLG_BTN_DELETE Delete\n"
                               "STR_DLG_BTN_CANCEL Cancel\n"
                               "STR_LOAD_AVAILABLE Saved games\n"
                               "STR_GAME_DELETE Delete game\n"
                               "STR_GAME_DELETE_CONFIRM Really delete this save?\n"
                               "STR_LOAD_ERROR The game could not be loaded.\n"
                               "STR_LOAD_INVALID_VERSION This save comes from another version of the game.\n";

// "old.sav" is of another version, "bad.sav" not a save game; every other name loads.
class CTestHost : public ILoadGameHost {
public:
    // The name is noted before anything is thrown, so a refused load leaves its entry in loads as
    // well. Returning true is the case in which the window closes; after either exception it
    // stays.
    bool LoadSavedGame(const std::wstring& name) override
    {
        loads.push_back(name);
        if (name == L"old.sav")
            throw qv::CFileException(L"Save/old.sav", qv::FET_INVALID_VERSION, L"incorrect version", 1, L"t", L"t", true);
        if (name == L"bad.sav")
            throw qv::CFileException(L"Save/bad.sav", qv::FET_INVALID_CONTENT, L"invalid format", 1, L"t", L"t", true);
        return true;
    }
    void ShowMainMenu() override { ++menus; }
    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }

    std::vector<std::wstring> loads;
    std::vector<std::wstring> messages;
    int menus = 0;
};

// The nested loop of a modal box: plays the answer of the test until the box ends its dialog.
std::function<void()> Answer;
bool DialogEnded = false;
// The flag is cleared before the answer plays: left true by an earlier question, it would end the
// wait in AnswerWith at once. With no Answer set the loop returns straight away and the flag stays
// false.
void RunModal()
{
    DialogEnded = false;
    if (Answer)
        Answer();
}
void EndModal()
{
    DialogEnded = true;
}

class CLoadGameTest : public ktest::CStringWindowTest {
protected:
    CLoadGameTest() : CStringWindowTest(StringFile) {}

    void SetUp() override
    {
        ktest::CStringWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before gui.env is used.
        if (HasFatalFailure())
            return;
        gui.env->setModalMaintainers(RunModal, EndModal);
        mkdir("Save", 0755);
    }
    // Open took a reference, so the window can still be asked for its parent after it has closed.
    // It is removed only while attached, and then the reference is given back. Answer is cleared
    // because it is a global whose lambda holds this fixture's address.
    void TearDown() override
    {
        if (window) {
            if (window->getParent())
                window->remove();
            window->drop();
        }
        gui.env->setModalMaintainers(nullptr, nullptr);
        Answer = nullptr;
        ktest::CStringWindowTest::TearDown();
    }

    void Open()
    {
        window = new CLoadGame(gui.env, gui.env->getRootGUIElement(), L"Load game", 1049, &host);
        // Without this reference a window that closes could be destroyed, and IsOpen and
        // GetFileNames would then read a dead object.
        window->grab();
        gui.env->setFocus(window);
        gui.pump();
    }
    bool IsOpen() const { return window->getParent() != nullptr; }
    // The answer of the delete question: a key tapped, then frames until the box is gone.
    void AnswerWith(KeySym key)
    {
        // Runs inside RunModal. The key is captured by value because the lambda outlives this
        // call; the wait ends when the box calls EndModal.
        Answer = [this, key] {
            gui.pump();
            gui.tap(key);
            gui.pumpUntil([] { return DialogEnded; });
        };
    }
    // Hands the click event straight to the window instead of aiming the mouse at the button. The
    // focus is set back afterwards so that the next tapped key goes to the window, wherever the
    // question box left it.
    void Delete()
    {
        SEvent click{};
        click.Kind = EK_GUI_EVENT;
        click.Gui.Code = EGET_BUTTON_CLICKED;
        click.Gui.Caller = window->getDeleteButton();
        window->OnEvent(click);
        gui.env->setFocus(window);
    }

    CTestHost host;
    CLoadGame* window = nullptr;
};

TEST_F(CLoadGameTest, ListsTheSaveFilesWithTheirDatesAndSelectsTheFirst)
{
    ASSERT_TRUE(ktest::WriteBytes("Save/Aldric.sav", "x"));
    ASSERT_TRUE(ktest::WriteBytes("Save/autosave.sav", "y"));
    // Neither this nor the next three may be listed: another extension, a longer name after
    // ".sav", a plain directory and a directory whose name ends in ".sav".
    ASSERT_TRUE(ktest::WriteBytes("Save/notes.txt", "z"));
    ASSERT_TRUE(ktest::WriteBytes("Save/Aldric.sav.Ab12cD", "a save being written"));
    mkdir("Save/old", 0755);
    mkdir("Save/folder.sav", 0755);
    Open();
    const std::vector<std::wstring>& names = window->GetFileNames();
    // Compared as sets, so the order of the names does not matter; the loop below then ties each
    // row of the list to the name at the same index.
    EXPECT_EQ((std::set<std::wstring>{L"Aldric.sav", L"autosave.sav"}), std::set<std::wstring>(names.begin(), names.end()));
    ASSERT_EQ(2u, window->getList()->getItemCount());
    EXPECT_EQ(0, window->getList()->getSelected());
    for (u32 i = 0; i < 2; ++i) {
        qv::CDate date;
        ASSERT_TRUE(qv::GetFileDate((L"Save/" + names[i]).c_str(), date));
        EXPECT_EQ(names[i] + L" (" + date.GetString(true) + L")", std::wstring(window->getList()->getListItem(i)));
    }
    EXPECT_EQ(core::rect<s32>(230, 45, 680, 385), window->getRelativePosition());
    gui.show("load_game_window");
}

TEST_F(CLoadGameTest, KeysMoveTheSelectionAndEnterLoadsIt)
{
    for (const char* name : {"Save/a.sav", "Save/b.sav", "Save/c.sav"})
        ASSERT_TRUE(ktest::WriteBytes(name, "x"));
    Open();
    gui.tap(XK_Up);
    EXPECT_EQ(0, window->getList()->getSelected());
    // From row 0 three steps down give 1, 2 and 2 again: the selection stops at the last row, as
    // the Up before it stopped at the first.
    gui.tap(XK_Down);
    gui.tap(XK_Down);
    gui.tap(XK_Down);
    EXPECT_EQ(2, window->getList()->getSelected());
    gui.tap(XK_Up);
    EXPECT_EQ(1, window->getList()->getSelected());
    EXPECT_TRUE(IsOpen());
    gui.tap(XK_Return);
    ASSERT_EQ(1u, host.loads.size());
    EXPECT_EQ(window->GetFileNames()[1], host.loads[0]);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CLoadGameTest, AnUnusableSaveShowsItsMessageOverTheMenuAndTheWindowStays)
{
    const struct {
        const char* file;
        const wchar_t* message;
    } rows[] = {
        {"Save/old.sav", L"This save comes from another version of the game."},
        {"Save/bad.sav", L"The game could not be loaded."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        // Leaves this row's file as the sole save, so that the first entry, selected on opening,
        // is the one Return loads.
        ASSERT_EQ(0, std::system("rm -f Save/*"));
        ASSERT_TRUE(ktest::WriteBytes(row.file, "x"));
        // Assigning keeps the host at its address while its counter and lists start empty for this
        // row.
        host = CTestHost();
        Open();
        gui.tap(XK_Return);
        ASSERT_EQ(1u, host.messages.size());
        EXPECT_EQ(row.message, host.messages[0]);
        EXPECT_EQ(1, host.menus);
        EXPECT_TRUE(IsOpen());
        // The window is still open here, so the test takes it down itself. The null pointer keeps
        // TearDown from dropping the same reference twice.
        window->remove();
        window->drop();
        window = nullptr;
    }
}

TEST_F(CLoadGameTest, DeleteAsksFirstAndOnlyYesRemovesTheFile)
{
    ASSERT_TRUE(ktest::WriteBytes("Save/a.sav", "x"));
    ASSERT_TRUE(ktest::WriteBytes("Save/b.sav", "y"));
    Open();
    gui.tap(XK_Down);
    // A copy, because the name is needed after the file and its entry are gone.
    const std::wstring second = window->GetFileNames()[1];

    AnswerWith(XK_Escape);
    Delete();
    EXPECT_TRUE(DialogEnded);
    EXPECT_EQ(2u, window->getList()->getItemCount());
    EXPECT_EQ(0, access(("Save/" + std::string(second.begin(), second.end())).c_str(), F_OK));

    AnswerWith(XK_Return);
    Delete();
    EXPECT_TRUE(DialogEnded);
    EXPECT_NE(0, access(("Save/" + std::string(second.begin(), second.end())).c_str(), F_OK));
    ASSERT_EQ(1u, window->getList()->getItemCount());
    // Row 1 was deleted, so the selection has moved to the row that is left.
    EXPECT_EQ(0, window->getList()->getSelected());

    AnswerWith(XK_Return);
    Delete();
    EXPECT_EQ(0u, window->getList()->getItemCount());
    // Nothing selected: OK and Delete do nothing.
    gui.tap(XK_Return);
    EXPECT_TRUE(host.loads.empty());
    EXPECT_TRUE(IsOpen());
    gui.tap(XK_Escape);
    EXPECT_FALSE(IsOpen());
}

} // namespace
