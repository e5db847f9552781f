// The save game loader on arbitrary files: CGame::Load on a game object without a device, over a
// scratch copy of the shipped data. Every refused file must come back as qv::CFileException with
// nothing loaded; a file that loads must leave a playing game whose hero stands in his location,
// and freeing it must leave nothing behind.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/FuzzArgs.h"
#include "common/FuzzGameTables.h"
#include "common/FuzzScratch.h"
#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/Files.h"
#include "creatures/CHero.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "scripting/CGlobals.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

namespace {

CGame* FuzzGame = nullptr;

bool Prepare()
{
    const std::string dir = "/tmp/kestrune_save_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    RemoveScratchAtExit(dir);
    if (chdir(dir.c_str()) != 0)
        return false;
    const std::string copy = std::string("cp -r ") + KESTRUNE_CONTENT_DIR + "/Data .";
    if (std::system(copy.c_str()) != 0)
        return false;
    mkdir("Save", 0700);
    if (access("Data/Scripts/_global.k", R_OK) != 0)
        if (FILE* f = fopen("Data/Scripts/_global.k", "wb")) {
            fputs("var Counter = 0\nvar SealQuest = 0\n", f);
            fclose(f);
        }
    qv::CRnd::SetGenerator(qv::CRnd::STD);
    qv::CRnd::Reset(56576);
    FuzzGame = new CGame;
    Game = FuzzGame;
    SetGameContext(FuzzGame);
    FuzzGame->m_Strings.LoadFile(L"Data/strings.en.txt", nullptr);
    if (!LoadTablesAsStartUp(*FuzzGame))
        return false;
    FuzzGame->m_pHero = new CHero();
    TheGlobals.Reload(L"Data/Scripts/_global.k", false);
    return true;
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
    if (FILE* f = fopen("Save/f.sav", "wb")) {
        if (size)
            fwrite(data, 1, size, f);
        fclose(f);
    } else {
        return 0;
    }
    CGame& game = *FuzzGame;
    bool loaded = false;
    try {
        loaded = game.Load(L"f.sav");
    } catch (const qv::CFileException&) {
        if (game.m_pWorld || game.m_pCurLoc || !game.m_NPCs.empty() || !game.m_Groups.empty())
            std::abort();
        return 0;
    }
    if (!loaded)
        return 0;
    const CHero& hero = *game.m_pHero;
    if (game.GetGameState() != GS_PLAYING || !game.m_pCurLoc || hero.m_PosX >= game.m_pCurLoc->m_Width ||
        hero.m_PosY >= game.m_pCurLoc->m_Height)
        std::abort();
    game.ChangeState(GS_MAINMENU);
    game.m_NPCs.clear();
    return 0;
}
