// A designer's editor session end to end in the real game under Xvfb, with real keys and clicks
// (a player thread answers the dialogs and message boxes): "-editor", a new location, terrain
// painted, a wall dragged, a big object, an item stack, an NPC (its default script made), a
// portal to another map and a trigger (its default script made), Save As, the file opened again,
// and then the same file loaded by the game outside the editor, its scripts parsed.

#include <gtest/gtest.h>

#include "QVLib/FileNames.h"
#include "creatures/CNpc.h"
#include "engine/gui/IGUIComboBox.h"
#include "game/base/KestruneDefs.h"
#include "scripting/CScript.h"
#include "script/CScriptException.h"
#include "world/CGameContext.h"

#include "common/EditorTestSupport.h"

#include <cstdio>
#include <string>

namespace {

class CEditorSessionTest : public ktest::CEditorFixture {
protected:
    static void ExpectParses(const std::wstring& file)
    {
        SCOPED_TRACE(qv::UnicodeToStr(file));
        const std::string bytes = FileBytes("Data/Scripts/" + qv::UnicodeToStr(file));
        ASSERT_FALSE(bytes.empty());
        EXPECT_NE(0, bytes.compare(0, 3, "\xEF\xBB\xBF")) << "byte-order mark";
        try {
            CScript script(std::wstring(Dir_Scripts) + file);
            script.Parse();
        } catch (const CScriptException& error) {
            ADD_FAILURE() << qv::UnicodeToStr(error.GetShortMessage());
        }
    }

};

TEST_F(CEditorSessionTest, BuildSaveReopenAndPlay)
{
    std::remove("Data/Scripts/trigger.k");
    WithPlayer([&] { Editor->OnMenuFileNew(); }, [&] { Answer(L"New Location...", m_yes); });
    // The view on the location's top-left corner, where everything is placed.
    m_game->m_pHero->m_ViewX = 0;
    m_game->m_pHero->m_ViewY = 0;
    // The hero stands aside, on no cell this session uses.
    if (Loc().m_MonsterMap.At(m_game->m_pHero->m_PosX, m_game->m_pHero->m_PosY) == HERO_MARKER)
        Loc().m_MonsterMap.At(m_game->m_pHero->m_PosX, m_game->m_pHero->m_PosY) = NO_MONSTER;
    m_game->m_pHero->m_PosX = 18;
    m_game->m_pHero->m_PosY = 13;
    Loc().m_MonsterMap.At(18, 13) = HERO_MARKER;

    // Terrain along a drag, a stone wall run, a reed hut.
    Key(XK_t);
    const uint16_t terrain = Editor->m_PanelMap.at(4);
    ChooseEntry(terrain);
    DragCells({{1, 1}, {2, 1}, {3, 1}});
    Key(XK_w);
    ChooseEntry(20);
    DragCells({{2, 3}, {3, 3}, {4, 3}});
    Key(XK_8);
    ChooseEntry(125);
    Click(CellCentre(10, 10));

    // An item stack, confirmed in its dialog.
    Key(XK_i);
    const uint16_t item = Editor->m_PanelMap.at(3);
    ChooseEntry(item);
    WithPlayer([&] { Click(CellCentre(6, 8)); },
               [&] {
                   ClickElement(31);
                   EXPECT_TRUE(AwaitGone(21));
               });

    // An NPC: its missing script is made, then its dialog confirmed.
    Key(XK_n);
    const uint16_t npcType = Editor->m_PanelMap.at(2);
    ChooseEntry(npcType);
    const std::wstring npcScript = m_game->m_Info.monsters[npcType].name + L".k";
    std::remove(("Data/Scripts/" + qv::UnicodeToStr(npcScript)).c_str());
    std::wstring told;
    WithPlayer([&] { Click(CellCentre(9, 9)); },
               [&] {
                   Answer(L"Important message", m_ok, &told);
                   ClickElement(15);
                   EXPECT_TRUE(AwaitGone(10));
               });
    EXPECT_NE(std::wstring::npos, told.find(L"A default script has been generated.")) << qv::UnicodeToStr(told);

    // A portal to the shipped town, typed in.
    Key(XK_p);
    const uint16_t gate = Editor->m_PanelMap.at(2);
    ChooseEntry(gate);
    WithPlayer([&] { Click(CellCentre(12, 5)); },
               [&] {
                   TypeInto(34, L"odrenholm.map");
                   ClickElement(37);
                   EXPECT_TRUE(AwaitGone(33));
               });

    // A trigger: its window is not modal; OK makes its script.
    Editor->GetGroupCombo()->setSelected(OG_SPEC);
    Editor->UpdateObjectPanel();
    {
        const eng::core::rect<eng::s32> r = Editor->GetObjectPanel()->GetElement()->getAbsolutePosition();
        Click(qv::CPoint(r.upperLeft.x + 37 + 16, r.upperLeft.y + 37 + 16));
    }
    Click(CellCentre(14, 7));
    WithPlayer([&] {},
               [&] {
                   ClickElement(19);
                   Answer(L"Important message", m_ok);
                   EXPECT_TRUE(AwaitGone(17));
               });

    // Save As "session", then open it again.
    WithPlayer([&] { Editor->SaveFile(true); },
               [&] {
                   if (!AwaitBox(2, L"Save Location"))
                       return;
                   AwaitFrames();
                   TypeLine(L"session");
                   AwaitFrames();
               });
    ASSERT_EQ(L"session.map", Editor->m_FileTitle);
    ASSERT_TRUE(qv::FileExists(L"Data/Locations/session.map"));
    ASSERT_TRUE(Editor->LoadMap(L"Data/Locations/session.map"));

    const auto expectPlaced = [&](CLoc& loc) {
        EXPECT_EQ(terrain, loc.m_TerrainMap.At(2, 1));
        EXPECT_EQ(25, loc.m_ObjectMap.At(2, 3));
        EXPECT_EQ(21, loc.m_ObjectMap.At(3, 3));
        EXPECT_EQ(27, loc.m_ObjectMap.At(4, 3));
        EXPECT_EQ(125, loc.m_ObjectMap.At(10, 10));
        EXPECT_EQ(128, loc.m_ObjectMap.At(11, 11));
        ASSERT_EQ(1, loc.GetItemCount(6, 8));
        EXPECT_EQ(item, loc.GetItem(6, 8, 0)->m_Type);
        CNpc* npc = loc.GetNPC(9, 9);
        ASSERT_NE(nullptr, npc);
        EXPECT_EQ(npcScript, npc->m_ScriptFile);
        const TSpecialObject& portal = loc.m_SpecialMap.At(12, 5);
        EXPECT_TRUE(portal.m_Present);
        EXPECT_EQ(1, portal.m_Type);
        EXPECT_EQ(L"odrenholm.map", portal.GetText());
        EXPECT_EQ(NO_OBJECT, loc.m_ObjectMap.At(12, 5));
        const TSpecialObject& trigger = loc.m_SpecialMap.At(14, 7);
        EXPECT_TRUE(trigger.m_Present);
        EXPECT_EQ(6, trigger.m_Type);
        EXPECT_EQ(L"trigger.k", trigger.GetText());
    };
    SCOPED_TRACE("reopened in the editor");
    expectPlaced(Loc());

    // The game outside the editor loads the file with its NPC's script, and both scripts parse.
    m_game->ChangeState(GS_MAINMENU);
    Frames(5);
    ASSERT_EQ(nullptr, Editor);
    {
        SCOPED_TRACE("loaded by the game");
        CLoc played;
        ASSERT_NO_THROW(played.LoadFromFile(Dir_Maps, L"session.map", true, false, false, false));
        expectPlaced(played);
    }
    ExpectParses(npcScript);
    ExpectParses(L"trigger.k");
}

} // namespace
