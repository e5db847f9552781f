#pragma once

// Shared set-up of the tower, site and dungeon-site tests: the shipped game-data tables, a
// world and its location names, a scratch directory with "Data/Locations/", the C library
// generator behind qv::CRnd and the clock seed of the level generators fixed; and the portals of
// a level with the reachability test over the location's path search.

#include "common/LevelDump.h"
#include "common/ScratchDir.h"

#include "QVLib/CRnd.h"
#include "game/base/CStringResource.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/LocCells.h"
#include "world/TimeSeed.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stack>
#include <string>
#include <vector>

namespace ttest {

class CTowerContext : public ktest::CContentContext {
public:
    CTowerContext()
    {
        std::filesystem::create_directories("Data/Locations");
        m_pWorld = &m_World;
        m_pStrings = &m_Strings;
        std::map<std::wstring, std::wstring> names = {
            {L"default_random_dungeon", L"Deep %u"}, {L"tower0", L"Old Tower"}, {L"tower1", L"Old Tower, floor 1"},
            {L"tower2", L"Old Tower, floor 2"},      {L"tower3", L"Old Tower, floor 3"},
            {L"tower4", L"Old Tower, floor 4"},      {L"tower5", L"Old Tower, top"}};
        m_Strings.SetLocNames(names);
        qv::CRnd::SetGenerator(qv::CRnd::STD);
        Seed(1);
    }
    ~CTowerContext() override
    {
        m_World.Reset();
        FixTimeSeed(false, 0);
        qv::CRnd::Release();
    }

    // The process generator (which is the C library's) and the clock seed.
    static void Seed(uint32_t seed)
    {
        qv::CRnd::Reset(static_cast<int32_t>(seed));
        FixTimeSeed(true, seed);
    }

    TWorldLocInfo& Cell(uint16_t x, uint16_t y) { return m_World.m_Cells.At(x, y); }

    ktest::ScratchDir m_Dir;
    CWorld m_World;
    CStringResource m_Strings;
};

struct TPortal {
    qv::CPoint cell;
    uint32_t param = 0;
    std::wstring text;
};

// The portals showing the value, in reading order.
inline std::vector<TPortal> Portals(CLoc& loc, uint16_t value)
{
    std::vector<TPortal> out;
    for (uint16_t y = 0; y < loc.m_Height; ++y)
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            const TSpecialObject& s = loc.m_SpecialMap.At(x, y);
            if (s.m_Present && s.m_Type == SOT_PORTAL && s.m_Value == value)
                out.push_back({qv::CPoint(x, y), s.m_Param, s.GetText()});
        }
    return out;
}

inline uint32_t Param(const qv::CPoint& p)
{
    return (static_cast<uint32_t>(p.y) << 16) | static_cast<uint32_t>(p.x);
}

// The location's path search from one cell to another, closed doors counted as open and
// creatures ignored.
inline bool Reaches(CLoc& loc, const qv::CPoint& from, const qv::CPoint& to)
{
    std::vector<unsigned char> cells(size_t(loc.m_Width) * loc.m_Height);
    std::vector<unsigned char*> rows(loc.m_Height);
    for (uint16_t y = 0; y < loc.m_Height; ++y) {
        rows[y] = &cells[size_t(y) * loc.m_Width];
        for (uint16_t x = 0; x < loc.m_Width; ++x) {
            const TSpecialObject& s = loc.m_SpecialMap.At(x, y);
            const bool open = loccells::ObjectPassable(loc.m_ObjectMap.At(x, y)) &&
                              (!s.m_Present || s.m_Type == SOT_DOOR || loccells::ObjectPassable(s.m_Value));
            rows[y][x] = open ? 0 : 1;
        }
    }
    std::stack<qv::CPoint> path;
    return loc.FindWay(from, to, MM_GRID, 0, rows.data(), path, true, false);
}

} // namespace ttest
