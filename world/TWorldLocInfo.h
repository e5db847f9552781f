#pragma once

// One cell of the world map: the location that covers it (its file, or how a
// random one is generated there), its UID, size, area level and flags. A
// location larger than one world cell is described by every cell of its area,
// all with the same UID and the same location object. The world's grid owns the
// records; the location objects they point to are owned by the world.

#include "QVLib/CPoint.h"
#include "QVLib/Serialization.h"
#include "QVLib/qvstring.h"

#include <cstdint>

class CLoc;
class CWorld;

// The marker a stored world cell carries when a save game holds its location.
constexpr uint32_t WORLD_LOC_MARKER = 0xDEADDEADu;

// World-cell flags.
enum EWorldLocFlags : int32_t {
    WLF_DEFAULT = 0x1,
    WLF_UNDERGROUND = 0x2,
    WLF_VILLAGE = 0x4,
    WLF_CITY = 0x8,
};

struct TWorldLocInfo : public qv::ISerializable {
    TWorldLocInfo() = default;
    TWorldLocInfo(const TWorldLocInfo&) = default;
    TWorldLocInfo& operator=(const TWorldLocInfo&) = default;
    ~TWorldLocInfo() override = default;

    using qv::ISerializable::Serialize;
    // Reads the stored cell: both stored levels are replaced by 10 and the
    // location marker goes to m_StoredMarker; m_pLoc is always left null.
    void Deserialize() override;
    // Writes the marker WORLD_LOC_MARKER when the cell has a location that was
    // visited or is a dungeon-site level (flags 0x1 or 0x4), else 0.
    virtual void Serialize();

    bool EqualUIDs(const TWorldLocInfo* other) const;
    // This UID sorts before the other's (case ignored).
    bool CmpUIDs(const TWorldLocInfo* other) const;
    bool IsRandom() const { return m_RandomKind == 1; }
    // First x (y) of the run of world cells with this UID that ends at this cell.
    uint16_t GetBaseX(CWorld* world) const;
    uint16_t GetBaseY(CWorld* world) const;

    qvstring m_Name;
    qvstring m_FileName;
    qvstring m_UID;
    // Owned by the world, shared by every cell of the location's area.
    CLoc* m_pLoc = nullptr;
    uint16_t m_Width = 0;
    uint16_t m_Height = 0;
    uint16_t m_X = 0;
    uint16_t m_Y = 0;
    uint16_t m_Terrain = 0;
    uint8_t m_RandomKind = 0;
    uint8_t m_Spare1 = 0;
    uint8_t m_SiteMark = 0;
    uint16_t m_Spare2 = 0;
    uint16_t m_SiteLevels = 0;
    qv::CPoint m_SiteEntrance;
    int32_t m_Flags = 0;
    uint16_t m_Level = 10;
    qvstring m_Spare3;
    qvstring m_SiteOuterFile;
    qvstring m_WorldPart;
    // The location marker read with the cell (0 or WORLD_LOC_MARKER in files the
    // game writes); the save-game loader reads it, the world file ignores it.
    uint32_t m_StoredMarker = 0;
};
