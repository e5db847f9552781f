// Dungeon sites on the world map: an area of free world cells reserved for a new multi-level
// dungeon, its first level made, and a staircase down into it put into an existing location.
// Everything that can fail about the outer location is checked before a cell changes, and a
// later failure puts the world back as it was.

#include "world/CWorld.h"

#include "QVLib/CException.h"
#include "QVLib/CSize.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"
#include "game/base/KestruneDefs.h"
#include "world/CGameContext.h"
#include "world/CGenesis.h"
#include "world/CLoc.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const qvchar* const kSource = L"World";
const qvchar* const kFunction = L"CreateDungeonSite";
const qvchar* const kSitePrefix = L"DungeonSite";
constexpr size_t kSitePrefixLength = 11;
// More digits than this are no site number of ours.
constexpr size_t kMaxSiteDigits = 9;
constexpr uint16_t kFreeTerrain = 0xFFFF;
constexpr uint16_t kCellWidth = 20;
constexpr uint16_t kCellHeight = 15;
constexpr uint16_t kStairsDown = 18;

[[noreturn]] void Fail(const qvstring& message, int line)
{
    throw qv::CException(message, line, kSource, kFunction, true);
}

// The k of "DungeonSite<k>" (case ignored), or 0.
uint32_t SiteNumber(const qvstring& text)
{
    if (text.size() <= kSitePrefixLength || text.size() > kSitePrefixLength + kMaxSiteDigits ||
        !qv::begins_with(text, kSitePrefix))
        return 0;
    uint32_t k = 0;
    for (size_t i = kSitePrefixLength; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return 0;
        k = k * 10 + static_cast<uint32_t>(text[i] - L'0');
    }
    return k;
}

void FillSiteCell(TWorldLocInfo& cell, const qvstring& name, const qvstring& fileName, CLoc* level,
                  const qv::CSize& size, const qv::CPoint& topLeft, uint16_t levels, const qv::CPoint& entrance,
                  const qvstring& outerFile)
{
    cell.m_Name = name;
    cell.m_FileName = fileName;
    cell.m_UID = fileName;
    cell.m_pLoc = level;
    cell.m_Width = static_cast<uint16_t>(size.width);
    cell.m_Height = static_cast<uint16_t>(size.height);
    cell.m_X = static_cast<uint16_t>(topLeft.x);
    cell.m_Y = static_cast<uint16_t>(topLeft.y);
    cell.m_Terrain = TER_DUNGEON;
    cell.m_RandomKind = 1;
    cell.m_Spare1 = 0;
    cell.m_SiteMark = 1;
    cell.m_Spare2 = 0;
    cell.m_SiteLevels = levels;
    cell.m_SiteEntrance = entrance;
    cell.m_Flags = WLF_UNDERGROUND;
    cell.m_Level = 10;
    cell.m_Spare3.clear();
    cell.m_SiteOuterFile = outerFile;
    cell.m_WorldPart.clear();
}

void FillFiller(TWorldLocInfo& cell, const qvstring& name)
{
    FillSiteCell(cell, name, kSitePrefix, nullptr, qv::CSize(kCellWidth, kCellHeight), qv::CPoint(0, 0), 0,
                 qv::CPoint(0, 0), L"");
    cell.m_UID.clear();
    cell.m_Terrain = kFreeTerrain;
    cell.m_SiteMark = 0;
}

