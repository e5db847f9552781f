// The map view of the game screen, the pictures of single items and the software cursor.

#include "game/CGame.h"

#include "QVLib/CException.h"
#include "editor/CEditor.h"
#include "editor/Editor.h"
#include "QVLib/qvstring.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/IEngineDevice.h"
#include "engine/IVideoDriver.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "items/CItem.h"
#include "world/CLoc.h"
#include "world/MapView.h"

namespace {

// Cells of the sheets with a fixed meaning.
constexpr int ItemHeapCell = 11;
// Marks scripted objects in the editor; the game itself does not draw them.
constexpr int ScriptedObjectCell = 95;
// Goes beneath the hero's own picture, so it must be drawn first.
constexpr int DeadHeroCell = 1;
constexpr int BurningHeroCell = 17;
// The second set of worn pictures, for heroes of the other gender.
constexpr int GenderPictureOffset = 44;
// A body armour drawn the same on both genders.
constexpr uint16_t UnisexArmourType = 136;

constexpr uint16_t ScriptedObjectType = 6;
constexpr uint16_t NpcFamily = 255;
// A bit of the monster table's flags, not a size.
constexpr uint8_t LargeCreatureFlag = 2;
// Larger creatures are cut into pieces four cells to a row.
constexpr int LargePiecesPerRow = 4;

constexpr unsigned CountColour = 0xFFFFFF00u;

// Draws the sheet's cell at (x, y); a cell outside the sheet draws nothing, so that a bad picture
// number in the data cannot change the sheet's cell size or show a stray part of the texture.
void DrawCellOf(CBitmap& sheet, int cell, int x, int y)
{
    if (!sheet.GetTexture() || cell < 0)
        return;
    const qv::CSize& size = sheet.GetClipSize();
    if (size.width <= 0 || size.height <= 0)
        return;
    // Whole division ignores a partial cell at the right or bottom edge, so the last valid cell is
    // columns * rows - 1.
    const int columns = static_cast<int>(sheet.GetTexture()->getSize().width) / size.width;
    const int rows = static_cast<int>(sheet.GetTexture()->getSize().height) / size.height;
    if (columns <= 0 || cell >= columns * rows)
        return;
    sheet.SetClipIndex(cell);
    sheet.Draw(x, y, nullptr);
}

} // namespace

void CGame::DrawField()
{
    if (!m_pCurLoc)
        return;
    for (uint16_t row = 0; row < mapview::Rows; ++row)
        for (uint16_t column = 0; column < mapview::Columns; ++column)
            DrawCell(column, row);
    // The editor draws over the finished cells but before the light, which therefore tints its
    // marks too.
    if (m_State == GS_EDITOR && Editor)
        Editor->Draw();
    PostDraw(MakeTVRect(mapview::Left, mapview::Top, mapview::Columns * mapview::CellSize,
                        mapview::Rows * mapview::CellSize));
}

// Lays the light of the location over an area that has just been drawn. The first light effect
// ends the search, so several do not add up. A cell redrawn later has lost its tint and needs this
// call again for its own area.
void CGame::PostDraw(const eng::core::rect<int>& area)
{
    if (!m_pCurLoc || !m_pDevice)
        return;
    for (const TLocEffect& effect : m_pCurLoc->m_Effects)
        if (effect.m_Type == LET_LIGHT) {
            m_pDevice->getVideoDriver()->draw2DRectangle(eng::video::SColor(effect.m_Value), area);
            return;
        }
}

