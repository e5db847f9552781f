/*
 * Moves a cell's special object through a packed 12-byte block followed by the byte stream's own
 * data, and packs texts into that data. Both directions must use the same offsets.
 */
#include "world/TSpecialObject.h"

#include <cstring>

namespace {

const uint32_t BlockSize = 12;

} // namespace

void TSpecialObject::Serialize()
{
    // Zeroed first, so the filler bytes 1, 6 and 7 go out as zero.
    unsigned char block[BlockSize] = {};
    block[0] = m_Present;
    std::memcpy(block + 2, &m_Type, 2);
    std::memcpy(block + 4, &m_Value, 2);
    std::memcpy(block + 8, &m_Param, 4);
    Reserve(BlockSize);
    SerializeAddress(block, BlockSize);
    qv::IByteStream::Serialize();
}

void TSpecialObject::Deserialize()
{
    unsigned char block[BlockSize] = {};
    if (GetBytesLeft() < BlockSize) {
        MarkShortRead();
    } else {
        DeserializeAddress(block, BlockSize);
        m_Present = block[0];
        std::memcpy(&m_Type, block + 2, 2);
        std::memcpy(&m_Value, block + 4, 2);
        std::memcpy(&m_Param, block + 8, 4);
    }
    // A special object read short is left without a text, where a bare byte stream keeps its bytes.
    m_Bytes.clear();
    DeserializeBytes();
    qv::ISerializable::Deserialize();
    m_Position = 0;
}

// The units lie packed at the front and the second half stays zero: "AB" becomes 41 00 42 00 and
// four zero bytes. Characters above 0xFFFF become 0.
void TSpecialObject::SetText(const qvstring& text)
{
    const size_t n = text.size();
    m_Bytes.assign(4 * n, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        const uint32_t unit = c > 0xFFFFu ? 0u : c;
        m_Bytes[2 * i] = static_cast<unsigned char>(unit & 0xFFu);
        m_Bytes[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
}

qvstring TSpecialObject::GetText() const
{
    // Four bytes count as one character, though the units are read two bytes apart.
    const size_t n = m_Bytes.size() / 4;
    qvstring text;
    text.reserve(n);
    for (size_t i = 0; i < n; ++i)
        text += static_cast<qvchar>(m_Bytes[2 * i] | (m_Bytes[2 * i + 1] << 8));
    return text;
}
