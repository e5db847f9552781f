// The batch location tools in the real game under Xvfb: "-qc" on the shipped world writes one
// ".qcf" copy per fixed location and leaves the location files as they were; a copy loads and
// saves back to the same bytes; a world of the test with random and dungeon-site cells, a
// location over two cells, a file name that is no bare name, a file that does not load and a
// copy that cannot be written; and the program with "-qc".

#include <gtest/gtest.h>

#include "QVLib/CRnd.h"
#include "QVLib/FileNames.h"
#include "common/EditorToolsTestSupport.h"
#include "common/ProgramRun.h"
#include "editor/CQCTools.h"
#include "game/base/KestruneDefs.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Every file of Data/Locations/ with its bytes.
std::map<std::string, std::string> LocationFiles()
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator("Data/Locations"))
        if (e.is_regular_file())
            files[e.path().filename().string()] = ktest::ReadBytes(e.path().string());
    return files;
}

// The game's console output while the function runs.
template <typename F> std::wstring Console(F&& run)
{
    std::wstringstream text;
    std::wstreambuf* old = std::wcout.rdbuf(text.rdbuf());
    try {
        run();
    } catch (...) {
        std::wcout.rdbuf(old);
        throw;
    }
    std::wcout.rdbuf(old);
    return text.str();
}

bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

using CQCToolsTest = ktest::CToolGameFixture;

TEST_F(CQCToolsTest, ShippedWorldGetsOneCopyPerFixedLocationAndKeepsItsFiles)
{
    const std::map<std::string, std::string> before = LocationFiles();
    const size_t npcs = m_game->m_NPCs.size();
    CWorld* own = m_game->m_pWorld;
    const std::wstring out = Console([&] { m_game->RunQCTools(); });
    EXPECT_TRUE(Has(out, L"QuickChange Tools working...\n")) << out;
    EXPECT_TRUE(Has(out, L"QuickChange Tools finished.\n")) << out;
    EXPECT_EQ(own, m_game->m_pWorld);
    EXPECT_EQ(npcs, m_game->m_NPCs.size());
    EXPECT_EQ(0u, m_game->GetQCTools().GetLocs().size());

    // The random cells, the tower floors and the dungeon site get none.
    std::map<std::string, std::string> after = LocationFiles();
    ASSERT_EQ(before.size() + 2, after.size());
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(bytes, after[name]) << name;
    ASSERT_TRUE(after.count("odrenholm.map.qcf"));
    ASSERT_TRUE(after.count("barrow.map.qcf"));

    // A copy is a location file as the program writes it: put in place of its location, hung in
    // its world cell and read back as a saved game reads it (the stocks it holds kept), it writes
    // the same bytes again.
    m_game->m_pWorld = new CWorld;
    m_game->m_pWorld->Load(L"big.world", false);
    for (const char* name : {"odrenholm.map", "barrow.map"}) {
        SCOPED_TRACE(name);
        const std::string copy = after[std::string(name) + ".qcf"];
        ASSERT_TRUE(ktest::WriteBytes(std::string("Data/Locations/") + name, copy));
        CLoc loc;
        for (uint16_t x = m_game->m_pWorld->m_Width; x-- > 0;)
            if (m_game->m_pWorld->m_Cells.At(x, 0).m_FileName == qv::StrToUnicode(name))
                loc.m_pWorldLoc = &m_game->m_pWorld->m_Cells.At(x, 0);
        ASSERT_NE(nullptr, loc.m_pWorldLoc);
        loc.LoadFromFile(Dir_Maps, qv::StrToUnicode(name), true, true, false, false);
        loc.SaveToFile(L"again.map", true);
        const std::string again = ktest::ReadBytes("again.map");
        size_t at = 0;
        while (at < copy.size() && at < again.size() && copy[at] == again[at])
            ++at;
        EXPECT_TRUE(copy == again) << "first difference at byte " << at << " of " << copy.size() << " / " << again.size();
    }
}