// Takes a cell of the view, not of the map, and paints from the ground up: terrain, object,
// special object, items, hero, creature. Later layers cover earlier ones, so the order matters.
// Does nothing without a hero, whose view origin turns view cells into map cells.
void CGame::DrawCell(unsigned short column, unsigned short row)
{
    CLoc* loc = m_pCurLoc;
    if (!loc || !m_pHero)
        return;
    const int x = static_cast<uint16_t>(mapview::ScreenX(column));
    const int y = static_cast<uint16_t>(mapview::ScreenY(row));
    const uint16_t mx = static_cast<uint16_t>(m_pHero->m_ViewX + column);
    const uint16_t my = static_cast<uint16_t>(m_pHero->m_ViewY + row);
    // A location smaller than the view leaves the cells past its edge empty.
    if (mx >= loc->m_Width || my >= loc->m_Height)
        return;

    if (loc->m_ExploredMap.At(mx, my) == 0 && m_State != GS_EDITOR) {
        // The picture depends on the map position, so an unexplored cell looks the same at every
        // redraw and while scrolling. At width 100, cell (3, 2) gives 203 and entry 203 % 50 = 3.
        // The cast keeps the product of two 16-bit values from overflowing int.
        const uint32_t at = static_cast<uint32_t>(loc->m_Width) * my + mx;
        DrawCellOf(m_Bitmaps[BMP_REVEAL], RndTable3[at % 50], x, y);
        return;
    }

    const uint16_t terrain = loc->m_TerrainMap.At(mx, my);
    const uint16_t object = loc->m_ObjectMap.At(mx, my);
    // Every cell must have valid terrain, while the object layer may hold NO_OBJECT for an empty
    // cell; other numbers outside the tables throw.
    if (terrain >= m_Info.terrains.size())
        throw qv::CException(qv::strf(L"Invalid tile index (terrain) - index: %u, coords: %u,%u) - DrawCell",
                                      static_cast<unsigned>(terrain), static_cast<unsigned>(column),
                                      static_cast<unsigned>(row)),
                             __LINE__, L"CGameDraw.cpp", L"CGame::DrawCell", true);
    DrawCellOf(m_Bitmaps[BMP_TERRAIN], m_Info.terrains[terrain].picindex, x, y);
    if (object < m_Info.objects.size())
        DrawCellOf(m_Bitmaps[BMP_OBJECTS], m_Info.objects[object].picindex, x, y);
    else if (object != NO_OBJECT)
        throw qv::CException(qv::strf(L"Invalid tile index (object) - index: %u, coords: %u,%u) - DrawCell",
                                      static_cast<unsigned>(object), static_cast<unsigned>(column),
                                      static_cast<unsigned>(row)),
                             __LINE__, L"CGameDraw.cpp", L"CGame::DrawCell", true);

    const TSpecialObject& special = loc->m_SpecialMap.At(mx, my);
    if (special.m_Present) {
        if (special.m_Type == ScriptedObjectType) {
            if (m_State == GS_EDITOR)
                DrawCellOf(m_Bitmaps[BMP_OBJECTS], ScriptedObjectCell, x, y);
        } else if (special.m_Value < m_Info.objects.size()) {
            // A special object with a number past the table is skipped in silence, unlike one in
            // the object layer.
            DrawCellOf(m_Bitmaps[BMP_OBJECTS], m_Info.objects[special.m_Value].picindex, x, y);
        }
    }

    // Two or more items share the heap picture, and a single one shows its own, without a count.
    const uint16_t items = loc->GetItemCount(mx, my);
    if (items >= 2)
        DrawCellOf(m_Bitmaps[BMP_ITEMS], ItemHeapCell, x, y);
    else if (items == 1)
        DrawItem(*loc->GetItem(mx, my, 0), qv::CPoint(x, y), false, nullptr, nullptr);

    if (m_pHero->m_PosX == mx && m_pHero->m_PosY == my)
        DrawHero(x, y);

    // The map holds an index into m_Monsters or one of two markers, so both markers and the list's
    // size are ruled out before indexing. The map position goes along because a large creature
    // shows a different piece on each cell.
    const uint16_t index = loc->m_MonsterMap.At(mx, my);
    if (index != NO_MONSTER && index != HERO_MARKER && index < loc->m_Monsters.size())
        if (const CMonster* creature = loc->m_Monsters[index])
            DrawCreature(*creature, mx, my, x, y);
}

