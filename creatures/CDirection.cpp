/*
 * Takes a directed command from creation to its end. DisplayPrompt either acts at once or leaves
 * the command pending; the two Route functions later feed it a key or a mouse press and call
 * PerformAction. The choice travels through the location's m_PendingTarget: a direction index from
 * 0 to 7 for a neighbour, a packed cell for an aimed command. Since running a command may destroy
 * it, no code here touches the object after a call that can close it.
 */
#include "creatures/CDirection.h"

#include "QVLib/CException.h"
#include "creatures/CDirAttack.h"
#include "creatures/CDirBite.h"
#include "creatures/CDirDoors.h"
#include "creatures/CDirKick.h"
#include "creatures/CDirQuestions.h"
#include "creatures/CDirTalk.h"
#include "creatures/CHero.h"
#include "creatures/CState.h"
#include "creatures/DirectionSupport.h"
#include "world/CGameContext.h"
#include "world/CLoc.h"
#include "world/MapView.h"

// The base of the directed commands, the three ways they prompt (a neighbour cell, an aimed cell, a
// yes-or-no question) and the routing of keys and mouse presses to the pending command.

using namespace direction;

namespace {

struct TDirectionKey {
    unsigned key;
    int32_t heading;
};

// The direction keys (arrows and keypad) and the heading each picks.
constexpr TDirectionKey DirectionKeys[] = {
    {eng::KeyLeft, HEAD_W},      {eng::KeyNumPad4, HEAD_W},  {eng::KeyUp, HEAD_N},
    {eng::KeyNumPad8, HEAD_N},   {eng::KeyRight, HEAD_E},    {eng::KeyNumPad6, HEAD_E},
    {eng::KeyDown, HEAD_S},      {eng::KeyNumPad2, HEAD_S},  {eng::KeyNumPad1, HEAD_SW},
    {eng::KeyNumPad3, HEAD_SE},  {eng::KeyNumPad7, HEAD_NW}, {eng::KeyNumPad9, HEAD_NE},
};

// Has to pass before IsTarget is called, because the commands index the location's maps with the
// cell.
bool InMap(const CLoc& loc, const qv::CPoint& cell)
{
    return cell.x >= 0 && cell.y >= 0 && cell.x < loc.m_Width && cell.y < loc.m_Height;
}

// Without a game, or with a stored event that is no key press, the answer counts as no.
bool IsYes(const eng::SEvent& event)
{
    const CGameContext* game = GameContext();
    return event.Kind == eng::EK_KEY_INPUT && game &&
           static_cast<unsigned>(event.Key.KeyCode) == game->GetYesKeyID();
}

} // namespace

// The caller receives a new object and owns it. A new mode needs a case here, or asking for it
// throws.
CDirection* CDirection::Create(EPointDirection mode)
{
    switch (mode) {
    case PD_DOOR:
        return new CDirDoor;
    case PD_DOOR_LOCK:
        return new CDirDoorLock;
    case PD_SEARCH:
        return new CDirSearch;
    case PD_DISARM_YN:
        return new CDirDisarmYN;
    case PD_SWAP:
        return new CDirSwap;
    case PD_SET_TRAP:
        return new CDirSetTrap;
    case PD_SUCK_BLOOD:
        return new CDirSuckBlood;
    case PD_BITE_YN:
        return new CDirBiteYN;
    case PD_KICK:
        return new CDirKick;
    case PD_TALK:
        return new CDirTalk;
    case PD_RANGED:
        return new CDirRanged;
    case PD_SPELL:
        return new CDirSpell;
    case PD_ORDER_ATTACK:
        return new CDirOrderAttack;
    case PD_ATTACK_YN:
        return new CDirAttackYN;
    case PD_WATER_YN:
        return new CDirWaterYN;
    case PD_QUIT_YN:
        return new CDirQuitYN;
    default:
        throw qv::CException(L"Unknown mode!", 82, L"Direction", L"Create", true);
    }
}