TEST_F(CQCToolsTest, CellsOfATestWorldAreCopiedOrSkipped)
{
    using ktest::SCell;
    ktest::WriteMap(L"a.map", 40, 15, {});
    ktest::WriteMap(L"r.map", 20, 15, {});
    ktest::WriteMap(L"s.map", 20, 15, {});
    ktest::WriteMap(L"w.map", 20, 15, {});
    ASSERT_TRUE(ktest::WriteBytes("Data/Locations/c.map", "MAP"));
    ASSERT_TRUE(ktest::WriteBytes("Data/outside.map", ktest::ReadBytes("Data/Locations/a.map")));
    // The copy of w.map cannot be written: a folder holds its name.
    ASSERT_EQ(0, mkdir("Data/Locations/w.map.qcf", 0755));
    ktest::WriteWorld({{L"a", L"a.map", 0},
                       {L"a", L"a.map", 0},
                       // A cell naming a file outside the locations folder is refused with the
                       // world file itself (the world's tests); here the cell has no file.
                       {L"b", L"", 0},
                       {L"c", L"c.map", 0},
                       {L"r", L"r.map", 1},
                       {L"s", L"s.map", 0, 1},
                       {L"e", L"", 0},
                       {L"w", L"w.map", 0}});
    const std::map<std::string, std::string> before = LocationFiles();

    const std::wstring out = Console([&] { m_game->RunQCTools(); });
    EXPECT_TRUE(Has(out, L"cannot load location 'c' (3,0) skipped. Details: ")) << out;
    EXPECT_TRUE(Has(out, L"the copy of 'w.map' could not be written.")) << out;
    EXPECT_TRUE(Has(out, L"QuickChange Tools finished.\n")) << out;
    EXPECT_EQ(2u, m_game->GetQCTools().GetSkippedCount());

    std::map<std::string, std::string> after = LocationFiles();
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(bytes, after[name]) << name;
    EXPECT_EQ(before.size() + 1, after.size());
    EXPECT_TRUE(after.count("a.map.qcf"));
    EXPECT_FALSE(fs::exists("Data/outside.map.qcf"));
    EXPECT_TRUE(fs::is_directory("Data/Locations/w.map.qcf"));
}

TEST_F(CQCToolsTest, RunsAddNoNpcEntriesAndKeepNoLocations)
{
    qv::CRnd::Reset(4321);
    m_game->RunQCTools();
    const size_t npcs = m_game->m_NPCs.size();
    const std::string copy = ktest::ReadBytes("Data/Locations/odrenholm.map.qcf");
    for (int run = 0; run < 3; ++run) {
        // The NPCs' stock is drawn afresh at every load.
        qv::CRnd::Reset(4321);
        m_game->RunQCTools();
        EXPECT_EQ(npcs, m_game->m_NPCs.size());
        for (CNpc* npc : m_game->m_NPCs)
            if (npc) {
                EXPECT_FALSE(npc->m_ScriptFile.empty());
            }
        EXPECT_EQ(0u, m_game->GetQCTools().GetLocs().size());
        // Each run writes the same copy again.
        EXPECT_TRUE(copy == ktest::ReadBytes("Data/Locations/odrenholm.map.qcf"));
    }
}

