// The world validator in the real game under Xvfb: the portal rules over a world of the test, in
// the world and as the editor checks one location; the shipped world without problems; load and
// script errors of targets; the result dialog with its red lines and its OK button clicked for
// real; and the program with "-validate" on the shipped world and on a world file whose version
// bytes were changed.

#include <gtest/gtest.h>

#include "common/EditorToolsTestSupport.h"
#include "common/ProgramRun.h"
#include "common/ProgramSession.h"
#include "creatures/CNpc.h"
#include "editor/CValidator.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIWindow.h"
#include "QVLib/FileNames.h"
#include "game/base/KestruneDefs.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using ktest::SPortal;
using ktest::WriteMap;
using ktest::WriteWorld;

std::vector<std::wstring> Texts(const TValidateResults& results)
{
    std::vector<std::wstring> out;
    for (const TValidateErrorEntry& e : results)
        out.push_back((e.m_Kind == VEK_WARNING ? L"W " : L"E ") + e.m_Text);
    return out;
}

class CValidatorTest : public ktest::CToolGameFixture {
protected:
    void TearDown() override
    {
        CValidator::ClearMap();
        ktest::CToolGameFixture::TearDown();
    }
};

// One row per portal of alpha.map (portal i on cell (i, 0)): what the whole-world check reports and
// what the editor's check of alpha.map alone reports ("" for nothing). A load error is reported by
// its beginning, up to "Details: ".
struct SPortalRow {
    const char* name;
    uint16_t value;
    const wchar_t* text;
    uint32_t param;
    const wchar_t* inWorld;
    const wchar_t* inEditor;
};

const uint32_t Cell32 = (3u << 16) | 2u; // beta's staircase up
const uint32_t Cell44 = (4u << 16) | 4u; // beta's staircase down

const SPortalRow PortalRows[] = {
    {"empty text", 18, L"", 0, L"W does not have a target location", L"W does not have a target location"},
    {"missing file", 18, L"nowhere.map", 0, L"E targets a non-existing location",
     L"E targets a non-existing location"},
    {"path out of the folder", 18, L"../Locations/beta.map", Cell32, L"E targets a non-existing location",
     L"E targets a non-existing location"},
    {"no target object", 18, L"beta.map", 0xFFFFFFFFu, L"W does not have a target object",
     L"W does not have a target object"},
    {"down to up passes", 18, L"beta.map", Cell32, L"", L""},
    {"down to down", 18, L"beta.map", Cell44, L"E has invalid or non-existing target object",
     L"E has invalid or non-existing target object"},
    {"up to down passes", 19, L"beta.map", Cell44, L"", L""},
    {"cell outside the target", 18, L"beta.map", (50u << 16) | 50u, L"E has invalid or non-existing target object",
     L"E has invalid or non-existing target object"},
    {"random target cell passes", 18, L"beta.map", 0x0000FFFFu, L"", L""},
    {"cell without special object", 18, L"beta.map", 0, L"E has invalid or non-existing target object",
     L"E has invalid or non-existing target object"},
    {"file of a random world cell", 18, L"beta2.map", Cell32, L"E has target set to a random location", L""},
    {"file outside the world", 18, L"nomap.map", Cell32, L"E has target set to an empty filename", L""},
    {"unloadable target", 18, L"gamma.map", 0, L"Cannot load location 'gamma' (3,0). Details: ",
     L"Cannot load location 'gamma.map' (0,0). Details: "},
    {"unloadable target again", 18, L"gamma.map", 0, L"", L""},
    {"UID of a random cell passes", 104, L"tower_x", 0, L"", L""},
    {"UID not in the world", 18, L"nosuchuid", 0, L"E targets a non-existing location", L""},
    {"UID of a fixed cell", 18, L"beta", Cell32, L"", L""},
    {"UID of a fixed cell, wrong object", 18, L"beta", Cell44, L"E has invalid or non-existing target object", L""},
    {"UID of a cell without a file", 18, L"void", 0, L"E has target set to an empty filename", L""},
};

