// The string files on arbitrary text: CStringResource::LoadFile, the lookups by id and number,
// and every entry used as a format the way the game uses its texts (CheckedStrf with the argument
// kinds the game passes). A text never crashes, and the formatted result never reads an argument
// the caller did not pass.

#include "common/FuzzArgs.h"
#include "common/FuzzScratch.h"
#include "QVLib/CException.h"
#include "game/base/CStringResource.h"
#include "game/base/CheckedFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!MakeFuzzArgsAbsolute(argc, argv))
        return 0;
    const std::string dir = "/tmp/kestrune_strings_fuzz_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    RemoveScratchAtExit(dir);
    if (chdir(dir.c_str()) != 0)
        return 0;
    std::wcout.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    if (FILE* f = std::fopen("strings.txt", "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CStringResource strings;
    strings.SetQuiet(true);
    // The first byte picks an id to stop at, as the game's first read of the file does.
    const wchar_t* stop = size && (data[0] & 1) ? L"STR_GAME_SAVED" : nullptr;
    try {
        strings.LoadFile(L"strings.txt", stop);
    } catch (const qv::CException&) {
        return 0;
    }
    size_t checked = 0;
    for (const auto& entry : strings.GetIds()) {
        if (++checked > 64)
            break;
        const std::wstring text = strings.GetString(entry.first);
        if (strings.GetIntID(entry.first) != entry.second)
            __builtin_trap();
        (void)strings.GetString(entry.second);
        (void)CheckedStrf(text, L"%s", std::wstring(L"Aldric"));
        (void)CheckedStrf(text, L"%u %s", 12u, std::wstring(L"gold"));
        (void)CheckedStrf(text, L"%i %i", -3, 7);
        (void)CheckedStrf(text, L"%llu", 123456789ull);
        (void)CheckedStrf(text, L"%.1f", 2.5);
    }
    (void)strings.GetString(L"STR_NO_SUCH_ID");
    (void)strings.GetString(static_cast<int>(strings.GetStrings().size()) + 5);
    (void)strings.GetDebugInfo();
    return 0;
}
