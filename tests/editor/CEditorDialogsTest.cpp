// The editor's location, item and NPC property dialogs in the real game under Xvfb: a player
// thread types into their edit boxes and clicks their buttons with real keys and clicks while the
// dialog runs modal inside the command or the placement.

#include <gtest/gtest.h>

#include "QVLib/FileNames.h"
#include "creatures/CHero.h"
#include "creatures/CNpc.h"
#include "items/CItem.h"
#include "world/CGameContext.h"

#include "common/EditorTestSupport.h"
#include "common/ProgramRun.h"
#include "common/ProgramSession.h"
#include "common/ScratchDir.h"

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using CEditorDialogsTest = ktest::CEditorFixture;

TEST_F(CEditorDialogsTest, LocationPropertiesResizeAsksAndRefusesSizesThatDoNotFit)
{
    struct TRow {
        const wchar_t* width;
        const wchar_t* height;
        std::vector<std::pair<std::wstring, bool>> boxes; // caption, answered Yes (else OK / No)
        bool refused;
        uint16_t expectWidth, expectHeight;
        bool blockFirstCell = false; // the cell (0, 0) holds an object that blocks the way
    };
    const std::vector<TRow> rows = {
        {L"40", L"30", {}, false, 40, 30},
        {L"0", L"30", {{L"Location Properties", false}}, true, 40, 30},
        {L"40", L"70000", {{L"Location Properties", false}}, true, 40, 30},
        {L"19", L"30", {{L"Bad Size...", false}, {L"Resize Location...", true}}, false, 19, 30},
        {L"50", L"20", {{L"Resize Location...", false}}, false, 40, 30},
        {L"60", L"35", {}, false, 60, 35},
        // Cut to one blocked cell: no cell is free, the hero stands on the first one.
        {L"1", L"1", {{L"Bad Size...", false}, {L"Resize Location...", true}}, false, 1, 1, true},
    };
    uint16_t blocking = NO_OBJECT;
    for (size_t i = 0; i < m_game->m_Info.objects.size() && blocking == NO_OBJECT; ++i)
        if ((m_game->m_Info.objects[i].flags & 1) == 0 && m_game->m_Info.objects[i].name != L"???")
            blocking = static_cast<uint16_t>(i);
    ASSERT_NE(NO_OBJECT, blocking);
    for (const TRow& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(std::wstring(row.width) + L" x " + row.height));
        Editor->New();
        Loc().m_Name = L"Somewhere";
        if (row.blockFirstCell)
            Loc().m_ObjectMap.At(0, 0) = blocking;
        m_game->m_pHero->m_PosX = 30;
        m_game->m_pHero->m_PosY = 25;
        std::wstring shownWidth, shownHeight;
        WithPlayer([&] { Editor->ShowLocPropsDialog(); },
                   [&] {
                       ktest::TDialogElement element;
                       if (!AwaitElement(1, &element))
                           return;
                       shownWidth = element.text;
                       AwaitElement(2, &element);
                       shownHeight = element.text;
                       TypeInto(1, row.width);
                       TypeInto(2, row.height);
                       ClickElement(5);
                       for (const auto& [caption, yes] : row.boxes)
                           Answer(caption, caption == L"Resize Location..." ? (yes ? m_yes : m_no) : m_ok);
                       if (row.refused)
                           ClickElement(6);
                       EXPECT_TRUE(AwaitGone(0));
                   });
        EXPECT_EQ(L"40", shownWidth);
        EXPECT_EQ(L"30", shownHeight);
        EXPECT_EQ(row.expectWidth, Loc().m_Width);
        EXPECT_EQ(row.expectHeight, Loc().m_Height);
        EXPECT_EQ(row.expectWidth, Loc().m_TerrainMap.m_Width);
        // A refused size changes nothing, the name included.
        EXPECT_EQ(row.refused ? L"Somewhere" : L"", Loc().m_Name);
        // The hero never stands outside the map.
        EXPECT_LT(m_game->m_pHero->m_PosX, Loc().m_Width);
        EXPECT_LT(m_game->m_pHero->m_PosY, Loc().m_Height);
    }
}

