#pragma once

// The player character: one object, created when the game starts and kept for the whole run of
// the process, reached through the game context's hero pointer. It holds the hero's position,
// hit points, focus, energy and food, six attributes trained by use, resistances, the skill and
// spell tables, the inventory, equipment and sack, the name and the timed states. Its id is
// 0xFFFF. Besides its record it plays the hero's second of game time, its skills, its fights and
// its steps (CHeroTurn.cpp, CHeroSkills.cpp, CHeroCombat.cpp, CHeroMove.cpp); the shell's services
// come through the game context.
//
// Stored form (the first object of a save game): a raw block of 3036 bytes (the fields from
// m_PosX to the end of m_Equip, little-endian, no padding, each item as a 24-byte image), the name
// (u32 count, UTF-16 units), the state list, u32 sack count with the 19-byte items, and the
// relation lists with the id. The pending cast, the rest flag and the editor flag are not saved.

#include "QVLib/CPoint.h"
#include "creatures/CGroupMember.h"
#include "creatures/CState.h"
#include "creatures/IHeroItemUse.h"
#include "creatures/IStateOwner.h"
#include "creatures/TAttackInfo.h"
#include "items/CItem.h"
#include "world/CGameContext.h"
#include "world/GameStruct.h"

#include <cstdint>
#include <string>
#include <vector>

class TQuestItem;
enum EHeading : int;

enum EHeroAttr : uint32_t {
    ATTR_STR = 0,
    ATTR_DEX = 1,
    ATTR_VIT = 2,
    ATTR_INT = 3,
    ATTR_APP = 4,
    ATTR_REP = 5,
};

enum EResistance : uint32_t {
    RES_FIRE = 0,
    RES_COLD = 1,
    RES_MAGIC = 2,
    RES_MELEE = 3,
    RES_POISON = 4,
};

// What Rest does: wait one turn, sleep an hour, a day, until healed, until 06:00 or until 19:00.
// REST_ASK asks the player with the rest window.
enum ERestType : uint32_t {
    REST_ASK = 0,
    REST_TURN = 1,
    REST_HOUR = 2,
    REST_DAY = 3,
    REST_HEALED = 4,
    REST_MORNING = 5,
    REST_EVENING = 6,
};

// Skills with a rule of their own.
enum ESkillID : uint16_t {
    SKILL_SHIELD = 9,
    SKILL_FIST = 11,
    SKILL_READING = 12,
    SKILL_SWIMMING = 14,
    SKILL_SMITHING = 16,
    SKILL_MINING = 19,
    SKILL_FOUNDING = 24,
    SKILL_COOKING = 25, // the slower ageing of carried food
    SKILL_FIRSTAID = 26,
    SKILL_TRAPS = 27,
};

// The skills 1 to LastNamedSkill have names (the string file's and the scripts' skill names, in id
// order); skill 0, the unnamed weapon skill, and the ids above up to the spells have none.
inline constexpr uint16_t LastNamedSkill = 27;

// One skill or spell of the hero; stored as 9 bytes: level, XP, idle.
struct TSkillRecord {
    uint8_t m_Level = 0; // 0: the hero does not have it; at most 100
    uint32_t m_XP = 0;   // gathered towards the next level
    uint32_t m_Idle = 0; // acting turns since it was last used
};

// A step over the edge of the current location: the neighbouring world cell and the entry offset,
// -1 stored as 0xFFFF.
struct TEdgeStep {
    uint16_t m_WorldX = 0, m_WorldY = 0;
    uint16_t m_DX = 0, m_DY = 0;
};

class CHero : public CGroupMember, public IStateOwner, public IHeroItemUse {
public:
    static constexpr unsigned AttrCount = 6;
    static constexpr unsigned TableSize = 100;
    static constexpr unsigned InvSlots = 30;
    static constexpr unsigned EquipSlots = 17;
    static constexpr unsigned QuickSpellCount = 4;
    static constexpr uint32_t RawBlockSize = 3036;
    static constexpr uint16_t NoSpell = 0xFFFE;
    static constexpr uint16_t NoLocation = 0xFFFF;
    static constexpr uint16_t SpellBase = 50000; // spell n has the id SpellBase + n
    static constexpr uint32_t MaxAttrLevel = 30;
    // Equipment slots with a fixed meaning.
    static constexpr uint16_t SlotHead = 1;
    static constexpr uint16_t SlotBody = 4;
    static constexpr uint16_t SlotRightHand = 5;
    static constexpr uint16_t SlotLeftHand = 6;

