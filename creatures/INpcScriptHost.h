#pragma once

// What an NPC needs of the game's scripting layer, which lies above the creatures: NPC scripts are
// game scripts (dialog statements, built-ins, the trade-profile kind), so the scripting layer makes
// them and runs them for their trade profile. It installs one host with CNpc::SetScriptHost for the
// life of the game; the host is stateless and not owned by the NPCs.

#include <memory>

class CScriptBase;
class TTradeInfo;

class INpcScriptHost {
public:
    virtual ~INpcScriptHost() = default;
    // A new game script on no file (nothing loaded).
    virtual std::unique_ptr<CScriptBase> NewScript() const = 0;
    // Runs the parsed script in trade-profile mode and copies the profile it holds then into out
    // (the 24-byte block, the stock template and the categories). Script errors are
    // CScriptException.
    virtual void RunTradeProfile(CScriptBase& script, TTradeInfo& out) const = 0;
};
