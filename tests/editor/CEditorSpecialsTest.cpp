// The editor's portal, generator, trigger and door dialogs in the real game under Xvfb: real
// clicks place the objects and a player thread answers the dialogs and message boxes while they
// run modal inside the placement (the trigger dialog is not modal and is answered directly).

#include <gtest/gtest.h>

#include "QVLib/FileNames.h"
#include "creatures/CDirection.h"
#include "creatures/CNpc.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIFont.h"
#include "engine/gui/IGUISkin.h"
#include "editor/TemporaryLocs.h"
#include "game/base/KestruneDefs.h"
#include "world/CGameContext.h"
#include "world/TWorldLocInfo.h"

#include "common/EditorTestSupport.h"

#include <cwctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

class CEditorSpecialsTest : public ktest::CEditorFixture {
protected:
    void SelectGroup(int group)
    {
        Editor->GetGroupCombo()->setSelected(group);
        Editor->UpdateObjectPanel();
    }

    // A location file with portals at (3, 4) and (10, 2) and count NPCs of a shipped script.
    void WriteTarget(const std::wstring& name, int npcs)
    {
        const std::wstring script = L"portalnpc.k";
        CNpc(m_game->m_Info.monsters[m_npcType].name, L"", m_npcType, 0, 0, AI_IDLE).GenerateDefaultScript(script);
        CLoc target;
        target.m_pWorldLoc = Loc().m_pWorldLoc;
        target.CreateLoc(L"target", 40, 30, 0, 0);
        target.AddPortal(18, 3, 4, L"first.map", 0);
        target.AddPortal(18, 10, 2, L"second.map", 0);
        for (int i = 0; i < npcs; ++i) {
            CNpc npc(m_game->m_Info.monsters[m_npcType].name, script, m_npcType, static_cast<uint16_t>(1 + i),
                     20, AI_IDLE);
            target.AddNPC(npc);
        }
        target.SaveToFile(qvstring(Dir_Maps) + name, true);
    }

    uint16_t m_npcType = 0;
};

TEST_F(CEditorSpecialsTest, PortalListsTheTargetsPortalsRowByRow)
{
    SelectGroup(OG_NPC);
    m_npcType = Editor->m_PanelMap.at(2);
    WriteTarget(L"target.map", 3);
    DropTrailingNpcEntries(); // the written location's own entries
    const size_t npcsBefore = m_game->m_NPCs.size();

    struct TRow {
        const wchar_t* text;
        bool unreadable;
        uint32_t param;
        size_t listed;
    };
    const std::vector<TRow> rows = {
        {L"target.map", false, (2u << 16) | 10u, 2},
        {L"missing.map", true, 0xFFFFFFFF, 0},
        {L"SOMEWHERE_UID", false, 0xFFFFFFFF, 0},
    };
    SelectGroup(OG_GATE);
    ChooseEntry(EDITOR_PROPERTIES);
    for (const TRow& row : rows) {
        SCOPED_TRACE(qv::UnicodeToStr(row.text));
        Loc().RemoveSpecialObject(6, 6);
        Loc().AddPortal(18, 6, 6, row.text, 7);
        std::wstring told, entry;
        WithPlayer([&] { Click(CellCentre(6, 6)); },
                   [&] {
                       if (row.unreadable)
                           Answer(L"Portal Properties", &told);
                       ClickElement(37);
                       EXPECT_TRUE(AwaitGone(33));
                   });
        const TSpecialObject& portal = Loc().m_SpecialMap.At(6, 6);
        EXPECT_EQ(row.param, portal.m_Param);
        EXPECT_EQ(18, portal.m_Value);
        EXPECT_EQ(row.text, portal.GetText());
        EXPECT_EQ(row.listed, Editor->m_PortalCells.size());
        EXPECT_EQ(row.unreadable, !told.empty());
        EXPECT_EQ(npcsBefore, m_game->m_NPCs.size());
    }
    // The row of (10, 2) comes before that of (3, 4).
    WithPlayer([&] {
        Loc().RemoveSpecialObject(6, 6);
        Loc().AddPortal(18, 6, 6, L"target.map", 7);
        Click(CellCentre(6, 6));
    },
               [&] { ClickElement(38); });
    ASSERT_EQ(2u, Editor->m_PortalCells.size());
    EXPECT_EQ(qv::CPoint(10, 2), Editor->m_PortalCells[0]);
    EXPECT_EQ(qv::CPoint(3, 4), Editor->m_PortalCells[1]);
    EXPECT_EQ(L"second.map", Editor->m_PortalObjects[0].GetText());

    // A 10-character target rewritten with a 5-character one keeps 20 data bytes.
    Loc().RemoveSpecialObject(6, 6);
    Loc().AddPortal(18, 6, 6, L"abcdefghij", 7);
    WithPlayer([&] { Click(CellCentre(6, 6)); },
               [&] {
                   TypeInto(34, L"vwxyz");
                   ClickElement(37);
                   EXPECT_TRUE(AwaitGone(33));
               });
    EXPECT_EQ(20u, Loc().m_SpecialMap.At(6, 6).m_Bytes.size());
    EXPECT_EQ('v', Loc().m_SpecialMap.At(6, 6).m_Bytes[0]);
    EXPECT_EQ('z', Loc().m_SpecialMap.At(6, 6).m_Bytes[8]);

    // A placed portal on an empty cell: its picture only while the dialog is open.
    const uint16_t gate = Editor->m_PanelMap.at(2);
    ChooseEntry(gate);
    uint16_t shown = 0;
    WithPlayer([&] { Click(CellCentre(8, 8)); },
               [&] {
                   AwaitElement(33);
                   shown = Loc().m_ObjectMap.At(8, 8);
                   ClickElement(37);
                   EXPECT_TRUE(AwaitGone(33));
               });
    EXPECT_EQ(gate, shown);
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(8, 8));
    ASSERT_TRUE(Loc().m_SpecialMap.At(8, 8).m_Present);
    EXPECT_EQ(gate, Loc().m_SpecialMap.At(8, 8).m_Value);
    EXPECT_EQ(0xFFFFFFFFu, Loc().m_SpecialMap.At(8, 8).m_Param);
}

