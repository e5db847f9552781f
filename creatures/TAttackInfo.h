#pragma once

// One attack on its way from an attacker to a defender: built on the stack by whoever strikes
// (the hero's blow, a monster's blow, a thrown item, a trap, a blast, a spell) and passed by
// constant reference to the defender's Defend. Never saved; the pointers are not owned and stay
// valid only for the call.

#include "creatures/CState.h"

#include <cstdint>

class CGroupMember;
class CItem;

enum EAttackType : uint32_t {
    AT_MELEE = 1,
    AT_RANGED = 2,
    AT_MAGIC = 3,
    AT_FIRE = 4, // explosions and flames
    AT_COLD = 5,
    AT_GAS = 6, // poison gas
};

struct TAttackInfo {
    EAttackType m_AttackType = AT_MELEE;
    CGroupMember* m_pAttacker = nullptr; // null for traps
    CItem* m_pWeapon = nullptr;          // null for fists, monsters and spells
    uint16_t m_HitChance = 0;            // percent, before the defender's dodge
    uint16_t m_Damage = 0;               // raw points
    uint16_t m_Strength = 0;             // the attacker's strength level; monsters put 10
    uint32_t m_State = 0;                // EStateType a hit inflicts; 0 none
    uint16_t m_StateTurns = 0;
};