    // Id 0xFFFF, empty lists, items, sack, name and states; the other fields are 0 until Reset or
    // Deserialize gives them their values.
    CHero();
    CHero(const CHero&) = delete;
    CHero& operator=(const CHero&) = delete;
    ~CHero() override = default;

    void Deserialize() override;
    void Serialize() override;
    // Does nothing for the hero.
    void OnReceiveState(TStateInfo const& state) override;
    // An ended burning, poisoning or bleeding trains vitality: 2400 points when the hero is down to
    // less than 3/10 of its hit points (or has at most 10), else 120.
    void OnLoseState(TStateInfo const& state) override;

    // A fresh hero of the portrait row kind; training, skills, spells, resistances, name and
    // relations stay.
    void Reset(uint16_t kind);
    // The attributes, skills, spells and resistances of a new hero (draws five resistances).
    void DefaultAttr();
    // Clears the pending cast, the rest flag and (outside the location editor) the editor flag.
    void Init();
    // The name the player sees: the hero's own, or for a hero without one (a game started without
    // character creation) the default hero name, which his save is named after.
    std::wstring ShownName() const;

    // Level 1..30 of the attribute.
    uint32_t GetAttr(EHeroAttr attr) const;
    // Training := level^3 x 240, level limited to 1..30; the maxima are not recomputed.
    void SetAttr(EHeroAttr attr, uint32_t level);
    // Trains the attribute (saturating), recomputes its maximum (energy, hit points or focus) and
    // logs the rise of a level; returns the new level.
    uint32_t UseAttr(EHeroAttr attr, uint32_t points);
    // lo at level 1, rising or falling by steps of (hi - lo) / 29, kept between lo and hi.
    uint32_t AttrDepValue(EHeroAttr attr, uint32_t lo, uint32_t hi) const;
    // lo at level 1 (and 0), by steps of (hi - lo) / 99 up to level 100, kept between lo and hi.
    uint32_t LevelDepValue(uint16_t id, uint32_t lo, uint32_t hi) const;
    // Experience for the next level of a skill or spell.
    uint32_t NeededXP(uint16_t id) const;
    // Level of a skill (id below 50000) or spell; 0 for an id beyond the tables.
    uint8_t GetLevel(uint16_t id) const;
    // Only RES_POISON trains: 30 points make one percent, up to 95.
    void IncResistance(EResistance resistance, uint16_t points);
    // Adds m_PendingIdle to the idle counter of every known skill and spell.
    void ForgetSkills();
    // Damage range, armour and shield block for the character screen and the inventory window.
    void GetReport(uint16_t& min, uint16_t& max, uint16_t& armour, uint16_t& block) const;
    // The equipment slot that holds an item of the category; 0 when none.
    uint16_t Where(uint16_t category) const;

    // The hero's second of game time (CHeroTurn.cpp): true when the hero acts in it (also when it
    // died in it). An acting second counts the states down and applies them, digests (unless
    // resting), ages carried food, regenerates and counts the skills' idle turns.
    bool NextTurn();
    // 5 x DEX level + 40, x1.5 when hasted, then x0.7 (at least 1) when slowed, rounded half up.
    uint16_t GetSpeed() const;
    // The acting period in game seconds: 500 / speed, at least 1.
    uint16_t GetPeriod() const;
    // Food used up; hunger and starving states and their messages; at 0 the hero dies of hunger.
    void DigestFood(uint32_t n);
    void RestoreFood(uint32_t n);
    // Energy spent; below 1000 the hero is strained; spending all of it kills the hero.
    void LoseEnergy(uint32_t n);
    void RestoreEnergy(uint32_t n);
    void LoseFocus(uint16_t n);
    void RestoreFocus(uint16_t n);
    void RestoreHP(uint16_t n);
    // Rand(min, max) turns (min 0xFFFF: permanent), logs the state's begin text for types 1 to 19
    // (also when the state is not added), scales poison by the resistance; the list's Add decides.
    bool AddState(EStateType type, bool stack, uint16_t min, uint16_t max);
    // The first entry of the type loses turns (CState::Remove); false when there is none.
    bool RemoveState(EStateType type, uint16_t turns);
    // Rests or waits; refused (but for one turn) while a hostile creature is in the location.
    // REST_ASK asks with the rest window (the game window 1038, given the address of the kind as
    // its data) and rests for the kind chosen; nothing when none was chosen or the game is ending.
    void Rest(ERestType type);
    // Without the traps skill: "nothing found". With it the directed search command starts.
    void Search();
    // One step of the hero towards the neighbour of heading (CHeroMove.cpp): walking, swimming,
    // a blow at a hostile creature, trading places with a friend, the attack and water questions,
    // doors, webs, and leaving the location over its edge. With stay the hero stays where he is,
    // else with toPendingTarget he is put on the cell kept in the location's pending target (the
    // water question's answers); heading is then not read. Most outcomes end the turn.
    void Move(EHeading heading, bool stay, bool toPendingTarget);
    // The step from the hero's cell to target, which lies off the location: the side it leaves by
    // (west, north, east, south, tested in this order) from the world cell of the location's part
    // he stands in (the kept world cell where the location belongs to none). False when
    // no side matches or the world cell lies outside the world (a decrease below 0 wraps).
    bool EdgeStep(const CLoc& loc, const qv::CPoint& target, TEdgeStep& step) const;
    // The radius revealed around the hero.
    int GetFOVRadius() const { return 3; }

