/*
 * Shows the world map in a modal window and marks the hero's place on it. The caller turns the
 * hero's position into fractions with HeroPlace and passes them with the pictures to Init; until
 * then the window draws a frame without pictures. On each draw MarkerAt turns the fractions into
 * pixels from the window's current corner, so the marker moves along with the window.
 */
#include "game/CWorldMap.h"

#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIButton.h"
#include "engine/gui/IGUIEnvironment.h"
#include "game/CBitmap.h"
#include "game/Gfx.h"
#include "game/base/CStringResource.h"
#include "windows/WindowHelpers.h"

#include <algorithm>
#include <cstdint>

namespace eng {
namespace gui {

using windowhelpers::Box;

namespace {

constexpr s32 Width = 552;
constexpr s32 Height = 425;
constexpr s32 ButtonWidth = 120;

} // namespace

CWorldMap::CWorldMap(IGUIEnvironment* environment, IGUIElement* parent, const wchar_t* caption, s32 id)
    : CGUIKestruneWindow(environment, parent, caption, Box(100, 100, Width, Height), id, true)
{
    m_pClose = environment->addButton(Box((Width - ButtonWidth) / 2, 395, ButtonWidth, 20), this, -1,
                                      CStringResource::Game().GetString(L"STR_DLG_BTN_CLOSE").c_str());
}

CWorldMap::~CWorldMap() = default;

void CWorldMap::Init(CBitmap* map, CBitmap* marker, float x, float y)
{
    m_pMap = map;
    m_pMarker = marker;
    m_X = x;
    m_Y = y;
}

core::vector2d<float> CWorldMap::HeroPlace(unsigned baseColumn, unsigned baseRow, unsigned heroX, unsigned heroY,
                                            unsigned worldWidth, unsigned worldHeight)
{
    // With base 3, cell 9, 20 cells per world cell and a world 10 wide, the share is (3 + 9.5 /
    // 20) / 10 = 0.3475.
    auto share = [](unsigned base, unsigned cell, float cellsPerWorldCell, unsigned worldSize) {
        if (worldSize == 0)
            return 0.0f;
        const float place = (static_cast<float>(base) + (static_cast<float>(cell) + 0.5f) / cellsPerWorldCell) /
                            static_cast<float>(worldSize);
        return std::min(1.0f, std::max(0.0f, place));
    };
    return core::vector2d<float>(share(baseColumn, heroX, 20.0f, worldWidth), share(baseRow, heroY, 15.0f, worldHeight));
}

core::vector2d<s32> CWorldMap::MarkerAt(s32 x0, s32 y0) const
{
    // The map's corner is taken as an unsigned 16-bit value; the products truncate towards zero.
    const s32 mx = static_cast<uint16_t>(x0 + 20);
    const s32 my = static_cast<uint16_t>(y0 + 30);
    // The 8 pixels taken off move the picture's corner up and left of the place. For a window at
    // (100, 100) and the place (0.5, 0.5) the result is (120 + 256 - 8, 130 + 177 - 8) = (368,
    // 299).
    return core::vector2d<s32>(mx + static_cast<s32>(m_X * MapWidth) - 8, my + static_cast<s32>(m_Y * MapHeight) - 8);
}

bool CWorldMap::OnEvent(const SEvent& event)
{
    // The base window goes first; CloseOrAbsorb sees just the events it did not take.
    return CGUIKestruneWindow::OnEvent(event) || CloseOrAbsorb(event, m_pClose, KeyM);
}

void CWorldMap::draw()
{
    if (!isVisible())
        return;
    CGUIKestruneWindow::draw();
    const core::vector2d<s32> corner = getAbsolutePosition().upperLeft;
    // The offsets and the 16-bit conversion must match those in MarkerAt, or the marker drifts off
    // the picture.
    const s32 mx = static_cast<uint16_t>(corner.x + 20);
    const s32 my = static_cast<uint16_t>(corner.y + 30);
    if (m_pMap)
        m_pMap->Draw(mx, my, nullptr);
    Gfx::DrawFrame(mx, my, MapWidth, MapHeight, m_pDriver);
    if (m_pMarker) {
        const core::vector2d<s32> at = MarkerAt(corner.x, corner.y);
        m_pMarker->Draw(at.x, at.y, nullptr);
    }
    // Children come after the map, frame and marker, so none of these can cover them.
    drawChildren();
}

} // namespace gui
} // namespace eng
