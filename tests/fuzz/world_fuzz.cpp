// The world stream reader on arbitrary content. Every failure must be a
// qv::CException; a world that loads must save and load again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "common/FuzzArgs.h"
#include "QVLib/CException.h"
#include "QVLib/Serialization.h"
#include "game/base/CKestruneConfig.h"
#include "game/base/CStringResource.h"
#include "world/CNoGameContext.h"
#include "world/CWorld.h"

namespace {

class CFuzzContext : public CNoGameContext {
public:
    CFuzzContext() : m_Config(L"config")
    {
        m_Config.Reset();
        m_pConfig = &m_Config;
        m_pStrings = &m_Strings;
        SetGameContext(this);
    }
    void LogMsg(const wchar_t*, ELogMsgType, bool) override {}
    void ImportantMsg(const qvstring&, bool) override {}
    uint64_t GetGameTimeInSeconds() const override { return 0; }

    CKestruneConfig m_Config;
    CStringResource m_Strings;
};

// A working directory with the location names and a level file.
void Prepare()
{
    const std::string dir = "/tmp/kestrune_world_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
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

bool Load(CWorld& world, const uint8_t* data, size_t size)
{
    qv::ISerializable::Start();
    unsigned char* copy = new unsigned char[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    qv::ISerializable::SetStream(copy, static_cast<uint32_t>(size));
    bool ok = true;
    try {
        world.Deserialize();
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
    (void)context;
    CWorld world;
    if (!Load(world, data, size))
        return 0;
    qv::ISerializable::Start();
    world.Serialize();
    std::string saved(reinterpret_cast<const char*>(qv::ISerializable::GetStream()),
                      qv::ISerializable::GetStreamSize());
    qv::ISerializable::End();
    CWorld again;
    if (!Load(again, reinterpret_cast<const uint8_t*>(saved.data()), saved.size()))
        __builtin_trap();
    return 0;
}
