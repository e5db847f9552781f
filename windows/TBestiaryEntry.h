#pragma once

// What the hero knows of one monster type beyond his kills: a knowledge level and five further
// bytes that nothing reads yet. The game keeps one per type, in type order, zeroed when the
// tables are loaded; the bestiary reads the level.

#include <cstdint>

struct TBestiaryEntry {
    uint16_t m_Level = 0;
    uint8_t m_Extra[5] = {};
};
