/*
 * Checks the automap by drawing it on a test device and reading single pixels back. The usual path
 * is to build a location with MakeLoc, change a few of its cells, call SetUp on a map with the
 * location's size, draw, and compare pixels with the colours put into the terrain and object
 * tables. The map finds the location, the hero and the tables through the shared context, so that
 * context must point to the location before the draw. Positions are worked out from a picture of
 * 120 x 60 pixels, which gives a 20 x 15 location 6 x 4 pixels for each cell.
 */
#include "game/CAutoMap.h"

#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "engine/ITexture.h"
#include "world/CLoc.h"

#include <gtest/gtest.h>

#include "common/HudTestSupport.h"

namespace {

using namespace eng;
using ktest::CGuiTestDevice;

// Three distinct colours without alpha, in the form the pixels are compared in; the fixture adds
// the alpha when it fills the table.
constexpr unsigned Terrain[3] = {0x204060u, 0x608020u, 0x806040u};
constexpr unsigned Wall = 0xC0C0C0u;
constexpr unsigned Red = 0xFF0000u;
constexpr unsigned Magenta = 0xFF00FFu;
constexpr unsigned Orange = 0xFF9F05u;
constexpr unsigned White = 0xFFFFFFu;
constexpr int OX = 664; // the picture's top-left pixel
constexpr int OY = 522;

// Owns the location, while the context holds only a plain pointer to it. Wherever the location is
// replaced or freed, the context's pointer is cleared first, so that it never refers to a
// destroyed one.
class CAutoMapTest : public hudtest::CHudFixture {
protected:
    void SetUp() override
    {
        hudtest::CHudFixture::SetUp();
        for (unsigned rgb : Terrain) {
            TTerrainInfo terrain;
            terrain.automapcolor = 0xFF000000u | rgb;
            // Pushed in the order of Terrain, so that terrain number i on a location is drawn in
            // Terrain[i].
            context->m_Info.terrains.push_back(terrain);
        }
        TObjectInfo wall;
        wall.automapcolor = 0xFF000000u | Wall;
        TObjectInfo unmarked;
        unmarked.automapcolor = 0x00FFFFFFu; // alpha 0: the terrain shows
        // Object 0 is the wall and object 1 the unmarked one; a number of 2 or more lies beyond
        // the table.
        context->m_Info.objects = {wall, unmarked};
    }
    void TearDown() override
    {
        context->m_pCurLoc = nullptr;
        loc.reset();
        hudtest::CHudFixture::TearDown();
    }
    // A location with terrain (x + y) % 3 (or terrainOf), every cell explored but the last column.
    void MakeLoc(uint16_t w, uint16_t h, const std::function<uint16_t(int, int)>& terrainOf = nullptr)
    {
        // The assignment below destroys the previous location, so the context has to let go of it
        // first.
        context->m_pCurLoc = nullptr;
        loc = std::make_unique<CLoc>();
        loc->CreateLoc(L"Test", w, h, 0, 0);
        for (uint16_t y = 0; y < h; ++y)
            for (uint16_t x = 0; x < w; ++x) {
                loc->m_TerrainMap.At(x, y) = terrainOf ? terrainOf(x, y) : static_cast<uint16_t>((x + y) % 3);
                loc->m_ExploredMap.At(x, y) = x + 1 < w ? 1 : 0;
            }
        context->m_pCurLoc = loc.get();
    }
    // Needs a location from MakeLoc. The cell gets the list's size before the push, which is the
    // index the creature is about to have: the first one added is number 0. The fixture does not
    // delete the creature itself.
    void AddCreature(CMonster* creature, uint16_t x, uint16_t y)
    {
        loc->m_MonsterMap.At(x, y) = static_cast<uint16_t>(loc->m_Monsters.size());
        loc->m_Monsters.push_back(creature);
    }
    // The centre of the 6 x 4 pixels of cell (x, y) of a 20 x 15 location.
    unsigned Cell(int x, int y) const { return At(OX + 6 * x + 3, OY + 4 * y + 2); }
    // Compares with a tolerance of 4, for the frame's colours; the map's own colours are compared
    // exactly.
    bool Is(int x, int y, unsigned rgb) const { return CGuiTestDevice::near(At(x, y), rgb, 4); }

