#pragma once

// The world file made from its readable source: the header lines, a legend of
// world cells and a grid of legend characters, one per world cell. A fixed
// location's character covers the rectangle of cells its map spans; a '#' in a
// UID is replaced by a running number (from 1, row by row) so that one legend
// line can stand for many sea cells. The area levels come from Data/locs.dat as
// the game applies them. The content tool owns one for the whole run.
//
//   file big.world       name "..."      info 1 "..."      languages "en pl"
//   size 7 3             part worldpart0
//   cell C cressel random 0 "Cressel Downs"
//   cell O odrenholm map odrenholm.map "Odrenholm" city
//   cell 0 tower_0 tower "Vetchen Tower"            cell f delve site ""
//   grid  (then one row of exactly width characters per world row)
//
// Kinds: random TERRAIN NAME, map FILE NAME [city] [village] [underground],
// tower NAME (a generated tower floor), site NAME (the free cell a dungeon site
// is made in).

#include "world/tools/CSourceText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMapSource;
class CWorld;

class CWorldSource {
public:
    // Reads and checks the source against the location sources (by file name).
    CWorldSource(const std::string& path, const std::map<std::string, CMapSource*>& maps);
    ~CWorldSource();
    CWorldSource(const CWorldSource&) = delete;
    CWorldSource& operator=(const CWorldSource&) = delete;

    CWorld& World() { return *m_pWorld; }
    // Writes the world file to directory + its file name.
    void Write(const std::string& directory);

private:
    enum EKind { K_RANDOM, K_MAP, K_TOWER, K_SITE };
    struct TLegend {
        int m_Line = 0;
        std::string m_UID;
        EKind m_Kind = K_RANDOM;
        uint16_t m_Terrain = 0;
        std::string m_File;
        std::string m_Name;
        int32_t m_Flags = 0;
        unsigned m_Next = 1; // the next running number of a '#' UID
    };

    void ReadLine(const TSourceLine& line);
    void ReadCellLegend(const TSourceLine& line);
    void ReadGrid(const TSourceLine& line);
    void Build(const std::map<std::string, CMapSource*>& maps);
    void CheckMapArea(char key, const TLegend& legend, const std::map<std::string, CMapSource*>& maps) const;
    void CheckIsolatedCells() const;
    void CheckTowers() const;

    CSourceText m_Text;
    std::string m_FileName;
    std::string m_Name;
    std::string m_Info[4];
    std::string m_Languages;
    std::string m_Part = "worldpart0";
    uint16_t m_Width = 0, m_Height = 0;
    std::map<char, TLegend> m_Legend;
    std::vector<std::pair<int, std::string>> m_Rows;
    std::unique_ptr<CWorld> m_pWorld;
};
