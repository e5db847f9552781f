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
#include "QVLib/CRnd.h"
#include "creatures/CDirection.h"
#include "editor/CEditor.h"
#include "editor/Editor.h"
#include "creatures/CHero.h"
#include "creatures/CState.h"
#include "game/CLog.h"
#include "game/base/CheckedFormat.h"
#include "items/CItem.h"
#include "items/TInvActionFlags.h"
#include "world/TSpecialObject.h"
#include "world/CLoc.h"

#include <iostream>

namespace {

// The HUD buttons in their order: the window each opens (help: the key list), WND_NONE for save
// and options.
constexpr EWindowID HudWindows[8] = {WND_CHARACTER, WND_INVENTORY, WND_SPELLS, WND_SKILLS,
                                     WND_WORLDMAP,  WND_NONE,      WND_KEYS,   WND_NONE};
constexpr int HudSave = 5;
constexpr int HudOptions = 7;

// The map view in screen pixels, half-open.
const qv::CRect MapView(5, 20, 640, 480);

} // namespace

// One row of the command table of the editor and playing states. A key's rows are tried in table
// order and the first that applies issues its command: a Shift row while Shift is held, a Control
// row while Control is held, an Any row always. A key none of whose rows applies has no command.
struct TKeyCommand {
    enum EModifier { Any, Shift, Control };
    enum ECommand {
        Step,           // the hero steps in the heading m_Value
        Rest,           // the hero rests in the way m_Value
        QuickSpell,     // the spell of quick slot m_Value; an empty slot does nothing
        Window,         // the game window m_Value, modal, argument 0
        Inventory,      // the inventory, modal, in the mode m_Value
        Direction,      // the directed command m_Value with an empty event
        DirectionOfKey, // the directed command m_Value with the key's event
        Talk,           // the talk command, only while no game window is open
        Bite,           // the bite to drink, only for a blood drinker
        Search,
        Centre,
        ClearLog,
        Look,           // the look popup on the hero's own cell
        PickUp,
        ReadSign,       // a road sign of the hero's cell, else the inventory for reading
        Save,           // only while playing
        StairsUp,       // a staircase of object 19, 36 or 169
        StairsDown,     // a staircase of object 18, 35 or 168
        DebugOverlay,   // flips the object-count overlay
        SelfTests,
        Nothing,
    };
    unsigned m_Key;
    EModifier m_Modifier;
    ECommand m_Command;
    int m_Value;
};

namespace {

using K = TKeyCommand;

constexpr TKeyCommand KeyCommands[] = {
    {eng::KeyLeft, K::Any, K::Step, HEAD_W},
    {eng::KeyNumPad4, K::Any, K::Step, HEAD_W},
    {eng::KeyUp, K::Any, K::Step, HEAD_N},
    {eng::KeyNumPad8, K::Any, K::Step, HEAD_N},
    {eng::KeyRight, K::Any, K::Step, HEAD_E},
    {eng::KeyNumPad6, K::Any, K::Step, HEAD_E},
    {eng::KeyDown, K::Any, K::Step, HEAD_S},
    {eng::KeyNumPad2, K::Any, K::Step, HEAD_S},
    {eng::KeyNumPad7, K::Any, K::Step, HEAD_NW},
    {eng::KeyNumPad9, K::Any, K::Step, HEAD_NE},
    {eng::KeyNumPad3, K::Any, K::Step, HEAD_SE},
    {eng::KeyNumPad1, K::Any, K::Step, HEAD_SW},
    {eng::Key5, K::Any, K::Rest, REST_TURN},
    {eng::KeyNumPad5, K::Any, K::Rest, REST_TURN},
    {eng::Key1, K::Any, K::QuickSpell, 0},
    {eng::Key2, K::Any, K::QuickSpell, 1},
    {eng::Key3, K::Any, K::QuickSpell, 2},
    {eng::Key4, K::Any, K::QuickSpell, 3},
    {eng::KeyA, K::Any, K::Window, WND_SKILLS},
    {eng::KeyB, K::Any, K::Window, WND_BESTIARY},
    {eng::KeyC, K::Control, K::Direction, PD_DOOR},
    {eng::KeyC, K::Any, K::Window, WND_CHARACTER},
    {eng::KeyD, K::Any, K::Inventory, INV_DIP_ITEM},
    {eng::KeyE, K::Any, K::Inventory, INV_EATDRINK},
    {eng::KeyF, K::Any, K::Search, 0},
    {eng::KeyG, K::Any, K::Direction, PD_SWAP},
    {eng::KeyH, K::Any, K::Centre, 0},
    {eng::KeyI, K::Any, K::Inventory, INV_BROWSE},
    {eng::KeyK, K::Any, K::Direction, PD_KICK},
    {eng::KeyL, K::Shift, K::ClearLog, 0},
    {eng::KeyL, K::Control, K::Direction, PD_DOOR_LOCK},
    {eng::KeyL, K::Any, K::Look, 0},
    {eng::KeyM, K::Any, K::Window, WND_WORLDMAP},
    {eng::KeyP, K::Any, K::PickUp, 0},
    {eng::KeyQ, K::Any, K::DirectionOfKey, PD_QUIT_YN},
    {eng::KeyR, K::Any, K::ReadSign, 0},
    {eng::KeyS, K::Shift, K::Save, 0}, // Shift before Control, so Shift+Control+S saves
    {eng::KeyS, K::Control, K::Rest, REST_HEALED},
    {eng::KeyS, K::Any, K::Rest, REST_ASK},
    {eng::KeyT, K::Any, K::Talk, 0},
    {eng::KeyU, K::Control, K::Window, WND_CONSTRUCT}, // U alone has no command
    {eng::KeyV, K::Shift, K::DirectionOfKey, PD_SUCK_BLOOD}, // into a vial
    {eng::KeyV, K::Any, K::Bite, 0},
    {eng::KeyW, K::Any, K::Direction, PD_RANGED},
    {eng::KeyZ, K::Any, K::Window, WND_SPELLS},
    {eng::KeyF8, K::Any, K::DebugOverlay, 0},
    {eng::KeyF11, K::Control, K::SelfTests, 0},
    {eng::KeyF11, K::Any, K::Nothing, 0},
    {eng::KeyComma, K::Any, K::StairsUp, 0},
    {eng::KeyPeriod, K::Any, K::StairsDown, 0},
    {eng::KeySlash, K::Any, K::Window, WND_KEYS},
};

} // namespace

