#pragma once

// A growable array of bytes that can be saved: a 32-bit count, then the bytes.
// The position is a read cursor for the owner; the stream's own operations
// neither save nor move it. ISerializable is a virtual base, so records that
// derive from several saved classes share one.

#include "QVLib/Serialization.h"

#include <cstdint>
#include <vector>

namespace qv {

class IByteStream : public virtual ISerializable {
public:
    IByteStream() = default;
    ~IByteStream() override = default;

    void Deserialize() override;
    virtual void Serialize();
    using ISerializable::Serialize;

    uint32_t m_Position = 0;
    std::vector<unsigned char> m_Bytes;

protected:
    // Reads the count and that many bytes into m_Bytes. A stream too short for the count, or a
    // count beyond the data, marks a short read and leaves m_Bytes as it was.
    void DeserializeBytes();
};

} // namespace qv
