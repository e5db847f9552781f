/*
 * Stores and restores one world cell and finds where its location's run of cells starts. A cell
 * travels as three strings, a packed 31-byte block, the level once more, three strings and the
 * marker; the reader must follow the same order, since nothing in the stream names the fields. The
 * base searches compare UIDs in the world's own grid.
 */
#include "world/TWorldLocInfo.h"

#include "QVLib/Files.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <cstring>
#include <cwchar>

namespace {

// The fields are packed without padding, the last being 2 bytes at offset 29; some start at odd
// offsets, so they are copied bytewise.
const uint32_t BlockSize = 31;

void Put(unsigned char* block, uint32_t offset, const void* field, uint32_t n)
{
    std::memcpy(block + offset, field, n);
}

void Get(const unsigned char* block, uint32_t offset, void* field, uint32_t n)
{
    std::memcpy(field, block + offset, n);
}

} // namespace

void TWorldLocInfo::Serialize()
{
    SerializeString(m_Name, qv::CE_UTF16);
    SerializeString(m_FileName, qv::CE_UTF16);
    SerializeString(m_UID, qv::CE_UTF16);
    unsigned char block[BlockSize] = {};
    Put(block, 0, &m_Width, 2);
    Put(block, 2, &m_Height, 2);
    Put(block, 4, &m_X, 2);
    Put(block, 6, &m_Y, 2);
    Put(block, 8, &m_Terrain, 2);
    block[10] = m_RandomKind;
    block[11] = m_Spare1;
    block[12] = m_SiteMark;
    Put(block, 13, &m_Spare2, 2);
    Put(block, 15, &m_SiteLevels, 2);
    Put(block, 17, &m_SiteEntrance.x, 4);
    Put(block, 21, &m_SiteEntrance.y, 4);
    Put(block, 25, &m_Flags, 4);
    Put(block, 29, &m_Level, 2);
    SerializeAddress(block, BlockSize);
    SerializeAddress(&m_Level, 2);
    SerializeString(m_Spare3, qv::CE_UTF16);
    // The world part comes before the outer file here, unlike in the member order.
    SerializeString(m_WorldPart, qv::CE_UTF16);
    SerializeString(m_SiteOuterFile, qv::CE_UTF16);
    const uint32_t marker = (m_pLoc && (m_pLoc->m_Flags & (LF_VISITED | LF_DUNGEONSITE))) ? WORLD_LOC_MARKER : 0u;
    SerializeAddress(&marker, 4);
    qv::ISerializable::Serialize();
}

void TWorldLocInfo::Deserialize()
{
    DeserializeString(m_Name, qv::CE_UTF16);
    DeserializeString(m_FileName, qv::CE_UTF16);
    DeserializeString(m_UID, qv::CE_UTF16);
    unsigned char block[BlockSize] = {};
    if (GetBytesLeft() < BlockSize) {
        MarkShortRead();
    } else {
        DeserializeAddress(block, BlockSize);
        Get(block, 0, &m_Width, 2);
        Get(block, 2, &m_Height, 2);
        Get(block, 4, &m_X, 2);
        Get(block, 6, &m_Y, 2);
        Get(block, 8, &m_Terrain, 2);
        m_RandomKind = block[10];
        m_Spare1 = block[11];
        m_SiteMark = block[12];
        Get(block, 13, &m_Spare2, 2);
        Get(block, 15, &m_SiteLevels, 2);
        Get(block, 17, &m_SiteEntrance.x, 4);
        Get(block, 21, &m_SiteEntrance.y, 4);
        Get(block, 25, &m_Flags, 4);
    }
    // Read to move past the second copy of the level; the value is dropped.
    uint16_t secondLevel = 0;
    DeserializeAddress(&secondLevel, 2);
    // The stored levels are never used: locs.dat gives the levels.
    m_Level = 10;
    DeserializeString(m_Spare3, qv::CE_UTF16);
    DeserializeString(m_WorldPart, qv::CE_UTF16);
    DeserializeString(m_SiteOuterFile, qv::CE_UTF16);
    m_StoredMarker = 0;
    DeserializeAddress(&m_StoredMarker, 4);
    m_pLoc = nullptr;
    qv::ISerializable::Deserialize();
}

bool TWorldLocInfo::EqualUIDs(const TWorldLocInfo* other) const
{
    return qv::equals(m_UID, other->m_UID, false);
}

// Equal UIDs give false both ways, as a strict sort order needs.
bool TWorldLocInfo::CmpUIDs(const TWorldLocInfo* other) const
{
    return wcscasecmp(m_UID.c_str(), other->m_UID.c_str()) < 0;
}

// Walks left along row m_Y: with one UID in columns 4 to 6, a cell at 6 gives 4. If the grid holds
// another UID at this cell's own place, m_X comes back unchanged.
uint16_t TWorldLocInfo::GetBaseX(CWorld* world) const
{
    uint16_t x = m_X;
    if (!EqualUIDs(&world->m_Cells.At(x, m_Y)))
        return x;
    // Testing x > 0 first keeps x - 1 from wrapping to 65535.
    while (x > 0 && EqualUIDs(&world->m_Cells.At(static_cast<uint16_t>(x - 1), m_Y)))
        --x;
    return x;
}

// The same walk upwards in column m_X.
uint16_t TWorldLocInfo::GetBaseY(CWorld* world) const
{
    uint16_t y = m_Y;
    if (!EqualUIDs(&world->m_Cells.At(m_X, y)))
        return y;
    while (y > 0 && EqualUIDs(&world->m_Cells.At(m_X, static_cast<uint16_t>(y - 1))))
        --y;
    return y;
}
