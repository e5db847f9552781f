#pragma once

// The process-wide random source the game rolls its dice with. It owns one
// generator, chosen with SetGenerator and seeded with Reset; without one,
// Rand gives 0 and Chance false.

#include <cstdint>

#include "QVLib/CRandomGenerator.h"

namespace qv {

class CRnd {
public:
    enum ERandomGenerator { SIMPLE = 0, STD = 1, MERSENNE_TWISTER = 2 };

    // Replaces the generator (unseeded); an unknown kind leaves none.
    static void SetGenerator(ERandomGenerator kind);
    static void Release();
    static void Reset(int32_t seed);
    // a .. b inclusive; an empty range (b = a - 1) gives a.
    static int32_t Rand(int32_t a, int32_t b);
    // A chance of a + 1 in b + 1.
    static bool Chance(uint32_t a, uint32_t b);

private:
    static CRandomGeneratorBase* m_DefaultGenerator;
};

} // namespace qv
