// The location editor in the real game under Xvfb: started by "-editor" (also with a location
// file), by the main menu's key and button; groups chosen by keys, panel entries and map cells by
// real clicks; terrain painted and walls dragged with the button held; big objects, item stacks,
// NPCs, monsters and altars placed; the placements it refuses.

#include <gtest/gtest.h>

#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/gui/IGUIComboBox.h"
#include "engine/gui/IGUIContextMenu.h"
#include "engine/gui/IGUIWindow.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "world/CGameContext.h"
#include "world/CWorld.h"

#include "common/EditorTestSupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <map>
#include <vector>

namespace {

using ktest::CEditorFixture;

class CEditorTest : public CEditorFixture {
protected:
    void SetUp() override
    {
        CEditorFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(GS_EDITOR, m_game->m_State);
        ASSERT_NE(nullptr, Editor);
        // A bare location with the view at its corner and the hero out of the way.
        Editor->OnMenuToolsClearMap();
        m_game->m_pHero->m_ViewX = 0;
        m_game->m_pHero->m_ViewY = 0;
        m_game->m_pHero->m_PosX = 19;
        m_game->m_pHero->m_PosY = 14;
        Loc().m_MonsterMap.At(19, 14) = HERO_MARKER;
        Frames();
    }

    int CreatureCount()
    {
        int count = 0;
        for (CMonster* m : Loc().m_Monsters)
            if (m && m->m_HP != 0)
                ++count;
        return count;
    }
};

TEST_F(CEditorTest, StartsFromTheCommandLineOnANewLocation)
{
    EXPECT_EQ(40, Loc().m_Width);
    EXPECT_EQ(30, Loc().m_Height);
    EXPECT_TRUE(Editor->m_FileTitle.empty());
    eng::gui::IGUIElement* toolbar = m_root->getElementFromId(EDITOR_TOOLBAR_ID, true);
    ASSERT_NE(nullptr, toolbar);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(22u, Editor->GetGroupCombo()->getItemCount());
    EXPECT_EQ(OG_WLD, Editor->SelectedGroup());
    EXPECT_EQ(0, Editor->GetObjectPanel()->GetSelected());
    EXPECT_EQ(EDITOR_ERASER, Editor->m_PanelMap.at(0));
    ASSERT_NE(nullptr, Editor->GetMenu());
    EXPECT_EQ(4u, Editor->GetMenu()->getItemCount());
}

TEST_F(CEditorTest, KeysChooseGroupsAndToggleTheToolbar)
{
    struct TRow {
        KeySym key;
        int group;
        uint16_t first; // value of the first entry
    };
    const TRow rows[] = {
        {XK_t, OG_TERR, 0},       {XK_w, OG_WALL, EDITOR_ERASER}, {XK_i, OG_ITEM, EDITOR_ERASER},
        {XK_5, OG_BURN, EDITOR_ERASER}, {XK_bracketleft, OG_DUNG, EDITOR_ERASER},
        {XK_bracketright, OG_BURN, EDITOR_ERASER},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.group);
        Key(row.key);
        EXPECT_EQ(row.group, Editor->SelectedGroup());
        EXPECT_EQ(0, Editor->GetObjectPanel()->GetSelected());
        EXPECT_EQ(row.first, Editor->m_PanelMap.at(0));
    }
    // The edges: '[' in group 0 and ']' in group 21 change nothing.
    Key(XK_0);
    Key(XK_bracketleft);
    EXPECT_EQ(OG_MISC, Editor->SelectedGroup());
    Editor->GetGroupCombo()->setSelected(OG_LODES);
    Key(XK_bracketright);
    EXPECT_EQ(OG_LODES, Editor->SelectedGroup());

    // The big objects list one entry per set of four, the walls one per set of ten.
    Key(XK_8);
    EXPECT_EQ(125, Editor->m_PanelMap.at(1));
    EXPECT_EQ(129, Editor->m_PanelMap.at(2));
    Key(XK_w);
    EXPECT_EQ(3, Editor->m_PanelMap.at(1));
    EXPECT_EQ(20, Editor->m_PanelMap.at(2));
    EXPECT_EQ(153, Editor->m_PanelMap.at(3));
    EXPECT_EQ(4u, Editor->m_PanelMap.size());

