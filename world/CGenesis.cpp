/*
 * Fills a new location with terrain and objects. Start sizes the location, lets Create choose a
 * generator by terrain id, runs its Generate and then has SetupFlags add the outside flag. The
 * generators walk the cells row by row and write straight into the location's maps. Random choices
 * share one CRnd sequence, so adding, dropping or reordering a draw alters the choices made after
 * it.
 */
#include "world/CGenesis.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/TWorldLocInfo.h"

#include <memory>

using qv::CRnd;

namespace {

const qvchar* const kSource = L"Genesis";

uint16_t Pick(uint16_t first, int32_t spread)
{
    return static_cast<uint16_t>(first + CRnd::Rand(0, spread));
}

// Expects a cell inside the map: the casts would turn -1 into 65535, so callers check the edges
// first. Ids from NO_OBJECT upwards count as empty.
bool HasNoObject(CLoc& loc, int x, int y)
{
    return loc.m_ObjectMap.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)) >= NO_OBJECT;
}

// A forest block: width x height cells with the ids first .. first + w * h - 1, row by row.
struct TBlock {
    int width;
    int height;
    uint16_t first;
};

// Kinds 3, 4 and 5 share the 3 x 3 block. The blocks use the ids 170 to 175, 176 to 177 and 179 to
// 187; 178 is a single object that Decorate places.
TBlock ForestBlock(int32_t kind)
{
    if (kind == 1)
        return {2, 3, 170};
    if (kind == 2)
        return {1, 2, 176};
    return {3, 3, 179};
}

// Places the part of the block that lies inside the location, with its top-left corner at
// (left, top), when none of those cells holds an object; otherwise writes nothing.
void TryBlock(CLoc& loc, const TBlock& block, int left, int top)
{
    const auto inside = [&loc](int x, int y) { return x >= 0 && y >= 0 && x < loc.m_Width && y < loc.m_Height; };
    // A full pass of checks comes before the writing pass, so a blocked attempt leaves no partial
    // block behind.
    for (int r = 0; r < block.height; ++r)
        for (int c = 0; c < block.width; ++c)
            if (inside(left + c, top + r) && !HasNoObject(loc, left + c, top + r))
                return;
    // Ids follow the position in the whole block, not in its visible part: the 3 x 3 block at left
    // -1 puts 180 in column 0 of its first row.
    for (int r = 0; r < block.height; ++r)
        for (int c = 0; c < block.width; ++c)
            if (inside(left + c, top + r))
                loc.m_ObjectMap.At(static_cast<uint16_t>(left + c), static_cast<uint16_t>(top + r)) =
                    static_cast<uint16_t>(block.first + r * block.width + c);
}

// The single decorations of a forest cell that its block attempts left empty.
void Decorate(CLoc& loc, uint16_t x, uint16_t y)
{
    uint16_t& object = loc.m_ObjectMap.At(x, y);
    // Each roll is made only when those before it failed, so the odds multiply: 192 comes up in
    // 9/10 x 7/8 x 1/7 of the calls, about 11 percent.
    if (CRnd::Chance(1, 10)) {
        object = 178;
        return;
    }
    if (CRnd::Chance(1, 8)) {
        object = Pick(190, 1);
        return;
    }
    if (CRnd::Chance(1, 7)) {
        object = 192;
        return;
    }
    // The pair needs a free right neighbour; that cell is visited next and then already counts as
    // occupied.
    if (x + 1 < loc.m_Width && HasNoObject(loc, x + 1, y) && CRnd::Chance(1, 2)) {
        object = 188;
        loc.m_ObjectMap.At(static_cast<uint16_t>(x + 1), y) = 189;
        return;
    }
    if (CRnd::Chance(2, 5))
        loc.AddItem(x, y, CItem(Pick(137, 2), 1, 0, 0, 0, 0, 0, 0, 0));
}

} // namespace

void CGenesis::Start(CLoc* loc, TWorldLocInfo* cell)
{
    loc->CreateLoc(cell->m_Name, cell->m_Width, cell->m_Height, cell->m_Terrain, LF_GENERATED | LF_LOADED);
    TGenesisInfo info;
    info.terrain = cell->m_Terrain;
    info.loc = loc;
    // Drawn for every terrain, though only wasteland reads it; making it conditional would shift
    // the random sequence of the others.
    info.density = static_cast<uint8_t>(CRnd::Rand(40, 80));
    std::unique_ptr<CGenesis> generator(Create(static_cast<ETerrainType>(info.terrain)));
    generator->Generate(&info);
    generator->SetupFlags(loc);
}

