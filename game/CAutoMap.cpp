/*
 * Draws the small overview map of the current location, with the visible area and the hero marked
 * on it. SetUp has to come first, because it creates or clears the texture and Draw does nothing
 * without one. On each Draw, Refresh samples the location's maps into m_Picture, a copy in
 * ordinary memory, and the texture is locked and rewritten only if that copy differs from what was
 * last uploaded. The view outline, the hero's mark and the frame are drawn over the texture every
 * time and never enter the picture.
 */
#include "game/CAutoMap.h"

#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "engine/IImage.h"
#include "engine/ITexture.h"
#include "engine/IVideoDriver.h"
#include "game/CBitmap.h"
#include "game/EngineWrap.h"
#include "game/Gfx.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/MapView.h"

#include <cstring>

namespace {

constexpr int BoxLeft = 660;
constexpr int BoxTop = 515;
constexpr int BoxWidth = 129;
constexpr int BoxHeight = 75;
constexpr uint32_t FixedOne = 65536; // 16.16 fixed point

// Opaque 0xAARRGGBB words, matching the texture's A8R8G8B8 pixels. Refresh writes the first two
// into the picture; Draw uses the other two for its overlays.
constexpr uint32_t NpcColour = 0xFFFF00FFu;
constexpr uint32_t CreatureColour = 0xFFFF0000u;
constexpr uint32_t ViewColour = 0xFFFFFFFFu;
constexpr uint32_t HeroColour = 0xFFFF9F05u;

// The hero's mark by location size: the three standard sizes get larger marks.
qv::CSize MarkerFor(uint16_t width, uint16_t height)
{
    if (width == 20 && height == 15)
        return qv::CSize(6, 4);
    if (width == 40 && height == 30)
        return qv::CSize(3, 2);
    if (width == 60 && height == 45)
        return qv::CSize(2, 1);
    return qv::CSize(1, 1);
}

template <typename T> bool Holds(const qv::CMap<T>& map, uint16_t x, uint16_t y)
{
    // Each map carries its own size, so Refresh asks this of every map it reads. The coordinates
    // are unsigned, which leaves only the upper bounds to test.
    return x < map.m_Width && y < map.m_Height;
}

// The offset into the picture of cell c of n cells spread over the given number of pixels.
int Scaled(unsigned c, unsigned n, int pixels)
{
    // The fraction is cut off: cell 10 of 20 over 100 pixels gives 50, cell 1 of 3 gives 33. n
    // must not be 0.
    return static_cast<int>(static_cast<float>(c) / static_cast<float>(n) * static_cast<float>(pixels));
}

} // namespace

void CAutoMap::SetUp(uint16_t width, uint16_t height)
{
    m_bSetUp = true;
    m_MapSize = qv::CSize(MapWidth, MapHeight);
    m_MarkerSize = MarkerFor(width, height);
    // Centres the map in the box. A map 121 pixels wide would start at (129 - 121) / 2 + 660 =
    // 664.
    m_Origin = qv::CPoint((BoxWidth - MapWidth) / 2 + BoxLeft, (BoxHeight - MapHeight) / 2 + BoxTop);
    if (m_pTexture)
        ClearTexture();
    else
        CreateTexture();
}

void CAutoMap::CreateTexture()
{
    eng::video::IVideoDriver* driver = CBitmap::GetDriver();
    if (!driver)
        return;
    eng::video::IImage* image =
        driver->createImage(driver->getColorFormat(), eng::core::dimension2d<eng::u32>(TextureSize, TextureSize));
    if (!image)
        return;
    image->fill(eng::video::SColor(0));
    // The flags are changed before addTexture because the texture has to come out with 32-bit
    // pixels; the earlier speed preference is remembered so it can be switched on again.
    const bool speed = driver->getTextureCreationFlag(eng::video::TCF_PREFER_SPEED);
    driver->setTextureCreationFlag(eng::video::TCF_PREFER_SPEED, false);
    driver->setTextureCreationFlag(eng::video::TCF_FORCE_32_BIT, true);
    m_pTexture = driver->addTexture("automapimage", image);
    if (speed) {
        driver->setTextureCreationFlag(eng::video::TCF_FORCE_32_BIT, false);
        driver->setTextureCreationFlag(eng::video::TCF_PREFER_SPEED, true);
    }
    image->drop();
    // The picture is written as 32-bit words; a texture of another format cannot take it.
    if (m_pTexture && m_pTexture->getColorFormat() != eng::video::CF_A8R8G8B8) {
        driver->removeTexture(m_pTexture);
        m_pTexture = nullptr;
    }
    // Also gives m_Picture its size, which Draw requires before it refreshes. If the texture was
    // refused above, this returns at once and Draw shows nothing.
    ClearTexture();
}

void CAutoMap::ClearTexture()
{
    if (!m_pTexture)
        return;
    void* pixels = m_pTexture->lock();
    if (!pixels)
        return;
    // Uses the pitch and not the width, since a texture row may be longer than its pixels.
    std::memset(pixels, 0, static_cast<size_t>(m_pTexture->getPitch()) * m_pTexture->getSize().height);
    m_pTexture->unlock();
    m_Picture.assign(static_cast<size_t>(MapWidth) * MapHeight, 0u);
    // Texture and picture are both all zero now, so there is nothing to upload.
    m_bPictureStale = false;
}