    eng::gui::IGUIElement* toolbar = m_root->getElementFromId(EDITOR_TOOLBAR_ID, true);
    Key(XK_o);
    EXPECT_FALSE(toolbar->isVisible());
    Key(XK_o);
    EXPECT_TRUE(toolbar->isVisible());
}

TEST_F(CEditorTest, PaintsTerrainOnEveryCellEnteredWhileHeld)
{
    Key(XK_t);
    const uint16_t terrain = Editor->m_PanelMap.at(4);
    ChooseEntry(terrain);
    const std::vector<qv::CPoint> path = {{3, 3}, {4, 3}, {5, 3}, {5, 4}};
    for (const qv::CPoint& c : path)
        ASSERT_NE(terrain, Loc().m_TerrainMap.At(c.x, c.y));
    const uint16_t beside = Loc().m_TerrainMap.At(4, 4);
    DragCells(path);
    for (const qv::CPoint& c : path) {
        SCOPED_TRACE(c.x * 100 + c.y);
        EXPECT_EQ(terrain, Loc().m_TerrainMap.At(c.x, c.y));
    }
    EXPECT_EQ(beside, Loc().m_TerrainMap.At(4, 4));
    EXPECT_FALSE(Editor->m_ButtonDown);

    // Objects of the single groups paint the same way; the eraser empties.
    Key(XK_2);
    const uint16_t object = Editor->m_PanelMap.at(1);
    ChooseEntry(object);
    DragCells({{7, 6}, {8, 6}});
    EXPECT_EQ(object, Loc().m_ObjectMap.At(7, 6));
    EXPECT_EQ(object, Loc().m_ObjectMap.At(8, 6));
    ChooseEntry(EDITOR_ERASER);
    Click(CellCentre(7, 6));
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(7, 6));
    EXPECT_EQ(object, Loc().m_ObjectMap.At(8, 6));
}

// Stone wall: its set starts at object 20, so each piece is its own object id.
TEST_F(CEditorTest, DraggedWallsTakeTheJoiningPieces)
{
    Key(XK_w);
    ChooseEntry(20);
    struct TRow {
        const char* name;
        std::vector<qv::CPoint> drag;
        std::vector<std::pair<qv::CPoint, uint16_t>> expected;
    };
    const TRow rows[] = {
        {"single", {{10, 10}}, {{{10, 10}, 29}}},
        {"horizontal", {{2, 3}, {3, 3}, {4, 3}}, {{{2, 3}, 25}, {{3, 3}, 21}, {{4, 3}, 27}}},
        {"vertical", {{8, 2}, {8, 3}, {8, 4}}, {{{8, 2}, 23}, {{8, 3}, 20}, {{8, 4}, 28}}},
        {"block", {{12, 2}, {13, 2}, {13, 3}, {12, 3}}, {{{12, 2}, 26}, {{13, 2}, 23}, {{12, 3}, 25}, {{13, 3}, 24}}},
        {"left edge", {{0, 6}, {0, 7}, {0, 8}}, {{{0, 6}, 23}, {{0, 7}, 20}, {{0, 8}, 24}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        DragCells(row.drag);
        for (const auto& [cell, piece] : row.expected) {
            SCOPED_TRACE(cell.x * 100 + cell.y);
            EXPECT_EQ(piece, Loc().m_ObjectMap.At(cell.x, cell.y));
        }
        EXPECT_TRUE(Editor->m_DragCells.empty());
    }
    // Untouched cells around the drags stay empty.
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(5, 3));
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(8, 5));
}

TEST_F(CEditorTest, WallsConvertTheirRectangleAndTheEraserRetilesAroundIt)
{
    // Timber pieces (set 3..12) in a row; the stone wall dragged over the middle two takes them
    // into its set, the timber pieces just outside its rectangle keep their set and piece.
    Key(XK_w);
    ChooseEntry(3);
    DragCells({{2, 5}, {3, 5}, {4, 5}, {5, 5}});
    const uint16_t timber[] = {25 - 17, 21 - 17, 21 - 17, 27 - 17};
    for (int x = 2; x <= 5; ++x)
        EXPECT_EQ(timber[x - 2], Loc().m_ObjectMap.At(x, 5));
    ChooseEntry(20);
    DragCells({{3, 5}, {4, 5}});
    EXPECT_EQ(25 - 17, Loc().m_ObjectMap.At(2, 5));
    EXPECT_EQ(21, Loc().m_ObjectMap.At(3, 5));
    EXPECT_EQ(21, Loc().m_ObjectMap.At(4, 5));
    EXPECT_EQ(27 - 17, Loc().m_ObjectMap.At(5, 5));

    // The eraser dragged over three cells of a stone block empties them and tiles the fourth
    // again, from the piece found under the release (24: base 4, so the lone piece 29 is 33).
    DragCells({{2, 7}, {3, 7}, {3, 8}, {2, 8}});
    ASSERT_EQ(24, Loc().m_ObjectMap.At(3, 8));
    ChooseEntry(EDITOR_ERASER);
    DragCells({{2, 7}, {3, 7}, {3, 8}});
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(2, 7));
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(3, 7));
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(3, 8));
    EXPECT_EQ(4 + 29, Loc().m_ObjectMap.At(2, 8));
}

