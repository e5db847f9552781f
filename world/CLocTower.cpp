// Towers and dungeon sites, one level at a time: the level is carved from a generator seeded
// from the clock (GetTimeSeed), gets its staircases on free cells drawn from qv::CRnd, is linked
// to the place the hero comes from and is stocked by depth.

#include "world/CLoc.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CException.h"
#include "QVLib/CRandomGenerator.h"
#include "QVLib/CRnd.h"
#include "game/base/CStringResource.h"
#include "game/base/KestruneDefs.h"
#include "world/CGameContext.h"
#include "world/CGenesis.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TWorldLocInfo.h"
#include "world/TimeSeed.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

const qvchar* const kSource = L"Genesis";

constexpr uint16_t kTowerWidth = 20;
constexpr uint16_t kTowerHeight = 15;
constexpr uint16_t kStairsDown = 35;
constexpr uint16_t kStairsUp = 36;
constexpr uint16_t kOldStairsDown = 18;
constexpr uint16_t kTowerDoor = 104;
// Carving attempts before a level is given up.
constexpr int kMaxDungeonAttempts = 1000;
// Draws of a free cell per cell of the range before the search is given up.
constexpr uint64_t kDrawsPerCell = 64;

uint32_t CellParam(const qv::CPoint& p)
{
    return (static_cast<uint32_t>(p.y) << 16) | (static_cast<uint32_t>(p.x) & 0xFFFFu);
}

[[noreturn]] void Fail(const qvstring& message, const qvchar* function, int line)
{
    throw qv::CException(message, line, kSource, function, true);
}

void Carve(CLoc& loc, qv::CRandomGeneratorBase& generator, const qvchar* function)
{
    bool ok = false;
    for (int attempt = 0; attempt < kMaxDungeonAttempts && !ok; ++attempt)
        loc.GenerateDungeon(false, ok, &generator, nullptr);
    if (!ok)
        Fail(qv::strf(L"No dungeon level could be carved in %d attempts.", kMaxDungeonAttempts), function, __LINE__);
}

// A free cell of the columns x0..x1 and rows y0..y1 (an open cell, other than not): y is drawn
// first, then x, until a cell fits. Throws when no cell of the range fits or the draws run out.
qv::CPoint FreeCell(CLoc& loc, int x0, int x1, int y0, int y1, const qv::CPoint* notThis, const qvchar* function)
{
    const auto fits = [&](int x, int y) {
        if (notThis && notThis->x == x && notThis->y == y)
            return false;
        return loccells::IsOpen(loc, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    };
    bool any = false;
    for (int y = y0; y <= y1 && !any; ++y)
        for (int x = x0; x <= x1 && !any; ++x)
            any = fits(x, y);
    if (any) {
        const uint64_t draws = kDrawsPerCell * uint64_t(x1 - x0 + 1) * uint64_t(y1 - y0 + 1);
        for (uint64_t n = 0; n < draws; ++n) {
            const int y = qv::CRnd::Rand(y0, y1);
            const int x = qv::CRnd::Rand(x0, x1);
            if (fits(x, y))
                return qv::CPoint(x, y);
        }
    }
    Fail(L"No free cell for a staircase on level '" + loc.m_Name + L"'.", function, __LINE__);
}

qv::CPoint TowerCell(CLoc& loc, const qv::CPoint* notThis)
{
    return FreeCell(loc, 1, kTowerWidth - 2, 1, kTowerHeight - 2, notThis, L"CreateLocForTower");
}

qv::CPoint SiteCell(CLoc& loc, const qv::CPoint* notThis)
{
    return FreeCell(loc, 0, loc.m_Width - 1, 0, loc.m_Height - 1, notThis, L"GenerateLocForSite");
}

// The world cell with the UID, or null.
TWorldLocInfo* FindCell(CWorld* world, const qvstring& text, EFindLocType kind)
{
    qv::CPoint at;
    if (!world || !world->FindLoc(text, at, kind))
        return nullptr;
    return &world->m_Cells.At(static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y));
}

// The characters of the UID before its first digit.
qvstring FloorPrefix(const qvstring& uid)
{
    size_t n = 0;
    while (n < uid.size() && !(uid[n] >= L'0' && uid[n] <= L'9'))
        ++n;
    return uid.substr(0, n);
}

