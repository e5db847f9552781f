#include "world/CGameContext.h"

#include "world/CLoc.h"

namespace {
CGameContext* s_pContext = nullptr;
}

CGameContext* GameContext()
{
    return s_pContext;
}

void SetGameContext(CGameContext* context)
{
    s_pContext = context;
}

uint32_t CGameContext::GetLastVisitTimeDiff() const
{
    if (!m_pCurLoc)
        return 0;
    const uint64_t now = GetGameTimeInSeconds();
    const uint64_t left = m_pCurLoc->m_LastExitTime;
    if (left > now)
        return 0;
    const uint64_t diff = now - left;
    return diff > MaxVisitTimeDiff ? MaxVisitTimeDiff : static_cast<uint32_t>(diff);
}
