// The look popup of the game object under Xvfb: the description of a cell (terrain, object,
// special object, the creature with its wounds and states, the items, the hero) in play and in the
// editor's view of it, and the popup that a real right press opens beside the pointer and its
// release hides; a press past the edge of a location smaller than the view shows nothing.

#include <gtest/gtest.h>

#include "common/GameTestAccess.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CAutoMap.h"
#include "game/Game.h"
#include "items/CItem.h"
#include "windows/CLookWnd.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds one small location with cells for the different cases of the look text, then reads it
// back in two ways. The first test asks LookDescription for cell after cell, with m_State choosing
// between the wording of play and of the editor. The second sends real pointer events and compares
// the popup's text with LookDescription for the same cell. Expected texts are put together from
// the game's own strings and type names, so they follow the data files.
const std::wstring Bullet = L"\n\u2022 ";

class CGameLookTest : public ktest::CGameWindowFixture<> {
protected:
    void SetUp() override
    {
        ktest::CGameWindowFixture<>::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only; without this
        // check the build below would go on with a game that may not exist.
        if (HasFatalFailure())
            return;
        BuildLocation();
    }

    // 12 x 10 cells, smaller than the view: terrain 0 everywhere, the hero on (0, 9).
    void BuildLocation()
    {
        // Set before any creature is made, because AddCreature takes its share of this number: 0.6
        // gives 60 hit points, 0.9 gives 90 and 0.05 gives 5.
        m_game->m_Info.monsters[0].hp = 100;
        MakeOpenLoc(L"Fenwick", 12, 10);
        m_loc->m_Name = L"Fenwick";
        m_loc->m_ObjectMap.At(1, 0) = 1;
        // The two portals share object type 2 and differ in cell and target, so the rows for (2,
        // 0) and (3, 0) show what the target adds to the text.
        m_loc->AddPortal(2, 2, 0, L"", 0xFFFFFFFFu);
        m_loc->AddPortal(2, 3, 0, L"Odrenholm", 7);
        m_loc->AddGenerator(4, 0, GT_CREATURES, 0, 1, 2);
        m_loc->m_SpecialMap.At(4, 0).m_Value = 3;
        // Three doors of object type 4 for three answers: 5 is trapped and examined, 6 is examined
        // without a trap, 7 is neither, so its text must not mention traps.
        for (uint16_t x : {5, 6, 7})
            m_loc->AddDoor(x, 0, 4, 0xFFFE, true, false, x == 5, static_cast<ETrapType>(0));
        m_loc->m_SpecialMap.At(5, 0).m_Param |= DOOR_EXAMINED;
        m_loc->m_SpecialMap.At(6, 0).m_Param |= DOOR_EXAMINED;
        for (uint16_t t = 0; t < 8; ++t)
            AddItem(0, 2, t);
        for (uint16_t t = 0; t < 7; ++t)
            AddItem(1, 2, t);
        AddItem(2, 2, 3);

        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        PlayIn(*m_loc, 0, 9);
    }

    // The ASSERT ends only this helper: a refused item is recorded as a fatal failure, but the
    // caller's loop goes on.
    void AddItem(uint16_t x, uint16_t y, uint16_t type)
    {
        CItem item;
        item.m_Type = type;
        item.m_Count = 1;
        ASSERT_TRUE(m_loc->AddItem(x, y, item));
    }

    // A creature of type 0 on (x, 4) with the share of its hit points, its states and AI mode.
    CMonster* AddCreature(uint16_t x, float share, std::vector<EStateType> states, uint32_t activity)
    {
        auto* creature = new CMonster;
        creature->Create(0, x, 4);
        creature->m_HP = static_cast<uint16_t>(share * creature->GetTypeInfo()->hp);
        for (EStateType state : states)
            creature->m_States.Add(state, 10, false, 0);
        creature->m_Activity = activity;
        // Taken before push_back, so the index equals the place the creature is about to get: the
        // third one gets 2. The map cell must hold the same number, as it leads from the cell to
        // the creature in m_Monsters.
        creature->m_LocalIndex = static_cast<uint16_t>(m_loc->m_Monsters.size());
        m_loc->m_MonsterMap.At(x, 4) = creature->m_LocalIndex;
        m_loc->m_Monsters.push_back(creature);
        return creature;
    }