void CGame::DrawHero(int x, int y)
{
    const CHero& hero = *m_pHero;
    if (hero.m_HeroKind >= m_HeroInfo.size())
        return;
    const THeroInfo& info = m_HeroInfo[hero.m_HeroKind];
    CBitmap& sheet = m_Bitmaps[BMP_HERO];
    if (hero.m_HP == 0) {
        // A dead hero is drawn without worn items or the frozen picture.
        DrawCellOf(sheet, DeadHeroCell, x, y);
        DrawCellOf(sheet, info.pic, x, y);
    } else {
        DrawCellOf(sheet, hero.m_States.IsState(ST_FROZEN) ? info.picfrozen : info.pic, x, y);
        // Draws one worn item over what is already there. With genderOffset, picture 20 becomes 20
        // + 44 = 64. An item type outside the table draws nothing.
        const auto worn = [&](uint16_t slot, bool genderOffset) {
            const CItem& item = hero.m_Equip[slot];
            if (item.m_Type >= m_Info.items.size())
                return;
            const int cell = m_Info.items[item.m_Type].picindex + (genderOffset ? GenderPictureOffset : 0);
            DrawCellOf(sheet, cell, x, y);
        };
        const bool otherGender = info.gender != 0;
        // Body, head, shield and weapon follow in this order, so the weapon ends up on top.
        if (hero.Where(11) == CHero::SlotBody)
            worn(CHero::SlotBody, otherGender && hero.m_Equip[CHero::SlotBody].m_Type != UnisexArmourType);
        if (hero.Where(10) == CHero::SlotHead)
            worn(CHero::SlotHead, otherGender);
        // Where gives the slot, and 0 is taken as not worn; unlike body and head, the slot is not
        // fixed here.
        if (const uint16_t shield = hero.Where(9))
            worn(shield, false);
        if (const uint16_t weapon = hero.Where(1))
            worn(weapon, false);
    }
    // Drawn last so that the flames cover the equipment, and for a dead hero as well.
    if (hero.m_States.IsState(ST_BURNING))
        DrawCellOf(sheet, BurningHeroCell, x, y);
}

void CGame::DrawCreature(const CMonster& creature, uint16_t mx, uint16_t my, int x, int y)
{
    if (creature.m_HP == 0 || !(creature.m_Present & 1) || creature.m_MonType >= m_Info.monsters.size())
        return;
    const TMonsterInfo& info = m_Info.monsters[creature.m_MonType];
    if (info.flags & LargeCreatureFlag) {
        // The creature's position is its top left cell; the offset from it selects the piece.
        const int dx = mx - creature.m_Pos.x;
        const int dy = my - creature.m_Pos.y;
        if (dx < 0 || dy < 0 || dx >= LargePiecesPerRow)
            return;
        // With picindex 21, the cell one right and one down shows 21 - 1 + 1 + 4 = 25. An offset
        // of 4 or more to the right was refused above, as it would run into the next row of
        // pieces.
        DrawCellOf(m_Bitmaps[BMP_MONSTERS], info.picindex - 1 + dx + LargePiecesPerRow * dy, x, y);
        return;
    }
    // Table numbers start at 1, sheet cells at 0. The normal, burning and frozen pictures follow
    // each other, so picindex 21 uses cells 20, 21 and 22. Frozen wins when both states are set.
    int cell = info.picindex - 1;
    if (creature.m_States.IsState(ST_FROZEN))
        cell = info.picindex + 1;
    else if (creature.m_States.IsState(ST_BURNING))
        cell = info.picindex;
    if (creature.Class() == CLASS_NPC)
        DrawCellOf(m_Bitmaps[BMP_NPC], cell, x, y);
    else if (creature.Class() == CLASS_MONSTER)
        DrawCellOf(m_Bitmaps[BMP_MONSTERS], cell, x, y);
}