TEST_F(CEditorSpecialsTest, GeneratorsShowTheirAmountsAndOkMakesAFirecamp)
{
    SelectGroup(OG_SPEC);
    // A new one shows 3 and 4.
    ChoosePlace(2);
    std::wstring minimum, maximum;
    // The dialog of a click on the cell: its amounts read, then OK.
    const auto amountsShown = [&](int x, int y) {
        WithPlayer([&] { Click(CellCentre(x, y)); },
                   [&] {
                       ktest::TDialogElement element;
                       AwaitElement(42, &element);
                       minimum = element.text;
                       AwaitElement(43, &element);
                       maximum = element.text;
                       ClickElement(44);
                       EXPECT_TRUE(AwaitGone(39));
                   });
    };
    amountsShown(5, 5);
    EXPECT_EQ(L"3", minimum);
    EXPECT_EQ(L"4", maximum);
    const TSpecialObject& made = Loc().m_SpecialMap.At(5, 5);
    ASSERT_TRUE(made.m_Present);
    EXPECT_EQ(2, made.m_Type);
    EXPECT_EQ(99, made.m_Value);
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(5, 5));
    const std::vector<unsigned char> firecamp = {1, 0, 0, 0, 0, 0, 3, 0, 4, 0};
    EXPECT_EQ(firecamp, made.m_Bytes);

    // An encounter of 2 to 6 shows its amounts; OK turns it into a firecamp of the first type.
    Loc().AddGenerator(7, 5, GT_CREATURES, 3, 2, 6);
    ChoosePlace(1);
    amountsShown(7, 5);
    EXPECT_EQ(L"2", minimum);
    EXPECT_EQ(L"6", maximum);
    const std::vector<unsigned char> rewritten = {1, 0, 0, 0, 0, 0, 2, 0, 6, 0};
    EXPECT_EQ(rewritten, Loc().m_SpecialMap.At(7, 5).m_Bytes);
    EXPECT_EQ(99, Loc().m_SpecialMap.At(7, 5).m_Value);

    // An amount beyond 16 bits is refused, not wrapped; the dialog stays until Cancel.
    std::wstring refused;
    WithPlayer([&] { Click(CellCentre(7, 5)); },
               [&] {
                   TypeInto(43, L"65536");
                   ClickElement(44);
                   Answer(L"Generator Properties", &refused);
                   ClickElement(45);
                   EXPECT_TRUE(AwaitGone(39));
               });
    EXPECT_NE(std::wstring::npos, refused.find(L"65535"));
    EXPECT_EQ(rewritten, Loc().m_SpecialMap.At(7, 5).m_Bytes);
}

