#pragma once

// One location file made from its readable source: the header lines, a legend
// and a grid for the terrain and the object layer, and one line for each item
// stack, special object and creature. The source is checked against the game-data
// tables of the installed context while it is read, and the location is built
// through the location's own operations; portals are checked once the world is
// known. The content tool owns one per source for the whole run.
//
//   file odrenholm.map          name "Odrenholm"       size 40 15
//   base 9                      open-air
//   terrain ~ 21                object = 59            object . none
//   terrain-grid  (then one row of exactly width characters per map row)
//   object-grid   (the same for objects)
//   item X Y TYPE [COUNT] [known] [blessed] [cursed] [identified] [makes TYPE]
//                                        (a mould, and only a mould, names the item it makes)
//   portal X Y OBJECT TARGET [TX TY]     (without TX TY: a random free cell)
//   sign X Y STRING_ID                   door X Y [key ITEM] [locked]
//   gemsite X Y                          trigger X Y SCRIPT
//   npc X Y TYPE SCRIPT                  monster X Y TYPE [hostile]
//
// Signs, doors and gem sites show the object of their cell; a portal's cell holds
// no object; a trigger shows object 0 as the editor writes it.

#include "world/tools/CSourceText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CLoc;
class CWorld;

class CMapSource {
public:
    explicit CMapSource(const std::string& path);
    ~CMapSource();
    CMapSource(const CMapSource&) = delete;
    CMapSource& operator=(const CMapSource&) = delete;

    const std::string& FileName() const { return m_FileName; }
    const std::string& Path() const { return m_Text.Path(); }
    CLoc& Loc() { return *m_pLoc; }

    // Every portal's target exists: a location file of the world, a UID of the
    // world, a tower floor of the world or "DungeonSite"; a staircase into a map
    // with a given cell finds the matching staircase there.
    void CheckPortals(CWorld& world, const std::map<std::string, CMapSource*>& maps) const;
    // Writes the location to directory + file name.
    void Write(const std::string& directory);

private:
    struct TPortal {
        int m_Line = 0;
        uint16_t m_X = 0, m_Y = 0;
        uint16_t m_Object = 0;
        std::string m_Target;
        bool m_Random = true;
        uint16_t m_TargetX = 0, m_TargetY = 0;
    };

    void ReadLine(const TSourceLine& line);
    void ReadGrid(const TSourceLine& line, bool objects);
    void Build();
    void BuildEntry(const TSourceLine& line);
    // An item stack: "item X Y TYPE [COUNT] [known] [blessed] [cursed] [identified] [makes TYPE]".
    void BuildItem(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object);
    // A portal: "portal X Y OBJECT TARGET [TX TY]", kept for the check of its target.
    void BuildPortal(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object);
    // A road sign: "sign X Y STRING".
    void BuildSign(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object);
    // A door: "door X Y [key ITEM] [locked]".
    void BuildDoor(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object);
    // A gem site: "gemsite X Y".
    void BuildGemSite(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object);
    // A trigger: "trigger X Y SCRIPT".
    void BuildTrigger(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object);
    // An NPC ("npc X Y TYPE NAME") or a monster ("monster X Y TYPE [hostile]").
    void BuildCreature(const TSourceLine& line, uint16_t x, uint16_t y, uint16_t object);
    // The first two values after the keyword as a cell of the map.
    void ReadCell(const TSourceLine& line, uint16_t& x, uint16_t& y) const;
    void NeedFreeSpecial(const TSourceLine& line, uint16_t x, uint16_t y) const;
    bool IsPassableObject(uint16_t object) const;
    void NeedOpenCell(const TSourceLine& line, uint16_t x, uint16_t y) const;

    CSourceText m_Text;
    std::string m_FileName;
    std::string m_Name;
    uint16_t m_Width = 0, m_Height = 0, m_Base = 0;
    bool m_HasSize = false, m_HasBase = false, m_OpenAir = false;
    std::map<char, uint16_t> m_TerrainLegend, m_ObjectLegend;
    // Grid rows by map row, each with the source line it came from.
    std::vector<std::pair<int, std::string>> m_TerrainRows, m_ObjectRows;
    std::vector<const TSourceLine*> m_Entries;
    std::vector<TPortal> m_Portals;
    std::unique_ptr<CLoc> m_pLoc;
};
