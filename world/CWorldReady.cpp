// Readying a world cell's location and handing the hero over to it.

#include "world/CWorld.h"

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "creatures/CreatureText.h"
#include "game/base/CStringResource.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

bool CWorld::EdgeStepAllowed(uint16_t x, uint16_t y, uint16_t dx, uint16_t dy, const CLoc* current) const
{
    // No side (a corner step that matched none), no location to step from, or no world cell
    // beyond the border: nothing happens.
    if ((dx == 0 && dy == 0) || !current || x >= m_Width || y >= m_Height)
        return false;
    // Towers and dungeon sites are entered through their doors and staircases only.
    const TWorldLocInfo& cell = m_Cells.At(x, y);
    if (qv::begins_with(cell.m_UID, L"tower") || cell.m_SiteMark != 0) {
        if (CGameContext* game = GameContext())
            game->LogMsg(CreatureStrings().GetString(L"STR_GAME_MSG_BUMP").c_str(), LMT_INFO, false);
        return false;
    }
    return true;
}

void CWorld::EnsureLoc(uint16_t x, uint16_t y, CLoc*& loc)
{
    if (loc)
        return;
    TWorldLocInfo& cell = m_Cells.At(x, y);
    loc = new CLoc;
    loc->m_pWorldLoc = &cell;
    loc->Preload(true);
}

bool CWorld::ReadyLoc(const qvstring& text, uint16_t x, uint16_t y, uint16_t targetX, uint16_t targetY, uint8_t mode)
{
    if (!text.empty()) {
        qv::CPoint found;
        if (!FindLoc(text, found, qv::ends_with(text, L".map") ? FLT_FILENAME : FLT_UID))
            throw qv::CException(L"Location not found: " + text, __LINE__, L"World", L"ReadyLoc", true);
        x = static_cast<uint16_t>(found.x);
        y = static_cast<uint16_t>(found.y);
    }
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    CLoc* current = game ? game->m_pCurLoc : nullptr;
    if (mode == 3 && !EdgeStepAllowed(x, y, targetX, targetY, current))
        return false;
    if (current && current->m_pWorldLoc && hero) {
        // The base column first, then up that column.
        const uint16_t baseX = current->m_pWorldLoc->GetBaseX(this);
        hero->m_PrevLocX = baseX;
        hero->m_PrevLocY = m_Cells.At(baseX, current->m_pWorldLoc->m_Y).GetBaseY(this);
    }
    TPrevLocInfo prev;
    prev.m_pLoc = current;
    if (hero) {
        prev.m_X = hero->m_PrevLocX;
        prev.m_Y = hero->m_PrevLocY;
    }
    TWorldLocInfo& cell = m_Cells.At(x, y);
    if (!cell.m_pLoc) {
        // The new location stays in its cell even when preloading fails.
        cell.m_pLoc = new CLoc;
        cell.m_pLoc->m_pWorldLoc = &cell;
        cell.m_pLoc->Preload(true);
    }
    return cell.m_pLoc->Enter(targetX, targetY, mode, prev);
}

void CWorld::Enter(const qvstring& uid, bool& result, uint16_t x, uint16_t y)
{
    if (x == 0xFFFF || y == 0xFFFF)
        result = ReadyLoc(uid, 0, 0, 0, 0, 0);
    else
        result = ReadyLoc(uid, 0, 0, x, y, 1);
}