TEST_F(CEditorSpecialsTest, TriggersWriteTheirDefaultScriptOnceWithoutAByteOrderMark)
{
    SelectGroup(OG_SPEC);
    ChoosePlace(4);
    const std::string path = "Data/Scripts/trigger.k";
    std::remove(path.c_str());
    // The window is not modal: the placement returns with it open.
    Click(CellCentre(6, 7));
    ASSERT_TRUE(Editor->GetObjectPanel() && m_game->Elements().count(18));

    // A name with a folder is refused and the window stays.
    std::wstring refused;
    WithPlayer([&] {},
               [&] {
                   TypeInto(18, L"../t.k");
                   ClickElement(19);
                   Answer(L"Trigger Properties", &refused);
               });
    Frames(10);
    EXPECT_NE(std::wstring::npos, refused.find(L"../t.k"));
    EXPECT_FALSE(Loc().m_SpecialMap.At(6, 7).m_Present);
    ASSERT_TRUE(m_game->Elements().count(17));

    std::wstring told;
    WithPlayer([&] {},
               [&] {
                   TypeInto(18, L"trigger.k");
                   ClickElement(19);
                   Answer(L"Important message", &told);
                   EXPECT_TRUE(AwaitGone(17));
               });
    EXPECT_NE(std::wstring::npos, told.find(L"A default script has been generated.")) << qv::UnicodeToStr(told);
    const TSpecialObject& trigger = Loc().m_SpecialMap.At(6, 7);
    ASSERT_TRUE(trigger.m_Present);
    EXPECT_EQ(6, trigger.m_Type);
    EXPECT_EQ(L"trigger.k", trigger.GetText());
    const std::wstring uid = Loc().m_pWorldLoc ? Loc().m_pWorldLoc->m_UID : L"";
    EXPECT_EQ("// DeactivateSpecial (\"" + qv::UnicodeToStr(uid) + "\", 6, 7)\r\n\r\n", FileBytes(path));

    // A second trigger of that name finds the file and says nothing.
    Click(CellCentre(8, 7));
    const std::string before = FileBytes(path);
    WithPlayer([&] {},
               [&] {
                   ClickElement(19);
                   EXPECT_TRUE(AwaitGone(17));
                   AwaitFrames(20);
                   EXPECT_EQ(0, m_game->Box().kind);
               });
    EXPECT_TRUE(Loc().m_SpecialMap.At(8, 7).m_Present);
    EXPECT_EQ(before, FileBytes(path));

    // A script that cannot be made (its name too long for the file system) is named in a message
    // box; the editor goes on.
    Click(CellCentre(10, 7));
    const std::wstring longName = std::wstring(300, L'a') + L".k";
    m_root->getElementFromId(18, true)->setText(longName.c_str());
    std::wstring failed;
    WithPlayer([&] {},
               [&] {
                   ClickElement(19);
                   Answer(L"Trigger Properties", &failed);
                   EXPECT_TRUE(AwaitGone(17));
               });
    EXPECT_NE(std::wstring::npos, failed.find(L"could not be created")) << qv::UnicodeToStr(failed);
    EXPECT_NE(nullptr, Editor);
    EXPECT_TRUE(Loc().m_SpecialMap.At(10, 7).m_Present);
}

TEST_F(CEditorSpecialsTest, DoorsTakeTheirLockPictureAndTrap)
{
    SelectGroup(OG_DOOR);
    const uint16_t door = Editor->m_PanelMap.at(2);
    ChooseEntry(door);
    // A new door opens closed; unchecked, it gets the open picture.
    WithPlayer([&] { Click(CellCentre(4, 4)); },
               [&] {
                   ClickElement(59);
                   ClickElement(56);
                   EXPECT_TRUE(AwaitGone(54));
               });
    const TSpecialObject& made = Loc().m_SpecialMap.At(4, 4);
    ASSERT_TRUE(made.m_Present);
    EXPECT_EQ(4, made.m_Type);
    EXPECT_EQ(door + 2, made.m_Value);
    EXPECT_EQ(0xFFFEu, made.m_Param);
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(4, 4));

    // A locked, closed door with a disarmed flame trap: unlocking keeps it closed and arms the trap.
    TSpecialObject& trapped = Loc().m_SpecialMap.At(6, 4);
    trapped.m_Present = 1;
    trapped.m_Type = 4;
    trapped.m_Value = door;
    trapped.m_Param = 0x70000 | 5;
    trapped.m_Bytes = {1, 0, 0, 0, 0};
    ChooseEntry(EDITOR_PROPERTIES);
    WithPlayer([&] { Click(CellCentre(6, 4)); },
               [&] {
                   ClickElement(58);
                   ClickElement(56);
                   EXPECT_TRUE(AwaitGone(54));
               });
    EXPECT_EQ(door, trapped.m_Value);
    EXPECT_EQ(0x50000u | 5u, trapped.m_Param);
    const std::vector<unsigned char> armed = {1, 0, 0, 0, 1};
    EXPECT_EQ(armed, trapped.m_Bytes);
}

