// The game's own scripts on arbitrary text: scripting's CScript, as every NPC, brain, location and
// item script goes through it, with the dialog statements (action, text, option, item lines,
// SetDefaultAction, the default mark) and their checks, the script kinds the game runs at fixed
// moments and the game built-ins with their argument checks. The game is a loaded save over a
// scratch copy of the shipped data, on a game object without a device. Every failure must be a
// CScriptException (or the hero's death, or a qv::CException of the game's own); a run stops
// after a fixed number of commands and commands that read the console are skipped.
//
// Every input starts from the same game, so that a finding replays on its own. The tables, the
// strings and the loaded game are made once, and what an input can change is put back for the
// next one:
// - the random source is set as the load leaves it before every input;
// - the global variables, which a script reads and assigns as its own, get their loaded values;
// - everything else (the hero, the world with its locations, creatures and NPCs, the groups,
//   battles, kill statistics and monster tables) changes only through the game built-ins, the
//   conversation statements and the creatures' procedures: after an input that ran one of them
//   that does more than read the game, the save is loaded anew. Most inputs do not parse, and of
//   those that do, most stop before such a call.
// The replay of the seeds and crashers in the unit-test build checks that claim: before every
// input the game's state, saved to a stream with every location in it, is the loaded game's.

#include "common/FuzzStepLimitedScript.h"
#include "common/FuzzArgs.h"
#include "common/FuzzGameTables.h"
#include "common/FuzzScratch.h"
#include "common/GameTestAccess.h"
#include "QVLib/CException.h"
#include "QVLib/CRnd.h"
#include "QVLib/Serialization.h"
#include "QVLib/TextEncoding.h"
#include "creatures/CGroup.h"
#include "creatures/CHero.h"
#include "creatures/CHeroDeath.h"
#include "game/CGame.h"
#include "game/Game.h"
#include "game/base/CTime.h"
#include "script/CScriptException.h"
#include "script/TCommand.h"
#include "scripting/CGlobals.h"
#include "scripting/CScript.h"
#include "world/CLoc.h"
#include "world/CWorld.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

CGame* FuzzGame = nullptr;
// The global variables of the loaded game.
std::vector<CVariable> LoadedGlobals;
#ifdef KESTRUNE_FUZZ_REPLAY
// The loaded game's state (State()), which every input must start from.
std::string LoadedState;
#endif

// The game built-ins that only read the game, or write the running script's own trade terms or
// the console (the log of a game without a device takes nothing). Any other game built-in may
// change the game. AnyAliveMonster is not among them: it makes a location that was never made.
const std::set<std::wstring> ReadingBuiltIns = {
    L"DefineTradeItem",  L"DefineRandomTradeItem", L"DefineBuyCategory", L"HasHeroItem",     L"HasHeroSomeItem",
    L"NPCIsAlive",       L"NPCIsPresentInLoc",     L"_Test",             L"IsBattleEnded",   L"HasGroupWonBattle",
    L"MsgLog",           L"IsPlayerWoman",         L"HeroGetSkillLevel", L"HeroGetStrength", L"HeroGetDexterity",
    L"HeroGetIntelligence", L"HeroGetVitality",    L"HeroGetAppearance", L"DiffSeconds",     L"DiffHours",
    L"DiffDays",         L"DiffMonths",            L"DiffYears",
};

// The input's script: the step limit, and a note of every way out of the script into the game.
class CFuzzGameScript : public CFuzzStepLimited<CScript> {
public:
    // True once the run called a game built-in that may change the game, ran a conversation
    // statement or a system command, or called a creature's own procedure.
    bool ReachedGame() const { return m_bReachedGame; }

    int ExecuteFunction(int index) override
    {
        // Ids 0 and 1 are the interpreter's dice, -1 the script's own functions; the game's
        // built-ins have the ids from 2 on.
        if (index >= 0 && index < static_cast<int>(m_Functions.size()) && m_Functions[index].m_Id >= 2 &&
            !ReadingBuiltIns.count(m_Functions[index].m_Name))
            m_bReachedGame = true;
        return CFuzzStepLimited<CScript>::ExecuteFunction(index);
    }
    void ExecuteFunction(const std::wstring& name, bool assign, const std::wstring& target) override
    {
        const int index = GetFunctionIdx(name);
        if (index >= 0 && index < static_cast<int>(m_Functions.size()) && m_Functions[index].m_Id == -2)
            m_bReachedGame = true;
        CFuzzStepLimited<CScript>::ExecuteFunction(name, assign, target);
    }
    bool ExecuteUnit() override
    {
        const int type = m_Results.m_Commands[m_CmdIndex].m_Type;
        if (type > CMD_END || type == CMD_SYSTEM)
            m_bReachedGame = true;
        return CFuzzStepLimited<CScript>::ExecuteUnit();
    }

private:
    bool m_bReachedGame = false;
};

