// The cheat window: opened through the game's dispatcher (window 1047) in Odrenholm and worked with
// real clicks under Xvfb (the location list, the teleport into the barrow, "Wizzard!"), and its
// location list and teleport refusals on small worlds made here.

#include <gtest/gtest.h>

#include "creatures/CHero.h"
#include "editor/CGUICheat.h"
#include "engine/SEvent.h"
#include "engine/gui/CGUIListBox.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIComboBox.h"
#include "game/base/CTime.h"
#include "scripting/CGlobals.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TWorldLocInfo.h"

#include "common/FindElement.h"
#include "common/ConsoleCapture.h"
// The game and its window ids (game/base/EWindowID.h) come with the fixture: game/ is above this folder.
#include "common/GameWindowFixture.h"
#include "common/PlayerThread.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using eng::gui::CGUICheat;
using eng::gui::IGUIElement;

// Plain values copied out of the game and the window by Take, with no pointers into the GUI, so a
// shot stays readable after the window it came from is gone. The player's steps wait on its fields
// and take their click points from it.
struct TCheatShot {
    bool open = false;
    int openWindow = 0;
    std::vector<std::wstring> locations; // the combo's rows
    // -2 means no window was found. An empty combo answers -1, so the two cases stay apart.
    int selected = -2;
    qv::CPoint combo, teleport, wizzard, close;
    // The combo's drop-down while it is open: the centre of its first row, and the row height.
    qv::CPoint dropFirst;
    // 0 stands for a closed drop-down; the steps wait for it to rise above 0 and later to fall
    // back.
    int dropRow = 0;
    std::wstring where; // the UID of the hero's location
    uint16_t x = 0, y = 0;
};

// Null is an ordinary answer here: Take reads it as the window being closed.
CGUICheat* FindCheat(IGUIElement* element)
{
    return ktest::FindBelow<CGUICheat>(element);
}

// The game's side is filled in before the window is looked for, because the last step of the
// dispatcher test needs openWindow from a shot in which the window is already gone.
TCheatShot Take(CGame& game)
{
    TCheatShot shot;
    shot.openWindow = game.m_OpenWindowID;
    // A location may belong to no world cell, as the one OwnWorld makes; the UID then stays empty.
    if (game.m_pCurLoc && game.m_pCurLoc->m_pWorldLoc)
        shot.where = game.m_pCurLoc->m_pWorldLoc->m_UID;
    shot.x = game.m_pHero->m_PosX;
    shot.y = game.m_pHero->m_PosY;
    CGUICheat* cheat = FindCheat(game.GetDevice()->getGUIEnvironment()->getRootGUIElement());
    if (!cheat)
        return shot;
    shot.open = true;
    eng::gui::IGUIComboBox* combo = cheat->getLocCombo();
    for (eng::u32 i = 0; i < combo->getItemCount(); ++i)
        shot.locations.push_back(combo->getItem(eng::s32(i)));
    shot.selected = combo->getSelected();
    shot.combo = ktest::Centre(combo);
    shot.teleport = ktest::Centre(cheat->getTeleportButton());
    shot.wizzard = ktest::Centre(cheat->getWizzardButton());
    shot.close = ktest::Centre(cheat->getBodyCloseButton());
    // The open list hangs below the combo as a child element, so finding a list box there is the
    // test for the drop-down being open.
    for (auto* node = combo->getChildren().getFirst(); node; node = node->next)
        if (auto* drop = dynamic_cast<eng::gui::CGUIListBox*>(node->element)) {
            const eng::core::rect<eng::s32>& r = drop->getAbsolutePosition();
            shot.dropRow = drop->getItemHeight();
            // The extra pixel steps over the list's top edge and half a row reaches the middle of
            // the row: with the top at 100 and rows 14 high, y is 100 + 1 + 7 = 108.
            shot.dropFirst = qv::CPoint(r.upperLeft.x + 30, r.upperLeft.y + 1 + shot.dropRow / 2);
        }
    return shot;
}