TEST_F(CEditorSpecialsTest, ThePortalsBrowseButtonTakesTheFileChosen)
{
    WriteTarget(L"target.map", 0);
    SelectGroup(OG_GATE);
    ASSERT_NO_FATAL_FAILURE(ChoosePlace(2));
    const uint16_t gate = Editor->m_PanelMap.at(2);
    std::wstring taken;
    WithPlayer([&] { Click(CellCentre(7, 7)); },
               [&] {
                   if (!ClickElement(35))
                       return;
                   if (!PickFile(L"target.map"))
                       return;
                   ktest::PollUntil(
                       [&] {
                           ktest::TDialogElement box;
                           if (AwaitElement(34, &box))
                               taken = box.text;
                           return taken == L"target.map";
                       },
                       std::chrono::milliseconds(10));
                   ClickElement(37);
                   EXPECT_TRUE(AwaitGone(33));
               });
    EXPECT_EQ(L"target.map", taken);
    const TSpecialObject& portal = Loc().m_SpecialMap.At(7, 7);
    ASSERT_TRUE(portal.m_Present);
    EXPECT_EQ(1, portal.m_Type);
    EXPECT_EQ(gate, portal.m_Value);
    EXPECT_EQ(L"target.map", portal.GetText());
    // The list's first entry, the portal at (10, 2), was chosen.
    EXPECT_EQ((2u << 16) | 10u, portal.m_Param);
}

TEST_F(CEditorSpecialsTest, TheTitleBarCloseButtonTakesTheTemporaryPictureAway)
{
    struct TRow {
        int group, window;
    };
    const TRow rows[] = {{OG_GATE, 33}, {OG_SPEC, 39}, {OG_SIGN, 46}, {OG_DOOR, 54}};
    int x = 3;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.window);
        SelectGroup(row.group);
        ASSERT_NO_FATAL_FAILURE(ChoosePlace(2));
        x += 2;
        bool shown = false;
        WithPlayer([&] { Click(CellCentre(x, 6)); },
                   [&] {
                       shown = AwaitElement(row.window);
                       if (!ClickElement(ktest::CEditorGame::CloseButtonKey + row.window))
                           return;
                       EXPECT_TRUE(AwaitGone(row.window));
                   });
        EXPECT_TRUE(shown);
        EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(static_cast<uint16_t>(x), 6)) << "no picture stays on the map";
        EXPECT_FALSE(Loc().m_SpecialMap.At(static_cast<uint16_t>(x), 6).m_Present);
    }
    // Nothing of them reaches a saved file.
    WithPlayer([&] { Editor->SaveFile(true); },
               [&] {
                   if (AwaitBox(2, L"Save Location")) {
                       AwaitFrames();
                       TypeLine(L"closed");
                   }
               });
    CLoc saved;
    saved.m_pWorldLoc = Loc().m_pWorldLoc;
    saved.LoadFromFile(L"", L"Data/Locations/closed.map", true, false, true, false);
    for (int cx = 5; cx <= x; cx += 2) {
        EXPECT_EQ(NO_OBJECT, saved.m_ObjectMap.At(static_cast<uint16_t>(cx), 6));
        EXPECT_FALSE(saved.m_SpecialMap.At(static_cast<uint16_t>(cx), 6).m_Present);
    }
}

