// Game-data table loaders on arbitrary file content. The first byte picks the
// table, the rest is the file; every failure must be a qv::CException.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "QVLib/CException.h"
#include "common/FuzzScratch.h"
#include "world/GameStruct.h"

namespace {

// The position is the table number: the switch in LLVMFuzzerTestOneInput and the choice of
// language go by it, so a moved entry needs the same change there. A first byte of 10 gives 10 % 9
// = 1, items.en.ini.
const char* const Files[] = {"monsters.f.ini", "items.en.ini", "items.pl.ini", "terrain.f.ini", "objects.f.ini",
                             "mat.f.ini", "enc.f.ini", "spells.f.ini", "hero.ini"};
const size_t FileCount = sizeof(Files) / sizeof(Files[0]);

std::string Dir()
{
    static const std::string dir = "/tmp/kestrune_tables_fuzz_" + std::to_string(getpid()) + "/";
    return dir;
}

// The second load works on the table the first one filled, and runs only when that one returned
// true. Only qv::CException is caught; another exception type leaves the target and ends the run
// as a finding.
template <typename T, typename Load> void Run(Load load)
{
    std::vector<T> table;
    try {
        if (load(table, false))
            load(table, true); // the same file as an overlay must pass the count check
    } catch (const qv::CException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Static initializers run once, at the first input that gets here, so the directory is made
    // and its removal registered a single time per process.
    static const int made = mkdir(Dir().c_str(), 0700);
    static const bool removed = (RemoveScratchAtExit(Dir()), true);
    (void)made;
    (void)removed;
    const size_t pick = data[0] % FileCount;
    const std::string path = Dir() + Files[pick];
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);

    const qvstring dir = qv::StrToUnicode(Dir());
    // Has to equal the language part of the picked name in Files.
    const qvstring lang = pick == 1 ? L"en" : pick == 2 ? L"pl" : L"f";
    switch (pick) {
    case 0: Run<TMonsterInfo>([&](auto& t, bool o) { return GetMonsterInfo(dir, lang, t, o); }); break;
    case 1:
    case 2: Run<TItemInfo>([&](auto& t, bool o) { return GetItemInfo(dir, lang, t, o); }); break;
    case 3: Run<TTerrainInfo>([&](auto& t, bool o) { return GetTerrainInfo(dir, lang, t, o); }); break;
    case 4: Run<TObjectInfo>([&](auto& t, bool o) { return GetObjectInfo(dir, lang, t, o); }); break;
    case 5: Run<TMatInfo>([&](auto& t, bool o) { return GetMatInfo(dir, lang, t, o); }); break;
    case 6: Run<TEncounterInfo>([&](auto& t, bool o) { return GetEncounterInfo(dir, lang, t, o); }); break;
    case 7: Run<TSpellInfo>([&](auto& t, bool o) { return GetSpellInfo(dir, lang, t, o); }); break;
    // The hero loader takes no overlay flag, so the second call in Run just repeats the load on
    // the filled table.
    default: Run<THeroInfo>([&](auto& t, bool) { return GetHeroInfo(dir, t); }); break;
    }
    std::remove(path.c_str());
    return 0;
}
