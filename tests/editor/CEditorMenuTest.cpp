// The editor's file and tool commands in the real game under Xvfb: the confirmations, the name
// prompt and the message boxes are answered by a player thread with real keys and clicks while
// the command runs its nested loop. Save As with the names it takes and refuses, Save without
// asking once a name is known, New and Exit asking first, Open keeping the location on a bad
// file, Clear taking the creatures off, and the tool bar hidden and shown again.

#include <gtest/gtest.h>

#include "QVLib/Files.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/gui/IGUIContextMenu.h"
#include "engine/gui/IGUIWindow.h"
#include "world/CGameContext.h"

#include "common/EditorTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class CEditorMenuTest : public ktest::CEditorFixture {
protected:
    // On the player's thread: lets frames pass and fails (closing it) when a box shows up.
    void NoBox()
    {
        AwaitFrames(20);
        const ktest::TEditorBox box = m_game->Box();
        if (box.kind != 0) {
            ADD_FAILURE() << "unexpected box " << qv::UnicodeToStr(box.caption);
            ClickBoxButton(box, box.buttons.back().first);
        }
    }

    // Save As with a typed name; the "not saved" box, when it comes, is answered and its text kept.
    void SaveAs(const std::wstring& name, std::wstring* refused)
    {
        WithPlayer([&] { Editor->SaveFile(true); },
                   [&] {
                       if (!AwaitBox(2, L"Save Location")) {
                           ADD_FAILURE() << "no name prompt";
                           return;
                       }
                       AwaitFrames();
                       TypeLine(name);
                       // The prompt goes; the refusal, when there is one, follows it at once.
                       ktest::PollUntil([&] { return m_game->Box().kind != 2; });
                       AwaitFrames();
                       const ktest::TEditorBox box = m_game->Box();
                       if (box.kind == 1) {
                           *refused = box.text;
                           ClickBoxButton(box, m_ok);
                       }
                   });
    }

    static bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }

    // Walks the pointer from `from` by step until the element highlights the index.
    bool WalkTo(eng::gui::IGUIContextMenu* menu, int index, qv::CPoint from, qv::CPoint step, int steps)
    {
        for (int i = 0; i < steps; ++i, from = from + step) {
            MoveTo(from);
            if (menu->getSelectedItem() == index)
                return true;
        }
        return false;
    }

    // Chooses the entry of the menu bar's menu with real clicks and moves: a click on the bar
    // opens its first menu, the pointer walks along the bar to the menu and down its drop-down to
    // the entry, where a click chooses it.
    bool ChooseFromMenu(int menu, int entry)
    {
        eng::gui::IGUIContextMenu* bar = Editor->GetMenu();
        const eng::core::rect<eng::s32> r = bar->getAbsolutePosition();
        const int y = r.upperLeft.y + 8;
        Click(qv::CPoint(r.upperLeft.x + 8, y));
        if (!WalkTo(bar, menu, qv::CPoint(r.upperLeft.x + 4, y), qv::CPoint(3, 0), 100))
            return false;
        eng::gui::IGUIContextMenu* sub = bar->getSubMenu(menu);
        if (!sub || !sub->isVisible())
            return false;
        const eng::core::rect<eng::s32> s = sub->getAbsolutePosition();
        if (!WalkTo(sub, entry, qv::CPoint(s.upperLeft.x + 15, s.upperLeft.y + 2), qv::CPoint(0, 2), 150))
            return false;
        Button(true);
        Button(false);
        return true;
    }
};

TEST_F(CEditorMenuTest, BareFileNames)
{
    struct TRow {
        const wchar_t* title;
        bool bare;
    };
    const TRow rows[] = {
        {L"village", true},   {L"keep.MAP", true},  {L"a.b", true},       {L".hidden", true},
        {L"", false},         {L"../evil", false},  {L"/tmp/evil", false}, {L"sub\\name", false},
        {L"..", false},       {L"...", false},      {L".map", false},     {L"..map", false},
        {L"...MAP", false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.title));
        EXPECT_EQ(row.bare, CEditor::IsBareFileName(row.title));
    }
}