TEST_F(CEditorDialogsTest, ItemPropertiesEditTheStacksOfTheCell)
{
    Key(XK_i);
    const uint16_t type = Editor->m_PanelMap.at(3);
    ChooseEntry(type);

    // The placement puts one piece there and opens the dialog: Blessed and Change, then OK.
    std::wstring listed;
    WithPlayer([&] { Click(CellCentre(6, 8)); },
               [&] {
                   ktest::TDialogElement status;
                   if (!AwaitElement(30, &status))
                       return;
                   ktest::TDialogElement quantity;
                   AwaitElement(27, &quantity);
                   listed = quantity.text;
                   ClickPoint(qv::CPoint(status.rect.upperLeft.x + 6, status.rect.upperLeft.y + 66));
                   ClickElement(25);
                   ClickElement(31);
                   EXPECT_TRUE(AwaitGone(21));
               });
    EXPECT_EQ(L"1", listed);
    ASSERT_EQ(1, Loc().GetItemCount(6, 8));
    EXPECT_EQ(type, Loc().GetItem(6, 8, 0)->m_Type);
    EXPECT_EQ(1u, Loc().GetItem(6, 8, 0)->m_Count);
    EXPECT_EQ(FLG_BLESSED, Loc().GetItem(6, 8, 0)->m_Flags & (FLG_BLESSED | FLG_CURSED));

    // A second piece makes a second stack. A durability beyond 16 bits is refused; Remove takes
    // the selected (first) stack away, and Add with quantity 0 leaves nothing on OK.
    std::wstring refused;
    WithPlayer([&] { Click(CellCentre(6, 8)); },
               [&] {
                   if (!AwaitElement(22))
                       return;
                   TypeInto(28, L"70000");
                   ClickElement(25);
                   Answer(L"Item Properties", m_ok, &refused);
                   ClickElement(24);
                   TypeInto(27, L"0");
                   TypeInto(28, L"5");
                   ClickElement(23);
                   ClickElement(31);
                   EXPECT_TRUE(AwaitGone(21));
               });
    EXPECT_NE(std::wstring::npos, refused.find(L"65535")) << qv::UnicodeToStr(refused);
    ASSERT_EQ(1, Loc().GetItemCount(6, 8));
    EXPECT_EQ(0, Loc().GetItem(6, 8, 0)->m_Flags & (FLG_BLESSED | FLG_CURSED));

    // Cancel keeps the cell as it is.
    ChooseEntry(EDITOR_PROPERTIES);
    WithPlayer([&] { Click(CellCentre(6, 8)); },
               [&] {
                   ClickElement(24);
                   ClickElement(32);
                   EXPECT_TRUE(AwaitGone(21));
               });
    EXPECT_EQ(1, Loc().GetItemCount(6, 8));
}

// A stack added in "Item Properties" weighs what its type weighs: placed, saved with the map, then
// played in the program ("kestrune pick.map") and picked up, it loads the hero by its weight.
TEST_F(CEditorDialogsTest, AnAddedStackWeighsAsItsTypeWhenTheMapIsPlayed)
{
    // A new location where the hero can stand on one cell only, (6, 8); the editor's hero aside.
    Editor->New();
    uint16_t blocking = NO_OBJECT;
    for (size_t i = 0; i < m_game->m_Info.objects.size() && blocking == NO_OBJECT; ++i)
        if ((m_game->m_Info.objects[i].flags & 1) == 0 && m_game->m_Info.objects[i].name != L"???")
            blocking = static_cast<uint16_t>(i);
    ASSERT_NE(NO_OBJECT, blocking);
    for (uint16_t y = 0; y < 20; ++y)
        for (uint16_t x = 0; x < 25; ++x)
            if (x != 6 || y != 8)
                Loc().m_ObjectMap.At(x, y) = blocking;
    CHero& hero = *m_game->m_pHero;
    if (Loc().m_MonsterMap.At(hero.m_PosX, hero.m_PosY) == HERO_MARKER)
        Loc().m_MonsterMap.At(hero.m_PosX, hero.m_PosY) = NO_MONSTER;
    hero.m_PosX = 30;
    hero.m_PosY = 25;
    Loc().m_MonsterMap.At(30, 25) = HERO_MARKER;
    hero.m_ViewX = 0;
    hero.m_ViewY = 0;

    // The lightest item of the panel's first page that weighs anything: eleven of them are a load
    // the hero can carry.
    Key(XK_i);
    uint16_t type = 0xFFFF;
    for (const auto& [entry, value] : Editor->m_PanelMap)
        if (entry < 27 && value < m_game->m_Info.items.size() && m_game->m_Info.items[value].weight > 0 &&
            (type == 0xFFFF || m_game->m_Info.items[value].weight < m_game->m_Info.items[type].weight))
            type = value;
    ASSERT_NE(0xFFFF, type);
    const TItemInfo& info = m_game->m_Info.items[type];
    ASSERT_LE(11u * info.weight, m_game->m_pHero->MaxLoad());

    // The placed piece removed, eleven added in its place, OK.
    ChooseEntry(type);
    WithPlayer([&] { Click(CellCentre(6, 8)); },
               [&] {
                   if (!AwaitElement(22))
                       return;
                   ClickElement(24);
                   TypeInto(27, L"11");
                   ClickElement(23);
                   ClickElement(31);
                   EXPECT_TRUE(AwaitGone(21));
               });
    ASSERT_EQ(1, Loc().GetItemCount(6, 8));
    const CItem& placed = *Loc().GetItem(6, 8, 0);
    EXPECT_EQ(type, placed.m_Type);
    EXPECT_EQ(11u, placed.m_Count);
    EXPECT_EQ(info.weight, placed.m_Weight);
    EXPECT_EQ(info.dmg1, placed.m_Dmg1);
    EXPECT_EQ(info.dmg2, placed.m_Dmg2);
    EXPECT_EQ(info.ac, placed.m_AC);
    EXPECT_EQ(info.durab, placed.m_Durability);

    WithPlayer([&] { Editor->SaveFile(true); },
               [&] {
                   if (!AwaitBox(2, L"Save Location"))
                       return;
                   AwaitFrames();
                   TypeLine(L"pick");
               });
    ASSERT_TRUE(qv::FileExists(L"Data/Locations/pick.map"));
    m_game->ChangeState(GS_MAINMENU);
    Frames(5);

    // The program plays the map: the hero stands on the stack, P picks it up, Shift+S saves.
    XLowerWindow(m_client.display(), m_window);
    XSync(m_client.display(), False);
    ktest::CProgramSession program(m_client, {"pick.map"}, "out.txt");
    EXPECT_TRUE(program.WaitFor("Game started.")) << program.Out();
    const bool window = program.Window(m_window);
    EXPECT_TRUE(window) << program.Out();
    if (window) {
        program.Tap(XK_p);
        program.Tap(XK_s, true);
        EXPECT_TRUE(program.WaitFor("Game saved successfully.")) << program.Out();
        program.Close();
    }
    EXPECT_EQ(0, program.Wait()) << program.Out();

    // The saved hero carries the eleven pieces at their weight, and nothing else.
    ASSERT_TRUE(m_game->Load(L"Wanderer.sav"));
    const CItem* carried = nullptr;
    for (const CItem& item : m_game->m_pHero->m_Inv)
        if (item.m_Count != 0 && item.m_Type == type)
            carried = &item;
    ASSERT_NE(nullptr, carried) << "the stack was not picked up";
    EXPECT_EQ(11u, carried->m_Count);
    EXPECT_EQ(info.weight, carried->m_Weight);
    EXPECT_EQ(11u * info.weight, m_game->m_pHero->CurLoad());
}