// The pixels of the marker cell of "editor.bmp" that are not magenta, found again in a screenshot
// of view cell (column, row); the textures keep five bits a channel.
int MarkerMismatches(eng::video::IImage* sheet, int marker, eng::video::IImage* shot, int column, int row)
{
    int bad = 0;
    for (int dy = 0; dy < 32; ++dy)
        for (int dx = 0; dx < 32; ++dx) {
            const uint32_t want = sheet->getPixel(32 * marker + dx, dy).color & 0xFFFFFFu;
            if (want == 0xFF00FFu)
                continue;
            const eng::video::SColor got = shot->getPixel(5 + 32 * column + dx, 20 + 32 * row + dy);
            const auto near = [](uint32_t w, uint32_t g) { return std::abs(int(w >> 3) - int(g >> 3)) <= 1; };
            if (!near((want >> 16) & 0xFF, got.getRed()) || !near((want >> 8) & 0xFF, got.getGreen()) ||
                !near(want & 0xFF, got.getBlue()))
                ++bad;
        }
    return bad;
}

TEST_F(CEditorTest, DraggedWallCellsShowTheirMarkersUntilTheRelease)
{
    eng::video::IVideoDriver* driver = m_device->getVideoDriver();
    eng::video::IImage* sheet = driver->createImageFromFile("Graphics/editor.bmp");
    ASSERT_NE(nullptr, sheet);
    Key(XK_w);
    struct TRow {
        const char* name;
        uint16_t entry;
        int marker;
    };
    const TRow rows[] = {{"editor_drag_wall", 20, 0}, {"editor_drag_eraser", EDITOR_ERASER, 3}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        ChooseEntry(row.entry);
        MoveTo(CellCentre(3, 3));
        Button(true);
        MoveTo(CellCentre(4, 3));
        ASSERT_EQ(2u, Editor->m_DragCells.size());
        m_game->DrawAll(true);
        eng::video::IImage* shot = driver->createScreenShot();
        ASSERT_NE(nullptr, shot);
        const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
        mkdir(dir.c_str(), 0755);
        driver->writeImageToFile(shot, (dir + "/" + row.name + ".bmp").c_str());
        EXPECT_EQ(0, MarkerMismatches(sheet, row.marker, shot, 3, 3));
        EXPECT_EQ(0, MarkerMismatches(sheet, row.marker, shot, 4, 3));
        EXPECT_GT(MarkerMismatches(sheet, row.marker, shot, 5, 3), 0);
        shot->drop();
        Button(false);
        EXPECT_TRUE(Editor->m_DragCells.empty());
    }
    sheet->drop();
}

