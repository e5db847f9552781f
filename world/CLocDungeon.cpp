// Random dungeon levels: rooms carved into solid rock, joined by straight and L-shaped corridors
// until every room can be reached from the first one, then turned into terrain, walls and doors.
// The carving works on a private byte grid (0 floor, anything else rock); the location's layers
// are written only once the level is known to be complete.

#include "world/CLoc.h"

#include "QVLib/CException.h"
#include "QVLib/CRandomGenerator.h"
#include "QVLib/CRect.h"
#include "QVLib/qvstring.h"
#include "world/CGameContext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr unsigned char kFloor = 0;
constexpr unsigned char kRock = 0xFF;
// A cell that became a door counts as rock from then on.
constexpr unsigned char kDoorMark = 1;

constexpr int kMinSize = 11;
constexpr size_t kMaxRooms = 18;
constexpr int kRoomTries = 50;
constexpr int kMaxPasses = 499;
// The reachability test runs from this pass on.
constexpr int kFirstTestedPass = 16;
// With more rooms than this the first room of a pass may be another than room 0.
constexpr size_t kStarRooms = 10;
// A bound on the draws for a room joined to all others; a working generator hits the room long
// before.
constexpr int kMaxSelfDraws = 1 << 20;

constexpr uint16_t kWallBase[2] = {20, 153};
constexpr uint16_t kFloorTerrain[2] = {4, 5};
constexpr uint16_t kDoorNorthSouth = 10;
constexpr uint16_t kDoorEastWest = 11;
constexpr uint16_t kRecreatedBaseTerrain = 26;
constexpr uint32_t kTrapChance = 1;
constexpr uint32_t kTrapChanceOf = 12;
constexpr uint32_t kNoTrap = 4;

// Cursor states of the game shell.
constexpr int kCursorArrow = 1;
constexpr int kCursorBusy = 3;

// The busy cursor for the lifetime of the object; the arrow again on every way out.
class CBusyCursor {
public:
    CBusyCursor() { Set(kCursorBusy); }
    ~CBusyCursor() { Set(kCursorArrow); }
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

private:
    static void Set(int state)
    {
        if (CGameContext* game = GameContext())
            game->SetCursorState(state);
    }
};

// The working grid: one byte per cell, all rock at first, with a row table for the path search
// and the wall builder.
class CCarveGrid {
public:
    CCarveGrid(int width, int height)
        : m_Width(width), m_Height(height), m_Cells(static_cast<size_t>(width) * height, kRock),
          m_Rows(static_cast<size_t>(height))
    {
        for (int y = 0; y < height; ++y)
            m_Rows[y] = &m_Cells[static_cast<size_t>(y) * width];
    }

    unsigned char** Rows() { return m_Rows.data(); }
    // Whether a cell became floor since the last call.
    bool TakeChanged()
    {
        const bool changed = m_Changed;
        m_Changed = false;
        return changed;
    }
    bool IsRock(int x, int y) const { return m_Rows[y][x] != kFloor; }

    // The inclusive cells of a column or a row become floor; a start beyond the end carves
    // nothing. Cells off the grid are left out. A cell that was rock sets the changed mark.
    void CarveColumn(int column, int fromRow, int toRow)
    {
        for (int y = fromRow; y <= toRow; ++y)
            Carve(column, y);
    }
    void CarveRow(int row, int fromColumn, int toColumn)
    {
        for (int x = fromColumn; x <= toColumn; ++x)
            Carve(x, row);
    }

    // Whether the room grown by one cell on every side is all rock.
    bool IsSolid(const qv::CRect& room) const
    {
        for (int y = room.y - 1; y <= room.y + room.height; ++y)
            for (int x = room.x - 1; x <= room.x + room.width; ++x)
                if (!IsRock(x, y))
                    return false;
        return true;
    }

private:
    void Carve(int x, int y)
    {
        if (x < 0 || y < 0 || x >= m_Width || y >= m_Height || m_Rows[y][x] == kFloor)
            return;
        m_Rows[y][x] = kFloor;
        m_Changed = true;
    }

