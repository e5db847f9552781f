/*
 * Holds one generator for the whole process and passes draws through the shared range and chance
 * formulas. SetGenerator must come before Reset, because a seed given without a generator is
 * dropped. Rand and Chance each take one number from the same sequence, so their order matters for
 * a replay.
 */
#include "QVLib/CRnd.h"

namespace qv {

CRandomGeneratorBase* CRnd::m_DefaultGenerator = nullptr;

void CRnd::SetGenerator(ERandomGenerator kind)
{
    Release();
    switch (kind) {
    case SIMPLE: m_DefaultGenerator = new CSimpleRand; break;
    case STD: m_DefaultGenerator = new CStdRand; break;
    case MERSENNE_TWISTER: m_DefaultGenerator = new CMersenneTwister; break;
    default: break;
    }
}

void CRnd::Release()
{
    delete m_DefaultGenerator;
    // Clearing the pointer makes a repeated Release do nothing and lets Rand and Chance see that
    // no generator is left.
    m_DefaultGenerator = nullptr;
}

void CRnd::Reset(int32_t seed)
{
    if (m_DefaultGenerator)
        m_DefaultGenerator->Reset(seed);
}

int32_t CRnd::Rand(int32_t a, int32_t b)
{
    if (!m_DefaultGenerator)
        return 0;
    return CRandomGeneratorBase::RangeOf(m_DefaultGenerator->GetInt(), a, b);
}

bool CRnd::Chance(uint32_t a, uint32_t b)
{
    if (!m_DefaultGenerator)
        return false;
    return CRandomGeneratorBase::ChanceOf(m_DefaultGenerator->GetInt(), a, b);
}

} // namespace qv
