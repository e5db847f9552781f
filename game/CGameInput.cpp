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

constexpr unsigned KeyL = 76;

} // namespace

bool CGame::OnEvent(const eng::SEvent& event)
{
    switch (event.Kind) {
    case eng::EK_GUI_EVENT:
        return OnGuiEvent(event);
    case eng::EK_MOUSE_INPUT:
        return OnMouseEvent(event);
    case eng::EK_KEY_INPUT:
        // The editor sees a pressed key first; a key it takes goes no further (and is reported
        // as not absorbed).
        if (event.Key.Pressed && m_State == GS_EDITOR && Editor && Editor->OnEvent(event))
            return false;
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
    if (id >= 73 && id <= 78 && UnderModalScreen())
        return true;
    switch (id) {
    case 73:
        New();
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
        case 0x45: // E
            LaunchEditor(L"");
            return true;
        case 0x4E: // N
            New();
            return true;
        case 0x7A: // F11
            if (event.Key.Shift)
                ValidateWorld(true);
            else if (event.Key.Control)
                RunTests();
            return true;
        case 0x1B: // Escape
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
    if (key == 0x70) { // F1
        ShowGUISpy();
        return true;
    }
    if (!m_pHero || !m_pCurLoc)
        return false;
    const bool movement = (key >= 0x61 && key <= 0x69) || (key >= 0x25 && key <= 0x28);
    if (movement && m_pHero->m_States.IsState(ST_DELIRIUM)) {
        LogMsg(m_Strings.GetString(L"STR_GAME_MSG_DELIRIUM_EFFECT1").c_str(), LMT_INFO, false);
        if (qv::CRnd::Chance(1, 4))
            LogMsg(m_Strings.GetString(L"STR_GAME_MSG_DELIRIUM_EFFECT2").c_str(), LMT_INFO, false);
        key = 0x61 + static_cast<unsigned>(qv::CRnd::Rand(0, 8));
    }
    return PlayKey(key, event);
}

// The command table of the editor and playing states; false for a key without a command.
bool CGame::PlayKey(unsigned key, const eng::SEvent& event)
{
    CHero& hero = *m_pHero;
    CLoc& loc = *m_pCurLoc;
    switch (key) {
    case 0x25: // left
    case 0x64: // keypad 4
        hero.Move(HEAD_W, false, false);
        return true;
    case 0x26: // up
    case 0x68: // keypad 8
        hero.Move(HEAD_N, false, false);
        return true;
    case 0x27: // right
    case 0x66: // keypad 6
        hero.Move(HEAD_E, false, false);
        return true;
    case 0x28: // down
    case 0x62: // keypad 2
        hero.Move(HEAD_S, false, false);
        return true;
    case 0x67:
        hero.Move(HEAD_NW, false, false);
        return true;
    case 0x69:
        hero.Move(HEAD_NE, false, false);
        return true;
    case 0x63:
        hero.Move(HEAD_SE, false, false);
        return true;
    case 0x61:
        hero.Move(HEAD_SW, false, false);
        return true;
    case 0x31: // 1 to 4: the quick-spell slots
    case 0x32:
    case 0x33:
    case 0x34:
        if (hero.m_QuickSpells[key - 0x31] != CHero::NoSpell)
            hero.AttemptCastSpell(hero.m_QuickSpells[key - 0x31], false, 0);
        return true;
    case 0x35: // 5
    case 0x65: // keypad 5
        hero.Rest(REST_TURN);
        return true;
    case 0x41: // A
        ShowKestruneWindow(WND_SKILLS, 0, true, nullptr);
        return true;
    case 0x42: // B
        ShowKestruneWindow(WND_BESTIARY, 0, true, nullptr);
        return true;
    case 0x43: // C
        if (event.Key.Control)
            loc.PointDirection(PD_DOOR, nullptr);
        else
            ShowKestruneWindow(WND_CHARACTER, 0, true, nullptr);
        return true;
    case 0x44: // D
        ShowKestruneWindow(WND_INVENTORY, INV_DIP_ITEM, true, nullptr);
        return true;
    case 0x45: // E
        ShowKestruneWindow(WND_INVENTORY, INV_EATDRINK, true, nullptr);
        return true;
    case 0x46: // F
        hero.Search();
        return true;
    case 0x47: // G
        loc.PointDirection(PD_SWAP, nullptr);
        return true;
    case 0x48: // H
        CenterView();
        return true;
    case 0x4B: // K
        loc.PointDirection(PD_KICK, nullptr);
        return true;
    case 0x4C: // L
        if (event.Key.Shift) {
            if (m_pLog)
                m_pLog->Clear();
        } else if (event.Key.Control) {
            loc.PointDirection(PD_DOOR_LOCK, nullptr);
        } else {
            ShowLookWindow(qv::CPoint((hero.m_PosX - hero.m_ViewX) * 32 + 6, (hero.m_PosY - hero.m_ViewY) * 32 + 21));
        }
        return true;
    case 0x4D: // M
        ShowKestruneWindow(WND_WORLDMAP, 0, true, nullptr);
        return true;
    case 0xBF: // /
        ShowKestruneWindow(WND_KEYS, 0, true, nullptr);
        return true;
    case 0x49: // I
        ShowKestruneWindow(WND_INVENTORY, INV_BROWSE, true, nullptr);
        return true;
    case 0x50: // P
        PickUp();
        return true;
    case 0x51: // Q
        loc.PointDirection(PD_QUIT_YN, &event);
        return true;
    case 0x52: // R
        ReadSign();
        return true;
    case 0x53: // S: Shift is tested before Control, so Shift+Control+S saves too
        if (event.Key.Shift) {
            if (m_State == GS_PLAYING)
                Save(false);
        } else if (event.Key.Control) {
            hero.Rest(REST_HEALED);
        } else {
            hero.Rest(REST_ASK);
        }
        return true;
    case 0x54: // T
        if (m_OpenWindowID == WND_NONE)
            loc.PointDirection(PD_TALK, &event);
        return true;
    case 0x57: // W
        loc.PointDirection(PD_RANGED, nullptr);
        return true;
    case 0x55: // U
        if (!event.Key.Control)
            return false;
        ShowKestruneWindow(WND_CONSTRUCT, 0, true, nullptr);
        return true;
    case 0x56: // V
        if (event.Key.Shift || hero.m_States.IsState(ST_VAMPIRE))
            loc.PointDirection(PD_SUCK_BLOOD, &event);
        return true;
    case 0x5A: // Z
        ShowKestruneWindow(WND_SPELLS, 0, true, nullptr);
        return true;
    case 0x77: // F8
        m_bDebugOverlay = !m_bDebugOverlay;
        return true;
    case 0x7A: // F11
        if (event.Key.Control)
            RunTests();
        return true;
    case 0xBC: // ,
        UseStairs(19, 36, 169);
        return true;
    case 0xBE: // .
        UseStairs(18, 35, 168);
        return true;
    default:
        return false;
    }
}

// The road sign of the hero's cell; off a sign the inventory opens for reading.
void CGame::ReadSign()
{
    const TSpecialObject& sign = m_pCurLoc->m_SpecialMap.At(m_pHero->m_PosX, m_pHero->m_PosY);
    if (!sign.m_Present || sign.m_Type != 3) {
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
    case 2:
        LogMsg(CheckedStrf(m_Strings.GetString(L"STR_GAME_MSG_PICKUP"), L"You pick up %s.",
                           item.GetStatName(CASE_B, false, false, english))
                   .c_str(),
               LMT_INFO, false);
        m_pCurLoc->RemoveItem(x, y, 0, 0xFFFFFFFFu);
        break;
    case 1:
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
    if (!portal.m_Present || portal.m_Type != 1)
        return;
    if (portal.m_Value == a || portal.m_Value == b || portal.m_Value == c)
        m_pCurLoc->ExecuteSpecialObject(m_pHero->m_PosX, m_pHero->m_PosY, true);
}