void CDirection::Init(CLoc* loc, CHero* hero, const eng::SEvent* event)
{
    m_pLoc = loc;
    m_pHero = hero;
    SetEvent(event);
}

void CDirection::SetEvent(const eng::SEvent* event)
{
    if (event) {
        m_Event = *event;
    } else {
        // The explicit kind makes the event tests in IsYes and Aim fail, so a command without
        // input is neither answered yes nor aimed.
        m_Event = eng::SEvent{};
        m_Event.Kind = NoEventKind;
    }
}

void CDirection::Close()
{
    // The location destroys this object: nothing of it may be touched afterwards.
    if (m_pLoc)
        m_pLoc->CancelPointDirection();
}

// Counts targets over directions 1 to 8 and remembers the last one found, which is the right one
// when the count ends at 1. The command may already be destroyed when this returns, through Close
// or through PerformAction.
void CDirectionPDT8::DisplayPrompt()
{
    const qv::CPoint hero = HeroCell(m_pHero);
    m_TargetCount = 0;
    uint8_t dir = 0;
    unsigned short last = NO_MONSTER;
    for (uint8_t d = 1; d <= 8; ++d) {
        const qv::CPoint cell = hero.GetNeighbor(d);
        if (!InMap(*m_pLoc, cell))
            continue;
        // Starting from the previous id leaves it unchanged for commands whose IsTarget writes
        // none.
        unsigned short id = last;
        if (!IsTarget(cell, id)) {
            last = id;
            continue;
        }
        ++m_TargetCount;
        dir = d;
        // A creature met in two consecutive directions is one partner for talking. With the same
        // id at directions 3 and 4 the count goes 1, 2, back to 1, so the talk starts without a
        // question.
        if (GetMode() == PD_TALK && id == last)
            --m_TargetCount;
        last = id;
    }
    if (m_TargetCount == 0) {
        if (CGameContext* game = GameContext())
            game->LogMsg(GetZeroTargetMsg().c_str(), LMT_INFO, false);
        Close();
    } else if (m_TargetCount == 1) {
        // Directions count from 1 and the pending index from 0, so direction 8 is stored as 7;
        // PerformAction adds the 1 back.
        m_pLoc->m_PendingTarget = dir - 1;
        PerformAction();
    } else {
        SetPrompt(GetManyTargetMsg());
    }
}

// The shared first step of the neighbour commands: it turns the pending index into a cell and
// leaves the outcome in m_TargetCount. An index outside 0 to 7 keeps the old target cell but
// clears the count.
void CDirectionPDT8::PerformAction()
{
    const int32_t index = m_pLoc->m_PendingTarget;
    if (index < 0 || index > 7) {
        m_TargetCount = 0;
        return;
    }
    const qv::CPoint cell = HeroCell(m_pHero).GetNeighbor(static_cast<uint8_t>(index + 1));
    m_TargetX = static_cast<uint16_t>(cell.x);
    m_TargetY = static_cast<uint16_t>(cell.y);
    unsigned short id = NO_MONSTER;
    // The target is tested again because a direction key may point at a neighbour the scan had
    // refused, or off the map.
    if (!InMap(*m_pLoc, cell) || !IsTarget(cell, id))
        m_TargetCount = 0;
}

CDirectionPDT8::SKept CDirectionPDT8::CloseBeforeWork()
{
    CDirectionPDT8::PerformAction();
    // Everything is copied before Close, while the members still exist; the location outlives the
    // command and can be held by reference.
    SKept kept{*m_pLoc, m_pHero, m_TargetX, m_TargetY, nullptr};
    const bool target = m_TargetCount != 0;
    Close();
    CGameContext* game = GameContext();
    // The game pointer doubles as the go-ahead: it stays null unless there is both a target and a
    // hero, so callers need one test.
    if (target && kept.hero)
        kept.game = game;
    return kept;
}

void CDirectionAim::DisplayPrompt()
{
    if (CGameContext* game = GameContext())
        game->SetCursorState(2);
}