using TCheatGame = ktest::CSnapshotGame<TCheatShot>;
using TPlayer = ktest::CPlayer<TCheatShot>;

using CConsole = ktest::CConsoleCapture;

class CGUICheatTest : public ktest::CGameWindowFixture<TCheatGame> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<TCheatGame>::SetUp();
        // A fatal failure in the base only returns from the base's SetUp, so without this check
        // the lines below would run on a half-made game.
        if (HasFatalFailure())
            return;
        TheGlobals.Reload(L"Data/Scripts/_global.k", false);
        ResetHero();
        m_game->m_Take = Take;
    }

    void TearDown() override
    {
        // A world of the test goes before the game's end.
        if (m_pOwnWorld) {
            // Both pointers are cleared before the delete, so the base TearDown does not meet a
            // world, or a location in it, that no longer exists.
            m_game->m_pCurLoc = nullptr;
            m_game->m_pWorld = nullptr;
            delete m_pOwnWorld;
        }
        ktest::CGameWindowFixture<TCheatGame>::TearDown();
    }

    // A world of the test, made the game's; the hero stays in a location of no world cell.
    CWorld& OwnWorld(uint16_t width, uint16_t height)
    {
        // Owned through m_pOwnWorld and deleted in TearDown. Call this once per test, as a second
        // call would overwrite the only pointer to the first world.
        m_pOwnWorld = new CWorld;
        m_pOwnWorld->Resize(width, height);
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x) {
                TWorldLocInfo& cell = m_pOwnWorld->m_Cells.At(x, y);
                cell.m_X = x;
                cell.m_Y = y;
                // Each cell gets a UID of its own, such as "wild2_1" for (2, 1), so a cell missing
                // from the list is missing for being random and not for being a duplicate.
                cell.m_UID = L"wild" + std::to_wstring(x) + L"_" + std::to_wstring(y);
                cell.m_RandomKind = 1;
            }
        m_game->m_pWorld = m_pOwnWorld;
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"Hollin", 20, 15, 0, 0);
        PlayIn(*m_loc, 3, 7);
        return *m_pOwnWorld;
    }

    // Turns a random cell into a fixed one. Giving several cells the same UID makes them one
    // location that covers them all.
    static void Fixed(CWorld& world, uint16_t x, uint16_t y, const wchar_t* uid, const wchar_t* file)
    {
        TWorldLocInfo& cell = world.m_Cells.At(x, y);
        cell.m_UID = uid;
        cell.m_FileName = file;
        cell.m_RandomKind = 0;
    }

    // Builds the window directly, without the dispatcher, so handlers can be called by hand. Pass
    // the result to Discard at the end of the test.
    CGUICheat* Make()
    {
        eng::gui::IGUIEnvironment* env = m_device->getGUIEnvironment();
        return new CGUICheat(env, env->getRootGUIElement());
    }
    void Discard(CGUICheat* cheat)
    {
        // Focus is taken away first, so the environment does not keep it on an element that has
        // left the tree.
        m_device->getGUIEnvironment()->removeFocus(cheat);
        cheat->remove();
    }

    CWorld* m_pOwnWorld = nullptr;
};

