#pragma once

// A directed command: a hero's action that waits for one more input before it runs (a neighbouring
// cell picked with a direction key, a map cell picked with the mouse, or a yes/no answer). The
// current location creates it through CLoc::PointDirection and owns it as its pending command
// (m_pDirection) until the command has run or was cancelled; closing destroys it. The object is
// never saved.
//
// Three kinds derive from the base: CDirectionPDT8 (a target among the eight neighbours),
// CDirectionAim (a cell of the map view picked with the mouse) and CDirectionYN (a question). Each
// command class derives from the class of its kind. The commands of this build are the talk
// command, the companion's attack order and the attack, water and quit questions; Create refuses
// every other mode.

#include "QVLib/CPoint.h"
#include "engine/SEvent.h"

#include <cstdint>
#include <string>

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
    // caller sets the hero and the event (Init). Throws qv::CException "Unknown mode!" for a
    // mode this build has no command for (0 and above 16 included).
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

// Talking to a neighbour: an NPC whose script is loaded, or a friend of the hero, alive, present on
// the map and not hostile to the hero. Opens the conversation window (1031) with the creature.
class CDirTalk : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_TALK; }
    // Closes first, so the prompt line is empty and the cursor restored during the conversation;
    // the conversation runs inside the window, and the turn does not end.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// The victim of a companion ordered to attack (CGame::IssueOrder leaves the companion's creature
// id in the location's pending target and starts this command): the creature the player clicks.
class CDirOrderAttack : public CDirectionAim {
public:
    EPointDirection GetMode() const override { return PD_ORDER_ATTACK; }
    // The target cursor and "STR_OTHER_ATTACK_POINT_TARGET".
    void DisplayPrompt() override;
    // A click on a cell of the map: when a creature other than the hero stands there, is present
    // and alive, and the companion still exists and lives, the companion adds it to its enemies
    // and the log tells of the order; then closes. The turn does not end. A click that picks no
    // cell keeps the command (and the companion's id) pending.
    void PerformAction() override;
};

// Closing an open door beside the hero (a special object whose picture is flagged as a door).
class CDirDoor : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_DOOR; }
    // CLoc::CloseDoor on the chosen cell, then closes. The turn does not end.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Locking a closed, unlocked door beside the hero that has a key.
class CDirDoorLock : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_DOOR_LOCK; }
    // CLoc::LockDoor on the chosen cell (which needs the key), then closes. The turn does not end.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Searching a closed door beside the hero for a trap.
class CDirSearch : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_SEARCH; }
    // A trapped door already searched asks the disarm question at once. Otherwise the search takes
    // game time by the trap skill (cut short: "interrupted"), then by that skill finds the trap
    // (the door is marked searched and the disarm question follows) or the door clean (marked
    // searched), or fails. The command closes before the question starts.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Whether to disarm the trap of the door on the cell the location's pending target holds.
class CDirDisarmYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_DISARM_YN; }
    // Yes: CLoc::DisarmTrap on the kept cell. Closes whatever the answer.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};

// Trading places with a companion beside the hero: an active, living friend of the hero that is
// not also hostile to him.
class CDirSwap : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_SWAP; }
    // The hero and the creature trade cells, then closes. The turn does not end.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Setting a trap on a door beside the hero that he has not searched yet.
class CDirSetTrap : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_SET_TRAP; }
    // A door already trapped sets its trap off. Otherwise the inventory window (choice mode, the
    // earlier pick forgotten) offers the trap kits 204 (explosion) and 205 (gas); by the trap skill
    // and the kit's blessing the trap is set, fails, or (a cursed kit) is set and goes off at once.
    // Every attempt uses up one piece of the kit, taken before a trap goes off. The turn ends.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Biting a creature beside the hero that has blood (not of family 2) and is alive.
class CDirSuckBlood : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_SUCK_BLOOD; }
    // A hostile creature is bitten at once (with Shift on the stored key, into a vial:
    // CLoc::SuckBlood); any other asks the bite question first, which takes over the stored event.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Whether to bite the creature on the cell the location's pending target holds.
class CDirBiteYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_BITE_YN; }
    // Yes: CLoc::SuckBlood on the kept cell, into a vial when Shift was held with the answer.
    // Closes whatever the answer.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};

// Kicking what is beside the hero: a creature, the items lying there, or an object.
class CDirKick : public CDirectionPDT8 {
public:
    EPointDirection GetMode() const override { return PD_KICK; }
    // A creature takes a fist blow; a potion on top of the cell's items breaks (one piece; the
    // explosive potion 91 blasts the cell) without ending the turn; another item too heavy for the
    // hero's strength hurts ("ouch"); an object costs energy and, when it hurts the foot, hit
    // points. The command closes first; the turn ends but after a potion.
    void PerformAction() override;
    std::wstring GetZeroTargetMsg() const override;
    std::wstring GetManyTargetMsg() const override;
    bool IsTarget(const qv::CPoint& cell, unsigned short& creature) override;
};

// Throwing or shooting at the cell the player clicks (CLoc::ThrowItem).
class CDirRanged : public CDirectionAim {
public:
    EPointDirection GetMode() const override { return PD_RANGED; }
    // The target cursor and "STR_OTHER_RANGED_AIM_BOW" with a launcher in hand, else
    // "STR_OTHER_RANGED_AIM" with the name of what the hand without a shield holds. With neither
    // it logs "STR_GAME_MSG_NOWEAPON" and closes at once.
    void DisplayPrompt() override;
    // A click on a cell of the map throws at it, then closes; any other click keeps it pending.
    void PerformAction() override;
};

// The target of the hero's pending spell (CHero::AttemptCastSpell or a spell scroll): the cell the
// player clicks, which the spell reads from the location's pending target.
class CDirSpell : public CDirectionAim {
public:
    EPointDirection GetMode() const override { return PD_SPELL; }
    // The target cursor and the spell's name followed by "STR_OTHER_SPELL_POINT_TARGET".
    void DisplayPrompt() override;
    // A click on a cell of the map casts the hero's pending spell there, then closes. A click that
    // picks no cell keeps the command (and the pending cast) waiting.
    void PerformAction() override;
};

// Whether to attack a creature that is not hostile; the location's pending target holds its cell.
class CDirAttackYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_ATTACK_YN; }
    // Yes: a melee blow at the creature on the kept cell. Closes whatever the answer.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};

// Whether to step into deep water; the location's pending target holds the cell.
class CDirWaterYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_WATER_YN; }
    // The hero's move onto the kept cell (yes) or staying (no), while the question is still
    // pending; then closes.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};

// Whether to leave the game.
class CDirQuitYN : public CDirectionYN {
public:
    EPointDirection GetMode() const override { return PD_QUIT_YN; }
    void DisplayPrompt() override;
    // Yes: leaves the program, or with Control held returns to the main menu; both change the
    // game state, which cancels (destroys) the question. No: closes.
    void PerformAction() override;
    std::wstring GetQuestionMsg() const override;
};

// The routing of input to the location's pending command, as the shell does it while the game is
// playing; both answer true when the event went to the command (or was swallowed for it).
// A key press: a question takes only the yes key and 78 ('N'); the other kinds take Escape
// (cancel) and the eight direction keys (the direction index into the pending target, then
// PerformAction). Every other key is swallowed.
bool RouteDirectionKey(CLoc& loc, const eng::SEvent& event);
// A left mouse press goes to an aimed command; with another kind it does nothing (false).
bool RouteDirectionMouse(CLoc& loc, const eng::SEvent& event);
