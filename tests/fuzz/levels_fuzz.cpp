// The level file "locs.dat" on arbitrary text: CWorld::ApplyLevels over a world whose size the
// first two bytes give (1 to 64 cells each way). Lines it cannot use are skipped with a warning;
// no line may write a cell outside the world.

#include "QVLib/qvstring.h"
#include "world/CWorld.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        std::wcout.rdbuf(nullptr);
        return true;
    }();
    (void)ready;
    if (size < 2 || size > (1u << 16))
        return 0;
    const uint16_t width = static_cast<uint16_t>(data[0] % 64 + 1);
    const uint16_t height = static_cast<uint16_t>(data[1] % 64 + 1);
    CWorld world;
    world.Resize(width, height);
    world.ApplyLevels(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    if (world.m_Width != width || world.m_Height != height)
        __builtin_trap();
    return 0;
}