bool CGame::OnEvent(const eng::SEvent& event)
{
    switch (event.Kind) {
    case eng::EK_GUI_EVENT:
        return OnGuiEvent(event);
    case eng::EK_MOUSE_INPUT:
        return OnMouseEvent(event);
    case eng::EK_KEY_INPUT:
        // A key that a modal window of the editor left (a property dialog, a message box, a file
        // dialog, a game window opened there) ends here: the editor's commands and the play
        // commands would change the location under the window, or leave the editor and free it
        // (the quit question's Control+Y) while the window's code still runs on it.
        if (m_State == GS_EDITOR && UnderModalScreen())
            return true;
        // The editor sees a pressed key first; a key it takes goes no further (and is reported
        // as not absorbed).
        if (event.Key.Pressed && m_State == GS_EDITOR && Editor && Editor->OnEvent(event))
            return false;
        if (event.Key.Pressed)
            return KeyDown(event);
        if (event.Key.KeyCode == eng::KeyL) {
            HideLookWindow();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Clicks of the HUD and the main menu; every other GUI event, and the clicks of other buttons, are
// the location editor's while one exists.
bool CGame::OnGuiEvent(const eng::SEvent& event)
{
    if (event.Gui.Code != eng::gui::EGET_BUTTON_CLICKED)
        return Editor ? Editor->OnEvent(event) : false;
    if (!event.Gui.Caller)
        return false;
    eng::gui::IGUIElement* caller = event.Gui.Caller;
    for (int k = 0; k < 8; ++k) {
        if (!m_pHudButtons[k] || caller != m_pHudButtons[k])
            continue;
        if (HudWindows[k] != WND_NONE)
            ShowKestruneWindow(HudWindows[k], 0, true, nullptr);
        else if (k == HudSave)
            Save(false);
        else if (k == HudOptions)
            Options();
        return true;
    }
    const int id = caller->getID();
    // A button of the main menu that kept the mouse (pressed before a modal window opened over
    // it) is not clicked through that window.
    if (id >= MENU_NEW && id <= MENU_EDITOR && UnderModalScreen())
        return true;
    switch (id) {
    case MENU_NEW:
        New();
        return true;
    case MENU_OPTIONS:
        Options();
        return true;
    case MENU_LOAD:
        ShowKestruneWindow(WND_LOADGAME, 0, true, nullptr);
        return true;
    case MENU_CREDITS:
        ChangeState(GS_CREDITS);
        return false;
    case MENU_EXIT:
        Exit();
        return true;
    case MENU_EDITOR:
        LaunchEditor(L"");
        return true;
    default:
        return Editor ? Editor->OnEvent(event) : false;
    }
}

bool CGame::UnderModalScreen() const
{
    eng::gui::IGUIEnvironment* env = m_pDevice ? m_pDevice->getGUIEnvironment() : nullptr;
    if (!env)
        return false;
    for (auto* node = env->getRootGUIElement()->getChildren().getFirst(); node; node = node->next)
        if (node->element->getType() == eng::gui::EGUIET_MODAL_SCREEN && node->element->isVisible())
            return true;
    return false;
}

bool CGame::OnMouseEvent(const eng::SEvent& event)
{
    const bool onMap = m_State == GS_EDITOR || m_State == GS_PLAYING;
    switch (event.Mouse.Event) {
    case eng::MK_LEFT_DOWN:
        if (m_State == GS_EDITOR)
            return Editor ? Editor->OnEvent(event) : false;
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
    case eng::MK_LEFT_UP:
        return m_State == GS_EDITOR && Editor ? Editor->OnEvent(event) : false;
    case eng::MK_MOVED:
        if (m_State == GS_EDITOR && Editor)
            Editor->OnEvent(event);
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
    unsigned key = static_cast<unsigned>(event.Key.KeyCode);
    if (m_State == GS_CREDITS) {
        ChangeState(GS_MAINMENU);
        return true;
    }
    if (m_State == GS_MAINMENU) {
        switch (key) {
        case eng::KeyE:
            LaunchEditor(L"");
            return true;
        case eng::KeyN:
            New();
            return true;
        case eng::KeyF11:
            if (event.Key.Shift)
                ValidateWorld(true);
            else if (event.Key.Control)
                RunTests();
            return true;
        case eng::KeyEscape:
            return false;
        default:
            return true;
        }
    }
    // The loading and exiting states may have neither a hero nor a current location (a failed
    // load stays in the loading state): keys take no command there.
    if (m_State != GS_PLAYING && m_State != GS_EDITOR)
        return false;
    // While a directed command is pending every key goes to it.
    if (m_pCurLoc && m_pCurLoc->m_pDirection)
        return RouteDirectionKey(*m_pCurLoc, event);
    if (key == eng::KeyF1) {
        ShowGUISpy();
        return true;
    }
    if (!m_pHero || !m_pCurLoc)
        return false;
    const bool movement = (key >= eng::KeyNumPad1 && key <= eng::KeyNumPad9) || (key >= eng::KeyLeft && key <= eng::KeyDown);
    if (movement && m_pHero->m_States.IsState(ST_DELIRIUM)) {
        LogMsg(m_Strings.GetString(L"STR_GAME_MSG_DELIRIUM_EFFECT1").c_str(), LMT_INFO, false);
        if (qv::CRnd::Chance(1, 4))
            LogMsg(m_Strings.GetString(L"STR_GAME_MSG_DELIRIUM_EFFECT2").c_str(), LMT_INFO, false);
        key = eng::KeyNumPad1 + static_cast<unsigned>(qv::CRnd::Rand(0, 8));
    }
    return PlayKey(key, event);
}

// The command table of the editor and playing states; false for a key without a command.
bool CGame::PlayKey(unsigned key, const eng::SEvent& event)
{
    for (const TKeyCommand& row : KeyCommands) {
        if (row.m_Key != key)
            continue;
        if ((row.m_Modifier == TKeyCommand::Shift && !event.Key.Shift) ||
            (row.m_Modifier == TKeyCommand::Control && !event.Key.Control))
            continue;
        RunKeyCommand(row, event);
        return true;
    }
    return false;
}

void CGame::RunKeyCommand(const TKeyCommand& row, const eng::SEvent& event)
{
    CHero& hero = *m_pHero;
    CLoc& loc = *m_pCurLoc;
    switch (row.m_Command) {
    case TKeyCommand::Step:
        hero.Move(static_cast<EHeading>(row.m_Value), false, false);
        break;
    case TKeyCommand::Rest:
        hero.Rest(static_cast<ERestType>(row.m_Value));
        break;
    case TKeyCommand::QuickSpell:
        if (hero.m_QuickSpells[row.m_Value] != CHero::NoSpell)
            hero.AttemptCastSpell(hero.m_QuickSpells[row.m_Value], false, 0);
        break;
    case TKeyCommand::Window:
        ShowKestruneWindow(static_cast<EWindowID>(row.m_Value), 0, true, nullptr);
        break;
    case TKeyCommand::Inventory:
        ShowKestruneWindow(WND_INVENTORY, row.m_Value, true, nullptr);
        break;
    case TKeyCommand::Direction:
        loc.PointDirection(static_cast<EPointDirection>(row.m_Value), nullptr);
        break;
    case TKeyCommand::DirectionOfKey:
        loc.PointDirection(static_cast<EPointDirection>(row.m_Value), &event);
        break;
    case TKeyCommand::Talk:
        if (m_OpenWindowID == WND_NONE)
            loc.PointDirection(PD_TALK, &event);
        break;
    case TKeyCommand::Bite:
        if (hero.m_States.IsState(ST_VAMPIRE))
            loc.PointDirection(PD_SUCK_BLOOD, &event);
        break;
    case TKeyCommand::Search:
        hero.Search();
        break;
    case TKeyCommand::Centre:
        CenterView();
        break;
    case TKeyCommand::ClearLog:
        if (m_pLog)
            m_pLog->Clear();
        break;
    case TKeyCommand::Look:
        ShowLookWindow(qv::CPoint((hero.m_PosX - hero.m_ViewX) * 32 + 6, (hero.m_PosY - hero.m_ViewY) * 32 + 21));
        break;
    case TKeyCommand::PickUp:
        PickUp();
        break;
    case TKeyCommand::ReadSign:
        ReadSign();
        break;
    case TKeyCommand::Save:
        if (m_State == GS_PLAYING)
            Save(false);
        break;
    case TKeyCommand::StairsUp:
        UseStairs(19, 36, 169);
        break;
    case TKeyCommand::StairsDown:
        UseStairs(18, 35, 168);
        break;
    case TKeyCommand::DebugOverlay:
        m_bDebugOverlay = !m_bDebugOverlay;
        break;
    case TKeyCommand::SelfTests:
        RunTests();
        break;
    case TKeyCommand::Nothing:
        break;
    }
}

// The road sign of the hero's cell; off a sign the inventory opens for reading.
void CGame::ReadSign()
{
    const TSpecialObject& sign = m_pCurLoc->m_SpecialMap.At(m_pHero->m_PosX, m_pHero->m_PosY);
    if (!sign.m_Present || sign.m_Type != SOT_SIGN) {
        ShowKestruneWindow(WND_INVENTORY, INV_READ, true, nullptr);
        return;
    }
    if (m_pHero->GetLevel(SKILL_READING) == 0) {
        LogMsg(m_Strings.GetString(L"STR_GAME_MSG_READ_FAILED").c_str(), LMT_INFO, false);
        return;
    }
    const qvstring id = sign.GetText();
    ImportantMsg(m_Strings.GetString(m_Strings.IsValidID(id) ? id : qvstring(L"STR_EMPTY_SIGN")), false);
}

// Picks up what lies on the hero's cell: a single stack straight into the inventory, more than one
// through the inventory window's floor pane. Takes no game time.
void CGame::PickUp()
{
    const uint16_t x = m_pHero->m_PosX, y = m_pHero->m_PosY;
    if (!m_pCurLoc->IsAnyItem(x, y))
        return;
    if (m_pCurLoc->GetItemCount(x, y) > 1) {
        ShowKestruneWindow(WND_INVENTORY, INV_BROWSE, true, nullptr);
        return;
    }
    const CItem* floor = m_pCurLoc->GetItem(x, y, 0);
    if (!floor)
        return;
    // The name is taken before the stack moves.
    const CItem item = *floor;
    const bool english = qv::equals(m_Config.GetValue(L"lang").ConvertToString(), L"en", false);
    switch (m_pHero->InvAdd(item)) {
    case CHero::InvAdded:
        LogMsg(CheckedStrf(m_Strings.GetString(L"STR_GAME_MSG_PICKUP"), L"You pick up %s.",
                           item.GetStatName(CASE_B, false, false, english))
                   .c_str(),
               LMT_INFO, false);
        m_pCurLoc->RemoveItem(x, y, 0, 0xFFFFFFFFu);
        break;
    case CHero::InvTooHeavy:
        LogMsg(m_Strings.GetString(L"STR_GAME_MSG_PICKUP_TOO_HEAVY").c_str(), LMT_INFO, false);
        break;
    default:
        LogMsg(m_Strings.GetString(L"STR_GAME_MSG_PICKUP_NO_ROOM").c_str(), LMT_INFO, false);
        break;
    }
}

// The portal of the hero's cell when the object it shows is one of the three.
void CGame::UseStairs(uint16_t a, uint16_t b, uint16_t c)
{
    const TSpecialObject portal = m_pCurLoc->m_SpecialMap.At(m_pHero->m_PosX, m_pHero->m_PosY);
    if (!portal.m_Present || portal.m_Type != SOT_PORTAL)
        return;
    if (portal.m_Value == a || portal.m_Value == b || portal.m_Value == c)
        m_pCurLoc->ExecuteSpecialObject(m_pHero->m_PosX, m_pHero->m_PosY, true);
}