    int m_Width;
    int m_Height;
    std::vector<unsigned char> m_Cells;
    std::vector<unsigned char*> m_Rows;
    bool m_Changed = false;
};

qv::CPoint Centre(const qv::CRect& room)
{
    return qv::CPoint(room.x + room.width / 2, room.y + room.height / 2);
}

// Rooms in placement order. Each room takes up to 50 tries; placement ends when a room finds
// no place, when the rooms cover 60 % of the map, or at 18 rooms.
std::vector<qv::CRect> PlaceRooms(CCarveGrid& grid, int width, int height, qv::CRandomGeneratorBase& generator)
{
    std::vector<qv::CRect> rooms;
    const float enough = 0.6f * static_cast<float>(width) * static_cast<float>(height);
    int carved = 0;
    for (;;) {
        bool placed = false;
        for (int attempt = 0; attempt < kRoomTries && !placed; ++attempt) {
            qv::CRect room;
            room.width = generator.GetInt(3, 8);
            room.height = generator.GetInt(3, 8);
            room.x = generator.GetInt(1, width - 2 - room.width);
            room.y = generator.GetInt(1, height - 2 - room.height);
            if (!grid.IsSolid(room))
                continue;
            for (int y = room.y; y < room.y + room.height; ++y)
                grid.CarveRow(y, room.x, room.x + room.width - 1);
            carved += room.width * room.height;
            rooms.push_back(room);
            placed = true;
        }
        if (!placed || static_cast<float>(carved) >= enough || rooms.size() >= kMaxRooms)
            return rooms;
    }
}

// A straight corridor where the rooms share columns or rows, otherwise an L that leaves one room
// along one axis and enters the other along the other axis. It may end short of a room.
void CarveCorridor(CCarveGrid& grid, const qv::CRect& a, const qv::CRect& b, qv::CRandomGeneratorBase& generator)
{
    const qv::CPoint ca = Centre(a);
    const qv::CPoint cb = Centre(b);
    if (a.x < b.x + b.width && b.x < a.x + a.width) {
        const int column = a.x <= b.x ? generator.GetInt(b.x, a.x + a.width - 1) : generator.GetInt(a.x, b.x + b.width - 1);
        grid.CarveColumn(column, std::min(ca.y, cb.y), std::max(ca.y, cb.y) - 1);
        return;
    }
    if (a.y < b.y + b.height && b.y < a.y + a.height) {
        const int row = a.y <= b.y ? generator.GetInt(b.y, a.y + a.height - 1) : generator.GetInt(a.y, b.y + b.height - 1);
        grid.CarveRow(row, std::min(ca.x, cb.x), std::max(ca.x, cb.x) - 1);
        return;
    }
    const bool diagonal = (b.y + b.height < a.y && b.x + b.width < a.x) || (a.y + a.height < b.y && a.x + a.width < b.x);
    const bool flip = generator.Chance(1, 2);
    const int minX = std::min(a.x, b.x);
    const int maxX = std::max(a.x, b.x);
    const int minY = std::min(a.y, b.y);
    const int maxY = std::max(a.y, b.y);
    const int minRight = std::min(a.x + a.width, b.x + b.width);
    const int maxRight = std::max(a.x + a.width, b.x + b.width);
    const int minBottom = std::min(a.y + a.height, b.y + b.height);
    const int maxBottom = std::max(a.y + a.height, b.y + b.height);
    if (diagonal && flip) {
        const int column = generator.GetInt(maxX, maxRight - 1);
        const int row = generator.GetInt(minY, minBottom - 1);
        grid.CarveColumn(column, row, maxY);
        grid.CarveRow(row, minRight, column - 1);
    } else if (diagonal) {
        const int column = generator.GetInt(minX, minRight - 1);
        const int row = generator.GetInt(maxY, maxBottom - 1);
        grid.CarveColumn(column, minBottom, row);
        grid.CarveRow(row, column + 1, maxX);
    } else if (flip) {
        const int column = generator.GetInt(minX, minRight - 1);
        const int row = generator.GetInt(minY, minBottom - 1);
        grid.CarveColumn(column, row, maxY);
        grid.CarveRow(row, column + 1, maxX);
    } else {
        const int row = generator.GetInt(maxY, maxBottom - 1);
        const int column = generator.GetInt(maxX, maxRight - 1);
        grid.CarveColumn(column, minY, row);
        grid.CarveRow(row, minX, column - 1);
    }
}