TEST_F(CEditorDialogsTest, NpcPropertiesTakeOnlyBareScriptNames)
{
    Key(XK_n);
    const uint16_t npcType = Editor->m_PanelMap.at(2);
    ChooseEntry(npcType);
    std::wstring refused;
    WithPlayer([&] { Click(CellCentre(9, 9)); },
               [&] {
                   Answer(L"Important message", m_ok);
                   if (!AwaitElement(14))
                       return;
                   TypeInto(14, L"../evil.k");
                   ClickElement(15);
                   Answer(L"NPC Properties", m_ok, &refused);
                   // The dialog stays for a better name; the NPC goes off the map.
                   TypeInto(14, L"guardx.k");
                   ClickElement(13);
                   ClickElement(15);
                   Answer(L"Important message", m_ok);
                   EXPECT_TRUE(AwaitGone(10));
               });
    EXPECT_NE(std::wstring::npos, refused.find(L"../evil.k")) << qv::UnicodeToStr(refused);
    EXPECT_FALSE(qv::FileExists(L"Data/evil.k"));
    EXPECT_EQ(NO_MONSTER, Loc().m_MonsterMap.At(9, 9));
    CNpc* placed = nullptr;
    for (CMonster* creature : Loc().m_Monsters)
        if (auto* npc = dynamic_cast<CNpc*>(creature); npc && npc->m_ScriptFile == L"guardx.k")
            placed = npc;
    ASSERT_NE(nullptr, placed);
    EXPECT_EQ(0, placed->m_Present & 1);
    // The default script is plain UTF-8 without a byte-order mark.
    const std::string script = FileBytes("Data/Scripts/guardx.k");
    ASSERT_FALSE(script.empty());
    EXPECT_NE(0, script.compare(0, 3, "\xEF\xBB\xBF"));

    // An empty script entry makes no file: the one of the type's name keeps its content.
    const std::string named = "Data/Scripts/" + qv::UnicodeToStr(m_game->m_Info.monsters[npcType].name) + ".k";
    const std::string own = "// the designer's own\r\n" + script;
    { std::ofstream(named, std::ios::binary) << own; }
    WithPlayer([&] { Click(CellCentre(11, 9)); },
               [&] {
                   TypeInto(14, L"");
                   ClickElement(15);
                   EXPECT_TRUE(AwaitGone(10));
               });
    EXPECT_EQ(own, FileBytes(named));
    ASSERT_NE(nullptr, Loc().GetNPC(11, 9));
    EXPECT_EQ(L"", Loc().GetNPC(11, 9)->m_ScriptFile);
}

} // namespace
