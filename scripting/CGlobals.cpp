/*
 * Rebuilds the global declarations from their script file, optionally carrying the old variables
 * across, and saves or restores their variable list.
 */
#include "scripting/CGlobals.h"

#include "QVLib/CConsoleManager.h"
#include "script/CScriptException.h"

#include <iostream>
#include <vector>

CGlobals TheGlobals;

CGlobals::CGlobals() : m_GlobalVars(L""), m_OnLoad(L"") {}

CGlobals::~CGlobals()
{
    Reset();
}

void CGlobals::Reset()
{
    m_GlobalVars.Clear();
    m_GlobalVars.GetExtraData().Clear();
    m_OnLoad.Clear();
}

void CGlobals::Reload(const std::wstring& fileName, bool keepValues)
{
    std::wcout << qv::cyan << L"Loading global declarations..." << qv::eendl;
    std::vector<CVariable> kept;
    // The copy has to be taken before Reset, which empties the list.
    if (keepValues)
        m_GlobalVars.BackupVariables(kept);
    // Reset clears the start-up script as well, and Reload does not load that one again.
    Reset();
    try {
        m_GlobalVars.LoadFile(fileName);
        m_GlobalVars.Parse();
        m_GlobalVars.ExecuteScript(STYPE_GLOBALS);
    } catch (const CScriptException& e) {
        e.Handle();
    }
    if (keepValues)
        m_GlobalVars.RestoreVariables(kept);
}

void CGlobals::Serialize()
{
    m_GlobalVars.Serialize();
    qv::ISerializable::Serialize();
}

void CGlobals::Deserialize()
{
    m_GlobalVars.Deserialize();
    qv::ISerializable::Deserialize();
}
