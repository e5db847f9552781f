#pragma once

// A directed command: a hero's action that waits for one more input before it runs (a neighbouring
// cell picked with a direction key, a map cell picked with the mouse, or a yes/no answer). The
// current location creates it through CLoc::PointDirection and owns it as its pending command
// (m_pDirection) until the command has run or was cancelled; closing destroys it. The object is
// never saved.
//
// Three kinds derive from the base: CDirectionPDT8 (a target among the eight neighbours),
// CDirectionAim (a cell of the map view picked with the mouse) and CDirectionYN (a question). Each
// of the sixteen commands derives from the class of its kind and is declared in the header of its
// family: CDirDoors.h (closing and locking doors, searching, disarming and setting traps),
// CDirKick.h, CDirBite.h (biting and its question), CDirTalk.h (talking and swapping places),
// CDirAttack.h (the attack order, throwing and shooting, the spell's target, the attack question)
// and CDirQuestions.h (the water and quit questions). Create builds every one of them.

#include "QVLib/CPoint.h"
#include "engine/SEvent.h"

#include <cstdint>
#include <string>

class CGameContext;
class CLoc;
class CHero;

enum EPointDirection : uint32_t {
    PD_DOOR = 1,
    PD_DOOR_LOCK = 2,
    PD_SPELL = 3,
    PD_SUCK_BLOOD = 4,
    PD_KICK = 5,
    PD_TALK = 6,
    PD_RANGED = 7,
    PD_ORDER_ATTACK = 8,
    PD_SWAP = 9,
    PD_SEARCH = 10,
    PD_SET_TRAP = 11,
    PD_ATTACK_YN = 12,
    PD_WATER_YN = 13,
    PD_DISARM_YN = 14,
    PD_BITE_YN = 15,
    PD_QUIT_YN = 16,
};

// The kind codes of GetType.
enum EDirectionKind : int {
    DK_YESNO = 1,
    DK_NEIGHBOUR = 2,
    DK_AIM = 3,
};

// The event kind stored when a command has no event (the device never produces it).
constexpr eng::EEVENT_KIND NoEventKind = static_cast<eng::EEVENT_KIND>(4);

class CDirection {
public:
    // A new command of the mode's class: no location, target (0, 0), no targets counted; the
    // caller sets the hero and the event (Init). Modes 1 to 16 each have their command; any other
    // mode (0, above 16) throws qv::CException "Unknown mode!".
    static CDirection* Create(EPointDirection mode);

    virtual ~CDirection() = default;
    CDirection(const CDirection&) = delete;
    CDirection& operator=(const CDirection&) = delete;

    // The location and the hero, then the event as SetEvent stores it.
    void Init(CLoc* loc, CHero* hero, const eng::SEvent* event);
    // A copy of the event; null stores an event of kind NoEventKind.
    void SetEvent(const eng::SEvent* event);

    virtual EPointDirection GetMode() const = 0;
    virtual int GetType() const = 0;
    // Runs the command with the input now stored. Ends by closing the command (which destroys
    // it), so the caller touches the object no more.
    virtual void PerformAction() = 0;
    // Called once right after creation: shows the prompt or acts at once.
    virtual void DisplayPrompt() = 0;

    CLoc* m_pLoc = nullptr;
    CHero* m_pHero = nullptr;
    uint16_t m_TargetX = 0, m_TargetY = 0;
    uint16_t m_TargetCount = 0;
    eng::SEvent m_Event{};

protected:
    CDirection() { m_Event.Kind = NoEventKind; }
    // Destroys this command through its location (CLoc::CancelPointDirection).
    void Close();
};

// A target among the eight neighbours of the hero.
class CDirectionPDT8 : public CDirection {
public:
    int GetType() const override { return DK_NEIGHBOUR; }
    // The neighbour scan: no target logs GetZeroTargetMsg and closes, one target acts at once, more
    // put GetManyTargetMsg into the prompt line.
    void DisplayPrompt() override;
    // The target cell of the direction index in the location's pending target; m_TargetCount
    // becomes 0 when that cell is no target. The command then acts only with a count left.
    void PerformAction() override = 0;

    virtual std::wstring GetZeroTargetMsg() const = 0;
    virtual std::wstring GetManyTargetMsg() const = 0;
    // Whether the cell (inside the map) is a target; the talk and swap commands write the creature
    // index standing there (0xFFFE for none) into creature.
    virtual bool IsTarget(const qv::CPoint& cell, unsigned short& creature) = 0;

protected:
    // What a command that closes before its work keeps of itself.
    struct SKept {
        CLoc& loc;
        CHero* hero;
        uint16_t x, y; // the target cell
        CGameContext* game; // null when there is nothing to do: no target, no hero or no game
    };
    // The neighbour step (PerformAction of this class), then Close, for work that runs without the
    // command: the close destroys it, so the caller touches no member afterwards.
    SKept CloseBeforeWork();
};

// A cell of the map view picked with the left mouse button.
class CDirectionAim : public CDirection {
public:
    int GetType() const override { return DK_AIM; }
    // The target cursor; the command's own prompt follows in its override.
    void DisplayPrompt() override = 0;
    // Runs the aim step (Aim); the command then acts only on a picked cell.
    void PerformAction() override = 0;

    // The map cell under the window pixel (x, y): false for a pixel outside the 20 x 15 cells the
    // map view shows at (5, 20) and for a cell outside the location's map.
    static bool CellAt(const CLoc& loc, const CHero* hero, int x, int y, uint16_t& cellX, uint16_t& cellY);

protected:
    // The aim step: a stored left mouse press on a cell of the map (CellAt) makes that cell the
    // target and packs it into the location's pending target (x low, y high 16 bits). Answers
    // false, with nothing changed, for any other event and any other pixel: the command then stays
    // pending for the next click.
    bool Aim();
};

// A yes/no question, answered with the yes key or 'N'.
class CDirectionYN : public CDirection {
public:
    int GetType() const override { return DK_YESNO; }
    // Puts the question into the prompt line.
    void DisplayPrompt() override;
    // m_bYes := the stored key is the yes key.
    void PerformAction() override = 0;
    virtual std::wstring GetQuestionMsg() const = 0;

    bool m_bYes = false;
};

// The routing of input to the location's pending command, as the shell does it while the game is
// playing; both answer true when the event went to the command (or was swallowed for it).
// A key press: a question takes only the yes key and 78 ('N'); the other kinds take Escape
// (cancel) and the eight direction keys (the direction index into the pending target, then
// PerformAction). Every other key is swallowed.
bool RouteDirectionKey(CLoc& loc, const eng::SEvent& event);
// A left mouse press goes to an aimed command; with another kind it does nothing (false).
bool RouteDirectionMouse(CLoc& loc, const eng::SEvent& event);
