// The game screen of the game object under Xvfb: the map view cell by cell (fog, terrain, objects,
// special objects, items, the hero, creatures, the light effect), view centring, the software
// cursor, and a whole frame of the original town Odrenholm with the HUD, the log and the status
// line. Expected pixels come from the shipped sprite sheets themselves: a cell shows the frame
// picture with the listed sheet cells drawn over it in order, magenta left out.

#include <gtest/gtest.h>

#include "QVLib/CException.h"
#include "common/BmpBuilder.h"
#include "common/GameTestAccess.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/IEngineDevice.h"
#include "engine/IImage.h"
#include "engine/IVideoDriver.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui/IGUIStaticText.h"
#include "game/CAutoMap.h"
#include "game/CGame.h"
#include "game/CLog.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "items/CItem.h"
#include "world/CLoc.h"

#include "common/GameWindowFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>


namespace {

using eng::video::SColor;

// Puts a small, known scene into the running game, draws a frame and compares the screenshot with
// pixels composed from the sprite sheets. A test fills m_loc through MakeLocation or from a map
// file, and Play makes it the current location with the hero in it. Shot then draws a frame and
// keeps the picture in m_shot, which Mismatches checks cell by cell against Expected, itself fed
// by the cached pictures of Sheet. The order matters: m_loc has to exist before Play or
// AddCreature, and Shot has to succeed before Mismatches. The cursor, view centring and item tests
// also read the game's state directly, because a picture alone would not tell which sheet or cell
// was chosen.
constexpr uint32_t Magenta = 0x00FF00FFu;

// The driver's textures hold five bits a channel: a picture's pixel comes back within one step.
bool Close(uint32_t want, SColor got)
{
    // The wanted colour is 0xRRGGBB, so shifting by 19, 11 and 3 leaves the top five bits of red,
    // green and blue, while the screen's channels are plain bytes and need only 3. A wanted red of
    // 200 becomes step 25, so screen values from 192 to 215 (steps 24 to 26) pass. Alpha plays no
    // part.
    const int dr = std::abs(static_cast<int>(got.getRed() >> 3) - static_cast<int>((want >> 19) & 0x1F));
    const int dg = std::abs(static_cast<int>(got.getGreen() >> 3) - static_cast<int>((want >> 11) & 0x1F));
    const int db = std::abs(static_cast<int>(got.getBlue() >> 3) - static_cast<int>((want >> 3) & 0x1F));
    return dr <= 1 && dg <= 1 && db <= 1;
}

// One picture drawn into a cell: a sheet file (under Graphics/) and its cell.
struct TLayer {
    // Expected also compares this name with "reveal.bmp" to decide about the colour key, so the
    // fog sheet has to be spelled exactly so.
    const char* file;
    // Counted from 0, row by row, in squares of 32 x 32 pixels. Table values that count from 1
    // have to be lowered by one before they are put here.
    int cell;
};

// Holds the location under test, the last screenshot and the sheets read so far. The images are
// counted references that the fixture gives back itself, so a test must not drop what Shot or
// Sheet returns.
class CGameDrawTest : public ktest::CGameWindowFixture<> {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only leaves that function, not this one. Without the
        // check after it, Pump would go on to use a device that may not have been made.
        ktest::CGameWindowFixture<>::SetUp();
        if (HasFatalFailure())
            return;
        Pump(100);
    }

    void TearDown() override
    {
        // The images came from the video driver, so their references are given back before the
        // base fixture starts its own teardown.
        for (auto& entry : m_sheets)
            entry.second->drop();
        if (m_shot)
            m_shot->drop();
        ktest::CGameWindowFixture<>::TearDown();
    }