bool CDirectionAim::CellAt(const CLoc& loc, const CHero* hero, int x, int y, uint16_t& cellX, uint16_t& cellY)
{
    // Negative offsets must be refused before the division, which rounds toward zero and would
    // turn a pixel just left of the view into column 0.
    const int column = x - mapview::Left, row = y - mapview::Top;
    if (column < 0 || row < 0 || column >= mapview::Columns * mapview::CellSize ||
        row >= mapview::Rows * mapview::CellSize)
        return false;
    // The view's scroll position is added to the cell in the window: column 3 with m_ViewX 10 is
    // map column 13. The outputs are written only once the cell is known to be on the map.
    const int mapX = column / mapview::CellSize + (hero ? hero->m_ViewX : 0);
    const int mapY = row / mapview::CellSize + (hero ? hero->m_ViewY : 0);
    if (mapX >= loc.m_Width || mapY >= loc.m_Height)
        return false;
    cellX = static_cast<uint16_t>(mapX);
    cellY = static_cast<uint16_t>(mapY);
    return true;
}

bool CDirectionAim::Aim()
{
    if (m_Event.Kind != eng::EK_MOUSE_INPUT || m_Event.Mouse.Event != eng::MK_LEFT_DOWN)
        return false;
    uint16_t x = 0, y = 0;
    if (!CellAt(*m_pLoc, m_pHero, m_Event.Mouse.X, m_Event.Mouse.Y, x, y))
        return false;
    m_TargetX = x;
    m_TargetY = y;
    // Cell (12, 3) is packed as 12 + 3 * 65536 = 196620.
    m_pLoc->m_PendingTarget = static_cast<int32_t>(uint32_t(m_TargetX) | uint32_t(m_TargetY) << 16);
    return true;
}

void CDirectionAim::PerformAction()
{
    Aim();
}

void CDirectionYN::DisplayPrompt()
{
    SetPrompt(GetQuestionMsg());
}

void CDirectionYN::PerformAction()
{
    m_bYes = IsYes(m_Event);
}

// The command is fetched once and may be gone after PerformAction, so each path only returns
// afterwards. True means the key is used up, even when it had no effect.
bool RouteDirectionKey(CLoc& loc, const eng::SEvent& event)
{
    CDirection* command = loc.m_pDirection;
    if (!command || event.Kind != eng::EK_KEY_INPUT)
        return false;
    const unsigned key = static_cast<unsigned>(event.Key.KeyCode);
    // Questions are handled before the Escape test, so Escape does not cancel them; they wait for
    // one of the two answer keys.
    if (command->GetType() == DK_YESNO) {
        const CGameContext* game = GameContext();
        if ((game && key == game->GetYesKeyID()) || key == eng::KeyN) {
            // The event must be stored first, since a question reads its answer from it.
            command->SetEvent(&event);
            command->PerformAction();
        }
        return true;
    }
    if (key == eng::KeyEscape) {
        loc.CancelPointDirection();
        return true;
    }
    // An aimed command takes its cell only from a mouse press: direction keys are swallowed.
    if (command->GetType() != DK_NEIGHBOUR)
        return true;
    for (const TDirectionKey& entry : DirectionKeys)
        if (entry.key == key) {
            // The heading must be in place before PerformAction, which reads it as the direction
            // index; the key event itself is not stored.
            loc.m_PendingTarget = entry.heading;
            command->PerformAction();
            break;
        }
    return true;
}

bool RouteDirectionMouse(CLoc& loc, const eng::SEvent& event)
{
    CDirection* command = loc.m_pDirection;
    if (!command || event.Kind != eng::EK_MOUSE_INPUT || event.Mouse.Event != eng::MK_LEFT_DOWN)
        return false;
    // A click during a neighbour command or a question is reported as unused and leaves the
    // command pending.
    if (command->GetType() != DK_AIM)
        return false;
    // Aim reads the pixel from the stored event, so it is set before the command runs; a click off
    // the map still counts as used.
    command->SetEvent(&event);
    command->PerformAction();
    return true;
}
