#pragma once

// The aimed commands and the attack question (CDirAttack.cpp): the victim of a companion ordered
// to attack, throwing or shooting, the target of a spell, and whether to attack a creature that is
// not hostile.

#include "creatures/CDirection.h"

#include <string>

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
