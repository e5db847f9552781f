/*
 * Keeps named lists of ids in one static registry in which a group's place and its id are tied
 * together: Register derives the id from the place, and GetGroup finds the place from the id.
 * Construction appends and destruction leaves a hole, so the ids of surviving groups stay good.
 * The add methods keep the member and enemy lists disjoint but change only the group's side;
 * CGroupMember calls them to keep a creature's own lists in step.
 */
#include "creatures/CGroup.h"

#include "creatures/StoredCount.h"

#include <algorithm>

std::vector<CGroup*> CGroup::s_Groups;

namespace {

bool Contains(const std::vector<uint32_t>& list, uint32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

void Erase(std::vector<uint32_t>& list, uint32_t id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

} // namespace

CGroup::CGroup()
{
    Register();
}

CGroup::CGroup(std::wstring const& name) : m_Name(name)
{
    Register();
}

void CGroup::Register()
{
    // The size before the push is the index this group is about to take: with two places in use,
    // the next group gets 0x0002FFFF.
    m_GroupID = (static_cast<uint32_t>(s_Groups.size()) << 16) | 0xFFFFu;
    s_Groups.push_back(this);
}

CGroup::~CGroup()
{
    // Erasing would shift later groups away from the index in their ids, so the place is nulled
    // instead. With places 0, 1 and 2 taken, freeing 1 leaves a hole; freeing 2 then drops both,
    // and the next group takes place 1.
    std::replace(s_Groups.begin(), s_Groups.end(), this, static_cast<CGroup*>(nullptr));
    while (!s_Groups.empty() && !s_Groups.back())
        s_Groups.pop_back();
}

bool CGroup::FindGroup(const std::wstring& name, unsigned int& id)
{
    for (const CGroup* group : s_Groups) {
        if (group && qv::equals(group->m_Name, name, false)) {
            id = group->m_GroupID;
            return true;
        }
    }
    return false;
}

CGroup* CGroup::GetGroup(unsigned int id)
{
    // The lower half is not looked at, so a creature id such as 0x00010005 also yields the group
    // at index 1; IsGroupID tells the two apart.
    const size_t index = id >> 16;
    return index < s_Groups.size() ? s_Groups[index] : nullptr;
}

bool CGroup::IsGroupID(unsigned int id)
{
    return (id & 0xFFFFu) == 0xFFFFu && (id >> 16) != 0xFFFFu;
}

void CGroup::AddMember(unsigned int id)
{
    if (!IsMember(id) && !IsEnemy(id))
        m_MemberIDs.push_back(id);
}

void CGroup::AddEnemy(unsigned int id)
{
    if (!IsMember(id) && !IsEnemy(id))
        m_EnemyIDs.push_back(id);
}

void CGroup::RemoveMember(unsigned int id)
{
    Erase(m_MemberIDs, id);
}

void CGroup::RemoveEnemy(unsigned int id)
{
    Erase(m_EnemyIDs, id);
}

bool CGroup::IsMember(unsigned int id) const
{
    return Contains(m_MemberIDs, id);
}

bool CGroup::IsEnemy(unsigned int id) const
{
    return Contains(m_EnemyIDs, id);
}

void CGroup::Serialize()
{
    SerializeAddress(&m_GroupID, 4);
    SerializeString(m_Name, qv::CE_UTF16);
    for (const std::vector<uint32_t>* list : {&m_MemberIDs, &m_EnemyIDs}) {
        const uint32_t count = static_cast<uint32_t>(list->size());
        Reserve(4 + 4 * count);
        SerializeAddress(&count, 4);
        if (count)
            SerializeAddress(list->data(), 4 * count);
    }
    qv::ISerializable::Serialize();
}

void CGroup::Deserialize()
{
    // The registry is not touched, so GetGroup finds this group under the stored id only when it
    // was constructed at that same index.
    DeserializeAddress(&m_GroupID, 4);
    DeserializeString(m_Name, qv::CE_UTF16);
    for (std::vector<uint32_t>* list : {&m_MemberIDs, &m_EnemyIDs}) {
        const uint32_t count = CStoredCount::Read(*this, 4);
        list->resize(count);
        if (count)
            DeserializeAddress(list->data(), 4 * count);
    }
    qv::ISerializable::Deserialize();
}