// The tiling rule over every wall state of the four neighbours, and SE where it matters.
TEST_F(CEditorTest, WallPieceTable)
{
    struct TRow {
        bool n, e, s, w, se;
        uint16_t piece;
    };
    const TRow rows[] = {
        {0, 0, 0, 0, 0, 29}, {0, 0, 0, 1, 0, 27}, {0, 0, 1, 0, 0, 23}, {0, 0, 1, 1, 0, 23},
        {0, 1, 0, 0, 0, 25}, {0, 1, 0, 1, 0, 21}, {0, 1, 1, 0, 0, 22}, {0, 1, 1, 0, 1, 26},
        {0, 1, 1, 1, 0, 22}, {0, 1, 1, 1, 1, 26}, {1, 0, 0, 0, 0, 28}, {1, 0, 0, 1, 0, 24},
        {1, 0, 1, 0, 0, 20}, {1, 0, 1, 1, 0, 20}, {1, 1, 0, 0, 0, 25}, {1, 1, 0, 1, 0, 21},
        {1, 1, 1, 0, 0, 22}, {1, 1, 1, 0, 1, 26}, {1, 1, 1, 1, 0, 22}, {1, 1, 1, 1, 1, 26},
    };
    CLoc& loc = Loc();
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.n << row.e << row.s << row.w << row.se);
        for (int y = 9; y <= 11; ++y)
            for (int x = 9; x <= 11; ++x)
                loc.m_ObjectMap.At(x, y) = NO_OBJECT;
        // Neighbours of another set (brick) and a diagonal that is never looked at.
        const auto put = [&](bool wall, int x, int y) { loc.m_ObjectMap.At(x, y) = wall ? 153 : NO_OBJECT; };
        put(row.n, 10, 9);
        put(row.e, 11, 10);
        put(row.s, 10, 11);
        put(row.w, 9, 10);
        put(row.se, 11, 11);
        loc.m_ObjectMap.At(9, 9) = 153;
        Editor->m_SelectedObject = 20;
        Editor->m_CurrentCell = qv::CPoint(10, 10);
        Editor->m_DragCells = {qv::CPoint(10, 10)};
        Editor->SetUp_Wall(qv::CRect(10, 10, 1, 1));
        EXPECT_EQ(row.piece, loc.m_ObjectMap.At(10, 10));
        EXPECT_EQ(row.n ? 153 : NO_OBJECT, loc.m_ObjectMap.At(10, 9)) << "outside the rectangle";
    }
}

TEST_F(CEditorTest, PlacesBigObjectsItemsCreaturesAndAltars)
{
    // A reed hut covers two by two cells; at the last column or row of the location it is not placed.
    Key(XK_8);
    ChooseEntry(125);
    Click(CellCentre(4, 4));
    EXPECT_EQ(125, Loc().m_ObjectMap.At(4, 4));
    EXPECT_EQ(126, Loc().m_ObjectMap.At(5, 4));
    EXPECT_EQ(127, Loc().m_ObjectMap.At(4, 5));
    EXPECT_EQ(128, Loc().m_ObjectMap.At(5, 5));
    m_game->m_pHero->m_ViewX = 20;
    m_game->m_pHero->m_ViewY = 15;
    Click(CellCentre(39, 20));
    Click(CellCentre(30, 29));
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(39, 20));
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(30, 29));
    m_game->m_pHero->m_ViewX = 0;
    m_game->m_pHero->m_ViewY = 0;
    Frames();

    // An item stack of one piece; the eraser takes every stack of the cell.
    Key(XK_i);
    const uint16_t item = Editor->m_PanelMap.at(3);
    ChooseEntry(item);
    // Each placement opens the cell's item dialog, which OK closes.
    for (int i = 0; i < 2; ++i)
        WithPlayer([&] { Click(CellCentre(6, 8)); },
                   [&] {
                       ClickElement(31);
                       EXPECT_TRUE(AwaitGone(21));
                   });
    ASSERT_GE(Loc().GetItemCount(6, 8), 1);
    EXPECT_EQ(item, Loc().GetItem(6, 8, 0)->m_Type);
    ChooseEntry(EDITOR_ERASER);
    Click(CellCentre(6, 8));
    EXPECT_EQ(0, Loc().GetItemCount(6, 8));

    // An NPC gets its type's name with ".k" as script; it never lands on an occupied cell.
    Key(XK_n);
    const uint16_t npcType = Editor->m_PanelMap.at(2);
    ChooseEntry(npcType);
    const int before = CreatureCount();
    // The NPC's missing script is made for it, which a message box tells.
    std::wstring told;
    WithPlayer([&] { Click(CellCentre(9, 9)); },
               [&] {
                   ktest::TEditorBox box;
                   if (!AwaitBox(1, L"Important message", &box) || box.buttons.empty())
                       return;
                   told = box.text;
                   ClickBoxButton(box, box.buttons.front().first);
                   // Then the NPC dialog, which Cancel closes.
                   ClickElement(16);
                   EXPECT_TRUE(AwaitGone(10));
               });
    EXPECT_NE(std::wstring::npos, told.find(L"A default script has been generated.")) << qv::UnicodeToStr(told);
    ASSERT_EQ(before + 1, CreatureCount());
    CNpc* npc = Loc().GetNPC(9, 9);
    ASSERT_NE(nullptr, npc);
    EXPECT_EQ(npcType, npc->m_MonType);
    EXPECT_EQ(m_game->m_Info.monsters[npcType].name + L".k", npc->m_ScriptFile);
    Click(CellCentre(9, 9));
    Click(CellCentre(19, 14));
    EXPECT_EQ(before + 1, CreatureCount());
    EXPECT_EQ(HERO_MARKER, Loc().m_MonsterMap.At(19, 14));

    // A monster likewise; the eraser on the hero's cell leaves the hero.
    Key(XK_m);
    const uint16_t monsterType = Editor->m_PanelMap.at(1);
    ChooseEntry(monsterType);
    Click(CellCentre(11, 9));
    Click(CellCentre(9, 9));
    Click(CellCentre(19, 14));
    EXPECT_EQ(before + 2, CreatureCount());
    ASSERT_NE(nullptr, Loc().GetMonster(11, 9));
    EXPECT_EQ(monsterType, Loc().GetMonster(11, 9)->m_MonType);
    EXPECT_EQ(npcType, Loc().GetMonster(9, 9)->m_MonType);
    ChooseEntry(EDITOR_ERASER);
    Click(CellCentre(19, 14));
    EXPECT_EQ(HERO_MARKER, Loc().m_MonsterMap.At(19, 14));
    Click(CellCentre(11, 9));
    EXPECT_EQ(NO_MONSTER, Loc().m_MonsterMap.At(11, 9));

    // An altar whichever altar entry is chosen.
    Editor->GetGroupCombo()->setSelected(OG_ALTARS);
    Editor->UpdateObjectPanel();
    ChooseEntry(Editor->m_PanelMap.at(1));
    Click(CellCentre(14, 12));
    const TSpecialObject& altar = Loc().m_SpecialMap.At(14, 12);
    EXPECT_TRUE(altar.m_Present);
    EXPECT_EQ(5, altar.m_Type);
    EXPECT_EQ(152, altar.m_Value);
}

