/*
 * Keeps the one pointer to the installed context and answers what can be worked out from its
 * fields: elapsed time, skill names and the yes key. The battle methods here are defaults that
 * throw unless a derived class overrides them.
 */
#include "world/CGameContext.h"

#include "QVLib/CException.h"
#include "creatures/CHero.h"
#include "game/base/CStringResource.h"
#include "world/CLoc.h"

#include <cwctype>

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
    // Tested before the unsigned subtraction, which would wrap to a huge value for an exit time
    // after the clock.
    if (left > now)
        return 0;
    const uint64_t diff = now - left;
    // Clamped while still 64 bits wide: a difference of 5000000000 gives 3732480000, where a bare
    // cast would give 705032704.
    return diff > MaxVisitTimeDiff ? MaxVisitTimeDiff : static_cast<uint32_t>(diff);
}

namespace {
[[noreturn]] void NoBattles(const wchar_t* function)
{
    throw qv::CException(L"No battles in this game", __LINE__, L"Game", function, true);
}
} // namespace

bool CGameContext::IsNpcAlive(const std::wstring&, const std::wstring&) const
{
    NoBattles(L"IsNpcAlive");
}

void CGameContext::Battle(const std::wstring&, const std::wstring&, const std::wstring&)
{
    NoBattles(L"Battle");
}

std::wstring CGameContext::GetBattleWinner(const std::wstring&) const
{
    NoBattles(L"GetBattleWinner");
}

std::wstring CGameContext::GetSkillName(uint16_t id, bool scriptLanguage) const
{
    // Id 0 throws in both modes, so id - 1 below cannot go under the first entry.
    if (id == 0 || id > LastNamedSkill)
        throw qv::CException(qv::strf(L"Invalid Skill ID (%i)", static_cast<int>(id)), __LINE__, L"Game",
                             L"GetSkillName", true);
    if (scriptLanguage)
        return id <= m_ScriptSkillNames.size() ? m_ScriptSkillNames[id - 1u] : std::wstring();
    if (!m_pStrings)
        return std::wstring();
    return m_pStrings->GetString(m_pStrings->GetIntID(L"STR_OTHER_SKILL_SIDEARMS") + id - 1);
}

unsigned CGameContext::GetYesKeyID() const
{
    constexpr unsigned DefaultYes = 89; // 'Y'
    CStringResource& strings = m_pStrings ? *m_pStrings : CStringResource::Game();
    const std::wstring text = strings.GetString(L"STR_OTHER_YES_KEY");
    if (text.empty())
        return DefaultYes;
    // Only the first character counts: "ja" gives 74, while a digit or an accented letter falls
    // back to 89.
    const wchar_t c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[0])));
    return c >= L'A' && c <= L'Z' ? static_cast<unsigned>(c) : DefaultYes;
}
