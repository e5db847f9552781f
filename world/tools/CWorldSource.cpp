/*
 * Turns the readable source of a world into a CWorld whose cells come from a character grid and a
 * legend. The constructor does the whole job: statements fill the members, then Build looks up
 * each grid character, fills the cell behind it and runs the checks that need the finished grid.
 * Legend entries are shared by these steps, giving the cell values, the line for error messages
 * and a running number for UIDs. The location sources must be built beforehand, because map cells
 * take their size from them. A failed check throws out of the constructor, so Write only ever sees
 * a world that passed.
 */
#include "world/tools/CWorldSource.h"

#include "QVLib/qvstring.h"
#include "game/base/KestruneDefs.h"
#include "world/BareName.h"
#include "world/CLoc.h"
#include "world/CWorld.h"
#include "world/tools/CMapSource.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The default size of a cell, and the unit CheckMapArea divides a location's size by: a 40 by 15
// location covers 2 by 1 world cells.
constexpr uint16_t CellWidth = 20;
constexpr uint16_t CellHeight = 15;
constexpr uint16_t TowerTerrain = 4;
constexpr uint16_t SiteTerrain = 0xFFFF;
constexpr uint16_t SeaTerrain = 21;
constexpr int TowerFloors = 6;

std::wstring Wide(const std::string& text)
{
    return qv::StrToUnicode(text);
}

bool IsOutdoorTerrain(unsigned long terrain)
{
    return terrain == 0 || terrain == 6 || terrain == 12 || terrain == 15 || terrain == 18 || terrain == 21;
}

} // namespace

CWorldSource::CWorldSource(const std::string& path, const std::map<std::string, CMapSource*>& maps) : m_Text(path)
{
    int gridEnd = 0;
    for (const TSourceLine& line : m_Text.Lines()) {
        if (line.m_Number <= gridEnd)
            continue;
        if (line.m_Words[0] == "grid") {
            ReadGrid(line);
            gridEnd = line.m_Number + m_Height;
        } else {
            ReadLine(line);
        }
    }
    Build(maps);
}

CWorldSource::~CWorldSource() = default;

void CWorldSource::ReadLine(const TSourceLine& line)
{
    const std::string& key = line.m_Words[0];
    if (key == "file") {
        m_Text.Expect(line, 2);
        m_FileName = line.m_Words[1];
        if (!IsBareName(Wide(m_FileName)))
            m_Text.Fail(line.m_Number, "the world file is a bare file name");
    } else if (key == "name") {
        m_Text.Expect(line, 2);
        m_Name = line.m_Words[1];
    } else if (key == "info") {
        m_Text.Expect(line, 3);
        // The upper limit in Number and the test for zero keep the index within 0 to 3; "info 1"
        // lands in m_Info[0].
        const unsigned long number = m_Text.Number(line, 1, 4);
        if (number == 0)
            m_Text.Fail(line.m_Number, "the info lines are numbered 1 to 4");
        m_Info[number - 1] = line.m_Words[2];
    } else if (key == "languages") {
        m_Text.Expect(line, 2);
        m_Languages = line.m_Words[1];
    } else if (key == "size") {
        m_Text.Expect(line, 3);
        // Zero is refused because ReadGrid takes a width of 0 to mean that no size has been read
        // yet.
        m_Width = static_cast<uint16_t>(m_Text.Number(line, 1, 0xFF));
        m_Height = static_cast<uint16_t>(m_Text.Number(line, 2, 0xFF));
        if (m_Width == 0 || m_Height == 0)
            m_Text.Fail(line.m_Number, "a world has at least one cell");
    } else if (key == "part") {
        m_Text.Expect(line, 2);
        m_Part = line.m_Words[1];
    } else if (key == "cell") {
        ReadCellLegend(line);
    } else {
        m_Text.Fail(line.m_Number, "unknown statement \"" + key + "\"");
    }
}