CGenesis* CGenesis::Create(ETerrainType type)
{
    const CGameContext* game = GameContext();
    if (!game || type >= game->m_Info.terrains.size())
        throw qv::CException(L"Invalid terrain type.", __LINE__, kSource, L"Create", true);
    // Only the first id of a family matches: 13 lands in the default case and gives plain meadow.
    switch (type) {
    case TER_MEADOW: return new CGenesisMeadow;
    case TER_FOREST: return new CGenesisForest;
    case TER_WASTELAND: return new CGenesisWasteland;
    case TER_BURNED: return new CGenesisBurnedGrounds;
    case TER_DESERT: return new CGenesisDesert;
    case TER_SEA: return new CGenesisSea;
    default: return new CGenesisDefault;
    }
}

void CGenesis::SetupFlags(CLoc* loc) const
{
    // OR keeps the generated and loaded flags that Start passed to CreateLoc.
    if (IsOutside())
        loc->m_Flags = static_cast<uint16_t>(loc->m_Flags | LF_OUTSIDE);
}

void CGenesisDefault::Generate(const TGenesisInfo* info)
{
    CLoc& loc = *info->loc;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x)
            loc.m_TerrainMap.At(x, y) = TER_MEADOW;
}

void CGenesisBurnedGrounds::Generate(const TGenesisInfo* info)
{
    CLoc& loc = *info->loc;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x)
            loc.m_TerrainMap.At(x, y) = Pick(TER_BURNED, 2);
}

void CGenesisSea::Generate(const TGenesisInfo* info)
{
    CLoc& loc = *info->loc;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            loc.m_TerrainMap.At(x, y) = Pick(TER_SEA, 2);
            loc.m_ObjectMap.At(x, y) = Pick(53, 2);
        }
}

void CGenesisWasteland::Generate(const TGenesisInfo* info)
{
    CLoc& loc = *info->loc;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            loc.m_TerrainMap.At(x, y) = Pick(TER_WASTELAND, 2);
            if (CRnd::Rand(0, 100) < info->density)
                loc.m_ObjectMap.At(x, y) = Pick(50, 2);
        }
}

void CGenesisDesert::Generate(const TGenesisInfo* info)
{
    CLoc& loc = *info->loc;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            loc.m_TerrainMap.At(x, y) = Pick(TER_DESERT, 2);
            uint16_t& object = loc.m_ObjectMap.At(x, y);
            // The four tests are independent and a later hit overwrites an earlier one: a cell
            // that passes the first and the last ends with an id from 37 up, not 42.
            if (CRnd::Rand(0, 100) <= 3)
                object = 42;
            if (CRnd::Rand(0, 100) <= 3)
                object = Pick(0, 2);
            if (CRnd::Rand(0, 100) <= 5)
                object = 41;
            if (CRnd::Rand(0, 100) <= 9)
                object = Pick(37, 3);
        }
}

void CGenesisMeadow::Generate(const TGenesisInfo* info)
{
    CLoc& loc = *info->loc;
    // Drawn once for the whole location: variant 0 uses the objects from 43 throughout, 1 those
    // from 50, and 2 tosses between them in each cell.
    const int32_t variant = CRnd::Rand(0, 2);
    const uint32_t objectChance = static_cast<uint32_t>(CRnd::Rand(20, 40));
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            loc.m_TerrainMap.At(x, y) = Pick(TER_MEADOW, 2);
            uint16_t family = variant == 0 ? 43 : 50;
            if (variant == 2)
                family = CRnd::Chance(1, 2) ? 50 : 43;
            uint16_t& object = loc.m_ObjectMap.At(x, y);
            // The rarer objects get a roll only where the ones before failed: with objectChance 20
            // the first 1 in 500 roll reaches 80 percent of the cells, about 1 in 625 overall.
            if (CRnd::Chance(objectChance, 100))
                object = Pick(family, 2);
            else if (CRnd::Chance(1, 500))
                object = Pick(121, 3);
            else if (CRnd::Chance(1, 300))
                object = Pick(70, 2);
            else if (CRnd::Chance(1, 300))
                object = Pick(73, 2);
            else if (CRnd::Chance(1, 500))
                object = 178;
            else if (CRnd::Chance(1, 500))
                object = 190;
        }
}

void CGenesisForest::Generate(const TGenesisInfo* info)
{
    CLoc& loc = *info->loc;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            loc.m_TerrainMap.At(x, y) = Pick(TER_FOREST, 2);
            if (!CRnd::Chance(75, 100))
                continue;
            // One block serves all the attempts of this cell. Those begun above or left of the map
            // leave cut-off blocks along the edges; a 1 x 2 block moved left lies wholly outside
            // and writes nothing.
            const TBlock block = ForestBlock(CRnd::Rand(1, 5));
            const int dy = CRnd::Rand(1, 2);
            const bool fromTop = y == 0 && CRnd::Chance(2, 3);
            const int dx = CRnd::Rand(1, 2);
            if (fromTop)
                TryBlock(loc, block, x, -dy);
            if (x == 0)
                TryBlock(loc, block, -dx, y);
            // Writes nothing when an edge attempt has already filled this cell.
            TryBlock(loc, block, x, y);
            if (HasNoObject(loc, x, y))
                Decorate(loc, x, y);
        }
}
