/*
 * Saves a byte array as a 32-bit count and its bytes, followed by the ISerializable part, and
 * reads them back in the same order.
 */
#include "QVLib/IByteStream.h"

namespace qv {

void IByteStream::Serialize()
{
    const uint32_t n = static_cast<uint32_t>(m_Bytes.size());
    Reserve(n + 4);
    SerializeAddress(&n, 4);
    if (n)
        SerializeAddress(m_Bytes.data(), n);
    ISerializable::Serialize();
}

void IByteStream::Deserialize()
{
    DeserializeBytes();
    ISerializable::Deserialize();
}

void IByteStream::DeserializeBytes()
{
    uint32_t n = 0;
    if (GetBytesLeft() < 4) {
        MarkShortRead();
        return;
    }
    DeserializeAddress(&n, 4);
    // Checked before resizing, so a bad count costs no memory.
    if (n > GetBytesLeft()) {
        MarkShortRead();
        return;
    }
    m_Bytes.resize(n);
    if (n)
        DeserializeAddress(m_Bytes.data(), n);
}

} // namespace qv
