#pragma once

// Every creature of a location that is not the hero: wild monsters, companions and, through
// CNpc, the non-player characters. The location owns its creatures in its creature list and
// marks their cells in its monster map with m_LocalIndex. A monster takes its hit points, damage
// and resistances from its type (TMonsterInfo of the installed game context) when Create sets it
// up, and is alive while m_HP is not 0.
//
// Stored form: the 43-byte raw block (m_Reserved0 to m_TargetDist, little-endian, no padding), the
// state list, the relation lists and the id.
//
// The turn (CMonsterTurn.cpp) and the fighting side (CMonsterCombat.cpp) work on the game
// context's current location. A monster's target is the last entry of m_Enemies, its leader the
// last entry of m_Friends; 0xFFFF is the hero, any other id must name a creature of the current
// location (its list place and its m_ID), else it counts as no target or leader.

#include "QVLib/CPoint.h"
#include "creatures/CGroupMember.h"
#include "creatures/CState.h"
#include "creatures/IStateOwner.h"
#include "world/GameStruct.h"

#include <cstdint>
#include <map>
#include <stack>
#include <string>
#include <vector>

class CLoc;
class CScript;
struct TAttackInfo;
struct TMonsterInfo;

// The AI mode of a monster.
enum EMonActivity : uint32_t {
    AI_IDLE = 0,
    AI_ATTACK = 1,
    AI_PANIC = 6,
    AI_WANDER = 10,
    AI_FOLLOW = 14,
    AI_FLEE = 16,
    AI_ROAM = 17,
    AI_LOST = 100,
};

// A creature's attitude to the hero.
enum EAttitude : int {
    ATT_NEUTRAL = 0,
    ATT_FRIENDLY = 1,
    ATT_HOSTILE = 2,
};

class CMonster : public CGroupMember, public IStateOwner {
public:
    static constexpr uint32_t RawBlockSize = 43;
    static constexpr uint8_t ToHit = 50;

    // No type yet: on (1, 1), every other field 0, empty lists and states.
    CMonster();
    CMonster(const CMonster&) = delete;
    // Member-wise copy; the state list keeps this monster as its owner.
    CMonster& operator=(const CMonster& other);
    ~CMonster() override = default;

    void Deserialize() override;
    EClassID Class() const override { return CLASS_MONSTER; }
    // The type's name in the case (CASE_NA and CASE_M name, CASE_D named, CASE_B nameb, CASE_MD
    // namemd, CASE_MM namem; any other case ""), with capital its first letter upper-cased.
    std::wstring GetStatName(EGrammarCase grammarCase = CASE_NA, bool capital = false) const override;
    void Serialize() override;
    // The monster's turn in one game second: false when it does not act in this second (it acts
    // when the clock is a multiple of max(1, 500 / speed)), cannot act, dies, or the hero has no
    // hit points left after its blow; true at the normal end.
    virtual bool NextTurn();
    // Hit-point loss; at 0 the monster dies (remains on the floor, off the map, everyone notified).
    // attacker may be null; loc null means the current location. A dead monster loses nothing.
    virtual void LoseHP(unsigned int amount, CGroupMember* attacker, CLoc* loc);
    // Heals by n, never above the type's hit points; loc is not used.
    virtual void RestoreHP(unsigned int n, CLoc* loc);
    virtual bool AttackMagic() { return false; }
    virtual bool CouldUseMagicAttack() { return false; }
    void OnLoseState(TStateInfo const& state) override;
    void OnReceiveState(TStateInfo const& state) override;

    // A fresh creature of the type on (x, y): hit points, damage and resistances from the type,
    // present, idle, no path, both relation lists emptied. Index, id, counters and states stay.
    // A type outside the monster table throws qv::CException and changes nothing.
    void Create(unsigned short type, unsigned short x, unsigned short y);

    // Logs the monster's begin message for types below 20 (a warning), then adds the state.
    bool AddState(EStateType type, bool stack, unsigned short turns, unsigned int param);
    // The first entry of the type loses turns (CState::Remove); false when there is none.
    bool RemoveState(EStateType type, unsigned short turns);
    void SetAttitude(EAttitude attitude);
    // 5 x dexterity + 40 (16-bit), x1.5 when hasted, then x0.5 (at least 1) when slowed.
    uint16_t GetSpeed() const;
    // Prints the lower half of m_ID as four digits on the console.
    void STLDebug() const;

