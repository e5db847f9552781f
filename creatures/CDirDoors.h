#pragma once

// The directed commands on a door beside the hero (CDirDoors.cpp): closing and locking it,
// searching it for a trap, the question whether to disarm a trap found, and setting a trap on it.

#include "creatures/CDirection.h"

#include <string>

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