    std::unique_ptr<CLoc> loc;
};

TEST_F(CAutoMapTest, MadeEmptyItDrawsNothing)
{
    MakeLoc(20, 15);
    CAutoMap map;
    EXPECT_FALSE(map.IsSetUp());
    EXPECT_EQ(nullptr, map.GetTexture());
    EXPECT_EQ(qv::CSize(0, 0), map.GetMapSize());
    EXPECT_EQ(qv::CPoint(0, 0), map.GetOrigin());
    // The area scanned below is wider than the picture on all sides, so a stray frame would be
    // found too.
    Draw("CAutoMapTest_before", [&] { map.Draw(); });
    for (int y = 515; y < 600; ++y)
        for (int x = 650; x < 800; ++x)
            ASSERT_EQ(0u, At(x, y)) << x << "," << y;
}

TEST_F(CAutoMapTest, SetUpSizesAndCentresTheMap)
{
    struct Row {
        uint16_t w, h;
        qv::CSize marker;
    };
    // The marker is the picture's size divided by the location's, rounded down: 120 / 60 = 2 and
    // 60 / 45 = 1 for the third row. The rows 41 x 30, 15 x 20 and 1 x 1 expect 1 x 1 although a
    // quotient there is larger, so the plain division is not the whole rule. One map serves all
    // rows, so nothing may carry over from the row before.
    const Row rows[] = {{20, 15, {6, 4}}, {40, 30, {3, 2}}, {60, 45, {2, 1}}, {41, 30, {1, 1}},
                        {240, 120, {1, 1}}, {15, 20, {1, 1}}, {1, 1, {1, 1}}};
    CAutoMap map;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << " x " << row.h);
        map.SetUp(row.w, row.h);
        EXPECT_TRUE(map.IsSetUp());
        EXPECT_EQ(row.marker, map.GetMarkerSize());
        EXPECT_EQ(qv::CSize(120, 60), map.GetMapSize());
        EXPECT_EQ(qv::CPoint(664, 522), map.GetOrigin());
        ASSERT_NE(nullptr, map.GetTexture());
        EXPECT_EQ(core::dimension2d<u32>(256, 256), map.GetTexture()->getSize());
        EXPECT_EQ(video::CF_A8R8G8B8, map.GetTexture()->getColorFormat());
    }
}

TEST_F(CAutoMapTest, EveryLocationEnteredReusesTheOneTexture)
{
    CAutoMap map;
    // Counted first, because the driver may already hold other textures.
    const u32 before = gui.driver->getTextureCount();
    map.SetUp(20, 15);
    video::ITexture* texture = map.GetTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(before + 1, gui.driver->getTextureCount());
    EXPECT_EQ(texture, gui.driver->findTexture("automapimage"));

    // A seen location paints the picture ...
    MakeLoc(20, 15);
    Draw("CAutoMapTest_first", [&] { map.Draw(); });
    EXPECT_EQ(Terrain[1], Cell(1, 0));
    // ... and the next location starts on a clear picture of the same texture.
    for (int i = 0; i < 5; ++i)
        map.SetUp(static_cast<uint16_t>(40 + i), 30);
    EXPECT_EQ(texture, map.GetTexture());
    EXPECT_EQ(before + 1, gui.driver->getTextureCount()) << "no texture per location";
    MakeLoc(20, 15);
    // With no cell explored the draw adds no terrain, so a colour found afterwards would be left
    // over from the first location.
    for (uint16_t y = 0; y < 15; ++y)
        for (uint16_t x = 0; x < 20; ++x)
            loc->m_ExploredMap.At(x, y) = 0;
    Draw("CAutoMapTest_cleared", [&] { map.Draw(); });
    EXPECT_EQ(0u, Cell(1, 0));
    EXPECT_EQ(0u, Cell(10, 10));
    const u32* pixels = static_cast<const u32*>(texture->lock(true));
    ASSERT_NE(nullptr, pixels);
    bool clear = true;
    // The pitch is in bytes, so pitch / 4 is the number of 32-bit pixels in a row, any padding
    // included, times 256 rows.
    for (u32 i = 0; i < texture->getPitch() / 4 * 256; ++i)
        clear = clear && pixels[i] == 0;
    // The result is only gathered while the texture is locked and checked after the unlock.
    texture->unlock();
    EXPECT_TRUE(clear) << "every pixel of the texture, not only the visible ones";
}

