#pragma once

// The world map: a grid of world cells (TWorldLocInfo) and every location object
// hanging in it. CWorld owns the locations; each is deleted once, whatever the
// number of cells that point to it. The game keeps one world while it runs; the
// world file ("WORLD", three version bytes, the world stream) is read by Load and
// written by Save, and the same stream is the world's part of a save game.

#include "QVLib/Map2D"
#include "QVLib/qvstring.h"
#include "world/TWorldLocInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv {
class CIniFile;
class CSize;
}

// What FindLoc compares: the name, the file name or (any other value) the UID.
enum EFindLocType : int {
    FLT_NAME = 0,
    FLT_UID = 1,
    FLT_FILENAME = 2,
};

// Where the hero comes from when he enters a location.
struct TPrevLocInfo {
    qvstring m_Target;     // the text a way back leads to
    CLoc* m_pLoc = nullptr; // the location being left, or null
    uint16_t m_X = 0;
    uint16_t m_Y = 0;
};

struct TWorldInfo : public qv::ISerializable {
    TWorldInfo() = default;
    TWorldInfo(const TWorldInfo& other);
    TWorldInfo& operator=(const TWorldInfo&) = delete;
    ~TWorldInfo() override = default;

    using qv::ISerializable::Serialize;
    // Reads the world stream. A cell count the stream cannot hold, or a stream
    // that ends early, throws qv::CFileException kind 5.
    void Deserialize() override;
    virtual void Serialize();

    qvstring m_Name;
    qvstring m_Info1;
    qvstring m_Info2;
    qvstring m_Info3;
    qvstring m_Info4;
    uint16_t m_Width = 1;
    uint16_t m_Height = 1;
    uint8_t m_Bytes[5] = {0, 0, 0, 0, 0};
    // Always m_Width x m_Height cells.
    qv::CMap<TWorldLocInfo> m_Cells;
    qvstring m_Languages;
};

class CWorld : public TWorldInfo {
public:
    CWorld();
    ~CWorld() override;
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    static constexpr const char STR_SAVEHDR[] = "WORLD";

    // The default world of 4 x 4 reset cells; locations in the grid are deleted.
    void Reset();
    // Keeps every cell that still fits at its place and resets the new ones.
    // Locations left without a cell are deleted; the others keep their cell.
    void Resize(uint16_t width, uint16_t height);
    TWorldInfo GetHeader() const;
    // The test world of the location editor and of single-location play: one
    // 40 x 30 location read from "Data/Locations/" + fileName over 2 x 2 cells,
    // or without a file name a generated meadow recorded as "New Location.map".
    // A location larger than 40 x 30 is refused (qv::CException naming the file,
    // its size and the largest that fits). On any error the world is left as it was.
    void QuickOne(const qvstring& fileName);
    // Reads a world file ("Data/" + name unless fullPath). On any error the
    // world is left as it was.
    void Load(const qvstring& name, bool fullPath);
    // Writes the world file; the old file at the path survives a failed write.
    void Save(const qvstring& path, bool unused);

    void Deserialize() override;
    void Serialize() override;

    static qvstring GetDefaultUID(uint16_t x, uint16_t y);
    void ResetLoc(uint16_t x, uint16_t y);

    bool FindLoc(const qvstring& text, qv::CPoint& out, EFindLocType kind);
    bool FindLoc(const qvstring& text, TWorldLocInfo& out, EFindLocType kind);
    // Readying and entering (CWorldReady.cpp). The text names the world cell: ending in ".map"
    // (case ignored) a file name, otherwise a UID; empty: world cell (x, y). The cell's location is
    // created and preloaded when it has none, then entered with CLoc::Enter(targetX, targetY,
    // mode, ...); its answer is returned. A text that names no cell throws qv::CException
    // "Location not found: " + text before anything changes. Mode 3 (the step (targetX, targetY) of
    // the hero over the current location's edge into world cell (x, y)) gives false and changes
    // nothing for a step of (0, 0), without a current location, beyond the world's border, and
    // (with the bump message) into a tower or dungeon-site cell.
    bool ReadyLoc(const qvstring& text, uint16_t x, uint16_t y, uint16_t targetX, uint16_t targetY, uint8_t mode);
    // Enters the location with the UID at (x, y), or at a random cell when x or y is 0xFFFF.
    void Enter(const qvstring& uid, bool& result, uint16_t x, uint16_t y);
    // Creates and preloads the location of world cell (x, y) into loc when loc is null.
    void EnsureLoc(uint16_t x, uint16_t y, CLoc*& loc);

    // Appends a pointer to every cell, row by row.
    void EnumLocations(std::vector<TWorldLocInfo*>& out);

    // Installs the location names of the file at path and the levels of "Data/locs.dat".
    void LoadLocNames(const std::wstring& path);
    static void LoadWorldPartsNames(std::map<std::wstring, std::wstring>& names, qv::CIniFile& file);
    // Applies the text of a level file to the cells; lines it cannot use are
    // skipped with a console warning.
    void ApplyLevels(const std::string& text);

    // A random dungeon site of levels levels, each size.width x size.height cells (multiples of
    // 20 x 15), with its first level made now and a staircase down on the cell entrance of the
    // location whose file name is outerFile (CWorldSites.cpp). The site takes the first area of
    // free world cells (terrain 0xFFFF) in reading order; without one the world grows by the
    // site's height and the first new row becomes free filler. Each site is named
    // "DungeonSite<k>" (UID and file name), k one above the largest k in the world. Every error
    // is a qv::CException, and a failed call leaves the world as it was.
    void CreateDungeonSite(const qv::CSize& size, unsigned short levels, const std::wstring& outerFile,
                           const qv::CPoint& entrance);
    // The number k of the next site: one above the largest in the cells' file names and UIDs.
    uint32_t NextSiteNumber() const;

private:
    // Deletes every distinct location of the grid and clears the pointers.
    void DeleteLocations();
    bool MatchCell(const TWorldLocInfo& cell, const qvstring& text, EFindLocType kind) const;
    bool EdgeStepAllowed(uint16_t x, uint16_t y, uint16_t dx, uint16_t dy, const CLoc* current) const;
};