TEST_F(CQCToolsTest, MaintenanceOperationsChangeTheListedLocationsBeforeTheyAreWritten)
{
    m_game->m_pWorld = new CWorld;
    m_game->m_pWorld->Load(L"big.world", false);
    CQCTools tools;
    tools.EnumWorldLocationsAsLL();
    ASSERT_EQ(2u, tools.GetLocs().size());
    CLoc* town = tools.GetLocs()[0];
    ASSERT_EQ(L"odrenholm.map", town->m_FileName);
    CLoc extra;
    extra.CreateLoc(L"Extra", 20, 15, 0, 0);
    extra.m_FileName = L"extra.map";
    extra.m_LastExitTime = 77;
    tools.AddLocPtr(&extra, false);
    // A listed location whose file name would leave the folder gets no copy.
    CLoc stray;
    stray.CreateLoc(L"Stray", 20, 15, 0, 0);
    stray.m_FileName = L"../stray.map";
    tools.AddLocPtr(&stray, false);
    town->m_ExploredMap.Resize(1, 1);
    m_game->m_pWorld->m_Cells.At(1, 0).m_Spare1 = 0;
    m_game->m_pWorld->m_Cells.At(2, 0).m_Spare1 = 0;
    m_game->m_pWorld->m_Cells.At(4, 0).m_Spare1 = 0;

    const std::wstring out = Console([&] {
        tools.SetInsideOutsideFlag();
        tools.SetNormalAccess({L"ODRENHOLM", L"nosuch"}, true);
        tools.DumpInfo();
        tools.MakeMonstersAttackHero();
        tools.SetupIds();
        tools.ResetLastVisit();
        tools.ResizeRevMap();
    });
    EXPECT_TRUE(Has(out, L"Altering location " + town->m_Name + L"\n")) << out;
    EXPECT_TRUE(Has(out, L"Loc nosuch not found!\n")) << out;
    EXPECT_TRUE(Has(out, L"Loc UID 1,0: odrenholm, def terr: ")) << out;
    EXPECT_TRUE(Has(out, L"Need to resize location odrenholm, prev size 1x1, tgt 40x15\n")) << out;
    EXPECT_TRUE(Has(out, L"loc 0, mon 0 of " + std::to_wstring(town->m_Monsters.size()) + L", m_ID 65536\n")) << out;
    for (CLoc* loc : tools.GetLocs()) {
        EXPECT_TRUE(loc->m_Flags & LF_OUTSIDE);
        EXPECT_EQ(0u, loc->m_LastExitTime);
        EXPECT_EQ(loc->m_Width, loc->m_ExploredMap.m_Width);
        EXPECT_EQ(loc->m_Height, loc->m_ExploredMap.m_Height);
        for (CMonster* creature : loc->m_Monsters)
            EXPECT_EQ(creature->Class() == 1 && creature->m_HP != 0 && (creature->m_Present & 1),
                      creature->IsEnemyOf(HERO_ID));
    }
    EXPECT_EQ(1, m_game->m_pWorld->m_Cells.At(1, 0).m_Spare1);
    EXPECT_EQ(1, m_game->m_pWorld->m_Cells.At(2, 0).m_Spare1);
    EXPECT_EQ(0, m_game->m_pWorld->m_Cells.At(4, 0).m_Spare1);

    const std::wstring saved = Console([&] { tools.SaveAllLocations(); });
    EXPECT_TRUE(Has(saved, L"the copy of '../stray.map' could not be written. Details: \"../stray.map\" is not a bare file name"))
        << saved;
    EXPECT_FALSE(fs::exists("Data/stray.map.qcf"));
    EXPECT_TRUE(tools.GetLocs().empty());
    // The location that was only lent is written and kept.
    EXPECT_TRUE(fs::exists("Data/Locations/extra.map.qcf"));
    EXPECT_EQ(L"Extra", extra.m_Name);
    CLoc copy;
    copy.LoadFromFile(Dir_Maps, L"odrenholm.map.qcf", true, true, false, false);
    EXPECT_TRUE(copy.m_Flags & LF_OUTSIDE);
}

using CQCProgramTest = ktest::CToolProgramFixture;

TEST_F(CQCProgramTest, QcWritesTheCopiesThenTheMenuFollows)
{
    const std::map<std::string, std::string> before = LocationFiles();
    const ktest::SProgramRun run = ktest::StartProgram(KESTRUNE_PROGRAM, {"-qc"}, "out.txt", true);
    Window window = 0;
    ktest::PollUntil(
        [&] {
            if (ktest::ReadBytes("out.txt").find("Displaying menu.") != std::string::npos)
                window = m_client.findWindow("Kestrune");
            return window != 0;
        },
        std::chrono::milliseconds(10));
    ASSERT_NE(0u, window) << ktest::ReadBytes("out.txt");
    m_client.sendDeleteRequest(window);
    EXPECT_EQ(0, ktest::WaitProgram(run));
    const std::string out = ktest::ReadBytes("out.txt");
    const size_t working = out.find("QuickChange Tools working...\n");
    ASSERT_NE(std::string::npos, working) << out;
    EXPECT_LT(working, out.find("QuickChange Tools finished.\n"));
    std::map<std::string, std::string> after = LocationFiles();
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(bytes, after[name]) << name;
    EXPECT_EQ(before.size() + 2, after.size());
}

} // namespace
