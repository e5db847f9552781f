#pragma once

// A named set of creature ids with a list of enemy ids, made by the game's scripts (two sides of a
// battle, say) and saved with the game. Every group registers itself in the process-wide
// registry s_Groups at construction, and its id encodes its place there:
// (registry index << 16) | 0xFFFF, so an id found in a creature's relation list leads back to the
// group. The game shell owns the groups of a running game and frees them with it; a freed group
// leaves the registry, and once every group is gone the registry is empty again, so the groups of
// a loaded game take the registry places in their saved order.
//
// Stored form: u32 id, the name (u32 count, UTF-16 units), u32 member count, the member ids,
// u32 enemy count, the enemy ids.

#include "QVLib/Serialization.h"

#include <cstdint>
#include <string>
#include <vector>

class CGroup : public qv::ISerializable {
public:
    CGroup();
    explicit CGroup(std::wstring const& name);
    // Takes the group out of the registry: its place reads null, and trailing empty places go.
    ~CGroup() override;
    CGroup(const CGroup&) = delete;
    CGroup& operator=(const CGroup&) = delete;

    using qv::ISerializable::Serialize;
    // Reads the stored form; the stored id replaces the one given at construction.
    void Deserialize() override;
    virtual void Serialize();

    // The first registered group whose name equals name ignoring case: true and its id in id;
    // false with id unchanged.
    static bool FindGroup(const std::wstring& name, unsigned int& id);
    // The registered group at index id >> 16; null when that place is empty or beyond the registry.
    static CGroup* GetGroup(unsigned int id);
    // True when the lower half of id is 0xFFFF and the upper half is not (0xFFFF itself counts).
    static bool IsGroupID(unsigned int id);

    // Each refuses an id that is already a member or an enemy.
    void AddMember(unsigned int id);
    void AddEnemy(unsigned int id);
    // Each takes the id out of its list; an absent id changes nothing.
    void RemoveMember(unsigned int id);
    void RemoveEnemy(unsigned int id);
    bool IsMember(unsigned int id) const;
    bool IsEnemy(unsigned int id) const;
    void EnumMembers(std::vector<unsigned int>& out) const { out = m_MemberIDs; }
    void EnumEnemies(std::vector<unsigned int>& out) const { out = m_EnemyIDs; }

    uint32_t m_GroupID = 0;
    std::wstring m_Name;
    std::vector<uint32_t> m_MemberIDs;
    std::vector<uint32_t> m_EnemyIDs;

    static std::vector<CGroup*> s_Groups;

private:
    void Register();
};
