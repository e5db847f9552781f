/*
 * Keeps a creature's states as a list in the order they were added, each with a type, the turns
 * left and a parameter. Adding goes by type and parameter together, so one type can be present
 * several times, while deleting and the plain lookups go by type alone. Lookups hand out indices
 * and pointers into the list; these hold only until an entry is added or erased, since erasing
 * moves the later ones down. Saving writes a count and then the raw entries, and loading reads
 * them back in that order.
 */
#include "creatures/CState.h"

#include "creatures/StoredCount.h"

// Copies the list alone, so the object's owner stays the same.
CState& CState::operator=(const CState& other)
{
    m_States = other.m_States;
    return *this;
}

// False means the state was already there and, without stack, was left unchanged.
bool CState::Add(EStateType type, uint16_t turns, bool stack, uint32_t param)
{
    TStateInfo* entry = nullptr;
    if (FindEx(type, param, &entry) == NOSTATE) {
        TStateInfo fresh;
        fresh.Type = type;
        fresh.Turns = turns;
        fresh.Param = param;
        m_States.push_back(fresh);
        return true;
    }
    if (!stack)
        return false;
    if (entry->Turns != TStateInfo::Permanent) {
        // Summed in 32 bits because 40000 + 30000 would wrap to 4464 in 16; the result is then
        // capped at MaxTimed. A permanent entry is not altered.
        const uint32_t sum = static_cast<uint32_t>(entry->Turns) + turns;
        entry->Turns = static_cast<uint16_t>(sum < TStateInfo::MaxTimed ? sum : TStateInfo::MaxTimed);
    }
    return true;
}

bool CState::Timer(uint16_t turns)
{
    bool expired = false;
    // The index advances only when nothing was erased, as erasing moves the next entry into place
    // i.
    for (size_t i = 0; i < m_States.size();) {
        TStateInfo& entry = m_States[i];
        // Stops at 0 instead of wrapping: 3 turns left less 5 gives 0, and the entry goes.
        if (entry.Turns != TStateInfo::Permanent)
            entry.Turns = entry.Turns > turns ? static_cast<uint16_t>(entry.Turns - turns) : 0;
        if (entry.Turns == 0) {
            m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(i));
            expired = true;
        } else {
            ++i;
        }
    }
    return expired;
}

// True only when the entry is gone. Taking 2 from 5 turns leaves 3 and returns false, as a bad
// index does; taking 5 erases it.
bool CState::Remove(uint16_t index, uint16_t turns)
{
    if (index >= m_States.size())
        return false;
    TStateInfo& entry = m_States[index];
    if (entry.Turns > turns) {
        entry.Turns = static_cast<uint16_t>(entry.Turns - turns);
        return false;
    }
    m_States.erase(m_States.begin() + index);
    return true;
}

bool CState::DeleteMatching(EStateType type)
{
    const size_t before = m_States.size();
    for (size_t i = 0; i < m_States.size();) {
        if (m_States[i].Type == type)
            m_States.erase(m_States.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return m_States.size() != before;
}

// When nothing matches, out is not written, so callers must go by the returned index.
uint16_t CState::Find(EStateType type, TStateInfo** out)
{
    for (size_t i = 0; i < m_States.size(); ++i) {
        if (m_States[i].Type == type) {
            if (out)
                *out = &m_States[i];
            return static_cast<uint16_t>(i);
        }
    }
    return NOSTATE;
}

uint16_t CState::FindEx(EStateType type, uint32_t param, TStateInfo** out)
{
    for (size_t i = 0; i < m_States.size(); ++i) {
        if (m_States[i].Type == type && m_States[i].Param == param) {
            if (out)
                *out = &m_States[i];
            return static_cast<uint16_t>(i);
        }
    }
    return NOSTATE;
}

bool CState::IsState(EStateType type) const
{
    for (const TStateInfo& entry : m_States)
        if (entry.Type == type)
            return true;
    return false;
}

EStateType CState::GetStateType(uint16_t index) const
{
    return index < m_States.size() ? static_cast<EStateType>(m_States[index].Type) : NOSTATE;
}

void CState::Serialize()
{
    const uint32_t count = static_cast<uint32_t>(m_States.size());
    // Four bytes for the count and eight for each entry: three states reserve 28.
    Reserve(4 + 8 * count);
    SerializeAddress(&count, 4);
    for (const TStateInfo& entry : m_States)
        SerializeAddress(&entry, sizeof entry);
    qv::ISerializable::Serialize();
}

void CState::Deserialize()
{
    uint32_t count = CStoredCount::Read(*this, sizeof(TStateInfo));
    // Indices are 16-bit and NOSTATE is no index: a longer list is a damaged save.
    if (count >= NOSTATE) {
        // The load is marked as failed and goes on with an empty list, so the base class step
        // below still runs.
        MarkShortRead();
        count = 0;
    }
    m_States.assign(count, TStateInfo());
    for (TStateInfo& entry : m_States)
        DeserializeAddress(&entry, sizeof entry);
    qv::ISerializable::Deserialize();
}
