/*
 * A shared flag picks clock or fixed seed; clock calls within one second agree.
 */
#include "world/TimeSeed.h"

#include <ctime>

namespace {

bool s_Fixed = false;
uint32_t s_Seed = 0;

} // namespace

uint32_t GetTimeSeed()
{
    return s_Fixed ? s_Seed : static_cast<uint32_t>(std::time(nullptr));
}

void FixTimeSeed(bool fixed, uint32_t seed)
{
    s_Fixed = fixed;
    s_Seed = seed;
}
