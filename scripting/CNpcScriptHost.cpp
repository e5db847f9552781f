/*
 * Supplies NPCs with CScript objects and copies a trade profile out of a script's extra data after
 * running it.
 */
#include "scripting/CNpcScriptHost.h"

#include "creatures/CNpc.h"
#include "scripting/CScript.h"

const CNpcScriptHost& CNpcScriptHost::Instance()
{
    // Built on first use and kept until exit, so the pointer given to CNpc stays valid.
    static const CNpcScriptHost host;
    return host;
}

void CNpcScriptHost::Install()
{
    CNpc::SetScriptHost(&Instance());
}

std::unique_ptr<CScriptBase> CNpcScriptHost::NewScript() const
{
    return std::make_unique<CScript>(std::wstring());
}

void CNpcScriptHost::RunTradeProfile(CScriptBase& script, TTradeInfo& out) const
{
    CScript* game = dynamic_cast<CScript*>(&script);
    if (!game) {
        out.Clear();
        return;
    }
    game->ExecuteScript(STYPE_TRADE_PROFILE);
    out = game->GetExtraData().m_TradeInfo;
}
