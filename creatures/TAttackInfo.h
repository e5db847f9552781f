#pragma once

// One attack on its way from an attacker to a defender: built on the stack by whoever strikes
// (the hero's blow, a monster's bite, a thrown item, a spell, a trap) and handed to the
// defender's Defend by constant reference. Never saved; the pointers are borrowed for the call.

#include <cstdint>

class CGroupMember;
class CItem;

enum EAttackType : uint32_t {
    AT_MELEE = 1,
    AT_RANGED = 2,
    AT_MAGIC = 3,
    AT_EXPLOSION = 4, // explosion or fire: the damage lands at once
    AT_COLD = 5,
    AT_POISON_GAS = 6,
};

struct TAttackInfo {
    EAttackType m_AttackType = AT_MELEE;
    // Who attacks; null for traps. Melee, ranged and magic attacks always carry one.
    CGroupMember* m_pAttacker = nullptr;
    // The item that strikes; null for fists, monsters and spells.
    CItem* m_pWeapon = nullptr;
    uint16_t m_HitChance = 0; // percent before the defender's dodge
    uint16_t m_Damage = 0;
    // The attacker's strength level (the hero's STR level, 10 for monsters, 0 for spells and throws).
    uint16_t m_Strength = 0;
    uint32_t m_State = 0; // EStateType the hit inflicts, 0 none
    uint16_t m_StateTurns = 0;
};
