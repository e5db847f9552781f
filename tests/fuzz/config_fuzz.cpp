// The configuration "game.ini" on arbitrary files: CKestruneConfig::Load (the keys, their types
// and the language list) and then the command line "kestrune @lp", which appends the pieces of
// "cmd_line" and reads them as arguments (CGame::ParseCmdLine). A damaged file is a
// qv::CException or gives the defaults; the expansion happens once, whatever "cmd_line" holds.
// Standard input is empty, so that a "-pause" piece does not wait.

#include "common/FuzzArgs.h"
#include "common/FuzzScratch.h"
#include "QVLib/CException.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/base/CKestruneConfig.h"
#include "script/CScriptException.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

CGame* FuzzGame = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!MakeFuzzArgsAbsolute(argc, argv))
        return 0;
    const std::string dir = "/tmp/kestrune_config_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    RemoveScratchAtExit(dir);
    if (chdir(dir.c_str()) != 0)
        return 0;
    // The game object reads the error texts when it is made.
    const std::string copy = std::string("mkdir -p Data && cp ") + KESTRUNE_CONTENT_DIR + "/Data/errors.txt Data/";
    if (std::system(copy.c_str()) != 0 || !std::freopen("/dev/null", "r", stdin))
        return 0;
    std::wcout.rdbuf(nullptr);
    FuzzGame = new CGame;
    Game = FuzzGame;
    SetGameContext(FuzzGame);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzGame || size > (1u << 16))
        return 0;
    if (FILE* f = std::fopen("game.ini", "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CKestruneConfig& config = FuzzGame->m_Config;
    config.Reset();
    config.SetFileName(L"game.ini");
    try {
        config.Load();
    } catch (const qv::CException&) {
        return 0;
    }
    if (config.GetLangCount() == 0)
        __builtin_trap();
    for (const std::wstring& code : config.GetLangs())
        if (config.GetLangID(code) >= config.GetLangCount())
            __builtin_trap();
    std::vector<qvstring> args = {L"kestrune", L"@lp", L"@lp"};
    bool quit = false;
    int exitCode = 0;
    try {
        FuzzGame->ParseCmdLine(args, quit, exitCode);
    } catch (const qv::CException&) {
    } catch (const CScriptException&) {
    }
    return 0;
}
