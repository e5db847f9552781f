#include "world/CLoc.h"

#include "QVLib/CConsoleManager.h"
#include "creatures/CDirection.h"
#include "creatures/CHero.h"
#include "creatures/CMonster.h"
#include "creatures/CNpc.h"
#include "items/CItem.h"
#include "script/CScriptBase.h"
#include "world/CGameContext.h"
#include "world/LocCells.h"

#include <algorithm>
#include <iostream>

CLoc::CLoc() = default;

CLoc::~CLoc()
{
    delete m_pDirection;
    DestroyLoc();
}

void CLoc::ClearNpcEntry(CMonster* creature)
{
    CGameContext* game = GameContext();
    if (!game || !creature || creature->Class() != 2)
        return;
    CNpc* npc = static_cast<CNpc*>(creature);
    if (npc->m_NpcIndex < game->m_NPCs.size() && game->m_NPCs[npc->m_NpcIndex] == npc)
        game->m_NPCs[npc->m_NpcIndex] = nullptr;
}

void CLoc::DestroyLoc()
{
    // The layers shrink to one cell instead of being freed, so that a stray
    // access before the next CreateLoc meets a valid map.
    m_TerrainMap.Resize(1, 1);
    m_ObjectMap.Resize(1, 1);
    m_MonsterMap.Resize(1, 1);
    m_ItemMap.Resize(1, 1);
    m_SpecialMap.Resize(1, 1);
    m_ExploredMap.Resize(1, 1);
    m_WayGrid.Resize(1, 1);
    m_WayTemplate.Resize(1, 1);
    for (CMonster* creature : m_Monsters) {
        ClearNpcEntry(creature);
        delete creature;
    }
    m_Monsters.clear();
    m_WayTemplateValid = 0;
    m_Width = 0;
    m_Height = 0;
    m_Flags = static_cast<uint16_t>(m_Flags & ~LF_GENERATED);
    delete m_pScript;
    m_pScript = nullptr;
}

void CLoc::CreateLoc(const qvstring& name, uint16_t width, uint16_t height, uint16_t baseTerrain, uint16_t flags)
{
    // Every layer is sized first, so that a zero size throws before anything changes.
    m_MonsterMap.Resize(width, height);
    m_SpecialMap.Resize(width, height);
    m_TerrainMap.Resize(width, height);
    m_ObjectMap.Resize(width, height);
    m_ItemMap.Resize(width, height);
    m_ExploredMap.Resize(width, height);
    m_WayGrid.Resize(width, height);
    m_WayTemplate.Resize(width, height);
    m_Name = name;
    m_Width = width;
    m_Height = height;
    m_BaseTerrain = baseTerrain;
    m_Flags = flags;
    m_LastExitTime = 0;
    m_Monsters.clear();
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            m_MonsterMap.At(x, y) = NO_MONSTER;
            m_TerrainMap.At(x, y) = 0xFFFE;
            m_ObjectMap.At(x, y) = NO_OBJECT;
            m_ExploredMap.At(x, y) = 0;
            m_WayGrid.At(x, y) = 0;
            m_WayTemplate.At(x, y) = 0;
        }
    m_Effects.clear();
    m_pDirection = nullptr;
    m_pScript = nullptr;
}