void CWorldSource::ReadCellLegend(const TSourceLine& line)
{
    // Five words are the least that any kind needs, so words 1 to 4 can be read before the kind is
    // known. Each kind then sets its own exact or minimum count.
    m_Text.Expect(line, 5, true);
    if (line.m_Words[1].size() != 1)
        m_Text.Fail(line.m_Number, "a legend key is one character");
    const char c = line.m_Words[1][0];
    if (m_Legend.count(c))
        m_Text.Fail(line.m_Number, std::string("the legend already has '") + c + "'");
    TLegend legend;
    legend.m_Line = line.m_Number;
    legend.m_UID = line.m_Words[2];
    if (legend.m_UID.empty() || legend.m_UID.find_first_of(" \t/\\.") != std::string::npos)
        m_Text.Fail(line.m_Number, "a UID holds no blanks, slashes or dots");
    for (const auto& other : m_Legend)
        if (qv::equals(Wide(other.second.m_UID), Wide(legend.m_UID), false))
            m_Text.Fail(line.m_Number, "the UID " + legend.m_UID + " is given twice");
    const std::string& kind = line.m_Words[3];
    const size_t n = line.m_Words.size();
    legend.m_Flags = WLF_DEFAULT;
    if (kind == "random") {
        m_Text.Expect(line, 6);
        const unsigned long terrain = m_Text.Number(line, 4, 0xFFFF);
        if (!IsOutdoorTerrain(terrain))
            m_Text.Fail(line.m_Number, "random outdoor cells use terrain 0, 6, 12, 15, 18 or 21");
        legend.m_Kind = K_RANDOM;
        legend.m_Terrain = static_cast<uint16_t>(terrain);
        legend.m_Name = line.m_Words[5];
    } else if (kind == "map") {
        m_Text.Expect(line, 6, true);
        legend.m_Kind = K_MAP;
        legend.m_File = line.m_Words[4];
        legend.m_Name = line.m_Words[5];
        // Marks are optional and add up: "city underground" sets both flags on top of the default
        // ones.
        for (size_t i = 6; i < n; ++i) {
            const std::string& mark = line.m_Words[i];
            if (mark == "city")
                legend.m_Flags |= WLF_CITY;
            else if (mark == "village")
                legend.m_Flags |= WLF_VILLAGE;
            else if (mark == "underground")
                legend.m_Flags |= WLF_UNDERGROUND;
            else
                m_Text.Fail(line.m_Number, "unknown location mark \"" + mark + "\"");
        }
    } else if (kind == "tower" || kind == "site") {
        m_Text.Expect(line, 5);
        legend.m_Kind = kind == "tower" ? K_TOWER : K_SITE;
        legend.m_Terrain = kind == "tower" ? TowerTerrain : SiteTerrain;
        legend.m_Name = line.m_Words[4];
        if (kind == "tower" && !qv::begins_with(Wide(legend.m_UID), L"tower"))
            m_Text.Fail(line.m_Number, "a tower floor's UID begins with \"tower\"");
    } else {
        m_Text.Fail(line.m_Number, "a cell is random, map, tower or site");
    }
    // Together with the test in the tower branch, this ties the prefix to the kind in both
    // directions: a UID begins with "tower" exactly when its entry is a tower floor.
    if (legend.m_Kind != K_TOWER && qv::begins_with(Wide(legend.m_UID), L"tower"))
        m_Text.Fail(line.m_Number, "only tower floors have UIDs that begin with \"tower\"");
    // The '#' is replaced by a running number for each cell. A map's block of cells must share one
    // UID, and CheckTowers compares the floor UIDs as they are written in the legend.
    if (legend.m_UID.find('#') != std::string::npos && legend.m_Kind != K_RANDOM)
        m_Text.Fail(line.m_Number, "only random cells take numbered UIDs");
    m_Legend[c] = legend;
}

void CWorldSource::ReadGrid(const TSourceLine& line)
{
    m_Text.Expect(line, 1);
    if (m_Width == 0)
        m_Text.Fail(line.m_Number, "the size must come before the grid");
    if (!m_Rows.empty())
        m_Text.Fail(line.m_Number, "the grid is given twice");
    // Rows come from the raw lines because a row may hold blanks or start with '#', which the
    // split lines would lose.
    const std::vector<std::string>& raw = m_Text.RawLines();
    for (uint16_t y = 0; y < m_Height; ++y) {
        const size_t index = static_cast<size_t>(line.m_Number) + y;
        if (index >= raw.size())
            m_Text.Fail(line.m_Number, "the grid has " + std::to_string(y) + " rows, the world " +
                                           std::to_string(m_Height));
        if (raw[index].size() != m_Width)
            m_Text.Fail(static_cast<int>(index + 1), "a grid row has " + std::to_string(raw[index].size()) +
                                                         " characters, the world is " + std::to_string(m_Width) +
                                                         " wide");
        m_Rows.emplace_back(static_cast<int>(index + 1), raw[index]);
    }
}

