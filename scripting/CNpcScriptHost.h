#pragma once

// The game scripts behind NPCs: NPC scripts are CScript objects (dialog statements, built-ins, the
// trade-profile kind), made and run for their trade profile here on behalf of the creatures
// below this layer. The game installs the one host, Instance(), with Install() at start-up, and
// tests that build NPCs on real scripts do the same.

#include "creatures/INpcScriptHost.h"

class CNpcScriptHost : public INpcScriptHost {
public:
    static const CNpcScriptHost& Instance();
    // Makes Instance() the host of every NPC made from now on.
    static void Install();

    std::unique_ptr<CScriptBase> NewScript() const override;
    // A script that is no CScript has no trade profile: out is cleared.
    void RunTradeProfile(CScriptBase& script, TTradeInfo& out) const override;
};