TEST_F(CEditorMenuTest, TheMenuBarRunsItsCommandsByClicks)
{
    eng::gui::IGUIWindow* toolbar = Editor->GetToolbar();
    ASSERT_TRUE(ChooseFromMenu(2, 0)); // View, Toolbar
    EXPECT_FALSE(toolbar->isVisible());
    ASSERT_TRUE(ChooseFromMenu(2, 0));
    EXPECT_TRUE(toolbar->isVisible());

    // Undo does nothing.
    Loc().m_TerrainMap.At(1, 1) = 7;
    ASSERT_TRUE(ChooseFromMenu(1, 0));
    EXPECT_EQ(7, Loc().m_TerrainMap.At(1, 1));

    // File, Save As: the name prompt, then the file.
    bool chosen = false;
    WithPlayer([&] { chosen = ChooseFromMenu(0, 3); },
               [&] {
                   if (!AwaitBox(2, L"Save Location")) {
                       ADD_FAILURE() << "no name prompt";
                       return;
                   }
                   AwaitFrames();
                   TypeLine(L"bymenu");
               });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(Exists("Data/Locations/bymenu.map"));
    EXPECT_EQ(L"bymenu.map", Editor->m_FileTitle);

    // File, Properties: the location dialog, which Cancel closes.
    chosen = false;
    bool shown = false;
    WithPlayer([&] { chosen = ChooseFromMenu(0, 5); },
               [&] {
                   shown = AwaitElement(0);
                   ClickElement(6);
                   EXPECT_TRUE(AwaitGone(0));
               });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(shown);
}

TEST_F(CEditorMenuTest, ValidateListsTheLocationsBrokenPortalsInItsDialog)
{
    Loc().AddPortal(18, 2, 2, L"../outside.map", 0);
    bool chosen = false;
    std::wstring listed;
    WithPlayer([&] { chosen = ChooseFromMenu(3, 2); }, // Tools, Validate
               [&] {
                   // Validating loads every location of the world before its dialog shows.
                   ktest::TEditorBox box;
                   if (!AwaitBox(3, L"World Validation", &box)) {
                       ADD_FAILURE() << "no result dialog";
                       return;
                   }
                   listed = box.text;
                   ClickBoxButton(box, L"OK");
               });
    EXPECT_TRUE(chosen);
    EXPECT_NE(std::wstring::npos, listed.find(L"targets a non-existing location")) << qv::UnicodeToStr(listed);
    EXPECT_EQ(nullptr, m_device->getGUIEnvironment()->getRootGUIElement()->getElementFromId(61, true));
}

TEST_F(CEditorMenuTest, SaveAsTakesABareNameAndSaveThenWritesWithoutAsking)
{
    // The hero's mark and what was explored do not reach the file.
    Loc().m_ExploredMap.At(2, 2) = 255;
    const uint16_t hx = m_game->m_pHero->m_PosX, hy = m_game->m_pHero->m_PosY;
    Loc().m_MonsterMap.At(hx, hy) = HERO_MARKER;

    struct TRow {
        const wchar_t* typed;
        const char* file; // written under Data/Locations/, or null when refused
        const wchar_t* title;
    };
    const TRow rows[] = {
        {L"village", "Data/Locations/village.map", L"village.map"},
        {L"keep.map", "Data/Locations/keep.map", L"keep.map"},
        {L"../evil", nullptr, nullptr},
        {L"..", nullptr, nullptr},
        {L".map", nullptr, nullptr},
        {L"", nullptr, nullptr},
    };
    std::wstring title;
    for (const TRow& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.typed));
        std::wstring refused;
        SaveAs(row.typed, &refused);
        if (row.file) {
            EXPECT_TRUE(refused.empty()) << qv::UnicodeToStr(refused);
            EXPECT_TRUE(Exists(row.file));
            EXPECT_EQ(row.title, Editor->m_FileTitle);
            title = row.title;
        } else {
            EXPECT_EQ(L"File has NOT been saved.", refused);
            EXPECT_EQ(title, Editor->m_FileTitle) << "a refused name keeps the last title";
        }
    }
    EXPECT_FALSE(Exists("Data/evil.map"));
    EXPECT_FALSE(Exists("Data/Locations/.map"));
    EXPECT_FALSE(Exists("Data/Locations/keep.map.map"));

    CLoc saved;
    saved.LoadFromFile(L"Data/Locations/", L"keep.map", true, false, false, true);
    EXPECT_EQ(0, saved.m_ExploredMap.At(2, 2));
    EXPECT_NE(HERO_MARKER, saved.m_MonsterMap.At(hx, hy));

    // Save with a title writes at once.
    Loc().m_TerrainMap.At(1, 1) = 7;
    WithPlayer([&] { Editor->SaveFile(false); }, [&] { NoBox(); });
    CLoc again;
    again.LoadFromFile(L"Data/Locations/", L"keep.map", true, false, false, true);
    EXPECT_EQ(7, again.m_TerrainMap.At(1, 1));
}

