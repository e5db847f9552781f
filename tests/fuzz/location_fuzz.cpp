// The location loader on arbitrary stream content, with small game-data tables.
// Every failure must be a qv::CException; a location that loads must save and
// load again.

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
#include "QVLib/Serialization.h"
#include "world/CLoc.h"

namespace {

class CFuzzContext : public bench::CQuietContext {
public:
    CFuzzContext()
    {
        m_Info.terrains.resize(3);
        m_Info.objects.resize(40);
        m_Info.objects[1].flags = 1;
        m_Info.items.resize(200);
        m_Info.monsters.resize(3);
        m_Info.monsters[2].flags = 2;
        m_Info.materials.resize(10);
    }
};

// A working directory with the one NPC script the seeds name.
void Prepare()
{
    const std::string dir = "/tmp/kestrune_location_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    RemoveScratchAtExit(dir);
    if (chdir(dir.c_str()) != 0)
        return;
    mkdir("Data", 0700);
    mkdir("Data/Scripts", 0700);
    if (FILE* f = fopen("Data/Scripts/npc.k", "wb"))
        fclose(f);
}

bool Load(CLoc& loc, const uint8_t* data, size_t size)
{
    qv::ISerializable::Start();
    unsigned char* copy = new unsigned char[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    qv::ISerializable::SetStream(copy, static_cast<uint32_t>(size));
    bool ok = true;
    try {
        loc.LoadFromFile(L"", L"fuzz.map", false, false, false, true);
    } catch (const qv::CException&) {
        ok = false;
    }
    qv::ISerializable::End();
    return ok;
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
    context->m_NPCs.clear();
    CLoc loc;
    if (!Load(loc, data, size))
        return 0;

    qv::ISerializable::Start();
    loc.SaveToFile(L"", false);
    std::string saved(reinterpret_cast<const char*>(qv::ISerializable::GetStream()),
                      qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();
    CLoc again;
    if (!Load(again, reinterpret_cast<const uint8_t*>(saved.data()), saved.size()))
        __builtin_trap();
    return 0;
}