TWorldLocInfo& CellAt(CWorld& world, const qv::CPoint& p)
{
    return world.m_Cells.At(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
}

// The outer location may cover several world cells, each naming it: the one any of them holds
// gets the staircase, and it hangs in all of them, so that entering through another cell finds it
// instead of reading a second copy. (A growing world moves its cells: they are found anew each
// time.)
template <typename Visit>
void EachCellNaming(CWorld& world, const qv::CPoint& at, const Visit& visit)
{
    const TWorldLocInfo first = CellAt(world, at);
    for (uint16_t y = 0; y < world.m_Cells.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Cells.m_Width; ++x) {
            TWorldLocInfo& cell = world.m_Cells.At(x, y);
            if (cell.EqualUIDs(&first) && qv::equals(cell.m_FileName, first.m_FileName, false))
                visit(cell);
        }
}

// The outer location hangs in each of its cells that holds none.
void HangOuter(CWorld& world, const qv::CPoint& at, CLoc* outer)
{
    EachCellNaming(world, at, [outer](TWorldLocInfo& cell) {
        if (!cell.m_pLoc)
            cell.m_pLoc = outer;
    });
}

// The location leaves every cell (and the game, when current) and is deleted.
void Detach(CWorld& world, CGameContext* game, CLoc* loc)
{
    for (uint16_t y = 0; y < world.m_Cells.m_Height; ++y)
        for (uint16_t x = 0; x < world.m_Cells.m_Width; ++x)
            if (world.m_Cells.At(x, y).m_pLoc == loc)
                world.m_Cells.At(x, y).m_pLoc = nullptr;
    if (game && game->m_pCurLoc == loc)
        game->m_pCurLoc = nullptr;
    delete loc;
}

// The outer location of the cell at, ready and holding the entrance; attached tells that it was
// made here (it is then taken out again by a failure).
CLoc* ReadyOuter(CWorld& world, CGameContext* game, const qv::CPoint& at, const std::wstring& outerFile,
                 const qv::CPoint& entrance, bool& attached)
{
    CLoc* outer = nullptr;
    EachCellNaming(world, at, [&outer](TWorldLocInfo& cell) {
        if (!outer)
            outer = cell.m_pLoc;
    });
    attached = outer == nullptr;
    if (attached) {
        outer = new CLoc;
        outer->m_pWorldLoc = &CellAt(world, at);
        HangOuter(world, at, outer);
        try {
            outer->Preload(true);
            if (!(outer->m_Flags & LF_LOADED))
                outer->LoadFromFile(Dir_Maps, CellAt(world, at).m_FileName, true, false, true, true);
        } catch (...) {
            Detach(world, game, outer);
            throw;
        }
    }
    if (entrance.x < 0 || entrance.y < 0 || entrance.x >= outer->m_Width || entrance.y >= outer->m_Height) {
        const qvstring message = qv::strf(L"The entrance (%d, %d) lies outside location '%s' of %u x %u cells.",
                                          entrance.x, entrance.y, outerFile, unsigned(outer->m_Width),
                                          unsigned(outer->m_Height));
        if (attached)
            Detach(world, game, outer);
        Fail(message, __LINE__);
    }
    return outer;
}

// The first position, in reading order, of across x down cells that are all free.
bool FindFreeArea(CWorld& world, uint16_t across, uint16_t down, qv::CPoint& topLeft)
{
    for (int y = 0; y + down <= world.m_Height; ++y)
        for (int x = 0; x + across <= world.m_Width; ++x) {
            bool free = true;
            for (int dy = 0; free && dy < down; ++dy)
                for (int dx = 0; free && dx < across; ++dx)
                    free = CellAt(world, qv::CPoint(x + dx, y + dy)).m_Terrain == kFreeTerrain;
            if (free) {
                topLeft = qv::CPoint(x, y);
                return true;
            }
        }
    return false;
}

// The locations the free area holds (after a load every cell has one, empty unless visited):
// the site takes their cells.
std::vector<CLoc*> LocsInArea(CWorld& world, const qv::CPoint& topLeft, uint16_t across, uint16_t down)
{
    std::vector<CLoc*> locs;
    for (int dy = 0; dy < down; ++dy)
        for (int dx = 0; dx < across; ++dx) {
            CLoc* old = CellAt(world, qv::CPoint(topLeft.x + dx, topLeft.y + dy)).m_pLoc;
            if (old && std::find(locs.begin(), locs.end(), old) == locs.end())
                locs.push_back(old);
        }
    return locs;
}

// A displaced location left without a cell is deleted, not lost; only an empty one: the creatures
// of a location that was played may be listed elsewhere.
void DeleteDisplaced(CWorld& world, CGameContext* game, const std::vector<CLoc*>& displaced, const CLoc* outer)
{
    for (CLoc* old : displaced) {
        bool held = false;
        for (uint16_t y = 0; y < world.m_Cells.m_Height && !held; ++y)
            for (uint16_t x = 0; x < world.m_Cells.m_Width && !held; ++x)
                held = world.m_Cells.At(x, y).m_pLoc == old;
        if (!held && old != outer && !(old->m_Flags & LF_LOADED)) {
            if (game && game->m_pCurLoc == old)
                game->m_pCurLoc = nullptr;
            delete old;
        }
    }
}

// What a failed site puts back: the world's size and cells, and the outer location's entrance
// cell and flags (or the outer location itself, when it was attached for the site).
class CSiteUndo {
public:
    CSiteUndo(CWorld& world, CLoc& outer, const qv::CPoint& entrance)
        : m_OldWidth(world.m_Width), m_OldHeight(world.m_Height), m_Saved(world.m_Cells),
          m_Entrance(static_cast<uint16_t>(entrance.x), static_cast<uint16_t>(entrance.y)),
          m_SavedEntrance(outer.m_SpecialMap.At(m_Entrance.first, m_Entrance.second)),
          m_SavedOuterFlags(outer.m_Flags)
    {
    }

    uint16_t OldHeight() const { return m_OldHeight; }

    void Restore(CWorld& world, CGameContext* game, CLoc* level, CLoc* outer, bool attachedOuter) const
    {
        Detach(world, game, level);
        if (world.m_Width != m_OldWidth || world.m_Height != m_OldHeight)
            world.Resize(m_OldWidth, m_OldHeight);
        for (uint16_t y = 0; y < m_OldHeight; ++y)
            for (uint16_t x = 0; x < m_OldWidth; ++x)
                world.m_Cells.At(x, y) = m_Saved.At(x, y);
        if (attachedOuter) {
            Detach(world, game, outer);
        } else {
            outer->m_SpecialMap.At(m_Entrance.first, m_Entrance.second) = m_SavedEntrance;
            outer->m_Flags = m_SavedOuterFlags;
        }
    }

private:
    uint16_t m_OldWidth;
    uint16_t m_OldHeight;
    qv::CMap<TWorldLocInfo> m_Saved;
    std::pair<uint16_t, uint16_t> m_Entrance;
    TSpecialObject m_SavedEntrance;
    uint16_t m_SavedOuterFlags;
};

} // namespace

