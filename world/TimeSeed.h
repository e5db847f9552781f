#pragma once

// The seed of the level generators that start from the clock (tower floors, levels of dungeon
// sites, preloaded random dungeons): the current time in seconds. Tests fix it here, so that a
// level made through these callers is the same on every run.

#include <cstdint>

// time(nullptr), or the fixed seed while one is set.
uint32_t GetTimeSeed();
// With fixed true every later GetTimeSeed gives seed; with false the clock again.
void FixTimeSeed(bool fixed, uint32_t seed);