    // Skills and spells (CHeroSkills.cpp). Ids outside the two tables are ignored.
    // The level of a skill or spell changes by delta, kept to 0..100; unless quiet the change is
    // announced and experience and idle count restart. A spell gains or loses a quick slot.
    void AdvanceSkillLevel(uint16_t id, int delta, bool quiet);
    // Trains a known skill or spell by xp (0: Rand(1, 5)); the level rises when the experience
    // reaches NeededXP.
    void UseSkill(uint16_t id, uint32_t xp);
    // The active use of a skill from the skills window: first aid and the crafts smithing (16),
    // mining (19) and founding (24). The traps skill starts the directed set-trap command.
    void TrySkill(uint16_t id);

    // Casting and the quick-spell slots (CHeroSpells.cpp). Spell numbers index the spell table.
    // The focus a cast asks for: 1 when blessed (flags 2), else the spell's base cost.
    uint32_t GetSpellCost(uint16_t spell, uint32_t flags) const;
    // Starts a cast: keeps it as the pending cast, refuses it (false, nothing spent) when the focus
    // is too low unless free, then starts the aiming command for a spell that needs a target, or
    // casts at once. A spell number outside the table is refused likewise.
    bool AttemptCastSpell(uint16_t spell, bool free, uint32_t flags);
    // Casts with the pending-cast fields: training, INT, focus, energy (exhaustion can kill), then
    // the location's spell from the hero's cell. Nothing is spent under an anti-magical aura.
    void CastSpell(uint16_t spell);
    // Puts a spell (or NoSpell) into a slot and empties every other slot holding the same value.
    void SetQuickSpell(uint16_t spell, uint16_t slot);
    // A known spell gets the first free slot unless one holds it; an unknown one leaves its slot.
    void SortQuickSpells(uint16_t spell);
    // The text of the tool tip over a slot.
    void SetQuickSpellTip(uint16_t slot, const std::wstring& text);

    // Eating, reading and dipping (CHeroItems.cpp), the uses of an item picked in the inventory.
    // True when one piece of the food or drink was used up. A drink's container comes back onto
    // the hero's cell when onFloor (or when the inventory cannot take it), else into the inventory;
    // fromContainer false (blood drunk from a bite) gives none back.
    bool Eat(CItem& item, bool onFloor, bool fromContainer) override;
    // Reads a book, a scroll or an item with a script; the window acts on flags only.
    bool Read(CItem& item, TInvActionFlags& flags) override;
    // A book of a spell: hours of reading through the game's sleep, then the spell's levels.
    bool ReadBook(CItem& item, TInvActionFlags& flags);
    // Identification, curse removal, a spell cast free of focus, or nothing.
    bool ReadScroll(CItem& item, TInvActionFlags& flags);
    // Dips item into a liquid: holy water blesses or curses, poison poisons a weapon, food or
    // ammunition. usedUp: one piece of the liquid is gone. False when nothing happened at all.
    bool Dip(CItem& item, CItem& liquid, bool& usedUp) override;

    // Combat and death (CHeroCombat.cpp).
    // A melee blow at creature index target of the current location; only AT_MELEE strikes, and
    // an index naming no creature does nothing. unarmed forces a fist blow. Throws qv::CException
    // for a held weapon whose category is above 8.
    void Attack(uint16_t target, EAttackType type, bool unarmed);
    // Dodge, shield, helm, armour and resistance against an attack on the hero.
    void Defend(const TAttackInfo& attack);
    // Takes hit points and redraws; at 0 the hero dies: the statistics record, the death line, the
    // death box, the game's death handling, then CHeroDeath is thrown. killer may be null.
    void LoseHP(uint16_t amount, EStatsDeathReason reason, const TMonsterInfo* killer);

