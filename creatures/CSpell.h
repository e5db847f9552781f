#pragma once

// A spell on its way: made by CLoc::CastSpell for one cast, filled with the caster, the origin,
// the target and the attack record, cast and deleted again in the same call. Nothing of it is
// saved. CSpell holds the operations every spell shares (the sparkle on a cell, single frames, the
// flying projectile, a timed state on the target); each spell of the table is one subclass that
// adds no fields (Spells.cpp the base, SpellClasses.cpp the seventeen spells).

#include "QVLib/CPoint.h"
#include "creatures/CState.h"
#include "creatures/TAttackInfo.h"

#include <cstdint>

class CBitmap;
class CHero;
class CItem;
class CLoc;
class CMonster;

// The spells; the number is also the row of the spell table and the index of the hero's spell
// table.
enum ESpellID : uint32_t {
    SP_FIREBALL = 0,
    SP_SNOWBALL = 1,
    SP_ANIMATE = 2,
    SP_SUMMON = 3,
    SP_HOLYBOLT = 4,
    SP_DISPELPOISON = 5,
    SP_SHIELD = 6,
    SP_HEAL = 7,
    SP_TELEKINESIS = 8,
    SP_POLYMORPH = 9,
    SP_DETECTITEMS = 10,
    SP_FREEZE = 11,
    SP_DELIRIUM = 12,
    SP_REPAIR = 13,
    SP_SLOW = 14,
    SP_HASTE = 15,
    SP_RAGE = 16,
    SP_COUNT = 17,
};

// Skill and spell ids share one id space: spell n is 50000 + n.
constexpr uint16_t SpellSkillBase = 50000;
// The spell-table row whose pictures make the sparkle.
constexpr uint16_t SparkleSpellRow = 9;
// TSpellInfo::flags: an NPC saves its focus for this spell.
constexpr uint16_t SpellPriorityFlag = 1;

class CSpell {
public:
    // A new spell of the class for id: the current location, no hero, origin and target (0, 0),
    // an attack record of type 1. An id not below the spell table's rows throws qv::CException
    // "Invalid spell type."; an id of 17 or more within the table throws "The spell table lists a
    // spell the game has no class for.".
    static CSpell* Create(ESpellID id);

    virtual ~CSpell() = default;

    // Fills the fields from the arguments and the location's pointed target; false when the
    // spell needs a target, has none and finds none. A creature caster gets the spell's cooldown.
    bool SetCastParams(uint32_t casterID, const qv::CPoint& origin, ESpellID spell, const TAttackInfo& attack);
    // Chooses m_Target for a spell that needs one; the base throws qv::CException.
    virtual bool FindTarget();
    virtual void Cast() = 0;

    // The sparkle on the view cell (x, y): nothing on a cell never explored. spell is always 9.
    void SpellEffect(uint16_t spell, uint16_t x, uint16_t y);
    // One frame of the spell's picture (0: a random one of its row) on the view cell (x, y).
    void SpellMicroEffect(uint16_t spell, uint16_t x, uint16_t y, uint16_t picture);
    // A projectile from from towards to, over the cells after from; to ends on the first creature,
    // the last passable cell before an obstacle, or stays as given. bitmap null: the spells sheet.
    void SpellFlyEffect(const qv::CPoint& from, qv::CPoint& to, uint16_t picture, CBitmap* bitmap);
    // A timed state on whoever stands on m_Target (a creature also reacts to the magic).
    void AddState(EStateType state, uint16_t turns);
    void RemState(EStateType state, uint16_t amount);

    CLoc* m_pLoc = nullptr;
    CHero* m_pHero = nullptr;
    uint32_t m_CasterID = 0;
    qv::CPoint m_Origin;
    uint32_t m_SpellID = 0;
    uint16_t m_CasterLevel = 0;
    TAttackInfo m_Attack;
    qv::CPoint m_Target;
    bool m_bCursed = false;
    bool m_bBlessed = false;

protected:
    CSpell();
    // The sparkle on the map cell.
    void Sparkle(const qv::CPoint& cell);
    // The spell's row of the spell table.
    uint16_t PicStart() const;
    uint16_t PicCount() const;
    // The hero's LevelDepValue of this spell.
    uint32_t HeroLevel(uint32_t lo, uint32_t hi) const;
    // The occupant of the cell (0xFFFE none, 0xFFFF the hero); a cell off the map throws.
    uint16_t Occupant(const qv::CPoint& cell) const;
    // A blast: the projectile flies from m_Origin towards m_Target (a cursed spell bursts at
    // m_Origin instead), the explosion shows with picture on the 3 x 3 area, and whoever stands
    // in it takes m_Attack at centre and ring strength, with state.
    void Blast(uint16_t picture, uint16_t centre, uint16_t ring, EStateType state);

private:
    // Whoever stands on m_Target, sparkled: the hero (creature null; hero null too when the game
    // has none) or a creature of the location. False, with nothing sparkled, when the cell holds
    // neither.
    bool SparkleTarget(CHero*& hero, CMonster*& creature);
};

class CSpellFireball : public CSpell {
public:
    void Cast() override;
};
class CSpellSnowball : public CSpell {
public:
    void Cast() override;
};
class CSpellAnimate : public CSpell {
public:
    bool FindTarget() override;
    void Cast() override;
    // The count is not 0, the type is a corpse, and its monster type has family 1 or 255 (or is
    // type 2 for a caster of level 30 or more).
    bool IsCorpse(const CItem& item) const;
};
class CSpellSummon : public CSpell {
public:
    void Cast() override;
};
class CSpellHolyBolt : public CSpell {
public:
    void Cast() override;
};
class CSpellDispelPoison : public CSpell {
public:
    void Cast() override;
};
class CSpellShield : public CSpell {
public:
    void Cast() override;
};
class CSpellHeal : public CSpell {
public:
    void Cast() override;
};
class CSpellTelekinesis : public CSpell {
public:
    void Cast() override;
};
class CSpellPolymorph : public CSpell {
public:
    void Cast() override;
};
class CSpellDetectItems : public CSpell {
public:
    void Cast() override;
};
class CSpellFreeze : public CSpell {
public:
    void Cast() override;
};
class CSpellDelirium : public CSpell {
public:
    void Cast() override;
};
class CSpellRepair : public CSpell {
public:
    void Cast() override;
};
class CSpellSlow : public CSpell {
public:
    void Cast() override;
};
class CSpellHaste : public CSpell {
public:
    void Cast() override;
};
class CSpellRage : public CSpell {
public:
    void Cast() override;
};
