#include "world/CGameContext.h"

#include "QVLib/CException.h"
#include "game/base/CStringResource.h"

namespace {
CGameContext* s_pContext = nullptr;

constexpr uint16_t LastSkillID = 27;
}

CGameContext* GameContext()
{
    return s_pContext;
}

void SetGameContext(CGameContext* context)
{
    s_pContext = context;
}

std::wstring CGameContext::GetSkillName(uint16_t id, bool scriptLanguage) const
{
    if (id > LastSkillID || (scriptLanguage && id == 0))
        throw qv::CException(qv::strf(L"Invalid Skill ID (%i)", static_cast<int>(id)), __LINE__, L"Game",
                             L"GetSkillName", true);
    if (scriptLanguage)
        return id <= m_ScriptSkillNames.size() ? m_ScriptSkillNames[id - 1u] : std::wstring();
    if (!m_pStrings)
        return std::wstring();
    return m_pStrings->GetString(m_pStrings->GetIntID(L"STR_OTHER_SKILL_SIDEARMS") + id - 1);
}
