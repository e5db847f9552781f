// The world file loader on arbitrary files: CWorld::Load with its head check and its stream
// reader. Every failure must be a qv::CException; a world that loads must save and load again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/FuzzArgs.h"
#include "common/FuzzScratch.h"
#include "common/QuietBenchContext.h"
#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "world/CWorld.h"

namespace {

class CFuzzContext : public bench::CQuietContext {
public:
    CFuzzContext() : m_Config(L"config")
    {
        m_Config.Reset();
        m_pConfig = &m_Config;
        m_pStrings = &m_Strings;
    }

    CKestruneConfig m_Config;
    CStringResource m_Strings;
};

// A working directory with the location names and a level file.
void Prepare()
{
    const std::string dir = "/tmp/kestrune_world_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    RemoveScratchAtExit(dir);
    if (chdir(dir.c_str()) != 0)
        return;
    mkdir("Data", 0700);
    if (FILE* f = fopen("Data/locations.en.ini", "wb")) {
        fputs("[locnames]\n0,0 = \"Start\"\n[worldparts]\nworldpart0 = \"Fens\"\n", f);
        fclose(f);
    }
    if (FILE* f = fopen("Data/locs.dat", "wb")) {
        fputs("0,0,3\n0,0,1,1,5\n9,9,9\n", f);
        fclose(f);
    }
}

// Writes the input as a world file for the loader; false when it cannot.
bool WriteInput(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    const bool written = size == 0 || fwrite(data, 1, size, f) == size;
    fclose(f);
    return written;
}

bool Load(CWorld& world, const wchar_t* path)
{
    try {
        world.Load(path, true);
    } catch (const qv::CException&) {
        return false;
    }
    return true;
}

} // namespace

// The target works in a scratch directory of its own (the game's data paths are relative).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!MakeFuzzArgsAbsolute(argc, argv))
        return 0;
    Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzContext* context = new CFuzzContext;
    (void)context;
    CWorld world;
    if (!WriteInput("Data/fuzz.wld", data, size) || !Load(world, L"Data/fuzz.wld"))
        return 0;
    world.Save(L"Data/again.wld", false);
    CWorld again;
    if (!Load(again, L"Data/again.wld"))
        __builtin_trap();
    return 0;
}
