#pragma once

// The hero's kill record of one monster type; the game keeps one per type, in type order, and the
// statistics window reads them.

#include <cstdint>

struct TStatEntry {
    uint16_t m_Kills = 0;
    uint8_t m_Person = 0; // non-zero: an NPC type
};
