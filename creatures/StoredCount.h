#pragma once

// Reading the element count that opens a stored list. A save that names more elements than its
// remaining bytes can hold is damaged; such a count is refused before anything is allocated.

#include "QVLib/Serialization.h"

#include <cstdint>

class CStoredCount : public qv::ISerializable {
public:
    CStoredCount() = delete;

    // Reads a u32 count of elements that take elementSize bytes each in the stream. A count that
    // is missing, or larger than the bytes left can hold, is recorded as a short read of the stream
    // and gives 0.
    static uint32_t Read(qv::ISerializable& reader, uint32_t elementSize);
};