// The fixed floor above a random one: its location loaded from its file when it is not, and
// the first staircase down in reading order (value 35 or 18).
TSpecialObject& FixedFloorStairs(CWorld& world, TWorldLocInfo& cell, qv::CPoint& stairs)
{
    const qvchar* const function = L"CreateLocForTower";
    CLoc* loc = cell.m_pLoc;
    bool attached = false;
    if (!loc) {
        // The new location hangs in every cell of the floor's area, as readying it would do.
        loc = new CLoc;
        loc->m_pWorldLoc = &cell;
        for (uint16_t y = 0; y < world.m_Height; ++y)
            for (uint16_t x = 0; x < world.m_Width; ++x) {
                TWorldLocInfo& other = world.m_Cells.At(x, y);
                if (!other.m_pLoc && other.EqualUIDs(&cell))
                    other.m_pLoc = loc;
            }
        attached = true;
    }
    if (!(loc->m_Flags & LF_LOADED)) {
        try {
            loc->LoadFromFile(Dir_Maps, cell.m_FileName, true, false, true, true);
        } catch (const qv::CException& e) {
            // Reported below as a floor that could not be entered; the cause goes to the console.
            std::wcout << qv::yellow << L"Warning: " << e.GetShortMessage() << qv::eendl;
        }
    }
    if (!(loc->m_Flags & LF_LOADED)) {
        const qvstring file = cell.m_FileName;
        if (attached) {
            for (uint16_t y = 0; y < world.m_Height; ++y)
                for (uint16_t x = 0; x < world.m_Width; ++x)
                    if (world.m_Cells.At(x, y).m_pLoc == loc)
                        world.m_Cells.At(x, y).m_pLoc = nullptr;
            delete loc;
        }
        Fail(L"An attempt to enter location that hasn't been loaded: " + file, function, __LINE__);
    }
    for (uint16_t y = 0; y < loc->m_Height; ++y)
        for (uint16_t x = 0; x < loc->m_Width; ++x) {
            TSpecialObject& special = loc->m_SpecialMap.At(x, y);
            if (special.m_Present && special.m_Type == SOT_PORTAL &&
                (special.m_Value == kStairsDown || special.m_Value == kOldStairsDown)) {
                stairs = qv::CPoint(x, y);
                return special;
            }
        }
    Fail(L"Staircase down not found in location " + cell.m_FileName, function, __LINE__);
}

} // namespace