TEST_F(CEditorTest, GroupsWithoutAPlacementChangeNothingAndTheirEraserTakesSpecialObjects)
{
    CLoc& loc = Loc();
    // Water sets (none in this content), road sets and lodes place nothing; the
    // properties entry of the special objects finds nothing to open; a portal, a sign or a door whose
    // dialog is cancelled leaves nothing either, its picture for the time of the dialog included.
    const std::map<int, std::pair<int, int>> cancel = {{OG_GATE, {38, 33}}, {OG_SIGN, {53, 46}}, {OG_DOOR, {57, 54}}};
    for (int group : {OG_WTR, OG_ROAD, OG_LODES, OG_GATE, OG_SPEC, OG_SIGN, OG_DOOR}) {
        SCOPED_TRACE(group);
        Editor->GetGroupCombo()->setSelected(group);
        Editor->UpdateObjectPanel();
        const int last = static_cast<int>(Editor->m_PanelMap.size()) - 1;
        if (last > 0)
            ChooseEntry(Editor->m_PanelMap.at(last));
        if (cancel.count(group))
            WithPlayer([&] { Click(CellCentre(6, 6)); },
                       [&] {
                           ClickElement(cancel.at(group).first);
                           EXPECT_TRUE(AwaitGone(cancel.at(group).second));
                       });
        else
            Click(CellCentre(6, 6));
        EXPECT_EQ(NO_OBJECT, loc.m_ObjectMap.At(6, 6));
        EXPECT_FALSE(loc.m_SpecialMap.At(6, 6).m_Present);
    }
    // The eraser of any group but 12-15 takes the cell's special object and nothing else.
    loc.AddSpecialObject(6, 6, 5, 152, L"", 0);
    loc.m_ObjectMap.At(6, 6) = 20;
    Editor->GetGroupCombo()->setSelected(OG_SIGN);
    Editor->UpdateObjectPanel();
    Click(CellCentre(6, 6));
    EXPECT_FALSE(loc.m_SpecialMap.At(6, 6).m_Present);
    EXPECT_EQ(20, loc.m_ObjectMap.At(6, 6));
    Click(CellCentre(6, 6));
    EXPECT_EQ(20, loc.m_ObjectMap.At(6, 6));
}