TEST_F(CGUICheatTest, TeleportIntoTheBarrowAndTheWizzardThroughTheDispatcher)
{
    // This world is not put in m_pOwnWorld, so the fixture's TearDown leaves it to the game.
    m_game->m_pWorld = new CWorld;
    m_game->m_pWorld->Load(m_game->m_Config.GetValue(L"world").ConvertToString(), false);
    CTime::Reset(1000);
    bool entered = false;
    m_game->m_pWorld->Enter(L"odrenholm", entered, 20, 7);
    ASSERT_TRUE(entered);
    m_game->ChangeState(GS_PLAYING);
    CGameTestAccess::SetReady(*m_game, true);
    CLoc* odrenholm = m_game->m_pCurLoc;
    CHero& hero = *m_game->m_pHero;
    ASSERT_EQ(HERO_MARKER, odrenholm->m_MonsterMap.At(20, 7));
    // Starting values that "Wizzard!" must visibly change: spell 0 drops from level 5 to 1, the
    // idle count 9 goes to 0 and the empty focus fills up. Only the 77 experience points must
    // survive.
    hero.m_Skills[SKILL_READING].m_Level = 40;
    hero.m_Spells[0].m_Level = 5;
    hero.m_Spells[0].m_XP = 77;
    hero.m_Spells[1].m_Idle = 9;
    hero.m_Focus = 0;
    const uint32_t intBefore = hero.GetAttr(ATTR_INT);

    ktest::PlayWith<TCheatShot>(
        *m_game, m_originX, m_originY, [this] { m_game->ShowKestruneWindow(WND_CHEAT, 0, true, nullptr); },
        [&](TPlayer& p) {
            if (!p.WaitFor("the cheat window", [](const TCheatShot& s) { return s.open; }))
                return;
            TCheatShot s = p.Now();
            // Odrenholm covers two world cells; the towers' floors and the site cell are random.
            EXPECT_EQ((std::vector<std::wstring>{L"barrow", L"odrenholm"}), s.locations);
            EXPECT_EQ(0, s.selected);
            EXPECT_EQ(WND_CHEAT, s.openWindow);

            // The barrow is the first row; it is chosen from the drop-down all the same.
            p.Click(s.combo);
            if (!p.WaitFor("the drop-down", [](const TCheatShot& t) { return t.dropRow > 0; }))
                return;
            // A fresh shot is needed here: s was taken before the drop-down opened, so its
            // dropFirst was never set.
            p.Click(p.Now().dropFirst);
            p.WaitFor("the drop-down to close", [](const TCheatShot& t) { return t.dropRow == 0; });
            p.Click(s.teleport);
            p.WaitFor("the hero in the barrow", [](const TCheatShot& t) { return t.where == L"barrow"; });
            EXPECT_TRUE(p.Now().open) << "a teleport leaves the window open";

            // Pressed twice, so the values checked at the end must also hold after a repeated
            // press.
            p.Click(s.wizzard);
            p.Settle(10);
            p.Click(s.wizzard);
            p.Settle(10);
            p.Click(s.close);
            // Both the element and the game's record of the open window must be gone.
            p.WaitFor("the window to close", [](const TCheatShot& t) { return !t.open && t.openWindow == WND_NONE; });
        });
    ASSERT_NE(nullptr, m_game->m_pCurLoc);
    ASSERT_NE(nullptr, m_game->m_pCurLoc->m_pWorldLoc);
    EXPECT_EQ(L"barrow", m_game->m_pCurLoc->m_pWorldLoc->m_UID);
    EXPECT_EQ(NO_MONSTER, odrenholm->m_MonsterMap.At(20, 7)) << "the cell the hero left holds nobody";
    EXPECT_EQ(HERO_MARKER, m_game->m_pCurLoc->m_MonsterMap.At(hero.m_PosX, hero.m_PosY));

    EXPECT_EQ(100, hero.GetLevel(SKILL_READING));
    EXPECT_GT(hero.GetAttr(ATTR_INT), intBefore);
    // Slots beyond the known spells must stay at level 0: with 30 spells in a larger table, slots
    // 0 to 29 become 1 and the rest remain 0.
    const size_t spells = std::min<size_t>(m_game->m_Info.spells.size(), CHero::TableSize);
    ASSERT_GT(spells, 1u);
    for (size_t i = 0; i < CHero::TableSize; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i < spells ? 1 : 0, hero.m_Spells[i].m_Level);
        EXPECT_EQ(0u, hero.m_Spells[i].m_Idle);
    }
    EXPECT_EQ(77u, hero.m_Spells[0].m_XP) << "the experience stays";
    // Checked first because focus started at 0; a maximum of 0 would let the next comparison pass
    // without any refill.
    EXPECT_GT(hero.m_MaxFocus, 0);
    EXPECT_EQ(hero.m_MaxFocus, hero.m_Focus);
}

