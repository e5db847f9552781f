// The location names and world parts ("Data/locations.<language>.ini") on arbitrary files:
// CWorld::LoadLocNames over a small world, which also reads the level file. A damaged file is a
// qv::CException (an incomplete world part) or is read as far as it goes; the names it installs
// are then looked up as the game does.

#include "common/FuzzArgs.h"
#include "common/FuzzScratch.h"
#include "common/QuietBenchContext.h"
#include "QVLib/CException.h"
#include "QVLib/qvstring.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "world/CWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CFuzzContext : public bench::CQuietContext {
public:
    CFuzzContext() : m_Config(L"config")
    {
        m_Config.Reset();
        m_pConfig = &m_Config;
        m_pStrings = &m_Strings;
        m_Strings.SetQuiet(true);
    }

    CKestruneConfig m_Config;
    CStringResource m_Strings;
};

CFuzzContext* Context = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!MakeFuzzArgsAbsolute(argc, argv))
        return 0;
    const std::string dir = "/tmp/kestrune_worldnames_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    RemoveScratchAtExit(dir);
    if (chdir(dir.c_str()) != 0)
        return 0;
    mkdir("Data", 0700);
    if (FILE* f = std::fopen("Data/locs.dat", "wb")) {
        std::fputs("0,0,3\n0,0,2,1,5\n", f);
        std::fclose(f);
    }
    std::wcout.rdbuf(nullptr);
    Context = new CFuzzContext;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Context || size > (1u << 16))
        return 0;
    if (FILE* f = std::fopen("Data/locations.en.ini", "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CWorld world;
    world.Resize(3, 2);
    world.m_Cells.At(0, 0).m_UID = L"0,0";
    world.m_Cells.At(2, 1).m_UID = L"Odrenholm";
    try {
        world.LoadLocNames(L"Data/locations.en.ini");
    } catch (const qv::CException&) {
        return 0;
    }
    for (const wchar_t* key : {L"0,0", L"Odrenholm", L"default_unknown", L"default_random_dungeon", L"worldpart0",
                               L"worldpart0_b", L"worldpart7"})
        (void)Context->m_Strings.GetLocName(key);
    return 0;
}
