#include "game/CGame.h"

#include "QVLib/CConsoleManager.h"
#include "QVLib/CRect.h"
#include "engine/ICursorControl.h"
#include "engine/IEngineDevice.h"
#include "engine/ITimer.h"
#include "engine/SEvent.h"
#include "engine/gui/EGUIEventTypes.h"
#include "engine/gui/IGUIElement.h"
#include "engine/gui/IGUIEnvironment.h"
#include "engine/gui-ext/CGUIXButton.h"
#include "creatures/CDirection.h"
#include "world/CLoc.h"

#include <iostream>

namespace {

// The HUD buttons in their order: the window each opens, WND_NONE for save, help and options.
constexpr EWindowID HudWindows[8] = {WND_CHARACTER, WND_INVENTORY, WND_SPELLS, WND_SKILLS,
                                     WND_WORLDMAP,  WND_NONE,      WND_NONE,   WND_NONE};
constexpr int HudSave = 5;
constexpr int HudOptions = 7;

// The map view in screen pixels, half-open.
const qv::CRect MapView(5, 20, 640, 480);

constexpr unsigned KeyL = 76;

void Lacks(const wchar_t* text)
{
    std::wcout << text << qv::eendl;
}

} // namespace

bool CGame::OnEvent(const eng::SEvent& event)
{
    switch (event.Kind) {
    case eng::EK_GUI_EVENT:
        return OnGuiEvent(event);
    case eng::EK_MOUSE_INPUT:
        return OnMouseEvent(event);
    case eng::EK_KEY_INPUT:
        if (event.Key.Pressed)
            return KeyDown(event);
        if (static_cast<unsigned>(event.Key.KeyCode) == KeyL) {
            HideLookWindow();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Clicks of the HUD and the main menu; everything else would be the location editor's, and this
// build has no editor.
bool CGame::OnGuiEvent(const eng::SEvent& event)
{
    if (event.Gui.Code != eng::gui::EGET_BUTTON_CLICKED || !event.Gui.Caller)
        return false;
    eng::gui::IGUIElement* caller = event.Gui.Caller;
    for (int k = 0; k < 8; ++k) {
        if (!m_pHudButtons[k] || caller != m_pHudButtons[k])
            continue;
        if (HudWindows[k] != WND_NONE)
            ShowKestruneWindow(HudWindows[k], 0, true, nullptr);
        else if (k == HudSave)
            Lacks(L"Saving the game is not part of this build.");
        else if (k == HudOptions)
            Options();
        return true;
    }
    switch (caller->getID()) {
    case 73:
        Lacks(L"New game: starting a new game is not part of this build.");
        return true;
    case 74:
        Options();
        return true;
    case 75:
        ShowKestruneWindow(WND_LOADGAME, 0, true, nullptr);
        return true;
    case 76:
        ChangeState(GS_CREDITS);
        return false;
    case 77:
        Exit();
        return true;
    case 78:
        LaunchEditor(L"");
        return true;
    default:
        return false;
    }
}

bool CGame::OnMouseEvent(const eng::SEvent& event)
{
    const bool onMap = m_State == GS_EDITOR || m_State == GS_PLAYING;
    switch (event.Mouse.Event) {
    case eng::MK_LEFT_DOWN:
        // A click goes to a pending aimed command; the map uses it for nothing else.
        if (m_State == GS_PLAYING && m_pCurLoc)
            RouteDirectionMouse(*m_pCurLoc, event);
        return m_State == GS_PLAYING;
    case eng::MK_RIGHT_DOWN:
        if (!onMap || !MapView.Inside(event.Mouse.X, event.Mouse.Y))
            return false;
        ShowLookWindow(qv::CPoint(event.Mouse.X, event.Mouse.Y));
        return true;
    case eng::MK_MIDDLE_DOWN:
        return true;
    case eng::MK_RIGHT_UP:
        if (!onMap)
            return false;
        HideLookWindow();
        return true;
    case eng::MK_MOVED:
        if (m_State != GS_EDITOR) {
            eng::gui::ICursorControl* cursor = m_pDevice->getCursorControl();
            if (cursor && cursor->isVisible())
                cursor->setVisible(false);
            if (!m_bCursorOn)
                SetArrowCursor();
        }
        m_MouseRestTime = m_pDevice->getTimer()->getRealTime();
        m_MouseRestPos = qv::CPoint(event.Mouse.X, event.Mouse.Y);
        return true;
    default:
        return false;
    }
}

void CGame::HideLookWindow()
{
    eng::gui::IGUIEnvironment* env = m_pDevice ? m_pDevice->getGUIEnvironment() : nullptr;
    if (!env)
        return;
    if (eng::gui::IGUIElement* look = env->getRootGUIElement()->getElementFromId(WND_LOOK, true))
        look->setVisible(false);
}

bool CGame::KeyDown(const eng::SEvent& event)
{
    const unsigned key = static_cast<unsigned>(event.Key.KeyCode);
    if (m_State == GS_CREDITS) {
        ChangeState(GS_MAINMENU);
        return true;
    }
    // While a directed command is pending every key goes to it.
    if (m_State == GS_PLAYING && m_pCurLoc && m_pCurLoc->m_pDirection)
        return RouteDirectionKey(*m_pCurLoc, event);
    if (m_State != GS_MAINMENU)
        return false;
    switch (key) {
    case 0x45: // E
        LaunchEditor(L"");
        return true;
    case 0x4E: // N
        Lacks(L"N: starting a new game is not part of this build.");
        return true;
    case 0x7A: // F11
        if (event.Key.Shift)
            Lacks(L"Shift+F11: the world validator is not part of this build.");
        else if (event.Key.Control)
            RunTests();
        return true;
    case 0x1B: // Escape
        return false;
    default:
        return true;
    }
}