TEST_F(CAutoMapTest, SmallLocationFillsThePictureCellByCell)
{
    MakeLoc(20, 15);
    loc->m_ObjectMap.At(2, 1) = 0; // a wall with its own colour
    loc->m_ObjectMap.At(3, 1) = 1; // an object without one
    loc->m_ObjectMap.At(6, 1) = 7; // beyond the object table
    // The two creatures get the indices 0 and 1, which is why index 9 further down refers to
    // nobody.
    AddCreature(new CMonster(), 4, 2);
    AddCreature(new CNpc(), 5, 2);
    loc->m_MonsterMap.At(9, 9) = 0xFFFF; // the hero's own marker is no creature
    loc->m_MonsterMap.At(10, 9) = 9;     // a stale index
    loc->m_TerrainMap.At(7, 3) = 40;     // beyond the terrain table
    hero().m_PosX = 8;
    hero().m_PosY = 7;
    CAutoMap map;
    map.SetUp(20, 15);
    Draw("CAutoMapTest_small", [&] { map.Draw(); });

    // Expected terrain follows (x + y) % 3: cell (12, 2) gives 14 % 3 = 2. Objects without a
    // usable colour, the hero's marker and the stale index all fall back to it.
    EXPECT_EQ(Terrain[0], Cell(0, 0));
    EXPECT_EQ(Terrain[1], Cell(1, 0));
    EXPECT_EQ(Terrain[2], Cell(12, 2));
    EXPECT_EQ(Wall, Cell(2, 1));
    EXPECT_EQ(Terrain[1], Cell(3, 1));
    EXPECT_EQ(Terrain[1], Cell(6, 1));
    EXPECT_EQ(Red, Cell(4, 2));
    EXPECT_EQ(Magenta, Cell(5, 2));
    EXPECT_EQ(Terrain[0], Cell(9, 9));
    EXPECT_EQ(Terrain[1], Cell(10, 9));
    EXPECT_EQ(0u, Cell(7, 3)) << "a terrain the table lacks leaves the pixel";
    EXPECT_EQ(0u, Cell(19, 5)) << "an unexplored cell";
    // Each cell covers 6 x 4 pixels.
    EXPECT_EQ(Wall, At(OX + 12, OY + 4));
    // The wall at cell (2, 1) covers x 12 to 17 and y 4 to 7. The next two pixels lie just right
    // of it and just below it, in cells (3, 1) and (2, 2), both of terrain 1.
    EXPECT_EQ(Wall, At(OX + 17, OY + 7));
    EXPECT_EQ(Terrain[1], At(OX + 18, OY + 7));
    EXPECT_EQ(Terrain[1], At(OX + 17, OY + 8));
    // The hero: a 6 x 4 orange mark at the cell's pixels.
    EXPECT_EQ(Orange, At(OX + 48, OY + 28));
    EXPECT_EQ(Orange, At(OX + 53, OY + 31));
    EXPECT_NE(Orange, At(OX + 54, OY + 31));
    EXPECT_NE(Orange, At(OX + 53, OY + 32));
    // The view of 20 x 15 cells covers the whole picture: its outline is the picture's edge.
    EXPECT_EQ(White, At(OX, OY));
    // The outline is one pixel thick: the last column is 119 and the last row 59, and the pixel at
    // (1, 1) already shows terrain.
    EXPECT_EQ(White, At(OX + 119, OY + 59));
    EXPECT_EQ(White, At(OX + 60, OY));
    EXPECT_EQ(White, At(OX + 119, OY + 30));
    EXPECT_EQ(Terrain[0], At(OX + 1, OY + 1));
    // The frame around it.
    EXPECT_TRUE(Is(OX - 2, OY - 2, 0xB9B989u));
    // The frame is two pixels wide with its colours swapped between the sides: the lighter one is
    // outermost at the top left, but innermost at the bottom right. Offsets 120 and 60 are the
    // first pixels past the picture, and at 122 and 62 the frame has ended.
    EXPECT_TRUE(Is(OX + 120, OY + 60, 0xB9B989u));
    EXPECT_TRUE(Is(OX + 120, OY + 30, 0xB9B989u));
    EXPECT_TRUE(Is(OX + 121, OY + 30, 0x5D5D3Du));
    EXPECT_TRUE(Is(OX + 121, OY + 61, 0x5D5D3Du));
    EXPECT_TRUE(Is(OX - 1, OY - 1, 0x5D5D3Du));
    EXPECT_EQ(0u, At(OX + 122, OY + 62));
    EXPECT_EQ(0u, At(OX - 3, OY - 3));
}

TEST_F(CAutoMapTest, TheEditorShowsUnexploredCells)
{
    MakeLoc(20, 15);
    context->m_State = GS_EDITOR;
    CAutoMap map;
    map.SetUp(20, 15);
    Draw("CAutoMapTest_editor", [&] { map.Draw(); });
    // Column 19 is the one MakeLoc leaves unexplored; in the playing state the same cell stays 0.
    EXPECT_EQ(Terrain[(19 + 5) % 3], Cell(19, 5));
}

TEST_F(CAutoMapTest, SeenCellsKeepTheirColourWithinALocation)
{
    MakeLoc(20, 15);
    CAutoMap map;
    map.SetUp(20, 15);
    Draw("CAutoMapTest_seen", [&] { map.Draw(); });
    ASSERT_EQ(Terrain[2], Cell(1, 1));
    // The cell's terrain changes along with its explored mark, so a repaint would turn it from
    // Terrain[2] to Terrain[0].
    loc->m_ExploredMap.At(1, 1) = 0;
    loc->m_TerrainMap.At(1, 1) = 0;
    loc->m_TerrainMap.At(2, 1) = 0;
    Draw("CAutoMapTest_seen_again", [&] { map.Draw(); });
    EXPECT_EQ(Terrain[2], Cell(1, 1)) << "no longer explored: the old colour stays";
    EXPECT_EQ(Terrain[0], Cell(2, 1)) << "explored: follows the location";
}

