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
    const auto cellAt = [this](const qv::CPoint& p) -> TWorldLocInfo& {
        return m_Cells.At(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y));
    };
    // The outer location may cover several world cells, each naming it: the one any of them
    // holds gets the staircase, and it hangs in all of them, so that entering through another
    // cell finds it instead of reading a second copy.
    // (A growing world moves its cells: they are found anew each time.)
    const auto eachOuterCell = [this, &cellAt, outerAt](const auto& visit) {
        const TWorldLocInfo first = cellAt(outerAt);
        for (uint16_t y = 0; y < m_Cells.m_Height; ++y)
            for (uint16_t x = 0; x < m_Cells.m_Width; ++x) {
                TWorldLocInfo& cell = m_Cells.At(x, y);
                if (cell.EqualUIDs(&first) && qv::equals(cell.m_FileName, first.m_FileName, false))
                    visit(cell);
            }
    };
    CLoc* outer = nullptr;
    eachOuterCell([&outer](TWorldLocInfo& cell) {
        if (!outer)
            outer = cell.m_pLoc;
    });
    const auto hangOuter = [&eachOuterCell, &outer] {
        eachOuterCell([&outer](TWorldLocInfo& cell) {
            if (!cell.m_pLoc)
                cell.m_pLoc = outer;
        });
    };
    const bool attachedOuter = outer == nullptr;
    const auto detach = [this, game](CLoc* loc) {
        for (uint16_t y = 0; y < m_Cells.m_Height; ++y)
            for (uint16_t x = 0; x < m_Cells.m_Width; ++x)
                if (m_Cells.At(x, y).m_pLoc == loc)
                    m_Cells.At(x, y).m_pLoc = nullptr;
        if (game && game->m_pCurLoc == loc)
            game->m_pCurLoc = nullptr;
        delete loc;
    };
    if (attachedOuter) {
        outer = new CLoc;
        outer->m_pWorldLoc = &cellAt(outerAt);
        hangOuter();
        try {
            outer->Preload(true);
            if (!(outer->m_Flags & LF_LOADED))
                outer->LoadFromFile(Dir_Maps, cellAt(outerAt).m_FileName, true, false, true, true);
        } catch (...) {
            detach(outer);
            throw;
        }
    }
    if (entrance.x < 0 || entrance.y < 0 || entrance.x >= outer->m_Width || entrance.y >= outer->m_Height) {
        const qvstring message = qv::strf(L"The entrance (%d, %d) lies outside location '%s' of %u x %u cells.",
                                          entrance.x, entrance.y, outerFile, unsigned(outer->m_Width),
                                          unsigned(outer->m_Height));
        if (attachedOuter)
            detach(outer);
        Fail(message, __LINE__);
    }

    // The area: the first position, in reading order, whose cells are all free.
    const uint16_t across = static_cast<uint16_t>(size.width / kCellWidth);
    const uint16_t down = static_cast<uint16_t>(size.height / kCellHeight);
    bool found = false;
    qv::CPoint topLeft;
    for (int y = 0; !found && y + down <= m_Height; ++y)
        for (int x = 0; !found && x + across <= m_Width; ++x) {
            bool free = true;
            for (int dy = 0; free && dy < down; ++dy)
                for (int dx = 0; free && dx < across; ++dx)
                    free = cellAt(qv::CPoint(x + dx, y + dy)).m_Terrain == kFreeTerrain;
            if (free) {
                found = true;
                topLeft = qv::CPoint(x, y);
            }
        }
    if (!found && uint32_t(m_Height) + down > 0xFFFF)
        Fail(L"The world cannot grow to hold another dungeon site.", __LINE__);

    // The locations the free area holds (after a load every cell has one, empty unless visited):
    // the site takes their cells, and one left without a cell is deleted, not lost.
    std::vector<CLoc*> displaced;
    if (found)
        for (int dy = 0; dy < down; ++dy)
            for (int dx = 0; dx < across; ++dx) {
                CLoc* old = cellAt(qv::CPoint(topLeft.x + dx, topLeft.y + dy)).m_pLoc;
                if (old && std::find(displaced.begin(), displaced.end(), old) == displaced.end())
                    displaced.push_back(old);
            }

    const uint16_t oldWidth = m_Width;
    const uint16_t oldHeight = m_Height;
    const qv::CMap<TWorldLocInfo> saved(m_Cells);
    const TSpecialObject savedEntrance =
        outer->m_SpecialMap.At(static_cast<uint16_t>(entrance.x), static_cast<uint16_t>(entrance.y));
    const uint16_t savedOuterFlags = outer->m_Flags;
    CLoc* level = new CLoc;
    try {
        if (!found) {
            // A site wider than the world widens it as well.
            Resize(std::max(m_Width, across), static_cast<uint16_t>(m_Height + down));
            for (uint16_t x = 0; x < m_Width; ++x)
                FillFiller(m_Cells.At(x, oldHeight), siteName);
            topLeft = qv::CPoint(0, oldHeight);
        }
        for (int dy = 0; dy < down; ++dy)
            for (int dx = 0; dx < across; ++dx)
                FillSiteCell(cellAt(qv::CPoint(topLeft.x + dx, topLeft.y + dy)), siteName, fileName, level, size,
                             topLeft, levels, entrance, outerFile);
        level->m_pWorldLoc = &cellAt(topLeft);

        qv::CPoint arrival;
        level->GenerateLocForSite(static_cast<unsigned short>(size.width), static_cast<unsigned short>(size.height),
                                  0, levels, arrival, false, outerFile, entrance, siteName);
        level->m_Flags = static_cast<uint16_t>(level->m_Flags | LF_LOADED | LF_DUNGEONSITE);
        outer->AddPortal(kStairsDown, static_cast<uint16_t>(entrance.x), static_cast<uint16_t>(entrance.y),
                         fileName, (static_cast<uint32_t>(arrival.y) << 16) | static_cast<uint32_t>(arrival.x));
        outer->m_Flags = static_cast<uint16_t>(outer->m_Flags | LF_DUNGEONSITE);
        for (CLoc* old : displaced) {
            bool held = false;
            for (uint16_t y = 0; y < m_Cells.m_Height && !held; ++y)
                for (uint16_t x = 0; x < m_Cells.m_Width && !held; ++x)
                    held = m_Cells.At(x, y).m_pLoc == old;
            // Only an empty one: the creatures of a location that was played may be listed elsewhere.
            if (!held && old != outer && !(old->m_Flags & LF_LOADED)) {
                if (game && game->m_pCurLoc == old)
                    game->m_pCurLoc = nullptr;
                delete old;
            }
        }
    } catch (...) {
        detach(level);
        if (m_Width != oldWidth || m_Height != oldHeight)
            Resize(oldWidth, oldHeight);
        for (uint16_t y = 0; y < oldHeight; ++y)
            for (uint16_t x = 0; x < oldWidth; ++x)
                m_Cells.At(x, y) = saved.At(x, y);
        if (attachedOuter) {
            detach(outer);
        } else {
            outer->m_SpecialMap.At(static_cast<uint16_t>(entrance.x), static_cast<uint16_t>(entrance.y)) =
                savedEntrance;
            outer->m_Flags = savedOuterFlags;
        }
        throw;
    }
    // An outer location read before, through one of its cells only.
    hangOuter();
}
