#pragma once

// One effect of a location (type 0: a light whose value is its ARGB colour). A
// location holds at most one per type; location files and save games store each
// as a 20-byte record.

#include <cstdint>

#include "QVLib/Serialization.h"

enum ELocEffectType : uint32_t {
    LET_LIGHT = 0,
};

struct TLocEffect : public qv::ISerializable {
    TLocEffect() = default;
    TLocEffect(uint32_t type, uint32_t value) : m_Type(type), m_Value(value) {}
    ~TLocEffect() override = default;

    using qv::ISerializable::Serialize;
    // Type, value and 12 zero bytes; reading passes over the 12 bytes.
    void Deserialize() override;
    virtual void Serialize();

    uint32_t m_Type = 0;
    uint32_t m_Value = 0;
};
