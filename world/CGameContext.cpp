#include "world/CGameContext.h"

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