TEST_F(CEditorMenuTest, NewAndExitAskFirstAndNewForgetsTheFileTitle)
{
    Editor->m_FileTitle = L"odrenholm.map";
    Loc().m_TerrainMap.At(1, 1) = 7;
    WithPlayer([&] { Editor->OnMenuFileNew(); }, [&] { Answer(L"New Location...", m_cancel); });
    EXPECT_EQ(7, Loc().m_TerrainMap.At(1, 1));
    EXPECT_EQ(L"odrenholm.map", Editor->m_FileTitle);

    CLoc* before = &Loc();
    WithPlayer([&] { Editor->OnMenuFileNew(); }, [&] { Answer(L"New Location...", m_yes); });
    EXPECT_NE(before, &Loc());
    EXPECT_TRUE(Editor->m_FileTitle.empty()) << "the next Save asks for a name";

    WithPlayer([&] { Editor->OnMenuFileExit(); }, [&] { Answer(L"Exit Editor...", m_cancel); });
    ASSERT_EQ(GS_EDITOR, m_game->m_State);
    ASSERT_NE(nullptr, Editor);
    WithPlayer([&] { Editor->OnMenuFileExit(); }, [&] { Answer(L"Exit Editor...", m_yes); });
    EXPECT_EQ(GS_MAINMENU, m_game->m_State);
    EXPECT_EQ(nullptr, Editor);
    EXPECT_EQ(nullptr, m_root->getElementFromId(EDITOR_TOOLBAR_ID, true));
}

TEST_F(CEditorMenuTest, OpenLoadsTheFileChosenInTheDialogAndPutsTheHeroInside)
{
    // A 2 x 1 location whose first cell is blocked: no cell of the hero's random area lies in it,
    // and its first open free cell is (1, 0).
    uint16_t blocking = NO_OBJECT;
    for (size_t i = 0; i < m_game->m_Info.objects.size() && blocking == NO_OBJECT; ++i)
        if ((m_game->m_Info.objects[i].flags & 1) == 0 && m_game->m_Info.objects[i].name != L"???")
            blocking = static_cast<uint16_t>(i);
    ASSERT_NE(NO_OBJECT, blocking);
    {
        CLoc tiny;
        tiny.m_pWorldLoc = Loc().m_pWorldLoc;
        tiny.CreateLoc(L"tiny", 2, 1, 0, 0);
        tiny.m_TerrainMap.At(0, 0) = tiny.m_TerrainMap.At(1, 0) = 0;
        tiny.m_ObjectMap.At(0, 0) = blocking;
        tiny.SaveToFile(L"Data/Locations/tiny.map", true);
    }
    m_game->m_pHero->m_PosX = 30;
    m_game->m_pHero->m_PosY = 20;

    // File > Open, Yes, then Cancel in the file dialog: nothing changes.
    bool chosen = false;
    WithPlayer([&] { chosen = ChooseFromMenu(0, 1); },
               [&] {
                   if (Answer(L"Open Location...", m_yes))
                       PickFile(L"");
               });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(40, Loc().m_Width);
    EXPECT_TRUE(Editor->m_FileTitle.empty());

    // File > Open, Yes, the file clicked in the list and OK: the location is the file's.
    WithPlayer([&] { chosen = ChooseFromMenu(0, 1); },
               [&] {
                   if (Answer(L"Open Location...", m_yes))
                       PickFile(L"tiny.map");
               });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(2, Loc().m_Width);
    EXPECT_EQ(1, Loc().m_Height);
    EXPECT_EQ(blocking, Loc().m_ObjectMap.At(0, 0));
    EXPECT_EQ(L"tiny.map", Editor->m_FileTitle);
    EXPECT_EQ(1, m_game->m_pHero->m_PosX);
    EXPECT_EQ(0, m_game->m_pHero->m_PosY);
    EXPECT_EQ(0, m_game->m_pHero->m_ViewX);
    Frames(5);
    EXPECT_EQ(GS_EDITOR, m_game->m_State);
}

