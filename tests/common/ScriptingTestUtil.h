#pragma once

// Helpers of the game-scripting tests: a game context with a configuration of the
// languages "pl|en", installed for the fixture's lifetime, and the game's script built
// on a text.

#include "common/ScriptTestUtil.h"
#include "common/TestGameContext.h"
#include "game/base/CKestruneConfig.h"
#include "scripting/CGameplayInterface.h"
#include "scripting/CScript.h"
#include "scripting/IScriptHost.h"

#include <memory>
#include <string>

namespace ktest {

// A game context whose configuration holds the defaults (languages "pl|en").
class CScriptingContext : public CTestGameContext {
public:
    CScriptingContext() : m_Config(L"" KESTRUNE_BUILD_DIR "/no-such-config")
    {
        m_Config.Load();
        m_pConfig = &m_Config;
        m_pGameplayInterface = &m_Gameplay;
    }

    CKestruneConfig m_Config;
    CGameplayInterface m_Gameplay;
};

// The same context as the scripts' host, for parses of dialog scripts whose item names the test
// does not hold tables for: every item name counts as known (type 0); no conversation window.
class CScriptingHostContext : public CScriptingContext, public IScriptHost {
public:
    IConversationWindow* GetCurrentDialog() override { return nullptr; }
    CMonster* GetTalker() override { return nullptr; }
    unsigned short GetItemByName(const std::wstring&, const std::wstring&) const override { return 0; }
    bool IsItemNameValid(const std::wstring&, const std::wstring&) const override { return true; }
    void DialogOrder(int) override {}
    void DialogBank(int) override {}
};

inline std::unique_ptr<CScript> MakeGameScript(const std::wstring& text, const std::wstring& name = L"test.k")
{
    LoadErrorTexts();
    auto s = std::make_unique<CScript>(L"");
    s->SetBuffer(text);
    s->SetFileName(name);
    s->SetLoaded(true);
    return s;
}

// Parses the script; the code of the error (0 for none), its line and its detail.
inline TOutcome ParseOnly(CScript& s)
{
    return ParseAndRun(s, false);
}

} // namespace ktest
