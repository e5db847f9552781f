/*
 * Fills and clears the one special object a map cell can hold, and answers two small map
 * questions: whether two portal types pair up, and where a given object lies near a cell. Portals
 * and signs pass through the general text-carrying writer, while generators and doors pack their
 * extra data as raw bytes. Writing to a cell replaces what it held without asking, so callers
 * check for an occupant first if it matters.
 */
#include "world/CLoc.h"

#include <cstring>

bool IsMatchingPortalTypes(uint16_t a, uint16_t b)
{
    const auto down = [](uint16_t t) { return t == 18 || t == 35; };
    const auto up = [](uint16_t t) { return t == 19 || t == 36; };
    // The order of the two does not matter: 18 with 36 matches either way round, 18 with 35 does
    // not.
    return (down(a) && up(b)) || (up(a) && down(b));
}

TSpecialObject CLoc::GetDummySpecialObject()
{
    return TSpecialObject();
}

void CLoc::RemoveSpecialObject(uint16_t x, uint16_t y)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    // Type, value and param keep their old contents, so test this flag before reading them.
    special.m_Present = 0;
    special.m_Bytes.clear();
    special.m_Position = 0;
}

void CLoc::AddSpecialObject(uint16_t x, uint16_t y, uint16_t kind, uint16_t value, const qvstring& text,
                            uint32_t param)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    special.m_Present = 1;
    special.m_Type = kind;
    special.m_Value = value;
    special.m_Param = param;
    special.SetText(text);
    special.m_Position = 0;
}

void CLoc::AddPortal(uint16_t value, uint16_t x, uint16_t y, const qvstring& text, uint32_t param)
{
    uint16_t& object = m_ObjectMap.At(x, y);
    AddSpecialObject(x, y, SOT_PORTAL, value, text, param);
    // A portal cell keeps no ordinary object; whatever stood there is lost.
    object = NO_OBJECT;
}

void CLoc::AddGenerator(uint16_t x, uint16_t y, EGeneratorType kind, uint16_t monsterType, uint16_t minimum,
                        uint16_t maximum)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    special.m_Present = 1;
    special.m_Type = SOT_GENERATOR;
    special.m_Value = kind == GT_FIRECAMP ? 99 : 0;
    special.m_Param = 0;
    const uint32_t kindValue = kind;
    // Layout in native byte order: kind in bytes 0-3, monster type in 4-5, minimum in 6-7, maximum
    // in 8-9.
    special.m_Bytes.assign(10, 0);
    std::memcpy(&special.m_Bytes[0], &kindValue, 4);
    std::memcpy(&special.m_Bytes[4], &monsterType, 2);
    std::memcpy(&special.m_Bytes[6], &minimum, 2);
    std::memcpy(&special.m_Bytes[8], &maximum, 2);
    special.m_Position = 0;
}

void CLoc::AddRoadSign(uint16_t x, uint16_t y, uint16_t value, const qvstring& text)
{
    AddSpecialObject(x, y, SOT_SIGN, value, text, 0);
}

void CLoc::AddDoor(uint16_t x, uint16_t y, uint16_t value, uint16_t key, bool closed, bool locked, bool trapped,
                   ETrapType trap)
{
    TSpecialObject& special = m_SpecialMap.At(x, y);
    special.m_Present = 1;
    special.m_Type = SOT_DOOR;
    special.m_Value = value;
    // The key shares this word with the flags, so its bits must not overlap theirs.
    special.m_Param = (closed ? DOOR_CLOSED : 0u) | (locked ? DOOR_LOCKED : 0u) | (trapped ? DOOR_TRAPPED : 0u) | key;
    special.m_Bytes.clear();
    if (trapped) {
        const uint32_t kind = trap;
        special.m_Bytes.assign(5, 0);
        std::memcpy(&special.m_Bytes[0], &kind, 4);
        special.m_Bytes[4] = 1;
    }
    special.m_Position = 0;
}

void CLoc::FindObjHeading(uint16_t object, EHeading& heading, uint16_t x, uint16_t y, bool includeOwnCell)
{
    heading = HEAD_NONE;
    const qv::CPoint centre(x, y);
    for (uint8_t code = includeOwnCell ? 0 : 1; code <= 8; ++code) {
        const qv::CPoint cell = centre.GetNeighbor(code);
        // Tested while still signed: cast first, -1 would become 65535.
        if (cell.x < 0 || cell.y < 0 || cell.x >= m_Width || cell.y >= m_Height)
            continue;
        // The lowest matching code wins, so code 3 gives heading 2.
        if (m_ObjectMap.At(static_cast<uint16_t>(cell.x), static_cast<uint16_t>(cell.y)) == object) {
            // The own cell has no heading of its own; it reads as the first one.
            heading = static_cast<EHeading>(code == 0 ? 0 : code - 1);
            return;
        }
    }
}