TEST_F(CEditorMenuTest, ExitClosesTheWindowsTheEditorLeftOpen)
{
    // P, "]" and the special group's "Trigger" on a cell: the trigger window, which is not modal.
    Key(XK_p);
    Key(XK_bracketright);
    ASSERT_EQ(OG_SPEC, Editor->SelectedGroup());
    ASSERT_NO_FATAL_FAILURE(ChoosePlace(4));
    Click(CellCentre(5, 5));
    Frames(5);
    ASSERT_TRUE(m_game->Elements().count(17)) << "the trigger window is open";
    ASSERT_NE(nullptr, m_root->getElementFromId(17, true));

    bool chosen = false;
    WithPlayer([&] { chosen = ChooseFromMenu(0, 7); }, [&] { Answer(L"Exit Editor...", m_yes); });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(GS_MAINMENU, m_game->m_State);
    EXPECT_EQ(nullptr, Editor);
    Frames(5);
    EXPECT_EQ(nullptr, m_root->getElementFromId(17, true)) << "the trigger window left with the editor";
    EXPECT_EQ(nullptr, m_root->getElementFromId(19, true));
    EXPECT_FALSE(m_game->Elements().count(17));
}

TEST_F(CEditorMenuTest, OpenKeepsTheLocationWhenTheFileDoesNotLoad)
{
    {
        std::ofstream bad("Data/Locations/broken.map", std::ios::binary);
        bad << "not a location";
    }
    Loc().m_TerrainMap.At(1, 1) = 7;
    std::wstring told;
    WithPlayer([&] { EXPECT_FALSE(Editor->LoadMap(L"Data/Locations/broken.map")); },
               [&] { Answer(L"Open Location...", m_ok, &told); });
    EXPECT_NE(std::wstring::npos, told.find(L"NOT been opened")) << qv::UnicodeToStr(told);
    EXPECT_EQ(7, Loc().m_TerrainMap.At(1, 1));
    EXPECT_EQ(40, Loc().m_Width);
    EXPECT_TRUE(Editor->m_FileTitle.empty());

    // A location whose NPC's script no longer parses is refused the same way.
    {
        uint16_t type = 0;
        while (type < m_game->m_Info.monsters.size() && m_game->m_Info.monsters[type].family != 255)
            ++type;
        ASSERT_LT(type, m_game->m_Info.monsters.size());
        std::ofstream("Data/Scripts/fragile.k", std::ios::binary) << "// an NPC of the test\n";
        CLoc withNpc;
        withNpc.CreateLoc(L"fragile", 12, 10, 0, 0);
        withNpc.AddNPC(CNpc(L"Fragile", L"fragile.k", type, 3, 3, AI_IDLE));
        withNpc.SaveToFile(L"Data/Locations/fragile.map", true);
        std::ofstream("Data/Scripts/fragile.k", std::ios::binary | std::ios::trunc) << "if ( ( (\n";
    }
    told.clear();
    WithPlayer([&] { EXPECT_FALSE(Editor->LoadMap(L"Data/Locations/fragile.map")); },
               [&] { Answer(L"Open Location...", m_ok, &told); });
    EXPECT_NE(std::wstring::npos, told.find(L"fragile.k")) << qv::UnicodeToStr(told);
    EXPECT_EQ(7, Loc().m_TerrainMap.At(1, 1));
    EXPECT_EQ(GS_EDITOR, m_game->m_State);

    WithPlayer([&] { EXPECT_TRUE(Editor->LoadMap(L"Data/Locations/barrow.map")); }, [&] { NoBox(); });
    EXPECT_EQ(L"barrow.map", Editor->m_FileTitle);
    CLoc reference;
    reference.LoadFromFile(L"Data/Locations/", L"barrow.map", true, false, false, true);
    EXPECT_EQ(reference.m_Width, Loc().m_Width);
    EXPECT_EQ(reference.m_Height, Loc().m_Height);
}

