// The NPC's script handling and its turn and death hooks: reparsing the script with its trade
// profile, the initial stocking and the banker's variable; wandering, focus and the dropped stock.

#include "creatures/CNpc.h"

#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/qvstring.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "script/TCommand.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"

#include <vector>

namespace {

const wchar_t* const kSource = L"CNpc.cpp";
const wchar_t* const WanderBrain = L"npcwander.k";

} // namespace

void CNpc::ReparseScript(bool keepVariables, bool handleErrors)
{
    if (!s_pScriptHost)
        throw qv::CException(L"NPC scripts cannot be parsed without the game's scripts.", __LINE__, kSource,
                             L"ReparseScript", true);
    std::vector<CVariable> saved;
    if (keepVariables)
        m_Script->BackupVariables(saved);
    try {
        m_Script->Clear();
        m_Script->LoadFile(std::wstring(Dir_Scripts) + m_ScriptFile);
        m_Script->Parse();
        if (keepVariables)
            m_Script->RestoreVariables(saved);
        TTradeInfo terms;
        s_pScriptHost->RunTradeProfile(*m_Script, terms);
        m_TradeInfo = terms;
    } catch (const CScriptException& error) {
        // Saved values are never lost to a script that no longer parses.
        if (keepVariables)
            m_Script->RestoreVariables(saved);
        if (!handleErrors)
            throw;
        error.Handle();
    }
    if (!keepVariables)
        InitialStock();
    for (const TCommand& command : m_Script->GetResults().m_Commands) {
        if (command.m_Type != CMD_OPTION || !qv::equals(command.m_ArgText, L"bank", false))
            continue;
        if (!keepVariables) {
            m_Script->AddGlobalVariable(L"bank_deposit", 0);
            if (CVariable* deposit = m_Script->GetVariable(L"bank_deposit", true))
                deposit->SetType(CVariable::VT_64);
        }
        break;
    }
}

bool CNpc::NextTurn()
{
    if (!CMonster::NextTurn())
        return false;
    const TMonsterInfo* info = GetTypeInfo();
    if (m_Activity == AI_IDLE && info && qv::equals(info->brain, WanderBrain, false))
        Wander();
    if (m_Focus < m_MaxFocus && qv::CRnd::Chance(3, 10))
        ++m_Focus;
    return true;
}

void CNpc::LoseHP(unsigned int amount, CGroupMember* attacker, CLoc* loc)
{
    // Only the blow that kills drops the stock: a dead NPC hit again drops nothing more.
    const bool wasAlive = m_HP != 0;
    CMonster::LoseHP(amount, attacker, loc);
    if (!wasAlive || m_HP != 0)
        return;
    if (!loc) {
        CGameContext* game = GameContext();
        loc = game ? game->m_pCurLoc : nullptr;
    }
    if (!loc)
        return;
    for (const CItem& item : m_Stock)
        loc->AddItem(static_cast<uint16_t>(m_Pos.x), static_cast<uint16_t>(m_Pos.y), item);
}
