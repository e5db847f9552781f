// The game's command-line tools that run after start-up: the world validator ("-validate") and
// the batch location tools ("-qc").

#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "editor/CValidator.h"
#include "engine/IEngineDevice.h"
#include "game/base/KestruneDefs.h"
#include "script/CScriptException.h"
#include "scripting/CGlobals.h"
#include "world/CWorld.h"

#include <iostream>
#include <memory>

void CGame::ValidateWorld(bool showDialog)
{
    std::wcout << qv::cyan << L"Validator launched..." << qv::eendl;
    CValidator validator(m_Config);
    validator.ValidateAll();
    std::wcout << qv::cyan << L"Validator finished." << qv::eendl;
    // Findings are shown only when the caller asks for the dialog and a device exists, since the
    // dialog needs its GUI environment.
    if (validator.GetResults().empty())
        ImportantMsg(L"Validator: no problems found.", false);
    else if (showDialog && m_pDevice)
        validator.ShowDialog(m_pDevice->getGUIEnvironment());
}

void CGame::RunQCTools()
{
    auto world = std::make_unique<CWorld>();
    // Loaded before the swap, so a load that throws leaves m_pWorld as it was.
    world->Load(m_Config.GetValue(L"world").ToString(), false);
    CWorld* previous = m_pWorld;
    m_pWorld = world.get();
    // Declared after world and therefore destroyed before it: m_pWorld gets its old value back
    // before the temporary world is freed, also when Reload or Launch throws.
    struct SRestore {
        CGame& game;
        CWorld* previous;
        ~SRestore() { game.m_pWorld = previous; }
    } restore{*this, previous};
    TheGlobals.Reload(qvstring(Dir_Scripts) + File_Global, false);
    try {
        m_QCTools.Launch();
    } catch (const CScriptException& e) {
        e.Handle();
    }
}