TEST_F(CGUICheatTest, TheListTakesEachFixedLocationOnceAndAFailedTeleportSaysSo)
{
    // A 2 x 2 location, one UID in two letter cases, random cells around.
    CWorld& world = OwnWorld(4, 3);
    for (uint16_t y = 0; y < 2; ++y)
        for (uint16_t x = 0; x < 2; ++x)
            Fixed(world, x, y, L"fen", L"fen.map");
    Fixed(world, 2, 0, L"Mill", L"mill.map");
    Fixed(world, 3, 2, L"MILL", L"mill.map");
    Fixed(world, 2, 2, L"Abbey", L"abbey.map");
    // The mill's location is all walls: the hero finds no cell to stand on.
    auto* mill = new CLoc;
    mill->CreateLoc(L"Mill", 20, 15, 0, 0);
    // NO_OBJECT doubles as "not found yet", which ends the loop at the first impassable object.
    uint16_t wall = NO_OBJECT;
    for (uint16_t i = 0; i < m_game->m_Info.objects.size() && wall == NO_OBJECT; ++i)
        if (!loccells::ObjectPassable(i))
            wall = i;
    ASSERT_NE(NO_OBJECT, wall);
    for (uint16_t y = 0; y < 15; ++y)
        for (uint16_t x = 0; x < 20; ++x)
            mill->m_ObjectMap.At(x, y) = wall;
    mill->m_Flags = static_cast<uint16_t>(mill->m_Flags | LF_LOADED | LF_GENERATED);
    // Cell and location are linked both ways, so the teleport to the mill meets these walls.
    mill->m_pWorldLoc = &world.m_Cells.At(2, 0);
    world.m_Cells.At(2, 0).m_pLoc = mill;

    CGUICheat* cheat = Make();
    std::vector<std::wstring> rows;
    for (eng::u32 i = 0; i < cheat->getLocCombo()->getItemCount(); ++i)
        rows.push_back(cheat->getLocCombo()->getItem(eng::s32(i)));
    // Seven fixed cells shrink to three rows. The order ignores case: by plain character codes
    // "fen" would come after the mill.
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(L"Abbey", rows[0]);
    EXPECT_EQ(L"fen", rows[1]);
    EXPECT_TRUE(rows[2] == L"Mill" || rows[2] == L"MILL") << qv::UnicodeToStr(rows[2]);

    // The mill answers false: the console says so and the hero's cell keeps him.
    cheat->getLocCombo()->setSelected(2);
    {
        CConsole console;
        // True says that the click was handled, not that the hero moved.
        EXPECT_TRUE(cheat->OnBtnTeleport(eng::SEvent{}));
        EXPECT_NE(std::wstring::npos, console.Text().find(L"Cannot teleport.")) << qv::UnicodeToStr(console.Text());
    }
    EXPECT_EQ(m_loc.get(), m_game->m_pCurLoc);
    EXPECT_EQ(HERO_MARKER, m_loc->m_MonsterMap.At(3, 7));
    // The window goes before TearDown deletes the world it was filled from.
    Discard(cheat);
}

TEST_F(CGUICheatTest, AWorldOfRandomCellsOffersNothingToTeleportTo)
{
    OwnWorld(3, 2);
    CGUICheat* cheat = Make();
    EXPECT_EQ(0u, cheat->getLocCombo()->getItemCount());
    EXPECT_EQ(-1, cheat->getLocCombo()->getSelected());
    // With no row selected the handler still answers true, and the hero, his cell and the current
    // location stay as they were.
    EXPECT_TRUE(cheat->OnBtnTeleport(eng::SEvent{}));
    EXPECT_EQ(m_loc.get(), m_game->m_pCurLoc);
    EXPECT_EQ(3, m_game->m_pHero->m_PosX);
    EXPECT_EQ(HERO_MARKER, m_loc->m_MonsterMap.At(3, 7));
    Discard(cheat);
}

} // namespace