// The corridor passes. Each pass joins a room A to the nearest room not yet joined to it.
// A is drawn from the first k + 1 positions of the corridor counts, which are sorted after
// every pass (so a position no longer names a fixed room): with more than 10 rooms, k is the
// last position from 10 on that holds the smallest count, when there is one (otherwise k stays
// as it was; with 10 rooms or fewer it stays 0, and every room is joined to room 0). From pass 16 on,
// the level is complete when every room can be reached from room 0.
class CCorridors {
public:
    CCorridors(CLoc& loc, CCarveGrid& grid, const std::vector<qv::CRect>& rooms, qv::CRandomGeneratorBase& generator)
        : m_Loc(loc), m_Grid(grid), m_Rooms(rooms), m_Generator(generator), m_Count(rooms.size()),
          m_Distance(m_Count * m_Count), m_Joined(m_Count * m_Count, 0), m_Corridors(m_Count, 0), m_Reached(m_Count, 0)
    {
        for (size_t i = 0; i < m_Count; ++i)
            for (size_t j = 0; j < m_Count; ++j)
                m_Distance[i * m_Count + j] = Centre(rooms[i]).Dist(Centre(rooms[j]));
    }

    bool Join()
    {
        for (int pass = 1; pass <= kMaxPasses; ++pass) {
            const size_t a = FirstRoom();
            const size_t b = NearestUnjoined(a);
            CarveCorridor(m_Grid, m_Rooms[a], m_Rooms[b], m_Generator);
            ++m_Corridors[a];
            ++m_Corridors[b];
            m_Joined[a * m_Count + b] = 1;
            m_Joined[b * m_Count + a] = 1;
            std::sort(m_Corridors.begin(), m_Corridors.end());
            // A pass that carved nothing leaves the answer of the last test as it was.
            if (pass >= kFirstTestedPass && m_Grid.TakeChanged() && AllReachable())
                return true;
        }
        return false;
    }

private:
    size_t FirstRoom()
    {
        if (m_Count > kStarRooms)
            for (size_t position = m_Count - 1; position >= kStarRooms; --position)
                if (m_Corridors[position] == m_Corridors[0]) {
                    m_Last = position;
                    break;
                }
        return static_cast<size_t>(m_Generator.GetInt(0, static_cast<int32_t>(m_Last)));
    }

    // Ties go to the room placed first. A room joined to all others is joined to itself, after
    // draws that end on its own number.
    size_t NearestUnjoined(size_t a)
    {
        size_t best = m_Count;
        for (size_t r = 0; r < m_Count; ++r) {
            if (r == a || m_Joined[a * m_Count + r])
                continue;
            if (best == m_Count || m_Distance[a * m_Count + r] < m_Distance[a * m_Count + best])
                best = r;
        }
        if (best != m_Count)
            return best;
        const int32_t last = static_cast<int32_t>(m_Count - 1);
        for (int draw = 0; draw < kMaxSelfDraws; ++draw)
            if (m_Generator.GetInt(0, last) == static_cast<int32_t>(a))
                break;
        return a;
    }

    // Corridors only ever add floor, so a room once reached stays reachable and is not searched
    // for again.
    bool AllReachable()
    {
        const qv::CPoint start(m_Rooms[0].x, m_Rooms[0].y);
        for (size_t s = 1; s < m_Count; ++s) {
            if (m_Reached[s])
                continue;
            if (!m_Loc.FindWay(start, qv::CPoint(m_Rooms[s].x, m_Rooms[s].y), MM_GRID, 0, m_Grid.Rows(), m_Path, true,
                               true))
                return false;
            m_Reached[s] = 1;
        }
        return true;
    }

