/*
 * Copies the two fields to and from the first 8 bytes of a fixed record, at the same offsets both
 * ways.
 */
#include "world/TLocEffect.h"

#include <cstring>

namespace {

const uint32_t RecordSize = 20;

} // namespace

void TLocEffect::Serialize()
{
    unsigned char record[RecordSize] = {};
    std::memcpy(record, &m_Type, 4);
    std::memcpy(record + 4, &m_Value, 4);
    Reserve(RecordSize);
    SerializeAddress(record, RecordSize);
    qv::ISerializable::Serialize();
}

void TLocEffect::Deserialize()
{
    unsigned char record[RecordSize] = {};
    // With fewer than 20 bytes left, both fields keep their former values.
    if (GetBytesLeft() < RecordSize) {
        MarkShortRead();
    } else {
        DeserializeAddress(record, RecordSize);
        std::memcpy(&m_Type, record, 4);
        std::memcpy(&m_Value, record + 4, 4);
    }
    qv::ISerializable::Deserialize();
}