#ifdef KESTRUNE_FUZZ_REPLAY
// What the game holds that a later input could meet: the save's stream with every location made
// so far in it (a save keeps the visited ones only), the monster tables' item and spell lists, the
// clock and the state. Writing a location drops its dead creatures, as a save does; the loaded
// game has none.
std::string State()
{
    CGame& game = *FuzzGame;
    qv::ISerializable::Start();
    const qv::ISerializable out;
    game.m_pHero->Serialize();
    TheGlobals.Serialize();
    game.m_pWorld->Serialize();
    out.SerializeAddress(&game.m_Depth, 2);
    out.SerializeAddress(&game.m_SiteLevels, 2);
    std::vector<CLoc*> done;
    for (uint16_t y = 0; y < game.m_pWorld->m_Height; ++y)
        for (uint16_t x = 0; x < game.m_pWorld->m_Width; ++x) {
            CLoc* loc = game.m_pWorld->m_Cells.At(x, y).m_pLoc;
            // A cell's location that was never made holds nothing to write (and its flags say so).
            if (loc && !(loc->m_Flags & LF_LOADED)) {
                out.SerializeAddress(&loc->m_Flags, sizeof loc->m_Flags);
                continue;
            }
            if (loc && std::find(done.begin(), done.end(), loc) == done.end()) {
                done.push_back(loc);
                loc->SaveToFile(L"", false);
            }
        }
    for (const TStatEntry& entry : CGameTestAccess::KillStats(game)) {
        out.SerializeAddress(&entry.m_Kills, 2);
        out.SerializeAddress(&entry.m_Person, 1);
    }
    for (const TMonStrengthInfo& entry : game.m_MonStrength) {
        out.SerializeAddress(&entry.type, 2);
        out.SerializeAddress(&entry.strength, 4);
    }
    for (CGroup* group : game.m_Groups)
        group->Serialize();
    for (const TBattleInfo& battle : game.m_Battles)
        battle.Serialize();
    for (TMonsterInfo& monster : game.m_Info.monsters) {
        for (const auto& item : monster.inventory) {
            out.SerializeAddress(&item.first, 2);
            out.SerializeAddress(&item.second, 4);
        }
        for (TNPCSpell& spell : monster.spells)
            spell.Serialize();
    }
    const uint64_t seconds = CTime::GetGameTimeInSeconds();
    out.SerializeAddress(&seconds, 8);
    const int state = game.GetGameState();
    out.SerializeAddress(&state, sizeof state);
    const uint32_t npcs = static_cast<uint32_t>(game.m_NPCs.size());
    out.SerializeAddress(&npcs, 4);
    std::string bytes(reinterpret_cast<const char*>(qv::ISerializable::GetStream()),
                      qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();
    return bytes;
}
#endif

// A game in play: the save of the fuzz seeds loaded over the shipped data.
bool LoadGame()
{
    CGame& game = *FuzzGame;
    qv::CRnd::Reset(56576);
    try {
        if (!game.Load(L"played.sav") || !game.m_pCurLoc)
            return false;
    } catch (const qv::CException&) {
        return false;
    }
    TheGlobals.GetGlobalVars().BackupVariables(LoadedGlobals);
    return true;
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
    // Every load gives the monster types their brains' items and spells anew, from the lists as
    // the tables were loaded.
    FuzzGame->KeepLoadedMonsterLists();
    FuzzGame->m_pHero = new CHero();
    TheGlobals.Reload(L"Data/Scripts/_global.k", false);
    if (!LoadGame())
        return false;
#ifdef KESTRUNE_FUZZ_REPLAY
    LoadedState = State();
#endif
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
    if (size > (1u << 15))
        return 0;
    CGame& game = *FuzzGame;
    // The random source as the load left it; the rest of the game is as loaded (see above).
    game.Randomize();
#ifdef KESTRUNE_FUZZ_REPLAY
    if (State() != LoadedState) {
        std::fprintf(stderr, "The game before this input is not the loaded game.\n");
        std::abort();
    }
#endif
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::wstring text;
    qv::UTF8Decode(bytes.c_str(), text);
    CFuzzGameScript script;
    script.SetBuffer(text);
    script.SetFileName(L"fuzz.k");
    script.SetLoaded(true);
    // A parse reads the tables and script files, never the game's state.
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
    if (script.ReachedGame() || game.GetGameState() != GS_PLAYING) {
        if (!LoadGame())
            std::abort();
    } else {
        TheGlobals.GetGlobalVars().RestoreVariables(LoadedGlobals);
    }
    return 0;
}