TEST_F(CEditorTest, RefusesPointsBesideTheMapAndCellsOutsideTheLocation)
{
    Key(XK_t);
    const uint16_t terrain = Editor->m_PanelMap.at(4);
    ChooseEntry(terrain);
    // Just outside the view's right and bottom edges and left of it: nothing is painted, and a
    // press there is let go without a placement.
    const std::vector<qv::CPoint> beside = {{645, 100}, {300, 500}, {4, 100}, {650, 300}};
    std::vector<uint16_t> before;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 15; ++y)
            before.push_back(Loc().m_TerrainMap.At(x, y));
    for (const qv::CPoint& p : beside) {
        SCOPED_TRACE(p.x * 1000 + p.y);
        Click(p);
    }
    size_t k = 0;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 15; ++y)
            EXPECT_EQ(before[k++], Loc().m_TerrainMap.At(x, y));

    // The last pixel inside the view still places.
    Click(qv::CPoint(644, 499));
    EXPECT_EQ(terrain, Loc().m_TerrainMap.At(19, 14));

    // A location smaller than the view: presses, drags and releases past its edge place nothing.
    Loc().Resize(10, 8);
    Frames();
    DragCells({{9, 7}, {10, 7}, {12, 9}});
    EXPECT_EQ(terrain, Loc().m_TerrainMap.At(9, 7));
    Click(CellCentre(12, 3));
    Click(CellCentre(3, 11));
    EXPECT_EQ(GS_EDITOR, m_game->m_State);
    EXPECT_FALSE(Editor->m_ButtonDown);

    // A wall dragged out past the edge and let go there lays nothing out and leaves no marker.
    Key(XK_w);
    ChooseEntry(20);
    DragCells({{8, 2}, {9, 2}, {11, 2}});
    EXPECT_TRUE(Editor->m_DragCells.empty());
    EXPECT_EQ(NO_OBJECT, Loc().m_ObjectMap.At(8, 2));
}

// Started from the main menu by its key and its button; leaving the editor removes it.
class CEditorMenuStartTest : public CEditorFixture {
protected:
    std::vector<qvstring> Arguments() const override { return {L"kestrune"}; }
};

TEST_F(CEditorMenuStartTest, TheMenuKeyAndButtonOpenTheEditor)
{
    ASSERT_EQ(GS_MAINMENU, m_game->m_State);
    Key(XK_e);
    ASSERT_EQ(GS_EDITOR, m_game->m_State);
    ASSERT_NE(nullptr, Editor);
    EXPECT_NE(nullptr, m_root->getElementFromId(EDITOR_TOOLBAR_ID, true));

    m_game->ChangeState(GS_MAINMENU);
    EXPECT_EQ(nullptr, Editor);
    EXPECT_EQ(nullptr, m_root->getElementFromId(EDITOR_TOOLBAR_ID, true));
    EXPECT_EQ(nullptr, m_game->m_pWorld);
    Frames();

    eng::gui::IGUIElement* button = m_root->getElementFromId(78, true);
    ASSERT_NE(nullptr, button);
    const eng::core::rect<eng::s32> r = button->getAbsolutePosition();
    Click(qv::CPoint((r.upperLeft.x + r.lowerRight.x) / 2, (r.upperLeft.y + r.lowerRight.y) / 2));
    ASSERT_EQ(GS_EDITOR, m_game->m_State);
    ASSERT_NE(nullptr, Editor);
    EXPECT_EQ(40, Loc().m_Width);
}

// "-editor" with a location file opens that file.
class CEditorFileStartTest : public CEditorFixture {
protected:
    std::vector<qvstring> Arguments() const override { return {L"kestrune", L"-editor", L"odrenholm.map"}; }
};

TEST_F(CEditorFileStartTest, OpensTheNamedLocation)
{
    ASSERT_EQ(GS_EDITOR, m_game->m_State);
    ASSERT_NE(nullptr, Editor);
    EXPECT_EQ(L"odrenholm.map", Editor->m_FileTitle);
    CLoc reference;
    reference.LoadFromFile(L"Data/Locations/", L"odrenholm.map", true, false, false, true);
    EXPECT_EQ(reference.m_Width, Loc().m_Width);
    EXPECT_EQ(reference.m_Height, Loc().m_Height);
    EXPECT_EQ(reference.m_TerrainMap.At(3, 3), Loc().m_TerrainMap.At(3, 3));
    EXPECT_LE(m_game->m_pHero->m_PosX, 18);
    EXPECT_GE(m_game->m_pHero->m_PosX, 1);
}

} // namespace