void CLoc::Resize(uint16_t width, uint16_t height)
{
    if (width == 0 || height == 0)
        m_TerrainMap.Resize(width, height); // the zero-size error, nothing changed
    const uint16_t oldWidth = m_Width;
    const uint16_t oldHeight = m_Height;

    // Creatures on the part cut away leave the map; they stay in the list.
    for (uint16_t y = 0; y < oldHeight; ++y)
        for (uint16_t x = 0; x < oldWidth; ++x) {
            if (x < width && y < height)
                continue;
            // The whole of a large creature goes, also the cells it keeps on the part that stays.
            if (OccupantIndex(x, y) != NO_MONSTER)
                RemoveMonster(x, y);
        }

    const qv::CMap<uint16_t> terrain(m_TerrainMap);
    const qv::CMap<uint16_t> objects(m_ObjectMap);
    const qv::CMap<uint16_t> occupants(m_MonsterMap);
    const qv::CMap<std::vector<CItem>> items(m_ItemMap);
    const qv::CMap<TSpecialObject> specials(m_SpecialMap);
    const qv::CMap<uint8_t> explored(m_ExploredMap);
    m_TerrainMap.Resize(width, height);
    m_ObjectMap.Resize(width, height);
    m_MonsterMap.Resize(width, height);
    m_ItemMap.Resize(width, height);
    m_SpecialMap.Resize(width, height);
    m_ExploredMap.Resize(width, height);
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            const bool old = x < oldWidth && y < oldHeight;
            m_TerrainMap.At(x, y) = old ? terrain.At(x, y) : m_BaseTerrain;
            m_ObjectMap.At(x, y) = old ? objects.At(x, y) : NO_OBJECT;
            m_MonsterMap.At(x, y) = old ? occupants.At(x, y) : NO_MONSTER;
            m_ExploredMap.At(x, y) = old ? explored.At(x, y) : 1;
            if (old) {
                m_ItemMap.At(x, y) = items.At(x, y);
                m_SpecialMap.At(x, y) = specials.At(x, y);
            }
        }
    m_Width = width;
    m_Height = height;

    m_WayTemplate.Resize(width, height);
    m_WayGrid.Resize(width, height);
    GenerateWayTemplate();
    UpdateWayTemplate(0);

    // The hero is placed anew; when no random cell is found he takes the first open, free cell.
    CGameContext* game = GameContext();
    CHero* hero = game ? game->m_pHero : nullptr;
    if (!hero)
        return;
    if (!SetUpRndHeroPos())
        for (uint16_t y = 0; y < height; ++y) {
            uint16_t x = 0;
            while (x < width && (m_MonsterMap.At(x, y) != NO_MONSTER || !loccells::IsOpen(*this, x, y)))
                ++x;
            if (x < width) {
                hero->m_PosX = x;
                hero->m_PosY = y;
                break;
            }
        }
    if (game->m_pCurLoc == this) {
        for (uint16_t y = 0; y < height; ++y)
            for (uint16_t x = 0; x < width; ++x)
                if (m_MonsterMap.At(x, y) == HERO_MARKER)
                    m_MonsterMap.At(x, y) = NO_MONSTER;
        MarkHero();
    }
}

void CLoc::Reveal()
{
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            m_ExploredMap.At(x, y) = 255;
}

void CLoc::Reveal(int x, int y, int radius)
{
    int64_t r = radius;
    if (m_Flags & LF_OUTSIDE)
        r = static_cast<int64_t>(2.0 * radius + 0.5) + 2;
    const int64_t r2 = r * r;
    const int64_t left = std::max<int64_t>(0, int64_t(x) - r);
    const int64_t right = std::min<int64_t>(int64_t(m_Width) - 1, int64_t(x) + r);
    const int64_t top = std::max<int64_t>(0, int64_t(y) - r);
    const int64_t bottom = std::min<int64_t>(int64_t(m_Height) - 1, int64_t(y) + r);
    for (int64_t cy = top; cy <= bottom; ++cy)
        for (int64_t cx = left; cx <= right; ++cx) {
            const int64_t dx = cx - x;
            const int64_t dy = cy - y;
            if (dx * dx + dy * dy <= r2)
                m_ExploredMap.At(static_cast<uint16_t>(cx), static_cast<uint16_t>(cy)) = 255;
        }
}

qvstring CLoc::GetDebugImage(unsigned char** grid)
{
    if (!grid)
        UpdateWayTemplate(0);
    qvstring text = L"\n  ";
    for (uint16_t x = 0; x < m_Width && x < 26; ++x)
        text += static_cast<qvchar>(L'A' + x);
    text += L'\n';
    for (uint16_t y = 0; y < m_Height; ++y) {
        text += y < 26 ? static_cast<qvchar>(L'A' + y) : L' ';
        text += L' ';
        for (uint16_t x = 0; x < m_Width; ++x) {
            const bool set = grid ? grid[y][x] != 0 : m_WayGrid.At(x, y) != 0;
            text += set ? L'#' : L'.';
        }
        text += L'\n';
    }
    return text;
}

void CLoc::DebugMonsterMap()
{
    std::wcout << L"DebugMonsterMap() summary" << qv::eendl;
    std::wcout << m_Monsters.size() << L" monsters in array" << qv::eendl;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            const uint16_t value = m_MonsterMap.At(x, y);
            if (value != NO_MONSTER)
                std::wcout << L"(" << x << L"," << y << L"): " << unsigned(value) << qv::eendl;
        }
}