    CLoc& m_Loc;
    CCarveGrid& m_Grid;
    const std::vector<qv::CRect>& m_Rooms;
    qv::CRandomGeneratorBase& m_Generator;
    const size_t m_Count;
    std::vector<uint32_t> m_Distance;
    std::vector<unsigned char> m_Joined;
    // Corridor counts by position, not by room, once sorted.
    std::vector<int> m_Corridors;
    size_t m_Last = 0;
    std::vector<unsigned char> m_Reached;
    std::stack<qv::CPoint> m_Path;
};

// The lowest floor cell from row 2 down of each inner column is a candidate; one is chosen and
// its column carved down through the bottom row. Returns the bottom cell of that column.
qv::CPoint CutEntrance(CCarveGrid& grid, int width, int height, qv::CRandomGeneratorBase& generator)
{
    std::vector<qv::CPoint> candidates;
    for (int x = 1; x <= width - 2; ++x)
        for (int y = height - 1; y >= 2; --y)
            if (!grid.IsRock(x, y)) {
                candidates.emplace_back(x, y);
                break;
            }
    const int chosen = generator.GetInt(0, static_cast<int32_t>(candidates.size()) - 1);
    // Every room reaches row 2, so there is always a candidate.
    const qv::CPoint cell = candidates.at(static_cast<size_t>(chosen));
    grid.CarveColumn(cell.x, cell.y, height - 1);
    return qv::CPoint(cell.x, height - 1);
}

// The wall offset of an inner rock cell by its east, south, south-east, north and west cells.
uint16_t WallOffset(bool east, bool south, bool southEast, bool north, bool west)
{
    if (east && south)
        return southEast ? 6 : 2;
    if (east)
        return west ? 1 : 5;
    if (south)
        return north ? 0 : 3;
    if (north)
        return west ? 4 : 8;
    return west ? 7 : 9;
}

} // namespace

void CLoc::GenerateDungeon(bool wallStyle, bool& success, qv::CRandomGeneratorBase* generator, qv::CPoint* entrance)
{
    success = true;
    const CBusyCursor cursor;
    if (!generator) {
        success = false;
        throw qv::CException(L"A dungeon needs a random number generator.", __LINE__, L"Loc", L"GenerateDungeon", true);
    }
    // Smaller maps leave no room for the largest rooms inside the margins.
    if (m_Width < kMinSize || m_Height < kMinSize) {
        success = false;
        throw qv::CException(qv::strf(L"A dungeon needs a location of at least %d x %d cells; this one has %u x %u.",
                                      kMinSize, kMinSize, unsigned(m_Width), unsigned(m_Height)),
                             __LINE__, L"Loc", L"GenerateDungeon", true);
    }
    const int width = m_Width;
    const int height = m_Height;
    CCarveGrid grid(width, height);
    const std::vector<qv::CRect> rooms = PlaceRooms(grid, width, height, *generator);
    CCorridors corridors(*this, grid, rooms, *generator);
    if (!corridors.Join()) {
        success = false;
        return;
    }
    if (entrance)
        *entrance = CutEntrance(grid, width, height, *generator);
    MakeNormalMap(grid.Rows(), m_Width, m_Height, wallStyle, generator);
}