TEST_F(CEditorMenuTest, ClearTakesTheCreaturesOffWithTheirCells)
{
    CLoc& loc = Loc();
    uint16_t type = 0;
    for (size_t i = 0; i < m_game->m_Info.monsters.size(); ++i)
        if (m_game->m_Info.monsters[i].family == 255 && !(m_game->m_Info.monsters[i].flags & 2)) {
            type = static_cast<uint16_t>(i);
            break;
        }
    const std::wstring name = m_game->m_Info.monsters[type].name;
    {
        std::ofstream script("Data/Scripts/" + qv::UnicodeToStr(name) + ".k", std::ios::binary);
        script << "// an NPC of the test\n";
    }
    loc.AddNPC(CNpc(name, name + L".k", type, 3, 3, AI_IDLE));
    loc.AddMonster(1, 5, 5, AI_ATTACK, nullptr);
    size_t npcs = 0;
    for (CNpc* npc : m_game->m_NPCs)
        npcs += npc != nullptr;
    ASSERT_GE(npcs, 1u);

    const uint16_t width = loc.m_Width, height = loc.m_Height, base = loc.m_BaseTerrain;
    loc.m_ObjectMap.At(2, 2) = 20;
    Editor->OnMenuToolsClearMap();
    EXPECT_EQ(width, loc.m_Width);
    EXPECT_EQ(height, loc.m_Height);
    for (CMonster* creature : loc.m_Monsters)
        EXPECT_EQ(nullptr, creature);
    EXPECT_TRUE(loc.m_Monsters.empty());
    for (CNpc* npc : m_game->m_NPCs)
        EXPECT_EQ(nullptr, npc);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            ASSERT_EQ(NO_MONSTER, loc.m_MonsterMap.At(x, y));
            ASSERT_EQ(NO_OBJECT, loc.m_ObjectMap.At(x, y));
            const uint16_t terrain = loc.m_TerrainMap.At(x, y);
            ASSERT_TRUE(terrain >= base && terrain <= base + 2) << x << "," << y << ": " << terrain;
        }

    // A reparse afterwards walks no freed NPC.
    WithPlayer([&] { Editor->OnMenuToolsReparseScripts(); }, [&] { Answer(L"Important message", m_ok); });
}

TEST_F(CEditorMenuTest, FailingSavesAndScriptsShowTheirErrorAndKeepTheEditor)
{
    // A file that cannot be written: its name is taken by a folder.
    ASSERT_EQ(0, mkdir("Data/Locations/taken.map", 0755));
    Editor->m_FileTitle = L"taken.map";
    std::wstring told;
    WithPlayer([&] { Editor->SaveFile(false); }, [&] { Answer(L"Save Location", m_ok, &told); });
    EXPECT_EQ(0u, told.find(L"File has NOT been saved.")) << qv::UnicodeToStr(told);
    EXPECT_EQ(GS_EDITOR, m_game->m_State);

    // An NPC whose script stops parsing: the reparse names it and the editor goes on.
    uint16_t type = 0;
    for (size_t i = 0; i < m_game->m_Info.monsters.size(); ++i)
        if (m_game->m_Info.monsters[i].family == 255 && !(m_game->m_Info.monsters[i].flags & 2)) {
            type = static_cast<uint16_t>(i);
            break;
        }
    const std::string file = "Data/Scripts/broken-npc.k";
    {
        std::ofstream script(file, std::ios::binary);
        script << "// an NPC of the test\n";
    }
    Loc().AddNPC(CNpc(L"Broken", L"broken-npc.k", type, 3, 3, AI_IDLE));
    {
        std::ofstream script(file, std::ios::binary | std::ios::trunc);
        script << "if ( ( (\n";
    }
    told.clear();
    WithPlayer([&] { Editor->OnMenuToolsReparseScripts(); }, [&] { Answer(L"Reparse Scripts", m_ok, &told); });
    EXPECT_NE(std::wstring::npos, told.find(L"broken-npc.k")) << qv::UnicodeToStr(told);
    EXPECT_EQ(GS_EDITOR, m_game->m_State);
}

