// What the hero's reading asks of the game: the inventory window hidden while a book is read, and
// the item scripts run in scripts of their own.

#include "game/CGame.h"

#include "QVLib/FileNames.h"
#include "engine/IEngineDevice.h"
#include "engine/gui-ext/CGUIKestruneWindow.h"
#include "engine/gui/IGUIEnvironment.h"
#include "scripting/CScript.h"
#include "script/CScriptException.h"

#include <memory>

void CGame::HideGameWindow(int id)
{
    eng::IEngineDevice* device = GetDevice();
    eng::gui::IGUIEnvironment* env = device ? device->getGUIEnvironment() : nullptr;
    if (!env)
        return;
    eng::gui::IGUIElement* element = env->getRootGUIElement()->getElementFromId(id, true);
    if (auto* window = dynamic_cast<eng::gui::CGUIKestruneWindow*>(element))
        window->setVisible(false);
}

bool CGame::RunScriptFunction(const qvstring& path, const std::wstring& name)
{
    if (!qv::FileExists(path.c_str()))
        return false;
    auto script = std::make_unique<CScript>(L"");
    try {
        script->LoadFile(path);
        script->Parse();
    } catch (CScriptException& e) {
        e.Handle();
        return false;
    }
    try {
        return script->ExecuteUserFunction(name, false, L"", true, false);
    } catch (CScriptException& e) {
        e.Handle();
        return true;
    }
}