TEST_F(CAutoMapTest, LargeLocationSamplesEverySecondCell)
{
    // Odd columns and rows carry terrain 1, which the picture must never show.
    MakeLoc(240, 120, [](int x, int y) { return static_cast<uint16_t>(x % 2 || y % 2 ? 1 : 0); });
    hero().m_ViewX = 0;
    hero().m_ViewY = 0;
    hero().m_PosX = 100;
    hero().m_PosY = 50;
    CAutoMap map;
    map.SetUp(240, 120);
    Draw("CAutoMapTest_large", [&] { map.Draw(); });
    int odd = 0, even = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            odd += At(OX + x, OY + y) == Terrain[1];
            even += At(OX + x, OY + y) == Terrain[0];
        }
    EXPECT_EQ(0, odd);
    // Of the 7200 pixels the outline of 10 x 7 takes 30 and the hero 1, which leaves 7169. The
    // unexplored column 239 is odd and so is not sampled.
    EXPECT_GT(even, 7000);
    // The view: 20 / 240 x 120 = 10 wide, 15 / 120 x 60 = 7.5, so 7 high.
    EXPECT_EQ(White, At(OX + 9, OY));
    EXPECT_EQ(Terrain[0], At(OX + 10, OY));
    EXPECT_EQ(White, At(OX, OY + 6));
    EXPECT_EQ(Terrain[0], At(OX, OY + 7));
    // The hero: one pixel at 100 / 240 x 120 = 50, 50 / 120 x 60 = 25.
    EXPECT_EQ(Orange, At(OX + 50, OY + 25));
    EXPECT_EQ(Terrain[0], At(OX + 51, OY + 25));
    EXPECT_EQ(Terrain[0], At(OX + 50, OY + 26));
}

TEST_F(CAutoMapTest, ViewAndHeroFollowTheHero)
{
    MakeLoc(40, 30);
    hero().m_ViewX = 20;
    hero().m_ViewY = 15;
    hero().m_PosX = 25;
    hero().m_PosY = 20;
    CAutoMap map;
    map.SetUp(40, 30);
    Draw("CAutoMapTest_view", [&] { map.Draw(); });
    // The view's outline from (60, 30), 60 x 30.
    EXPECT_EQ(White, At(OX + 60, OY + 30));
    // 20 x 15 cells at 3 x 2 pixels each make 60 x 30, so the outline ends exactly in the
    // picture's last pixel.
    EXPECT_EQ(White, At(OX + 119, OY + 59));
    EXPECT_NE(White, At(OX + 59, OY + 30));
    // The hero's mark of 3 x 2 at (75, 40).
    EXPECT_EQ(Orange, At(OX + 75, OY + 40));
    EXPECT_EQ(Orange, At(OX + 77, OY + 41));
    EXPECT_NE(Orange, At(OX + 78, OY + 41));
}

TEST_F(CAutoMapTest, WithoutALocationNothingIsDrawn)
{
    CAutoMap map;
    map.SetUp(20, 15);
    context->m_pCurLoc = nullptr;
    Draw("CAutoMapTest_noloc", [&] { map.Draw(); });
    // The first pixel belongs to the frame and the second to the picture: neither appears,
    // although the map is set up.
    EXPECT_EQ(0u, At(OX - 2, OY - 2));
    EXPECT_EQ(0u, At(OX, OY));
}

TEST_F(CAutoMapTest, TextureFlagsAroundTheCreation)
{
    struct Row {
        bool speedBefore;
        bool speedAfter, force32After;
    };
    // The speed flag comes back as it was in both rows. The 32-bit flag, cleared before each
    // SetUp, is expected to be set afterwards only where speed was off.
    const Row rows[] = {{true, true, false}, {false, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speedBefore);
        gui.driver->setTextureCreationFlag(video::TCF_FORCE_32_BIT, false);
        gui.driver->setTextureCreationFlag(video::TCF_PREFER_SPEED, row.speedBefore);
        // Made inside the loop, so the map of one row is destroyed before the flags are set for
        // the next.
        CAutoMap map;
        map.SetUp(20, 15);
        ASSERT_NE(nullptr, map.GetTexture());
        EXPECT_EQ(video::CF_A8R8G8B8, map.GetTexture()->getColorFormat());
        EXPECT_EQ(row.speedAfter, gui.driver->getTextureCreationFlag(video::TCF_PREFER_SPEED));
        EXPECT_EQ(row.force32After, gui.driver->getTextureCreationFlag(video::TCF_FORCE_32_BIT));
    }
}

} // namespace