void CLoc::MakeNormalMap(unsigned char** grid, unsigned short width, unsigned short height, bool wallStyle,
                         qv::CRandomGeneratorBase* generator)
{
    if (!grid || !generator || width == 0 || height == 0)
        throw qv::CException(L"The wall builder needs a grid of at least one cell and a random number generator.",
                             __LINE__, L"Loc", L"MakeNormalMap", true);
    const bool generated = (m_Flags & LF_GENERATED) != 0;
    if (generated && (width != m_Width || height != m_Height))
        throw qv::CException(qv::strf(L"A grid of %u x %u cells does not fit the location of %u x %u cells.",
                                      unsigned(width), unsigned(height), unsigned(m_Width), unsigned(m_Height)),
                             __LINE__, L"Loc", L"MakeNormalMap", true);
    if (!generated) {
        const qvstring name = m_Name;
        DestroyLoc();
        CreateLoc(name, width, height, kRecreatedBaseTerrain, LF_GENERATED | LF_LOADED);
    }
    const uint16_t base = kWallBase[wallStyle ? 1 : 0];
    const uint16_t floorTerrain = kFloorTerrain[wallStyle ? 1 : 0];
    const int w = width;
    const int h = height;
    // Cells off the grid read as rock.
    const auto rock = [grid, w, h](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h || grid[y][x] != kFloor; };
    const auto object = [this](int x, int y) -> uint16_t& {
        return m_ObjectMap.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    };

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m_TerrainMap.At(static_cast<uint16_t>(x), static_cast<uint16_t>(y)) = floorTerrain;

    // Doors in one-cell passages between rock, in reading order; a door counts as rock for the
    // cells after it.
    std::vector<qv::CPoint> northSouth;
    std::vector<qv::CPoint> eastWest;
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x) {
            if (rock(x, y))
                continue;
            const bool north = rock(x, y - 1);
            const bool south = rock(x, y + 1);
            const bool west = rock(x - 1, y);
            const bool east = rock(x + 1, y);
            std::vector<qv::CPoint>* doors = nullptr;
            if (west && east && !north && !south && !(rock(x - 1, y - 1) && rock(x - 1, y + 1)))
                doors = &northSouth;
            else if (north && south && !west && !east && !(rock(x - 1, y - 1) && rock(x + 1, y - 1)))
                doors = &eastWest;
            if (doors && generator->Chance(3, 4)) {
                grid[y][x] = kDoorMark;
                doors->emplace_back(x, y);
            }
        }

    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x)
            object(x, y) = rock(x, y) ? static_cast<uint16_t>(base + WallOffset(rock(x + 1, y), rock(x, y + 1),
                                                                               rock(x + 1, y + 1), rock(x, y - 1),
                                                                               rock(x - 1, y)))
                                      : NO_OBJECT;

    const auto placeDoors = [&](const std::vector<qv::CPoint>& doors, uint16_t id) {
        for (auto door = doors.rbegin(); door != doors.rend(); ++door) {
            const uint16_t x = static_cast<uint16_t>(door->x);
            const uint16_t y = static_cast<uint16_t>(door->y);
            object(x, y) = NO_OBJECT;
            const bool trapped = generator->Chance(kTrapChance, kTrapChanceOf);
            const uint32_t trap = trapped ? static_cast<uint32_t>(generator->GetInt(0, 3)) : kNoTrap;
            AddDoor(x, y, id, NO_OBJECT, true, false, trapped, static_cast<ETrapType>(trap));
        }
    };
    placeDoors(eastWest, static_cast<uint16_t>(base + kDoorEastWest));
    placeDoors(northSouth, static_cast<uint16_t>(base + kDoorNorthSouth));

    // The outer frame, over whatever the grid holds there.
    for (int x = 1; x <= w - 2; ++x) {
        object(x, 0) = static_cast<uint16_t>(base + (!rock(x, 1) ? 1 : rock(x + 1, 1) ? 6 : 2));
        object(x, h - 1) = static_cast<uint16_t>(base + 1);
    }
    for (int y = 1; y <= h - 2; ++y) {
        object(0, y) = static_cast<uint16_t>(base + (!rock(1, y) ? 0 : !rock(1, y + 1) ? 2 : 6));
        object(w - 1, y) = static_cast<uint16_t>(base + 6);
    }
    object(0, 0) = static_cast<uint16_t>(base + (!rock(1, 1) ? 2 : 6));
    object(0, h - 1) = static_cast<uint16_t>(base + (!rock(1, h - 2) ? 5 : 6));
    object(w - 1, 0) = static_cast<uint16_t>(base + 3);
    object(w - 1, h - 1) = static_cast<uint16_t>(base + 4);
    // New walls and doors: the passability template is built again when next needed.
    m_WayTemplateValid = 0;
}
