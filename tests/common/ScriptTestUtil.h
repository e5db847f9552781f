#pragma once

// Helpers of the script tests: the error texts loaded once per process, wide
// standard output captured into a string, and a script object built on text.

#include "game/base/CStringResource.h"
#include "script/CScriptBase.h"
#include "script/CScriptException.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace ktest {

inline void LoadErrorTexts()
{
    static bool loaded = false;
    if (!loaded) {
        CStringResource::Game().LoadFile(L"" KESTRUNE_CONTENT_DIR "/Data/errors.txt", nullptr);
        loaded = true;
    }
}

// Redirects std::wcout while it lives.
class CaptureOut {
public:
    CaptureOut() : m_Old(std::wcout.rdbuf(m_Buffer.rdbuf())) {}
    ~CaptureOut() { std::wcout.rdbuf(m_Old); }
    std::wstring Text() const { return m_Buffer.str(); }

private:
    std::wostringstream m_Buffer;
    std::wstreambuf* m_Old;
};

// A script object on the given text, named like a file, ready to Parse.
inline std::unique_ptr<CScriptBase> MakeScript(const std::wstring& text, const std::wstring& name = L"test.k")
{
    LoadErrorTexts();
    auto s = std::make_unique<CScriptBase>(L"");
    s->SetBuffer(text);
    s->SetFileName(name);
    s->SetLoaded(true);
    return s;
}

// Output of parse + run, without the "Parsing" line and warnings.
struct TOutcome {
    std::wstring out;   // program output only
    int code = 0;       // script error code, 0 for none
    unsigned line = 0;
    std::wstring detail; // message after the code's text
};

inline TOutcome ParseAndRun(CScriptBase& s, bool run = true)
{
    TOutcome r;
    std::wstring all;
    {
        CaptureOut cap;
        try {
            s.Parse();
            const size_t mark = cap.Text().size();
            if (run) {
                s.InitExecution();
                s.Execute();
            }
            r.out = cap.Text().substr(mark);
        } catch (const CScriptException& e) {
            r.code = e.GetCode();
            r.line = e.GetScriptLine();
            r.detail = e.GetMessage();
        }
    }
    return r;
}

inline TOutcome Run(const std::wstring& text, bool run = true)
{
    auto s = MakeScript(text);
    return ParseAndRun(*s, run);
}

} // namespace ktest