void WritePortalWorld()
{
    std::vector<SPortal> portals;
    for (size_t i = 0; i < std::size(PortalRows); ++i)
        portals.push_back({static_cast<uint16_t>(i), 0, PortalRows[i].value, PortalRows[i].text, PortalRows[i].param});
    WriteMap(L"alpha.map", 40, 15, portals);
    // beta's own portals would be reported if beta were checked: it is loaded as a target first.
    const std::vector<SPortal> beta = {{2, 3, 19, L"", 0}, {4, 4, 18, L"", 0}};
    WriteMap(L"beta.map", 10, 10, beta);
    WriteMap(L"beta2.map", 10, 10, beta);
    WriteMap(L"nomap.map", 10, 10, beta);
    ASSERT_TRUE(ktest::WriteBytes("Data/Locations/gamma.map", std::string("MAP\x07\x00", 5)));
    WriteWorld({{L"alpha", L"alpha.map", 0},
                {L"beta", L"beta.map", 0},
                {L"tower_x", L"", 1},
                {L"gamma", L"gamma.map", 0},
                {L"rnd", L"beta2.map", 1},
                {L"void", L"", 0}});
}

void ExpectRows(const std::vector<std::wstring>& got, bool inWorld)
{
    std::vector<std::wstring> want;
    for (size_t i = 0; i < std::size(PortalRows); ++i) {
        const std::wstring row = inWorld ? PortalRows[i].inWorld : PortalRows[i].inEditor;
        if (row.empty())
            continue;
        if (row[1] == L' ')
            want.push_back(row.substr(0, 2) + L"\u2022 " + (inWorld ? L"alpha: " : L"") + L"Portal at (" +
                           std::to_wstring(i) + L",0) " + row.substr(2) + L"\n");
        else
            want.push_back(L"E \u2022 " + row);
    }
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        if (qv::ends_with(want[i], L"Details: "))
            EXPECT_EQ(want[i], got[i].substr(0, want[i].size()));
        else
            EXPECT_EQ(want[i], got[i]);
    }
}

TEST_F(CValidatorTest, PortalRulesInTheWorldAndInTheEditor)
{
    WritePortalWorld();
    CWorld* own = m_game->m_pWorld;
    const size_t npcs = m_game->m_NPCs.size();

    CValidator all(m_game->m_Config);
    all.ValidateAll();
    EXPECT_EQ(own, m_game->m_pWorld);
    // alpha, and beta as a target; gamma failed; the random cells and the one without a file are
    // not loaded.
    EXPECT_EQ(2u, CValidator::GetLoadedCount());
    {
        SCOPED_TRACE("world");
        ExpectRows(Texts(all.GetResults()), true);
    }

    // The editor's check of the location it holds: no world, no prefix.
    CValidator::ClearMap();
    CLoc alpha;
    alpha.LoadFromFile(Dir_Maps, L"alpha.map", true, false, false, false);
    CValidator editor(m_game->m_Config);
    editor.ValidateLoc(&alpha, false, false);
    {
        SCOPED_TRACE("editor");
        ExpectRows(Texts(editor.GetResults()), false);
    }
    CValidator::ClearMap();
    EXPECT_EQ(npcs, m_game->m_NPCs.size());
}

TEST_F(CValidatorTest, ShippedWorldHasNoProblems)
{
    m_game->ValidateWorld(true);
    EXPECT_EQ(std::vector<qvstring>{L"Validator: no problems found."}, m_game->m_Messages);
    // Odrenholm, over two world cells, and the barrow, each once.
    EXPECT_EQ(2u, CValidator::GetLoadedCount());
}

TEST_F(CValidatorTest, ShiftF11OnTheMainMenuRunsIt)
{
    m_game->ChangeState(GS_MAINMENU);
    eng::SEvent key{};
    key.Kind = eng::EK_KEY_INPUT;
    key.Key.KeyCode = static_cast<eng::EVIRTUAL_KEY>(0x7A); // F11
    key.Key.Pressed = true;
    key.Key.Shift = true;
    EXPECT_TRUE(m_game->KeyDown(key));
    EXPECT_EQ(std::vector<qvstring>{L"Validator: no problems found."}, m_game->m_Messages);
}

