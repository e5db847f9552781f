#pragma once

// A creature with an id and two relation lists, through which creatures, the hero and groups of
// creatures recognise allies and foes. Ids are u32: a creature's id is its location's world cell
// number << 16 | its index in the location's creature list, the hero's id is 0xFFFF, a group's
// id is its registry index << 16 | 0xFFFF (CGroup). Both lists keep insertion order; the plain
// add operations never put an id twice or into both lists, joining a group appends without a
// check. Lives as long as the creature derived from it.
//
// Stored form: u32 friend count, the friend ids, u32 enemy count, the enemy ids, u32 m_ID.

#include "creatures/IObject.h"
#include "items/EGrammarCase.h"

#include <cstdint>
#include <string>
#include <vector>

class CGroupMember : public IObject {
public:
    static constexpr uint32_t HeroID = 0xFFFF;

    CGroupMember() = default;
    ~CGroupMember() override = default;

    using qv::ISerializable::Serialize;
    void Deserialize() override;
    // The base name of a creature; this version gives "#unknown#" whatever it is asked.
    virtual std::wstring GetStatName(EGrammarCase grammarCase = CASE_NA, bool capital = false) const;
    virtual void Serialize();

    // Each appends when the id is in neither list (the enemy list is searched first).
    bool AddFriend(uint32_t id);
    bool AddEnemy(uint32_t id);
    // Each removes the first occurrence; false when there is none.
    bool RemoveFriend(uint32_t id);
    bool RemoveEnemy(uint32_t id);
    bool IsFriendOf(uint32_t id) const;
    bool IsEnemyOf(uint32_t id) const;
    // Joining a group puts its id among the friends.
    bool IsMemberOf(uint32_t groupId) const;

    // The group side and this creature's list change together; an id that names no registered
    // group changes nothing.
    void AddToGroupAsMember(uint32_t groupId);
    void AddToGroupAsEnemy(uint32_t groupId);
    void RemoveFromGroupAsMember(uint32_t groupId);
    void RemoveFromGroupAsEnemy(uint32_t groupId);

    void ClearBothLists();

    std::vector<uint32_t> m_Friends;
    std::vector<uint32_t> m_Enemies;
    uint32_t m_ID = 0;

protected:
    void SerializeRelations();
    void DeserializeRelations();
};
