#pragma once

// The ordered list of timed states of one creature (burning, poisoned, hasted, ordered to
// follow ...). The hero and every monster own one from construction to destruction; the owner
// counts it down once per acting turn (Timer(1)), the game rules ask it whether a state is present,
// and it is saved inside its owner's stored form. Removing an entry moves the later ones up and
// keeps their order. Entries hold a type, the remaining turns (0xFFFF permanent, never counted
// down) and a parameter that tells entries of one type apart (the spell of ST_SPELL_COOLDOWN).
//
// The owner pointer is set at construction and again by the owner after loading; it is neither
// saved nor copied, and the list calls none of the owner's reactions.
//
// Stored form: u32 count, then per entry u16 type, u16 turns, u32 param.

#include "QVLib/Serialization.h"

#include <cstdint>
#include <vector>

class IStateOwner;

enum EStateType : uint16_t {
    ST_BURNING = 1,
    ST_POISONED = 2,
    ST_PARALYSED = 3,
    ST_FROZEN = 4,
    ST_DELIRIUM = 5,
    ST_VAMPIRE = 6,
    ST_STRAINED = 7,
    ST_HUNGRY = 8,
    ST_STARVING = 9,
    ST_BLOATED = 10,
    ST_BLEEDING = 11,
    ST_RAGE = 12,
    ST_SLOWED = 13,
    ST_HASTED = 14,
    ST_SHIELDED = 15,
    ST_LIFE_DRAIN = 16,
    ST_NO_HUNGER = 17,
    ST_DOUBLE_HUNGER = 18,
    ST_ENERGY_DRAIN = 19,
    ST_SPELL_COOLDOWN = 20,
    ST_ATTACKING = 21,
    ST_ORDER_WAIT = 22,
    ST_ORDER_GOODBYE = 23,
    ST_ORDER_FOLLOW = 24,
    // No such entry: the index and the type that Find and GetStateType give for it.
    NOSTATE = 0xFFFE,
};

// Types from here on have no messages and no display names.
constexpr uint16_t FirstSilentState = ST_SPELL_COOLDOWN;

struct TStateInfo {
    static constexpr uint16_t Permanent = 0xFFFF;
    // The most turns a timed entry can hold; stacking stops here.
    static constexpr uint16_t MaxTimed = 0xFFFE;

    uint16_t Type = 0;
    uint16_t Turns = 0;
    uint32_t Param = 0;
};
static_assert(sizeof(TStateInfo) == 8, "a state entry is stored as one 8-byte block");

class CState : public qv::ISerializable {
public:
    explicit CState(IStateOwner* owner = nullptr) : m_pOwner(owner) {}
    // Copies the entries; each list keeps its own owner.
    CState(const CState& other) = delete;
    CState& operator=(const CState& other);
    ~CState() override = default;

    using qv::ISerializable::Serialize;
    void Deserialize() override;
    virtual void Serialize();

    // The first entry of this type and param: with stack its turns grow (a permanent entry stays
    // permanent, a timed one holds at most MaxTimed), without it nothing changes and the result
    // is false. No such entry: one is appended.
    bool Add(EStateType type, uint16_t turns, bool stack, uint32_t param);
    // Counts every timed entry down by turns (not below 0) and removes those at 0; true when one
    // was removed.
    bool Timer(uint16_t turns);
    // An entry holding more than turns keeps the rest (false); otherwise it goes (true). A
    // permanent entry counts as 0xFFFF turns. An index at or beyond the count gives false.
    bool Remove(uint16_t index, uint16_t turns);
    // Removes every entry of the type, whatever its param; true when one was removed.
    bool DeleteMatching(EStateType type);
    void Empty() { m_States.clear(); }

    // The index of the first entry of the type (and param), or NOSTATE; when found and out is not
    // null, the entry's address goes to *out (valid until the list changes).
    uint16_t Find(EStateType type, TStateInfo** out = nullptr);
    uint16_t FindEx(EStateType type, uint32_t param, TStateInfo** out = nullptr);
    bool IsState(EStateType type) const;
    // NOSTATE for an index out of range.
    EStateType GetStateType(uint16_t index) const;
    uint16_t GetStateCount() const { return static_cast<uint16_t>(m_States.size()); }
    const TStateInfo& GetState(uint16_t index) const { return m_States[index]; }

    IStateOwner* GetOwner() const { return m_pOwner; }
    void SetOwner(IStateOwner* owner) { m_pOwner = owner; }

private:
    std::vector<TStateInfo> m_States;
    IStateOwner* m_pOwner = nullptr;
};