TEST_F(CValidatorTest, ScriptErrorOfATargetIsReportedAndItsNpcsLeaveTheList)
{
    ASSERT_TRUE(ktest::WriteBytes("Data/Scripts/tull.k", "this is ( no script"));
    const size_t npcs = m_game->m_NPCs.size();
    CValidator validator(m_game->m_Config);
    validator.ValidateAll();
    const std::vector<std::wstring> got = Texts(validator.GetResults());
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0u, got[0].find(L"E \u2022 Script error in location 'odrenholm' (1,0). Details: ")) << got[0];
    EXPECT_NE(std::wstring::npos, got[0].find(L"tull.k"));
    // The NPCs read before the failing one went with the discarded location: the list holds only
    // live NPCs (a reparse walks it).
    EXPECT_EQ(npcs, m_game->m_NPCs.size());
    for (CNpc* npc : m_game->m_NPCs)
        if (npc) {
            EXPECT_FALSE(npc->m_ScriptFile.empty());
        }

    // A second run starts afresh and reports it once more.
    validator.ValidateAll();
    EXPECT_EQ(1u, validator.GetResults().size());
}

TEST_F(CValidatorTest, DialogListsTheProblemsInRedAndOkClosesIt)
{
    // A staircase down from the shipped town to a cell of the barrow that holds no portal.
    CLoc town;
    town.LoadFromFile(Dir_Maps, L"odrenholm.map", true, false, false, false);
    ASSERT_FALSE(town.m_SpecialMap.At(3, 3).m_Present);
    town.AddPortal(18, 3, 3, L"barrow.map", 0);
    town.SaveToFile(qvstring(Dir_Maps) + L"odrenholm.map", true);

    CValidator validator(m_game->m_Config);
    validator.ValidateAll();
    ASSERT_EQ(1u, validator.GetResults().size());
    const TValidateErrorEntry entry = validator.GetResults()[0];
    EXPECT_EQ(VEK_ERROR, entry.m_Kind);
    EXPECT_NE(std::wstring::npos, entry.m_Text.find(L"odrenholm: Portal at ("));
    EXPECT_NE(std::wstring::npos, entry.m_Text.find(L") has invalid or non-existing target object\n"));
    validator.GetResults().push_back({VEK_WARNING, L"\u2022 a warning\n"});
    EXPECT_EQ(L"#img:warn# #col:red#" + entry.m_Text + L"#col#\n#img:warn# #col:orange#\u2022 a warning\n#col#",
              validator.GetDialogText());

    eng::gui::IGUIEnvironment* env = m_device->getGUIEnvironment();
    eng::gui::IGUIWindow* window = validator.CreateDialog(env);
    ASSERT_EQ(static_cast<eng::gui::IGUIElement*>(window), m_root->getElementFromId(VALIDATOR_DIALOG_ID, true));
    EXPECT_EQ(L"World Validation", std::wstring(window->getText()));
    m_game->DrawAll(true);
    eng::video::IImage* shot = m_device->getVideoDriver()->createScreenShot();
    ASSERT_NE(nullptr, shot);
    const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
    mkdir(dir.c_str(), 0755);
    m_device->getVideoDriver()->writeImageToFile(shot, (dir + "/validator_dialog.bmp").c_str());
    int red = 0, orange = 0;
    for (int y = 25 + 65; y < 25 + 65 + 250; ++y)
        for (int x = 300 + 15; x < 300 + 15 + 290; ++x) {
            const eng::video::SColor c = shot->getPixel(x, y);
            red += (c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60) ? 1 : 0;
            orange += (c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 200 && c.getBlue() < 60) ? 1 : 0;
        }
    shot->drop();
    EXPECT_GT(red, 20);
    EXPECT_GT(orange, 5);
    window->remove();

    // The modal dialog ends with a real click on OK.
    std::atomic<bool> done{false};
    std::thread player([&] {
        // Clicked again now and then, until the dialog's loop has taken a click.
        ktest::PollUntil(
            [&] {
                if (done)
                    return true;
                m_client.movePointer(m_originX + 300 + 115 + 50, m_originY + 25 + 325 + 12);
                m_client.button(1, true);
                m_client.button(1, false);
                return false;
            },
            std::chrono::milliseconds(400));
    });
    validator.ShowDialog(env);
    done = true;
    player.join();
    EXPECT_EQ(nullptr, m_root->getElementFromId(VALIDATOR_DIALOG_ID, true));
}

