/*
 * Reads a stored element count and checks it by dividing the bytes left, since multiplying count
 * by size could overflow.
 */
#include "creatures/StoredCount.h"

uint32_t CStoredCount::Read(qv::ISerializable& reader, uint32_t elementSize)
{
    if (GetBytesLeft() < 4) {
        MarkShortRead();
        return 0;
    }
    uint32_t count = 0;
    reader.DeserializeAddress(&count, 4);
    if (elementSize != 0 && count > GetBytesLeft() / elementSize) {
        MarkShortRead();
        return 0;
    }
    return count;
}
