#pragma once

// Helpers of the game-scripting tests: a game context with a configuration of the
// languages "pl|en", installed for the fixture's lifetime, and the game's script built
// on a text.

#include "common/ScriptTestUtil.h"
#include "common/TestGameContext.h"
#include "game/base/CKestruneConfig.h"
#include "scripting/CGameplayInterface.h"
#include "scripting/CScript.h"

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