    // Items carried (CHeroInventory.cpp). The inventory's 30 slots and the equipment's 17 are
    // empty at count 0; sack entries whose count falls to 0 stay in the sack as empty entries.
    //
    // Weight carried: count x weight of every non-empty equipment slot, inventory slot and sack
    // entry, summed in 64 bits and kept to 0xFFFFFFFF.
    uint32_t CurLoad() const;
    // The carrying limit, floor(8.5 x the STR level): 8 at level 1, 255 at level 30.
    uint32_t MaxLoad() const;
    // Whether the item's count x weight added to the load stays within MaxLoad.
    bool CanCarry(const CItem& item) const;
    // Adds a copy of the item: InvTooHeavy over the carrying limit; an item type kept in the sack
    // (not a corpse) goes to the sack; else the first equal stack that can take the count without
    // passing 0xFFFFFFFF pieces, else the first empty slot; InvNoRoom when there is none (the sack
    // is not tried for other items). InvAdded when added; nothing changes on a refusal.
    uint16_t InvAdd(const CItem& item);
    // Adds a copy to the sack: the first equal entry that can take the count without passing
    // 0xFFFFFFFF pieces, else a new entry at the end. InvTooHeavy or InvAdded.
    uint16_t SackAdd(const CItem& item);
    // Puts a copy into the equipment slot of its category and wields it: weapons, shields and
    // ammunition (1..9, 21, 22) into the right hand, else the left; a helm into 1, armour into 4,
    // an amulet into 2; a ring into 12, else 7. False, nothing changed, when the slot is taken or
    // the category (a corpse's too) has none. The weight is not checked.
    bool EquipAdd(const CItem& item);
    // An item just equipped: a unique item's bonuses apply. Throws qv::CException for a corpse.
    void Wield(const CItem& item);
    // Readies an equipped item for its removal; the caller takes it out of the slot. The bless state
    // becomes known. A cursed item stays on: false, and curseFound tells whether the curse was
    // unknown before. Else a unique item's bonuses go: true. Throws qv::CException for a corpse.
    bool Unwield(CItem& item, bool& curseFound);
    // Takes n pieces (all when n is larger) of the stack that the reference's place and index name
    // in the inventory, the sack or the equipment (after Unwield, whose refusal is ignored; a unique
    // item's bonuses go with its last piece, cursed or not, and stay while pieces are worn). Other
    // places, and indices beyond the place, change nothing.
    void TakeItem_Partial(const CItemRef& ref, unsigned n);
    // The stack where the reference says it lies: the inventory, the sack or the equipment as
    // PlacedItem finds it, or a floor cell of the game context's current location; null when that
    // place holds no stack there now (an index beyond the place, an empty slot, no location).
    CItem* ResolveRef(const CItemRef& ref);
    // Lists the stacks matching the query: non-empty inventory slots in order, stopping at the
    // first match for a wanted count of -1 or when the total reaches it; then, for an item type kept
    // in the sack, every matching sack entry. Equipment is not searched. total is the sum of the
    // listed counts (kept to 0xFFFFFFFF); refs gets the references appended.
    void FindInvItem(const TQuestItem& query, std::vector<CItemRef>& refs, unsigned& total);
    // Takes the queried count from the stacks FindInvItem lists, in list order; a wanted count of
    // -1 takes whole stacks: the first matching inventory stack, or else every matching sack entry.
    void TakeItem(const TQuestItem& query);
    // Whether the stacks FindInvItem lists and the floor of the hero's cell hold the queried count
    // (-1: at least one); equipment is not searched.
    bool HasItem(const TQuestItem& query) const;
    // Pieces of gold in the inventory and the sack, kept to 0xFFFFFFFF; worn items are not counted.
    uint32_t GetTotalGoldAmount() const;
    // Whether a hand holds a stack of the item type; false for a type of a category other than
    // 0..9 and 21 (and for a type outside the item table).
    bool EquippedItem(unsigned short type) const;
    // Calls f on the inventory slots, the equipment slots, then the sack entries, empty ones too.
    void ForEachItem(CItem::Functor& f);
    // Applies (or with apply false removes) the bonus set of the item's type (the low 16 bits of
    // its data): attribute levels kept to 1..30, spell and skill levels, resistances and the throw
    // accuracy kept to 0..100, damage, and the permanent life-drain, vampire (not while bit 0 of
    // m_HeroFlags is set), no-hunger, double-hunger and energy-drain states. No set: nothing.
    // Throws qv::CException for a corpse.
    void ProcessUniqueBonuses(const CItem& item, bool apply);

