// The game's own scripts on arbitrary text: scripting's CScript, as every NPC, brain, location and
// item script goes through it, with the dialog statements (action, text, option, item lines,
// SetDefaultAction, the default mark) and their checks, the script kinds the game runs at fixed
// moments and the game built-ins with their argument checks. The game is a loaded save over a
// scratch copy of the shipped data, on a game object without a device. Every failure must be a
// CScriptException (or the hero's death, or a qv::CException of the game's own); a run stops
// after a fixed number of commands and commands that read the console are skipped.

#include "common/FuzzStepLimitedScript.h"
#include "common/FuzzArgs.h"
#include "common/FuzzGameTables.h"
#include "common/FuzzScratch.h"
#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/TextEncoding.h"
#include "creatures/CHero.h"
#include "creatures/CHeroDeath.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "script/CScriptException.h"
#include "scripting/CGlobals.h"
#include "scripting/CScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CGame* FuzzGame = nullptr;

using CFuzzGameScript = CFuzzStepLimited<CScript>;

// A game in play: the save of the fuzz seeds loaded over the shipped data.
bool LoadGame()
{
    CGame& game = *FuzzGame;
    qv::CRnd::Reset(56576);
    try {
        return game.Load(L"played.sav") && game.m_pCurLoc;
    } catch (const qv::CException&) {
        return false;
    }
}

bool Prepare()
{
    const std::string dir = "/tmp/kestrune_gamescript_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    RemoveScratchAtExit(dir);
    if (chdir(dir.c_str()) != 0)
        return false;
    const std::string copy = std::string("cp -r ") + KESTRUNE_CONTENT_DIR + "/Data . && mkdir -p Save && cp " +
                             KESTRUNE_CONTENT_DIR + "/../tests/fuzz/corpus/save/played.sav Save/";
    if (std::system(copy.c_str()) != 0)
        return false;
    if (!std::freopen("/dev/null", "r", stdin))
        return false;
    std::wcout.rdbuf(nullptr);
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    FuzzGame = new CGame;
    Game = FuzzGame;
    SetGameContext(FuzzGame);
    FuzzGame->m_Config.Load();
    FuzzGame->m_Strings.LoadFile(L"Data/strings.en.txt", nullptr);
    FuzzGame->m_Strings.SetQuiet(true);
    if (!LoadTablesAsStartUp(*FuzzGame))
        return false;
    FuzzGame->m_pHero = new CHero();
    TheGlobals.Reload(L"Data/Scripts/_global.k", false);
    return LoadGame();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!MakeFuzzArgsAbsolute(argc, argv) || !Prepare())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 15))
        return 0;
    CGame& game = *FuzzGame;
    // Every input starts from the same game, so that a finding replays on its own.
    if (!LoadGame())
        std::abort();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::wstring text;
    qv::UTF8Decode(bytes.c_str(), text);
    CFuzzGameScript script;
    script.SetBuffer(text);
    script.SetFileName(L"fuzz.k");
    script.SetLoaded(true);
    try {
        script.Parse();
    } catch (const CScriptException&) {
        return 0;
    }
    bool dialog = false;
    try {
        dialog = script.IsDialogScript();
    } catch (const CScriptException&) {
    }
    // A conversation needs its window; the other kinds run as the game runs them.
    for (const EScriptType kind : {STYPE_NORMAL, STYPE_TRADE_PROFILE, STYPE_BRAIN_INIT, STYPE_AFTER_START}) {
        if (dialog && kind == STYPE_NORMAL)
            continue;
        try {
            script.ExecuteScript(kind);
        } catch (const CScriptException&) {
        } catch (const FuzzStepLimit&) {
        } catch (const CHeroDeath&) {
            break;
        } catch (const qv::CException&) {
        }
        if (game.GetGameState() != GS_PLAYING || !game.m_pCurLoc)
            break;
    }
    return 0;
}
