#pragma once

// The global script state: the global declarations script ("_global.k"), whose
// variables every script reads and assigns by name after its own and whose item lines
// declare the shared quest items, and the start-up script ("_onload.k" or
// "_onload_c.k"), run once when a new game starts. One process-wide object,
// TheGlobals, constructed before main with both scripts empty and destroyed at exit.
// Only the global declarations' variables are saved with a game; the rest is rebuilt
// from the script files.

#include "QVLib/Serialization.h"
#include "scripting/CScript.h"

#include <string>

class CGlobals : public qv::ISerializable {
public:
    CGlobals();
    CGlobals(const CGlobals&) = delete;
    CGlobals& operator=(const CGlobals&) = delete;
    ~CGlobals() override;

    using qv::ISerializable::Serialize;
    // Reads a saved variable list into the global declarations, replacing theirs.
    void Deserialize() override;
    // Writes the global declarations' variable list; nothing of the start-up script.
    virtual void Serialize();

    CScript& GetGlobalVars() { return m_GlobalVars; }
    CScript& GetOnLoad() { return m_OnLoad; }

    // Loads, parses and runs the global declarations afresh from the file; with
    // keepValues the variable list from before replaces the new one afterwards. A
    // script error is reported through CScriptException::Handle, which ends the
    // program; a missing file raises the loader's qv::CFileException.
    void Reload(const std::wstring& fileName, bool keepValues);
    // Clears both scripts and the shared quest items.
    void Reset();

private:
    CScript m_GlobalVars;
    CScript m_OnLoad;
};

extern CGlobals TheGlobals;
