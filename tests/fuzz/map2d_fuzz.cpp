// Reads arbitrary bytes as a sequence of map images of the plain cell types.
// Bad sizes and truncated images must end in the library's exceptions, never
// in a crash, an out-of-bounds read or a huge allocation.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QVLib/Map2D"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qv::ISerializable::Start();
    unsigned char* buffer = new unsigned char[size ? size : 1];
    if (size)
        std::memcpy(buffer, data, size);
    qv::ISerializable::SetStream(buffer, static_cast<uint32_t>(size));
    qv::CMap<unsigned short> terrain;
    qv::CMap<unsigned char> explored;
    qv::CMap<bool> mask;
    try {
        terrain.Deserialize();
        explored.Deserialize();
        mask.Deserialize();
        // Every cell inside the reported size is reachable.
        volatile unsigned sum = 0;
        for (uint16_t y = 0; y < mask.m_Height; ++y)
            for (uint16_t x = 0; x < mask.m_Width; ++x)
                sum = sum + mask.At(x, y) + explored.At(x % explored.m_Width, y % explored.m_Height);
    } catch (const qv::CException&) {
    }
    qv::ISerializable::End();
    return 0;
}