    std::wstring S(const wchar_t* id) { return m_game->m_Strings.GetString(id); }
    // Opens every expected text. It has no line break before its bullet, unlike Bullet, and one
    // name serves all rows because the whole location has terrain 0.
    std::wstring Terrain() { return L"\u2022 " + m_game->m_Info.terrains[0].name; }
    std::wstring Object(uint16_t type) { return m_game->m_Info.objects[type].name; }
    std::wstring ItemName(uint16_t x, uint16_t y, uint16_t n)
    {
        return m_loc->GetItem(x, y, n)->GetStatName(CASE_NA, false, false, false);
    }

    void SaveShot(const char* name)
    {
        m_device->run();
        // Forces a redraw so that the picture holds the present state and not an earlier frame.
        m_game->DrawAll(true);
        eng::video::IVideoDriver* driver = m_device->getVideoDriver();
        if (eng::video::IImage* shot = driver->createScreenShot()) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            driver->writeImageToFile(shot, (dir + "/" + name + ".bmp").c_str());
            shot->drop();
        }
    }
};

TEST_F(CGameLookTest, TheDescriptionOfACellInPlayAndInTheEditor)
{
    // The wound words follow from the shares: 60 of 100 hit points is moderate, 5 serious, 90
    // slight, and a full share gives none.
    AddCreature(0, 0.6f, {ST_BLEEDING, ST_POISONED}, AI_IDLE);
    AddCreature(1, 1.0f, {}, AI_FLEE);
    AddCreature(2, 1.0f, {ST_HASTED}, AI_IDLE);
    AddCreature(3, 0.05f, {ST_BURNING}, AI_IDLE);
    AddCreature(4, 0.9f, {ST_FROZEN}, AI_FLEE);
    // All five creatures are of type 0, so the name of the first serves every creature row.
    const std::wstring name = m_loc->m_Monsters[0]->GetStatName(CASE_M, true);
    std::wstring sevenItems;
    // Stops at seven although the cell holds eight stacks: the text ends with the line for more
    // items in place of the eighth. The cell with exactly seven must not show that line.
    for (uint16_t n = 0; n < 7; ++n)
        sevenItems += L"\n  - " + ItemName(0, 2, n);
    std::wstring seven;
    for (uint16_t n = 0; n < 7; ++n)
        seven += L"\n  - " + ItemName(1, 2, n);

    // Within the brackets the wound comes first, then the states, and panic last. With nothing to
    // say, as for the unhurt hasted creature, the brackets are left out too.
    const struct {
        const char* name;
        uint16_t x, y;
        bool editor;
        std::wstring text;
    } rows[] = {
        {"bare terrain", 3, 3, false, Terrain()},
        {"an object", 1, 0, false, Terrain() + Bullet + Object(1)},
        {"a portal without target", 2, 0, false, Terrain() + Bullet + Object(2) + L" " + S(L"STR_OTHER_BAD_PORTAL")},
        {"the editor: no target", 2, 0, true, Terrain() + Bullet + Object(2) + L" (target not set)"},
        {"a portal with target", 3, 0, false, Terrain() + Bullet + Object(2)},
        {"the editor: its target", 3, 0, true, Terrain() + Bullet + Object(2) + L" (target: Odrenholm)"},
        {"a generator", 4, 0, false, Terrain() + Bullet + Object(3)},
        {"the editor: the generator", 4, 0, true,
         Terrain() + Bullet + Object(3) + Bullet + S(L"STR_OTHER_GENERATOR") + L" - " + S(L"STR_GEN_MONFIRECAMP")},
        {"an examined trapped door", 5, 0, false, Terrain() + Bullet + Object(4) + L" " + S(L"STR_TRAP_DETECTED_TRAP")},
        {"an examined door", 6, 0, false, Terrain() + Bullet + Object(4) + L" " + S(L"STR_TRAP_DETECTED_NO_TRAP")},
        {"a door nobody examined", 7, 0, false, Terrain() + Bullet + Object(4)},
        {"wounded, bleeding, poisoned", 0, 4, false,
         Terrain() + Bullet + name + L" (" + S(L"STR_LOOK_MODERATELY_WOUNDED") + L", " + S(L"STR_LOOK_BLEEDING") + L", " +
             S(L"STR_LOOK_POISONED") + L")"},
        {"unhurt in panic", 1, 4, false, Terrain() + Bullet + name + L" (" + S(L"STR_LOOK_PANIC") + L")"},
        {"unhurt, no listed state", 2, 4, false, Terrain() + Bullet + name},
        {"nearly dead, burning", 3, 4, false,
         Terrain() + Bullet + name + L" (" + S(L"STR_LOOK_SERIOUSLY_WOUNDED") + L", " + S(L"STR_LOOK_BURNING") + L")"},
        {"grazed, frozen, in panic", 4, 4, false,
         Terrain() + Bullet + name + L" (" + S(L"STR_LOOK_SLIGHTLY_WOUNDED") + L", " + S(L"STR_LOOK_FROZEN") + L", " +
             S(L"STR_LOOK_PANIC") + L")"},
        {"eight stacks", 0, 2, false, Terrain() + S(L"STR_OTHER_ITEMS") + sevenItems + S(L"STR_OTHER_MORE_ITEMS")},
        {"seven stacks", 1, 2, false, Terrain() + S(L"STR_OTHER_ITEMS") + seven},
        {"the hero", 0, 9, false, Terrain() + S(L"STR_OTHER_HERO")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_game->m_State = row.editor ? GS_EDITOR : GS_PLAYING;
        EXPECT_EQ(row.text, m_game->LookDescription(row.x, row.y));
    }
    m_game->m_State = GS_PLAYING;
}

TEST_F(CGameLookTest, ARightPressShowsThePopupBesideThePointerAndTheReleaseHidesIt)
{
    eng::gui::IGUIElement* look = m_root->getElementFromId(WND_LOOK, true);
    ASSERT_NE(nullptr, look);
    // The cast gives null both for a missing child and for one of another type, so the next
    // assertion covers both.
    auto* text = dynamic_cast<eng::gui::IGUIStaticText*>(look->getElementFromId(eng::gui::CLookWnd::TextID, true));
    ASSERT_NE(nullptr, text);
    Pump(100);

    // Cell (0, 2) of the view, with its eight stacks: pixel (5 + 16, 20 + 64 + 16).
    const int px = 21, py = 100;
    m_client.movePointer(m_originX + px, m_originY + py);
    Pump(80);
    m_client.button(3, true);
    // Xlib buffers requests; without the flush the press might not reach the server while the game
    // is pumped.
    XFlush(m_client.display());
    Pump(150);
    ASSERT_TRUE(look->isVisible());
    EXPECT_EQ(std::wstring(L"Fenwick"), look->getText());
    EXPECT_EQ(m_game->LookDescription(0, 2), std::wstring(text->getText()));
    const eng::core::rect<int> place = look->getRelativePosition();
    // The popup's corner lies 32 pixels right of and below the pointer, at (53, 132).
    EXPECT_EQ(px + 32, place.upperLeft.x);
    EXPECT_EQ(py + 32, place.upperLeft.y);
    EXPECT_EQ(150, place.getWidth()) << "a short location name";
    // The text keeps 5 pixels from each side of the 150-pixel window, starts 30 below its top and
    // ends 10 above its bottom. The height is read from the window, so only the margins are fixed
    // here.
    EXPECT_EQ(eng::core::rect<int>(5, 30, 145, place.getHeight() - 10), text->getRelativePosition());
    SaveShot("game_look_popup");
    m_client.button(3, false);
    XFlush(m_client.display());
    Pump(150);
    EXPECT_FALSE(look->isVisible());

    // View column 15 lies past the location's 12 columns: nothing shows, nothing fails.
    m_client.movePointer(m_originX + 5 + 32 * 15 + 10, m_originY + 40);
    Pump(80);
    // The pointer is at x = 5 + 480 + 10 = 495 in the window, and (495 - 5) / 32 gives column 15,
    // while the last column is 11.
    m_client.button(3, true);
    XFlush(m_client.display());
    Pump(150);
    EXPECT_FALSE(look->isVisible());
    m_client.button(3, false);
    XFlush(m_client.display());
    Pump(100);
    EXPECT_EQ(GS_PLAYING, m_game->GetGameState());
}

} // namespace
