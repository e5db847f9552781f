/*
 * Records whom a creature sides with and against, as ids in two lists that are searched from the
 * front. The plain add and remove methods change this creature's lists alone, while the four group
 * methods first look the group up in CGroup's registry and then change both sides, the group
 * storing m_ID and the creature storing the group's id. Saving writes friends, enemies, then m_ID,
 * and loading reads them in that order.
 */
#include "creatures/CGroupMember.h"

#include "creatures/CGroup.h"
#include "creatures/StoredCount.h"

#include <algorithm>

namespace {

bool Contains(const std::vector<uint32_t>& list, uint32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// One occurrence goes and the rest keep their order: {5, 9, 5} without 5 becomes {9, 5}.
bool EraseFirst(std::vector<uint32_t>& list, uint32_t id)
{
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

std::wstring CGroupMember::GetStatName(EGrammarCase, bool) const
{
    return L"#unknown#";
}

bool CGroupMember::AddFriend(uint32_t id)
{
    // Both lists are searched, so an enemy has to go through RemoveEnemy before it can become a
    // friend.
    if (Contains(m_Enemies, id) || Contains(m_Friends, id))
        return false;
    m_Friends.push_back(id);
    return true;
}

bool CGroupMember::AddEnemy(uint32_t id)
{
    if (Contains(m_Enemies, id) || Contains(m_Friends, id))
        return false;
    m_Enemies.push_back(id);
    return true;
}

bool CGroupMember::RemoveFriend(uint32_t id)
{
    return EraseFirst(m_Friends, id);
}

bool CGroupMember::RemoveEnemy(uint32_t id)
{
    return EraseFirst(m_Enemies, id);
}

bool CGroupMember::IsFriendOf(uint32_t id) const
{
    return Contains(m_Friends, id);
}

bool CGroupMember::IsEnemyOf(uint32_t id) const
{
    return Contains(m_Enemies, id);
}

bool CGroupMember::IsMemberOf(uint32_t groupId) const
{
    return Contains(m_Friends, groupId);
}

void CGroupMember::AddToGroupAsMember(uint32_t groupId)
{
    if (CGroup* group = CGroup::GetGroup(groupId)) {
        // The group stores m_ID as it is now, so the id must be set before joining and be the same
        // when leaving.
        group->AddMember(m_ID);
        m_Friends.push_back(groupId);
    }
}

void CGroupMember::AddToGroupAsEnemy(uint32_t groupId)
{
    if (CGroup* group = CGroup::GetGroup(groupId)) {
        group->AddEnemy(m_ID);
        m_Enemies.push_back(groupId);
    }
}

void CGroupMember::RemoveFromGroupAsMember(uint32_t groupId)
{
    if (CGroup* group = CGroup::GetGroup(groupId)) {
        group->RemoveMember(m_ID);
        EraseFirst(m_Friends, groupId);
    }
}

void CGroupMember::RemoveFromGroupAsEnemy(uint32_t groupId)
{
    if (CGroup* group = CGroup::GetGroup(groupId)) {
        group->RemoveEnemy(m_ID);
        EraseFirst(m_Enemies, groupId);
    }
}

void CGroupMember::ClearBothLists()
{
    // The groups are not told: they go on listing m_ID until it is removed on their side.
    m_Friends.clear();
    m_Enemies.clear();
}

void CGroupMember::SerializeRelations()
{
    for (const std::vector<uint32_t>* list : {&m_Friends, &m_Enemies}) {
        const uint32_t count = static_cast<uint32_t>(list->size());
        Reserve(4 + 4 * count);
        SerializeAddress(&count, 4);
        if (count)
            SerializeAddress(list->data(), 4 * count);
    }
    SerializeAddress(&m_ID, 4);
}

void CGroupMember::DeserializeRelations()
{
    for (std::vector<uint32_t>* list : {&m_Friends, &m_Enemies}) {
        const uint32_t count = CStoredCount::Read(*this, 4);
        // The list gets its full size before the raw ids are copied over it; a count of 0 leaves
        // it empty, dropping earlier ids.
        list->resize(count);
        if (count)
            DeserializeAddress(list->data(), 4 * count);
    }
    DeserializeAddress(&m_ID, 4);
}

void CGroupMember::Serialize()
{
    SerializeRelations();
    qv::ISerializable::Serialize();
}

void CGroupMember::Deserialize()
{
    DeserializeRelations();
    qv::ISerializable::Deserialize();
}