TEST_F(CEditorMenuTest, GeneratorsKeepTheSizeAndCtrlPicksTheOtherWallStyle)
{
    const auto walls = [&](uint16_t first) {
        int count = 0;
        for (uint16_t y = 0; y < Loc().m_Height; ++y)
            for (uint16_t x = 0; x < Loc().m_Width; ++x) {
                const uint16_t object = Loc().m_ObjectMap.At(x, y);
                count += object >= first && object < first + 10;
            }
        return count;
    };
    Editor->OnMenuToolsDungeon();
    EXPECT_EQ(40, Loc().m_Width);
    EXPECT_EQ(30, Loc().m_Height);
    EXPECT_GT(walls(20), 0);
    EXPECT_EQ(0, walls(153));

    m_client.key(XK_Control_L, true);
    XFlush(m_client.display());
    ASSERT_TRUE(FramesUntil([&] { return m_device->isCtrlDown(); }));
    Editor->OnMenuToolsDungeon();
    m_client.key(XK_Control_L, false);
    XFlush(m_client.display());
    Frames();
    EXPECT_GT(walls(153), 0);
    EXPECT_EQ(0, walls(20));

    Editor->OnMenuToolsGenerate();
    EXPECT_EQ(40, Loc().m_Width);
    EXPECT_EQ(30, Loc().m_Height);
    EXPECT_EQ(0, walls(153));
}

TEST_F(CEditorMenuTest, TheToolbarsCloseButtonHidesItAndViewShowsItAgain)
{
    eng::gui::IGUIWindow* toolbar = Editor->GetToolbar();
    ASSERT_NE(nullptr, toolbar->getCloseButton());
    const eng::core::rect<eng::s32> r = toolbar->getCloseButton()->getAbsolutePosition();
    Click(qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2));
    EXPECT_FALSE(toolbar->isVisible());
    ASSERT_EQ(toolbar, m_root->getElementFromId(EDITOR_TOOLBAR_ID, true));
    Editor->OnMenuViewToolbar();
    EXPECT_TRUE(toolbar->isVisible());
}

} // namespace

// A game that ends itself, as the quit command does, in the first frame that shows a message box.
class CQuitUnderBoxGame : public ktest::CEditorGame {
public:
    void DrawAll(bool force) override
    {
        ktest::CEditorGame::DrawAll(force);
        if (m_bQuitUnderBox && Box().kind == 1) {
            m_bQuitUnderBox = false;
            Exit();
        }
    }

    bool m_bQuitUnderBox = false;
};

class CQuitUnderBoxTest : public ktest::CGameWindowFixture<CQuitUnderBoxGame> {
protected:
    void SetUp() override
    {
        m_args = {L"kestrune", L"-editor"};
        CGameWindowFixture<CQuitUnderBoxGame>::SetUp();
    }
};

// The game ends while a box of the editor's is up (the quit command's keys reach the game under a
// box): the editor's command, still waiting for its box, goes on with a live editor, and the
// editor is deleted with the game. The sanitizer build sees a use of the deleted editor otherwise.
TEST_F(CQuitUnderBoxTest, TheEditorLivesUntilTheGameEnds)
{
    ASSERT_NE(nullptr, Editor);
    CEditor* editor = Editor;
    m_game->m_bQuitUnderBox = true;
    editor->OnMenuFileNew();
    EXPECT_FALSE(m_game->m_bQuitUnderBox) << "no box came";
    EXPECT_EQ(GS_EXITING, m_game->m_State);
    EXPECT_EQ(nullptr, Editor);
}