// Samples one map cell per pixel and returns true if at least one pixel changed. It uses the
// context and the location unchecked, so Draw tests both before calling.
bool CAutoMap::Refresh(uint32_t* pixels, uint32_t wordsPerRow)
{
    bool changed = false;
    CGameContext* context = GameContext();
    CLoc& loc = *context->m_pCurLoc;
    const TGameObjInfo& info = context->m_Info;
    const bool editor = context->m_State == GS_EDITOR;
    const uint32_t w = loc.m_Width;
    const uint32_t h = loc.m_Height;
    // 16.16 steps in cells per pixel. The added 1 makes up for the division rounding down: for 3
    // cells over 9 pixels the step is 21846, and pixel 3 gives 65538 / 65536 = cell 1, where 21845
    // would still give cell 0.
    const uint64_t stepX = static_cast<uint64_t>(w) * FixedOne / MapWidth + 1;
    const uint64_t stepY = static_cast<uint64_t>(h) * FixedOne / MapHeight + 1;

    for (int i = 0; i < MapHeight; ++i) {
        const auto y = static_cast<uint16_t>(static_cast<uint64_t>(i) * stepY / FixedOne);
        uint32_t* row = pixels + static_cast<size_t>(i) * wordsPerRow;
        for (int j = 0; j < MapWidth; ++j) {
            const auto x = static_cast<uint16_t>(static_cast<uint64_t>(j) * stepX / FixedOne);
            if (!Holds(loc.m_ExploredMap, x, y) || !Holds(loc.m_TerrainMap, x, y) || !Holds(loc.m_ObjectMap, x, y) ||
                !Holds(loc.m_MonsterMap, x, y))
                continue;
            // An unexplored cell is skipped, not erased, so its pixel keeps the value it had. The
            // editor shows all cells.
            if (!editor && loc.m_ExploredMap.At(x, y) == 0)
                continue;

            uint32_t colour = 0;
            // Kept apart from the colour because a terrain's colour may itself be 0.
            bool known = false;
            const uint16_t object = loc.m_ObjectMap.At(x, y);
            // An object whose map colour has alpha 0 does not count, and the terrain beneath it
            // shows instead.
            if (object != NO_OBJECT && object < info.objects.size() && (info.objects[object].automapcolor >> 24) != 0) {
                colour = info.objects[object].automapcolor;
                known = true;
            } else {
                const uint16_t terrain = loc.m_TerrainMap.At(x, y);
                if (terrain < info.terrains.size()) {
                    colour = info.terrains[terrain].automapcolor;
                    known = true;
                }
            }
            const uint16_t creature = loc.m_MonsterMap.At(x, y);
            // A creature overrides object and terrain. The hero's marker value is left out, as
            // Draw paints the hero separately.
            if (creature != NO_MONSTER && creature != HERO_MARKER && creature < loc.m_Monsters.size() &&
                loc.m_Monsters[creature]) {
                colour = loc.m_Monsters[creature]->Class() == CLASS_NPC ? NpcColour : CreatureColour;
                known = true;
            }
            if (known && row[j] != colour) {
                row[j] = colour;
                changed = true;
            }
        }
    }
    return changed;
}

void CAutoMap::Draw()
{
    CGameContext* context = GameContext();
    eng::video::IVideoDriver* driver = CBitmap::GetDriver();
    if (!m_pTexture || !driver || !context || !context->m_pCurLoc)
        return;
    const CLoc& loc = *context->m_pCurLoc;
    // Scaled divides by these sizes below.
    if (loc.m_Width == 0 || loc.m_Height == 0)
        return;

    // The texture is uploaded again only when the picture changed.
    if (m_Picture.size() == static_cast<size_t>(MapWidth) * MapHeight) {
        if (Refresh(m_Picture.data(), MapWidth))
            m_bPictureStale = true;
        // The flag stays set when the lock fails, so the next Draw tries the upload again even if
        // Refresh finds no new change.
        if (m_bPictureStale) {
            if (void* pixels = m_pTexture->lock()) {
                // The pitch is in bytes and may exceed the map's width, so the rows are copied one
                // at a time.
                const uint32_t wordsPerRow = m_pTexture->getPitch() / 4;
                for (int i = 0; i < MapHeight; ++i)
                    std::memcpy(static_cast<uint32_t*>(pixels) + static_cast<size_t>(i) * wordsPerRow,
                                m_Picture.data() + static_cast<size_t>(i) * MapWidth, sizeof(uint32_t) * MapWidth);
                m_pTexture->unlock();
                m_bPictureStale = false;
            }
        }
    }
    driver->draw2DImage(m_pTexture, MakeTVPos(m_Origin), MakeTVRect(0, 0, MapWidth, MapHeight), nullptr,
                        eng::video::SColor(0xFFFFFFFFu), false);

    const unsigned w = loc.m_Width;
    const unsigned h = loc.m_Height;
    if (const CHero* hero = context->m_pHero) {
        driver->draw2DRectangleOutlineFast(MakeTVRect(m_Origin.x + Scaled(hero->m_ViewX, w, MapWidth),
                                                      m_Origin.y + Scaled(hero->m_ViewY, h, MapHeight),
                                                      Scaled(mapview::Columns, w, MapWidth), Scaled(mapview::Rows, h, MapHeight)),
                                           eng::video::SColor(ViewColour));
        driver->draw2DRectangle(eng::video::SColor(HeroColour),
                                MakeTVRect(m_Origin.x + Scaled(hero->m_PosX, w, MapWidth),
                                           m_Origin.y + Scaled(hero->m_PosY, h, MapHeight), m_MarkerSize.width,
                                           m_MarkerSize.height));
    }
    // Two pixels outside the map on each side, hence 4 more in width and height.
    Gfx::DrawFrame(m_Origin.x - 2, m_Origin.y - 2, MapWidth + 4, MapHeight + 4, driver);
}