    // Movement on the current location. A large creature (type flag 0x02, a 4 x 3 block) takes no
    // single-cell steps: CanMove, Move and Follow answer false for it.
    // Whether one of the eight neighbours is inside, passable and free (or holds the map value id).
    bool CanMove(unsigned short id);
    // One step to a neighbouring cell (a random one in delirium); false when not made. followDist and
    // followId name the creature being followed (0xFFFFFFFF and 0xFFFE for none).
    bool Move(qv::CPoint const& target, unsigned int followDist, unsigned int followId);
    // One step in a direction drawn with Rand(1, 8).
    void Wander();
    // One straight step toward the leader (both flags false and a leader known), else toward the
    // target, or away from it with flee.
    void NaiveFollow(bool toEnemy, bool flee);
    // One step along m_Path (true, even when blocked: then AI_LOST); with no path a straight step
    // (false).
    bool Follow(bool toEnemy);
    void Flee() { NaiveFollow(false, true); }
    // A new m_Path to the target from the location's path search; resets m_TurnCount.
    void RebuildWay();
    // m_TargetDist := distance to the target, for a large creature from the edge of its block.
    void CalcDist();

    // Combat.
    // AddEnemy(id); when appended, ST_ATTACKING for good (not stacked).
    void BeginAttack(unsigned int id);
    // The blow at the target creature, after dropping enemies the location does not know. The hero
    // as target is not struck from here: his defence belongs to the hero's combat code.
    void Attack();
    // Defence against a blow, a thrown item, a blast or a spell: retaliation (the attacker's
    // companions join), the hit roll, damage, messages, hit-point loss, bleeding and the blow's state.
    void Defend(TAttackInfo const& attack);
    // Defend for a spell whose neutrality is 0 (hostile); any other spell, or an id outside the
    // spell table, does nothing.
    void DefendMagic(TAttackInfo const& attack, unsigned short spell);
    // A bite by biter with chance percent; bitten false when it missed.
    void Bitten(unsigned int biter, unsigned short chance, bool& bitten);
    // The reaction of a living creature to the death of deadId.
    void NotifyMonsterDied(unsigned int deadId);

    // Type flag 0x02.
    bool IsLarge() const;

    // The type record; null when the type is outside the table or no game context is installed.
    const TMonsterInfo* GetTypeInfo() const;

    uint8_t m_Reserved0 = 0;
    uint16_t m_MonType = 0;
    uint16_t m_HP = 0;
    uint16_t m_DmgMin = 0;
    uint16_t m_DmgMax = 0;
    uint16_t m_LocalIndex = 0;
    uint32_t m_BlockedSteps = 0;
    qv::CPoint m_Pos;
    uint8_t m_ResNormal = 0;
    uint8_t m_ResFire = 0;
    uint8_t m_ResCold = 0;
    uint8_t m_ResMagic = 0;
    uint8_t m_ToHit = 0;
    uint16_t m_Reserved1 = 0;
    uint16_t m_TurnCount = 0;
    uint16_t m_Reserved2 = 0;
    uint8_t m_Present = 0; // bit 0: on its location's map
    uint32_t m_Activity = AI_IDLE;
    uint32_t m_TargetDist = 0;
    // Not saved.
    uint8_t m_JustBled = 0;
    std::stack<qv::CPoint> m_Path; // next step on top
    uint8_t m_HasPath = 0;
    CState m_States;

    // One entry per distinct brain script, the monster type's entry in it, and the companion
    // dialog script; filled and released by the game shell.
    static std::vector<TBrainInfo> BrainList;
    static std::map<uint16_t, uint16_t> BrainMap;
    static CScript* CompanionScript;

    // The creature of loc that id names (its list place holds it and its m_ID is id); null for the
    // hero, groups, other locations' creatures and free places.
    static CMonster* CreatureOf(CLoc* loc, uint32_t id);

protected:
    void SerializeMonster();
    void DeserializeMonster();

private:
    // The cell of the hero (0xFFFF) or of the current location's creature that id names; false when
    // there is no such creature.
    bool RelationCell(uint32_t id, qv::CPoint& cell) const;
    // The steps of NextTurn. The states of the turn in their order (orders set the AI mode, bleeding,
    // burning and poison cost hit points); false when the turn ends there (frozen, or dead). A random
    // step in panic; false while still burning. The last enemies that are gone from loc dropped. The
    // blow, a spell, or the pursuit of the last enemy.
    bool SufferStates();
    bool RunInPanic(CLoc& loc);
    void DropGoneEnemies(CLoc* loc);
    void StrikeOrPursue();
    // The death: kill count, message, the map freed, the remains, everyone notified; loc may be null.
    void Die(CGroupMember* attacker, CLoc* loc);
};