void CLoc::CreateLocForTower(unsigned short floor, unsigned short floors, const TPrevLocInfo& prev,
                             unsigned short& arrivalX, unsigned short& arrivalY, const std::wstring& uid)
{
    const qvchar* const function = L"CreateLocForTower";
    CGameContext* game = GameContext();
    CWorld* world = game ? game->m_pWorld : nullptr;

    qvstring name = m_Name;
    if (TWorldLocInfo* cell = FindCell(world, uid, FLT_UID))
        if (game->m_pStrings)
            name = game->m_pStrings->GetLocName(cell->m_UID);
    CreateLoc(name, kTowerWidth, kTowerHeight, TER_DUNGEON, LF_GENERATED | LF_LOADED);

    const uint32_t back = (static_cast<uint32_t>(prev.m_Y) << 16) | prev.m_X;
    qv::CPoint arrival;
    if (floor == 0) {
        // An open room: the wall builder finds no door candidates and draws nothing.
        std::vector<unsigned char> cells(size_t(kTowerWidth) * kTowerHeight, 0);
        std::vector<unsigned char*> rows(kTowerHeight);
        for (uint16_t y = 0; y < kTowerHeight; ++y) {
            rows[y] = &cells[size_t(y) * kTowerWidth];
            for (uint16_t x = 0; x < kTowerWidth; ++x)
                if (x == 0 || y == 0 || x == kTowerWidth - 1 || y == kTowerHeight - 1)
                    rows[y][x] = 0xFF;
        }
        qv::CMersenneTwister unused;
        MakeNormalMap(rows.data(), kTowerWidth, kTowerHeight, false, &unused);
        arrival = qv::CPoint(qv::CRnd::Rand(1, kTowerWidth - 2), kTowerHeight - 1);
        const uint16_t ax = static_cast<uint16_t>(arrival.x), ay = static_cast<uint16_t>(arrival.y);
        m_ObjectMap.At(ax, ay) = NO_OBJECT;
        AddPortal(kTowerDoor, ax, ay, prev.m_Target, back);
    } else {
        qv::CStdRand generator;
        generator.Reset(static_cast<int32_t>(GetTimeSeed()));
        Carve(*this, generator, function);
        m_FileName = uid;
        arrival = TowerCell(*this, nullptr);
        AddPortal(kStairsDown, static_cast<uint16_t>(arrival.x), static_cast<uint16_t>(arrival.y), prev.m_Target,
                  back);
    }

    if (prev.m_pLoc)
        prev.m_pLoc->m_SpecialMap.At(prev.m_X, prev.m_Y).m_Param = CellParam(arrival);
    arrivalX = static_cast<unsigned short>(arrival.x);
    arrivalY = static_cast<unsigned short>(arrival.y);

    if (floor + 1 < floors) {
        if (!m_pWorldLoc)
            Fail(L"The tower floor belongs to no world cell.", function, __LINE__);
        const qvstring next = FloorPrefix(m_pWorldLoc->m_UID) + std::to_wstring(floor + 1);
        const qv::CPoint up = TowerCell(*this, &arrival);
        TWorldLocInfo* cell = FindCell(world, next, FLT_UID);
        if (!cell)
            Fail(L"Location not found: " + next, function, __LINE__);
        const uint16_t ux = static_cast<uint16_t>(up.x), uy = static_cast<uint16_t>(up.y);
        if (cell->m_RandomKind != 0) {
            AddPortal(kStairsUp, ux, uy, next, 0);
        } else {
            qv::CPoint stairs;
            TSpecialObject& down = FixedFloorStairs(*world, *cell, stairs);
            down.m_Param = CellParam(up);
            AddPortal(kStairsUp, ux, uy, next, CellParam(stairs));
        }
    }

    const float depth = static_cast<float>(floor + 1) / static_cast<float>(floors);
    GenerateItems(depth);
    GenerateMonsters(depth);
}

void CLoc::GenerateLocForSite(unsigned short width, unsigned short height, unsigned short level,
                              unsigned short levels, qv::CPoint& arrival, bool arriveOnStairsDown,
                              const std::wstring& outerName, const qv::CPoint& outerCell, const std::wstring& name)
{
    const qvchar* const function = L"GenerateLocForSite";
    CreateLoc(name, width, height, TER_DUNGEON, LF_GENERATED | LF_LOADED);
    // A save game reads the level back under its world cell's file name: the level carries that
    // name from the start, so a loaded game saves the same record again.
    if (m_pWorldLoc)
        m_FileName = m_pWorldLoc->m_FileName;
    qv::CMersenneTwister generator;
    generator.Reset(static_cast<int32_t>(GetTimeSeed()));
    Carve(*this, generator, function);

    const qv::CPoint down = SiteCell(*this, nullptr);
    if (level + 1 < levels)
        AddPortal(kStairsDown, static_cast<uint16_t>(down.x), static_cast<uint16_t>(down.y), L"", 0);
    if (arriveOnStairsDown)
        arrival = down;

    const qv::CPoint up = SiteCell(*this, &down);
    const uint16_t ux = static_cast<uint16_t>(up.x), uy = static_cast<uint16_t>(up.y);
    if (level == 0) {
        AddPortal(kStairsUp, ux, uy, outerName, CellParam(outerCell));
        CGameContext* game = GameContext();
        TWorldLocInfo* cell = FindCell(game ? game->m_pWorld : nullptr, outerName, FLT_FILENAME);
        if (!cell)
            Fail(L"Location not found: " + outerName, function, __LINE__);
        if (cell->m_pLoc && (cell->m_pLoc->m_Flags & LF_LOADED))
            cell->m_pLoc->m_SpecialMap.At(static_cast<uint16_t>(outerCell.x), static_cast<uint16_t>(outerCell.y))
                .m_Param = CellParam(up);
    } else {
        AddPortal(kStairsUp, ux, uy, L"", 0xFFFF);
    }
    if (!arriveOnStairsDown)
        arrival = up;

    const float depth = static_cast<float>(level + 1) / static_cast<float>(levels);
    GenerateItems(depth);
    GenerateMonsters(depth);
}