// The program itself under Xvfb.
class CValidateProgramTest : public ktest::CToolProgramFixture {
protected:
    // The program's window; 0 when none came.
    Window FindWindow()
    {
        Window window = 0;
        ktest::PollUntil([&] { return (window = m_client.findWindow("Kestrune")) != 0; },
                         std::chrono::milliseconds(10));
        return window;
    }
};

TEST_F(CValidateProgramTest, ShippedWorldPrintsItsLinesAndGoesOn)
{
    const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, {"-validate"}, "out.txt", true);
    ASSERT_TRUE(ktest::WaitForOutput(run, "Validator finished.")) << ktest::ReadBytes("out.txt");
    const Window window = FindWindow();
    ASSERT_NE(0u, window);
    // The box "Validator: no problems found." waits over the main menu, not over the loading
    // screen's black: once frames come, most of the window shows the menu's picture.
    long lit = 0;
    long total = 0;
    ktest::PollUntil(
        [&] {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_client.display(), window, &attributes))
                return false;
            XImage* image = XGetImage(m_client.display(), window, 0, 0, static_cast<unsigned>(attributes.width),
                                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
            if (!image)
                return false;
            lit = 0;
            total = 0;
            for (int y = 0; y < attributes.height; y += 4)
                for (int x = 0; x < attributes.width; x += 4, ++total)
                    if ((XGetPixel(image, x, y) & 0xFFFFFFu) != 0)
                        ++lit;
            XDestroyImage(image);
            return lit * 2 > total + 1;
        },
        std::chrono::milliseconds(200));
    EXPECT_GT(lit * 2, total) << "only " << lit << " of " << total << " pixels are not black";
    m_client.sendDeleteRequest(window);
    EXPECT_EQ(0, ktest::WaitProgram(run));
    const std::string out = ktest::ReadBytes("out.txt");
    const size_t launched = out.find("Validator launched...\n");
    ASSERT_NE(std::string::npos, launched) << out;
    EXPECT_LT(launched, out.find("Validator finished.\n"));
    EXPECT_FALSE(qv::FileExists(L"error.log"));
}

TEST_F(CValidateProgramTest, ChangedVersionBytesGoToTheBoxAndErrorLogWithCodeTwo)
{
    std::string world = ktest::ReadBytes("Data/big.world");
    ASSERT_GT(world.size(), 8u);
    world[5] = 9;
    ASSERT_TRUE(ktest::WriteBytes("Data/big.world", world));
    ktest::CProgramSession program(m_client, {"-validate"}, "out.txt");
    ASSERT_TRUE(program.WaitFor("Validator launched...")) << program.Out();
    // The entry is written before the box opens; the box holds the program until it is closed.
    ktest::PollUntil([] { return qv::FileExists(L"error.log"); }, std::chrono::milliseconds(10));
    program.Frames(10);
    EXPECT_TRUE(program.Running()) << "the program did not wait for its box";
    ASSERT_TRUE(program.Window());
    program.Close();
    EXPECT_EQ(2, program.Wait());
    const std::string out = ktest::ReadBytes("out.txt");
    EXPECT_EQ(std::string::npos, out.find("Validator finished.")) << out;
    // The log's lines: FF FE and 32-bit characters.
    const std::string log = ktest::ReadBytes("error.log");
    std::string narrow;
    for (char c : log)
        if (c >= 0x20 && c < 0x7F)
            narrow += c;
    EXPECT_NE(std::string::npos, narrow.find("invalid version")) << narrow;
    EXPECT_NE(std::string::npos, narrow.find("big.world")) << narrow;
}

} // namespace
