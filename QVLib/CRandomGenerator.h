#pragma once

// Random number generators: the interface CRandomGeneratorBase and its three
// implementations. Their sequences are part of the save and map formats (level
// generators are seeded and replayed), so each follows its algorithm bit for bit.
// Objects are owned by their creator (the CRnd facade or a level generator).

#include <cstdint>

namespace qv {

class CRandomGeneratorBase {
public:
    virtual ~CRandomGeneratorBase() = default;
    virtual int32_t GetInt() = 0;
    virtual void Reset(int32_t seed) = 0;
    virtual int32_t GetState() = 0;

    // a + (r remainder (b - a + 1)); an empty range (b = a - 1) gives a.
    int32_t GetInt(int32_t a, int32_t b);
    uint32_t GetUInt();
    // a + (r mod (b - a)): a .. b - 1; b = a gives a.
    uint32_t GetUInt(uint32_t a, uint32_t b);
    // [0, 1) in steps of 2^-23.
    float GetFloat();
    float GetFloat(float a, float b);
    // (r remainder (b + 1)) <= a, both signed: a chance of a + 1 in b + 1.
    bool Chance(uint32_t a, uint32_t b);

    // The range and chance formulas on one result r, shared with CRnd.
    static int32_t RangeOf(int32_t r, int32_t a, int32_t b);
    static bool ChanceOf(int32_t r, uint32_t a, uint32_t b);
};

// Park-Miller style generator: state = (state * 40692 wrapped to 32 bits) remainder 2147483399.
class CSimpleRand : public CRandomGeneratorBase {
public:
    int32_t GetInt() override;
    void Reset(int32_t seed) override { m_State = seed; }
    int32_t GetState() override { return m_State; }
    using CRandomGeneratorBase::GetInt;

private:
    int32_t m_State = 0;
};

// The C library's rand(): one sequence shared by every object of the process.
class CStdRand : public CRandomGeneratorBase {
public:
    int32_t GetInt() override;
    void Reset(int32_t seed) override;
    int32_t GetState() override { return m_Seed; }
    using CRandomGeneratorBase::GetInt;

private:
    int32_t m_Seed = 0;
};

// Twister with the MT19937 constants but its own shifts; its output is not MT19937's.
class CMersenneTwister : public CRandomGeneratorBase {
public:
    static constexpr int kSize = 624;

    int32_t GetInt() override;
    // Fills the table from the seed; the index is kept.
    void Reset(int32_t seed) override;
    int32_t GetState() override { return static_cast<int32_t>(m_Table[0]); }
    using CRandomGeneratorBase::GetInt;
    void GenerateNumbers();

private:
    uint32_t m_Table[kSize] = {};
    int32_t m_Index = 0;
};

} // namespace qv