void CWorldSource::Build(const std::map<std::string, CMapSource*>& maps)
{
    // A missing statement has no line of its own, so such errors name the last line of the source.
    const int end = static_cast<int>(m_Text.RawLines().size());
    if (m_FileName.empty() || m_Name.empty() || m_Languages.empty())
        m_Text.Fail(end, "the world needs its file, name and languages");
    if (m_Rows.empty())
        m_Text.Fail(end, "the world needs its grid");

    m_pWorld = std::make_unique<CWorld>();
    CWorld& world = *m_pWorld;
    world.Resize(m_Width, m_Height);
    world.m_Name = Wide(m_Name);
    world.m_Info1 = Wide(m_Info[0]);
    world.m_Info2 = Wide(m_Info[1]);
    world.m_Info3 = Wide(m_Info[2]);
    world.m_Info4 = Wide(m_Info[3]);
    world.m_Languages = Wide(m_Languages);

    std::set<char> used;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            const char c = m_Rows[y].second[x];
            auto at = m_Legend.find(c);
            if (at == m_Legend.end())
                m_Text.Fail(m_Rows[y].first, "column " + std::to_string(x) + ": no cell for '" + c + "'");
            // The reference must not be const: m_Next advances in the stored entry, so cells with
            // the same character get successive numbers, row by row from the top and left to
            // right.
            TLegend& legend = at->second;
            used.insert(c);
            std::string uid = legend.m_UID;
            const size_t hash = uid.find('#');
            if (hash != std::string::npos)
                uid.replace(hash, 1, std::to_string(legend.m_Next++));
            TWorldLocInfo& cell = world.m_Cells.At(x, y);
            cell.m_Name = Wide(legend.m_Name);
            cell.m_FileName = Wide(legend.m_File);
            cell.m_UID = Wide(uid);
            cell.m_X = x;
            cell.m_Y = y;
            cell.m_Width = CellWidth;
            cell.m_Height = CellHeight;
            cell.m_Terrain = legend.m_Terrain;
            cell.m_RandomKind = legend.m_Kind == K_MAP ? 0 : 1;
            cell.m_Spare1 = 1;
            cell.m_SiteMark = 0;
            cell.m_Spare2 = 0;
            cell.m_SiteLevels = 0;
            cell.m_SiteEntrance = qv::CPoint(0, 0);
            cell.m_Flags = legend.m_Flags;
            cell.m_Level = 10;
            cell.m_Spare3.clear();
            cell.m_WorldPart = Wide(m_Part);
            cell.m_SiteOuterFile.clear();
            // Each cell of a map's block gets the size of the whole location, not its share: both
            // cells of a 40 by 15 location hold 40 and 15.
            if (legend.m_Kind == K_MAP) {
                auto map = maps.find(legend.m_File);
                if (map == maps.end())
                    m_Text.Fail(legend.m_Line, "no location source makes " + legend.m_File);
                cell.m_Width = map->second->Loc().m_Width;
                cell.m_Height = map->second->Loc().m_Height;
            }
        }
    // A legend entry without a cell is an error. Testing this first also means that CheckMapArea
    // finds at least one cell for its character.
    for (const auto& entry : m_Legend) {
        if (!used.count(entry.first))
            m_Text.Fail(entry.second.m_Line, std::string("'") + entry.first + "' stands on no world cell");
        if (entry.second.m_Kind == K_MAP)
            CheckMapArea(entry.first, entry.second, maps);
    }
    // The reverse of the lookup above: a location source that no cell refers to would yield a file
    // the world cannot reach.
    for (const auto& map : maps) {
        TWorldLocInfo cell;
        if (!world.FindLoc(Wide(map.first), cell, FLT_FILENAME))
            m_Text.Fail(end, "no world cell names the location file " + map.first + " (" + map.second->Path() + ")");
    }
    CheckIsolatedCells();
    CheckTowers();

    // The levels file is optional. If it cannot be opened, the cells keep the level 10 set above.
    std::ifstream levels(qv::UnicodeToStr(qvstring(Dir_Data) + L"locs.dat"), std::ios::binary);
    if (levels) {
        std::ostringstream text;
        text << levels.rdbuf();
        world.ApplyLevels(text.str());
    }
}