uint32_t CWorld::NextSiteNumber() const
{
    uint32_t largest = 0;
    for (uint16_t y = 0; y < m_Cells.m_Height; ++y)
        for (uint16_t x = 0; x < m_Cells.m_Width; ++x) {
            const TWorldLocInfo& cell = m_Cells.At(x, y);
            largest = std::max(largest, std::max(SiteNumber(cell.m_FileName), SiteNumber(cell.m_UID)));
        }
    return largest + 1;
}

void CWorld::CreateDungeonSite(const qv::CSize& size, unsigned short levels, const std::wstring& outerFile,
                               const qv::CPoint& entrance)
{
    if (size.width < kCellWidth || size.width % kCellWidth != 0 || size.width > 0xFFFF || size.height < kCellHeight ||
        size.height % kCellHeight != 0 || size.height > 0xFFFF || levels == 0)
        Fail(qv::strf(L"A dungeon site of %d x %d cells and %u levels cannot be made.", size.width, size.height,
                      unsigned(levels)),
             __LINE__);
    const uint32_t number = NextSiteNumber();
    const qvstring fileName = kSitePrefix + std::to_wstring(number);
    CGameContext* game = GameContext();
    const qvstring format =
        game && game->m_pStrings ? game->m_pStrings->GetLocName(L"default_random_dungeon") : qvstring();
    const qvstring siteName = CheckedStrf(format, L"Dungeon site %u", unsigned(number));

    // The outer location, ready and holding the entrance, before anything else changes.
    qv::CPoint outerAt;
    if (!FindLoc(outerFile, outerAt, FLT_FILENAME))
        Fail(L"Location not found: " + outerFile, __LINE__);
    bool attachedOuter = false;
    CLoc* outer = ReadyOuter(*this, game, outerAt, outerFile, entrance, attachedOuter);

    const uint16_t across = static_cast<uint16_t>(size.width / kCellWidth);
    const uint16_t down = static_cast<uint16_t>(size.height / kCellHeight);
    qv::CPoint topLeft;
    const bool found = FindFreeArea(*this, across, down, topLeft);
    if (!found && uint32_t(m_Height) + down > 0xFFFF)
        Fail(L"The world cannot grow to hold another dungeon site.", __LINE__);
    const std::vector<CLoc*> displaced = found ? LocsInArea(*this, topLeft, across, down) : std::vector<CLoc*>();

    const CSiteUndo undo(*this, *outer, entrance);
    CLoc* level = new CLoc;
    try {
        if (!found) {
            // A site wider than the world widens it as well.
            Resize(std::max(m_Width, across), static_cast<uint16_t>(m_Height + down));
            for (uint16_t x = 0; x < m_Width; ++x)
                FillFiller(m_Cells.At(x, undo.OldHeight()), siteName);
            topLeft = qv::CPoint(0, undo.OldHeight());
        }
        for (int dy = 0; dy < down; ++dy)
            for (int dx = 0; dx < across; ++dx)
                FillSiteCell(CellAt(*this, qv::CPoint(topLeft.x + dx, topLeft.y + dy)), siteName, fileName, level,
                             size, topLeft, levels, entrance, outerFile);
        level->m_pWorldLoc = &CellAt(*this, topLeft);

        qv::CPoint arrival;
        level->GenerateLocForSite(static_cast<unsigned short>(size.width), static_cast<unsigned short>(size.height),
                                  0, levels, arrival, false, outerFile, entrance, siteName);
        level->m_Flags = static_cast<uint16_t>(level->m_Flags | LF_LOADED | LF_DUNGEONSITE);
        outer->AddPortal(kStairsDown, static_cast<uint16_t>(entrance.x), static_cast<uint16_t>(entrance.y),
                         fileName, (static_cast<uint32_t>(arrival.y) << 16) | static_cast<uint32_t>(arrival.x));
        outer->m_Flags = static_cast<uint16_t>(outer->m_Flags | LF_DUNGEONSITE);
        DeleteDisplaced(*this, game, displaced, outer);
    } catch (...) {
        undo.Restore(*this, game, level, outer, attachedOuter);
        throw;
    }
    // An outer location read before, through one of its cells only.
    HangOuter(*this, outerAt, outer);
}