// Draws the item's picture, or, when sheetOut is given, only reports its sheet and cell. The
// outputs stay untouched for an empty stack or an item without a picture, so callers should set
// them beforehand.
void CGame::DrawItem(const CItem& item, const qv::CPoint& at, bool showCount, CBitmap** sheetOut,
                     unsigned short* cellOut)
{
    if (item.m_Count == 0)
        return;
    CBitmap* sheet = nullptr;
    int cell = -1;
    if (item.m_Type < CItem::CorpseBase) {
        if (item.m_Type < m_Info.items.size()) {
            sheet = &m_Bitmaps[BMP_ITEMS];
            // A table entry of 0 gives -1, which the check below treats as no picture.
            cell = m_Info.items[item.m_Type].invpicindex - 1;
        }
    } else {
        // Types from CorpseBase upwards are corpses, and the rest of the number is the monster
        // type.
        const unsigned type = item.m_Type - CItem::CorpseBase;
        if (type < m_Info.monsters.size()) {
            const TMonsterInfo& info = m_Info.monsters[type];
            sheet = &m_Bitmaps[info.family == NpcFamily ? BMP_NPC : BMP_MONSTERS];
            // The two corpse pictures come right after the three of the living creature: for
            // picindex 21, cells 23 and 24.
            cell = info.picindex + ((item.m_Flags & FLG_CORPSE_PIC_B) ? 2 : 3);
        }
    }
    // An item without a picture in the tables is neither drawn nor reported.
    if (!sheet || cell < 0)
        return;
    if (sheetOut) {
        *sheetOut = sheet;
        // The cell is reported only together with the sheet; cellOut alone has no effect.
        if (cellOut)
            *cellOut = static_cast<unsigned short>(cell);
    } else {
        DrawCellOf(*sheet, cell, at.x, at.y);
    }
    if (showCount) {
        const unsigned long count = item.m_Count;
        // Thousands are cut, not rounded, to fit the small space: 999 stays 999 and 2500 becomes
        // 2k.
        const qvstring text = count < 1000 ? qv::strf(L"%lu", count) : qv::strf(L"%luk", count / 1000);
        Gfx::Text3D(text, MakeTVRect(at.x + 2, at.y + 20, 28, 0), eng::video::SColor(CountColour), nullptr, false,
                    false);
    }
}

void CGame::CenterView()
{
    if (!m_pCurLoc || !m_pHero)
        return;
    // Each axis on its own: one no larger than the view keeps origin 0, so that the whole axis shows.
    const auto origin = [](uint16_t hero, uint16_t half, uint16_t size, uint16_t view) -> uint16_t {
        // The furthest origin that still fills the view. For a view of 20 on a map of 50 it is 30:
        // a hero at 45 with half 10 wants 35 and gets 30, while one at 4 wants -6 and gets 0.
        const int last = size > view ? size - view : 0;
        // Signed on purpose, so that a hero near the edge gives a negative value to correct
        // instead of a wrapped one.
        int at = static_cast<int>(hero) - half;
        if (at > last)
            at = last;
        if (at < 0)
            at = 0;
        return static_cast<uint16_t>(at);
    };
    m_pHero->m_ViewX = origin(m_pHero->m_PosX, 10, m_pCurLoc->m_Width, mapview::Columns);
    m_pHero->m_ViewY = origin(m_pHero->m_PosY, 7, m_pCurLoc->m_Height, mapview::Rows);
}

void CGame::ChangeCursor(ECursorState state, CBitmap* sheet, int cell)
{
    // Switching off keeps the bitmap, cell and hotspot as they were.
    if (m_State == GS_EDITOR || state == CS_OFF) {
        m_bCursorOn = false;
        return;
    }
    switch (state) {
    case CS_ARROW:
        m_pCursorBitmap = &m_Bitmaps[BMP_CURSORS];
        m_CursorCell = 0;
        m_CursorHotspot = qv::CPoint(0, 0);
        break;
    case CS_TARGET:
        m_pCursorBitmap = &m_Bitmaps[BMP_CURSORS];
        m_CursorCell = 1;
        m_CursorHotspot = qv::CPoint(16, 15);
        break;
    case CS_BUSY:
        m_pCursorBitmap = &m_Bitmaps[BMP_CURSORS];
        m_CursorCell = 2;
        break;
    case CS_PICTURE:
        // Only this state uses the sheet and cell arguments. The pointer is kept, so the sheet
        // must outlive its use as the cursor.
        m_pCursorBitmap = sheet;
        m_CursorCell = cell;
        m_CursorHotspot = qv::CPoint(0, 0);
        break;
    default:
        // An unknown state leaves the cursor as it was, including whether it is shown.
        return;
    }
    m_bCursorOn = true;
}