void CWorldSource::CheckMapArea(char key, const TLegend& legend, const std::map<std::string, CMapSource*>& maps) const
{
    // The lookup cannot miss, since Build has already found this file for a cell with the
    // character.
    const CLoc& loc = maps.at(legend.m_File)->Loc();
    const unsigned wide = loc.m_Width / CellWidth, high = loc.m_Height / CellHeight;
    unsigned left = m_Width, top = m_Height, count = 0;
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x)
            if (m_Rows[y].second[x] == key) {
                left = std::min<unsigned>(left, x);
                top = std::min<unsigned>(top, y);
                ++count;
            }
    // The right count alone would accept scattered cells, and a filled block alone would accept
    // extra cells elsewhere, so both are needed. The bounds test comes first because the loop
    // below indexes the rows without checking.
    bool block = count == wide * high && left + wide <= m_Width && top + high <= m_Height;
    for (unsigned y = top; block && y < top + high; ++y)
        for (unsigned x = left; x < left + wide; ++x)
            block = block && m_Rows[y].second[x] == key;
    if (!block)
        m_Text.Fail(legend.m_Line, legend.m_File + " spans " + std::to_string(wide) + " x " + std::to_string(high) +
                                       " world cells: its character must fill such a block");
}

void CWorldSource::CheckIsolatedCells() const
{
    const CWorld& world = *m_pWorld;
    // Build has matched each grid character to the legend before this runs, so the lookup cannot
    // fail.
    auto kindAt = [&](int x, int y) { return m_Legend.at(m_Rows[y].second[x]); };
    for (uint16_t y = 0; y < m_Height; ++y)
        for (uint16_t x = 0; x < m_Width; ++x) {
            const TLegend& own = kindAt(x, y);
            if (own.m_Kind != K_TOWER && own.m_Kind != K_SITE)
                continue;
            // All eight neighbours count, diagonals included, and those outside the world are
            // skipped. The coordinates are signed so that the column left of 0 becomes -1 and is
            // caught by the test. Allowed neighbours are random sea cells, tower floors and sites.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= m_Width || ny >= m_Height)
                        continue;
                    const TLegend& other = kindAt(nx, ny);
                    const bool sea = other.m_Kind == K_RANDOM && other.m_Terrain == SeaTerrain;
                    if (!sea && other.m_Kind != K_TOWER && other.m_Kind != K_SITE)
                        m_Text.Fail(m_Rows[y].first, "column " + std::to_string(x) + ": " +
                                                         qv::UnicodeToStr(world.m_Cells.At(x, y).m_UID) +
                                                         " borders a cell that can be walked in from");
                }
        }
}

void CWorldSource::CheckTowers() const
{
    // All tower entries are taken as the floors of a single tower; a world without any is
    // accepted. An error names the last of their legend lines.
    std::vector<std::wstring> floors;
    int line = 0;
    for (const auto& entry : m_Legend)
        if (entry.second.m_Kind == K_TOWER) {
            floors.push_back(Wide(entry.second.m_UID));
            line = std::max(line, entry.second.m_Line);
        }
    if (floors.empty())
        return;
    // Sorting puts the floors in order of their final digit, whatever their order in the legend.
    // The first one without its last character gives the common prefix, so "towerA0" requires
    // "towerA1" to "towerA5" after it. Cutting a character off is possible because each of these
    // UIDs begins with "tower".
    std::sort(floors.begin(), floors.end());
    const std::wstring prefix = floors[0].substr(0, floors[0].size() - 1);
    bool good = floors.size() == TowerFloors;
    for (int i = 0; good && i < TowerFloors; ++i)
        good = floors[i] == prefix + std::to_wstring(i);
    if (!good)
        m_Text.Fail(line, "a tower has six floors whose UIDs end in 0 to 5");
}

void CWorldSource::Write(const std::string& directory)
{
    // The directory is joined to the file name as it stands, so it has to end with its own
    // separator.
    m_pWorld->Save(Wide(directory + m_FileName), false);
}
