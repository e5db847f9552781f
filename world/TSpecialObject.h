#pragma once

// The special object of one location cell: a portal or staircase, a creature
// generator, a road sign, a door, a gem transformation site or a trigger. The
// byte stream holds the kind's data. The location's special layer owns one per
// cell; location files and save games store it in the form of Serialize.

#include <cstdint>

#include "QVLib/IByteStream.h"
#include "QVLib/qvstring.h"

enum ESpecialObjectType : uint16_t {
    SOT_PORTAL = 1,
    SOT_GENERATOR = 2,
    SOT_SIGN = 3,
    SOT_DOOR = 4,
    SOT_GEMSITE = 5,
    SOT_TRIGGER = 6,
};

// Door parameter: key item type in the low 16 bits (0xFFFE none), state above.
enum EDoorParam : uint32_t {
    DOOR_KEY_MASK = 0xFFFFu,
    DOOR_CLOSED = 0x10000u,
    DOOR_LOCKED = 0x20000u,
    DOOR_TRAPPED = 0x40000u,
    DOOR_EXAMINED = 0x80000u,
};

struct TSpecialObject : public qv::IByteStream {
    TSpecialObject() = default;
    ~TSpecialObject() override = default;

    using qv::IByteStream::Serialize;
    // 16 bytes: present, filler, type, value, 2 fillers, param, data count; then the data.
    void Serialize() override;
    // A data count beyond the stream marks a short read and leaves the data empty.
    void Deserialize() override;

    // Texts in the data: 4 bytes per character, the UTF-16 unit in the first half.
    void SetText(const qvstring& text);
    qvstring GetText() const;

    uint8_t m_Present = 0;
    uint16_t m_Type = 0;
    uint16_t m_Value = 0; // object type shown
    uint32_t m_Param = 0;
};