    // The device's events for ms milliseconds, and at least a few times.
    void Pump(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The count of runs guards against a slow machine: even if the time is already over, the
        // device gets three rounds. With 100 ms and a sleep of 5 ms there are at most about 20.
        for (int runs = 0; runs < 3 || std::chrono::steady_clock::now() < end; ++runs) {
            m_device->run();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Makes the location current with the hero on (x, y) and enters the playing state of a
    // started game.
    void Play(uint16_t x, uint16_t y)
    {
        // The hero is put back to defaults before he enters the location, so tests give him
        // equipment, states or friends after this call. The view is centred by the time it
        // returns, which is why callers check m_ViewX and m_ViewY right behind it.
        CHero& hero = *m_game->m_pHero;
        hero.DefaultAttr();
        hero.Reset(0);
        PlayIn(*m_loc, x, y);
    }

    // A fresh explored location of the size on the base terrain, without objects.
    void MakeLocation(uint16_t width, uint16_t height, uint16_t terrain)
    {
        // The assignment destroys the previous location, which the game may still have as its
        // current one. Nothing may be drawn until Play or a direct change of m_pCurLoc has handed
        // over the new one.
        m_loc = std::make_unique<CLoc>();
        m_loc->CreateLoc(L"test", width, height, terrain, 0);
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x) {
                // Every cell starts as seen, bare ground, so whatever a test adds afterwards is
                // the only thing its cell can show. Setting a single cell back to 0 brings the fog
                // there.
                m_loc->m_ExploredMap.At(x, y) = 1;
                m_loc->m_TerrainMap.At(x, y) = terrain;
                m_loc->m_ObjectMap.At(x, y) = NO_OBJECT;
            }
    }

    // Draws one forced frame and returns its picture, or null if the driver gives none. The
    // picture before it is dropped first, so a pointer from an earlier call is dead after the next
    // one; a test that needs both frames has to copy the pixels.
    eng::video::IImage* Shot(const char* name)
    {
        if (m_shot)
            m_shot->drop();
        m_device->run();
        m_game->DrawAll(true);
        m_shot = m_device->getVideoDriver()->createScreenShot();
        if (m_shot) {
            const std::string dir = std::string(KESTRUNE_BUILD_DIR) + "/screenshots";
            mkdir(dir.c_str(), 0755);
            m_device->getVideoDriver()->writeImageToFile(m_shot, (dir + "/" + name + ".bmp").c_str());
        }
        return m_shot;
    }

    // Expected comes here for every pixel, at least 1024 times for one cell, so each file is read
    // once and kept until TearDown. A file that can't be read is reported once, because the null
    // is remembered as well.
    eng::video::IImage* Sheet(const std::string& file)
    {
        auto it = m_sheets.find(file);
        if (it != m_sheets.end())
            return it->second;
        eng::video::IImage* image = m_device->getVideoDriver()->createImageFromFile(("Graphics/" + file).c_str());
        EXPECT_NE(nullptr, image) << file;
        m_sheets[file] = image;
        return image;
    }

    // The colour a screen pixel of view cell (column, row) at offset (dx, dy) must have: the frame
    // picture, then each layer's pixel unless it is magenta (the fog sheet has no colour key).
    uint32_t Expected(int column, int row, int dx, int dy, const std::vector<TLayer>& layers)
    {
        // The view's first cell begins at screen pixel (5, 20). Column 10, row 5 with the offset
        // (16, 16) gives x = 5 + 320 + 16 = 341 and y = 20 + 160 + 16 = 196. The same sum in
        // Mismatches must stay in step with this one.
        const int sx = 5 + 32 * column + dx;
        const int sy = 20 + 32 * row + dy;
        // The frame picture is read at the screen position itself, so a cell with no layers is
        // expected to show the frame picture unchanged. The mask removes alpha, without which the
        // comparison with Magenta below could not match.
        uint32_t colour = Sheet("interface.bmp")->getPixel(sx, sy).color & 0xFFFFFFu;
        for (const TLayer& layer : layers) {
            eng::video::IImage* sheet = Sheet(layer.file);
            if (!sheet)
                continue;
            // The number of cells in a row follows from the sheet's width. On a sheet 640 pixels
            // wide there are 20, so cell 45 lies in column 5 of row 2 and starts at (160, 64).
            const int columns = static_cast<int>(sheet->getDimension().width) / 32;
            const uint32_t c =
                sheet->getPixel(32 * (layer.cell % columns) + dx, 32 * (layer.cell / columns) + dy).color & 0xFFFFFFu;
            if (c != Magenta || std::string(layer.file) == "reveal.bmp")
                colour = c;
        }
        return colour;
    }

    // The number of pixels of the view cell that differ from the expected layers beyond what the
    // driver's 16-bit textures lose.
    int Mismatches(int column, int row, const std::vector<TLayer>& layers)
    {
        // Looks at the picture of the last Shot, which must not be null. The result runs from 0 to
        // 1024, and the tests accept only 0.
        int bad = 0;
        for (int dy = 0; dy < 32; ++dy)
            for (int dx = 0; dx < 32; ++dx) {
                const uint32_t want = Expected(column, row, dx, dy, layers);
                bad += Close(want, m_shot->getPixel(5 + 32 * column + dx, 20 + 32 * row + dy)) ? 0 : 1;
            }
        return bad;
    }

    // The tables don't count alike: terrains, objects and the hero's pic give the sheet cell
    // directly, while an item's invpicindex counts from 1, so 12 there means cell 11.
    int TerrainCell(uint16_t terrain) const { return m_game->m_Info.terrains[terrain].picindex; }
    int ObjectCell(uint16_t object) const { return m_game->m_Info.objects[object].picindex; }
    int ItemCell(uint16_t type) const { return m_game->m_Info.items[type].invpicindex - 1; }
    int HeroCell() const { return m_game->m_HeroInfo[0].pic; }
    int FogCell(uint16_t mx, uint16_t my) const
    {
        // The fog picture depends on the map position, not on the view column, so it stays with
        // its cell when the view scrolls. In a location 40 wide, cell (27, 9) has the number 40 *
        // 9 + 27 = 387, and 387 % 50 picks entry 37 of the table.
        return CGame::RndTable3[(static_cast<uint32_t>(m_loc->m_Width) * my + mx) % 50];
    }

    // The index of the first monster type of the family (the NPC family is 255), with or without
    // the larger-creature flag.
    uint16_t MonsterType(bool npc, bool large) const
    {
        // Types with picindex 0 or 255 are passed over; as the sheet cell of a living creature is
        // picindex - 1, 0 would name no cell at all. The result is 0xFFFF when no type fits, and
        // callers have to check for it before using it as an index.
        const std::vector<TMonsterInfo>& monsters = m_game->m_Info.monsters;
        for (size_t i = 0; i < monsters.size(); ++i)
            if ((monsters[i].family == 255) == npc && ((monsters[i].flags & 2) != 0) == large &&
                monsters[i].picindex > 0 && monsters[i].picindex != 255)
                return static_cast<uint16_t>(i);
        return 0xFFFF;
    }

    // A creature of the type on (x, y), present and alive, entered in the creature layer (all its
    // cells for a larger one of 2 x 2).
    CMonster* AddCreature(uint16_t type, uint16_t x, uint16_t y, bool npc)
    {
        CMonster* creature = npc ? new CNpc : new CMonster;
        creature->Create(type, x, y);
        creature->m_Present = 1;
        // The index is taken before the creature is appended, so it equals its place in
        // m_Monsters: the first one gets 0. The creature layer stores this number, and swapping
        // the two lines would make it point one entry too far.
        creature->m_LocalIndex = static_cast<uint16_t>(m_loc->m_Monsters.size());
        m_loc->m_Monsters.push_back(creature);
        const bool large = m_game->m_Info.monsters[type].flags & 2;
        // A larger creature enters the same index in four cells. Placed on (8, 2), it fills (8,
        // 2), (9, 2), (8, 3) and (9, 3), so (x, y) is its upper left cell and must leave room to
        // the right and below.
        for (uint16_t dy = 0; dy < (large ? 2 : 1); ++dy)
            for (uint16_t dx = 0; dx < (large ? 2 : 1); ++dx)
                m_loc->m_MonsterMap.At(x + dx, y + dy) = creature->m_LocalIndex;
        return creature;
    }

    // Null until the first Shot. Mismatches and the pixel counters of the save progress test read
    // it directly.
    eng::video::IImage* m_shot = nullptr;
    std::map<std::string, eng::video::IImage*> m_sheets;
};

// Draws the town twice, once with the game marked as not ready and once ready. The map cells are
// compared exactly, while the panels are judged by how many of their pixels the second frame
// changes.
TEST_F(CGameDrawTest, OdrenholmFrameShowsTheMapViewTheHudTheLogAndTheStatusLine)
{
    m_loc = std::make_unique<CLoc>();
    m_loc->LoadFromFile(L"Data/Locations/", L"odrenholm.map", true, false, false, true);
    ASSERT_EQ(40, m_loc->m_Width);
    ASSERT_EQ(15, m_loc->m_Height);
    // Everything seen but the columns 26 to 29 of the view's right part.
    for (uint16_t y = 0; y < 15; ++y)
        for (uint16_t x = 0; x < 40; ++x)
            m_loc->m_ExploredMap.At(x, y) = (x >= 26 && x <= 29) ? 0 : 1;
    m_game->m_pHero->m_Name = L"Aldric";
    Play(20, 9);
    // The hero sits in view column 10; the rows of a map as high as the view never scroll.
    ASSERT_EQ(10, m_game->m_pHero->m_ViewX);
    ASSERT_EQ(0, m_game->m_pHero->m_ViewY);
    m_game->LogMsg(L"Welcome to Odrenholm.", LMT_INFO, false);
    CGameTestAccess::StatusText(*m_game)->setText(L"Status line of the test");

    // Before a game is ready only the GUI draws: the view stays black.
    CGameTestAccess::SetReady(*m_game, false);
    eng::video::IImage* bare = Shot("game_screen_not_ready");
    ASSERT_NE(nullptr, bare);
    // The pixels are copied because the next Shot drops the bare picture, and the ready frame is
    // compared with it further down.
    std::vector<uint32_t> before(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            before[y * 800 + x] = bare->getPixel(x, y).color & 0xFFFFFFu;
    EXPECT_EQ(0u, before[200 * 800 + 300]);
    CGameTestAccess::SetReady(*m_game, true);

    eng::video::IImage* shot = Shot("game_odrenholm");
    ASSERT_NE(nullptr, shot);

    // Named cells of the town, as (map x, map y) with what they show.
    const CMonster* fenna = m_loc->GetMonster(18, 11);
    ASSERT_NE(nullptr, fenna);
    ASSERT_TRUE(fenna->m_Present & 1);
    // The table's picture number counts from 1 and the sheet from 0.
    const int fennaCell = m_game->m_Info.monsters[fenna->m_MonType].picindex - 1;
    struct TRow {
        const char* what;
        uint16_t mx, my;
        std::vector<TLayer> layers;
    };
    const TRow rows[] = {
        {"street", 21, 9, {{"terrain.bmp", TerrainCell(9)}}},
        {"wall of the reeve's hall", 24, 4, {{"terrain.bmp", TerrainCell(9)}, {"objects.bmp", ObjectCell(12)}}},
        {"the vault's hoard", 17, 6, {{"terrain.bmp", TerrainCell(3)}, {"items.bmp", ItemCell(9)}}},
        {"the hero", 20, 9, {{"terrain.bmp", TerrainCell(9)}, {"hero.bmp", HeroCell()}}},
        {"Fenna at the market", 18, 11, {{"terrain.bmp", TerrainCell(9)}, {"npc.bmp", fennaCell}}},
        {"river", 12, 0, {{"terrain.bmp", TerrainCell(21)}, {"objects.bmp", ObjectCell(53)}}},
        {"fog over the unexplored east", 27, 9, {{"reveal.bmp", FogCell(27, 9)}}},
        {"fog over the unexplored east, top", 29, 0, {{"reveal.bmp", FogCell(29, 0)}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The view starts at map column 10 and row 0, so only the column needs converting: the
        // wall at (24, 4) is looked for in view cell (14, 4). A new row must have a map column
        // from 10 to 29.
        EXPECT_EQ(0, Mismatches(row.mx - 10, row.my, row.layers));
    }

    // What the ready frame adds over the bare one, region by region.
    const auto changed = [&](int left, int top, int width, int height) {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                count += (shot->getPixel(x, y).color & 0xFFFFFFu) != before[y * 800 + x] ? 1 : 0;
        return count;
    };
    struct TRegion {
        const char* what;
        int left, top, width, height;
        // A lower bound, not an exact count, since some pixels may have the same colour in both
        // frames. For the map view 640 * 400 = 256000 of the 288000 pixels looked at have to
        // differ.
        int least;
    };
    const TRegion regions[] = {
        {"map view", 5, 20, 640, 450, 640 * 400},
        {"hero's name", 664, 3, 100, 13, 20},
        {"meters", 664, 30, 120, 108, 100},
        {"state panel", 660, 300, 128, 58, 1000},
        {"quick-spell numbers", 658, 378, 132, 32, 10},
        {"automap", 660, 515, 129, 75, 3000},
    };
    for (const TRegion& r : regions) {
        SCOPED_TRACE(r.what);
        EXPECT_GE(changed(r.left, r.top, r.width, r.height), r.least);
    }

    // The log and the version text are GUI: in both frames, light text on the frame picture.
    const auto lightPixels = [&](int left, int top, int width, int height) {
        int count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                const SColor c = shot->getPixel(x, y);
                count += (c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() > 180) ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(lightPixels(5, 500, 640, 100), 20);
    EXPECT_GT(lightPixels(5, 2, 225, 15), 20);
    // The clock is read after the frame was drawn, so this holds only if drawing brought the label
    // up to date and no game time passed since.
    EXPECT_EQ(CTime::GetGameTimeStr(), std::wstring(CGameTestAccess::TimeText(*m_game)->getText()));

    // The status band: black at alpha 192 over the view's bottom edge, left of the text's end.
    const eng::core::rect<int>& status = CGameTestAccess::StatusText(*m_game)->getAbsolutePosition();
    int darker = 0;
    int total = 0;
    for (int x = 400; x < 640; x += 7) {
        const int y = status.upperLeft.y + 10;
        const SColor c = shot->getPixel(x, y);
        ++total;
        // Black at alpha 192 leaves 63/255 of what lies below, so even a white pixel falls to 63
        // and stays under the limit of 80. The samples run from x 400 to 638 in steps of 7, 35 in
        // all, and each must be dark.
        darker += (c.getRed() < 80 && c.getGreen() < 80 && c.getBlue() < 80) ? 1 : 0;
    }
    EXPECT_EQ(total, darker);
}

// Gives each drawing rule a cell of its own in one location. The location is smaller than the view
// and can't scroll, so map coordinates and view cells are the same throughout the table below.
TEST_F(CGameDrawTest, CellsShowTheirLayersInOrder)
{
    // A 12 x 10 location: smaller than the view, so its right and lower view cells stay empty.
    MakeLocation(12, 10, 9);
    const uint16_t gold = 9;
    const uint16_t npcType = MonsterType(true, false);
    const uint16_t monsterType = MonsterType(false, false);
    // The shipped monsters are all of one cell: another monster type is made a larger one.
    uint16_t largeType = 0xFFFF;
    // The search starts behind monsterType so that the two can't be the same type. Otherwise the
    // flag set below would turn the ordinary monsters of this test into larger ones as well.
    for (size_t i = monsterType + 1; i < m_game->m_Info.monsters.size() && largeType == 0xFFFF; ++i)
        if (m_game->m_Info.monsters[i].family != 255 && m_game->m_Info.monsters[i].picindex > 0)
            largeType = static_cast<uint16_t>(i);
    ASSERT_NE(0xFFFF, largeType);
    // This has to come before AddCreature, which reads the flag to decide how many cells to fill.
    m_game->m_Info.monsters[largeType].flags |= 2;
    ASSERT_NE(0xFFFF, npcType);
    ASSERT_NE(0xFFFF, monsterType);

    m_loc->m_ObjectMap.At(1, 0) = 12;
    m_loc->m_ExploredMap.At(2, 0) = 0;
    // Three stacks of different types on one cell: the expected picture is the heap, cell 11 of
    // the item sheet, and none of the items' own pictures.
    m_loc->AddItem(3, 0, CItem(gold, 5, 0, 0, 0, 0, 0, 0, 0));
    m_loc->AddItem(3, 0, CItem(35, 1, 0, 0, 0, 0, 0, 0, 0));
    m_loc->AddItem(3, 0, CItem(161, 1, 0, 0, 0, 0, 0, 0, 0));
    m_loc->AddItem(4, 0, CItem(static_cast<uint16_t>(CItem::CorpseBase + npcType), 1, 0, 0, 0, 0, 0, 0, 0));
    // The same corpse is laid down twice, here with the flag and on the next cell without it, so
    // the two expected cells, mon + 2 and mon + 3, differ through the flag alone.
    m_loc->AddItem(5, 0, CItem(static_cast<uint16_t>(CItem::CorpseBase + monsterType), 1, 0, 0, 0, 0, 0,
                               FLG_CORPSE_PIC_B, 0));
    m_loc->AddItem(6, 0, CItem(static_cast<uint16_t>(CItem::CorpseBase + monsterType), 1, 0, 0, 0, 0, 0, 0, 0));
    m_loc->AddDoor(7, 0, 32, 0, true, false, false, TT_EXPLODE);
    // With the object layer emptied again, the picture expected on this cell can only come from
    // the door itself.
    m_loc->m_ObjectMap.At(7, 0) = NO_OBJECT;
    m_loc->AddSpecialObject(8, 0, 6, 12, L"", 0);
    AddCreature(npcType, 1, 2, true);
    AddCreature(monsterType, 2, 2, false);
    CMonster* frozen = AddCreature(monsterType, 3, 2, false);
    frozen->m_States.Add(ST_FROZEN, 5, false, 0);
    CMonster* burning = AddCreature(monsterType, 4, 2, false);
    burning->m_States.Add(ST_BURNING, 5, false, 0);
    CMonster* dead = AddCreature(monsterType, 5, 2, false);
    // The dead creature, like the absent one after it, stays entered in the creature layer. The
    // bare terrain expected there shows that drawing looks at HP and presence, not just at the
    // layer.
    dead->m_HP = 0;
    CMonster* absent = AddCreature(monsterType, 6, 2, false);
    absent->m_Present = 0;
    AddCreature(largeType, 8, 2, false);
    // The hero stands on an unexplored cell: only fog shows.
    m_loc->m_ExploredMap.At(10, 5) = 0;
    Play(10, 5);
    ASSERT_EQ(0, m_game->m_pHero->m_ViewX);
    ASSERT_EQ(0, m_game->m_pHero->m_ViewY);

    ASSERT_NE(nullptr, Shot("game_draw_cells"));
    const int base = TerrainCell(9);
    // The number counts from 1, and a type's pictures follow one another from picindex - 1. With
    // picindex 6 the living monster is cell 5, burning 6, frozen 7, the flagged corpse 8 and the
    // plain corpse 9.
    const int mon = m_game->m_Info.monsters[monsterType].picindex;
    const int npc = m_game->m_Info.monsters[npcType].picindex;
    struct TRow {
        const char* what;
        int column, row;
        std::vector<TLayer> layers;
    };
    std::vector<TRow> rows = {
        {"bare terrain", 0, 0, {{"terrain.bmp", base}}},
        {"object over terrain", 1, 0, {{"terrain.bmp", base}, {"objects.bmp", ObjectCell(12)}}},
        {"unexplored", 2, 0, {{"reveal.bmp", FogCell(2, 0)}}},
        {"three stacks make a heap", 3, 0, {{"terrain.bmp", base}, {"items.bmp", 11}}},
        {"corpse of a person from the npc sheet", 4, 0, {{"terrain.bmp", base}, {"npc.bmp", npc + 3}}},
        {"corpse with its second picture", 5, 0, {{"terrain.bmp", base}, {"monsters.bmp", mon + 2}}},
        {"corpse", 6, 0, {{"terrain.bmp", base}, {"monsters.bmp", mon + 3}}},
        {"door", 7, 0, {{"terrain.bmp", base}, {"objects.bmp", ObjectCell(32)}}},
        {"scripted object hidden while playing", 8, 0, {{"terrain.bmp", base}}},
        {"person", 1, 2, {{"terrain.bmp", base}, {"npc.bmp", npc - 1}}},
        {"monster", 2, 2, {{"terrain.bmp", base}, {"monsters.bmp", mon - 1}}},
        {"frozen monster", 3, 2, {{"terrain.bmp", base}, {"monsters.bmp", mon + 1}}},
        {"burning monster", 4, 2, {{"terrain.bmp", base}, {"monsters.bmp", mon}}},
        {"dead monster", 5, 2, {{"terrain.bmp", base}}},
        {"absent monster", 6, 2, {{"terrain.bmp", base}}},
        {"hero on an unexplored cell", 10, 5, {{"reveal.bmp", FogCell(10, 5)}}},
        {"past the right edge", 12, 0, {}},
        {"past the lower edge", 0, 10, {}},
        {"past both edges", 19, 14, {}},
    };
    // The lower half of a larger creature lies four cells after the upper half. With picindex 21
    // the upper cells are 20 and 21 and the lower ones 24 and 25.
    const int large = m_game->m_Info.monsters[largeType].picindex;
    rows.push_back({"large creature, own cell", 8, 2, {{"terrain.bmp", base}, {"monsters.bmp", large - 1}}});
    rows.push_back({"large creature, right", 9, 2, {{"terrain.bmp", base}, {"monsters.bmp", large}}});
    rows.push_back({"large creature, below", 8, 3, {{"terrain.bmp", base}, {"monsters.bmp", large + 3}}});
    rows.push_back({"large creature, lower right", 9, 3, {{"terrain.bmp", base}, {"monsters.bmp", large + 4}}});
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(0, Mismatches(row.column, row.row, row.layers));
    }
}

// Checks the order of the hero's layers: the body first, then armour, helmet and flames. The steps
// share one hero and one location, and each starts from what the step before left.
TEST_F(CGameDrawTest, TheHeroWearsItsEquipmentAndShowsItsStates)
{
    MakeLocation(20, 15, 9);
    Play(3, 3);
    CHero& hero = *m_game->m_pHero;
    // The gender decides which set of equipment pictures is worn, and picfrozen names the body
    // shown while frozen. The expected layers below rely on both values.
    m_game->m_HeroInfo[0].gender = 1;
    m_game->m_HeroInfo[0].picfrozen = 5;
    // The first item type of each category wanted.
    const auto firstOf = [this](uint8_t category) -> uint16_t {
        // Returns 0 when nothing is found, and the assertions below treat 0 as a failure, so type
        // 0 can't serve as a result.
        for (size_t i = 0; i < m_game->m_Info.items.size(); ++i)
            if (m_game->m_Info.items[i].category == category && i != 136)
                return static_cast<uint16_t>(i);
        return 0;
    };
    const uint16_t armour = firstOf(11);
    const uint16_t helmet = firstOf(10);
    ASSERT_NE(0, armour);
    ASSERT_NE(0, helmet);
    hero.m_Equip[CHero::SlotBody] = CItem(armour, 1, 0, 0, 0, 0, 0, 0, 0);
    hero.m_Equip[CHero::SlotHead] = CItem(helmet, 1, 0, 0, 0, 0, 0, 0, 0);
    const int pic = m_game->m_HeroInfo[0].pic;
    // For gender 1 the worn picture lies 44 cells after the item's picindex, so an item with
    // picindex 3 is worn as cell 47.
    const int armourCell = m_game->m_Info.items[armour].picindex + 44;
    const int helmetCell = m_game->m_Info.items[helmet].picindex + 44;

    struct TRow {
        const char* what;
        std::function<void()> set;
        std::vector<TLayer> layers;
    };
    // The rows must keep their order: the second adds the frozen state, the third adds burning on
    // top of it, and the last clears both before the hero dies. His equipment stays on him to the
    // end, so its absence from the last picture comes from the drawing.
    const std::vector<TRow> rows = {
        {"worn armour and helmet, second gender",
         [] {},
         {{"terrain.bmp", TerrainCell(9)}, {"hero.bmp", pic}, {"hero.bmp", armourCell}, {"hero.bmp", helmetCell}}},
        {"frozen",
         [&] { hero.m_States.Add(ST_FROZEN, 5, false, 0); },
         {{"terrain.bmp", TerrainCell(9)}, {"hero.bmp", 5}, {"hero.bmp", armourCell}, {"hero.bmp", helmetCell}}},
        {"frozen and burning",
         [&] { hero.m_States.Add(ST_BURNING, 5, false, 0); },
         {{"terrain.bmp", TerrainCell(9)}, {"hero.bmp", 5}, {"hero.bmp", armourCell}, {"hero.bmp", helmetCell},
          {"hero.bmp", 17}}},
        {"dead: no equipment",
         [&] {
             hero.m_States.Empty();
             hero.m_HP = 0;
         },
         {{"terrain.bmp", TerrainCell(9)}, {"hero.bmp", 1}, {"hero.bmp", pic}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        row.set();
        ASSERT_NE(nullptr, Shot("game_draw_hero"));
        EXPECT_EQ(0, Mismatches(3, 3, row.layers));
    }
}

TEST_F(CGameDrawTest, BadTileIdsRaiseTheirErrorsAndTheLightTintsTheView)
{
    MakeLocation(20, 15, 9);
    Play(3, 3);
    // The table's size is the first index outside it, so this tests the exact limit.
    m_loc->m_ObjectMap.At(2, 1) = static_cast<uint16_t>(m_game->m_Info.objects.size());
    try {
        m_game->DrawCell(2, 1);
        ADD_FAILURE() << "no error";
    } catch (const qv::CException& e) {
        // The text is matched to the letter, including the bracket after the coordinates, but it
        // may stand anywhere in the message, so a prefix does no harm.
        EXPECT_NE(std::wstring::npos, e.GetMesage().find(L"Invalid tile index (object) - index: " +
                                                          std::to_wstring(m_game->m_Info.objects.size()) +
                                                          L", coords: 2,1) - DrawCell"));
    }
    // The bad id has to go again, here and for the terrain below, because the Shot further down
    // draws the whole view and would run into the same error.
    m_loc->m_ObjectMap.At(2, 1) = NO_OBJECT;
    m_loc->m_TerrainMap.At(4, 6) = 0xFFF0;
    try {
        m_game->DrawCell(4, 6);
        ADD_FAILURE() << "no error";
    } catch (const qv::CException& e) {
        EXPECT_NE(std::wstring::npos,
                  e.GetMesage().find(L"Invalid tile index (terrain) - index: 65520, coords: 4,6) - DrawCell"));
    }
    m_loc->m_TerrainMap.At(4, 6) = 9;

    // The first light effect (half-transparent red) tints the whole view; a later one is not used.
    m_loc->m_Effects.push_back(TLocEffect(LET_LIGHT, 0x80FF0000u));
    // Opaque blue would leave no red at all, so the values checked below fail at once if this
    // effect were used instead of the first or on top of it.
    m_loc->m_Effects.push_back(TLocEffect(LET_LIGHT, 0xFF0000FFu));
    eng::video::IImage* shot = Shot("game_draw_light");
    ASSERT_NE(nullptr, shot);
    for (int column : {0, 7, 19}) {
        SCOPED_TRACE(column);
        const uint32_t under = Expected(column, 5, 16, 16, {{"terrain.bmp", TerrainCell(9)}});
        const SColor got = shot->getPixel(5 + 32 * column + 16, 20 + 32 * 5 + 16);
        // The usual blend with alpha 0x80: 128 parts of the effect and 127 of the ground. With a
        // ground value of 100, red becomes (255 * 128 + 100 * 127) / 255 = 177 and blue, where the
        // effect adds nothing, 100 * 127 / 255 = 49.
        const int red = (0xFF * 0x80 + static_cast<int>((under >> 16) & 0xFF) * 0x7F) / 0xFF;
        const int blue = (static_cast<int>(under & 0xFF) * 0x7F) / 0xFF;
        // One step of a five-bit channel is 8 wide, so a tolerance of 9 allows for the driver's
        // loss and a little rounding.
        EXPECT_NEAR(red, got.getRed(), 9);
        EXPECT_NEAR(blue, got.getBlue(), 9);
    }
    // Outside the view nothing is tinted: the frame picture at (2, 300).
    EXPECT_TRUE(Close(Sheet("interface.bmp")->getPixel(2, 300).color, shot->getPixel(2, 300)));
}

TEST_F(CGameDrawTest, SaveProgressAndObjectCountsDrawAboveTheGui)
{
    MakeLocation(20, 15, 9);
    Play(3, 3);
    m_game->m_pHero->m_Friends = {0x12345u, 7u};
    // The colour test is a plain function pointer, so the lambdas passed to it must not capture
    // anything. The same holds for lastColumn.
    const auto count = [this](int left, int top, int width, int height, bool (*test)(SColor)) {
        int n = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                n += test(m_shot->getPixel(x, y)) ? 1 : 0;
        return n;
    };
    // The ranges don't overlap: orange needs green below 200 and yellow above it, so text of one
    // colour is never counted as the other.
    const auto orange = [](SColor c) { return c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 200 && c.getBlue() < 60; };
    const auto yellow = [](SColor c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 60; };
    const auto green = [](SColor c) { return c.getRed() < 60 && c.getGreen() > 200 && c.getBlue() < 60; };
    // The rightmost column of a colour in the area, -1 when none.
    const auto lastColumn = [this](int left, int top, int width, int height, bool (*test)(SColor)) {
        int last = -1;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (test(m_shot->getPixel(x, y)) && x > last)
                    last = x;
        return last;
    };

    // No save running, no overlay: the view's last row shows the map, unshaded.
    ASSERT_NE(nullptr, Shot("game_frame_plain"));
    // View row 14 covers the screen rows 468 to 499 and so includes the strip from 480 where the
    // progress text will appear. This proves the strip is clear before a save.
    EXPECT_EQ(0, Mismatches(15, 14, {{"terrain.bmp", TerrainCell(9)}}));
    EXPECT_EQ(0, count(5, 480, 640, 20, orange));

    CGameTestAccess::SetSaveProgress(*m_game, 3);
    ASSERT_NE(nullptr, Shot("game_frame_save_3"));
    const int shortEnd = lastColumn(5, 480, 200, 20, orange);
    CGameTestAccess::SetSaveProgress(*m_game, 37);
    ASSERT_NE(nullptr, Shot("game_frame_save_37"));
    const int longEnd = lastColumn(5, 480, 200, 20, orange);
    EXPECT_GT(shortEnd, 5);
    // 34 dots more, at least two pixels each.
    EXPECT_GT(longEnd, shortEnd + 68);
    // The band shades the map's last pixel row right of the text.
    const SColor shaded = m_shot->getPixel(600, 495);
    // The three channels together must stay below 210, an average of 70 each.
    EXPECT_LT(shaded.getRed() + shaded.getGreen() + shaded.getBlue(), 3 * 70);
    CGameTestAccess::SetSaveProgress(*m_game, 0);

    m_game->m_bDebugOverlay = true;
    ASSERT_NE(nullptr, Shot("game_frame_object_counts"));
    EXPECT_GT(count(5, 20, 200, 20, yellow), 20);
    // "Friend list:" and one line per friend.
    EXPECT_GT(count(545, 20, 100, 20, green), 20);
    EXPECT_GT(count(545, 40, 100, 20, green), 10);
    EXPECT_GT(count(545, 60, 100, 20, green), 10);
    // With two friends the text ends after the line at 60. A third friend set above would fill
    // this strip and break the check.
    EXPECT_EQ(0, count(545, 80, 100, 20, green));
    m_game->m_bDebugOverlay = false;
}

TEST_F(CGameDrawTest, CenterViewClampsEachAxisOnItsOwn)
{
    struct TRow {
        uint16_t width, height, x, y;
        uint16_t viewX, viewY;
    };
    // The expected values follow from x - 10 held between 0 and width - 20, and y - 7 held between
    // 0 and height - 15. For 60 x 15 with x = 58, 48 is cut to 40; for 80 x 60 at (40, 30) nothing
    // is cut and the view starts at (30, 23). Locations smaller than the view give 0.
    const TRow rows[] = {
        {40, 15, 20, 9, 10, 0},  {40, 15, 3, 14, 0, 0},  {40, 15, 39, 0, 20, 0}, {20, 30, 5, 20, 0, 13},
        {21, 16, 20, 15, 1, 1},  {21, 16, 0, 0, 0, 0},   {60, 15, 3, 5, 0, 0},   {60, 15, 58, 5, 40, 0},
        {12, 10, 11, 9, 0, 0},   {20, 15, 19, 14, 0, 0}, {80, 60, 40, 30, 30, 23},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + " at " +
                     std::to_string(row.x) + "," + std::to_string(row.y));
        MakeLocation(row.width, row.height, 9);
        m_game->m_pCurLoc = m_loc.get();
        m_game->m_pHero->m_PosX = row.x;
        m_game->m_pHero->m_PosY = row.y;
        // No row expects 7, so an axis that CenterView leaves untouched shows up as a failure.
        m_game->m_pHero->m_ViewX = 7;
        m_game->m_pHero->m_ViewY = 7;
        m_game->CenterView();
        EXPECT_EQ(row.viewX, m_game->m_pHero->m_ViewX);
        EXPECT_EQ(row.viewY, m_game->m_pHero->m_ViewY);
    }
}

TEST_F(CGameDrawTest, ChangeCursorSetsSheetCellAndHotspot)
{
    m_game->ChangeState(GS_PLAYING);
    CBitmap* cursors = &m_game->GetBitmap(BMP_CURSORS);
    CBitmap* items = &m_game->GetBitmap(BMP_ITEMS);
    struct TRow {
        ECursorState state;
        bool on;
        CBitmap* sheet;
        int cell;
        qv::CPoint hotspot;
    };
    // In sequence: each row starts from the one before.
    const TRow rows[] = {
        {CS_TARGET, true, cursors, 1, qv::CPoint(16, 15)}, {CS_BUSY, true, cursors, 2, qv::CPoint(16, 15)},
        {CS_PICTURE, true, items, 7, qv::CPoint(0, 0)},    {static_cast<ECursorState>(9), true, items, 7, qv::CPoint(0, 0)},
        {CS_OFF, false, items, 7, qv::CPoint(0, 0)},       {CS_ARROW, true, cursors, 0, qv::CPoint(0, 0)},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.state));
        // Every row passes the item sheet and cell 7, yet only CS_PICTURE takes them over. The
        // unknown state 9 and CS_OFF keep the sheet, cell and hotspot of the row before, and
        // CS_OFF just switches the cursor off.
        m_game->ChangeCursor(row.state, items, 7);
        EXPECT_EQ(row.on, CGameTestAccess::CursorOn(*m_game));
        EXPECT_EQ(row.sheet, CGameTestAccess::CursorBitmap(*m_game));
        EXPECT_EQ(row.cell, CGameTestAccess::CursorCell(*m_game));
        EXPECT_EQ(row.hotspot.x, CGameTestAccess::Hotspot(*m_game).x);
        EXPECT_EQ(row.hotspot.y, CGameTestAccess::Hotspot(*m_game).y);
    }
    // The target cursor is drawn with its hotspot on the pointer.
    MakeLocation(20, 15, 9);
    Play(3, 3);
    m_game->ChangeCursor(CS_TARGET, nullptr, 0);
    // The pointer is moved in the coordinates of the whole display, hence the window's origin. The
    // Pump after it gives the device time to receive the movement before the frame is drawn.
    m_client.movePointer(m_originX + 300, m_originY + 300);
    Pump(100);
    ASSERT_NE(nullptr, Shot("game_draw_target_cursor"));
    eng::video::IImage* sheet = Sheet("cursors.bmp");
    int bad = 0;
    for (int dy = 0; dy < 32; ++dy)
        for (int dx = 0; dx < 32; ++dx) {
            const uint32_t c = sheet->getPixel(32 + dx, dy).color & 0xFFFFFFu;
            if (c == Magenta)
                continue;
            // The picture starts at the pointer less the hotspot, (300 - 16, 300 - 15) = (284,
            // 285). Magenta pixels are left out because the map shows through there.
            bad += Close(c, m_shot->getPixel(300 - 16 + dx, 300 - 15 + dy)) ? 0 : 1;
        }
    EXPECT_EQ(0, bad);
}

// The world's long operations (a dungeon level being made) switch the cursor through the game
// context.
TEST_F(CGameDrawTest, CursorStateFromTheWorld)
{
    m_game->ChangeState(GS_PLAYING);
    // Fatal on purpose: the calls below go through GameContext(), and they say something about
    // this game only if both are the same object.
    ASSERT_EQ(GameContext(), static_cast<CGameContext*>(m_game));
    GameContext()->SetCursorState(CS_BUSY);
    EXPECT_TRUE(CGameTestAccess::CursorOn(*m_game));
    EXPECT_EQ(&m_game->GetBitmap(BMP_CURSORS), CGameTestAccess::CursorBitmap(*m_game));
    EXPECT_EQ(2, CGameTestAccess::CursorCell(*m_game));
    GameContext()->SetCursorState(CS_ARROW);
    EXPECT_EQ(0, CGameTestAccess::CursorCell(*m_game));
    EXPECT_EQ(0, CGameTestAccess::Hotspot(*m_game).x);
}

TEST_F(CGameDrawTest, DrawItemReportsItsSheetAndCell)
{
    const uint16_t npcType = MonsterType(true, false);
    ASSERT_NE(0xFFFF, npcType);
    struct TRow {
        const char* what;
        CItem item;
        CBitmap* sheet;
        int cell;
    };
    // The last two rows expect the starting values back: for an item without a count or with a
    // type outside the table, DrawItem must leave both results alone. The corpse carries a flag
    // and therefore has picindex + 2, the second corpse picture, not the usual picindex + 3.
    const TRow rows[] = {
        {"gold", CItem(9, 2500, 0, 0, 0, 0, 0, 0, 0), &m_game->GetBitmap(BMP_ITEMS), ItemCell(9)},
        {"corpse of a person", CItem(static_cast<uint16_t>(CItem::CorpseBase + npcType), 1, 0, 0, 0, 0, 0, 0x10, 0),
         &m_game->GetBitmap(BMP_NPC), m_game->m_Info.monsters[npcType].picindex + 2},
        {"count 0", CItem(9, 0, 0, 0, 0, 0, 0, 0, 0), nullptr, 0xBEEF},
        {"type beyond the table", CItem(40000, 1, 0, 0, 0, 0, 0, 0, 0), nullptr, 0xBEEF},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        CBitmap* sheet = nullptr;
        // A recognisable value that no row with a real picture expects, so an untouched result can
        // be told from a reported cell 0.
        unsigned short cell = 0xBEEF;
        m_game->DrawItem(row.item, qv::CPoint(0, 0), false, &sheet, &cell);
        EXPECT_EQ(row.sheet, sheet);
        EXPECT_EQ(row.cell, cell);
    }
}

} // namespace
