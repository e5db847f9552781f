// Load, parse and a bounded run of arbitrary script text. Every failure must be a
// CScriptException; the run stops after a fixed number of commands, and commands
// that read the console are skipped so the target never waits for input.

#include "common/FuzzStepLimitedScript.h"
#include "QVLib/TextEncoding.h"
#include "game/base/CStringResource.h"
#include "script/CScriptBase.h"
#include "script/CScriptException.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

namespace {

using CFuzzScript = CFuzzStepLimited<CScriptBase>;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        CStringResource::Game().SetQuiet(true);
        std::wcout.rdbuf(nullptr);
        return true;
    }();
    (void)ready;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::wstring text;
    qv::UTF8Decode(bytes.c_str(), text);
    CFuzzScript script;
    script.SetBuffer(text);
    script.SetFileName(L"fuzz.k");
    script.SetLoaded(true);
    try {
        script.Parse();
        script.InitExecution();
        script.Execute();
    } catch (const CScriptException&) {
    } catch (const FuzzStepLimit&) {
    }
    return 0;
}