    // The answers of InvAdd and SackAdd.
    static constexpr uint16_t InvNoRoom = 0;
    static constexpr uint16_t InvTooHeavy = 1;
    static constexpr uint16_t InvAdded = 2;

    // The level of a training value.
    static uint32_t AttrLevel(uint32_t training);
    // Maximum hit points (VIT) or focus (INT) of an attribute level.
    static uint16_t PoolMaximum(uint32_t level);

    uint16_t m_PosX = 0, m_PosY = 0;
    uint16_t m_MaxHP = 0, m_HP = 0;
    uint16_t m_MaxFocus = 0, m_Focus = 0;
    uint32_t m_MaxEnergy = 0, m_Energy = 0;
    uint32_t m_FoodCapacity = 0, m_Food = 0;
    uint8_t m_PoisonRes = 0;      // percent
    uint8_t m_PoisonTraining = 0; // towards the next percent
    uint16_t m_HeroKind = 0;      // row of the portrait table
    uint16_t m_MinDamage = 0, m_MaxDamage = 0;
    uint16_t m_Reserved16 = 0;
    uint32_t m_AttrTraining[AttrCount] = {};
    uint16_t m_Age = 0;
    uint32_t m_Reserved32 = 0;
    uint8_t m_FireRes = 0, m_ColdRes = 0, m_MagicRes = 0, m_MeleeRes = 0; // percent
    uint16_t m_ThrowAccuracy = 0;                                         // percent
    uint16_t m_HeroFlags = 0; // bit 0: the vampire bonus of unique items stays off
    uint16_t m_ViewX = 0, m_ViewY = 0;
    uint16_t m_WorldX = 0, m_WorldY = 0;
    uint16_t m_PrevLocX = 0, m_PrevLocY = 0; // base world cell of the location last left
    uint16_t m_QuickSpells[QuickSpellCount] = {};
    uint32_t m_ReservedPair[2] = {};
    TSkillRecord m_Spells[TableSize];
    TSkillRecord m_Skills[TableSize];
    uint32_t m_PendingIdle = 0;
    CItem m_Inv[InvSlots];
    CItem m_Equip[EquipSlots];
    std::vector<CItem> m_Sack;
    std::wstring m_Name;
    CState m_States;
    // Not saved.
    uint16_t m_PendingSpell = NoSpell;
    bool m_PendingSpellFree = false;
    uint32_t m_PendingSpellFlags = 0;
    bool m_Resting = false;
    bool m_EditorMode = false;

private:
    // Rand(dmg1, dmg2) of a held weapon; an upper bound scaled below the lower one counts as dmg1.
    static int32_t WeaponDamage(const CItem& weapon);
    // The entry of a skill or spell id; null outside the tables.
    TSkillRecord* SkillRecord(uint16_t id);
    void FirstAid();
    // The crafts (CHeroCrafts.cpp): mining a lode underfoot with a pick in hand; founding ore into
    // an ingot or an ingot into a cast at a furnace; smithing a cast into its item, or the anvil's
    // repair of anything else, with a hammer in hand.
    void Mine();
    void Found();
    void Smith();
    // The parts of Move (CHeroMove.cpp). Each answers false when the step stops there.
    bool TearWeb();
    bool MeetCreature(CLoc& loc, const qv::CPoint& target, bool& swapped);
    void BlockedStep(CLoc& loc, const qv::CPoint& target, bool& question);
    bool Swim(CLoc& loc, const qv::CPoint& target);
    void Arrive(CLoc& loc, const qv::CPoint& from, bool swapped);
    void LeaveOverEdge(CLoc& loc, const qv::CPoint& target);
    // Logs the text of the string id through the game context.
    void Say(const wchar_t* id, ELogMsgType type) const;
    void Say(const std::wstring& text, ELogMsgType type) const;
    // The place of death for the statistics: kind of location and world part.
    std::wstring DeathPlace() const;
    // The stack that the reference's place and index name in the inventory, the sack or the
    // equipment; null for other places and indices beyond the place.
    CItem* PlacedItem(const CItemRef& ref);
    // The category of the equipment slot's item; 0 for an empty slot.
    uint8_t SlotCategory(uint16_t slot) const;
    void WriteRawBlock(unsigned char* block) const;
    void ReadRawBlock(const unsigned char* block);

    friend struct CHeroTestAccess;
};