// While a property dialog runs modal inside the placement, the keys its edit box leaves (Control
// with a letter) reach no game command: the quit question asked before the placement is not
// answered by Control+Y under the dialog, which would leave the editor and free it and its
// location under the dialog's own code. After the dialog the question still waits.
TEST_F(CEditorSpecialsTest, KeysUnderAPropertyDialogReachNoGameCommand)
{
    struct TRow {
        int group, window, editBox;
    };
    const TRow rows[] = {{OG_GATE, 33, 34}, {OG_SPEC, 39, 42}, {OG_SIGN, 46, 50}};
    CEditor* const editor = Editor;
    CLoc* const loc = m_game->m_pCurLoc;
    int x = 3;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.window);
        SelectGroup(row.group);
        ASSERT_NO_FATAL_FAILURE(ChoosePlace(2));
        x += 2;
        Key(XK_q);
        ASSERT_NE(nullptr, Loc().m_pDirection);
        ASSERT_EQ(PD_QUIT_YN, Loc().m_pDirection->GetMode());
        bool shown = false;
        WithPlayer([&] { Click(CellCentre(x, 6)); },
                   [&] {
                       shown = AwaitElement(row.window);
                       if (shown && ClickElement(row.editBox)) {
                           m_client.key(XK_Control_L, true);
                           m_client.tapKey(XK_y);
                           m_client.tapKey(XK_u);
                           m_client.key(XK_Control_L, false);
                           XFlush(m_client.display());
                       }
                       // The keys come before the click in the server's order.
                       const bool closed = shown && ClickElement(ktest::CEditorGame::CloseButtonKey + row.window) &&
                                           AwaitGone(row.window);
                       EXPECT_TRUE(closed);
                       // A dialog whose editor has gone under it is closed by nothing: its loop is
                       // ended, so that the test ends too (on the freed editor).
                       if (!closed || m_game->GetGameState() != GS_EDITOR)
                           CGame::BreakMainGameLoop();
                   });
        EXPECT_TRUE(shown);
        ASSERT_EQ(GS_EDITOR, m_game->GetGameState());
        ASSERT_EQ(editor, Editor);
        ASSERT_EQ(loc, m_game->m_pCurLoc);
        EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(static_cast<uint16_t>(x), 6));
        ASSERT_NE(nullptr, Loc().m_pDirection) << "the question was answered under the dialog";
        EXPECT_EQ(PD_QUIT_YN, Loc().m_pDirection->GetMode());
        // In the editor N picks the NPC group before the question sees it: the question is put away.
        Loc().CancelPointDirection();
    }
}

TEST_F(CEditorSpecialsTest, RoadSignsTakeAStringIdFromTheFilteredList)
{
    const int row = m_device->getGUIEnvironment()->getSkin()->getFont()->getDimension(L"A").height + 4;
    SelectGroup(OG_SIGN);
    const uint16_t sign = Editor->m_PanelMap.at(2);
    ChooseEntry(sign);
    // A new sign: the list filtered by "STR_SIGN"; its first id chosen.
    std::wstring chosen;
    uint16_t shown = 0;
    WithPlayer([&] { Click(CellCentre(3, 3)); },
               [&] {
                   ktest::TDialogElement list;
                   if (!AwaitElement(47, &list))
                       return;
                   shown = Loc().m_ObjectMap.At(3, 3);
                   ClickPoint(qv::CPoint(list.rect.upperLeft.x + 30, list.rect.upperLeft.y + 2 + row + row / 2));
                   AwaitFrames();
                   ktest::TDialogElement label;
                   AwaitElement(49, &label);
                   chosen = label.text;
                   ClickElement(52);
                   EXPECT_TRUE(AwaitGone(46));
               });
    EXPECT_EQ(114, shown);
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(3, 3));
    EXPECT_NE(std::wstring::npos, chosen.find(L"STR_SIGN")) << qv::UnicodeToStr(chosen);
    const TSpecialObject& made = Loc().m_SpecialMap.At(3, 3);
    ASSERT_TRUE(made.m_Present);
    EXPECT_EQ(3, made.m_Type);
    EXPECT_EQ(sign, made.m_Value);
    EXPECT_EQ(chosen, made.GetText());

    // Reopened with the tag in small letters or without "STR_SIGN": its entry is selected either way.
    ChooseEntry(EDITOR_PROPERTIES);
    std::wstring lower = chosen;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    for (const std::wstring& tag : {lower, std::wstring(L"STR_MENU_EXIT")}) {
        SCOPED_TRACE(qv::UnicodeToStr(tag));
        Loc().RemoveSpecialObject(3, 3);
        Loc().AddRoadSign(3, 3, sign, tag);
        std::wstring label;
        WithPlayer([&] { Click(CellCentre(3, 3)); },
                   [&] {
                       ktest::TDialogElement element;
                       if (!AwaitElement(49, &element))
                           return;
                       label = element.text;
                       ClickElement(53);
                       EXPECT_TRUE(AwaitGone(46));
                   });
        EXPECT_TRUE(qv::equals(label, tag, false)) << qv::UnicodeToStr(label);
        EXPECT_EQ(tag, Loc().m_SpecialMap.At(3, 3).GetText());
    }
    // "(none)" stores an empty tag.
    WithPlayer([&] { Click(CellCentre(3, 3)); },
               [&] {
                   ktest::TDialogElement list;
                   if (!AwaitElement(47, &list))
                       return;
                   ClickPoint(qv::CPoint(list.rect.upperLeft.x + 30, list.rect.upperLeft.y + 2 + row / 2));
                   ClickElement(52);
                   EXPECT_TRUE(AwaitGone(46));
               });
    EXPECT_TRUE(Loc().m_SpecialMap.At(3, 3).m_Present);
    EXPECT_EQ(L"", Loc().m_SpecialMap.At(3, 3).GetText());
}

} // namespace
