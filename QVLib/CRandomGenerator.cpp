/*
 * Turns the raw 32-bit results of a generator into ranges, chances and floats. The derived classes
 * supply the numbers and the seed handling, and a base helper that draws takes exactly one number
 * per call, so the count and order of calls decide what a replayed seed gives. Generator products
 * and range sums are formed in unsigned arithmetic, because signed overflow would be undefined.
 */
#include "QVLib/CRandomGenerator.h"

#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// Truncating signed remainder without the two undefined cases (divisor 0, INT_MIN % -1).
int32_t Remainder(int32_t r, int32_t m)
{
    if (m == 0 || m == -1)
        return 0;
    return r % m;
}

int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// Arithmetic right shift of the word taken as signed.
uint32_t Sar(uint32_t x, unsigned k)
{
    // The complement lets zeros shift in, and complementing back turns them into copies of the
    // sign bit: 0x80000000 shifted by 7 gives 0xFF000000.
    return (x & 0x80000000u) ? ~(~x >> k) : x >> k;
}

} // namespace

int32_t CRandomGeneratorBase::RangeOf(int32_t r, int32_t a, int32_t b)
{
    // For 1 .. 6 the span is 6, so r = 17 leaves 5 and gives 6. The span also wraps to 0 for the
    // full 32-bit range, which then gives a.
    const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u);
    if (span == 0)
        return a;
    return WrapAdd(a, Remainder(r, span));
}

bool CRandomGeneratorBase::ChanceOf(int32_t r, uint32_t a, uint32_t b)
{
    // With a = 0 and b = 3 the divisor is 4: r = 8 leaves 0 and hits, r = 9 leaves 1 and misses.
    const int32_t m = static_cast<int32_t>(b + 1u);
    // b = 4294967295 would divide by zero: the whole result range counts.
    const int32_t rem = m == 0 ? r : Remainder(r, m);
    return rem <= static_cast<int32_t>(a);
}

int32_t CRandomGeneratorBase::GetInt(int32_t a, int32_t b) { return RangeOf(GetInt(), a, b); }

uint32_t CRandomGeneratorBase::GetUInt() { return static_cast<uint32_t>(GetInt()); }

uint32_t CRandomGeneratorBase::GetUInt(uint32_t a, uint32_t b)
{
    const uint32_t r = static_cast<uint32_t>(GetInt());
    const uint32_t span = b - a;
    if (span == 0)
        return a;
    return a + r % span;
}

float CRandomGeneratorBase::GetFloat()
{
    // The exponent of 1.0f with 23 random mantissa bits makes a float in [1, 2), from which 1 is
    // taken. Low bits 0x400000 make 1.5, so the result is 0.5.
    const uint32_t bits = 0x3F800000u | (static_cast<uint32_t>(GetInt()) & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

float CRandomGeneratorBase::GetFloat(float a, float b) { return a + (b - a) * GetFloat(); }

bool CRandomGeneratorBase::Chance(uint32_t a, uint32_t b) { return ChanceOf(GetInt(), a, b); }

int32_t CSimpleRand::GetInt()
{
    const int32_t p = static_cast<int32_t>(static_cast<uint32_t>(m_State) * 40692u);
    m_State = p % 2147483399;
    return m_State;
}

int32_t CStdRand::GetInt() { return std::rand(); }

void CStdRand::Reset(int32_t seed)
{
    m_Seed = seed;
    std::srand(static_cast<unsigned>(seed));
}

void CMersenneTwister::Reset(int32_t seed)
{
    m_Table[0] = static_cast<uint32_t>(seed);
    for (uint32_t i = 1; i < kSize; ++i) {
        const uint32_t prev = m_Table[i - 1];
        // The left shift belongs to this sequence; MT19937's right shift here would change every
        // replayed level.
        m_Table[i] = 1812433253u * (prev ^ (prev << 30)) + i;
    }
}

void CMersenneTwister::GenerateNumbers()
{
    // The table is renewed in place and in ascending order: from i = 227 on, the entry 397 ahead
    // wraps round to one already renewed in this pass.
    for (int i = 0; i < kSize; ++i) {
        const uint32_t y = (m_Table[(i + 1) % kSize] & 0xFFFFFFFEu) | (m_Table[i] & 1u);
        m_Table[i] = m_Table[(i + 397) % kSize] ^ (y << 1);
        if (y & 1u)
            m_Table[i] ^= 0x9908B0DFu;
    }
}

int32_t CMersenneTwister::GetInt()
{
    // A new pass runs once per 624 draws, when the index is back at 0. After a Reset at another
    // index, draws continue from there with the seeded entries until it wraps.
    if (m_Index == 0)
        GenerateNumbers();
    uint32_t y = m_Table[m_Index];
    m_Index = (m_Index + 1) % kSize;
    y ^= y << 1;
    y ^= Sar(y, 7) & 0x9D2C5680u;
    y ^= Sar(y, 15) & 0xEFC60000u;
    y ^= Sar(y, 18);
    return static_cast<int32_t>(y);
}

} // namespace qv
